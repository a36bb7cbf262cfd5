// WM_NUMPAD: the pad's layout from the back buffer's font, the entry display and its keys, the
// range check on OK, the keyboard shortcuts and the display of values changed elsewhere.
#include "wm_numpad.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "input.h"
#include "sound.h"
#include "wm_button.h"
#include "wm_script.h"

// ---- Constants ---------------------------------------------------------------------------------

namespace {

// The sign and point ids are the character codes of '-' and '.', and the digit keys use their own
// codes, 48 to 57. The other ids must stay clear of those and of -1, which monitor uses for no
// key.
enum : INT_S32
{
    KEY_ID_CANCEL = 0,
    KEY_ID_CLEAR = 1,
    KEY_ID_BACK = 8,
    KEY_ID_OK = 10,
    KEY_ID_SIGN = 45,
    KEY_ID_POINT = 46
};

// Shown in the place of the entry. It does not parse as a number, so a second OK on it is refused
// again and leaves it standing.
const char* const OUT_OF_RANGE = "Out Of Range";

// ---- Static helpers ----------------------------------------------------------------------------

// A whole entry as a number: blanks around it allowed, nothing else. False for an entry that is
// empty, not a number or beyond the 32-bit range.
bool parse_long(const char* text, INT_S32& out)
{
    // strtoll sets errno only on failure, so an older ERANGE would otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    // ERANGE covers only the 64-bit overflow, hence the two limits: 3000000000 fits a long long
    // but is refused here. On every false return out keeps its old value.
    if (end == text || errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        return false;
    while (*end == ' ')
        ++end;
    if (*end != 0)
        return false;
    out = (INT_S32)value;
    return true;
}

// The floating twin of parse_long, with the same treatment of blanks. "5." is accepted as 5, which
// the point key can leave behind, while "." alone has no digits and is refused.
bool parse_double(const char* text, double& out)
{
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || errno == ERANGE)
        return false;
    while (*end == ' ')
        ++end;
    if (*end != 0)
        return false;
    out = value;
    return true;
}

// The text right-aligned in the display's width (its last characters when longer).
std::string pad_left(const std::string& text)
{
    if (text.size() >= (size_t)WM_NUMPAD_DISPLAY_SZ)
        return text.substr(text.size() - WM_NUMPAD_DISPLAY_SZ);
    // Either way the result is exactly WM_NUMPAD_DISPLAY_SZ characters long. The digit and point
    // keys rely on this when they drop the first character and append one.
    return std::string(WM_NUMPAD_DISPLAY_SZ - text.size(), ' ') + text;
}

// A slot's value text in at most WM_NUMPAD_DISPLAY_SZ characters. A floating value whose
// two-decimal text is longer is shown with as many significant digits as fit, so neither its first
// nor its last characters stand for a different number.
std::string value_text(const PARAMETER& parameter, const PARAMETER::VALUE_TYPE& slot)
{
    char text[512]; // the widest double in two-decimal form has 313 characters
    parameter.get_str(slot, text, (INT_S32)sizeof text);
    if (std::strlen(text) <= (size_t)WM_NUMPAD_DISPLAY_SZ)
        return text;
    const double value = parameter.get_double(slot);
    // Tries fewer digits until the text fits. 1e300 takes 304 characters with two decimals, but %g
    // writes it as 1e+300 at 15 digits or fewer.
    for (int digits = WM_NUMPAD_DISPLAY_SZ; digits > 1; --digits)
    {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strlen(text) <= (size_t)WM_NUMPAD_DISPLAY_SZ)
            return text;
    }
    std::snprintf(text, sizeof text, "%.1g", value);
    return text;
}

// W, the column width: the width of "Cancel" in the back buffer's font plus one font width.
INT_S16 column_width_of_surface()
{
    // A free function, because the base class constructor needs the width before the pad's own
    // fields exist. Without a surface the width is 0.
    IMAGE* s = WM_SCREEN_OBJECT::surface;
    return s ? (INT_S16)(s->get_string_width(-1, -1, -1, "Cancel") + s->font_x_sz) : 0;
}

INT_S16 font_height_of_surface()
{
    return WM_SCREEN_OBJECT::surface ? WM_SCREEN_OBJECT::surface->font_y_sz : 0;
}

} // namespace

// ---- Public operations -------------------------------------------------------------------------

