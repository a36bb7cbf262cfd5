// The colour dialog: the model (hue, saturation, level and alpha) changed by swatches, the plane,
// the level bar, the typed boxes and the slider, and redrawn whole after every change.
#include "wm_colour_select.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "window.h"
#include "wm_button.h"
#include "wm_image.h"
#include "wm_script.h"
#include "wm_scrollbar.h"
#include "wm_style_set.h"
#include "wm_text_edit.h"
#include "wm_text_edit_dialog.h"

// ---- Constants ---------------------------------------------------------------------------------

namespace {

// The width stays as given, but the height only serves until setup has placed the children and
// resizes the dialog to fit them.
const INT_S16 dialog_width = 439, dialog_height = 479;
// Laid out in this order, four to a row. Each colour is both the face of its button and the value
// the button hands to callback.
const COLOUR swatch_colours[16] = {
    COLOUR_BLACK,      COLOUR_DARK_GREY, COLOUR_DARK_RED,  COLOUR_DARK_YELLOW,
    COLOUR_DARK_GREEN, COLOUR_DARK_CYAN, COLOUR_DARK_BLUE, COLOUR_PURPLE,
    COLOUR_GREY,       COLOUR_RED,       COLOUR_YELLOW,    COLOUR_GREEN,
    COLOUR_CYAN,       COLOUR_BLUE,      COLOUR_MAGENTA,   COLOUR_WHITE};
const COLOUR pattern_colour(0xFFACACACu);

// Each child passes its id as the first callback argument, cast to a pointer. Ids start at 1, so a
// null argument is no id, and callback refuses those above ID_HEX: a new id must stay below
// ID_HEX, or that bound must move with it.
enum : INT_S32
{
    ID_OK = 1,
    ID_CANCEL = 2,
    ID_PLANE = 3,
    ID_LEVEL_BAR = 4,
    ID_RED = 5,
    ID_HUE = 6,
    ID_GREEN = 7,
    ID_SATURATION = 8,
    ID_BLUE = 9,
    ID_LEVEL = 10,
    ID_ALPHA = 11,
    ID_SLIDER = 12,
    ID_HEX = 13
};

// ---- Static helpers ----------------------------------------------------------------------------

// The decimal number at the start of a box's text, held to the 16-bit range; false when the text
// does not begin with one.
bool read_number(WM_TEXT_EDIT* box, INT_S32& n)
{
    // The box is null when the sender was not a text box, which counts as no number.
    const char* text = box ? box->text.text : nullptr;
    if (text == nullptr)
        return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // strtol leaves end at the start when it finds no digits, so "abc" gives false while "12abc"
    // gives 12.
    if (end == text)
        return false;
    // strtol stops at the limits of long when the text overflows, so an endless row of digits
    // still ends as 32767 here.
    n = value < -32768 ? -32768 : value > 32767 ? 32767 : (INT_S32)value;
    return true;
}

// The number a hue, saturation or level box shows for a fraction: the nearest of 255 steps, held
// to the 16-bit range the boxes read.
INT_S32 box_step(FLOAT_64 fraction)
{
    // Adding a half before floor rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128.
    const FLOAT_64 v = std::floor(fraction * 255.0 + 0.5);
    // Written as a negated comparison so that NaN, which fails every comparison, also takes the
    // lower limit and never reaches the cast.
    return !(v > -32768.0) ? -32768 : v > 32767.0 ? 32767 : (INT_S32)v;
}

// A screen coordinate from a fraction of a length, kept far from the 16-bit limits.
INT_S16 place(FLOAT_64 fraction, INT_S16 length, INT_S16 offset)
{
    // A fraction of 0.5 over a length of 166 with an offset of 2 lands at 85. The fraction may lie
    // far outside 0 to 1: a typed hue of 32767 is about 128.5, which would give some 21000 and is
    // held to 4096.
    FLOAT_64 v = std::floor(fraction * length + offset);
    // The negation sends NaN to the lower limit. The limits also leave draw_marker room to add and
    // subtract a few pixels without leaving 16 bits.
    if (!(v > -4096.0))
        v = -4096.0;
    if (v > 4096.0)
        v = 4096.0;
    return (INT_S16)v;
}

// Two crossed bars inverted into the image, so the cross shows on light and dark colours alike.
// Drawing it twice at one place would remove it, so the callers repaint the picture beneath before
// they call this.
void draw_marker(IMAGE& image, INT_S16 cx, INT_S16 cy)
{
    image.draw_xor_rect((INT_S16)(cx - 5), cy, (INT_S16)(cx + 6), (INT_S16)(cy + 1), COLOUR_WHITE);
    image.draw_xor_rect(cx, (INT_S16)(cy - 5), (INT_S16)(cx + 1), (INT_S16)(cy + 6), COLOUR_WHITE);
}

// Puts a number into a box as text. The value is cut to a short, so it has to be within 16 bits
// already, as box_step ensures for the fractions.
void set_box(WM_TEXT_EDIT* box, INT_S32 value)
{
    if (box == nullptr)
        return;
    char text[16];
    std::snprintf(text, sizeof text, "%hd", (short)value);
    box->set_buffer(text);
}

// A click on the plane or the bar as a fraction of the part inside the dialog's border; false
// for a click on the border itself.
bool click_fraction(WM_IMAGE* image, INT_S16 t, FLOAT_64& fx, FLOAT_64& fy)
{
    const INT_S16 cw = image->width, ch = image->height;
    // Both inner edges count as inside, so the fractions run from 0 to 1 inclusive: with a width
    // of 170 and t = 2, click_x = 2 gives 0, 85 gives 83 / 166 = 0.5 and 168 gives 1. An image
    // with no room inside its border is refused here, before the divisions. On false, fx and fy
    // are left unset.
    if (image->click_x < t || image->click_y < t || image->click_x > cw - t ||
        image->click_y > ch - t || cw - 2 * t <= 0 || ch - 2 * t <= 0)
        return false;
    fx = (FLOAT_64)(image->click_x - t) / (cw - 2 * t);
    fy = (FLOAT_64)(image->click_y - t) / (ch - 2 * t);
    return true;
}

} // namespace

