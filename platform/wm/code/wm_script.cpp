// Text labels: construction from a style set or an explicit look, drawing (background, border,
// skin, icon, text), flashing, owner and hover hooks; and the typing label that reveals its text
// one character at a time.
#include "wm_script.h"

#include <cstring>
#include <string>

#include "folder.h"
#include "font.h"
#include "image_text_walk.h"
#include "input.h"
#include "os_services.h"
#include "sound.h"
#include "wm_internal.h"
#include "wm_style_set.h"

// ---- Static helpers ----------------------------------------------------------------------------

namespace {

const INT_S16 FALLBACK_FONT_SIZE = 22;

// Replaces -1 in a font and its sizes by the back buffer's current defaults.
void resolve_font(INT_S8& font, INT_S16& x_size, INT_S16& y_size)
{
    // Each of the three values is resolved on its own, so a caller may fix the font and leave a
    // size at -1. The surface counts only if it exists and its own value is set: with font 3,
    // x_size -1 and a surface whose font_x_sz is 0, the result is font 3 at FALLBACK_FONT_SIZE, 22
    // across.
    const IMAGE* surface = WM_SCREEN_OBJECT::surface;
    if (font == -1)
        font = surface && surface->font_id != -1 ? surface->font_id : IMAGE_DEFAULT_FONT;
    if (x_size == -1)
        x_size = surface && surface->font_x_sz > 0 ? surface->font_x_sz : FALLBACK_FONT_SIZE;
    if (y_size == -1)
        y_size = surface && surface->font_y_sz > 0 ? surface->font_y_sz : FALLBACK_FONT_SIZE;
}

INT_S16 text_width(INT_S8 font, INT_S16 x_size, INT_S16 y_size, const char* text)
{
    IMAGE* surface = WM_SCREEN_OBJECT::surface;
    // Without a surface there is nothing to measure with, so the width is 0. A label built that
    // early with its width left open gets only the width of its gaps.
    if (surface == nullptr || text == nullptr)
        return 0;
    return (INT_S16)surface->get_string_width(font, x_size, y_size, text);
}

// An icon attached to the text, along one axis (across or down): on the near side (left, top),
// the far side (right, bottom) or neither. The text moves over by the icon and its spacing (half
// of that when centred); an icon at the edge also narrows the wrapping box.
struct ICON_AXIS
{
    bool icon_near, icon_far;
    bool text_near, text_far; // the text's alignment on this axis
    INT_S32 spacing, icon_size, text_size;
    INT_S32 text_pos, box1, box2; // moved for the icon; box2 is exclusive
    INT_S32 icon1, icon2;         // the icon's span, icon2 exclusive
};

// Works on one axis at a time, so draw_icon calls it for across and for down. The near side wins
// if both sides are asked for. Example with spacing 4 and icon 16, so a shift of 20: centred text
// at 100 moves to 110 and the icon takes 90 to 106, which keeps icon and text together centred
// where the text alone was.
void place_attached_icon(ICON_AXIS& a, bool at_edge)
{
    const INT_S32 shift = a.spacing + a.icon_size;
    const bool centred = !a.text_near && !a.text_far;
    if (a.icon_near)
    {
        if (a.text_near)
            a.text_pos += shift;
        else if (centred)
            a.text_pos += shift / 2;
        // At the edge the icon's cell is the spacing plus the icon, and the box gives up just that
        // much. With box1 at 10 and a shift of 20 the cell is 10 to 30 and wrapped text starts at
        // 30.
        if (at_edge)
        {
            a.icon1 = a.box1;
            a.icon2 = a.box1 + shift;
            a.box1 += shift;
        }
        else
        {
            // Uses text_pos after its move, so the order matters. Left-aligned text at 100 with a
            // shift of 20 goes to 120, and a 16 wide icon with spacing 4 lands at 100 to 116,
            // where the text began.
            a.icon1 = a.text_pos - a.spacing - a.icon_size;
            a.icon2 = a.text_pos - a.spacing;
        }
    }
    else if (a.icon_far)
    {
        // Only text aligned to this side, or centred text, gives way. Right-aligned text at 100,
        // 50 wide, moves to 80 and ends at 130; the icon with spacing 4 then spans 134 to 150, the
        // text's old right end.
        if (a.text_far)
            a.text_pos -= shift;
        else if (centred)
            a.text_pos -= shift / 2;
        if (at_edge)
        {
            a.icon2 = a.box2;
            a.icon1 = a.box2 - shift;
            a.box2 -= shift;
        }
        else
        {
            a.icon1 = a.text_pos + a.text_size + a.spacing;
            a.icon2 = a.icon1 + a.icon_size;
        }
    }
    else
    {
        // With no side chosen on this axis the cell is the text's own span, so draw_icon centres
        // the icon on the text here. An icon that is only on the left is thus level with the
        // middle of the text.
        a.icon1 = a.text_pos;
        a.icon2 = a.text_pos + a.text_size;
    }
}

// The characters of a text in the internal form: Latin-1 bytes and the code points of wide runs;
// colour markup and run markers are no characters. Counting and cutting walk the same items, so
// a cut never splits a wide run's group or a colour markup.
INT_S32 count_characters(const char* text)
{
    if (text == nullptr)
        return 0;
    INT_S32 count = 0;
    // Carries the state of an open wide run from one call of next_text_item to the next. It has to
    // start at 0 together with p at the start of the text, or the bytes would be read in the wrong
    // form.
    INT_U8 hex = 0;
    for (const char* p = text;;)
    {
        const TEXT_ITEM item = next_text_item(p, hex);
        if (item.kind == TEXT_ITEM_END)
            return count;
        if (item.kind == TEXT_ITEM_CHAR)
            ++count;
    }
}

// The first count characters of a text, with an open wide run closed.
std::string first_characters(const char* text, INT_S32 count)
{
    std::string result;
    if (text == nullptr)
        return result;
    INT_U8 hex = 0;
    INT_S32 seen = 0;
    const char* p = text;
    // Stops right after the last wanted character: markup before it is kept, markup behind it is
    // left out. A count of 0 gives an empty string, and a count beyond the text gives the whole
    // text.
    while (seen < count)
    {
        const TEXT_ITEM item = next_text_item(p, hex);
        if (item.kind == TEXT_ITEM_END)
            break;
        if (item.kind == TEXT_ITEM_CHAR)
            ++seen;
    }
    result.assign(text, (size_t)(p - text));
    // The cut fell inside a wide run, whose closing marker lies beyond p. Without this marker the
    // part would end with the run still open.
    if (hex)
        result += TEXT_RUN_MARK;
    return result;
}

} // namespace