WM_NUMPAD::WM_NUMPAD(INT_S16 px, INT_S16 py, PARAMETER* edited, const char* message,
                     WM_CALLBACK action, void* data, COLOUR colour1, COLOUR colour2, COLOUR colour3,
                     COLOUR colour4, COLOUR colour5, INT_U8 is_visible)
    : WM_DIALOG(px, py, (INT_S16)(4 * column_width_of_surface() + 20),
                (INT_S16)(10 * font_height_of_surface() + 110), "Numeric Keypad", colour1, colour4,
                colour2, colour3, colour1, COLOUR_INVISIBLE, colour5, COLOUR_INVISIBLE, is_visible,
                nullptr)
{
    // The measures are taken once and kept, so the keys, the labels and the frame share one grid
    // for the pad's whole life.
    const INT_S16 fy = font_height_of_surface();
    font_height = fy;
    column_width = column_width_of_surface();
    const INT_S16 w = column_width;
    WM_STYLE_SET& d = dialog_style_set;
    WM_STYLE_SET& o = object_style_set;

    // A null text becomes an empty one, as the message may be null.
    auto label = [&](INT_S16 lx, INT_S16 ly, const char* text, COLOUR fg, COLOUR bg) {
        WM_SCRIPT* script = new WM_SCRIPT(lx, ly, text ? text : "", fg, bg, 1);
        add_object(script, 1);
        return script;
    };
    label(10, 10, message, d.fg_colour, d.bg_colour);
    label(20, (INT_S16)(fy + 10), "Upper Limit", o.highlight_colour, d.bg_colour);
    label(20, (INT_S16)(2 * fy + 10), "Lower Limit", o.highlight_colour, d.bg_colour);
    label(20, (INT_S16)(3 * fy + 10), "Current Value", o.highlight_colour, d.bg_colour);
    // The three value labels start empty. draw_object fills them, and place_label then moves them
    // so that their text ends at the right edge.
    upper_label = label((INT_S16)(4 * w), (INT_S16)(fy + 10), "", d.fg_colour, colour1);
    lower_label = label((INT_S16)(4 * w), (INT_S16)(2 * fy + 10), "", d.fg_colour, colour1);
    value_label = label((INT_S16)(4 * w), (INT_S16)(3 * fy + 10), "", d.fg_colour, colour1);

    // Key id, text, column and row, in the order the keys are made.
    const struct
    {
        INT_S32 id;
        const char* text;
        INT_S16 column, row;
    } keys[] = {
        {'0', "0", 1, 3},
        {'1', "1", 0, 2},
        {'2', "2", 1, 2},
        {'3', "3", 2, 2},
        {'4', "4", 0, 1},
        {'5', "5", 1, 1},
        {'6', "6", 2, 1},
        {'7', "7", 0, 0},
        {'8', "8", 1, 0},
        {'9', "9", 2, 0},
        {KEY_ID_OK, "OK", 3, 3},
        {KEY_ID_POINT, ".", 2, 3},
        {KEY_ID_SIGN, "+/-", 0, 3},
        {KEY_ID_CANCEL, "Cancel", 3, 2},
        {KEY_ID_CLEAR, "Clear", 3, 1},
        {KEY_ID_BACK, "Back", 3, 0},
    };
    for (const auto& k : keys)
    {
        // Neighbouring keys touch without overlapping. With w 60 and fy 16, the key in column 2
        // and row 0 spans x 130 to 189 and y 105 to 135; the next column starts at 190 and the
        // next row at 136.
        const INT_S16 x1 = (INT_S16)(10 + k.column * w);
        const INT_S16 y1 = (INT_S16)(5 * fy + 25 + k.row * (fy + 15));
        // The id travels as an integer inside the first data pointer and the pad as the second;
        // numeric_keypad_callback unpacks both. The button reports press and release, but key()
        // ignores calls while the left mouse button is down, so a mouse click acts on its release.
        WM_BUTTON* button = new WM_BUTTON(
            x1, y1, (INT_S16)(9 + (k.column + 1) * w), (INT_S16)(y1 + fy + 14), o.bg_colour,
            o.fg_colour, k.text, BUTTON_TYPE_NORMAL, 0, 15, numeric_keypad_callback,
            (void*)(intptr_t)k.id, this, 1, TRIGGER_ON_PRESS | TRIGGER_ON_RELEASE);
        add_object(button, 1);
    }

    take_parameter(edited);
    armed = 0;
    callback = action;
    user_data = data;
    object_type |= WM_OBJECT_TYPE_NUMPAD;
    if (creation_callback)
        creation_callback(this, creation_data);
    last_long = 0;
    last_double = 0;
}