// ---- Public operations -------------------------------------------------------------------------

WM_COLOUR_SELECT::WM_COLOUR_SELECT(INT_S16 px, INT_S16 py, WM_STYLE_SET& label_style,
                                   WM_STYLE_SET& box_style, WM_STYLE_SET& slider_style,
                                   WM_CALLBACK action, void* data)
    : WM_DIALOG(px, py, dialog_width, dialog_height, "Select a Colour")
{
    // The number must have its type and limits before setup runs, because setup writes the first
    // alpha into it and hands its address to the slider. The 0 set here lasts only until then.
    alpha.reset_to_type(INT_S16_TYPE);
    alpha.set(alpha.max, (INT_S32)255);
    alpha.set(alpha.min, (INT_S32)0);
    alpha.set(alpha.value, (INT_S32)0);
    setup(label_style, box_style, slider_style, action, data);
}

WM_COLOUR_SELECT::WM_COLOUR_SELECT(INT_S16 px, INT_S16 py, INT_U8, WM_CALLBACK action, void* data)
    : WM_DIALOG(px, py, dialog_width, dialog_height, "Select a Colour")
{
    alpha.reset_to_type(INT_S16_TYPE);
    alpha.set(alpha.max, (INT_S32)255);
    alpha.set(alpha.min, (INT_S32)0);
    alpha.set(alpha.value, (INT_S32)0);
    // Styles taken from the dialog's own colours: labels follow the title's text and boxes the
    // dialog's text, both without a background so that the body shows through.
    WM_STYLE_SET labels, boxes, slider;
    labels.ssf = ssf_left_justify_text;
    labels.fg_colour = title_style_set.fg_colour;
    labels.bg_colour = COLOUR_INVISIBLE;
    boxes.ssf = ssf_draw_border | ssf_indent_border | ssf_left_justify_text;
    boxes.fg_colour = dialog_style_set.fg_colour;
    boxes.bg_colour = COLOUR_INVISIBLE;
    slider.ssef = ssef_sb_horizontal | ssef_sb_with_buttons;
    setup(labels, boxes, slider, action, data);
}