// ---- Construction ------------------------------------------------------------------------------

WM_SCRIPT::WM_SCRIPT(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, WM_STYLE_SET& style,
                     const char* label_text)
    : WM_SCREEN_OBJECT(style.visible), text(label_text), flashing_text(""),
      images(&wm_image_cache()), flashing_images(&wm_image_cache())
{
    shading_type = style.shading_type;
    const bool border = (style.ssf & ssf_draw_border) != 0;
    // Kept in a local because setup overwrites shading_flags with 15; the value is put in place
    // after that call. The mask drops the top bit of the style's flags before the pressed state is
    // added for an indented border.
    const INT_U16 style_flags =
        (INT_U16)((style.shading_flags & 0x7FFF) |
                  (border && (style.ssf & ssf_indent_border) ? SCROBJ_SHADE_PRESSED : 0));

    INT_U32 word = 0;
    if (border)
    {
        if (style.ssf & ssf_indent_border)
            word |= sf_indent_border;
        if (style.ssf & ssf_outstanding_border)
            word |= sf_outstanding_border;
    }
    // The style's bits and the label's bits are separate sets, so they are translated pair by
    // pair. A style bit without an entry here has no effect on the label's flags; a new one needs
    // a line in this table. sf_icon_at_edge and sf_dont_mask_click have no entry and must be set
    // on the label itself.
    static const struct
    {
        INT_U32 ssf_bit, sf_bit;
    } map[] = {
        {ssf_hfading, sf_hfading},
        {ssf_vfading, sf_vfading},
        {ssf_darkened_background, sf_darkened_background},
        {ssf_left_justify_text, sf_left_justify_text},
        {ssf_right_justify_text, sf_right_justify_text},
        {ssf_use_text_colour_for_outline, sf_use_text_colour_for_outline},
        {ssf_shadow_text, sf_shadow_text},
        {ssf_inset_text, sf_inset_text},
        {ssf_chiseled_text, sf_chiseled_text},
        {ssf_icon_left, sf_icon_left},
        {ssf_icon_right, sf_icon_right},
        {ssf_icon_top, sf_icon_top},
        {ssf_icon_bottom, sf_icon_bottom},
        {ssf_icon_attach_to_text, sf_icon_attach_to_text},
        {ssf_wrap_text, sf_wrap_text},
        {ssf_dont_resize_image, sf_dont_resize_image},
        {ssf_top_align_text, sf_top_align_text},
        {ssf_bottom_align_text, sf_bottom_align_text},
        {ssf_reflect_text, sf_reflect_text},
    };
    for (const auto& entry : map)
        if (style.ssf & entry.ssf_bit)
            word |= entry.sf_bit;
    flags = word;
    draw_background = 1;

    setup(x1, y1, x2, y2, label_text, style.font_id, style.font_x_sz, style.font_y_sz,
          style.fg_colour, style.bg_colour, style.border_left_gap, style.border_right_gap,
          style.border_top_gap, style.border_bottom_gap, style.x_spacing, style.y_spacing);
    shading_flags = style_flags;

    // An invisible colour in the style means "not given", so the value already in place stays,
    // such as the black that setup gives fading_colour. These tests must follow setup, which
    // resets several of the colours.
    if (style.fading_colour.is_visible())
        fading_colour = style.fading_colour;
    if (style.shading_base_colour.is_visible())
        shading_base_colour = style.shading_base_colour;
    if (style.flashing_text_colour.is_visible())
    {
        flashing_text_colour = style.flashing_text_colour;
        if (visible)
            request_draw(0);
    }
    if (style.underline_colour.is_visible())
    {
        underline_colour = style.underline_colour;
        if (visible)
            request_draw(0);
    }
    // The style goes along so that set_images can take the pictures from its cache. Without a file
    // name the cache is not looked at either, and the label stays without a skin.
    if (style.image_filename)
        set_images(style.image_path, style.image_filename, &style);
}

