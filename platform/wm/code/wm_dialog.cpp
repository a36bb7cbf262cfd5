// Dialogs: the class-wide defaults, construction and layout, the body, the title and content,
// dragging and the input pass; the opening and closing effects (fades and slides), the per-frame
// animation step and the translucent drawing over a greyed or darkened window.
#include "wm_dialog.h"

#include <cstdio>
#include <new>

#include "folder.h"
#include "input.h"
#include "velk_error.h"
#include "window.h"
#include "wm_internal.h"
#include "wm_script.h"

// ---- Class-wide defaults -----------------------------------------------------------------------

WM_STYLE_SET WM_DIALOG::default_dialog_style_set;
WM_STYLE_SET WM_DIALOG::default_title_style_set;
WM_STYLE_SET WM_DIALOG::default_object_style_set;
INT_U8 WM_DIALOG::style_sets_initialized = 0;
// These flags have neither EFFECT_FADE_IN nor EFFECT_FADE_OUT, so a dialog with the defaults opens
// and closes at full opacity, sliding between its place and y = -height above the window's top
// edge. EFFECT_FADE_UP and EFFECT_FADE_DOWN act between non-zero alphas, as when a drag starts and
// ends.
EFFECT_INFO WM_DIALOG::default_dialog_effect_info = {EFFECT_FADE_DOWN | EFFECT_FADE_UP |
                                                         EFFECT_SLIDE_IN | EFFECT_SLIDE_OUT |
                                                         EFFECT_FROM_TOP | EFFECT_FROM_WINDOW_EDGE,
                                                     300, 1000, 0xC0};
// These four bound a rectangle in which setup centres a dialog given -1 for its position. If one
// of them is -1 the rectangle is ignored and window 0 is used instead.
INT_S16 WM_DIALOG::default_positioning_x1 = -1;
INT_S16 WM_DIALOG::default_positioning_y1 = -1;
INT_S16 WM_DIALOG::default_positioning_x2 = -1;
INT_S16 WM_DIALOG::default_positioning_y2 = -1;
INT_U8 WM_DIALOG::default_can_drag = 1;
// With 1 the dialog itself follows the pointer during a drag; with 0 an XOR outline does, and the
// dialog jumps to it on release.
INT_U8 WM_DIALOG::drag_contents = 1;
// This and grey_background are independent: when both are set, check_for_redraw greys first and
// then darkens.
INT_U8 WM_DIALOG::darken_background = 0;
INT_U8 WM_DIALOG::grey_background = 0;
// monitor points this at a dialog for the length of its children's input pass and then puts the
// former value back, so passes may nest.
WM_DIALOG* WM_DIALOG::active_dialog = nullptr;

// Fills the three default style sets once. Each setter and getter of the defaults calls this
// first; otherwise a style stored by a setter would be overwritten when the first dialog is built.
void WM_DIALOG::init_style_sets()
{
    if (style_sets_initialized)
        return;
    // The flag goes up before the sets are filled, so a repeated call returns at once and keeps
    // later changes.
    style_sets_initialized = 1;

    WM_STYLE_SET& body = default_dialog_style_set;
    body.shading_type = SCROBJ_SHADING_SINGLE;
    body.fg_colour = COLOUR_BLUE;
    body.bg_colour = COLOUR_GREY;
    body.shading_flags = (INT_U16)(body.shading_flags & ~SCROBJ_ROUND_CORNERS);

    WM_STYLE_SET& heading = default_title_style_set;
    heading.shading_type = SCROBJ_SHADING_SINGLE;
    heading.fg_colour = COLOUR_BLACK;
    heading.bg_colour = COLOUR_RED;

    WM_STYLE_SET& objects = default_object_style_set;
    objects.shading_type = SCROBJ_SHADING_SINGLE;
    objects.fg_colour = COLOUR_BLACK;
    objects.bg_colour = COLOUR_GREY;
    objects.highlight_colour = COLOUR_RED;
    objects.highlight_text_colour = COLOUR_BLACK;
    objects.ssf = ssf_draw_border;
    objects.shading_flags = (INT_U16)(objects.shading_flags | SCROBJ_ROUND_CORNERS);
    objects.border_left_gap = (INT_S16)(objects.border_left_gap + 5);
    objects.border_right_gap = (INT_S16)(objects.border_right_gap + 5);
    objects.border_top_gap = (INT_S16)(objects.border_top_gap + 5);
    objects.border_bottom_gap = (INT_S16)(objects.border_bottom_gap + 5);
}

void WM_DIALOG::set_default_dialog_style_set(WM_STYLE_SET& style)
{
    init_style_sets();
    // Dialogs built earlier keep their look, because the constructors assign the defaults to
    // members of the dialog.
    default_dialog_style_set = style;
}

void WM_DIALOG::set_default_title_style_set(WM_STYLE_SET& style)
{
    init_style_sets();
    default_title_style_set = style;
}

void WM_DIALOG::set_default_object_style_set(WM_STYLE_SET& style)
{
    init_style_sets();
    default_object_style_set = style;
}

void WM_DIALOG::get_default_dialog_style_set(WM_STYLE_SET& style)
{
    init_style_sets();
    style = default_dialog_style_set;
}

void WM_DIALOG::get_default_title_style_set(WM_STYLE_SET& style)
{
    init_style_sets();
    style = default_title_style_set;
}

void WM_DIALOG::get_default_object_style_set(WM_STYLE_SET& style)
{
    init_style_sets();
    style = default_object_style_set;
}

// Describes the given effects, or the class default for null. The text lives in one static buffer,
// so the next call overwrites it: a caller that keeps it must copy it.
const char* WM_DIALOG::get_effect_desc(EFFECT_INFO* info)
{
    static char text[128];
    const EFFECT_INFO& e = info ? *info : default_dialog_effect_info;
    std::snprintf(text, sizeof text,
                  "Flags: 0x%04X, Open Delay: %d, Displaying Delay %d, Alpha 0x%02X",
                  (unsigned int)e.flags, (int)e.open_delay, (int)e.display_delay,
                  (unsigned int)e.dragging_alpha);
    return text;
}

