// Everything the portable code may ask of the operating system. Each group is
// declared in its own header beside this one and implemented in host/<os>/.
#ifndef VELK_HOST_H
#define VELK_HOST_H

#include "host_files.h"  // paths, folders, file operations, volumes
#include "host_input.h"  // the event pump, keyboard and pointer, sound
#include "host_system.h" // clock, popups, console, clipboard, launching, shortcuts
#include "host_text.h"   // the internal text form to and from UTF-8
#include "host_video.h"  // the window, back buffer presentation, display mode

#endif
