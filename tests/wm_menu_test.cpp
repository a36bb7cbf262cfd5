// The menu button and its popup: opening by a click that chooses nothing, keyboard mode, the
// focus keys, type-ahead, choosing with Return, Escape, a menu opened and chosen from the keyboard
// alone, flipping above when below does not fit, groups, and the drop-down list's selection and
// report.
#include "widgets_test_util.h"

#include <string>
#include <vector>

#include "input.h"
#include "test_switches.h"
#include "wm_button.h"
#include "wm_floating_menu.h"
#include "wm_grid.h"
#include "wm_list_box.h"
#include "wm_menu.h"

#include "compound_test_util.h"

using widgets_test::pointer;

namespace {

struct CHOICES
{
    std::vector<intptr_t> chosen;
};

WM_MESG on_item(WM_SCREEN_OBJECT*, void* data, void* which)
{
    static_cast<CHOICES*>(data)->chosen.push_back((intptr_t)which);
    return WM_MESG_NONE;
}

class Menu : public widgets_test::WIDGET_FIXTURE
{
protected:
    WM_MANAGER root;
    CHOICES choices;
    WM_MENU* menu = nullptr;

    void SetUp() override
    {
        widgets_test::WIDGET_FIXTURE::SetUp();
        WM_DIALOG::init_style_sets();
        KEYBOARD::set_buffer_sz(10);
        KEYBOARD::buffer_index = -1;
        menu = new WM_MENU(10, 10, 69, 29, COLOUR(0xFF404040u), COLOUR_WHITE, COLOUR_BLUE,
                           COLOUR_WHITE, "File", 1, MENU_TYPE_BELOW, nullptr);
        const char* items[4] = {"Open", "Save", "Save As", "Quit"};
        for (intptr_t i = 0; i < 4; ++i)
            ASSERT_NE(menu->popup->add_button(items[i], on_item, &choices, (void*)i, 0), nullptr);
        root.add_object(menu, 0);
    }
    void TearDown() override
    {
        root.clear_objects(0, 0, 1);
        widgets_test::WIDGET_FIXTURE::TearDown();
    }
    // One frame with the modal pass, as the page manager runs it.
    void step(INT_U32 ms = 20) { widgets_test::modal_frame(root, ms); }
    void key(INT_S32 code)
    {
        KEYBOARD::code = code;
        step();
    }
    WM_BUTTON* item(INT_S16 row) { return menu->popup->get_button(row); }
    void open_by_click()
    {
        // The menu button sees the pointer up first: a press held from before it was shown is
        // not its press.
        pointer(150, 140, 0);
        step();
        pointer(20, 20, 1);
        step();
        ASSERT_TRUE(menu->popup_open);
        // The pointer rests on the first item while the button comes up: nothing is chosen.
        const size_t before = choices.chosen.size();
        pointer(20, (INT_S16)(item(0)->y + 2), 1);
        for (int i = 0; i < 20; ++i)
            step();
        pointer(20, (INT_S16)(item(0)->y + 2), 0);
        step();
        step();
        EXPECT_EQ(choices.chosen.size(), before);
        pointer(150, 140, 0);
    }
};

TEST_F(Menu, PopupChosenWithTheKeys)
{
    open_by_click();
    WM_FLOATING_MENU* popup = menu->popup;
    EXPECT_TRUE(popup->is_modal_object());
    EXPECT_TRUE(popup->visible);
    EXPECT_EQ(popup->y, menu->y + menu->height); // opens below
    EXPECT_EQ(popup->item_count, 4);

    // The first arrow only switches keyboard mode on.
    key(KEY_DOWN);
    EXPECT_EQ(KEYBOARD::code, -1);
    EXPECT_TRUE(popup->grid->keyboard_navigation);
    EXPECT_TRUE(item(0)->allow_focus);
    // The page manager hands the focus to the popup's first item once it is focusable.
    popup->grid->give_child_object_focus(0, 0);
    key(KEY_DOWN);
    EXPECT_EQ(WM_SCREEN_OBJECT::focal_object, item(1));
    key(KEY_END);
    EXPECT_EQ(WM_SCREEN_OBJECT::focal_object, item(3));
    key(KEY_HOME);
    EXPECT_EQ(WM_SCREEN_OBJECT::focal_object, item(0));

    // Type-ahead: "s" finds "Save", "sa" keeps it, a pause and "s" again moves on.
    KEYBOARD::process_text_char('s');
    step(10);
    EXPECT_EQ(WM_SCREEN_OBJECT::focal_object, item(1));
    KEYBOARD::process_text_char('a');
    step(10);
    EXPECT_EQ(WM_SCREEN_OBJECT::focal_object, item(2));
    // The search starts after the focused row and wraps round.
    KEYBOARD::process_text_char('v');
    step(10);
    EXPECT_STREQ(popup->type_buffer, "sav");
    EXPECT_EQ(WM_SCREEN_OBJECT::focal_object, item(1));
    // After a pause of more than 400 ms the search starts again.
    KEYBOARD::process_text_char('s');
    step(500);
    EXPECT_STREQ(popup->type_buffer, "s");
    EXPECT_EQ(WM_SCREEN_OBJECT::focal_object, item(2));

    // Return chooses the focused item; the popup hides at once and the menu takes it back on
    // its next monitor.
    host_input_set_key_down(KEY_RETURN, 1);
    step();
    host_input_set_key_down(KEY_RETURN, 0);
    step();
    ASSERT_EQ(choices.chosen.size(), 1u);
    EXPECT_EQ(choices.chosen[0], 2);
    EXPECT_FALSE(popup->visible);
    step();
    EXPECT_FALSE(menu->popup_open);
    EXPECT_FALSE(popup->is_modal_object());
    EXPECT_FALSE(popup->grid->keyboard_navigation);

    // Opened again, Escape closes it without a choice.
    open_by_click();
    host_input_set_key_down(KEY_ESCAPE, 1);
    step();
    host_input_set_key_down(KEY_ESCAPE, 0);
    for (int i = 0; i < 30; ++i)
        step();
    EXPECT_EQ(choices.chosen.size(), 1u);
    EXPECT_FALSE(menu->popup_open);
}

// A menu that takes the focus opens on Return; the Return that opened it chooses nothing, and
// once an item is chosen, or the popup closed by Escape, the focus is back on the menu.
TEST_F(Menu, OpenedAndChosenFromTheKeyboardAlone)
{
    menu->allow_focus = 1;
    pointer(150, 140, 0);
    step();
    menu->take_focus();
    // A key held for a frame or more, as a user's is: the popup sees the opening Return.
    auto tap = [&](INT_U32 key) {
        KEYBOARD::code = (INT_S32)key;
        host_input_set_key_down(key, 1);
        step();
        step();
        host_input_set_key_down(key, 0);
        step();
        step();
    };
    for (int round = 0; round < 2; ++round)
    {
        tap(KEY_RETURN);
        ASSERT_TRUE(menu->popup_open);
        EXPECT_TRUE(menu->popup->visible) << "the opening Return closed it";
        EXPECT_EQ(choices.chosen.size(), size_t(round)) << "the opening Return chose";
        if (round == 0)
        {
            tap(KEY_DOWN); // keyboard mode; the page manager would focus the first item
            menu->popup->grid->give_child_object_focus(0, 0);
            tap(KEY_DOWN);
            tap(KEY_RETURN);
            ASSERT_EQ(choices.chosen, (std::vector<intptr_t>{1}));
        }
        else
        {
            tap(KEY_ESCAPE);
            for (int i = 0; i < 30; ++i)
                step();
            EXPECT_EQ(choices.chosen.size(), 1u);
        }
        EXPECT_FALSE(menu->popup->visible);
        EXPECT_EQ(WM_SCREEN_OBJECT::focal_object, menu) << "round " << round;
        step();
        EXPECT_FALSE(menu->popup_open);
    }
    WM_SCREEN_OBJECT::focal_object = nullptr;
}

TEST_F(Menu, ClickChoosesAndOutsideCloses)
{
    open_by_click();
    WM_BUTTON* save = item(1);
    pointer(20, (INT_S16)(save->y + 2), 1);
    step();
    pointer(20, (INT_S16)(save->y + 2), 0);
    step();
    step();
    ASSERT_EQ(choices.chosen.size(), 1u);
    EXPECT_EQ(choices.chosen[0], 1);
    EXPECT_FALSE(menu->popup_open);

    open_by_click();
    pointer(190, 140, 1);
    step();
    pointer(190, 140, 0);
    for (int i = 0; i < 30; ++i)
        step();
    EXPECT_EQ(choices.chosen.size(), 1u);
    EXPECT_FALSE(menu->popup_open);
}

TEST_F(Menu, FlipsAboveNearTheBottomAndJoinsGroups)
{
    WM_MENU low(10, 120, 69, 139, COLOUR_GREY, COLOUR_WHITE, COLOUR_BLUE, COLOUR_WHITE, "Low", 1,
                MENU_TYPE_BELOW, nullptr);
    for (const char* text : {"One", "Two", "Three"})
        low.popup->add_button(text, nullptr, nullptr, nullptr, 0);
    low.position_popup();
    EXPECT_EQ(low.menu_type, MENU_TYPE_ABOVE);
    EXPECT_EQ(low.popup->y + low.popup->height, low.y);

    WM_MENU other(80, 10, 139, 29, COLOUR_GREY, COLOUR_WHITE, COLOUR_BLUE, COLOUR_WHITE, "Edit", 1,
                  MENU_TYPE_BELOW, nullptr);
    other.add_to_group(menu);
    EXPECT_EQ(menu->group_next, &other);
    EXPECT_EQ(other.group_next, menu);
    EXPECT_EQ(menu->find_group_member_at_pos(90, 15), &other);
    EXPECT_EQ(other.remove_from_group(), menu);
    EXPECT_EQ(menu->group_next, nullptr);
    EXPECT_EQ(menu->group_prev, nullptr);
}

WM_MESG on_list(WM_SCREEN_OBJECT*, void* data, void*)
{
    ++*static_cast<int*>(data);
    return WM_MESG_NONE;
}

TEST_F(Menu, ListBoxInAGridReportsUserChangesOnly)
{
    WM_STYLE_SET style;
    WM_STYLE_SET bar;
    WM_GRID grid(0, 60, 199, 99, 1, nullptr, 0, style, bar, nullptr, nullptr, nullptr);
    grid.set_current_row_height(24);
    char a[] = "Alpha", b[] = "Beta";
    char c[] = "A rather long line that cannot fit into the box however small its font is";
    char* lines[3] = {a, b, c};
    int reports = 0;
    WM_LIST_BOX* box = grid.add_list_box(0, 0, 0, 7, lines, 3, style, style, style, style, nullptr,
                                         on_list, &reports, nullptr, nullptr);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->object_type & WM_OBJECT_TYPE_LIST_BOX);
    EXPECT_EQ(box->current_selection, 2); // beyond the last line: the last line
    EXPECT_LT(std::string(box->text).size(), std::string(c).size()); // cut, no ellipsis
    EXPECT_EQ(std::string(c).compare(0, std::string(box->text).size(), box->text), 0);