// ---- Static helpers ----------------------------------------------------------------------------

namespace {

// The visible byte of the style set a dialog is built with, after the defaults are set up.
INT_U8 body_visible(WM_STYLE_SET* style)
{
    // Runs inside the constructor's initialiser list, ahead of the constructor body, so the
    // defaults have to be set up here before their visible byte is read. The constructor body then
    // relies on them being filled.
    WM_DIALOG::init_style_sets();
    return style ? style->visible : WM_DIALOG::default_dialog_style_set.visible;
}

} // namespace

// ---- Construction ------------------------------------------------------------------------------

WM_DIALOG::WM_DIALOG(INT_S16 px, INT_S16 py, INT_S16 w, INT_S16 h, const char* title_text,
                     WM_STYLE_SET* dialog_style, WM_STYLE_SET* title_style,
                     WM_STYLE_SET* object_style, EFFECT_INFO* effects)
    : WM_SCREEN_OBJECT(body_visible(dialog_style)), skin(&wm_image_cache())
{
    // Null for a style means the class default. setup later replaces gaps of -1 in the dialog's
    // own member, not in the set the caller passed.
    dialog_style_set = dialog_style ? *dialog_style : default_dialog_style_set;
    title_style_set = title_style ? *title_style : default_title_style_set;
    object_style_set = object_style ? *object_style : default_object_style_set;
    setup(px, py, w, h, title_text, effects);
    if (dialog_style_set.image_filename)
        set_images(dialog_style_set.image_path, dialog_style_set.image_filename, &dialog_style_set);
}

WM_DIALOG::WM_DIALOG(INT_S16 px, INT_S16 py, INT_S16 w, INT_S16 h, const char* title_text,
                     COLOUR dialog_bg, COLOUR dialog_fg, COLOUR title_bg, COLOUR title_fg,
                     COLOUR object_bg, COLOUR object_fg, COLOUR object_highlight,
                     COLOUR object_highlight_text, INT_U8 is_visible, EFFECT_INFO* effects)
    : WM_SCREEN_OBJECT(is_visible), skin(&wm_image_cache())
{
    // This form takes its visibility as a parameter and so does not go through body_visible; it
    // has to set up the defaults itself before copying them.
    init_style_sets();
    dialog_style_set = default_dialog_style_set;
    title_style_set = default_title_style_set;
    object_style_set = default_object_style_set;
    // Pairs each colour argument with the style field it overrides. A colour that is not visible
    // means "keep the default", so a caller can change just some of the eight.
    const struct
    {
        COLOUR given;
        COLOUR* target;
    } colours[8] = {
        {dialog_bg, &dialog_style_set.bg_colour},
        {dialog_fg, &dialog_style_set.fg_colour},
        {title_bg, &title_style_set.bg_colour},
        {title_fg, &title_style_set.fg_colour},
        {object_bg, &object_style_set.bg_colour},
        {object_fg, &object_style_set.fg_colour},
        {object_highlight, &object_style_set.highlight_colour},
        {object_highlight_text, &object_style_set.highlight_text_colour},
    };
    for (const auto& entry : colours)
        if (entry.given.is_visible())
            *entry.target = entry.given;
    setup(px, py, w, h, title_text, effects);
}

WM_DIALOG::~WM_DIALOG()
{
    // Inside a destructor this call resolves to WM_DIALOG::hide, even for a derived class. It
    // comes first, while the skin and alpha_image still hold their images.
    hide(0, 0);
    alpha_image.reset(0, 0);
    skin.clear_images();
    // A dialog deleted while it is the active one must not leave the class-wide pointer aimed at
    // freed memory.
    if (active_dialog == this)
        active_dialog = nullptr;
}

