// The logo page: a picture (one file or composed images) with an optional message, shown in the
// window background for some seconds or until a left click, then the application's first page.
#include "wm_logo_page.h"

#include <cstring>

#include "folder.h"
#include "host_system.h"
#include "host_text.h"
#include "image_cache.h"
#include "input.h"
#include "window.h"
#include "wm_style_set.h"

// ---- State -------------------------------------------------------------------------------------

namespace {

// Both wm_logo_page forms compose a picture into the one static LOGO_STATE, and register_logo then
// queues the setup and monitor functions as the current area's next page. Once the page manager
// opens that page, setup draws the stored picture and message into the background of window 0, and
// the monitor checks a deadline frame by frame until it hands over to the stored function. As the
// state is shared, a second logo call replaces the picture and times of the first. The message has
// its own setter and is not cleared by the logo calls, but it must be set before setup runs to be
// drawn.
struct LOGO_STATE
{
    IMAGE logo;
    WM_MESG (*goto_starting_pages)() = nullptr;
    INT_S32 seconds_to_show = 0;
    INT_S32 fade_out_time_ms = 0;
    void (*displaying_logo_callback)() = nullptr;
    // Room for 24 bytes of text and the closing zero.
    char msg[25] = "";
    INT_S16 msg_x = 0, msg_y = 0;
    COLOUR msg_colour = COLOUR(0);
    INT_S8 msg_font = -1;
    INT_S16 msg_font_x_size = -1, msg_font_y_size = -1;
    INT_S64 expire_time = 0; // seconds; set at the first monitor call
    INT_U8 expire_set = 0;
    // Set at the end of a monitor call that got past the deadline test, so the displaying callback
    // has had a chance to run before the page can end, even with seconds_to_show 0.
    INT_U8 done_one_pass = 0;
};

LOGO_STATE& state()
{
    // Built at the first call, so it does not depend on the order in which static objects of
    // different source files are constructed.
    static LOGO_STATE logo_state;
    return logo_state;
}

// Whole seconds of the millisecond clock, so that the page follows the same clock as every other
// timer of the window system.
INT_S64 now_seconds()
{
    return (INT_S64)(host_get_ms_count() / 1000);
}

IMAGE* drawing_surface()
{
    return WM_SCREEN_OBJECT::surface ? WM_SCREEN_OBJECT::surface : get_back_buffer(0);
}

// Fade settings and registration, shared by both forms.
void register_logo(WM_PAGE_MANAGER& pm, INT_S32 fade_in_ms, INT_S32 fade_out_ms)
{
    LOGO_STATE& s = state();
    pm.fade_first_page = fade_in_ms != 0;
    // Without a fade-in the manager's transition time stays as it was.
    if (fade_in_ms != 0)
        pm.transition_ms = (INT_U32)fade_in_ms;
    // Kept until the monitor leaves the page; writing it to transition_ms now would overwrite the
    // fade-in time.
    s.fade_out_time_ms = fade_out_ms;
    // Each logo page counts its own time, so that a second logo in one run shows as long as asked.
    s.expire_time = 0;
    s.expire_set = 0;
    s.done_one_pass = 0;
    // store 0 keeps the logo out of the history: the next page takes its slot, so going back
    // cannot land on it. No data is attached, hence no destroy function, and unique 0 leaves the
    // record's own id in place.
    pm.set_next_page(pm.current_area_index, wm_logo_page_setup, nullptr, nullptr,
                     wm_logo_page_monitor, 0, 0, nullptr);
}

} // namespace

// ---- Setting up --------------------------------------------------------------------------------

