// WM_SCROLLBAR looks: the fifteen skin state images and the drawn look of fills, fades, shading,
// arrows and outlines; and the part rectangles that hover tests share with drawing.
#include "wm_scrollbar.h"

#include <cstdio>
#include <initializer_list>

#include "folder.h"
#include "image.h"
#include "image_cache.h"
#include "wm_style_set.h"

// ---- Constants ---------------------------------------------------------------------------------

namespace {

// The order must match the SB_IMAGE_ indices, because set_images pairs suffix i with images[i].
// With a base name of "blue", the first entry makes "blue_bar" and the fourth "blue_slider_up".
const char* const image_suffixes[SB_IMAGE_COUNT] = {
    "_bar",         "_bar_disabled",    "_bar_over",    "_slider_up",
    "_slider_down", "_slider_disabled", "_slider_over", "_less_up",
    "_less_down",   "_less_disabled",   "_less_over",   "_more_up",
    "_more_down",   "_more_disabled",   "_more_over"};

// Names are composed in a buffer of this size.
const int IMAGE_NAME_SZ = 264;

// ---- Static helpers ----------------------------------------------------------------------------

bool is_button_image(int index)
{
    // This holds only while every button image is numbered from SB_IMAGE_LESS_UP upward, with the
    // bar and slider images before it. A new image that does not belong to a button has to go
    // ahead of that index.
    return index >= SB_IMAGE_LESS_UP;
}

} // namespace

// ---- Public operations -------------------------------------------------------------------------

INT_U8 WM_SCROLLBAR::set_images(const char* path, const char* base_name, WM_STYLE_SET* style)
{
    // When the style's image cache is loaded, it wins over path and base_name, which are then not
    // looked at. The return value is that of is_graphical, so 0 means the bar will use its drawn
    // look even if some images did load.
    if (style && style->get_image_cache_loaded())
    {
        for (int i = 0; i < SB_IMAGE_COUNT; ++i)
        {
            // A bar without buttons drops its button images, so none from an earlier skin stay
            // behind.
            if (is_button_image(i) && !has_buttons())
            {
                images[i].clear_images();
                continue;
            }
            // The style's slots from WM_STYLE_STATE_BAR on must follow the same order as the
            // SB_IMAGE_ indices. An empty slot leaves the image that is already there.
            if (IMAGE_BOX* cached = style->runtime_image_cache[WM_STYLE_STATE_BAR + i])
                images[i] = *cached;
        }
        return is_graphical();
    }
    // With no usable name or path the whole skin is removed, which puts the bar back to its drawn
    // look.
    if (base_name == nullptr || base_name[0] == 0 || path == nullptr)
    {
        clear_images();
        return 0;
    }
    char name[IMAGE_NAME_SZ];
    for (int i = 0; i < SB_IMAGE_COUNT; ++i)
    {
        // snprintf returns the length it wanted to write, so a result of at least the buffer size
        // means a cut-off name. A base name of 250 characters with "_slider_disabled" needs 266
        // and that image is cleared, while the same base with "_bar" needs 254 and is loaded.
        const int length = std::snprintf(name, sizeof name, "%s%s", base_name, image_suffixes[i]);
        if ((is_button_image(i) && !has_buttons()) || length < 0 || length >= (int)sizeof name)
            images[i].clear_images();
        else
            images[i].load_images(path, name, WM_STYLE_SET::cache_flags);
    }
    return is_graphical();
}

// Turns the folder into a path and hands over to the other overload, so the cache rule and the
// return value are the same.
INT_U8 WM_SCROLLBAR::set_images(FOLDER& folder, const char* base_name, WM_STYLE_SET* style)
{
    char path[IMAGE_CACHE::PATH_SIZE];
    folder.get(path, nullptr);
    return set_images(path, base_name, style);
}

// Decides between the skin and the drawn look. The bar and the slider's up and down images are
// required, and the up and down images of both buttons too when the bar has buttons. The disabled
// and over images are optional, since draw_skin falls back when they are missing. Nothing is
// stored, so a change of images also changes the next get_part_rect result.
INT_U8 WM_SCROLLBAR::is_graphical() const
{
    if (!images[SB_IMAGE_BAR].are_images_valid() ||
        !images[SB_IMAGE_SLIDER_UP].are_images_valid() ||
        !images[SB_IMAGE_SLIDER_DOWN].are_images_valid())
        return 0;
    if (has_buttons())
        for (int i : {SB_IMAGE_LESS_UP, SB_IMAGE_LESS_DOWN, SB_IMAGE_MORE_UP, SB_IMAGE_MORE_DOWN})
            if (!images[i].are_images_valid())
                return 0;
    return 1;
}