WM_NUMPAD::~WM_NUMPAD() = default;

// Ignored while the pad is visible: the limit labels are filled only by the first draw after
// opening, and a half-typed entry would otherwise be checked against another parameter's range.
void WM_NUMPAD::set_parameter(PARAMETER* edited)
{
    if (visible)
        return;
    take_parameter(edited);
}

WM_MESG WM_NUMPAD::numeric_keypad_callback(WM_SCREEN_OBJECT*, void* key_id, void* pad)
{
    WM_NUMPAD* numpad = static_cast<WM_NUMPAD*>(pad);
    if (numpad == nullptr)
        return WM_MESG_NONE;
    return numpad->key((INT_S32)(intptr_t)key_id);
}

// Handles at most one key per pass and returns at once with its result. The watch for outside
// changes and the dialog's own monitor run only in passes without a key.
WM_MESG WM_NUMPAD::monitor()
{
    // Space and Delete act once per press: a key held down over several frames (or already down
    // when the pad opened) does not cancel or clear again.
    const INT_U8 space_down = KEYBOARD::get_key_value(KEY_SPACE) ? 1 : 0;
    const INT_U8 delete_down = KEYBOARD::get_key_value(KEY_DELETE) ? 1 : 0;
    const bool space_pressed = space_down && !space_held;
    const bool delete_pressed = delete_down && !delete_held;
    space_held = space_down;
    delete_held = delete_down;
    if (!visible)
    {
        // Disarming while hidden makes the next draw load the value and the limits afresh.
        armed = 0;
        return WM_DIALOG::monitor();
    }
    INT_S32 id = -1;
    const char c = KEYBOARD::buffer_index >= 0 ? KEYBOARD::get_char() : 0;
    INT_U8 hide_on_close = 0;
    if (c >= '0' && c <= '9')
        id = c;
    else if (c == 10)
    {
        // Return and Space make this method hide the pad itself, but only when key() answers
        // WM_MESG_CLOSE. An entry out of range gives WM_MESG_NONE, so the pad stays open for
        // another try.
        id = KEY_ID_OK;
        hide_on_close = 1;
    }
    else if (c == '.')
        id = KEY_ID_POINT;
    else if (c == '-')
        id = KEY_ID_SIGN;
    else if (space_pressed)
    {
        id = KEY_ID_CANCEL;
        hide_on_close = 1;
    }
    else if (delete_pressed)
        id = KEY_ID_CLEAR;
    else if (c == 8)
        id = KEY_ID_BACK;
    if (id != -1)
    {
        const WM_MESG result = key(id);
        if (hide_on_close && result == WM_MESG_CLOSE)
            hide(0, 0);
        return result;
    }

    // Compares the parameter with the value seen in the last such pass. A change made elsewhere
    // replaces even a half-typed entry: if the value goes from 5 to 7 while 12 is typed, the
    // display shows 7.
    if (parameter)
    {
        bool changed = false;
        if (is_floating())
        {
            // A NaN is the same value as the NaN shown before, or the display would be reset in
            // every frame and nothing could be typed.
            const double now = parameter->get_double(parameter->value);
            changed = !(now == last_double || (std::isnan(now) && std::isnan(last_double)));
            last_double = now;
        }
        else
        {
            const INT_S32 now = parameter->get_long(parameter->value);
            changed = now != last_long;
            last_long = now;
        }
        if (changed)
        {
            set_display(value_text(*parameter, parameter->value).c_str(), 1);
            // fresh means that the next digit or point replaces the display instead of extending
            // it. shows_value means that the display stands for the parameter's own value, so OK
            // need not parse it.
            fresh = 1;
            shows_value = 1;
            show_display();
        }
    }
    return WM_DIALOG::monitor();
}

// Without a parameter nothing is drawn and the pad is never armed, so key() does nothing either.
void WM_NUMPAD::draw_object()
{
    if (parameter == nullptr)
        return;
    const INT_S16 fy = font_height;
    // The first draw after opening loads the three texts. key() refuses work until then, so no key
    // can act on texts left from an earlier opening.
    if (!armed)
    {
        armed = 1;
        set_display(value_text(*parameter, parameter->value).c_str(), 0);
        lower_label->set_string(value_text(*parameter, parameter->min).c_str(), 1);
        upper_label->set_string(value_text(*parameter, parameter->max).c_str(), 1);
        place_label(lower_label, (INT_S16)(2 * fy + 10));
        place_label(upper_label, (INT_S16)(fy + 10));
        fresh = 1;
        shows_value = 1;
    }
    // Placed in each draw, as the position depends on the width of the current text.
    place_label(value_label, (INT_S16)(3 * fy + 10));
    WM_DIALOG::draw_object();
    // The sunken frame round the three values.
    draw_shading((INT_S16)(x + 10), (INT_S16)(y + (INT_S16)(1.5 * fy + 10)),
                 (INT_S16)(x + 10 + 4 * column_width), (INT_S16)(y + (INT_S16)(5.5 * fy + 10)),
                 0x800F, dialog_style_set.bg_colour, SCROBJ_SHADING_DEFAULT, -1);
}

