// Page transitions: cross-fades, fades through black, grey fades and slides of the effect
// rectangle, each animated on the back buffer for transition_ms and blitted at every step.
#include "image.h"
#include "os_services.h"
#include "random.h"
#include "window.h"
#include "wm_page_manager.h"

// ---- Static helpers ----------------------------------------------------------------------------

namespace {

struct EFFECT_RECT
{
    INT_S16 x1, y1, w, h;
};

IMAGE* back_buffer()
{
    return WM_SCREEN_OBJECT::surface ? WM_SCREEN_OBJECT::surface : get_back_buffer(0);
}

// The rectangle the transitions animate: the page_effects rectangle when all four edges are set,
// else the whole back buffer. False when there is nothing to animate.
bool effect_rect(IMAGE* buffer, EFFECT_RECT& r)
{
    if (buffer == nullptr || buffer->pixels == nullptr || buffer->width <= 0 || buffer->height <= 0)
        return false;
    if (WM_PAGE_MANAGER::page_effects_x1 != -1 && WM_PAGE_MANAGER::page_effects_y1 != -1 &&
        WM_PAGE_MANAGER::page_effects_x2 != -1 && WM_PAGE_MANAGER::page_effects_y2 != -1)
        r = {WM_PAGE_MANAGER::page_effects_x1, WM_PAGE_MANAGER::page_effects_y1,
             (INT_S16)(WM_PAGE_MANAGER::page_effects_x2 - WM_PAGE_MANAGER::page_effects_x1 + 1),
             (INT_S16)(WM_PAGE_MANAGER::page_effects_y2 - WM_PAGE_MANAGER::page_effects_y1 + 1)};
    else
        r = {0, 0, buffer->width, buffer->height};
    return r.w > 0 && r.h > 0;
}

void capture(IMAGE& image, IMAGE* buffer, const EFFECT_RECT& r)
{
    // A rectangle inside the buffer is copied whole; one reaching past it keeps transparent
    // black where the buffer has nothing.
    if (r.x1 >= 0 && r.y1 >= 0 && r.x1 + r.w <= buffer->width && r.y1 + r.h <= buffer->height)
        image.reset_to_overwrite(r.w, r.h);
    else
        image.reset(r.w, r.h);
    image.set_active_area(0, 0, (INT_S16)(r.w - 1), (INT_S16)(r.h - 1));
    image.get(r.x1, r.y1, buffer, IMAGE_COPY_SOLID);
}

// Only the effect rectangle is drawn on, so that a partial rectangle leaves the rest of the
// window as it is.
void clip_to(IMAGE* buffer, const EFFECT_RECT& r)
{
    buffer->set_active_area(r.x1, r.y1, (INT_S16)(r.x1 + r.w - 1), (INT_S16)(r.y1 + r.h - 1));
}

void unclip(IMAGE* buffer)
{
    buffer->set_active_area(0, 0, (INT_S16)(buffer->width - 1), (INT_S16)(buffer->height - 1));
}

// Steps come at most this often: a faster loop would only show nearly the same picture again
// and keep a processor busy for the whole transition.
const INT_U32 STEP_MS = 10;

// After each step: the rest of the step's time is slept. The duration stays kept by the clock
// (a test's fake clock too) rather than by the number of steps.
void finish_step(INT_U32 step_time)
{
    blit_to_window(-1);
    const INT_U32 spent = get_ms_count() - step_time;
    if (spent < STEP_MS)
        wait_in_ms(STEP_MS - spent);
}

// Runs step (level) with levels 0..255 over the transition time; the last step is drawn at 255.
template <class STEP>
void run_levels(WM_PAGE_MANAGER& pm, STEP step)
{
    INT_U32 start = get_ms_count();
    for (;;)
    {
        const INT_U32 now = get_ms_count();
        int level = 255;
        if (now < start)
        {
            start = now;
            level = 0;
        }
        else if (pm.transition_ms != 0)
        {
            const INT_U64 scaled = (INT_U64)(now - start) * 255u / pm.transition_ms;
            level = scaled > 255 ? 255 : (int)scaled;
        }
        step(level);
        if (level >= 255)
            return;
        finish_step(now);
    }
}

// Runs step (t, T) with t from 0 up to T = transition_ms; the last step is drawn with t = T. A
// time of 0 draws the final picture at once.
template <class STEP>
void run_times(WM_PAGE_MANAGER& pm, STEP step)
{
    INT_U32 start = get_ms_count();
    for (;;)
    {
        const INT_U32 now = get_ms_count();
        const INT_U32 total = pm.transition_ms;
        if (now < start)
            start = now;
        const INT_U32 elapsed = now - start;
        const INT_U32 t = elapsed < total ? elapsed : total;
        step(t, total);
        if (t == total)
            return;
        finish_step(now);
    }
}

// v * t / T with T = 0 standing for the end of the transition.
int portion(int v, INT_U32 t, INT_U32 total)
{
    return total == 0 ? v : (int)((INT_S64)v * (INT_S64)t / (INT_S64)total);
}

// Writes the grey-faded picture of source straight into the back buffer at the rectangle's place.
void draw_grey_step(IMAGE* buffer, const IMAGE& source, const EFFECT_RECT& r, INT_U32 t,
                    INT_U32 total, bool towards_grey)
{
    for (int j = 0; j < r.h; ++j)
    {
        const int by = r.y1 + j;
        if (by < buffer->active_y1 || by > buffer->active_y2)
            continue;
        for (int i = 0; i < r.w; ++i)
        {
            const int bx = r.x1 + i;
            if (bx < buffer->active_x1 || bx > buffer->active_x2)
                continue;
            const INT_U32 p = source.pixels[j * source.pitch + i];
            const int grey = (int)(COLOUR::greyed(p) & 0xFF);
            INT_U32 out = 0xFF000000u;
            for (int shift = 0; shift <= 16; shift += 8)
            {
                const int c = (int)((p >> shift) & 0xFF);
                const int v = towards_grey ? c + portion(grey - c, t, total)
                                           : grey + portion(c - grey, t, total);
                out |= (INT_U32)(v & 0xFF) << shift;
            }
            buffer->pixels[(by - buffer->y_origin) * buffer->pitch + (bx - buffer->x_origin)] = out;
        }
    }
    buffer->mark_dirty_area(r.x1, r.y1, (INT_S16)(r.x1 + r.w), (INT_S16)(r.y1 + r.h));
}

// The caller changes the page after a fade-out; the whole faded rectangle is recorded so that the
// change redraws all of it, not only the areas that change, and nothing stays black or grey.
void mark_faded(IMAGE* buffer, const EFFECT_RECT& r)
{
    const int x2 = r.x1 + r.w - 1 < buffer->width - 1 ? r.x1 + r.w - 1 : buffer->width - 1;
    const int y2 = r.y1 + r.h - 1 < buffer->height - 1 ? r.y1 + r.h - 1 : buffer->height - 1;
    if (x2 >= r.x1 && y2 >= r.y1)
        WM_SCREEN_OBJECT::add_update_region(r.x1, r.y1, (INT_S16)x2, (INT_S16)y2);
}

// The back buffer and a copy of what the effect rectangle shows on it; false when there is nothing
// to animate.
bool capture_effect(IMAGE*& buffer, EFFECT_RECT& r, IMAGE& page)
{
    buffer = back_buffer();
    if (!effect_rect(buffer, r))
        return false;
    capture(page, buffer, r);
    return true;
}

// Copies of the old page, made opaque, and of the new page the manager then goes to; false, with
// the new page shown all the same, when there is nothing to animate.
bool capture_old_and_new(WM_PAGE_MANAGER& pm, INT_S32 area, IMAGE*& buffer, EFFECT_RECT& r,
                         IMAGE& old_page, IMAGE& new_page)
{
    if (!capture_effect(buffer, r, old_page))
    {
        pm.go_to_page(area);
        return false;
    }
    old_page.realpha(255, 0, 0);
    pm.go_to_page(area);
    capture(new_page, buffer, r);
    return true;
}

// Fades the page on the effect rectangle in from black, or out to black, over the transition time.
void fade_black(WM_PAGE_MANAGER& pm, bool out)
{
    IMAGE* buffer;
    EFFECT_RECT r;
    IMAGE page;
    if (!capture_effect(buffer, r, page))
        return;
    clip_to(buffer, r);
    run_levels(pm, [&](int level) {
        const INT_U8 alpha = (INT_U8)(out ? 255 - level : level);
        buffer->clear(COLOUR_BLACK, 0);
        // A page without alpha adds nothing to the black: the first step of a fade-in (the first
        // frame a user sees of the page) is the black alone.
        if (alpha == 0)
            return;
        page.realpha(alpha, 0, 0);
        page.put(r.x1, r.y1, buffer, IMAGE_COPY_BLEND);
    });
    blit_to_window(-1);
    unclip(buffer);
    if (out)
        mark_faded(buffer, r);
}

// Fades the page on the effect rectangle in from grey, or out to grey, over the transition time.
void fade_grey(WM_PAGE_MANAGER& pm, bool out)
{
    IMAGE* buffer;
    EFFECT_RECT r;
    IMAGE page;
    if (!capture_effect(buffer, r, page))
        return;
    run_times(pm,
              [&](INT_U32 t, INT_U32 total) { draw_grey_step(buffer, page, r, t, total, out); });
    blit_to_window(-1);
    if (out)
        mark_faded(buffer, r);
}

// A fade out of the old page and a fade in of the new one, each in half the transition time,
// with the old page put back on the buffer between the two.
void fade_out_then_in(WM_PAGE_MANAGER& pm, INT_S32 area, void (WM_PAGE_MANAGER::*fade_out)(),
                      void (WM_PAGE_MANAGER::*fade_in)(INT_S32))
{
    IMAGE* buffer = back_buffer();
    EFFECT_RECT r;
    if (!effect_rect(buffer, r))
    {
        pm.go_to_page(area);
        return;
    }
    IMAGE saved;
    capture(saved, buffer, r);
    const INT_U32 full = pm.transition_ms;
    pm.transition_ms /= 2;
    (pm.*fade_out)();
    clip_to(buffer, r);
    saved.put(r.x1, r.y1, buffer, IMAGE_COPY_BLEND);
    unclip(buffer);
    (pm.*fade_in)(area);
    pm.transition_ms = full;
}

} // namespace