void WM_DIALOG::setup(INT_S16 px, INT_S16 py, INT_S16 w, INT_S16 h, const char* title_text,
                      EFFECT_INFO* effects)
{
    x = px;
    y = py;
    width = w;
    height = h;
    button_was_down = 0;
    eat_key_on_hide = 0;
    close_on_outside_press = 0;
    no_drag_x1 = no_drag_y1 = no_drag_x2 = no_drag_y2 = -1;

    // A coordinate of -1 asks for centring on that axis alone. With w = 300 in a window 800 wide,
    // x becomes (800 - 300) / 2 = 250. With default positioning from 100 to 500 and w = 200, x
    // becomes 100 + (500 - 100 - 200) / 2 = 200.
    if (px == -1 || py == -1)
    {
        INT_S16 cx, cy;
        if (default_positioning_x1 == -1 || default_positioning_y1 == -1 ||
            default_positioning_x2 == -1 || default_positioning_y2 == -1)
        {
            cx = (INT_S16)((get_window_width(0) - w) / 2);
            cy = (INT_S16)((get_window_height(0) - h) / 2);
        }
        else
        {
            cx = (INT_S16)(default_positioning_x1 +
                           (default_positioning_x2 - default_positioning_x1 - w) / 2);
            cy = (INT_S16)(default_positioning_y1 +
                           (default_positioning_y2 - default_positioning_y1 - h) / 2);
        }
        if (px == -1)
            x = cx;
        if (py == -1)
            y = cy;
    }
    dragging = 0;
    can_drag = default_can_drag;

    // Gaps of -1 are resolved here, before the title and content are placed with them. The borders
    // and the gap between title and content take the shading's thickness; the other cell gaps
    // become 0.
    WM_STYLE_SET& s = dialog_style_set;
    const INT_S16 thickness = get_shading_size(s.shading_type);
    if (s.border_left_gap == -1)
        s.border_left_gap = thickness;
    if (s.border_right_gap == -1)
        s.border_right_gap = thickness;
    if (s.border_top_gap == -1)
        s.border_top_gap = thickness;
    if (s.border_bottom_gap == -1)
        s.border_bottom_gap = thickness;
    if (s.cell_left_gap == -1)
        s.cell_left_gap = 0;
    if (s.cell_right_gap == -1)
        s.cell_right_gap = 0;
    if (s.cell_bottom_gap == -1)
        s.cell_bottom_gap = 0;
    if (s.cell_top_gap == -1)
        s.cell_top_gap = thickness;

    if (title_text)
    {
        // The title is placed from the dialog's own corner, without x and y; layout_children later
        // uses window positions instead.
        title = new (std::nothrow)
            WM_SCRIPT(s.border_left_gap, s.border_top_gap, (INT_S16)(w - s.border_right_gap), -1,
                      title_style_set, title_text);
        if (title == nullptr)
            display_error(99);
        // The base class is named on purpose: the dialog's own add_object hands objects to the
        // content manager, which does not exist yet at this point.
        WM_SCREEN_OBJECT::add_object(title, 1);
    }
    else
        title = nullptr;

    content = new (std::nothrow) WM_MANAGER(1);
    if (content == nullptr)
        display_error(99);
    content->object_type |= WM_OBJECT_TYPE_MANAGER;
    // The creation callback runs twice per dialog: here for the content manager, before it is
    // sized, and near the end of setup for the dialog itself, once its type bit is set.
    if (creation_callback)
        creation_callback(content, creation_data);
    // The title must exist by now, because its height decides where the content starts. With a 300
    // by 200 dialog, borders of 5, a top cell gap of 5, other cell gaps of 0 and a title 20 high,
    // the top part is 25, and the content is 290 by 165 at (5, 30).
    const INT_S16 top_part = content_top_part();
    content->resize(
        (INT_S16)(w - s.border_left_gap - s.border_right_gap - s.cell_left_gap - s.cell_right_gap),
        (INT_S16)(h - s.border_top_gap - top_part - s.border_bottom_gap - s.cell_bottom_gap), 1);
    content->move((INT_S16)(s.border_left_gap + s.cell_left_gap),
                  (INT_S16)(s.border_top_gap + top_part));
    WM_SCREEN_OBJECT::add_object(content, 1);

    effect_info = effects ? *effects : default_dialog_effect_info;
    effect_duration = (INT_S32)effect_info.open_delay;
    effect_start_ms = 0;
    delete_when_closed = 0;
    skip_effects = 0;
    // A fade-in starts from fully transparent; without one the dialog is opaque from the start.
    alpha = (effect_info.flags & EFFECT_FADE_IN) ? 0 : 255;
    from_alpha = 0;
    to_alpha = 255;
    // Both ends of the slide must equal the position before start_animation runs, since it first
    // asks slide_running, which compares x and y with slide_to_x and slide_to_y.
    slide_from_x = slide_to_x = x;
    slide_from_y = slide_to_y = y;
    opening = 1;
    animate_next_update = 1;
    start_animation(1);

    object_type |= WM_OBJECT_TYPE_DIALOG;
    if (creation_callback)
        creation_callback(this, creation_data);
    if (s.shading_base_colour.is_visible())
        shading_base_colour = s.shading_base_colour;
}

// ---- Layout ------------------------------------------------------------------------------------

INT_S16 WM_DIALOG::content_top_part()
{
    // Height between the top border gap and the content. Without a title the cell gap is dropped
    // too, so the content begins right at the border gap.
    return title ? (INT_S16)(dialog_style_set.cell_top_gap + title->get_height()) : 0;
}

INT_S16 WM_DIALOG::get_title_height()
{
    // Includes the top border gap, so the result is that gap, not 0, for a dialog without a title.
    return (INT_S16)(dialog_style_set.border_top_gap + content_top_part());
}

// Places title and content from the dialog's present x, y, width and height. Drawing and resizing
// both call it, so the children follow a slide or a changed title height at the next draw. The
// title keeps its own height and takes the new width.
void WM_DIALOG::layout_children()
{
    const WM_STYLE_SET& s = dialog_style_set;
    if (title)
    {
        title->move((INT_S16)(x + s.border_left_gap), (INT_S16)(y + s.border_top_gap));
        title->resize((INT_S16)(width - s.border_left_gap - s.border_right_gap),
                      title->get_height(), 1);
    }
    if (content)
    {
        content->resize((INT_S16)(width - s.border_left_gap - s.border_right_gap - s.cell_left_gap -
                                  s.cell_right_gap),
                        (INT_S16)(height - s.border_top_gap - content_top_part() -
                                  s.border_bottom_gap - s.cell_bottom_gap),
                        1);
        content->move((INT_S16)(x + s.border_left_gap + s.cell_left_gap),
                      (INT_S16)(y + s.border_top_gap + content_top_part()));
    }
}

INT_U8 WM_DIALOG::is_in_title_bar(INT_S16 px, INT_S16 py)
{
    return title ? title->is_in_it(px, py) : 0;
}

void WM_DIALOG::set_title(const char* text)
{
    if (title)
        title->set_string(text, 0);
}

const char* WM_DIALOG::get_title()
{
    // A dialog built with a null title answers the empty text, and set_title does nothing on it: a
    // title cannot be added later this way.
    return title ? title->get_string() : "";
}

INT_U8 WM_DIALOG::is_focal_object_in_visible_item()
{
    return 0;
}

void WM_DIALOG::add_object(WM_SCREEN_OBJECT* obj, INT_U8 relative)
{
    // Objects added from outside go to the content manager, not to the dialog itself, so they are
    // laid out below the title and inside the gaps.
    if (content)
        content->add_object(obj, relative);
}

void WM_DIALOG::remove_object(WM_SCREEN_OBJECT* obj, INT_U8 delete_it, INT_U8 make_relative)
{
    if (content)
        content->remove_object(obj, delete_it, make_relative);
}

INT_U8 WM_DIALOG::can_have_focus()
{
    return 0;
}

INT_S16 WM_DIALOG::get_x()
{
    // Answers the resting place, not the place drawn at this moment: an opening slide ends at
    // slide_to_x, and a closing one started from slide_from_x. The member x holds the moving
    // position.
    return opening ? slide_to_x : slide_from_x;
}

INT_S16 WM_DIALOG::get_y()
{
    return opening ? slide_to_y : slide_from_y;
}

INT_S16 WM_DIALOG::get_width()
{
    return width;
}

INT_S16 WM_DIALOG::get_height()
{
    return height;
}

