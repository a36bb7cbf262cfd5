// WM_PROGRESS_BAR_DIALOG: the layout of message and bar in the dialog's content, the message and
// title texts, the bar operations and the draw-at-once mode.
#include "wm_progress_bar_dialog.h"

#include "font.h"
#include "window.h"
#include "wm_animation.h"
#include "wm_progress_bar.h"
#include "wm_script.h"
#include "wm_style_set.h"

// ---- Static helpers ----------------------------------------------------------------------------

namespace {

// A gap of -1 means not set, and the edge size of the shading type is used instead. A gap of 0 is
// a real value and stays 0.
INT_S16 gap_or_thickness(INT_S16 gap, SCROBJ_SHADING_TYPE type)
{
    return gap == -1 ? WM_SCREEN_OBJECT::get_shading_type_size(type) : gap;
}

INT_S16 font_height_of(const WM_STYLE_SET& style)
{
    // A style without a font height of its own (-1) takes that of the surface font. With no
    // surface either, the height is 0, and the layout sums in setup simply leave no room for text.
    if (style.font_y_sz != -1)
        return style.font_y_sz;
    return WM_SCREEN_OBJECT::surface ? WM_SCREEN_OBJECT::surface->font_y_sz : 0;
}

// The label flags of the object style's text drawing flags.
INT_U32 label_flags(WM_STYLE_SET& style, INT_U8 wrap)
{
    // Each drawing flag is tested on its own, so combinations such as shadow with left justify
    // carry over. Wrapping comes from the style's ssf or from the caller, and either one is
    // enough.
    const INT_S16 text = style.get_text_drawing_flags();
    INT_U32 flags = 0;
    if (text & IMAGE_TEXT_SHADOW)
        flags |= sf_shadow_text;
    if (text & IMAGE_TEXT_INSET)
        flags |= sf_inset_text;
    if (text & IMAGE_TEXT_CHISELED)
        flags |= sf_chiseled_text;
    if (text & IMAGE_TEXT_LEFT_JUSTIFY)
        flags |= sf_left_justify_text;
    if (text & IMAGE_TEXT_RIGHT_JUSTIFY)
        flags |= sf_right_justify_text;
    if (text & IMAGE_TEXT_TOP_ALIGN)
        flags |= sf_top_align_text;
    if (text & IMAGE_TEXT_BOTTOM_ALIGN)
        flags |= sf_bottom_align_text;
    if (text & IMAGE_TEXT_REFLECT)
        flags |= sf_reflect_text;
    if ((style.ssf & ssf_wrap_text) || wrap)
        flags |= sf_wrap_text;
    return flags;
}

} // namespace

// ---- Public operations -------------------------------------------------------------------------

WM_PROGRESS_BAR_DIALOG::WM_PROGRESS_BAR_DIALOG(INT_S16 px, INT_S16 py, INT_S16 w, INT_S16 h,
                                               const char* title_text, WM_STYLE_SET* dialog_style,
                                               WM_STYLE_SET* title_style,
                                               WM_STYLE_SET* object_style, EFFECT_INFO* effects,
                                               const char* message_text, INT_S32 max_steps,
                                               COLOUR bar_colour, INT_U8 immediate_mode,
                                               WM_STYLE_SET* bar_style, INT_U8 wrap)
    : WM_DIALOG(px, py, w, h, title_text, dialog_style, title_style, object_style, effects)
{
    setup(message_text, max_steps, bar_colour, immediate_mode, bar_style, wrap);
}

WM_PROGRESS_BAR_DIALOG::~WM_PROGRESS_BAR_DIALOG()
{
    if (immediate)
    {
        // In draw-at-once mode the window at the dialog's position is sent out one last time.
        // visible is set first, so the blit runs with the dialog marked as shown even if it had
        // been hidden.
        visible = 1;
        blit_to_window(get_window_id_from_pos(x, y));
    }
}