WM_COLOUR_SELECT::~WM_COLOUR_SELECT() = default;

// The common part of both constructors. It sets the model first, then builds the children from top
// to bottom, as several take their place or size from one built earlier, and last fits the dialog
// and fills in the pictures and boxes.
void WM_COLOUR_SELECT::setup(WM_STYLE_SET& label_style, WM_STYLE_SET& box_style,
                             WM_STYLE_SET& slider_style, WM_CALLBACK action, void* data)
{
    set_model(COLOUR_BLACK);
    // The qualifier is needed: within this class the bare name means the static function that
    // serves the children, while this member holds the host's action, called on OK and Cancel.
    WM_SCREEN_OBJECT::callback = action;
    user_data = data;
    const WM_CALLBACK children = &WM_COLOUR_SELECT::callback;

    // Swatches, four to a row.
    INT_S16 sx = 10, sy = 10;
    for (int i = 0; i < 16; ++i)
    {
        // The empty text marks the button as a swatch for callback, which then reads the first
        // argument as a colour and not as an id.
        WM_BUTTON* swatch =
            new WM_BUTTON(sx, sy, (INT_S16)(sx + 35), (INT_S16)(sy + 35), swatch_colours[i],
                          swatch_colours[i], "", BUTTON_TYPE_NORMAL, bf_fixed_border, 0x800F,
                          children, (void*)(uintptr_t)swatch_colours[i].colour, this, 1,
                          TRIGGER_ON_PRESS | TRIGGER_ON_RELEASE);
        add_object(swatch, 1);
        sx = (INT_S16)(sx + swatch->width + 10);
        // A row ends after i = 3, 7, 11 and 15, so sy leaves the loop at 10 + 4 * 45 = 190, where
        // the hex row begins.
        if (i % 4 == 3)
        {
            sx = 10;
            sy = (INT_S16)(sy + 45);
        }
    }

    // The plane and the bar start without a picture; refresh_display paints them once all the
    // children exist.
    hs_image = new WM_IMAGE(190, 10, 170, 170, 1, children, (void*)(intptr_t)ID_PLANE, this, 3);
    hs_image->shading_flags = 0x800F;
    add_object(hs_image, 1);
    level_image =
        new WM_IMAGE(370, 10, 35, 170, 1, children, (void*)(intptr_t)ID_LEVEL_BAR, this, 3);
    level_image->shading_flags = 0x800F;
    add_object(level_image, 1);

    // Row 0: the hex box and the preview.
    INT_S16 row_y = sy;
    add_object(new WM_SCRIPT(10, row_y, -1, -1, label_style, "Hex:"), 1);
    hex_edit = new WM_TEXT_EDIT(70, row_y, 110, 10, "", box_style, children,
                                (void*)(intptr_t)ID_HEX, this);
    add_object(hex_edit, 1);
    // Made after the hex box, whose height it takes. It spans the plane, the gap of 10 and the bar
    // above it, and has no callback, so clicks on it change nothing.
    preview_image = new WM_IMAGE(190, row_y, (INT_S16)(hs_image->width + level_image->width + 10),
                                 hex_edit->height, 1, nullptr, nullptr, nullptr, 3);
    preview_image->shading_flags = 0x800F;
    add_object(preview_image, 1);
    INT_S16 row_height = hex_edit->height;

    // Rows 1 to 4: the channel boxes.
    struct ROW
    {
        // The boxes are given as addresses of the members that hold them, so that one loop can
        // create each box and store it in its member.
        const char* left_label;
        WM_TEXT_EDIT** left_box;
        INT_S32 left_id;
        // Null for a row without a right-hand box; right_box is null too, and the loop moves on
        // before using it.
        const char* right_label;
        WM_TEXT_EDIT** right_box;
        INT_S32 right_id;
    } rows[4] = {
        {"Red:", &red_edit, ID_RED, "Hue:", &hue_edit, ID_HUE},
        {"Green:", &green_edit, ID_GREEN, "Saturation:", &saturation_edit, ID_SATURATION},
        {"Blue:", &blue_edit, ID_BLUE, "Level:", &level_edit, ID_LEVEL},
        {"Alpha:", &alpha_edit, ID_ALPHA, nullptr, nullptr, 0},
    };
    for (const ROW& r : rows)
    {
        // Each row starts 10 below the bottom of the box before it. After the loop row_y is still
        // that of the alpha row, where the slider goes.
        row_y = (INT_S16)(row_y + row_height + 10);
        add_object(new WM_SCRIPT(10, row_y, -1, -1, label_style, r.left_label), 1);
        *r.left_box = new WM_TEXT_EDIT(70, row_y, 50, 4, "", box_style, children,
                                       (void*)(intptr_t)r.left_id, this);
        add_object(*r.left_box, 1);
        row_height = (*r.left_box)->height;
        if (r.right_label == nullptr)
            continue;
        add_object(new WM_SCRIPT(190, row_y, -1, -1, label_style, r.right_label), 1);
        *r.right_box = new WM_TEXT_EDIT(280, row_y, 50, 4, "", box_style, children,
                                        (void*)(intptr_t)r.right_id, this);
        add_object(*r.right_box, 1);
    }
    // The slider works on the alpha member itself, so the value has already changed when its
    // callback arrives. Its right edge lines up with the preview's.
    add_object(new WM_SCROLLBAR(190, row_y, (INT_S16)(190 + preview_image->width),
                                (INT_S16)(row_y + alpha_edit->height), &alpha, slider_style,
                                children, (void*)(intptr_t)ID_SLIDER, this),
               1);

    // OK and Cancel, spread over the dialog's width.
    const INT_S16 yb = (INT_S16)(row_y + alpha_edit->height + 20);
    IMAGE* s = surface;
    const INT_S16 bw = s ? (INT_S16)(s->get_string_width(-1, -1, -1, "Cancel") + s->font_x_sz) : 40;
    // The width left over once both buttons, each bw + 20 wide, are taken away; a third of it goes
    // before, between and after them. With a width of 439 and bw = 40, g is 319: OK runs from 106
    // to 166 and Cancel from 272 to 332, leaving 107.
    const INT_S16 g = (INT_S16)(width - 2 * bw - 40);
    ok_button = new WM_BUTTON((INT_S16)(g / 3), yb, (INT_S16)(g / 3 + bw + 20), -1,
                              object_style_set, "OK", "Accept the selected colour.", children,
                              (void*)(intptr_t)ID_OK, this, TRIGGER_ON_RELEASE);
    cancel_button =
        new WM_BUTTON((INT_S16)((2 * g) / 3 + bw + 20), yb, (INT_S16)((2 * g) / 3 + 2 * bw + 40),
                      -1, object_style_set, "Cancel", "Abort the current colour selection.",
                      children, (void*)(intptr_t)ID_CANCEL, this, TRIGGER_ON_RELEASE);
    // With the focus allowed the keyboard reaches both buttons; the next line makes OK the default
    // answer and Cancel the one for Escape.
    ok_button->allow_focus = cancel_button->allow_focus = 1;
    WM_BUTTON::set_box_answers(ok_button, cancel_button);
    add_object(ok_button, 1);
    add_object(cancel_button, 1);

    // Fit the height to the children and centre vertically in window 0.
    WM_STYLE_SET& d = dialog_style_set;
    // Worked out after the buttons are made, as they choose their own height. The y passed to the
    // constructor is given up for the centred one, while x is kept.
    const INT_S16 fitted = (INT_S16)(get_title_height() + d.border_bottom_gap + d.cell_bottom_gap +
                                     yb + ok_button->height);
    resize(width, fitted, 1);
    move(get_x(), (INT_S16)((get_window_height(0) - fitted) / 2));

    if (visible)
        request_draw(0);
    refresh_display();
    // The type is marked before the creation callback runs, so that the callback meets a finished
    // dialog of a known kind.
    object_type |= WM_OBJECT_TYPE_COLOUR_SELECT;
    if (creation_callback)
        creation_callback(this, creation_data);
}