WM_SCRIPT::WM_SCRIPT(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, const char* label_text,
                     INT_S8 font, INT_S16 font_x_size, INT_S16 font_y_size, COLOUR text_col,
                     COLOUR background, INT_U8 is_visible, INT_U32 flag_word)
    : WM_SCREEN_OBJECT(is_visible), text(label_text), flashing_text(""), images(&wm_image_cache()),
      flashing_images(&wm_image_cache())
{
    draw_background = 1;
    flags = flag_word;
    setup(x1, y1, x2, y2, label_text, font, font_x_size, font_y_size, text_col, background, -1, -1,
          -1, -1, -1, -1);
}

WM_SCRIPT::WM_SCRIPT(INT_S16 px, INT_S16 py, const char* label_text, COLOUR text_col,
                     COLOUR background, INT_U8 is_visible)
    : WM_SCREEN_OBJECT(is_visible), text(label_text), flashing_text(""), images(&wm_image_cache()),
      flashing_images(&wm_image_cache())
{
    flags = 0;
    draw_background = 0;
    // The far corner of -1 leaves the size open: for px 50 the width comes out as -1 - 50 + 1 =
    // -50, so setup measures the text instead. This needs px and py of 0 or more. With gaps of 0
    // the label is as wide as its text and as high as its font.
    setup(px, py, -1, -1, label_text, -1, -1, -1, text_col, background, 0, 0, 0, 0, -1, -1);
}

WM_SCRIPT::~WM_SCRIPT()
{
    images.clear_images();
    flashing_images.clear_images();
}

// The common part of the constructors. It does not touch flags, shading_type or draw_background,
// which they set beforehand, but it does reset the colours, the shading flags and the hooks, so
// anything special in those has to be applied after it.
void WM_SCRIPT::setup(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, const char* label_text,
                      INT_S8 font, INT_S16 font_x_size, INT_S16 font_y_size, COLOUR text_col,
                      COLOUR background, INT_S16 left, INT_S16 right, INT_S16 top, INT_S16 bottom,
                      INT_S16 x_space, INT_S16 y_space)
{
    store_text(label_text);
    resolve_font(font, font_x_size, font_y_size);
    font_id = font;
    font_x_sz = font_x_size;
    font_y_sz = font_y_size;

    // A gap of -1 becomes the thickness of the default shading, and a spacing of -1 becomes the
    // left or top gap. The gaps are therefore settled first, and the size further down builds on
    // them.
    const INT_S16 thickness = get_shading_size(SCROBJ_SHADING_DEFAULT);
    left_gap = left == -1 ? thickness : left;
    right_gap = right == -1 ? thickness : right;
    top_gap = top == -1 ? thickness : top;
    bottom_gap = bottom == -1 ? thickness : bottom;
    x_spacing = x_space == -1 ? left_gap : x_space;
    y_spacing = y_space == -1 ? top_gap : y_space;

    x = x1;
    y = y1;
    // Sets the low four bits and leaves bits 4 to 7 at 0; those are the ones draw_face reads as
    // the corners to pass on.
    shading_flags = 15;
    // Both corners belong to the label, hence the + 1: x1 10 and x2 109 make a width of 100. A
    // result of 0 or less asks for a measured size, for example gaps of 2 and 2 around a text of
    // 60 give 64. The text and the font must already be stored here.
    INT_S32 w = x2 - x1 + 1, h = y2 - y1 + 1;
    if (w <= 0)
        w = left_gap + right_gap + text_width(font_id, font_x_sz, font_y_sz, get_string());
    if (h <= 0)
        h = top_gap + bottom_gap + font_y_sz;
    width = (INT_S16)w;
    height = (INT_S16)h;

    text_colour = text_col;
    background_colour = background;
    underline_colour = COLOUR_INVISIBLE;
    flashing_text_colour = COLOUR_INVISIBLE;
    flashing_colour = COLOUR_INVISIBLE;
    fading_colour = COLOUR_BLACK;
    enabled = 1;
    flashing = 0;
    flash_mask = 0x20;
    owner = nullptr;
    hover_callback = nullptr;
    mouse_inside = 0;
    object_type |= WM_OBJECT_TYPE_SCRIPT;

    // Runs while construction is still going on. The style constructor afterwards sets shading
    // flags, colours and images, and a derived class has not begun its own constructor, so the
    // callback must not count on any of these, and what it sets there may be overwritten.
    if (creation_callback)
        creation_callback(this, creation_data);
}

// ---- Text and look -----------------------------------------------------------------------------

void WM_SCRIPT::store_text(const char* new_text)
{
    // A copy first: the new text may be the parameter's own.
    const std::string copy = new_text ? new_text : "";
    if (text.type != STRING_TYPE)
        text.reset_to_type(STRING_TYPE);
    text.set(text.value, copy.c_str());
}

const char* WM_SCRIPT::get_string() const
{
    // Null means that the parameter currently holds something other than a string, so callers have
    // to allow for it.
    return text.type == STRING_TYPE ? text.value.str : nullptr;
}