void WM_PROGRESS_BAR_DIALOG::setup(const char* message_text, INT_S32 max_steps, COLOUR bar_colour,
                                   INT_U8 immediate_mode, WM_STYLE_SET* bar_style, INT_U8 wrap)
{
    // Set up again, the dialog's parts are made anew: the earlier message, bar and animation go,
    // so that no second bar shows and no pointer is left to a part the dialog no longer uses.
    WM_SCREEN_OBJECT* earlier[3] = {message, bar, animation};
    for (WM_SCREEN_OBJECT* part : earlier)
        if (part)
            remove_object(part, 1, 0);
    message = nullptr;
    bar = nullptr;
    animation = nullptr;
    immediate = immediate_mode;
    // The dialog style supplies the gaps around the content and the label's colours; the object
    // style supplies the font and the edge sizes that label and bar are measured with.
    WM_STYLE_SET& body = dialog_style_set;
    WM_STYLE_SET& object = object_style_set;
    const INT_S16 indent = (INT_S16)(surface ? surface->font_x_sz / 2 : 0);
    const INT_S16 fh = font_height_of(object);
    const INT_S16 space =
        (INT_S16)(height - get_title_height() - body.border_bottom_gap - body.cell_bottom_gap);
    // band is the free height around the parts. With space 100 and font height 16, a message gives
    // (100 - 32) / 3 = 22, and no message gives (100 - 16) / 2 = 42. The edges of label and bar
    // are not subtracted here, so they reduce what is left below the bar.
    const INT_S16 band = (INT_S16)(message_text ? (space - 2 * fh) / 3 : (space - fh) / 2);
    const INT_S16 content_width = (INT_S16)(width - body.border_left_gap - body.border_right_gap -
                                            body.cell_left_gap - body.cell_right_gap);
    const INT_S16 object_top = gap_or_thickness(object.border_top_gap, object.shading_type);
    const INT_S16 object_bottom = gap_or_thickness(object.border_bottom_gap, object.shading_type);

    INT_S16 bar_top = band;
    if (message_text)
    {
        // The label includes a band above and below its text, so the bar can follow it directly.
        // With edges of 2 and 2, font height 16 and band 22 it is 2 + 2 + 16 + 44 = 64 high, and
        // bar_top becomes 64.
        const INT_S16 label_height = (INT_S16)(object_top + object_bottom + fh + 2 * band);
        message = new WM_SCRIPT(indent, 0, (INT_S16)(content_width - indent), label_height,
                                message_text, object.font_id, object.font_x_sz, object.font_y_sz,
                                body.fg_colour, body.bg_colour, 1, label_flags(object, wrap));
        add_object(message, 1);
        bar_top = label_height;
    }

    // The bar keeps the dialog's own edge size free on both sides: a content width of 200 and a
    // thickness of 2 give a bar 196 wide, moved to x 2 below.
    const INT_S16 thickness = get_shading_size(shading_type);
    const INT_S16 bar_width = (INT_S16)(content_width - 2 * thickness);
    if (bar_style)
    {
        INT_S16 bar_height =
            (INT_S16)(gap_or_thickness(bar_style->border_top_gap, bar_style->shading_type) +
                      gap_or_thickness(bar_style->border_bottom_gap, bar_style->shading_type) +
                      font_height_of(*bar_style));
        if (bar_style->y_spacing > 0)
            bar_height = (INT_S16)(bar_height + 2 * bar_style->y_spacing);
        bar = new WM_PROGRESS_BAR(0, 0, bar_width, bar_height, nullptr, max_steps, *bar_style);
    }
    else
        bar = new WM_PROGRESS_BAR(0, 0, bar_width, (INT_S16)(object_top + object_bottom + fh),
                                  nullptr, max_steps, body.bg_colour, object.highlight_text_colour,
                                  bar_colour, pbf_no_border, 1, -1, -1, -1, -1);
    // The bar checks its rectangle against the window when it is made, and the dialog may still
    // be outside the window while it slides in: the bar is made at the window's corner and then
    // placed relative to the content.
    bar->move(thickness, bar_top);
    add_object(bar, 1);

    // The creation callback runs after message and bar have been added, so it finds both in place.
    // The first immediate draw comes after it, so whatever the callback changes is already in that
    // picture.
    object_type |= WM_OBJECT_TYPE_PROGRESS_BAR_DIALOG;
    if (creation_callback)
        creation_callback(this, creation_data);
    if (immediate)
        show_now();
}

INT_U8 WM_PROGRESS_BAR_DIALOG::set_message(const char* text, INT_U8 now)
{
    // A dialog set up without a message has no label to write to; it reports 0 and stays as it
    // was. Only setup makes the label.
    if (message == nullptr || text == nullptr)
        return 0;
    message->set_string(text, 0);
    redraw_dialog(now);
    return 1;
}

