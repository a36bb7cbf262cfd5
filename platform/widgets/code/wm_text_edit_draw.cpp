// The text edit box's look: skin or fill and border, icon, placeholder, the text scrolled so that
// the caret stays in view, the selection, password stars and the caret.
#include "wm_text_edit.h"

#include "folder.h"
#include "font.h"
#include "wm_internal.h"

// ---- Public operations -------------------------------------------------------------------------

INT_U8 WM_TEXT_EDIT::set_images(const char* path, const char* base_name, WM_STYLE_SET* look)
{
    // A base image set in the style's loaded cache wins, even over a given base_name, and is
    // copied into skin. With no such set, an empty name clears the skin and a real one loads from
    // disk.
    if (look && look->get_image_cache_loaded() && look->runtime_image_cache[WM_STYLE_STATE_BASE])
        skin = *look->runtime_image_cache[WM_STYLE_STATE_BASE];
    else if (base_name == nullptr || *base_name == 0)
        skin.clear_images();
    else
        skin.load_images(path, base_name, 0);
    return is_graphical();
}

INT_U8 WM_TEXT_EDIT::set_images(FOLDER& folder, const char* base_name, WM_STYLE_SET* look)
{
    // FOLDER::get fills this buffer with the folder's location, which the path version above then
    // uses.
    char path[FOLDER::LOCATION_SIZE];
    folder.get(path);
    return set_images(path, base_name, look);
}

INT_U8 WM_TEXT_EDIT::is_graphical() const
{
    return skin.are_images_valid();
}

void WM_TEXT_EDIT::clear_images()
{
    skin.clear_images();
}

