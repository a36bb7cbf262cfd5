// The soft keyboard dialog: its layout, the Close button's answers, keys reaching the dialog's box
// and through its callback the box that opened it; the text edit box opening the dialog when the
// system information reports no keyboard; and a reference screenshot.
#include "widgets_test_util.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "input.h"
#include "platform_caps.h"
#include "test_switches.h"
#include "wm_button.h"
#include "wm_keyboard.h"
#include "wm_keyboard_dialog.h"
#include "wm_text_edit.h"

#include "compound_test_util.h"

using widgets_test::frame;
using widgets_test::pointer;

namespace {

class KeyboardDialog : public widgets_test::WIDGET_FIXTURE
{
protected:
    void SetUp() override
    {
        widgets_test::WIDGET_FIXTURE::SetUp();
        widgets_test::reopen_window("wm", 360, 220);
        WM_DIALOG::init_style_sets();
        KEYBOARD::set_buffer_sz(10);
        KEYBOARD::buffer_index = -1;
    }
    void TearDown() override
    {
        WM_TEXT_EDIT::hide_keyboard();
        WM_TEXT_EDIT::use_soft_keyboard = 0;
        host_input_set_keyboard_present(1);
        close_window(0);
        widgets_test::WIDGET_FIXTURE::TearDown();
    }
    WM_KEYBOARD_DIALOG* make(INT_U8 blocking, WM_CALLBACK action = nullptr, void* data = nullptr)
    {
        WM_STYLE_SET keys = WM_DIALOG::default_object_style_set;
        WM_STYLE_SET edit = WM_DIALOG::default_object_style_set;
        return new WM_KEYBOARD_DIALOG(
            -1, -1, 340, 200, "Keyboard", "Hi", 40, action, data, nullptr, keys, edit, nullptr,
            nullptr, nullptr, &wkbm_english_british_default, TRIGGER_ON_PRESS, blocking, 0, 0);
    }
    // The opening effect runs its course.
    static void settle(WM_SCREEN_OBJECT& root)
    {
        compound_test::draw_tree(root);
        for (int i = 0; i < 40; ++i)
            frame(root, 20);
    }
    static void tap(WM_SCREEN_OBJECT& root, WM_KEYBOARD& keyboard, INT_S16 row, INT_S16 column)
    {
        WM_BUTTON* key = keyboard.get_key(row, column);
        ASSERT_NE(key, nullptr);
        pointer((INT_S16)(key->x + key->width / 2), (INT_S16)(key->y + key->height / 2), 1);
        frame(root);
        pointer((INT_S16)(key->x + key->width / 2), (INT_S16)(key->y + key->height / 2), 0);
        frame(root);
    }
};

struct CHANGES
{
    int count = 0;
    std::string last;
};

WM_MESG on_change(WM_SCREEN_OBJECT* object, void* data, void*)
{
    CHANGES* changes = static_cast<CHANGES*>(data);
    ++changes->count;
    changes->last = static_cast<WM_TEXT_EDIT*>(object)->text.text;
    return WM_MESG_NONE;
}

TEST_F(KeyboardDialog, LayoutAndTheCloseButton)
{
    for (INT_U8 blocking : {0, 1})
    {
        WM_KEYBOARD_DIALOG* dialog = make(blocking);
        EXPECT_TRUE(dialog->object_type & WM_OBJECT_TYPE_KEYBOARD_DIALOG);
        ASSERT_NE(dialog->edit_box, nullptr);
        ASSERT_NE(dialog->keyboard, nullptr);
        ASSERT_NE(dialog->close_button, nullptr);
        EXPECT_STREQ(dialog->edit_box->text.text, "Hi");
        EXPECT_STREQ(dialog->close_button->text, "Close");
        // The keyboard lies under the edit box and above the Close button.
        EXPECT_GT(dialog->keyboard->y, dialog->edit_box->y + dialog->edit_box->height - 1);
        EXPECT_LT(dialog->keyboard->y + dialog->keyboard->height, dialog->close_button->y + 1);
        // The keyboard is monitored first: it is the content's first child.
        EXPECT_EQ(dialog->content->get_screen_object(0), dialog->keyboard);
        const WM_MESG expected = blocking ? WM_MESG_DELETE_MODAL : WM_MESG_CLOSE;
        EXPECT_EQ(WM_KEYBOARD_DIALOG::close_button_callback(
                      dialog->close_button, dialog->close_button->user_data, nullptr),
                  expected);
        delete dialog;
    }
}

TEST_F(KeyboardDialog, KeysReachTheDialogsBoxAndItsCallback)
{
    CHANGES changes;
    WM_KEYBOARD_DIALOG* dialog = make(0, on_change, &changes);
    settle(*dialog);
    tap(*dialog, *dialog->keyboard, 2, 1); // "a"
    EXPECT_STREQ(dialog->edit_box->text.text, "Hia");
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(changes.last, "Hia");
    // Backspace, then the on-screen Tab, which leaves the focus in the box.
    tap(*dialog, *dialog->keyboard, 0, 13);
    EXPECT_STREQ(dialog->edit_box->text.text, "Hi");
    tap(*dialog, *dialog->keyboard, 1, 0);
    frame(*dialog);
    EXPECT_EQ(WM_SCREEN_OBJECT::focal_object, dialog->edit_box);
    EXPECT_STREQ(dialog->edit_box->text.text, "Hi");
    delete dialog;
}

TEST_F(KeyboardDialog, ATextBoxOpensItWhenTheSystemReportsNoKeyboard)
{
    // The system information's flag decides for the first box made.
    host_input_set_keyboard_present(0);
    PLATFORM_CAPS caps = {};
    caps.get_system_info();
    EXPECT_EQ(caps.hardware_keyboard, 0);
    caps.clear();
    WM_TEXT_EDIT::use_soft_keyboard = 0xFF;
    CHANGES changes;
    WM_TEXT_EDIT box(20, 20, 150, 30, "Name", WM_DIALOG::default_object_style_set, on_change,
                     &changes, nullptr);
    box.report_changes = 1;
    EXPECT_EQ(WM_TEXT_EDIT::use_soft_keyboard, 1);

    // A click on the box opens the keyboard dialog as a modal object.
    pointer(30, 25, 1);
    frame(box);
    pointer(30, 25, 0);
    frame(box);
    ASSERT_NE(WM_TEXT_EDIT::soft_keyboard, nullptr);
    WM_KEYBOARD_DIALOG* dialog = static_cast<WM_KEYBOARD_DIALOG*>(WM_TEXT_EDIT::soft_keyboard);
    EXPECT_TRUE(dialog->object_type & WM_OBJECT_TYPE_KEYBOARD_DIALOG);
    EXPECT_TRUE(dialog->is_modal_object());
    EXPECT_STREQ(dialog->get_title(), "Keyboard");
    EXPECT_STREQ(dialog->edit_box->text.text, "Name");

    // Typing on it reaches the box that opened it through the dialog box's callback.
    settle(*dialog);
    tap(*dialog, *dialog->keyboard, 3, 0); // Shift
    tap(*dialog, *dialog->keyboard, 2, 1); // "A"
    EXPECT_STREQ(box.text.text, "NameA");
    EXPECT_EQ(changes.last, "NameA");

    // Enter on the keyboard reaches the dialog's box, which closes the dialog (from inside it);
    // once it is hidden, the box that opened it forgets it at its next monitor.
    tap(*dialog, *dialog->keyboard, 2, 12);
    for (int i = 0; i < 40 && dialog->visible; ++i)
        frame(*dialog, 20);
    EXPECT_EQ(dialog->visible, 0);
    EXPECT_EQ(WM_TEXT_EDIT::soft_keyboard, dialog);
    frame(box);
    EXPECT_EQ(WM_TEXT_EDIT::soft_keyboard, nullptr);
    EXPECT_STREQ(box.text.text, "NameA");
}

// The picture of a box's rectangle on the back buffer.
void take_shot(const WM_SCREEN_OBJECT& box, IMAGE& shot)
{
    shot.reset(box.width, box.height);
    shot.get(box.x, box.y, WM_SCREEN_OBJECT::surface, IMAGE_COPY_SOLID);
}

// The dialog's box is where the user types, so it keeps the rules of the box that opened it: a
// read-only text is not edited, the filter refuses what it refuses, and a password box built
// with colours (no style carrying the password look) shows its text masked in the dialog too.
TEST_F(KeyboardDialog, TheDialogKeepsTheRulesOfTheBoxThatOpenedIt)
{
    host_input_set_keyboard_present(0);
    WM_TEXT_EDIT::use_soft_keyboard = 0xFF;
    const struct
    {
        const char* label;
        const char* initial;
        INT_U8 read_only;
        WM_TEXT_EDIT_FILTER filter;
        bool password;
        const char* after_a; // the owner's text once "a" is tapped
    } cases[] = {
        {"read-only", "Fixed", 1, nullptr, false, "Fixed"},
        {"number filter", "12", 0, text_edit_number_filter, false, "12"},
        {"password", "secret", 0, nullptr, true, "secreta"},
    };
    for (const auto& c : cases)
    {
        WM_TEXT_EDIT box(20, 20, 150, 30, c.initial, COLOUR_BLACK, COLOUR_WHITE, -1, -1, -1, -1, -1,
                         -1, -1, nullptr, nullptr, nullptr);
        box.read_only = c.read_only;
        box.filter = c.filter;
        if (c.password)
            box.edit_flags |= te_password;
        box.show_keyboard();
        WM_KEYBOARD_DIALOG* dialog = static_cast<WM_KEYBOARD_DIALOG*>(WM_TEXT_EDIT::soft_keyboard);
        ASSERT_NE(dialog, nullptr) << c.label;
        settle(*dialog);
        tap(*dialog, *dialog->keyboard, 2, 1); // "a"
        EXPECT_STREQ(box.text.text, c.after_a) << c.label;
        EXPECT_STREQ(dialog->edit_box->text.text, c.after_a) << c.label;

        // Masked, two texts of one length look the same; in clear they differ.
        WM_TEXT_EDIT& typed = *dialog->edit_box;
        IMAGE first, second;
        compound_test::draw_tree(*dialog);
        take_shot(typed, first);
        typed.set_buffer(std::string(std::strlen(c.after_a), 'W').c_str());
        typed.request_draw(0);
        compound_test::draw_tree(*dialog);
        take_shot(typed, second);
        const int differing = velk_test::count_differing_pixels(first, second, 0);
        if (c.password)
            EXPECT_EQ(differing, 0) << c.label;
        else
            EXPECT_GT(differing, 0) << c.label;
        WM_TEXT_EDIT::hide_keyboard();
    }
}

TEST_F(KeyboardDialog, NeitherSideKeepsAPointerToTheOtherOnceDeleted)
{
    host_input_set_keyboard_present(0);
    WM_TEXT_EDIT::use_soft_keyboard = 0xFF;
    // Deleted with the modal objects: the boxes forget the dialog.
    WM_TEXT_EDIT* box = new WM_TEXT_EDIT(
        20, 20, 150, 30, "Name", WM_DIALOG::default_object_style_set, nullptr, nullptr, nullptr);
    box->show_keyboard();
    ASSERT_NE(WM_TEXT_EDIT::soft_keyboard, nullptr);
    WM_SCREEN_OBJECT* dialog = WM_TEXT_EDIT::soft_keyboard;
    dialog->remove_modal_object(dialog, 1, 0);
    EXPECT_EQ(WM_TEXT_EDIT::soft_keyboard, nullptr);
    frame(*box);
    // The box that opened it is deleted first: the dialog goes with it.
    box->show_keyboard();
    ASSERT_NE(WM_TEXT_EDIT::soft_keyboard, nullptr);
    delete box;
    EXPECT_EQ(WM_TEXT_EDIT::soft_keyboard, nullptr);
    EXPECT_EQ(WM_SCREEN_OBJECT::modal_screen_objects.first, nullptr);
}

TEST_F(KeyboardDialog, AKeyboardOnTheDeskStaysWithoutTheDialog)
{
    host_input_set_keyboard_present(1);
    WM_TEXT_EDIT::use_soft_keyboard = 0xFF;
    WM_TEXT_EDIT box(20, 20, 150, 30, "Name", WM_DIALOG::default_object_style_set, nullptr, nullptr,
                     nullptr);
    EXPECT_EQ(WM_TEXT_EDIT::use_soft_keyboard, 0);
    pointer(30, 25, 1);
    frame(box);
    EXPECT_EQ(WM_TEXT_EDIT::soft_keyboard, nullptr);
}

TEST_F(KeyboardDialog, Screenshot)
{
    WM_KEYBOARD_DIALOG* dialog = make(0);
    settle(*dialog);
    tap(*dialog, *dialog->keyboard, 3, 0); // Shift shows latched
    get_back_buffer(0)->clear(COLOUR_BLACK, 1);
    compound_test::draw_tree(*dialog);
    widgets_test::expect_screenshot("keyboard_dialog", dialog->x, dialog->y, dialog->width,
                                    dialog->height);
    delete dialog;
}

} // namespace