// Clearing makes is_graphical return 0, so both drawing and the part rectangles switch to the
// drawn look at once.
void WM_SCROLLBAR::clear_images()
{
    for (IMAGE_BOX& box : images)
        box.clear_images();
}

// Gives the rectangle of one part with both corners inclusive: 0 is the bar, 1 the slider, 2 the
// less button and 3 the more button. It returns false for a part the bar does not have or an
// unknown number, and the outputs then hold the whole bar, so callers must check the result. The
// value matters only for the slider and must already be flipped for an inverted bar, as
// draw_object does.
bool WM_SCROLLBAR::get_part_rect(int part, INT_S32 value, INT_S32& x1, INT_S32& y1, INT_S32& x2,
                                 INT_S32& y2) const
{
    const bool horizontal = is_horizontal();
    const bool graphical = is_graphical();
    const INT_S32 right = x + width - 1, bottom = y + height - 1;
    x1 = x;
    y1 = y;
    x2 = right;
    y2 = bottom;
    switch (part)
    {
    case 0:
        // The skinned bar image fills just the space between the buttons. With x 10, width 100 and
        // button_size 16, the bar runs from 26 to 93, the less button from 10 to 25 and the more
        // button from 94 to 109, with no overlap. The drawn look keeps the full rectangle, because
        // its track lies under the buttons.
        if (graphical && has_buttons())
        {
            if (horizontal)
            {
                x1 = x + button_size;
                x2 = right - button_size;
            }
            else
            {
                y1 = y + button_size;
                y2 = bottom - button_size;
            }
        }
        return true;
    case 1:
    {
        if (!has_slider())
            return false;
        // The position marks different ends in the two directions: just past the right end when
        // horizontal, the top row when vertical. With P 50 and slider_length 20, the slider covers
        // columns 30 to 49 or rows 50 to 69.
        const INT_S32 P = get_slider_pos(value);
        if (horizontal)
        {
            x1 = P - slider_length;
            x2 = P - 1;
        }
        else
        {
            y1 = P;
            y2 = P + slider_length - 1;
        }
        return true;
    }
    case 2:
    case 3:
    {
        if (!has_buttons())
            return false;
        // On a vertical bar the less button is at the bottom and the more button at the top, the
        // reverse of what left and right suggest.
        const bool less = part == 2;
        if (graphical)
        {
            if (horizontal)
            {
                x1 = less ? x : x + width - button_size;
                x2 = less ? x + button_size - 1 : right;
            }
            else
            {
                y1 = less ? y + height - button_size : y;
                y2 = less ? bottom : y + button_size - 1;
            }
        }
        else if (horizontal)
        {
            x1 = less ? x + 2 : x + width - button_size - 3;
            x2 = less ? x + button_size + 1 : x + width - 3;
            y1 = y + 2;
            y2 = y + height - 3;
        }
        else
        {
            // The drawn buttons stay two pixels inside the edge to leave room for the outline.
            // With y 0, height 100 and button_size 16, the less button covers rows 82 to 97 and
            // the more button rows 2 to 17.
            y1 = less ? y + height - button_size - 2 : y + 2;
            y2 = less ? y + height - 3 : y + button_size + 1;
            x1 = x + 2;
            x2 = x + width - 3;
        }
        return true;
    }
    }
    return false;
}

void WM_SCROLLBAR::draw_object()
{
    IMAGE* s = surface;
    // The surface's active area is saved here and put back at the end, so that this bar's
    // rectangle does not affect what is drawn next. A new early return must restore it too.
    const INT_S16 c1 = s->active_x1, c2 = s->active_y1, c3 = s->active_x2, c4 = s->active_y2;
    s->add_rect_to_active_area(x, y, (INT_S16)(x + width - 1), (INT_S16)(y + height - 1));
    INT_S32 value = slew_variable->get_long(slew_variable->value);
    // An inverted bar mirrors the value within its range: with a range of 0 to 100, a value of 30
    // is drawn at 70. Only the local copy changes.
    if (inverted)
        value = slew_variable->get_long(slew_variable->min) +
                slew_variable->get_long(slew_variable->max) - value;

    if (is_graphical())
        draw_skin(value);
    else
    {
        // The order is from back to front: the track covers the whole bar, the slider and buttons
        // go on it, and the outline comes last because the dividing lines run right out to the
        // bar's edges.
        draw_track();
        draw_slider(value);
        draw_buttons(value);
        draw_outline();
    }
    s->set_active_area(c1, c2, c3, c4);
}