void WM_TEXT_EDIT::draw_object()
{
    IMAGE* s = surface;
    if (s == nullptr)
        return;
    // Both corners are inclusive: x = 10 and width = 100 give x2 = 109.
    const INT_S16 x2 = (INT_S16)(x + width - 1), y2 = (INT_S16)(y + height - 1);
    // A valid skin replaces the fill and the border altogether, so the background and border flags
    // below count only without one.
    if (is_graphical())
        skin.draw(x, y, x2, y2, (edit_flags & te_dont_resize_image) ? 0 : 1, nullptr,
                  IMAGE_COPY_BLEND, 0);
    else
    {
        if (edit_flags & te_darkened_background)
            s->darken_rect(x, y, x2, y2, 50);
        else if (background_colour.is_visible())
            s->fill_rect(x, y, x2, y2, background_colour, 1);
        // The outline colour is swapped only while the border is drawn and put back after it, so
        // the flag leaves the member as its owner set it.
        const COLOUR saved_outline = outline_colour;
        if (edit_flags & te_use_text_colour_for_outline)
            outline_colour = text_colour;
        // Indent wins when both border flags are set. The two calls differ only in the 0x8000 bit.
        if (edit_flags & te_indent_border)
            draw_shading(x, y, x2, y2, 0x800F, background_colour, SCROBJ_SHADING_DEFAULT, -1);
        else if (edit_flags & te_outstanding_border)
            draw_shading(x, y, x2, y2, 0x000F, background_colour, SCROBJ_SHADING_DEFAULT, -1);
        outline_colour = saved_outline;
    }

    const WM_CLIP saved = wm_save_clip(*s);
    draw_icon(s, x2, y2);

    // From here drawing is limited to the area inside the gaps. An active_x1 of -1 afterwards
    // means that nothing of it is left to draw, so all text and the caret are skipped.
    s->add_rect_to_active_area((INT_S16)(x + left_gap), (INT_S16)(y + top_gap),
                               (INT_S16)(x + width - right_gap - 1),
                               (INT_S16)(y + height - bottom_gap - 1));
    const INT_S16 fh = font_height();
    // Centres one line between the gaps: height 30, gaps 4 and 4 and a font of 12 give 4 + (30 - 8
    // - 12) / 2 = 9. A font taller than the space can make this negative, and the text then starts
    // at the top of the box.
    INT_S16 ty = (INT_S16)(top_gap + (height - top_gap - bottom_gap - fh) / 2);
    if (ty < 0)
        ty = 0;
    const INT_S16 tx = (INT_S16)(x + left_gap), line_y = (INT_S16)(y + ty);
    INT_S32 caret_x = tx;
    const INT_S16 length = get_length();
    if (s->active_x1 != -1)
    {
        if (length == 0)
        {
            if (!read_only)
            {
                // The box's own placeholder goes before the default shared one, and neither shows
                // in a read-only box.
                const char* place = placeholder_text.is_empty() ? default_placeholder_text.text
                                                                : placeholder_text.text;
                if (place && *place)
                    s->process_and_render_string(tx, line_y, disabled_text_colour, COLOUR_INVISIBLE,
                                                 COLOUR_INVISIBLE, font_id, font_x_sz, font_y_sz,
                                                 place, 0);
            }
        }
        else if (!(edit_flags & te_password))
        {
            const INT_S16 f = get_first_visible();
            if (has_selection())
            {
                // The anchor lies after the end when the user selects backwards, so the two are
                // put in order first.
                const INT_S16 first = select_anchor < select_end ? select_anchor : select_end;
                const INT_S16 last = select_anchor < select_end ? select_end : select_anchor;
                // Widths count from the first visible character f, and an end before f counts as
                // 0. With f = 3 and a selection from 1 to 5, sx1 is 0 and sx2 is the width of two
                // characters. A selection wholly before f gives 0 and 0 and draws nothing.
                const INT_S32 sx1 = first > f ? text_width(f, (INT_S16)(first - f)) : 0;
                const INT_S32 sx2 = last > f ? text_width(f, (INT_S16)(last - f)) : 0;
                if (sx2 > sx1)
                    s->fill_rect((INT_S16)(tx + sx1 - 1), line_y, (INT_S16)(tx + sx2 - 1),
                                 (INT_S16)(line_y + fh - 1), selection_colour, 1);
            }
            // The whole text, shifted left by the characters before f (the clip hides them), so
            // that a wide run is never cut in the middle.
            s->process_and_render_string((INT_S16)(tx - (f > 0 ? text_width(0, f) : 0)), line_y,
                                         enabled ? text_colour : disabled_text_colour,
                                         COLOUR_INVISIBLE, COLOUR_INVISIBLE, font_id, font_x_sz,
                                         font_y_sz, text.text, 0);
            caret_x = tx + (caret > f ? text_width(f, (INT_S16)(caret - f)) : 0);
        }
        else
        {
            const INT_S32 star = s->get_string_width(font_id, font_x_sz, font_y_sz, "*");
            // Only as many stars as fit are drawn: 100 pixels and stars of 8 give 12. The caret
            // then stops behind the last star shown, however long the password is.
            const INT_S32 avail = width - left_gap - right_gap - 1;
            INT_S32 n = length;
            while (n > 0 && n * star > avail)
                --n;
            for (INT_S32 i = 0; i < n; ++i)
                s->process_and_render_string(
                    (INT_S16)(tx + i * star), line_y, enabled ? text_colour : disabled_text_colour,
                    background_colour, COLOUR_INVISIBLE, font_id, font_x_sz, font_y_sz, "*", 0);
            caret_x = tx + (caret < n ? caret : n) * star + 1;
        }
        // The caret needs the focus and, when the box works with a soft keyboard, that keyboard
        // must exist. An invisible caret colour falls back to black.
        if (!read_only && focal_object == this && (!use_soft_keyboard || soft_keyboard))
            s->draw_line((INT_S16)caret_x, line_y, (INT_S16)caret_x, (INT_S16)(line_y + fh - 1),
                         caret_colour.is_visible() ? caret_colour : COLOUR_BLACK, 1, 0);
    }
    wm_restore_clip(*s, saved);
}

// ---- Protected operations ----------------------------------------------------------------------

void WM_TEXT_EDIT::draw_icon(IMAGE* s, INT_S16 x2, INT_S16 y2)
{
    if (icon.width <= 0)
        return;
    const WM_CLIP saved = wm_save_clip(*s);
    // The icon's cell starts as the whole box. A horizontal and a vertical flag each move one
    // edge, so they combine into a corner, and without flags the icon is centred in the box. Left
    // wins over right, and top over bottom.
    INT_S16 ix1 = x, ix2 = x2, iy1 = y, iy2 = y2;
    if (edit_flags & te_icon_left)
        ix2 = (INT_S16)(x + left_gap);
    else if (edit_flags & te_icon_right)
        ix1 = (INT_S16)(x + width - right_gap - 1);
    if (edit_flags & te_icon_top)
        iy2 = (INT_S16)(y + top_gap);
    else if (edit_flags & te_icon_bottom)
        iy1 = (INT_S16)(y + height - bottom_gap - 1);
    s->add_rect_to_active_area(ix1, iy1, ix2, iy2);
    // Centres the icon in its cell: a cell of 30 pixels and an icon of 16 leave 7 before it.
    if (s->active_x1 != -1)
        icon.put((INT_S16)(ix1 + (ix2 - ix1 + 1 - icon.width) / 2),
                 (INT_S16)(iy1 + (iy2 - iy1 + 1 - icon.height) / 2), s, IMAGE_COPY_BLEND);
    // The icon's clip must end here, before draw_object sets the one for the text.
    wm_restore_clip(*s, saved);
}