// ---- Skin --------------------------------------------------------------------------------------

INT_U8 WM_DIALOG::set_images(const char* path, const char* base_name, WM_STYLE_SET* style)
{
    // A style whose image cache is loaded takes precedence over the file name. If that cache has
    // no base-state box, the skin stays as it was. With neither a loaded cache nor a name, the
    // skin is cleared and 0 is returned.
    if (style && style->get_image_cache_loaded())
    {
        if (IMAGE_BOX* box = style->runtime_image_cache[WM_STYLE_STATE_BASE])
            skin = *box;
        return skin.are_images_valid();
    }
    if (base_name && *base_name)
    {
        skin.load_images(path, base_name, 0);
        return skin.are_images_valid();
    }
    skin.clear_images();
    return 0;
}

INT_U8 WM_DIALOG::set_images(FOLDER& folder, const char* base_name, WM_STYLE_SET* style)
{
    char path[FOLDER::LOCATION_SIZE] = "";
    folder.get(path, nullptr);
    return set_images(path, base_name, style);
}

void WM_DIALOG::clear_images()
{
    skin.clear_images();
}

INT_U8 WM_DIALOG::is_graphical() const
{
    return skin.are_images_valid();
}

// ---- Drawing -----------------------------------------------------------------------------------

void WM_DIALOG::draw_xor_outline(INT_S16 px, INT_S16 py)
{
    if (surface == nullptr || width <= 0 || height <= 0)
        return;
    // XOR drawing undoes itself: a second call at the same place restores the pixels. monitor
    // relies on this to erase the outline, so calls must come in pairs at unchanged coordinates
    // and size.
    surface->draw_xor_rect(px, py, (INT_S16)(px + width - 1), (INT_S16)(py + height - 1),
                           COLOUR_WHITE);
}

void WM_DIALOG::draw_title()
{
    if (title)
        force_draw_object(title);
}

void WM_DIALOG::draw_object()
{
    IMAGE* s = surface;
    // At alpha 0 nothing is painted and the children are not laid out either.
    if (alpha == 0 || s == nullptr || width <= 0 || height <= 0)
        return;
    const INT_S16 x1 = x, y1 = y;
    const INT_S16 x2 = (INT_S16)(x + width - 1), y2 = (INT_S16)(y + height - 1);
    const WM_STYLE_SET& style = dialog_style_set;
    // A valid skin replaces both the background fill and the border.
    if (skin.are_images_valid())
        skin.draw(x1, y1, x2, y2, 1, s, IMAGE_COPY_BLEND, 0);
    else
    {
        // Bits 4 to 7 of the shading flags select the rounded corners; flags of 0x30 give 3 here.
        const INT_U8 corners = (INT_U8)((style.shading_flags >> 4) & 0xF);
        // Darkening what lies behind wins over a background colour. With no darkening and an
        // invisible colour the interior is left as it is.
        if (style.ssf & ssf_darkened_background)
            wm_darken_box(*s, x1, y1, x2, y2, -1, corners, 50);
        else if (style.bg_colour.is_visible())
            wm_fill_box(*s, x1, y1, x2, y2, -1, corners, style.bg_colour, style.fading_colour,
                        (style.ssf & ssf_hfading)   ? IMAGE::PLOT_ROUNDED_RECT_HFADED
                        : (style.ssf & ssf_vfading) ? IMAGE::PLOT_ROUNDED_RECT_VFADED
                                                    : IMAGE::PLOT_ROUNDED_RECT_SOLID);
        // outline_colour is lent to draw_shading for the border and put back afterwards, so the
        // dialog's own value survives the draw.
        const COLOUR saved_outline = outline_colour;
        if (style.ssf & ssf_use_text_colour_for_outline)
            outline_colour = style.fg_colour;
        if (style.ssf & ssf_indent_border)
            draw_shading(x1, y1, x2, y2, (INT_U16)(style.shading_flags | SCROBJ_SHADE_PRESSED),
                         style.bg_colour, style.shading_type, -1);
        else if (style.ssf & ssf_outstanding_border)
            draw_shading(x1, y1, x2, y2, (INT_U16)(style.shading_flags & 0x7FFF), style.bg_colour,
                         style.shading_type, -1);
        outline_colour = saved_outline;
    }
    layout_children();
}

// ---- Dragging and the input pass ---------------------------------------------------------------

INT_U8 WM_DIALOG::in_drag_area(INT_S16 px, INT_S16 py)
{
    // The no-drag rectangle is measured from the dialog's corner and includes its edges: with x =
    // 200, bounds of 10 to 50 block 210 to 250. One bound of -1 switches it off. It is tested
    // first, so it can cover part of the title bar too.
    if (no_drag_x1 != -1 && no_drag_y1 != -1 && no_drag_x2 != -1 && no_drag_y2 != -1 &&
        px >= x + no_drag_x1 && px <= x + no_drag_x2 && py >= y + no_drag_y1 &&
        py <= y + no_drag_y2)
        return 0;
    if (is_in_title_bar(px, py))
        return 1;
    // Outside the title bar a press drags only where no child of the content lies under the
    // pointer, so controls keep their clicks.
    if (is_in_me(px, py) && (content == nullptr || !content->is_in_child(px, py)))
        return 1;
    return 0;
}

bool WM_DIALOG::fade_running() const
{
    // There is no separate flag for a running fade: setting alpha equal to to_alpha ends it.
    return alpha != to_alpha;
}

bool WM_DIALOG::slide_running()
{
    // Likewise a slide runs for as long as the position differs from its goal. Code that moves the
    // dialog must therefore update slide_to_x and slide_to_y as well, or it starts a slide.
    return x != slide_to_x || y != slide_to_y;
}

bool WM_DIALOG::closed_or_closing()
{
    // True for a dialog faded to nothing and for one sliding out. close and close_from_content use
    // it so that a repeated request does not restart the closing slide.
    return (alpha == 0 && to_alpha == 0) || (!opening && slide_running());
}

void WM_DIALOG::close_from_content()
{
    // Passes 0, so a dialog closed by its own content or by an outside press is hidden at the end
    // but does not ask to be deleted.
    if (!closed_or_closing())
        close(0);
}

