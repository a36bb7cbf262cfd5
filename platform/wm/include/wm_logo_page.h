// The logo page: a ready-made page that shows a picture (one image file, or images composed on a
// background colour) with an optional one-line message for some seconds, then hands over to the
// application's first page. A left click ends it early.
#ifndef WM_LOGO_PAGE_H
#define WM_LOGO_PAGE_H

#include "colour.h"
#include "image.h"
#include "velk_types.h"
#include "wm_page_manager.h"
#include "wm_screen_object.h"

class FOLDER;

// Placement bits of LOGO_IMAGE::flags; without a bit of an axis the image is centred on it.
enum : INT_U8
{
    LOGO_IMAGE_LEFT = 1,
    LOGO_IMAGE_RIGHT = 2,
    LOGO_IMAGE_TOP = 4,
    LOGO_IMAGE_BOTTOM = 8
};

// One element of a composed logo page.
struct LOGO_IMAGE
{
    IMAGE image;
    INT_U8 flags = 0;
    INT_S16 margin = 0;                    // from the chosen edges
    COLOUR fill_colour = COLOUR_INVISIBLE; // painted behind the image when visible
};

// Shows one image file, scaled to window 0 when scale is set. A file that cannot be loaded calls
// next_pages at once (its result is the result) and registers nothing.
WM_MESG wm_logo_page(WM_PAGE_MANAGER& pm, FOLDER& folder, const char* name, WM_MESG (*next_pages)(),
                     INT_S32 seconds, INT_S32 fade_in_ms, INT_S32 fade_out_ms, INT_U8 scale);
// Shows count images composed on a background colour (transparent: the window's background).
WM_MESG wm_logo_page(WM_PAGE_MANAGER& pm, LOGO_IMAGE* images, INT_S16 count, COLOUR background,
                     WM_MESG (*next_pages)(), INT_S32 seconds, INT_S32 fade_in_ms,
                     INT_S32 fade_out_ms);
// A message of at most 24 characters; x or y -1 centres it in window 0.
void wm_logo_set_message(INT_S16 x, INT_S16 y, const char* text, COLOUR colour, INT_S8 font,
                         INT_S16 x_size, INT_S16 y_size);
void wm_logo_set_displaying_logo_callback(void (*callback)());
// The page's setup and monitor functions.
void wm_logo_page_setup(WM_PAGE_MANAGER& pm);
WM_MESG wm_logo_page_monitor();

#endif