void WM_SCRIPT::set_string(const char* new_text, INT_U8 fit)
{
    if (visible)
        request_draw(0);
    store_text(new_text);
    // Fitting only widens: a text of 80 in a label 60 wide makes it 81, while a shorter text
    // leaves the width as it is.
    if (fit)
    {
        const INT_S16 wanted = (INT_S16)(text_width(-1, -1, -1, get_string()) + 1);
        if (wanted > width)
            resize(wanted, height, 0);
    }
}

void WM_SCRIPT::set_colours(COLOUR background, COLOUR text_col, COLOUR third, INT_U8 three_colour)
{
    background_colour = background;
    text_colour = text_col;
    // A skin covers the background colour, so a colour change has to reach the images as well to
    // be seen. They take either the background alone or all three colours.
    if (images.are_images_valid())
    {
        if (three_colour)
            images.set_trialpha_colours(background, text_col, third);
        else
            images.recolour(background);
    }
    if (visible)
        request_draw(0);
}

INT_U8 WM_SCRIPT::set_images(const char* path, const char* name, WM_STYLE_SET* style)
{
    // A loaded cache settles the matter: path and name are then ignored. The base picture is taken
    // if it is valid, else the up picture, else none. The flashing set is cleared when the style
    // has none, so that no flashing picture of an earlier skin remains.
    if (style && style->get_image_cache_loaded())
    {
        IMAGE_BOX* base = style->runtime_image_cache[WM_STYLE_STATE_BASE];
        IMAGE_BOX* up = style->runtime_image_cache[WM_STYLE_STATE_UP];
        IMAGE_BOX* flash = style->runtime_image_cache[WM_STYLE_STATE_FLASHING];
        if (base && base->are_images_valid())
            images = *base;
        else if (up)
            images = *up;
        else
            images.clear_images();
        if (flash)
            flashing_images = *flash;
        else
            flashing_images.clear_images();
        return images.are_images_valid();
    }
    if (name == nullptr || *name == 0)
    {
        clear_images();
        return 0;
    }
    const std::string base_name = name;
    images.load_images(path, base_name.c_str(), 0);
    // For the name "panel" this tries "panel", then "panel_up", and in either case
    // "panel_flashing". Only the main images decide the result; a missing flashing picture is no
    // failure, since draw_face then stays with the main ones.
    if (!images.are_images_valid())
        images.load_images(path, (base_name + "_up").c_str(), 0);
    flashing_images.load_images(path, (base_name + "_flashing").c_str(), 0);
    return images.are_images_valid();
}

INT_U8 WM_SCRIPT::set_images(FOLDER& folder, const char* name, WM_STYLE_SET* style)
{
    char path[FOLDER::LOCATION_SIZE] = "";
    folder.get(path, nullptr);
    return set_images(path, name, style);
}

void WM_SCRIPT::clear_images()
{
    images.clear_images();
    flashing_images.clear_images();
}

INT_U8 WM_SCRIPT::is_graphical() const
{
    return images.are_images_valid();
}

// ---- Layout helpers on style sets --------------------------------------------------------------

void WM_SCRIPT::calc_xgap_from_style_set(WM_STYLE_SET& style, INT_S16& result)
{
    // Here an unset gap counts as half a character width, unlike in setup, where it is the shading
    // thickness. With x_size 20, a left gap of -1 and a right gap of 6 the result is 10 + 6 = 16;
    // with both unset it is 20.
    INT_S8 font = style.font_id;
    INT_S16 x_size = style.font_x_sz, y_size = style.font_y_sz;
    resolve_font(font, x_size, y_size);
    const INT_S16 l = style.border_left_gap, r = style.border_right_gap;
    if (l == -1 && r == -1)
        result = x_size;
    else if (l == -1)
        result = (INT_S16)(x_size / 2 + r);
    else if (r == -1)
        result = (INT_S16)(x_size / 2 + l);
    else
        result = (INT_S16)(l + r);
}

void WM_SCRIPT::calc_ygap_from_style_set(WM_STYLE_SET& style, INT_S16 thickness, INT_S16& result)
{
    // An unset gap counts as one thickness: for thickness 3, top -1 and bottom 5 the result is 8.
    const INT_S16 t = style.border_top_gap, b = style.border_bottom_gap;
    if (t == -1 && b == -1)
        result = (INT_S16)(2 * thickness);
    else if (t == -1)
        result = (INT_S16)(thickness + b);
    else if (b == -1)
        result = (INT_S16)(thickness + t);
    else
        result = (INT_S16)(t + b);
}

// Works out a label's size from the style alone, before any label exists. With a character width
// of 20, both side gaps unset and a text 100 wide, w is 20 + 100 + 1 = 121. A null text leaves
// only the gaps and the extra pixel across.
void WM_SCRIPT::get_preview_size(WM_STYLE_SET& style, const char* label_text, INT_S16& w,
                                 INT_S16& h)
{
    INT_S8 font = style.font_id;
    INT_S16 x_size = style.font_x_sz, y_size = style.font_y_sz;
    resolve_font(font, x_size, y_size);
    INT_S16 x_gap = 0, y_gap = 0;
    calc_xgap_from_style_set(style, x_gap);
    calc_ygap_from_style_set(style, WM_SCREEN_OBJECT::get_shading_type_size(style.shading_type),
                             y_gap);
    w = (INT_S16)(x_gap + text_width(font, x_size, y_size, label_text) + 1);
    h = (INT_S16)(y_gap + y_size + 1);
}

