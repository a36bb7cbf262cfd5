// The installer executable starts its font system empty: its fonts travel in its package and are
// loaded with the data model, so a copy of the executable alone needs no font folder beside it.
// Only the executable takes this file; the library form keeps the usual start.
#include "font.h"

static IMAGE_DONT_PRELOAD_FONTS installer_fonts_come_from_the_package;