// One input pass: an outside press, then dragging, then the children. A drag in progress returns
// early, so the children see no input until the button is up, and close messages from them are
// turned into a close of this dialog.
WM_MESG WM_DIALOG::monitor()
{
    if (!visible && !dragging)
        return WM_MESG_NONE;
    const INT_S16 px = MOUSE::x, py = MOUSE::y;
    const INT_U8 down = (MOUSE::buttons & 1) ? 1 : 0;

    if (close_on_outside_press && down && !is_in_me(px, py))
        close_from_content();
    // Read after the outside-press check, so a fade-out begun just above already keeps the
    // children from getting this pass.
    const bool to_be_seen = to_alpha != 0;
    if ((object_type & WM_OBJECT_TYPE_FLOATING_MENU) && is_focal_object_in_visible_item())
        focal_object_monitored = 1;

    if (down)
    {
        if (dragging)
        {
            if (drag_contents)
                move((INT_S16)(px + drag_dx), (INT_S16)(py + drag_dy));
            else
            {
                // The first call erases the old outline, the second draws the new one; outline_x
                // and outline_y must not change in between except here.
                draw_xor_outline(outline_x, outline_y);
                outline_x = (INT_S16)(px + drag_dx);
                outline_y = (INT_S16)(py + drag_dy);
                draw_xor_outline(outline_x, outline_y);
            }
            focal_object_monitored = 1;
            return WM_MESG_NONE;
        }
        // Needs a fresh press: a button already held when the pointer reaches the title bar does
        // not start a drag.
        if (!button_was_down && can_drag && in_drag_area(px, py))
        {
            dragging = 1;
            // Keeps the distance from pointer to corner, so the dialog does not jump under the
            // pointer. With x = 100 and a press at 130 the offset is -30, and a pointer at 200
            // puts the dialog at 170.
            drag_dx = (INT_S16)(x - px);
            drag_dy = (INT_S16)(y - py);
            outline_x = x;
            outline_y = y;
            start_fade(effect_info.dragging_alpha);
            if (!drag_contents)
                draw_xor_outline(outline_x, outline_y);
            focal_object_monitored = 1;
            return WM_MESG_NONE;
        }
    }
    else if (dragging)
    {
        // Releasing the button fades back to opaque. In outline mode the last outline is erased
        // before the dialog moves, while the pixels under it are still those it was drawn on.
        dragging = 0;
        start_fade(255);
        if (!drag_contents)
        {
            draw_xor_outline(outline_x, outline_y);
            move(outline_x, outline_y);
        }
    }

    if (fade_running() || slide_running())
        focal_object_monitored = 1;
    button_was_down = down;

    if (!dragging && to_be_seen && visible)
    {
        // The former active dialog is restored rather than cleared, because this pass may run
        // inside that of another dialog.
        WM_DIALOG* const saved = active_dialog;
        active_dialog = this;
        const WM_MESG result = WM_SCREEN_OBJECT::monitor();
        active_dialog = saved;
        switch (result)
        {
        case WM_MESG_CLOSE: close_from_content(); return WM_MESG_NONE;
        // The close part of the message is dealt with here; the rebuild part still has to reach
        // the caller, so it is passed on as the plain rebuild message.
        case WM_MESG_CLOSE_REBUILD_PAGE: close_from_content(); return WM_MESG_REBUILD_PAGE;
        case WM_MESG_CLOSE_REBUILD_ALL: close_from_content(); return WM_MESG_REBUILD_ALL_PAGES;
        default:
            // A callback may have hidden the dialog during the pass; closing it as well brings its
            // effect state in line.
            if (!visible && !dragging)
                close_from_content();
            return result;
        }
    }
    return WM_MESG_NONE;
}

// ---- Effects -----------------------------------------------------------------------------------

void WM_DIALOG::start_fade(INT_U8 target)
{
    from_alpha = alpha;
    effect_start_ms = 0;
    to_alpha = target;
    // Fades to or from fully transparent take open_delay, those between two visible levels
    // display_delay. Going from 255 to a dragging alpha of 0xC0 is of the second kind.
    effect_duration =
        (INT_S32)((target == 0 || alpha == 0) ? effect_info.open_delay : effect_info.display_delay);
    // Four flags choose which fades are shown: IN from 0, UP from a visible level, OUT to 0, DOWN
    // to a visible level. Where the flag is missing alpha jumps to the target, which leaves no
    // fade running.
    if (alpha < target)
    {
        if (alpha == 0 && !(effect_info.flags & EFFECT_FADE_IN))
            alpha = target;
        else if (alpha != 0 && !(effect_info.flags & EFFECT_FADE_UP))
            alpha = target;
    }
    if (target < alpha)
    {
        if (target == 0 && !(effect_info.flags & EFFECT_FADE_OUT))
            alpha = 0;
        else if (target != 0 && !(effect_info.flags & EFFECT_FADE_DOWN))
            alpha = target;
    }
    if (skip_effects)
        alpha = target;
    if (visible)
        request_draw(0);
}

void WM_DIALOG::window_or_area(INT_S16& ax, INT_S16& ay, INT_S16& aw, INT_S16& ah, bool area_edge)
{
    // Gives the current area's rectangle when it is asked for and there is one; otherwise the
    // window under the dialog, with its origin at 0, 0.
    if (area_edge && pm && pm->current_area)
    {
        WM_MANAGER& area_box = pm->current_area->manager;
        ax = area_box.get_x();
        ay = area_box.get_y();
        aw = area_box.get_width();
        ah = area_box.get_height();
        return;
    }
    const INT_S16 window = get_window_id_from_pos(x, y);
    ax = 0;
    ay = 0;
    aw = get_window_width(window);
    ah = get_window_height(window);
}