    root.add_object(&grid, 0);
    grid.not_owned = 1;
    step();
    EXPECT_EQ(reports, 0); // the initial selection is not reported
    box->set_current_selection(0, 1);
    step();
    EXPECT_EQ(reports, 0);
    EXPECT_STREQ(box->text, "Alpha");
    box->set_selection_from_data((void*)2, 0);
    step();
    EXPECT_EQ(box->current_selection, 2);
    EXPECT_EQ(reports, 1);
    box->set_selection_from_data((void*)9, 0);
    EXPECT_EQ(box->current_selection, 2);
    root.remove_object(&grid, 0, 0);

    // Outside a grid (which keeps the wheel for scrolling), the wheel over the closed box steps
    // the selection toward the first line, and movement made elsewhere is dropped on entry.
    WM_LIST_BOX loose(10, 110, 109, 129, 0, 3, lines, 2, style, style, style, style, nullptr,
                      on_list, &reports, nullptr, nullptr, nullptr);
    root.add_object(&loose, 0);
    loose.not_owned = 1;
    step();
    MOUSE::wheel_pos = 5;
    pointer(20, 115, 0);
    step();
    EXPECT_EQ(loose.current_selection, 2);
    MOUSE::wheel_pos = 1;
    step();
    EXPECT_EQ(loose.current_selection, 1);
    EXPECT_EQ(reports, 2);
    root.remove_object(&loose, 0, 0);
}

} // namespace