// ---- Per-frame passes and hit test -------------------------------------------------------------

void WM_SCRIPT::update_flashing()
{
    // The flashing text is what switches flashing on: without one, or while hidden, the state
    // stays as it is, even if a flashing colour is set.
    const char* flash = flashing_text.type == STRING_TYPE ? flashing_text.value.str : nullptr;
    if (flash == nullptr || *flash == 0 || !visible)
        return;
    const INT_U8 wanted = (flash_mask & flashing_flags) != 0;
    // flash_mask picks the bit of flashing_flags that sets the rhythm. A redraw is asked for only
    // when that bit has changed, not on each pass.
    if (wanted != flashing)
    {
        flashing = wanted;
        request_draw(0);
    }
}

WM_MESG WM_SCRIPT::update(INT_U8 modal_pass)
{
    update_flashing();
    return WM_SCREEN_OBJECT::update(modal_pass);
}

WM_MESG WM_SCRIPT::monitor()
{
    // The owner is served first and its message wins, but the label's own pass still runs, so
    // hover and base handling do not depend on what the owner returns.
    const WM_MESG owner_result = owner ? owner->monitor() : WM_MESG_NONE;
    if (hover_callback)
    {
        const INT_U8 inside = is_in_it(MOUSE::x, MOUSE::y) ? 1 : 0;
        // The hook is called on entering and on leaving, not while the mouse rests. mouse_inside
        // is updated before the call, so it already holds the new state inside the hook. The hook
        // must not delete the label, because the base pass follows on the same object.
        if (inside != mouse_inside)
        {
            mouse_inside = inside;
            hover_callback(this, inside, hover_data, hover_data2);
        }
    }
    const WM_MESG result = WM_SCREEN_OBJECT::monitor();
    return owner_result != WM_MESG_NONE ? owner_result : result;
}

INT_U8 WM_SCRIPT::is_in_it(INT_S16 px, INT_S16 py)
{
    if (!visible)
        return 0;
    // Children come first, as a hit on one counts even where the label itself would not be hit. A
    // hidden label returns before this and so hides its children from the mouse too.
    if (is_in_child(px, py))
        return 1;
    if (!is_in_me(px, py))
        return 0;
    // With a skin the picture decides, in coordinates relative to the label and at its present
    // size. sf_dont_mask_click makes the whole label area count instead.
    if (images.are_images_valid() && !(flags & sf_dont_mask_click))
        return images.is_in_it((INT_S16)(px - x), (INT_S16)(py - y), width, height);
    return 1;
}

INT_U8 WM_SCRIPT::can_have_focus()
{
    return 0;
}

// ---- Drawing -----------------------------------------------------------------------------------

// Where the text and its boxes lie in one drawing.
struct WM_SCRIPT::TEXT_LAYOUT
{
    const char* shown;          // the text drawn (the flashing one while flashing), or null
    INT_S16 flags;              // the text drawing flags
    INT_S32 width, height;      // the text's size
    INT_S32 x, y;               // where a line of it starts, moved over for an attached icon
    INT_S32 inner_x1, inner_y1; // the box inside the gaps, right and bottom exclusive
    INT_S32 inner_x2, inner_y2;
    INT_S32 box_x1, box_y1; // the box wrapped text fills: the inner box, less an icon at
    INT_S32 box_x2, box_y2; // its edge
};

void WM_SCRIPT::draw_object()
{
    IMAGE* s = surface;
    if (s == nullptr || width <= 0 || height <= 0)
        return;
    // The clip is narrowed here, and again in draw_text, which does not undo it; the restore at
    // the end covers both. Any new return in between would have to restore it as well.
    const WM_CLIP saved = wm_save_clip(*s);
    s->add_rect_to_active_area(x, y, (INT_S16)(x + width - 1), (INT_S16)(y + height - 1));
    draw_face(*s);
    // The order is fixed: draw_icon may move the text and shrink its box in this layout, so it has
    // to run before draw_text uses them. The local hides the member of the same name.
    TEXT_LAYOUT text = lay_out_text(*s);
    if (icon.width > 0 && icon.height > 0)
        draw_icon(*s, text);
    draw_text(*s, text);
    wm_restore_clip(*s, saved);
}

