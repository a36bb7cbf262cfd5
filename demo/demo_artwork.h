// The demo installer's artwork, drawn in code with the library's drawing calls and written with
// its PNG writer: the skin folder (style sets, skin images, icons, dialog effects), the window
// background and the splash image of the self-contained installer.
#ifndef DEMO_ARTWORK_H
#define DEMO_ARTWORK_H

#include "velk_types.h"

#include <string>

class FOLDER;
class IMAGE;

// Writes the whole skin folder into skin (sub-folders made as needed). False when a file cannot be
// written.
bool write_demo_skin(FOLDER& skin);

// The window background: a deep blue field with soft light, w x h.
void draw_demo_background(IMAGE& image, INT_S16 w, INT_S16 h);

// The splash image shown while the self-contained installer unpacks itself, with the place of its
// progress bar.
void draw_demo_splash(IMAGE& image);
constexpr INT_S16 DEMO_SPLASH_BAR_X = 40, DEMO_SPLASH_BAR_Y = 150;
constexpr INT_S16 DEMO_SPLASH_BAR_WIDTH = 320, DEMO_SPLASH_BAR_HEIGHT = 10;

// The demo program's 48 x 48 icon as the bytes of a PNG file (empty when it cannot be encoded).
std::string demo_icon_png();

#endif