namespace {

TEST_F(Menu, SubmenuOpensOnHoverAndEscapeClosesTheChain)
{
    WM_MENU* sub = menu->popup->add_menu("More", 1, 1, nullptr, nullptr);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->parent, menu);
    EXPECT_EQ(sub->button_type, BUTTON_TYPE_AUTO_ACTIVATE);
    EXPECT_TRUE(sub->flags & bf_right_arrow);
    EXPECT_EQ(menu->popup->item_count, 6); // four items, a separator and the submenu
    ASSERT_NE(sub->popup->add_button("Deep", on_item, &choices, (void*)7, 0), nullptr);
    EXPECT_EQ(menu->popup->get_menu(5), sub);
    EXPECT_EQ(menu->popup->get_button(4), nullptr); // the separator is a label

    open_by_click();
    // Resting on the submenu item opens its popup to the right.
    pointer((INT_S16)(sub->x + 3), (INT_S16)(sub->y + 3), 0);
    for (int i = 0; i < 5; ++i)
        step();
    ASSERT_TRUE(sub->popup_open);
    EXPECT_TRUE(sub->popup->is_modal_object());
    EXPECT_GE(sub->popup->x, sub->x + sub->width);
    EXPECT_TRUE(
        menu->popup->is_in_menu((INT_S16)(sub->popup->x + 2), (INT_S16)(sub->popup->y + 2)));

