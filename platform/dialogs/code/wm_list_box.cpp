// The drop-down list: a menu button whose popup lines are the choices, showing the selected line
// (cut to fit, with its icon) and reporting a user's change on its next monitor.
#include "wm_list_box.h"

#include <cstring>
#include <string>

#include "host_text.h"
#include "input.h"
#include "wm_floating_menu.h"

// ---- Constants ---------------------------------------------------------------------------------

EFFECT_INFO WM_LIST_BOX::default_list_box_effect_info = {0x0060, 100, 200, 0xE0};

// ---- Public operations -------------------------------------------------------------------------

WM_LIST_BOX::WM_LIST_BOX(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16, INT_S16 lines_sz,
                         char** lines, INT_S16 selected, WM_STYLE_SET& button_style,
                         WM_STYLE_SET& popup_style, WM_STYLE_SET&, WM_STYLE_SET* item_style,
                         WM_STYLE_SET* alternate_item_style, WM_STYLE_SET* scroll_up_style,
                         WM_STYLE_SET* scroll_down_style, WM_CALLBACK action, void* action_data,
                         void* action_data2, EFFECT_INFO* effects)
    : WM_MENU(x1, y1, x2, y2, "", MENU_TYPE_BELOW, button_style, popup_style, item_style,
              alternate_item_style, nullptr, scroll_up_style, scroll_down_style,
              effects ? effects : &default_list_box_effect_info, nullptr)
{
    // The callback and its data are stored before setup, which may call creation_callback with
    // this object.
    list_callback = action;
    data = action_data;
    data2 = action_data2;
    setup(lines_sz, lines, selected);
}

// This form takes two style sets it doesn't use and passes no scroll styles to the menu; otherwise
// it builds the list like the one above.
WM_LIST_BOX::WM_LIST_BOX(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16, INT_S16 lines_sz,
                         char** lines, INT_S16 selected, WM_STYLE_SET& button_style, WM_STYLE_SET&,
                         WM_STYLE_SET& popup_style, WM_STYLE_SET&, WM_STYLE_SET* item_style,
                         WM_CALLBACK action, void* action_data, void* action_data2,
                         WM_STYLE_SET* alternate_item_style, EFFECT_INFO* effects)
    : WM_MENU(x1, y1, x2, y2, "", MENU_TYPE_BELOW, button_style, popup_style, item_style,
              alternate_item_style, nullptr, nullptr, nullptr,
              effects ? effects : &default_list_box_effect_info, nullptr)
{
    list_callback = action;
    data = action_data;
    data2 = action_data2;
    setup(lines_sz, lines, selected);
}

WM_LIST_BOX::WM_LIST_BOX(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16, INT_S16 lines_sz,
                         char** lines, INT_S16 selected, COLOUR background, COLOUR text_col,
                         COLOUR highlight, INT_U8 is_visible, WM_CALLBACK action, void* action_data,
                         void* action_data2, EFFECT_INFO* effects)
    : WM_MENU(x1, y1, x2, y2, background, text_col, highlight, text_col, "", is_visible,
              MENU_TYPE_BELOW, effects ? effects : &default_list_box_effect_info)
{
    list_callback = action;
    data = action_data;
    data2 = action_data2;
    setup(lines_sz, lines, selected);
    // There is no button style in this form, so the face is set here: left-justified text with a
    // down arrow. The assignment replaces the whole flag word, dropping flags set earlier.
    const INT_U32 face = bf_left_justify_text | bf_down_arrow;
    if (flags != face)
    {
        if (visible)
            request_draw();
        flags = face;
    }
}

WM_LIST_BOX::~WM_LIST_BOX() = default;