// The skin, else the background (plain, darkened or faded) and the border.
void WM_SCRIPT::draw_face(IMAGE& s)
{
    const INT_S16 x1 = x, y1 = y;
    const INT_S16 x2 = (INT_S16)(x + width - 1), y2 = (INT_S16)(y + height - 1);
    // A skin replaces background and border altogether, hence the early return. While flashing,
    // the flashing picture is used only if it is valid, so a label without one keeps its normal
    // skin.
    if (images.are_images_valid())
    {
        IMAGE_BOX& box = flashing && flashing_images.are_images_valid() ? flashing_images : images;
        box.draw(x1, y1, x2, y2, (flags & sf_dont_resize_image) ? 0 : 1, &s, IMAGE_COPY_BLEND, 0);
        return;
    }
    // Half of the computed radius, but no more than 20: 24 gives 12, and 60 gives 30, cut to 20.
    // Background and border share it, so their corners match.
    INT_S16 radius = (INT_S16)(IMAGE::calc_rounded_rect_radius(x1, y1, x2, y2) / 2);
    if (radius > 20)
        radius = 20;
    const bool flash_fill = flashing && flashing_colour.is_visible();
    const COLOUR fill = flash_fill ? flashing_colour : background_colour;
    const INT_U8 corners = (INT_U8)((shading_flags >> 4) & 0xF);
    if (draw_background)
    {
        // A visible flashing colour goes before darkening, otherwise a darkened label would show
        // no change of fill. If both fading flags are set, the horizontal one wins.
        if ((flags & sf_darkened_background) && !flash_fill)
            wm_darken_box(s, x1, y1, x2, y2, radius, corners, 50);
        else if (fill.is_visible())
            wm_fill_box(s, x1, y1, x2, y2, radius, corners, fill, fading_colour,
                        (flags & sf_hfading)   ? IMAGE::PLOT_ROUNDED_RECT_HFADED
                        : (flags & sf_vfading) ? IMAGE::PLOT_ROUNDED_RECT_VFADED
                                               : IMAGE::PLOT_ROUNDED_RECT_SOLID);
    }
    // The outline colour is swapped only around draw_shading and put back, so the label's own
    // setting outlasts the drawing.
    const COLOUR saved_outline = outline_colour;
    if (flags & sf_use_text_colour_for_outline)
        outline_colour = text_colour;
    if (flags & sf_indent_border)
        draw_shading(x1, y1, x2, y2, (INT_U16)(shading_flags | SCROBJ_SHADE_PRESSED), fill,
                     SCROBJ_SHADING_DEFAULT, radius);
    else if (flags & sf_outstanding_border)
        draw_shading(x1, y1, x2, y2, (INT_U16)(shading_flags & 0x7FFF), fill,
                     SCROBJ_SHADING_DEFAULT, radius);
    outline_colour = saved_outline;
}

// The text to draw, its drawing flags, and where it goes by the alignment flags and the gaps.
WM_SCRIPT::TEXT_LAYOUT WM_SCRIPT::lay_out_text(IMAGE& s) const
{
    static const WM_TEXT_STYLE_BITS text_bits = {
        sf_shadow_text,       sf_inset_text,        sf_chiseled_text,      sf_top_align_text,
        sf_bottom_align_text, sf_left_justify_text, sf_right_justify_text, sf_reflect_text};
    TEXT_LAYOUT t;
    t.flags = wm_text_drawing_flags(flags, text_bits);
    // Disabled text is always chiseled, without a shadow or an inset.
    if (!enabled)
        t.flags =
            (INT_S16)((t.flags & ~(IMAGE_TEXT_SHADOW | IMAGE_TEXT_INSET)) | IMAGE_TEXT_CHISELED);

    const char* flash = flashing_text.type == STRING_TYPE ? flashing_text.value.str : nullptr;
    // The flashing text is measured as well as drawn, so it is aligned by its own width and may
    // sit differently from the normal text.
    t.shown = flashing && flash ? flash : get_string();
    t.width = t.shown ? s.get_string_width(font_id, font_x_sz, font_y_sz, t.shown) : 0;
    t.height = font_y_sz;

    // Example with x 10, width 100, gaps of 5 and a text of 40: left gives 15, right gives 64,
    // which leaves one pixel before the gap, and centred gives 15 + 50 / 2 = 40. A centred text of
    // 120 starts at 0, left of the label, and draw_text clips it at both gaps.
    if (flags & sf_left_justify_text)
        t.x = x + left_gap;
    else if (flags & sf_right_justify_text)
        t.x = x + width - right_gap - t.width - 1;
    else
        t.x = x + left_gap + (width - left_gap - right_gap - t.width) / 2;
    if (flags & sf_top_align_text)
        t.y = y + top_gap;
    else if (flags & sf_bottom_align_text)
        t.y = y + height - bottom_gap - t.height - 1;
    else
        t.y = y + top_gap + (height - top_gap - bottom_gap - t.height) / 2;
    t.inner_x1 = x + left_gap;
    t.inner_y1 = y + top_gap;
    t.inner_x2 = x + width - right_gap;
    t.inner_y2 = y + height - bottom_gap;
    // A second copy of the inner box, because draw_icon may narrow this one for wrapped text while
    // the inner box stays whole as the clip.
    t.box_x1 = t.inner_x1;
    t.box_y1 = t.inner_y1;
    t.box_x2 = t.inner_x2;
    t.box_y2 = t.inner_y2;
    return t;
}