// Computes where a slide starts when opening, or ends when closing. A dialog 200 high coming from
// the top lies at y = -200 for the window edge, 200 above the area for the area edge, and
// otherwise 200 above its own place. An axis without a direction flag keeps its coordinate; left
// wins over right and top over bottom.
void WM_DIALOG::off_place_point(INT_S16& px, INT_S16& py)
{
    const INT_U16 f = effect_info.flags;
    const bool window_edge = (f & EFFECT_FROM_WINDOW_EDGE) != 0;
    const bool area_edge = !window_edge && (f & EFFECT_FROM_AREA_EDGE) != 0;
    INT_S16 ax = 0, ay = 0, aw = 0, ah = 0;
    if (window_edge || area_edge)
        window_or_area(ax, ay, aw, ah, area_edge);
    px = x;
    py = y;
    if (f & EFFECT_FROM_LEFT)
        px = (INT_S16)(window_edge ? -width : area_edge ? ax - width : x - width);
    else if (f & EFFECT_FROM_RIGHT)
        px = (INT_S16)(window_edge ? aw : area_edge ? ax + aw : x + width);
    if (f & EFFECT_FROM_TOP)
        py = (INT_S16)(window_edge ? -height : area_edge ? ay - height : y - height);
    else if (f & EFFECT_FROM_BOTTOM)
        py = (INT_S16)(window_edge ? ah : area_edge ? ay + ah : y + height);
}

void WM_DIALOG::start_animation(INT_U8 is_opening)
{
    // An opening slide still under way is first finished, so that x and y are the resting place
    // from which the new slide is worked out.
    if (slide_running())
        WM_SCREEN_OBJECT::move(slide_to_x, slide_to_y);
    slide_from_x = slide_to_x = x;
    slide_from_y = slide_to_y = y;
    // Without a slide both ends stay at the present position, so slide_running is false.
    if (skip_effects || !(effect_info.flags & (is_opening ? EFFECT_SLIDE_IN : EFFECT_SLIDE_OUT)))
        return;
    effect_duration = (INT_S32)effect_info.open_delay;
    effect_start_ms = 0;
    opening = is_opening;
    INT_S16 px, py;
    off_place_point(px, py);
    if (is_opening)
    {
        slide_from_x = px;
        slide_from_y = py;
    }
    else
    {
        slide_to_x = px;
        slide_to_y = py;
        // close has already set alpha to 0 when there is no fade-out, and a slide of an invisible
        // dialog would not be seen. Both values go back to 255; update then recognises the end of
        // the closing by position instead of alpha.
        if (alpha == 0 && to_alpha == 0)
            alpha = to_alpha = 255;
    }
    // Uses the base class's move: the dialog's own would take this for a change of the resting
    // place and shift the ends of the slide.
    WM_SCREEN_OBJECT::move(slide_from_x, slide_from_y);
    if (visible)
        request_draw(0);
}

// Only starts the closing; update finishes it by hiding the dialog, and asks for its deletion if
// delete_after was set. With the default effects alpha drops to 0 here, start_animation raises it
// to 255 again, and the dialog slides out opaque.
void WM_DIALOG::close(INT_U8 delete_after)
{
    if (closed_or_closing())
        return;
    delete_when_closed = delete_after;
    to_alpha = 0;
    from_alpha = alpha;
    effect_start_ms = 0;
    effect_duration = (INT_S32)effect_info.open_delay;
    if ((alpha != 0 && !(effect_info.flags & EFFECT_FADE_OUT)) || skip_effects)
        alpha = 0;
    if (visible)
        request_draw(0);
    start_animation(0);
    // Cleared last, since both the alpha step above and start_animation read it; it holds for one
    // close.
    skip_effects = 0;
}

void WM_DIALOG::close_from_page_manager(INT_U8 skip)
{
    skip_effects = skip;
    close(1);
}

WM_MESG WM_DIALOG::update(INT_U8 modal_pass)
{
    if (!visible && !dragging)
        return WM_MESG_NONE;
    // Children go first, and a message from one of them is returned at once; the dialog's own
    // animation step then waits for a later call.
    const WM_MESG children_result = WM_SCREEN_OBJECT::update(modal_pass);
    if (children_result != WM_MESG_NONE)
        return children_result;

    WM_MESG result = WM_MESG_NONE;
    if (animate_next_update && (fade_running() || slide_running()))
    {
        const INT_U32 now = now_ms;
        // 0 marks an effect whose clock has not started, so a clock reading of 0 is stored as 1.
        // The clock starts with the first step, not when the effect was requested.
        if (effect_start_ms == 0)
            effect_start_ms = now ? now : 1;
        const INT_U32 t = now - effect_start_ms;
        if ((INT_S32)t >= 0 && effect_duration > 0 && t < (INT_U32)effect_duration)
        {
            // Signed 64-bit values keep negative differences right. A fade from 0 to 255 in 300 ms
            // gives 0 - 100 * -255 / 300 = 85 after 100 ms; one from 255 to 192 in 1000 ms gives
            // 255 - 31 = 224 after 500 ms. A slide from y = -200 to 100 in 300 ms stands at -50
            // after 150 ms.
            const INT_S64 elapsed = t, duration = effect_duration;
            if (fade_running())
                alpha = (INT_U8)(from_alpha - elapsed * (from_alpha - to_alpha) / duration);
            const INT_S16 nx =
                x == slide_to_x
                    ? x
                    : (INT_S16)(slide_from_x + elapsed * (slide_to_x - slide_from_x) / duration);
            const INT_S16 ny =
                y == slide_to_y
                    ? y
                    : (INT_S16)(slide_from_y + elapsed * (slide_to_y - slide_from_y) / duration);
            WM_SCREEN_OBJECT::move(nx, ny);
        }
        else
        {
            // Sets the exact goals once the time is up, or at once for a duration of 0, so that
            // fade_running and slide_running both turn false.
            alpha = to_alpha;
            WM_SCREEN_OBJECT::move(slide_to_x, slide_to_y);
        }
        focal_object_monitored = 1;
        if (visible)
            request_draw(0);
        else
            mark_redraw_area();
        result = WM_MESG_HANDLED;
    }
    else if ((drawn || !is_in_redraw_area()) && !fade_running() && !slide_running())
    {
        // After an opening slide the position also differs from slide_from_x and slide_from_y, so
        // opening has to be tested to tell the two apart.
        const bool closing_done =
            alpha == 0 || (!opening && (x != slide_from_x || y != slide_from_y));
        if (closing_done)
        {
            // Returns to the resting place before hiding, so that the dialog keeps its proper
            // position if shown again. Making both ends equal also leaves hide no slide to finish.
            WM_SCREEN_OBJECT::move(slide_from_x, slide_from_y);
            slide_to_x = slide_from_x;
            slide_to_y = slide_from_y;
            hide(0, 0);
            if (delete_when_closed)
                result = WM_MESG_DELETE_MODAL;
        }
    }
    // After a step the next call takes none and merely sets this again, so a running effect
    // reports WM_MESG_HANDLED on at most every other call.
    animate_next_update = result == WM_MESG_HANDLED ? 0 : 1;
    return result;
}