void WM_PROGRESS_BAR_DIALOG::set_title(const char* text, INT_U8 now)
{
    if (text == nullptr)
        return;
    if (title)
        title->set_string(text, 0);
    redraw_dialog(now);
}

void WM_PROGRESS_BAR_DIALOG::set_title(const char* text)
{
    // Without an explicit mode, the title follows the draw mode given to setup.
    set_title(text, immediate);
}

void WM_PROGRESS_BAR_DIALOG::set_custom_bar_string(const char* text, INT_U8 now)
{
    before_bar_change(now);
    // The bar's own redraw is the immediate one asked for here.
    bar->set_custom_bar_string(text, 0);
    after_bar_change(now);
}

void WM_PROGRESS_BAR_DIALOG::set_pos(INT_S32 position, INT_U8 now)
{
    before_bar_change(now);
    // A position outside 0 to max_steps is ignored, not clamped: with 10 steps, 10 is taken, while
    // 11 and -1 leave the bar where it was. The redraw happens either way.
    if (position >= 0 && position <= bar->max_steps)
        bar->pos = position;
    after_bar_change(now);
}

void WM_PROGRESS_BAR_DIALOG::inc_pos(INT_U8 now)
{
    before_bar_change(now);
    if (bar->pos < bar->max_steps)
        ++bar->pos;
    after_bar_change(now);
}

void WM_PROGRESS_BAR_DIALOG::dec_pos(INT_U8 now)
{
    before_bar_change(now);
    if (bar->pos > 0)
        --bar->pos;
    after_bar_change(now);
}

void WM_PROGRESS_BAR_DIALOG::set_max_steps(INT_S32 max_steps, INT_U8 now)
{
    before_bar_change(now);
    if (max_steps >= 0)
    {
        // pos is pulled back with the limit to keep 0 <= pos <= max_steps: at position 8, a new
        // limit of 5 moves the bar to 5. A negative limit changes nothing.
        bar->max_steps = max_steps;
        if (bar->pos > max_steps)
            bar->pos = max_steps;
    }
    after_bar_change(now);
}

void WM_PROGRESS_BAR_DIALOG::change_colours(COLOUR background, COLOUR text, COLOUR bar_colour,
                                            INT_U8 now)
{
    before_bar_change(now);
    bar->bg_colour = background;
    bar->text_colour = text;
    bar->bar_colour = bar_colour;
    after_bar_change(now);
}

void WM_PROGRESS_BAR_DIALOG::add_animation(IMAGE* strip, INT_S16 frame_count, INT_S16 period_ms)
{
    // The pointer is kept so that after_bar_change can step the animation and setup can remove it.
    // A later setup drops the animation, so it has to be added again afterwards.
    animation = new WM_ANIMATION(0, 0, strip, frame_count, period_ms, 1, nullptr, nullptr, nullptr,
                                 ANIMATION_CALLBACK_TYPE_ON_PRESS_AND_RELEASE);
    animation->immediate = 1;
    add_object(animation, 1);
}

// ---- Private operations ------------------------------------------------------------------------

void WM_PROGRESS_BAR_DIALOG::show_now()
{
    // The dialog is drawn and blitted within this call, without waiting for a requested draw. The
    // flags are set first, so that a dialog not shown yet counts as visible while it is drawn.
    drawn = visible = 1;
    force_draw_object(this);
    blit_to_window(get_window_id_from_pos(x, y));
}

void WM_PROGRESS_BAR_DIALOG::redraw_dialog(INT_U8 now)
{
    if (now)
        show_now();
    else if (visible)
        request_draw(1);
}

void WM_PROGRESS_BAR_DIALOG::before_bar_change(INT_U8 now)
{
    // An immediate change to a hidden dialog marks it as shown but does not draw it;
    // after_bar_change then draws the bar alone. Every bar operation must call this pair around
    // its change.
    if (now && !visible)
        drawn = visible = 1;
}

void WM_PROGRESS_BAR_DIALOG::after_bar_change(INT_U8 now)
{
    if (now)
    {
        // Drawing just the bar keeps frequent steps cheap. The window is looked up from the bar's
        // own position, not the dialog's.
        force_draw_object(bar);
        blit_to_window(get_window_id_from_pos(bar->x, bar->y));
        bar->update_os();
    }
    else if (bar->visible)
        bar->request_draw(0);
    // The animation is stepped with each immediate bar change, so it keeps moving while the caller
    // is busy and reports progress.
    if (now && animation)
        animation->update(0);
}