// Replaces the whole model, alpha included, and shows it at once.
void WM_COLOUR_SELECT::set_data(COLOUR colour)
{
    set_model(colour);
    refresh_display();
}

// The colour is worked out from the model at each call, so it is the current choice even before OK
// is pressed.
void WM_COLOUR_SELECT::get_data(COLOUR& colour)
{
    colour = preview_colour();
}

// The path from the model to the screen. Code that changes hue, saturation, level or alpha has to
// call this afterwards. One change touches nearly everything: a new hue alters the bar, the
// preview, the hex text and the red, green and blue numbers.
void WM_COLOUR_SELECT::refresh_display()
{
    const INT_S16 s = get_shading_size(dialog_style_set.shading_type);
    if (hs_image)
        draw_plane(s);
    if (level_image)
        draw_level_bar(s);
    if (preview_image)
        draw_preview();
    write_boxes();
}

// Receives the events of all the children that have an action. It is static, so the dialog comes
// in as data2, while data1 is a colour for a swatch and an id for the others.
WM_MESG WM_COLOUR_SELECT::callback(WM_SCREEN_OBJECT* sender, void* data1, void* data2)
{
    WM_COLOUR_SELECT* self = static_cast<WM_COLOUR_SELECT*>(data2);
    if (self == nullptr || sender == nullptr)
        return WM_MESG_NONE;
    if ((sender->object_type & WM_OBJECT_TYPE_BUTTON))
    {
        // This test comes before the id check because a swatch's colour could have the same value
        // as an id. OK and Cancel have a text and go on to answer; a new button without one would
        // be taken for a swatch.
        const char* text = static_cast<WM_BUTTON*>(sender)->text;
        if (text == nullptr || text[0] == 0)
        {
            self->set_model(COLOUR((INT_U32)(uintptr_t)data1));
            self->refresh_display();
            return WM_MESG_NONE;
        }
    }
    const intptr_t id = (intptr_t)data1;
    if (id <= 0 || id > ID_HEX)
        return WM_MESG_NONE;
    return self->answer((INT_S32)id, sender);
}