// Shared end of the constructors. It fills the popup and picks the first line without reporting
// it: report_change stays 0, so the next monitor records the selection and doesn't call
// list_callback.
void WM_LIST_BOX::setup(INT_S16 lines_sz, char** lines, INT_S16 selected)
{
    object_type |= WM_OBJECT_TYPE_LIST_BOX;
    // Runs before the fields below are given their starting values and before lines are added, so
    // whatever the callback sets in those fields is overwritten. WM_MENU::setup makes the same
    // call earlier, when the type bit for a list box is not yet set.
    if (creation_callback)
        creation_callback(this, creation_data);
    show_icon = 1;
    line_count = 0;
    refresh = 0;
    pointer_inside = 0;
    report_change = 0;
    current_selection = reported_selection = -1;
    for (INT_S16 i = 0; popup && lines && i < lines_sz; ++i)
    {
        // A null entry still takes a row, as an empty text, so row numbers match the caller's
        // array. The row number is also stored as the row's data.
        popup->add_button(lines[i] ? lines[i] : "", list_box_selection_callback, this,
                          (void*)(intptr_t)i, 0);
        position_popup();
        ++line_count;
    }
    if (line_count > 0)
    {
        // Out-of-range choices are clamped: with three lines, -1 selects row 0 and 9 selects row
        // 2. An empty list keeps the selection at -1.
        INT_S16 s = selected < 0 ? 0 : selected;
        if (s > line_count - 1)
            s = (INT_S16)(line_count - 1);
        if (s != current_selection)
        {
            current_selection = s;
            update_current_selection();
            if (visible)
                request_draw();
            report_change = 0;
        }
    }
}

// Appends one row and returns it, or null if there is no text or no popup. The selection itself is
// not moved, so a list that started empty still has -1 afterwards.
WM_SCREEN_OBJECT* WM_LIST_BOX::add_line(const char* text, void* line_data, INT_U8 submenu,
                                        INT_U8 use_data, INT_U8 separator_before)
{
    if (text == nullptr || popup == nullptr)
        return nullptr;
    // A separator takes a row number of its own. With line_count 3, the separator is row 3, the
    // new line row 4, and the count ends at 5.
    if (separator_before)
        ++line_count;
    WM_SCREEN_OBJECT* row;
    // A submenu row gets neither the selection callback nor line_data, so clicking it does not
    // select it through this list.
    if (submenu)
        row = popup->add_menu(text, separator_before, 0, nullptr, nullptr);
    else
        row =
            popup->add_button(text, list_box_selection_callback, this,
                              use_data ? line_data : (void*)(intptr_t)line_count, separator_before);
    position_popup();
    // The face is refreshed if the new row, or the separator just before it, is at the selected
    // index.
    if (line_count == current_selection ||
        (separator_before && line_count == current_selection + 1))
        update_current_selection();
    ++line_count;
    return row;
}

// Clamps the index and updates the face at once, but leaves the call of list_callback to monitor.
// A quiet change also drops a report still waiting from an earlier change. Setting the line that
// is already selected does nothing, not even to a waiting report.
void WM_LIST_BOX::set_current_selection(INT_S16 index, INT_U8 quiet)
{
    if (line_count <= 0)
        return;
    if (index < 0)
        index = 0;
    if (index > line_count - 1)
        index = (INT_S16)(line_count - 1);
    if (index == current_selection)
        return;
    current_selection = index;
    update_current_selection();
    if (visible)
        request_draw();
    report_change = quiet ? 0 : 1;
}

// Compares the stored pointers, not what they point to, and takes the first match. Rows made by
// setup hold their row number as data. With no match the selection stays as it was.
void WM_LIST_BOX::set_selection_from_data(void* line_data, INT_U8 quiet)
{
    for (INT_S16 i = 0; popup && i < line_count; ++i)
        if (WM_BUTTON* b = popup->get_button(i))
            if (b->user_data2 == line_data)
            {
                set_current_selection(i, quiet);
                return;
            }
}

// Called by a popup row when it is chosen. The row is found by its address because its data may
// belong to the caller of add_line. Only report_change is set here; the caller's action runs
// later, from monitor.
WM_MESG WM_LIST_BOX::list_box_selection_callback(WM_SCREEN_OBJECT* object, void* box, void*)
{
    WM_LIST_BOX* list = static_cast<WM_LIST_BOX*>(box);
    if (list == nullptr || list->popup == nullptr)
        return WM_MESG_NONE;
    for (INT_S16 i = 0; i < list->line_count; ++i)
        if (list->popup->get_button(i) == object)
        {
            if (i != list->current_selection)
            {
                list->current_selection = i;
                list->update_current_selection();
                if (list->visible)
                    list->request_draw();
                list->report_change = 1;
            }
            break;
        }
    return WM_MESG_NONE;
}