// ---- Fades -------------------------------------------------------------------------------------

void WM_PAGE_MANAGER::mix_to_page(INT_S32 area)
{
    IMAGE* buffer;
    EFFECT_RECT r;
    IMAGE old_page, new_page;
    if (!capture_old_and_new(*this, area, buffer, r, old_page, new_page))
        return;
    clip_to(buffer, r);
    run_levels(*this, [&](int level) {
        old_page.put(r.x1, r.y1, buffer, IMAGE_COPY_BLEND);
        new_page.realpha((INT_U8)level, 0, 0);
        new_page.put(r.x1, r.y1, buffer, IMAGE_COPY_BLEND);
    });
    blit_to_window(-1);
    unclip(buffer);
}

void WM_PAGE_MANAGER::fade_in_page(INT_S32 area)
{
    go_to_page(area);
    fade_black(*this, false);
}

void WM_PAGE_MANAGER::fade_out_page()
{
    fade_black(*this, true);
}

void WM_PAGE_MANAGER::greyfade_in_page(INT_S32 area)
{
    go_to_page(area);
    fade_grey(*this, false);
}

void WM_PAGE_MANAGER::greyfade_out_page()
{
    fade_grey(*this, true);
}

void WM_PAGE_MANAGER::fade_out_in_page(INT_S32 area)
{
    fade_out_then_in(*this, area, &WM_PAGE_MANAGER::fade_out_page, &WM_PAGE_MANAGER::fade_in_page);
}