// ---- Private operations ------------------------------------------------------------------------

void WM_COLOUR_SELECT::set_model(COLOUR colour)
{
    // Alpha is kept as a whole number from the colour, since the slider shares it; the fraction
    // that get_ahsl returns for it is dropped.
    alpha.set(alpha.value, (INT_S32)colour.get_alpha());
    FLOAT_64 unused;
    colour.get_ahsl(unused, hue, saturation, level);
}

COLOUR WM_COLOUR_SELECT::preview_colour()
{
    COLOUR p;
    // Alpha goes from steps to a fraction, so 255 becomes 1.0 and 51 becomes 0.2.
    p.set_ahsl(alpha.get_long(alpha.value) / 255.0, hue, saturation, level, true);
    return p;
}

// Turns a child's event into a change of the model. OK and Cancel go to the host's action with 1
// or 0 and return its result; cases that leave the switch by break end in a refresh.
WM_MESG WM_COLOUR_SELECT::answer(INT_S32 id, WM_SCREEN_OBJECT* sender)
{
    if (id == ID_OK || id == ID_CANCEL)
        return wm_dialog_report(*this, WM_SCREEN_OBJECT::callback, id == ID_OK ? 1 : 0);

    // Shared by every colour dialog; used only inside this call.
    static COLOUR tmp;
    // Stays null for the images and the slider, which makes typed false and n 0 for them.
    WM_TEXT_EDIT* box = (sender->object_type & WM_OBJECT_TYPE_TEXT_EDIT)
                            ? static_cast<WM_TEXT_EDIT*>(sender)
                            : nullptr;
    INT_S32 n = 0;
    const bool typed = read_number(box, n);
    FLOAT_64 unused, fx, fy;
    switch (id)
    {
    case ID_PLANE:
    case ID_LEVEL_BAR:
    {
        WM_IMAGE* image = static_cast<WM_IMAGE*>(sender);
        // A position of -1 leaves the model alone but still refreshes, whereas a click on the
        // border returns without redrawing.
        if (image->click_x == -1 || image->click_y == -1)
            break;
        if (!click_fraction(image, get_shading_size(SCROBJ_SHADING_DEFAULT), fx, fy))
            return WM_MESG_NONE;
        if (id == ID_PLANE)
        {
            hue = fx;
            saturation = fy;
        }
        else
            level = fy;
        break;
    }
    case ID_RED:
    case ID_GREEN:
    case ID_BLUE:
    {
        // With no number to read, the refresh below puts the model's own value back in the box.
        if (!typed)
            break;
        const int shift = id == ID_RED ? 16 : id == ID_GREEN ? 8 : 0;
        const INT_U32 channel = (INT_U32)(n < 0 ? 0 : n > 255 ? 255 : n);
        tmp = preview_colour();
        // Replaces one channel and keeps the other two: a green of 300 is held to 255, and
        // 0x80102030 becomes 0x8010FF30.
        tmp.colour = (tmp.colour & ~(0xFFu << shift)) | (channel << shift);
        // The colour is made opaque for the conversion only. Its alpha ends in unused, so the
        // alpha of the model stays as it was.
        tmp.colour |= 0xFF000000u;
        tmp.get_ahsl(unused, hue, saturation, level);
        break;
    }
    // A box left with the number it shows keeps the finer value behind it, so a colour passed
    // through the boxes unedited comes back unchanged.
    case ID_HUE:
        // A saturation of 0.5, for example, shows as 128; reading 128 back would make it 128 / 255
        // = 0.502. A number above 255 is stored as a fraction above 1, which box_step and place
        // can take.
        if (typed && n != box_step(hue))
            hue = n / 255.0;
        break;
    case ID_SATURATION:
        if (typed && n != box_step(saturation))
            saturation = n / 255.0;
        break;
    case ID_LEVEL:
        if (typed && n != box_step(level))
            level = n / 255.0;
        break;
    case ID_ALPHA:
        if (typed)
            alpha.set(alpha.value, n);
        break;
    case ID_HEX:
        // Unlike the red, green and blue boxes, the hex text sets alpha as well.
        tmp = preview_colour();
        if (box)
            tmp.set_from_string(box->text.text);
        tmp.get_ahsl(unused, hue, saturation, level);
        alpha.set(alpha.value, (INT_S32)tmp.get_alpha());
        break;
    default: // the slider has already written alpha
        break;
    }
    refresh_display();
    return WM_MESG_NONE;
}