// Gives an empty string instead of null, so that key() can copy the result straight into a
// std::string.
const char* WM_NUMPAD::get_display() const
{
    const char* text = value_label ? value_label->get_string() : nullptr;
    return text ? text : "";
}

// ---- Private operations ------------------------------------------------------------------------

void WM_NUMPAD::take_parameter(PARAMETER* edited)
{
    // Cleared first, so a null or a type outside the list below leaves the pad without a parameter
    // rather than with the previous one.
    parameter = nullptr;
    if (edited == nullptr)
        return;
    switch (edited->type)
    {
    case INT_S8_TYPE:
    case INT_S16_TYPE:
    case INT_S32_TYPE:
    case FLOAT_32_TYPE:
    case FLOAT_64_TYPE: parameter = edited; break;
    default: break;
    }
}

bool WM_NUMPAD::is_floating() const
{
    return parameter && (parameter->type == FLOAT_32_TYPE || parameter->type == FLOAT_64_TYPE);
}

void WM_NUMPAD::set_display(const char* text, INT_U8 pad_it)
{
    std::string shown = text ? text : "";
    // Padding keeps the last characters of a text that is too long; without padding the first ones
    // are kept.
    if (pad_it)
        shown = pad_left(shown);
    else if (shown.size() > (size_t)WM_NUMPAD_DISPLAY_SZ)
        shown = shown.substr(0, WM_NUMPAD_DISPLAY_SZ);
    value_label->set_string(shown.c_str(), 1);
}

void WM_NUMPAD::place_label(WM_SCRIPT* label, INT_S16 row_y)
{
    if (surface == nullptr)
        return;
    const char* text = label->get_string();
    const INT_S16 text_width = (INT_S16)surface->get_string_width(-1, -1, -1, text ? text : "");
    // Right-aligns the text at four column widths from the content's left edge: with a column of
    // 60 and a text 35 wide, the label starts at 205. It must be called again after a change of
    // text, since the left edge moves with the width.
    label->move((INT_S16)(content->x + 4 * column_width - text_width),
                (INT_S16)(content->y + row_y));
}

// Repaints the value row at once after a change of text. The strip from the end of the "Current
// Value" caption to the right edge is cleared first, or the remains of a longer text would stay
// beside a shorter one.
void WM_NUMPAD::show_display()
{
    const INT_S16 fy = font_height;
    place_label(value_label, (INT_S16)(3 * fy + 10));
    // While the dialog is dragged, or without a surface, the label is only moved and nothing is
    // painted.
    if (dragging || surface == nullptr)
        return;
    const INT_S16 left =
        (INT_S16)(content->x + 20 + surface->get_string_width(-1, -1, -1, "Current Value"));
    surface->fill_rect(left, (INT_S16)(content->y + 3 * fy + 10),
                       (INT_S16)(content->x + 4 * column_width),
                       (INT_S16)(content->y + 4 * fy + 10), dialog_style_set.bg_colour, 0);
    mark_redraw_subarea(left, (INT_S16)(content->y + 3 * fy + 10),
                        (INT_S16)(content->x + 4 * column_width),
                        (INT_S16)(content->y + 4 * fy + 10));
    value_label->request_draw(0);
}