WM_MESG wm_logo_page(WM_PAGE_MANAGER& pm, FOLDER& folder, const char* name, WM_MESG (*next_pages)(),
                     INT_S32 seconds, INT_S32 fade_in_ms, INT_S32 fade_out_ms, INT_U8 scale)
{
    LOGO_STATE& s = state();
    // Drops the picture of an earlier logo, so that a width of 0 further down means that nothing
    // was found or loaded this time.
    s.logo.reset(0, 0);
    s.goto_starting_pages = next_pages;
    s.seconds_to_show = seconds;
    // Without scale, -1 goes to both the cache lookup and the loader, so that both are asked for
    // the same size.
    const INT_S16 w = scale ? get_window_width(0) : (INT_S16)-1;
    const INT_S16 h = scale ? get_window_height(0) : (INT_S16)-1;

    IMAGE_CACHE& cache = wm_image_cache();
    IMAGE* cached = name ? cache.open_image(folder, name, w, h, IMAGE_CACHE_LOOKUP_ONLY) : nullptr;
    if (cached)
    {
        // The pixels are copied before the cache entry is closed, so the logo does not depend on
        // that entry while the page is shown.
        s.logo.reset(cached->width, cached->height);
        s.logo.copy(cached, 0, 0, 0, 0, cached->width, cached->height, IMAGE_COPY_SOLID);
        cache.do_close(cache.get_entry(cached));
    }
    else if (name)
        s.logo.load(folder, name, w, h);

    // No name or no picture: nothing is registered, and the next pages start at once with their
    // own message as the result.
    if (s.logo.width == 0)
        return next_pages ? next_pages() : WM_MESG_NONE;
    register_logo(pm, fade_in_ms, fade_out_ms);
    return WM_MESG_NONE;
}

WM_MESG wm_logo_page(WM_PAGE_MANAGER& pm, LOGO_IMAGE* images, INT_S16 count, COLOUR background,
                     WM_MESG (*next_pages)(), INT_S32 seconds, INT_S32 fade_in_ms,
                     INT_S32 fade_out_ms)
{
    LOGO_STATE& s = state();
    s.goto_starting_pages = next_pages;
    s.seconds_to_show = seconds;
    const INT_S16 ww = get_window_width(0), wh = get_window_height(0);
    s.logo.reset(ww, wh);
    // Below the solid threshold the colour is not used at all, not even blended: the pictures are
    // composed over a copy of the window's present background.
    if (background.get_alpha() < COLOUR::alpha_solid_threshold)
    {
        IMAGE* window_background = pm.get_background(0);
        s.logo.reset(window_background->width, window_background->height);
        s.logo.copy(window_background, 0, 0, 0, 0, window_background->width,
                    window_background->height, IMAGE_COPY_SOLID);
    }
    else
        s.logo.clear(background, 1);

    // A null array is allowed with any count and gives a page of background alone. Later pictures
    // are drawn over earlier ones.
    for (INT_S16 i = 0; images && i < count; ++i)
    {
        LOGO_IMAGE& element = images[i];
        const INT_S16 iw = element.image.width, ih = element.image.height;
        if (iw == 0)
            continue;
        INT_S16 x, y;
        // Left wins when both side flags are set, and no flag means centred, where the margin has
        // no effect. In a window 800 wide, a picture 200 wide with margin 10 starts at x = 10
        // (left), 800 - 200 - 10 - 1 = 589 (right) or 300 (centred).
        if (element.flags & LOGO_IMAGE_LEFT)
            x = element.margin;
        else if (element.flags & LOGO_IMAGE_RIGHT)
            x = (INT_S16)(ww - iw - element.margin - 1);
        else
            x = (INT_S16)((ww - iw) / 2);
        if (element.flags & LOGO_IMAGE_TOP)
            y = element.margin;
        else if (element.flags & LOGO_IMAGE_BOTTOM)
            y = (INT_S16)(wh - ih - element.margin - 1);
        else
            y = (INT_S16)((wh - ih) / 2);
        // The fill goes down before the picture, so it shows through the picture's transparent
        // parts.
        if (element.fill_colour.get_alpha() != 0)
            s.logo.fill_rect(x, y, (INT_S16)(x + iw), (INT_S16)(y + ih), element.fill_colour, 0);
        element.image.put(x, y, &s.logo, IMAGE_COPY_BLEND);
    }
    register_logo(pm, fade_in_ms, fade_out_ms);
    return WM_MESG_NONE;
}