// Hue grows to the right and saturation downwards at level 0.5, inside the border of width s.
void WM_COLOUR_SELECT::draw_plane(INT_S16 s)
{
    IMAGE& image = hs_image->image;
    const INT_S16 w = (INT_S16)(image.width - 2 * s), h = (INT_S16)(image.height - 2 * s);
    if (image.pixels && w > 0 && h > 0)
        for (INT_S16 py = 0; py < h; ++py)
        {
            const INT_S16 iy = (INT_S16)(s + py);
            // The active area includes its last row and column; pixels outside it are left
            // untouched.
            if (iy < image.active_y1 || iy > image.active_y2)
                continue;
            for (INT_S16 px = 0; px < w; ++px)
            {
                const INT_S16 ix = (INT_S16)(s + px);
                if (ix < image.active_x1 || ix > image.active_x2)
                    continue;
                COLOUR c;
                // With w = 166, column 83 has hue 0.5. The last column stops just short of 1, at
                // 165 / 166.
                c.set_ahsl(1.0, (FLOAT_64)px / w, (FLOAT_64)py / h, 0.5);
                image.pixels[iy * image.pitch + ix] = c;
            }
        }
    // The marker comes after the pixels, because it inverts whatever is there and would otherwise
    // be painted over.
    draw_marker(image, place(hue, w, s), place(saturation, h, s));
    hs_image->repeat_while_held = 1;
    hs_image->request_draw(0);
}