// The icon: attached to the text (which then moves over for it), else in the gap on its side
// or centred on the label; clipped to its cell on the sides it keeps to.
void WM_SCRIPT::draw_icon(IMAGE& s, TEXT_LAYOUT& text)
{
    const INT_S16 x1 = x, y1 = y;
    const INT_S16 x2 = (INT_S16)(x + width - 1), y2 = (INT_S16)(y + height - 1);
    const INT_S32 iw = icon.width, ih = icon.height;
    INT_S32 cx1, cx2, cy1, cy2;
    if (flags & sf_icon_attach_to_text)
    {
        const bool at_edge = (flags & sf_icon_at_edge) != 0;
        ICON_AXIS across = {(flags & sf_icon_left) != 0,
                            (flags & sf_icon_right) != 0,
                            (flags & sf_left_justify_text) != 0,
                            (flags & sf_right_justify_text) != 0,
                            x_spacing,
                            iw,
                            text.width,
                            text.x,
                            text.box_x1,
                            text.box_x2,
                            0,
                            0};
        ICON_AXIS down = {(flags & sf_icon_top) != 0,
                          (flags & sf_icon_bottom) != 0,
                          (flags & sf_top_align_text) != 0,
                          (flags & sf_bottom_align_text) != 0,
                          y_spacing,
                          ih,
                          text.height,
                          text.y,
                          text.box_y1,
                          text.box_y2,
                          0,
                          0};
        place_attached_icon(across, at_edge);
        place_attached_icon(down, at_edge);
        text.x = across.text_pos, text.box_x1 = across.box1, text.box_x2 = across.box2;
        cx1 = across.icon1, cx2 = across.icon2;
        text.y = down.text_pos, text.box_y1 = down.box1, text.box_y2 = down.box2;
        cy1 = down.icon1, cy2 = down.icon2;
    }
    else
    {
        // With x1 10, a left gap of 24 and an icon 16 wide, the cell is 10 to 34 and the icon
        // starts at 10 + (24 - 16) / 2 = 14. The gap has to be wide enough for the icon, as the
        // rest is clipped away.
        if (flags & sf_icon_left)
            cx1 = x1, cx2 = x1 + left_gap;
        else if (flags & sf_icon_right)
            cx1 = x1 + width - right_gap, cx2 = x1 + width;
        else
            cx1 = x1, cx2 = x1 + width;
        if (flags & sf_icon_top)
            cy1 = y1, cy2 = y1 + top_gap;
        else if (flags & sf_icon_bottom)
            cy1 = y1 + height - bottom_gap, cy2 = y1 + height;
        else
            cy1 = y1, cy2 = y1 + height;
    }
    // An axis without a side flag is clipped to the whole label, so an icon larger than the text
    // it is centred on is not cut to the text's span. The - 1 turns the exclusive cell ends into
    // the inclusive ones the clip takes.
    const bool side_x = (flags & (sf_icon_left | sf_icon_right)) != 0;
    const bool side_y = (flags & (sf_icon_top | sf_icon_bottom)) != 0;
    const WM_CLIP before_icon = wm_save_clip(s);
    s.add_rect_to_active_area((INT_S16)(side_x ? cx1 : x1), (INT_S16)(side_y ? cy1 : y1),
                              (INT_S16)(side_x ? cx2 - 1 : x2), (INT_S16)(side_y ? cy2 - 1 : y2));
    icon.put((INT_S16)(cx1 + (cx2 - cx1 - iw) / 2), (INT_S16)(cy1 + (cy2 - cy1 - ih) / 2), &s,
             IMAGE_COPY_BLEND);
    wm_restore_clip(s, before_icon);
}

// The text inside the gaps: wrapped in its box, or one line from where the layout put it.
void WM_SCRIPT::draw_text(IMAGE& s, const TEXT_LAYOUT& text)
{
    // Gaps that use up the whole label leave no inner box, and the clip below would then have its
    // corners the wrong way round.
    if (!text.shown || !*text.shown || text.inner_x2 <= text.inner_x1 ||
        text.inner_y2 <= text.inner_y1)
        return;
    s.add_rect_to_active_area((INT_S16)text.inner_x1, (INT_S16)text.inner_y1,
                              (INT_S16)(text.inner_x2 - 1), (INT_S16)(text.inner_y2 - 1));
    const COLOUR colour =
        flashing && flashing_text_colour.is_visible() ? flashing_text_colour : text_colour;
    // Wrapped text ignores the start worked out in the layout: it gets the box, less any icon at
    // the edge, and text.flags carries the alignment.
    if (flags & sf_wrap_text)
        s.draw_string((INT_S16)text.box_x1, (INT_S16)text.box_y1, (INT_S16)(text.box_x2 - 1),
                      (INT_S16)(text.box_y2 - 1), colour, COLOUR_INVISIBLE, underline_colour,
                      font_id, font_x_sz, font_y_sz, text.shown, text.flags);
    else
        s.process_and_render_string((INT_S16)text.x, (INT_S16)text.y, colour, COLOUR_INVISIBLE,
                                    underline_colour, font_id, font_x_sz, font_y_sz, text.shown,
                                    text.flags);
}

// ---- Typing label ------------------------------------------------------------------------------

WM_TYPING_SCRIPT::WM_TYPING_SCRIPT(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2,
                                   WM_STYLE_SET& style, const char* label_text)
    : WM_SCRIPT(x1, y1, x2, y2, style, label_text)
{
    // The base constructor has already stored the text in the label, and start takes it from
    // there. The delays must be set before start, which looks at char_delay. A newline_delay of 0
    // means that a line break takes as long as any other character.
    full_text = "";
    char_delay = 20;
    newline_delay = 0;
    start_delay = 0;
    start();
}