// Works on a copy of the display. Each case edits the copy, and the code after the switch writes
// it to the label if it differs. Cancel and an accepted OK leave through report instead and do not
// touch the label.
WM_MESG WM_NUMPAD::key(INT_S32 id)
{
    if (!armed || (MOUSE::buttons & 1) || parameter == nullptr)
        return WM_MESG_NONE;
    std::string display = get_display();
    const std::string before = display;
    auto report = [&](INT_U8 result) -> WM_MESG {
        // The owner's callback learns the outcome from its last argument: 1 for an accepted value,
        // 0 for Cancel. Its answer decides what happens to the pad; without a callback the answer
        // is WM_MESG_CLOSE.
        user_data2 = (void*)(intptr_t)result;
        if (callback == nullptr)
            return WM_MESG_CLOSE;
        SOUND_BUFFER* sound = action_sound;
        if (sound && sound->loaded)
            sound->platform_play();
        return callback(this, user_data, user_data2);
    };
    // The entry without its leading blanks.
    auto entry = [&]() {
        const size_t first = display.find_first_not_of(' ');
        return first == std::string::npos ? std::string() : display.substr(first);
    };

    switch (id)
    {
    case KEY_ID_CANCEL: return report(0);
    // A cleared entry is not zero: OK on it finds nothing to parse and shows the out of range
    // text.
    case KEY_ID_CLEAR: display = std::string(WM_NUMPAD_DISPLAY_SZ, ' '); break;
    case KEY_ID_BACK:
    {
        // Every character but the last stays.
        const std::string typed = entry();
        // A fresh display is wiped as a whole, since a shown value or message is not an entry to
        // edit. A typed 12 becomes 1, and a typed 1 becomes blank.
        display = fresh || typed.empty() ? std::string(WM_NUMPAD_DISPLAY_SZ, ' ')
                                         : pad_left(typed.substr(0, typed.size() - 1));
        break;
    }
    case KEY_ID_OK:
    {
        // With nothing typed the value stays exactly as it is: its shown text may be rounded to
        // two decimals or to the digits that fit.
        const std::string typed = entry();
        bool inside = false;
        if (is_floating())
        {
            const double low = parameter->get_double(parameter->min);
            const double high = parameter->get_double(parameter->max);
            double value = parameter->get_double(parameter->value);
            // An untouched value skips the parsing but not the range check, so OK refuses a
            // current value that lies outside its own limits. A NaN fails both comparisons and is
            // refused too.
            inside = (shows_value || parse_double(typed.c_str(), value)) && low <= value &&
                     value <= high;
            if (inside && !shows_value)
                parameter->set(parameter->value, (FLOAT_64)value);
        }
        else
        {
            INT_S32 value = parameter->get_long(parameter->value);
            // The range is checked on the full 32-bit number before it is stored, so 300 typed for
            // an 8-bit parameter with a maximum of 100 is refused.
            inside = (shows_value || parse_long(typed.c_str(), value)) &&
                     parameter->get_long(parameter->min) <= value &&
                     value <= parameter->get_long(parameter->max);
            if (inside && !shows_value)
                parameter->set(parameter->value, value);
        }
        if (inside)
            return report(1);
        display = pad_left(OUT_OF_RANGE);
        // The next digit or point starts a new entry in place of the message.
        fresh = 1;
        break;
    }
    case KEY_ID_SIGN:
        if (fresh)
            break;
        // Walks from the right to the first minus or blank, which is the place just before the
        // number: "  12" becomes " -12" and then "  12" again. On a blank display the minus lands
        // in the last place and following digits push it left. A full display without either stays
        // unchanged.
        for (size_t i = display.size(); i-- > 0;)
        {
            if (display[i] == '-')
            {
                display[i] = ' ';
                break;
            }
            if (display[i] == ' ')
            {
                display[i] = '-';
                break;
            }
        }
        break;
    case KEY_ID_POINT:
        if (!is_floating())
            break;
        // On a fresh display the point starts a new entry, so point and then 5 gives .5.
        if (fresh)
        {
            display = std::string(WM_NUMPAD_DISPLAY_SZ, ' ');
            fresh = 0;
        }
        // A second point is ignored. Otherwise the text moves one place left and the point takes
        // the last place, so 12 becomes "12.".
        if (display.find('.') == std::string::npos)
            display = pad_left(pad_left(display).substr(1) + ".");
        break;
    default:
        if (id < '0' || id > '9')
            break;
        // The first digit replaces a fresh display. Later ones shift the text left, so 1 and then
        // 2 gives 12; on a full display the leftmost character drops out.
        if (fresh)
        {
            display = pad_left(std::string(1, (char)id));
            fresh = 0;
        }
        else
            display = pad_left(pad_left(display).substr(1) + (char)id);
        break;
    }
    if (display != before)
    {
        // From here on the display is an entry, or the out of range text, and OK has to parse it.
        shows_value = 0;
        value_label->set_string(display.c_str(), 1);
        show_display();
    }
    else
        place_label(value_label, (INT_S16)(3 * font_height + 10));
    return WM_MESG_NONE;
}