// Whether an object is a box that dims the window behind it while it shows: a modal dialog
// (a floating menu drops down over its box without dimming it).
static bool dims_behind(WM_SCREEN_OBJECT* object)
{
    return object && object->visible && (object->object_type & WM_OBJECT_TYPE_DIALOG) &&
           !(object->object_type & WM_OBJECT_TYPE_FLOATING_MENU) &&
           (WM_DIALOG::grey_background || WM_DIALOG::darken_background) &&
           object->is_modal_object();
}

// Whether a box that dims shows above the object, opened after it.
static bool is_below_dimming_box(WM_SCREEN_OBJECT* object)
{
    // Walks the modal list from the node after the object to its end. An object not in the list
    // counts as having nothing above it.
    LISTNODE* node = wm_find_node(WM_SCREEN_OBJECT::modal_screen_objects, object);
    for (node = node ? node->next : nullptr; node; node = node->next)
        if (dims_behind(wm_node_object(node)))
            return true;
    return false;
}

// Looks for an undrawn dimming box that comes after a drawn one. The drawn box has already dimmed
// the window, and dimming those pixels again would make them darker still, so the answer is the
// window to paint afresh, or -1 when there is none.
INT_S16 WM_DIALOG::window_to_redraw_whole()
{
    bool dimmed = false;
    for (LISTNODE* node = modal_screen_objects.first; node; node = node->next)
    {
        WM_SCREEN_OBJECT* object = wm_node_object(node);
        if (!dims_behind(object))
            continue;
        if (dimmed && !object->drawn)
            return get_window_id_from_pos(object->x, object->y);
        dimmed = dimmed || object->drawn;
    }
    return -1;
}

// Dims what lies behind, sets the drawing area, starts the opening effects on the first draw, and
// then draws the dialog, blending it as one picture while it is translucent. The clip is saved at
// the top and restored at the end.
void WM_DIALOG::check_for_redraw()
{
    IMAGE* s = surface;
    if (s == nullptr || !visible || update_regions_index == -1 || !is_update_region_valid())
        return;
    IMAGE scratch;
    const WM_CLIP saved = wm_save_clip(*s);
    const WM_CLIP whole = {0, 0, (INT_S16)(s->width - 1), (INT_S16)(s->height - 1)};

    // Only the topmost box dims: the page behind is dimmed once however many boxes are open,
    // and a box under the top one is dimmed once with it.
    if (dims_behind(this) && !is_below_dimming_box(this))
    {
        if (grey_background)
        {
            // On the first draw the whole surface is to be dimmed, so the clip is opened up; later
            // draws keep the clip of the region being updated, as the rest is dimmed already.
            if (!drawn)
                wm_restore_clip(*s, whole);
            s->make_grey();
            wm_restore_clip(*s, saved);
        }
        if (darken_background)
        {
            if (!drawn)
                wm_restore_clip(*s, whole);
            const INT_S16 window = get_window_id_from_pos(x, y);
            s->darken_rect(0, 0, (INT_S16)(get_window_width(window) - 1),
                           (INT_S16)(get_window_height(window) - 1), 50);
            wm_restore_clip(*s, saved);
        }
    }

    const INT_U16 f = effect_info.flags;
    if (f & EFFECT_FROM_AREA_EDGE && !(f & EFFECT_FROM_WINDOW_EDGE) && pm && pm->current_area)
    {
        WM_MANAGER& area_box = pm->current_area->manager;
        s->add_rect_to_active_area(area_box.get_x(), area_box.get_y(),
                                   (INT_S16)(area_box.get_x() + area_box.get_width() - 1),
                                   (INT_S16)(area_box.get_y() + area_box.get_height() - 1));
    }
    else
    {
        INT_S16 cx = x, cy = y;
        // For a slide from the dialog's own edge the rectangle is the resting place, not the
        // moving position; for one from the window edge it is the place the dialog has reached.
        if (slide_running() && !(f & EFFECT_FROM_WINDOW_EDGE))
        {
            cx = opening ? slide_to_x : slide_from_x;
            cy = opening ? slide_to_y : slide_from_y;
        }
        s->add_rect_to_active_area(cx, cy, (INT_S16)(cx + width - 1), (INT_S16)(cy + height - 1));
    }

    // The effects begun in setup are started anew at the first draw, so their time counts from
    // when the dialog shows. start_animation comes second and, if it slides, sets the duration
    // that fade and slide then share.
    if (!drawn && is_in_redraw_area())
    {
        start_fade(255);
        if (visible)
            request_draw(0);
        start_animation(1);
        skip_effects = 0;
    }

    const bool translucent = alpha > 0 && alpha < 255;
    INT_S16 noted[4] = {-1, -1, -1, -1};
    if (translucent)
    {
        // The dirty area is put aside and emptied, so that a value other than -1 afterwards proves
        // that the dialog drew something.
        noted[0] = s->dirty_x1;
        noted[1] = s->dirty_y1;
        noted[2] = s->dirty_x2;
        noted[3] = s->dirty_y2;
        s->dirty_x1 = s->dirty_y1 = s->dirty_x2 = s->dirty_y2 = -1;
    }
    if (alpha < 255 && width > 0 && height > 0)
    {
        // Takes the background before the dialog is painted over it; the blending below needs it.
        scratch.reset(width, height);
        scratch.get(x, y, s, IMAGE_COPY_SOLID);
    }
    if (alpha > 0)
        WM_SCREEN_OBJECT::check_for_redraw();
    else
    {
        // An invisible dialog still has to count as drawn, because update completes a closing only
        // after that.
        drawn = 1;
        draw_requested = 0;
    }
    if (translucent)
    {
        if (s->dirty_x1 != -1 && width > 0 && height > 0)
        {
            // The dialog and its children were drawn opaque on the surface. That picture is
            // copied, the background put back, and the copy blended over it at the dialog's alpha.
            // The order matters: putting the background back first would lose the picture.
            alpha_image.reset(width, height);
            alpha_image.get(x, y, s, IMAGE_COPY_SOLID);
            scratch.put(x, y, s, IMAGE_COPY_SOLID);
            alpha_image.realpha(alpha, 0, 0);
            alpha_image.put(x, y, s, IMAGE_COPY_BLEND);
        }
        // Brings back the dirty area noted before the draw, so that earlier changes elsewhere are
        // still counted.
        if (noted[0] != -1)
            s->mark_dirty_area(noted[0], noted[1], noted[2], noted[3]);
    }
    wm_restore_clip(*s, saved);
}