// Copies the selected row's data, icon and text to the button's face. If the index has no button,
// the text is cleared, while current_data and the icon keep their last values.
void WM_LIST_BOX::update_current_selection()
{
    WM_BUTTON* b = popup ? popup->get_button(current_selection) : nullptr;
    if (b == nullptr)
    {
        set_readout_string("");
        return;
    }
    current_data = b->user_data2;
    if (show_icon)
    {
        // The icon is resized even when the row has none, which clears the previous row's size;
        // only the copy needs a width above 0.
        icon.reset(b->icon.width, b->icon.height);
        if (b->icon.width > 0)
            icon.copy(&b->icon, 0, 0, 0, 0, b->icon.width, b->icon.height, IMAGE_COPY_SOLID);
        if (visible)
            request_draw();
    }
    set_readout_string(b->text);
}

void WM_LIST_BOX::set_readout_string(const char* text)
{
    if (text == nullptr)
    {
        set_string("", 0);
        return;
    }
    IMAGE* s = surface;
    // Negative gaps count as 0 here, so they can't widen the room for the text.
    const INT_S32 room = width - (left_gap < 0 ? 0 : left_gap) - (right_gap < 0 ? 0 : right_gap);
    std::string shown = text;
    if (s)
    {
        // One character less each time, never half a wide character: the longest whole-character
        // prefix of the text that is shorter than what was tried.
        std::string cut(shown.size() + 1, '\0');
        // The size passed to host_text_cut counts the terminator, so a text of 8 bytes is cut to
        // at most 7 and the loop always moves on. Testing for an empty string ends it even when
        // room is negative.
        while (!shown.empty() &&
               s->get_string_width(font_id, font_x_sz, font_y_sz, shown.c_str()) > room)
        {
            host_text_cut(text, &cut[0], shown.size());
            shown = cut.c_str();
        }
    }
    set_string(shown.c_str(), 0);
}

void WM_LIST_BOX::resize(INT_S16 w, INT_S16 h, INT_U8 with_children)
{
    if (w == width && h == height)
        return;
    WM_MENU::resize(w, h, with_children);
    // The text was cut for the old width, so the next monitor has to cut it again from the row's
    // full text.
    refresh = 1;
}

// Handles the wheel and then reports at most one change. If the menu part returns a message, the
// rest waits for a later call; nothing is lost, as current_selection still differs from
// reported_selection.
WM_MESG WM_LIST_BOX::monitor()
{
    const WM_MESG first = WM_MENU::monitor();
    if (first != WM_MESG_NONE)
        return first;
    const INT_U8 inside = is_in_it(MOUSE::x, MOUSE::y);
    // Wheel movement from before the pointer came in is thrown away, so it can't change the
    // selection.
    if (inside && !pointer_inside)
        MOUSE::wheel_pos = 0;
    pointer_inside = inside;
    if (inside && (INT_S16)MOUSE::wheel_pos != 0)
    {
        const INT_S16 w = (INT_S16)MOUSE::wheel_pos;
        MOUSE::wheel_pos = 0;
        if (line_count > 0)
        {
            // A positive wheel value moves towards the first line. From row 4 of 10, a value of 1
            // gives 3, and -7 gives 11, clamped to 9. The sum is held in 32 bits so that it can't
            // wrap before the clamp.
            INT_S32 s = current_selection - w;
            if (s < 0)
                s = 0;
            if (s > line_count - 1)
                s = line_count - 1;
            if (s != current_selection)
            {
                current_selection = (INT_S16)s;
                update_current_selection();
                if (visible)
                    request_draw();
                report_change = 1;
            }
        }
    }
    // Several changes between two calls become one report, and a selection that has returned to
    // the reported line gives none.
    if (current_selection == reported_selection && !refresh)
        return WM_MESG_NONE;
    refresh = 0;
    update_current_selection();
    if (current_selection == reported_selection)
        return WM_MESG_NONE;
    WM_MESG result = WM_MESG_NONE;
    if (report_change && list_callback)
    {
        // The callback sees left_was_down as 1 whatever caused the change, the wheel included. The
        // old value is put back afterwards, so the list must still exist when the callback
        // returns.
        const INT_U8 saved = left_was_down;
        left_was_down = 1;
        result = list_callback(this, data, data2);
        left_was_down = saved;
    }
    // Read after the callback, so a selection the callback makes itself counts as reported and
    // doesn't call it again. Quiet changes are recorded here too.
    reported_selection = current_selection;
    return result;
}