// A coordinate of -1 asks for centring on that axis. The position is worked out here from the
// present window size and is not recomputed when setup runs later.
void wm_logo_set_message(INT_S16 x, INT_S16 y, const char* text, COLOUR colour, INT_S8 font,
                         INT_S16 x_size, INT_S16 y_size)
{
    LOGO_STATE& s = state();
    // Cut at a whole character, so that a wide run is never left open.
    host_text_cut(text ? text : "", s.msg, sizeof s.msg);
    s.msg_colour = colour;
    s.msg_font = font;
    s.msg_font_x_size = x_size;
    s.msg_font_y_size = y_size;
    IMAGE* surface = drawing_surface();
    s.msg_x = x;
    s.msg_y = y;
    if (x == -1)
    {
        // Measures the text after the cut, so the centring fits what will be drawn. Without a
        // surface the width counts as 0 and the text starts at the middle of the window.
        const INT_S32 width = surface ? surface->get_string_width(font, x_size, y_size, s.msg) : 0;
        s.msg_x = (INT_S16)((get_window_width(0) - width) / 2);
    }
    if (y == -1)
    {
        // The height comes from the requested size, else from the surface's font, else it is 22.
        // In a window 600 high, a y_size of 20 gives y = 290.
        const INT_S16 height = y_size != -1 ? y_size : surface ? surface->font_y_sz : (INT_S16)22;
        s.msg_y = (INT_S16)((get_window_height(0) - height) / 2);
    }
}

void wm_logo_set_displaying_logo_callback(void (*callback)())
{
    state().displaying_logo_callback = callback;
}

// ---- The page ----------------------------------------------------------------------------------

void wm_logo_page_setup(WM_PAGE_MANAGER& pm)
{
    // The picture stays in the state while the page is open, because a rebuild, for instance after
    // a resize, calls this function again.
    LOGO_STATE& s = state();
    const INT_S16 x = (INT_S16)((get_window_width(0) - s.logo.width) / 2);
    const INT_S16 y = (INT_S16)((get_window_height(0) - s.logo.height) / 2);
    // Has to be read before get_background, which resets the image to the window size.
    const bool had_pixels = pm.backgrounds[0].pixels != nullptr;
    IMAGE* background = pm.get_background(0);
    if (background == nullptr)
        return;
    // A background used for the first time gets a defined colour, since the logo is blended and
    // may not cover the whole window.
    if (!had_pixels)
        background->clear(COLOUR_BLACK, 1);
    s.logo.put(x, y, background, IMAGE_COPY_BLEND);
    if (s.msg[0])
    {
        background = pm.get_background(0);
        background->process_and_render_string(s.msg_x, s.msg_y, s.msg_colour, COLOUR_INVISIBLE,
                                              COLOUR_INVISIBLE, s.msg_font, s.msg_font_x_size,
                                              s.msg_font_y_size, s.msg, 0);
    }
}

WM_MESG wm_logo_page_monitor()
{
    LOGO_STATE& s = state();
    const INT_S64 now = now_seconds();
    // The time starts at the first call here, not at registration, so loading and opening the page
    // do not shorten it.
    if (!s.expire_set)
    {
        s.expire_time = now + s.seconds_to_show;
        s.expire_set = 1;
        return WM_MESG_NONE;
    }
    // The comparison is strict on whole seconds. With 3 seconds and a first call at second 100 the
    // deadline is 103, and the page ends once the clock reads 104, so it stays for more than 3 and
    // up to about 4 seconds.
    if (s.done_one_pass && s.expire_time < now)
    {
        s.logo.reset(0, 0);
        // The function must return the message that opens its page. Nothing here marks the logo as
        // finished, so while this page stays open the next call comes through here again.
        const WM_MESG result = s.goto_starting_pages ? s.goto_starting_pages() : WM_MESG_NONE;
        // Set after the call above, so it replaces a transition time chosen there and applies when
        // the page manager acts on the returned message.
        if (s.fade_out_time_ms != 0 && WM_SCREEN_OBJECT::pm)
            WM_SCREEN_OBJECT::pm->transition_ms = (INT_U32)s.fade_out_time_ms;
        return result;
    }
    if (s.displaying_logo_callback)
        s.displaying_logo_callback();
    // Moves the deadline into the past; the page then ends at the next call, not in this one.
    if (MOUSE::buttons & 1)
        s.expire_time = now - 1;
    s.done_one_pass = 1;
    return WM_MESG_NONE;
}