// ---- Moving, resizing, hiding ------------------------------------------------------------------

void WM_DIALOG::hide(INT_U8 modals, INT_U8 with_children)
{
    // Takes one key code and drops it, so that what lies under the dialog does not read it.
    if (eat_key_on_hide)
        KEYBOARD::get_code();
    // A slide cut short ends at the resting place, whichever way it was going, and not at the
    // off-screen end of a closing slide.
    if (slide_running())
    {
        if (opening)
            WM_SCREEN_OBJECT::move(slide_to_x, slide_to_y);
        else
            WM_SCREEN_OBJECT::move(slide_from_x, slide_from_y);
    }
    skip_effects = 0;
    slide_from_x = slide_to_x = x;
    slide_from_y = slide_to_y = y;
    alpha = to_alpha;
    // Dimming reaches beyond the dialog's own rectangle, so everything has to be redrawn when it
    // goes. Tested before the base class hides the dialog, while visible still holds its old
    // value.
    if (visible && (grey_background || darken_background) &&
        !(object_type & WM_OBJECT_TYPE_FLOATING_MENU))
        mark_entire_redraw_area();
    WM_SCREEN_OBJECT::hide(modals, with_children);
}

void WM_DIALOG::move(INT_S16 nx, INT_S16 ny)
{
    // Here too -1 means centred on that axis, though in window 0 and without regard to the default
    // positioning rectangle.
    if (nx == -1)
        nx = (INT_S16)((get_window_width(0) - width) / 2);
    if (ny == -1)
        ny = (INT_S16)((get_window_height(0) - height) / 2);
    const INT_S16 rest_x = get_x(), rest_y = get_y();
    if (!slide_running())
    {
        if (nx == x && ny == y)
            return;
        // With no slide running, position and both ends of the slide are set together; otherwise
        // the move itself would look like a slide to the old place.
        WM_SCREEN_OBJECT::move(nx, ny);
        slide_from_x = slide_to_x = nx;
        slide_from_y = slide_to_y = ny;
        return;
    }
    if (nx == rest_x && ny == rest_y)
        return;
    // During a slide the new coordinates are those of the resting place, and the moving position
    // shifts by the same distance. If the rest goes from 100 to 150 while the dialog is at 40, it
    // continues from 90. An off place at a window or area edge stays; one measured from the dialog
    // shifts too.
    const INT_S16 dx = (INT_S16)(nx - rest_x), dy = (INT_S16)(ny - rest_y);
    const bool edge = (effect_info.flags & (EFFECT_FROM_WINDOW_EDGE | EFFECT_FROM_AREA_EDGE)) != 0;
    if (opening)
    {
        slide_to_x = nx;
        slide_to_y = ny;
        if (!edge)
        {
            slide_from_x = (INT_S16)(slide_from_x + dx);
            slide_from_y = (INT_S16)(slide_from_y + dy);
        }
    }
    else
    {
        slide_from_x = nx;
        slide_from_y = ny;
        if (!edge)
        {
            slide_to_x = (INT_S16)(slide_to_x + dx);
            slide_to_y = (INT_S16)(slide_to_y + dy);
        }
    }
    WM_SCREEN_OBJECT::move((INT_S16)(x + dx), (INT_S16)(y + dy));
}

void WM_DIALOG::resize(INT_S16 w, INT_S16 h, INT_U8)
{
    if (w == width && h == height)
        return;
    if (slide_running())
    {
        const INT_U16 f = effect_info.flags;
        const bool window_edge = (f & EFFECT_FROM_WINDOW_EDGE) != 0;
        const bool area_edge = !window_edge && (f & EFFECT_FROM_AREA_EDGE) != 0;
        INT_S16 ax = 0, ay = 0, aw = 0, ah = 0;
        if (window_edge || area_edge)
            window_or_area(ax, ay, aw, ah, area_edge);
        const INT_S32 dw = w - width, dh = h - height;
        if (f & EFFECT_FROM_LEFT)
            slide_from_x = (INT_S16)(window_edge ? -w : area_edge ? ax - w : slide_from_x - dw);
        if (f & EFFECT_FROM_RIGHT)
            slide_from_x = (INT_S16)(window_edge ? aw + w
                                     : area_edge ? ax + aw + w
                                                 : slide_from_x + dw);
        if (f & EFFECT_FROM_TOP)
            slide_from_y = (INT_S16)(window_edge ? -h : area_edge ? ay - h : slide_from_y - dh);
        if (f & EFFECT_FROM_BOTTOM)
            slide_from_y = (INT_S16)(window_edge ? ah + h
                                     : area_edge ? ay + ah + h
                                                 : slide_from_y + dh);
    }
    // The base class is told to leave the children alone, because title and content are not scaled
    // but laid out anew from the gaps by layout_children.
    WM_SCREEN_OBJECT::resize(w, h, 0);
    layout_children();
}