// ---- Private operations ------------------------------------------------------------------------

// The skin: each part's image for its state (disabled, held, hovered or focused, else up).
void WM_SCROLLBAR::draw_skin(INT_S32 value)
{
    const bool focused = focal_object == this;
    const INT_U8 stretch = (draw_flags & 0x10) ? 0 : 1;
    // Chooses by priority: disabled, held, focused or hovered, then up. The disabled and over
    // images are tested because a skin may lack them. The down image needs no test, as
    // is_graphical has already required it before draw_skin is reached.
    auto pick = [&](int up, int down, int disabled, int over, bool held, bool hovered) {
        if (!enabled && images[disabled].are_images_valid())
            return &images[disabled];
        if (held && down >= 0)
            return &images[down];
        if ((focused || hovered) && images[over].are_images_valid())
            return &images[over];
        return &images[up];
    };
    // A part without a rectangle, such as the slider of a bar that has none, is skipped here, so
    // callers need not ask first.
    auto draw_part = [&](int part, IMAGE_BOX* box) {
        INT_S32 r[4];
        if (get_part_rect(part, value, r[0], r[1], r[2], r[3]) && box->are_images_valid())
            box->draw((INT_S16)r[0], (INT_S16)r[1], (INT_S16)r[2], (INT_S16)r[3], stretch, surface,
                      IMAGE_COPY_BLEND, 0);
    };
    if (has_buttons())
    {
        draw_part(2, pick(SB_IMAGE_LESS_UP, SB_IMAGE_LESS_DOWN, SB_IMAGE_LESS_DISABLED,
                          SB_IMAGE_LESS_OVER, button_down == SCROLLBAR_LINE_DECREASE, over_less));
        draw_part(3, pick(SB_IMAGE_MORE_UP, SB_IMAGE_MORE_DOWN, SB_IMAGE_MORE_DISABLED,
                          SB_IMAGE_MORE_OVER, button_down == SCROLLBAR_LINE_INCREASE, over_more));
    }
    // The bar has no held state, so it passes -1 and false for it and the down index is never
    // used. The slider follows the bar because its rectangle lies on top of it.
    draw_part(0, pick(SB_IMAGE_BAR, -1, SB_IMAGE_BAR_DISABLED, SB_IMAGE_BAR_OVER, false, over_bar));
    draw_part(1, pick(SB_IMAGE_SLIDER_UP, SB_IMAGE_SLIDER_DOWN, SB_IMAGE_SLIDER_DISABLED,
                      SB_IMAGE_SLIDER_OVER, dragging, over_slider));
}

// A part's colour: the hover colour while the bar is focal or the part hovered.
COLOUR WM_SCROLLBAR::hover_colour(COLOUR normal, bool hovered) const
{
    // An over_colour that is not visible switches the hover effect off, and the normal colour is
    // kept even under the pointer or with focus.
    return ((focal_object == this || hovered) && over_colour.is_visible()) ? over_colour : normal;
}

// A part's fill in the bar's look: rounded or square, plain or faded toward black (from black
// when swapped, for a held button).
void WM_SCROLLBAR::fill_part(int x1, int y1, int x2, int y2, COLOUR colour, bool swap_fade)
{
    // Parts of a very small bar can come out with their corners crossed, and those are skipped
    // rather than passed to the surface.
    if (!colour.is_visible() || x2 < x1 || y2 < y1)
        return;
    IMAGE* s = surface;
    const COLOUR first = swap_fade ? COLOUR_BLACK : colour;
    const COLOUR second = swap_fade ? colour : COLOUR_BLACK;
    if (draw_flags & 0x01)
    {
        // The vertical fade is tested first, here and for square parts, so it wins when both 0x02
        // and 0x04 are set.
        const IMAGE::PLOT_ROUNDED_RECT_TYPE kind =
            (draw_flags & 0x02)   ? IMAGE::PLOT_ROUNDED_RECT_VFADED
            : (draw_flags & 0x04) ? IMAGE::PLOT_ROUNDED_RECT_HFADED
                                  : IMAGE::PLOT_ROUNDED_RECT_SOLID;
        s->plot_rounded_rect((INT_S16)x1, (INT_S16)y1, (INT_S16)x2, (INT_S16)y2, -1, 15, first,
                             second, 0, kind);
    }
    else if (draw_flags & 0x02)
        s->fill_vfaded_rect((INT_S16)x1, (INT_S16)y1, (INT_S16)x2, (INT_S16)y2, first, second, 1);
    else if (draw_flags & 0x04)
        s->fill_hfaded_rect((INT_S16)x1, (INT_S16)y1, (INT_S16)x2, (INT_S16)y2, first, second, 1);
    else
        s->fill_rect((INT_S16)x1, (INT_S16)y1, (INT_S16)x2, (INT_S16)y2, colour, 1);
}

