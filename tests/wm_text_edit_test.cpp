// The text edit box: focus and pointer selection, typing with the length limit, the editing and
// word keys, Shift selection, clipboard cut, copy and paste, undo, the filters, Return once
// released, wide characters counted as one, password and placeholder drawing.
#include "widgets_test_util.h"

#include <cstring>
#include <string>

#include "input.h"
#include "os_services.h"
#include "test_switches.h"
#include "text_form.h"
#include "wm_button.h"
#include "wm_script.h"
#include "wm_text_edit.h"
#include "wm_text_edit_dialog.h"

using widgets_test::frame;
using widgets_test::pointer;

namespace {

struct CALLS
{
    int count = 0;
    INT_U8 return_pressed = 0;
};

WM_MESG on_edit(WM_SCREEN_OBJECT* object, void* data, void*)
{
    CALLS* calls = static_cast<CALLS*>(data);
    ++calls->count;
    calls->return_pressed = static_cast<WM_TEXT_EDIT*>(object)->return_pressed;
    return WM_MESG_NONE;
}

class TextEdit : public widgets_test::WIDGET_FIXTURE
{
protected:
    CALLS calls;
    WM_TEXT_EDIT* box = nullptr;

    void SetUp() override
    {
        widgets_test::WIDGET_FIXTURE::SetUp();
        KEYBOARD::set_buffer_sz(10);
        KEYBOARD::buffer_index = -1;
        box = new WM_TEXT_EDIT(10, 10, 150, 10, "hello world", COLOUR_BLACK, COLOUR_WHITE, -1, -1,
                               -1, 2, 2, 2, 2, on_edit, &calls, nullptr);
    }
    void TearDown() override
    {
        delete box;
        widgets_test::WIDGET_FIXTURE::TearDown();
    }
    std::string text() { return box->text.text ? box->text.text : ""; }
    void type(const char* s)
    {
        for (const char* p = s; *p; ++p)
        {
            KEYBOARD::process_text_char((INT_U8)*p);
            frame(*box);
        }
    }
    void key(INT_S32 code)
    {
        KEYBOARD::code = code;
        frame(*box);
    }
    void command_char(char c)
    {
        host_input_set_key_down(KEY_CONTROL, 1);
        type(std::string(1, c).c_str());
        host_input_set_key_down(KEY_CONTROL, 0);
    }
    void click(INT_S16 px)
    {
        pointer(px, 15, 1);
        frame(*box);
        pointer(px, 15, 0);
        frame(*box);
    }
};

TEST_F(TextEdit, ClickSelectsAllThenPlacesTheCaret)
{
    EXPECT_EQ(text(), "hello worl"); // cut to the maximum length
    EXPECT_EQ(box->height, 4 + WM_SCREEN_OBJECT::surface->font_y_sz);
    click(20);
    EXPECT_EQ(WM_SCREEN_OBJECT::focal_object, box);
    EXPECT_EQ(box->select_anchor, 0);
    EXPECT_EQ(box->select_end, 10);
    EXPECT_EQ(box->undo_text.text, std::string("hello worl"));
    click(11);
    EXPECT_FALSE(box->has_selection());
    EXPECT_EQ(box->caret, 0);
    click(155);
    EXPECT_EQ(box->caret, 10);

    // Dragging selects from the press to the pointer.
    pointer(11, 15, 1);
    frame(*box);
    pointer(11, 15, 1);
    frame(*box);
    pointer(155, 15, 1);
    frame(*box);
    EXPECT_EQ(box->select_anchor, 0);
    EXPECT_EQ(box->select_end, 10);
    pointer(155, 15, 0);
    frame(*box);
}

TEST_F(TextEdit, TypingKeysAndTheLengthLimit)
{
    box->take_focus();
    type("x"); // replaces the selection
    EXPECT_EQ(text(), "x");
    type("yz");
    EXPECT_EQ(text(), "xyz");
    key(KEY_HOME);
    type("a");
    EXPECT_EQ(text(), "axyz");
    key(KEY_DELETE);
    EXPECT_EQ(text(), "ayz");
    key(KEY_END);
    type("\b");
    EXPECT_EQ(text(), "ay");
    // Full: typing does nothing unless a selection is replaced.
    box->set_buffer("0123456789");
    type("q");
    EXPECT_EQ(text(), "0123456789");
    host_input_set_key_down(KEY_SHIFT, 1);
    key(KEY_LEFT);
    key(KEY_LEFT);
    host_input_set_key_down(KEY_SHIFT, 0);
    EXPECT_EQ(box->select_anchor, 10);
    EXPECT_EQ(box->select_end, 8);
    type("q");
    EXPECT_EQ(text(), "01234567q");
    EXPECT_EQ(calls.count, 0); // edits are not reported without report_changes
    box->report_changes = 1;
    type("r");
    EXPECT_EQ(calls.count, 1);
    // Control characters and DEL are ignored.
    type("\x01\x7f");
    EXPECT_EQ(text(), "01234567qr");
}

TEST_F(TextEdit, CommandArrowsJumpWords)
{
    box->set_buffer_len(40);
    box->set_buffer("one two three");
    box->take_focus();
    key(KEY_END);
    host_input_set_key_down(KEY_CONTROL, 1);
    key(KEY_LEFT);
    EXPECT_EQ(box->caret, 7); // before the space preceding "three"
    key(KEY_LEFT);
    EXPECT_EQ(box->caret, 3);
    key(KEY_LEFT);
    EXPECT_EQ(box->caret, 0);
    key(KEY_RIGHT);
    EXPECT_EQ(box->caret, 3);
    host_input_set_key_down(KEY_CONTROL, 0);
}

TEST_F(TextEdit, ClipboardUndoAndFilters)
{
    box->take_focus();
    command_char('c');
    command_char('x');
    EXPECT_EQ(text(), "");
    command_char('v');
    EXPECT_EQ(text(), "hello worl");
    command_char('v'); // no room left
    EXPECT_EQ(text(), "hello worl");
    char clip[64] = {0};
    ASSERT_TRUE(get_clipboard_text(clip, sizeof(clip)));
    EXPECT_STREQ(clip, "hello worl");
    command_char('z');
    EXPECT_EQ(text(), "hello worl");
    EXPECT_TRUE(box->has_selection());

    // A pasted text keeps only what the filter accepts, in order, and no line breaks.
    box->set_buffer("");
    box->filter = text_edit_number_filter;
    set_clipboard_text("a1b2\nc3.5");
    command_char('v');
    EXPECT_EQ(text(), "123.5");
    type("x-");
    EXPECT_EQ(text(), "123.5-");

    struct CASE
    {
        WM_TEXT_EDIT_FILTER filter;
        INT_U16 c;
        INT_U8 accepted;
    };
    const CASE cases[] = {{text_edit_number_filter, '7', 1},
                          {text_edit_number_filter, 'e', 0},
                          {text_edit_name_without_space_filter, ' ', 0},
                          {text_edit_name_with_space_filter, ' ', 1},
                          {text_edit_name_with_space_filter, '1', 0},
                          {text_edit_name_with_space_and_numbers_filter, '1', 1},
                          {text_edit_filename_filter, '_', 1},
                          {text_edit_filename_filter, '/', 0},
                          {text_edit_filename_filter, '~', 1},
                          {text_edit_filename_filter, '*', 0},
                          {text_edit_filename_filter, 0x3B1, 0}};
    for (const CASE& c : cases)
        EXPECT_EQ(c.filter(c.c) ? 1 : 0, c.accepted) << c.c;
}

TEST_F(TextEdit, ReturnFiresOnceReleased)
{
    box->take_focus();
    host_input_set_key_down(KEY_RETURN, 1);
    key(KEY_RETURN);
    EXPECT_EQ(calls.count, 0);
    frame(*box);
    EXPECT_EQ(calls.count, 0);
    host_input_set_key_down(KEY_RETURN, 0);
    frame(*box);
    EXPECT_EQ(calls.count, 1);
    EXPECT_EQ(calls.return_pressed, 1);
    EXPECT_EQ(box->return_pressed, 0);
}

TEST_F(TextEdit, WideCharactersCountAsOne)
{
    // "a", alpha, beta, "b": four characters in an escaped run.
    const std::string wide = std::string("a\x01,03B1,03B2\x01") + "b";
    box->set_buffer_len(4);
    box->set_buffer(wide.c_str());
    EXPECT_EQ(box->get_length(), 4);
    EXPECT_EQ(box->caret, 4);
    box->take_focus();
    key(KEY_LEFT);
    key(KEY_LEFT);
    type("\b"); // deletes alpha, the run stays well formed
    EXPECT_EQ(text_to_utf8(box->text.text), "a\xCE\xB2"
                                            "b");
    EXPECT_EQ(box->get_length(), 3);
    EXPECT_EQ(box->caret, 1);
    type("c");
    type("d"); // the limit counts characters
    EXPECT_EQ(text_to_utf8(box->text.text), "ac\xCE\xB2"
                                            "b");
    // A longer text is cut after whole characters.
    box->set_buffer_len(2);
    EXPECT_EQ(box->get_length(), 2);
    draw(*box);
}

TEST_F(TextEdit, PasswordAndPlaceholderLooks)
{
    WM_STYLE_SET look;
    look.ssef = ssef_te_password;
    look.fg_colour = COLOUR_BLACK;
    look.bg_colour = COLOUR_WHITE;
    WM_TEXT_EDIT secret(10, 60, 100, 20, "abcde", look, nullptr, nullptr, nullptr);
    EXPECT_TRUE(secret.edit_flags & te_password);
    secret.take_focus();
    EXPECT_TRUE(secret.has_selection());
    frame(secret);
    EXPECT_FALSE(secret.has_selection()); // never survives a frame
    KEYBOARD::code = KEY_HOME;
    frame(secret);
    EXPECT_EQ(secret.caret, 5); // moving keys do nothing
    draw(secret);
    // Five stars drawn: the text area holds dark pixels.
    int dark = 0;
    for (INT_S16 px = 12; px < 100; ++px)
        for (INT_S16 py = 62; py < 60 + secret.height - 2; ++py)
            if (wm_test::pixel(px, py).colour == COLOUR_BLACK.colour)
                ++dark;
    EXPECT_GT(dark, 5);

    WM_TEXT_EDIT::default_placeholder_text = "type here";
    WM_TEXT_EDIT empty(10, 100, 100, 20, "", COLOUR_BLACK, COLOUR_WHITE, -1, -1, -1, 2, 2, 2, 2,
                       nullptr, nullptr, nullptr);
    EXPECT_STREQ(empty.placeholder_text.text, "type here");
    // The placeholder, like disabled text, is faded yet readable: its darkest pixel reaches a
    // contrast of 4.5:1 on the white field.
    empty.enabled = 0;
    draw(empty);
    FLOAT_64 best = 1.0;
    for (INT_S16 px = 12; px < 100; ++px)
        for (INT_S16 py = 102; py < 100 + empty.height - 2; ++py)
        {
            const FLOAT_64 c = COLOUR::contrast_ratio(wm_test::pixel(px, py), COLOUR_WHITE);
            best = c > best ? c : best;
        }
    EXPECT_GE(best, 4.5);
    EXPECT_LT(best, 21.0); // fainter than the black text
    WM_TEXT_EDIT::default_placeholder_text = "";
}

// The text prompt: layout, Return answering like OK, and the answer protocol.
struct ANSWER
{
    int calls = 0;
    void* result = (void*)-1;
};

WM_MESG on_prompt(WM_SCREEN_OBJECT*, void* data, void* result)
{
    ANSWER* answer = static_cast<ANSWER*>(data);
    ++answer->calls;
    answer->result = result;
    return WM_MESG_NONE;
}

TEST_F(TextEdit, PromptAnswersWithOkCancelAndReturn)
{
    ANSWER answer;
    WM_TEXT_EDIT_DIALOG prompt(-1, -1, 1, on_prompt, &answer, nullptr, nullptr, nullptr, 20);
    EXPECT_TRUE(prompt.object_type & WM_OBJECT_TYPE_TEXT_EDIT_DIALOG);
    ASSERT_NE(prompt.ok_button, nullptr);
    EXPECT_STREQ(prompt.ok_button->text, "OK");
    EXPECT_STREQ(prompt.cancel_button->text, "Cancel");
    EXPECT_STREQ(prompt.prompt_label->get_string(), "Enter Text");
    // The window is 200 x 150: the default 450 x 180 is cut to it.
    EXPECT_EQ(prompt.width, 200);
    EXPECT_EQ(prompt.height, 150);
    // Cancel sits m pixels left of OK.
    const INT_S16 m = (INT_S16)(prompt.ok_button->height / 2);
    EXPECT_EQ(prompt.ok_button->x - (prompt.cancel_button->x + prompt.cancel_button->width), m);

    WM_TEXT_EDIT_DIALOG::handle_callback(prompt.cancel_button, (void*)2, &prompt);
    EXPECT_EQ(answer.result, (void*)0);
    EXPECT_EQ(prompt.user_data2, (void*)0);
    prompt.text_edit->take_focus();
    for (const char* c = "new"; *c; ++c)
    {
        KEYBOARD::process_text_char((INT_U8)*c);
        frame(prompt);
    }
    EXPECT_EQ(answer.calls, 1); // editing alone calls nothing
    host_input_set_key_down(KEY_RETURN, 1);
    KEYBOARD::code = KEY_RETURN;
    frame(prompt);
    host_input_set_key_down(KEY_RETURN, 0);
    frame(prompt);
    EXPECT_EQ(answer.calls, 2);
    EXPECT_EQ(answer.result, (void*)1);
    EXPECT_STREQ(prompt.text_edit->text.text, "new");
    EXPECT_TRUE(prompt.visible); // the owner closes it

    // Three lines of message: the area is three font heights and one pixel, wrapped text.
    WM_STYLE_SET edit;
    WM_TEXT_EDIT_DIALOG three(-1, -1, 190, 140, 3, edit, 1, on_prompt, &answer, "Yes", "No",
                              "Title", 8);
    EXPECT_EQ(three.lines, 3);
    EXPECT_EQ(three.prompt_label->height, 3 * WM_SCREEN_OBJECT::surface->font_y_sz + 1);
    EXPECT_TRUE(three.prompt_label->flags & sf_wrap_text);
    EXPECT_STREQ(three.ok_button->text, "Yes");
    EXPECT_EQ(three.text_edit->max_len, 8);
    EXPECT_STREQ(three.get_title(), "Title");
}

} // namespace