WM_TYPING_SCRIPT::~WM_TYPING_SCRIPT() = default;

// Takes the label's present text as the one to type and then empties the label. It must therefore
// be called with the whole text in place: in the middle of typing it would take the part shown so
// far. typing_length is nonzero while typing is under way.
void WM_TYPING_SCRIPT::start()
{
    full_text = get_string();
    reserved_word = 0;
    start_time = 0;
    // No delay means no typing: the text stays visible as it is, and finish is not called from
    // here.
    if (char_delay == 0)
    {
        typing_length = 0;
        return;
    }
    const INT_S32 count = count_characters(full_text.text);
    // A text of more characters than the counter holds is typed up to the limit, then shown whole.
    typing_length = (INT_U16)(count > 0xFFFF ? 0xFFFF : count);
    if (visible)
        request_draw(0);
    store_text("");
}

void WM_TYPING_SCRIPT::show_all_and_finish()
{
    // Cleared before finish runs, so the callback may set a new text and its typing goes on
    // undisturbed. Finish comes last for the same reason: nothing here overwrites what the
    // callback has set.
    typing_length = 0;
    if (visible)
        request_draw(0);
    store_text(full_text.text);
    finish();
}

void WM_TYPING_SCRIPT::stop_typing()
{
    show_all_and_finish();
}

void WM_TYPING_SCRIPT::finish()
{
    // The sound belongs to the callback: without one neither happens. The callback must leave the
    // label alive, since update and monitor go on using it afterwards.
    if (callback == nullptr)
        return;
    if (action_sound && action_sound->loaded)
        action_sound->platform_play();
    callback(this, user_data, user_data2);
}

void WM_TYPING_SCRIPT::set_string(const char* new_text, INT_U8 fit)
{
    // Setting the same text again does nothing, so a caller may do it on each pass without
    // restarting the typing. Null counts as empty.
    if (full_text.text && std::strcmp(full_text.text, new_text ? new_text : "") == 0)
        return;
    // The base class stores and fits the whole text first, so the label has its final width before
    // start empties it and does not grow while typing.
    WM_SCRIPT::set_string(new_text, fit);
    start();
}

void WM_TYPING_SCRIPT::draw_object()
{
    // The clock starts at the first drawing, not at construction, so a label that is shown later
    // still types from its first character.
    if (typing_length && start_time == 0)
    {
        start_time = get_ms_count() + start_delay;
        // 0 means "not drawn yet"; a clock that wraps onto it counts one millisecond later.
        if (start_time == 0)
            start_time = 1;
    }
    WM_SCRIPT::draw_object();
}

WM_MESG WM_TYPING_SCRIPT::update(INT_U8)
{
    const INT_U32 now = get_ms_count();
    // The signed difference copes with a clock that wraps: start_time 0xFFFFFFFB and now 5 give
    // 10. While start_delay is still running the difference is negative and nothing is typed.
    if (typing_length && start_time && (INT_S32)(now - start_time) >= 0)
    {
        INT_S64 elapsed = (INT_S64)(INT_U32)(now - start_time);
        INT_S32 n = 0;
        // One walk over the characters; it ends at the text's end, whatever time has passed.
        const char* p = full_text.text ? full_text.text : "";
        INT_U8 hex = 0;
        // Counts the characters whose time is fully over; one more is shown. With a delay of 20
        // and 50 ms elapsed, 30 and 10 remain after two characters, so n is 2 and three are
        // visible. Each pass counts from the beginning, so a late frame catches up at once.
        while (elapsed > 0)
        {
            TEXT_ITEM item = next_text_item(p, hex);
            while (item.kind != TEXT_ITEM_CHAR && item.kind != TEXT_ITEM_END)
                item = next_text_item(p, hex);
            if (item.kind == TEXT_ITEM_END)
                break;
            elapsed -= (newline_delay && item.code == '\n') ? newline_delay : char_delay;
            if (elapsed > 0)
                ++n;
        }
        // The last character also gets its delay before typing ends: three characters at 20 ms are
        // all visible from 41 ms, and n reaches 3 at 61 ms.
        if (n < typing_length)
        {
            const std::string part = first_characters(full_text.text, n + 1);
            const char* current = get_string();
            // Several passes fall within one character's delay; the comparison saves redrawing the
            // same part.
            if (current == nullptr || part != current)
            {
                if (visible)
                    request_draw(0);
                store_text(part.c_str());
            }
        }
        else
            show_all_and_finish();
    }
    update_flashing();
    return WM_SCREEN_OBJECT::update(0);
}

WM_MESG WM_TYPING_SCRIPT::monitor()
{
    // Pressing on the label skips to the end. Once that is done typing_length is 0, so a button
    // held down does not call finish again on the next pass.
    if (typing_length && (MOUSE::buttons & 1) && is_in_me(MOUSE::x, MOUSE::y))
        show_all_and_finish();
    return WM_SCRIPT::monitor();
}