// A dividing line in the border colour, when there is one.
void WM_SCROLLBAR::draw_divider(int x1, int y1, int x2, int y2)
{
    if (border_colour.is_visible())
        surface->draw_line((INT_S16)x1, (INT_S16)y1, (INT_S16)x2, (INT_S16)y2, border_colour, 1, 0);
}

// The track under everything.
void WM_SCROLLBAR::draw_track()
{
    const INT_S16 right = (INT_S16)(x + width - 1), bottom = (INT_S16)(y + height - 1);
    // Only over_bar counts as hovering here; pointing at the slider or a button does not light up
    // the track, although focus does. An invisible colour leaves the track undrawn.
    const COLOUR track = hover_colour(bar_colour, over_bar);
    if (!track.is_visible())
        return;
    if (draw_flags & 0x01)
        surface->plot_rounded_rect(x, y, right, bottom, -1, 15, track, track, 0,
                                   IMAGE::PLOT_ROUNDED_RECT_SOLID);
    else
        surface->fill_rect(x, y, right, bottom, track, 1);
}

// The slider at the value's place, with its bevel; a square one is edged with lines.
void WM_SCROLLBAR::draw_slider(INT_S32 value)
{
    if (!has_slider())
        return;
    const bool rounded = (draw_flags & 0x01) != 0;
    const INT_S16 right = (INT_S16)(x + width - 1), bottom = (INT_S16)(y + height - 1);
    const INT_S32 P = get_slider_pos(value);
    // Dragging keeps the hover colour on, even when the pointer has slipped off the slider.
    const COLOUR colour = hover_colour(slider_colour, over_slider || dragging);
    if (is_horizontal())
    {
        if (rounded)
        {
            fill_part(P - slider_length + 2, y + 2, P - 2, y + height - 3, colour, false);
            draw_shading((INT_S16)(P - slider_length + 2), (INT_S16)(y + 2), (INT_S16)(P - 2),
                         (INT_S16)(y + height - 3), 0xFF, colour, SCROBJ_SHADING_DEFAULT, -1);
        }
        else
        {
            fill_part(P - slider_length + 2, y + 2, P, y + height - 3, colour, false);
            draw_shading((INT_S16)(P - slider_length + 2), (INT_S16)(y + 2), (INT_S16)(P - 1),
                         (INT_S16)(y + height - 3), 0x0F, colour, SCROBJ_SHADING_SINGLE, -1);
            draw_divider(P, y, P, bottom);
            draw_divider(P - slider_length + 1, y, P - slider_length + 1, bottom);
        }
    }
    else if (rounded)
    {
        fill_part(x + 2, P + 1, x + width - 3, P + slider_length - 2, colour, false);
        draw_shading((INT_S16)(x + 2), (INT_S16)(P + 1), (INT_S16)(x + width - 3),
                     (INT_S16)(P + slider_length - 2), 0xFF, colour, SCROBJ_SHADING_DEFAULT, -1);
    }
    else
    {
        // The dividing lines take the slider's first and last rows and the shading stays between
        // them. With P 50 and slider_length 20, the fill covers rows 50 to 69, the shading 51 to
        // 68, and the lines lie on 50 and 69.
        fill_part(x + 2, P, x + width - 3, P + slider_length - 1, colour, false);
        draw_shading((INT_S16)(x + 2), (INT_S16)(P + 1), (INT_S16)(x + width - 3),
                     (INT_S16)(P + slider_length - 2), 0x0F, colour, SCROBJ_SHADING_SINGLE, -1);
        draw_divider(x, P, right, P);
        draw_divider(x, P + slider_length - 1, right, P + slider_length - 1);
    }
}

