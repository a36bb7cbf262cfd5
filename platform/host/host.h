// Everything the portable code may ask of the operating system, and all of it: the portable
// floors include nothing of the system but these headers. Each group is declared in its own
// header beside this one and implemented in host/<os>/; a new host header is listed here.
#ifndef VELK_HOST_H
#define VELK_HOST_H

#include "host_data_file.h" // gzip streams, opening without links, replacing by renaming
#include "host_files.h"     // paths, folders, file operations, volumes
#include "host_input.h"     // the event pump and its handlers, keyboard and pointer, sound
#include "host_install.h"   // the installer's questions: superuser, an appended skin's trailer
#include "host_socket.h"    // IPv4 sockets, non-blocking
#include "host_system.h"    // clock, popups, console, clipboard, launching, shortcuts
#include "host_text.h"      // the internal text form to and from UTF-8
#include "host_video.h"     // the window, back buffer presentation, display mode

#endif