// Level 0 at the top, 1 at the bottom, in the current hue and saturation.
void WM_COLOUR_SELECT::draw_level_bar(INT_S16 s)
{
    IMAGE& image = level_image->image;
    const INT_S16 w = (INT_S16)(image.width - 2 * s), h = (INT_S16)(image.height - 2 * s);
    // With no height inside the border the loop does not run, so the division by h never meets 0.
    for (INT_S16 i = 0; i < h; ++i)
    {
        COLOUR c;
        c.set_ahsl(1.0, hue, saturation, (FLOAT_64)i / h);
        image.draw_line(s, (INT_S16)(s + i), (INT_S16)(s + w - 1), (INT_S16)(s + i), c, 1, 1);
    }
    draw_marker(image, (INT_S16)(s + w / 2), place(level, h, s));
    level_image->repeat_while_held = 1;
    level_image->request_draw(0);
}

// A translucent colour shows grey bands through it on white.
void WM_COLOUR_SELECT::draw_preview()
{
    IMAGE& image = preview_image->image;
    const COLOUR p = preview_colour();
    const INT_S16 w = image.width, h = image.height;
    if (alpha.get_long(alpha.value) >= 255)
        image.clear(p, 1);
    else
    {
        image.clear(COLOUR_WHITE, 1);
        // Three bands each way at the quarters, 3 pixels thick: with a height of 40 the level ones
        // are centred on 10, 20 and 30.
        for (int k = 1; k <= 3; ++k)
        {
            const INT_S16 ry = (INT_S16)((k * h) / 4), cx = (INT_S16)((k * w) / 4);
            image.fill_rect(0, (INT_S16)(ry - 1), (INT_S16)(w - 1), (INT_S16)(ry + 1),
                            pattern_colour, 1);
            image.fill_rect((INT_S16)(cx - 1), 0, (INT_S16)(cx + 1), (INT_S16)(h - 1),
                            pattern_colour, 1);
        }
        // The colour goes on last, over the white and the bands, as its alpha has to blend with
        // them.
        image.fill_rect(0, 0, (INT_S16)(w - 1), (INT_S16)(h - 1), p, 1);
    }
    preview_image->request_draw(0);
}

// Hue, saturation and level come from the model and not from the mixed colour: a grey has no hue
// to read back, and the chosen one would be lost.
void WM_COLOUR_SELECT::write_boxes()
{
    const COLOUR p = preview_colour();
    set_box(red_edit, p.get_red());
    set_box(green_edit, p.get_green());
    set_box(blue_edit, p.get_blue());
    set_box(hue_edit, box_step(hue));
    set_box(saturation_edit, box_step(saturation));
    set_box(level_edit, box_step(level));
    set_box(alpha_edit, alpha.get_long(alpha.value));
    if (hex_edit)
    {
        char text[16];
        // Eight digits with alpha first, so opaque red reads #FFFF0000.
        std::snprintf(text, sizeof text, "#%08X", (unsigned)p.colour);
        hex_edit->set_buffer(text);
    }
}