// The two buttons with their arrows, pressed while held; square ones are set off by lines.
void WM_SCROLLBAR::draw_buttons(INT_S32 value)
{
    if (!has_buttons())
        return;
    const bool rounded = (draw_flags & 0x01) != 0;
    const bool horizontal = is_horizontal();
    const INT_S16 right = (INT_S16)(x + width - 1), bottom = (INT_S16)(y + height - 1);
    INT_S32 r[4];
    for (int part = 2; part <= 3; ++part)
    {
        // The result can be ignored because has_buttons was checked above. These are the drawn
        // look's rectangles, since draw_object comes here only when the bar is not graphical.
        get_part_rect(part, value, r[0], r[1], r[2], r[3]);
        const bool less = part == 2;
        const bool held = button_down == (less ? SCROLLBAR_LINE_DECREASE : SCROLLBAR_LINE_INCREASE);
        const bool hovered = less ? over_less : over_more;
        const COLOUR colour = hover_colour(button_colour, hovered);
        // A held button looks pressed in two ways: its fade is swapped here and the pressed bit is
        // added to its shading mask below.
        fill_part(r[0], r[1], r[2], r[3], colour, held);
        INT_U16 mask = rounded ? 0xFF : 0x0F;
        if (held)
            mask |= SCROBJ_SHADE_PRESSED;
        draw_shading((INT_S16)r[0], (INT_S16)r[1], (INT_S16)r[2], (INT_S16)r[3], mask, colour,
                     rounded ? SCROBJ_SHADING_DEFAULT : SCROBJ_SHADING_SINGLE, -1);
        // The arrow has its own hover colour, tested apart from the button's, so either can change
        // without the other.
        const COLOUR arrow = ((focal_object == this || hovered) && arrow_over_colour.is_visible())
                                 ? arrow_over_colour
                                 : arrow_colour;
        if (arrow.is_visible())
        {
            if (horizontal)
            {
                // The arrows sit one pixel or more inside their buttons and mirror each other.
                // With x 0, width 100 and button_size 16, the left arrow spans columns 3 to 16 and
                // the right one 83 to 96.
                if (less)
                    draw_arrow((INT_S16)(x + 3), (INT_S16)(y + 3), (INT_S16)(x + button_size),
                               (INT_S16)(y + height - 4), arrow, SCROBJ_ARROW_LEFT, 3, 1);
                else
                    draw_arrow((INT_S16)(x + width - button_size - 1), (INT_S16)(y + 3),
                               (INT_S16)(x + width - 4), (INT_S16)(y + height - 4), arrow,
                               SCROBJ_ARROW_RIGHT, 3, 1);
            }
            else if (less)
                draw_arrow((INT_S16)(x + 3), (INT_S16)(y + height - button_size - 1),
                           (INT_S16)(x + width - 4), (INT_S16)(y + height - 4), arrow,
                           SCROBJ_ARROW_DOWN, 1, 3);
            else
                draw_arrow((INT_S16)(x + 3), (INT_S16)(y + 3), (INT_S16)(x + width - 4),
                           (INT_S16)(y + button_size), arrow, SCROBJ_ARROW_UP, 1, 3);
        }
    }
    if (rounded)
        return;
    if (horizontal)
    {
        // The two lines lie equally far from the ends: with x 0, width 100 and button_size 16, at
        // columns 18 and 81.
        draw_divider(x + button_size + 2, y, x + button_size + 2, bottom);
        draw_divider(x + width - button_size - 3, y, x + width - button_size - 3, bottom);
    }
    else
    {
        draw_divider(x, y + button_size + 2, right, y + button_size + 2);
        draw_divider(x, y + height - button_size - 3, right, y + height - button_size - 3);
    }
}

// The outline inside the edge and the outer shading.
void WM_SCROLLBAR::draw_outline()
{
    const bool rounded = (draw_flags & 0x01) != 0;
    const INT_S16 right = (INT_S16)(x + width - 1), bottom = (INT_S16)(y + height - 1);
    if (border_colour.is_visible())
    {
        if (rounded)
            surface->draw_rounded_rect((INT_S16)(x + 1), (INT_S16)(y + 1), (INT_S16)(right - 1),
                                       (INT_S16)(bottom - 1), border_colour, -1, 15);
        else
            surface->draw_rect((INT_S16)(x + 1), (INT_S16)(y + 1), (INT_S16)(right - 1),
                               (INT_S16)(bottom - 1), border_colour, 1, 15);
    }
    // The outer shading is drawn even when there is no border colour, and takes bar_colour as its
    // base whether or not the bar is hovered.
    if (rounded)
        draw_shading(x, y, right, bottom, 0x80FF, bar_colour, SCROBJ_SHADING_DEFAULT, -1);
    else
        draw_shading(x, y, right, bottom, 0x800F, bar_colour, SCROBJ_SHADING_SINGLE, -1);
}