void WM_PAGE_MANAGER::greyfade_out_in_page(INT_S32 area)
{
    fade_out_then_in(*this, area, &WM_PAGE_MANAGER::greyfade_out_page,
                     &WM_PAGE_MANAGER::greyfade_in_page);
}

// ---- Slides ------------------------------------------------------------------------------------

void WM_PAGE_MANAGER::slide_page(INT_S32 area, INT_U8 direction, INT_U8 mode)
{
    IMAGE* buffer;
    EFFECT_RECT r;
    IMAGE old_page, new_page;
    if (!capture_old_and_new(*this, area, buffer, r, old_page, new_page))
        return;

    const INT_S16 saved_x1 = buffer->active_x1, saved_y1 = buffer->active_y1;
    const INT_S16 saved_x2 = buffer->active_x2, saved_y2 = buffer->active_y2;
    clip_to(buffer, r);
    // Directions the frame never produces (above 4) slide in a random direction as 0 does.
    if (direction == 0 || direction > 4)
        direction = (INT_U8)get_random_number(1, 5);

    run_times(*this, [&](INT_U32 t, INT_U32 total) {
        int new_x = r.x1, new_y = r.y1, old_x = r.x1, old_y = r.y1;
        switch (direction)
        {
        case 1:
            new_x = r.x1 + r.w - portion(r.w, t, total);
            old_x = new_x - r.w;
            break;
        case 2:
            old_x = r.x1 + portion(r.w, t, total);
            new_x = old_x - r.w;
            break;
        case 3:
            new_y = r.y1 + r.h - portion(r.h, t, total);
            old_y = new_y - r.h;
            break;
        default:
            old_y = r.y1 + portion(r.h, t, total);
            new_y = old_y - r.h;
            break;
        }
        if (mode == 0)
        {
            old_page.put(r.x1, r.y1, buffer, IMAGE_COPY_BLEND);
            new_page.put((INT_S16)new_x, (INT_S16)new_y, buffer, IMAGE_COPY_BLEND);
        }
        else if (mode == 1)
        {
            new_page.put(r.x1, r.y1, buffer, IMAGE_COPY_BLEND);
            old_page.put((INT_S16)old_x, (INT_S16)old_y, buffer, IMAGE_COPY_BLEND);
        }
        else
        {
            old_page.put((INT_S16)old_x, (INT_S16)old_y, buffer, IMAGE_COPY_BLEND);
            new_page.put((INT_S16)new_x, (INT_S16)new_y, buffer, IMAGE_COPY_BLEND);
        }
    });
    blit_to_window(-1);
    buffer->active_x1 = saved_x1;
    buffer->active_y1 = saved_y1;
    buffer->active_x2 = saved_x2;
    buffer->active_y2 = saved_y2;
}
