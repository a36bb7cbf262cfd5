// A small stand-in application until the installer's own hooks exist: it opens
// a window, draws a few rectangles and ends when the window is closed.
#include "colour.h"
#include "image.h"
#include "os_services.h"
#include "velk_main.h"
#include "window.h"

#include <cstdlib>
#include <cstring>

VELK_APP_SETTINGS velk_app_settings = {
    "Installer 1.14", 0, nullptr, 1000, nullptr, 0, 1, 30, 1, 100, 0, 0, 0, 0, 0, 2, 200, 250,
    6, 0, 32};

static INT_U32 frames = 0;
// Without a display nobody can close the window, so the run ends by itself.
static INT_U32 frame_limit = 0;

static INT_U8 app_close(INT_S16) { return 1; }

void app_construct(INT_S16, char **) {
  const char *headless = getenv("VELK_HEADLESS");
  if (headless && strcmp(headless, "1") == 0) frame_limit = 3;
  if (!open_window("Installer", 320, 200, 0, 0)) {
    display_popup_dialog("Installer", "Unable to open the window.");
    exit_app("No window");
  }
  set_window_close_handler(app_close);
  IMAGE *b = get_back_buffer(0);
  b->fill_rect(0, 0, 319, 199, COLOUR(0xFF203040u), 0);
  b->fill_rect(40, 40, 279, 159, COLOUR(0xFFE0E0E0u), 0);
  b->fill_rect(60, 120, 259, 139, COLOUR(0xFF3070C0u), 0);
}

INT_U8 app_main() {
  blit_to_window(-1);
  ++frames;
  return frame_limit == 0 || frames < frame_limit;
}

void app_destruct() { close_window(0); }
void app_suspending() {}
void app_resuming() {}