    // Escape in the submenu closes it and its parent popup.
    host_input_set_key_down(KEY_ESCAPE, 1);
    step();
    host_input_set_key_down(KEY_ESCAPE, 0);
    for (int i = 0; i < 40; ++i)
        step();
    EXPECT_FALSE(sub->popup->visible);
    EXPECT_FALSE(menu->popup_open);
    EXPECT_TRUE(choices.chosen.empty());
    // The submenu item takes its popup back once its own popup runs again.
    open_by_click();
    EXPECT_FALSE(sub->popup_open);
    EXPECT_FALSE(sub->popup->is_modal_object());
}

} // namespace

namespace {

TEST_F(Menu, LongPopupScrollsWithItsArrowRows)
{
    for (intptr_t i = 4; i < 24; ++i)
        menu->popup->add_button(("Item " + std::to_string(i)).c_str(), on_item, &choices, (void*)i,
                                0);
    WM_FLOATING_MENU* popup = menu->popup;
    open_by_click();
    // The popup stays inside the popup area (the window) and shows a "v" row at its last line.
    EXPECT_LE(popup->y + popup->height, 150);
    EXPECT_LT(popup->last_visible, popup->item_count - 1);
    ASSERT_NE(popup->bottom_hidden_item, nullptr);
    ASSERT_NE(popup->scroll_down_button, nullptr);
    EXPECT_STREQ(popup->scroll_down_button->text, "v");
    EXPECT_EQ(popup->grid->get_object(0, popup->bottom_hidden_row), popup->scroll_down_button);
    EXPECT_EQ(popup->get_button(popup->bottom_hidden_row), popup->bottom_hidden_item);

    WM_FLOATING_MENU::scrolling_callback(popup->scroll_down_button, popup, (void*)0);
    EXPECT_EQ(popup->first_visible, 1);
    ASSERT_NE(popup->top_hidden_item, nullptr);
    EXPECT_STREQ(popup->scroll_up_button->text, "^");
    WM_FLOATING_MENU::scrolling_callback(popup->scroll_up_button, popup, (void*)1);
    EXPECT_EQ(popup->first_visible, 0);
    EXPECT_EQ(popup->top_hidden_item, nullptr);
    // Back at the top the first row counts as wholly visible again.
    EXPECT_EQ(popup->grid->scroll.get_long(popup->grid->scroll.value),
              popup->grid->scroll.get_long(popup->grid->scroll.max));

    // Keyboard mode: End and Home jump and keep the chosen row in view.
    key(KEY_DOWN);
    popup->grid->give_child_object_focus(0, 0);
    key(KEY_END);
    EXPECT_EQ(WM_SCREEN_OBJECT::focal_object, item((INT_S16)(popup->item_count - 1)));
    EXPECT_TRUE(popup->grid->is_row_visible((INT_S16)(popup->item_count - 1)));
    key(KEY_HOME);
    EXPECT_EQ(WM_SCREEN_OBJECT::focal_object, item(0));
    EXPECT_EQ(popup->first_visible, 0);
    for (int i = 0; i < 5; ++i)
        step();
    // Choosing after scrolling fires the right item.
    key(KEY_END);
    // Drawing places the rows of the new view.
    compound_test::draw_tree(*popup);
    host_input_set_key_down(KEY_RETURN, 1);
    step();
    host_input_set_key_down(KEY_RETURN, 0);
    step();
    ASSERT_EQ(choices.chosen.size(), 1u);
    EXPECT_EQ(choices.chosen[0], 23);
}

} // namespace
