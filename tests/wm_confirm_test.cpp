// The confirmation dialog: sizes and button rows of its four shapes, answers by pointer, by
// Return and by Escape, message text, the blocking form answered by a button or ended by closing
// the window, a reference screenshot; and the About box, closed by its keys.
#include "widgets_test_util.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "input.h"
#include "os_services.h"
#include "test_switches.h"
#include "velk_main.h"
#include "wm_about.h"
#include "wm_button.h"
#include "wm_confirm.h"
#include "wm_image.h"
#include "wm_text_win.h"

#include "compound_test_util.h"

using widgets_test::frame;
using widgets_test::pointer;

namespace {

class Confirm : public widgets_test::WIDGET_FIXTURE
{
protected:
    void SetUp() override
    {
        widgets_test::WIDGET_FIXTURE::SetUp();
        WM_DIALOG::init_style_sets();
    }
};

struct ANSWERS
{
    int count = 0;
    void* last = (void*)-1;
    void* data = nullptr;
};

WM_MESG on_answer(WM_SCREEN_OBJECT*, void* data, void* answer)
{
    ANSWERS* answers = static_cast<ANSWERS*>(data);
    ++answers->count;
    answers->last = answer;
    return WM_MESG_NONE;
}

// Runs frames until the opening effect is over.
void settle(WM_SCREEN_OBJECT& dialog)
{
    for (int i = 0; i < 60; ++i)
        frame(dialog, 20);
}

void click_on(WM_SCREEN_OBJECT& root, WM_SCREEN_OBJECT& target)
{
    const INT_S16 cx = (INT_S16)(target.x + target.width / 2);
    const INT_S16 cy = (INT_S16)(target.y + target.height / 2);
    pointer(cx, cy, 1);
    frame(root);
    pointer(cx, cy, 0);
    frame(root);
}

TEST_F(Confirm, AnswerFormAnsweredByPointerAndReturn)
{
    ANSWERS answers;
    WM_CONFIRM confirm(180, 120, "Quit?", 1, on_answer, &answers, -1, -1, 0, 100, nullptr, nullptr,
                       nullptr, nullptr);
    EXPECT_TRUE(confirm.object_type & WM_OBJECT_TYPE_CONFIRM);
    ASSERT_NE(confirm.button1, nullptr);
    ASSERT_NE(confirm.button2, nullptr);
    EXPECT_EQ(confirm.button3, nullptr);
    EXPECT_STREQ(confirm.button1->text, "Yes");
    EXPECT_STREQ(confirm.button2->text, "No");
    settle(confirm);

    click_on(confirm, *confirm.button2);
    EXPECT_EQ(answers.count, 1);
    EXPECT_EQ(answers.last, (void*)0);
    click_on(confirm, *confirm.button1);
    EXPECT_EQ(answers.count, 2);
    EXPECT_EQ(answers.last, (void*)1);

    // Return on the focused button answers for it once released.
    pointer(0, 0, 0);
    confirm.button1->take_focus();
    host_input_set_key_down(KEY_RETURN, 1);
    frame(confirm);
    host_input_set_key_down(KEY_RETURN, 0);
    frame(confirm);
    EXPECT_EQ(answers.count, 3);
    EXPECT_EQ(answers.last, (void*)1);
}

void tap(WM_SCREEN_OBJECT& root, INT_U32 key)
{
    host_input_set_key_down(key, 1);
    frame(root);
    host_input_set_key_down(key, 0);
    frame(root);
}

// From the keyboard alone, with the focus nowhere in particular: Return answers with the default
// (the first button), Escape with the cancel-like one (No, or the only button).
TEST_F(Confirm, ReturnAnswersWithTheDefaultAndEscapeWithTheCancelButton)
{
    const struct
    {
        INT_U8 close_only;
        INT_U32 key;
        void* answer;
    } cases[] = {{0, KEY_RETURN, (void*)1},
                 {0, KEY_ESCAPE, (void*)0},
                 {1, KEY_RETURN, (void*)1},
                 {1, KEY_ESCAPE, (void*)1}};
    for (const auto& c : cases)
    {
        ANSWERS answers;
        WM_CONFIRM confirm(180, 120, "Quit?", 1, on_answer, &answers, -1, -1, c.close_only, 100,
                           nullptr, nullptr, nullptr, nullptr);
        settle(confirm);
        pointer(0, 0, 0);
        WM_SCREEN_OBJECT::focal_object = nullptr;
        EXPECT_TRUE(confirm.button1->takes_focus_first());
        tap(confirm, c.key);
        EXPECT_EQ(answers.count, 1) << "case " << (&c - cases);
        EXPECT_EQ(answers.last, c.answer) << "case " << (&c - cases);
    }
}

TEST_F(Confirm, ShapesSizeTheirRows)
{
    WM_DIALOG probe(0, 0, 100, 100, "t");
    WM_STYLE_SET& S = probe.object_style_set;
    auto gap = [](WM_STYLE_SET& s, INT_S16 g) {
        return g == -1 ? WM_SCREEN_OBJECT::get_shading_type_size(s.shading_type) : g;
    };
    const INT_S16 fy = S.font_y_sz == -1 ? WM_SCREEN_OBJECT::surface->font_y_sz : S.font_y_sz;
    const INT_S16 bh = (INT_S16)(gap(S, S.border_top_gap) + gap(S, S.border_bottom_gap) + fy);

    // Three buttons: the height follows the title and four button heights.
    WM_CONFIRM three(100, 500, "Three", "One", "Two", "Three", 1, nullptr, nullptr, nullptr,
                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 3, 10, nullptr,
                     nullptr, nullptr, nullptr);
    WM_STYLE_SET& D = three.dialog_style_set;
    EXPECT_EQ(three.height,
              three.get_title_height() + D.border_bottom_gap + D.cell_bottom_gap + 4 * bh);
    EXPECT_GE(three.width, 150 + 20 + 2 * (gap(D, D.border_left_gap) + gap(D, D.border_right_gap)));
    const INT_S16 cw = (INT_S16)(three.width - D.border_left_gap - D.border_right_gap -
                                 D.cell_left_gap - D.cell_right_gap);
    const INT_S16 left = three.content->x;
    EXPECT_EQ(three.button3->x - left, 10);
    EXPECT_EQ(three.button2->x + three.button2->width - 1 - left, cw - 11);
    EXPECT_EQ(three.button2->x - (three.button1->x + three.button1->width - 1),
              gap(S, S.border_left_gap) + gap(S, S.border_right_gap));

    // Two buttons: three equal gaps; one button: centred.
    WM_CONFIRM two(190, 100, "Two", "A", "B", 1, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, 0, 0, 0, 10, nullptr, nullptr, nullptr, nullptr);
    const INT_S16 cw2 = (INT_S16)(two.width - D.border_left_gap - D.border_right_gap -
                                  D.cell_left_gap - D.cell_right_gap);
    const INT_S16 bw = (INT_S16)(two.button1->width - 1);
    EXPECT_EQ(two.button1->x - two.content->x, (cw2 - 2 * bw) / 3);
    WM_CONFIRM one(190, 100, "One", "A", "B", 1, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, 0, 0, 1, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(one.button2, nullptr);
    EXPECT_EQ(one.button1->x - one.content->x, (cw2 - (one.button1->width - 1)) / 2);

    // A title wider than the width widens the answer form and centres it again.
    WM_CONFIRM wide(60, 90, "A rather long title for a small box", 1, nullptr, nullptr, -1, -1, 1,
                    10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_GT(wide.width, 60);
    EXPECT_EQ(wide.height, 90);
    EXPECT_EQ(wide.x, (200 - wide.width) / 2);
    EXPECT_STREQ(wide.button1->text, "Close");

    // Text lines: no message window, so add_text does nothing.
    char line1[] = "First line";
    char line2[] = "Second";
    char* lines[2] = {line1, line2};
    WM_CONFIRM listed(-1, -1, "Lines", lines, 2, 1, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(listed.text_win, nullptr);
    listed.add_text("ignored", COLOUR_INVISIBLE, nullptr);
    FOLDER folder;
    EXPECT_EQ(listed.add_text_file(folder, "missing.txt"), 0);
}

TEST_F(Confirm, MessageTextAndCloseButton)
{
    WM_CONFIRM confirm(180, 120, "Note", 1, nullptr, nullptr, -1, -1, 1, 100, nullptr, nullptr,
                       nullptr, nullptr);
    ASSERT_NE(confirm.text_win, nullptr);
    EXPECT_EQ(confirm.text_win->show_from_top, 1);
    EXPECT_EQ(confirm.text_win->flags, twf_left_justify_text | twf_top_align_text);
    confirm.add_text("Hello", COLOUR_INVISIBLE, nullptr);
    ASSERT_EQ(confirm.text_win->data_count, 1);
    const WM_TEXT_WIN_DATA_LINE& line = confirm.text_win->data_lines[0];
    EXPECT_STREQ(line.tag, "");
    EXPECT_EQ(line.colour.colour, confirm.dialog_style_set.fg_colour.colour);
    confirm.add_text(nullptr, COLOUR_RED, "t");
    EXPECT_EQ(confirm.text_win->data_count, 1);

    WM_BUTTON* button = confirm.button1;
    button->releasing = 0;
    EXPECT_EQ(WM_CONFIRM::close_button_callback(button, nullptr, nullptr), WM_MESG_NONE);
    button->releasing = 1;
    EXPECT_EQ(WM_CONFIRM::close_button_callback(button, nullptr, nullptr), WM_MESG_CLOSE);
}

// A child that plays a script of input, one step per update, while the blocking loop runs.
class SCRIPTED_INPUT : public WM_SCREEN_OBJECT
{
public:
    WM_BUTTON* target = nullptr;
    int step = 0;
    bool close_window = false;

    WM_MESG update(INT_U8 modal_pass) override
    {
        host_advance_fake_clock(20);
        ++step;
        if (close_window)
        {
            if (step == 3)
                process_quit_request(0);
        }
        else if (target && step > 40)
        {
            const INT_S16 cx = (INT_S16)(target->x + target->width / 2);
            const INT_S16 cy = (INT_S16)(target->y + target->height / 2);
            MOUSE::x = cx;
            MOUSE::y = cy;
            MOUSE::buttons = step == 41 ? 1 : 0;
        }
        return WM_SCREEN_OBJECT::update(modal_pass);
    }
};

INT_U8 keep_running(INT_S16)
{
    return 0;
}

TEST_F(Confirm, BlockingConfirmAnswersOrEndsWithTheWindow)
{
    {
        WM_BLOCKING_CONFIRM confirm(180, 120, "Sure?", -1, -1, 0, 10, nullptr);
        EXPECT_EQ(confirm.button1->user_data, &confirm);
        EXPECT_EQ(confirm.button1->user_data2, (void*)1);
        SCRIPTED_INPUT* script = new SCRIPTED_INPUT();
        script->target = confirm.button1;
        confirm.add_object(script, 0);
        EXPECT_EQ(confirm.get_user_reponse(), 1);
    }
    {
        WM_BLOCKING_CONFIRM confirm(180, 120, "Sure?", -1, -1, 0, 10, nullptr);
        SCRIPTED_INPUT* script = new SCRIPTED_INPUT();
        script->target = confirm.button2;
        confirm.add_object(script, 0);
        EXPECT_EQ(confirm.get_user_reponse(), 0);
    }
    {
        // Closing the window ends the wait with "No"; the application's handler still hears it.
        WM_BLOCKING_CONFIRM confirm(180, 120, "Sure?", -1, -1, 0, 10, nullptr);
        SCRIPTED_INPUT* script = new SCRIPTED_INPUT();
        script->close_window = true;
        confirm.add_object(script, 0);
        set_window_close_handler(keep_running);
        EXPECT_EQ(confirm.get_user_reponse(), 0);
        EXPECT_EQ(window_close_handler, keep_running);
        EXPECT_EQ(window_aborted, 0);
        set_window_close_handler(nullptr);
    }
    {
        // A stop request while it waits ends the wait with "No" (in a child: the request stays
        // for the rest of the process). A wait that ignored it would be ended by the alarm.
        GTEST_FLAG_SET(death_test_style, "fast");
        auto waits_for_an_answer = [] {
            host_catch_termination_signals();
            alarm(20);
            WM_BLOCKING_CONFIRM confirm(180, 120, "Sure?", -1, -1, 0, 10, nullptr);
            raise(SIGTERM);
            const INT_U8 answer = confirm.get_user_reponse();
            _exit(answer == 0 && is_termination_requested() ? 0 : 1);
        };
        EXPECT_EXIT(waits_for_an_answer(), ::testing::ExitedWithCode(0), "");
    }
}

TEST_F(Confirm, Screenshot)
{
    WM_CONFIRM confirm(180, 110, "Confirm", 1, nullptr, nullptr, -1, -1, 0, 100, nullptr, nullptr,
                       nullptr, nullptr);
    confirm.add_text("Do you really want to quit the installation?", COLOUR_INVISIBLE, nullptr);
    // The first drawing starts the opening fade; the second shows the settled dialog.
    compound_test::draw_tree(confirm);
    settle(confirm);
    get_back_buffer(0)->clear(COLOUR_BLACK, 1);
    compound_test::draw_tree(confirm);
    // The title bar, inside the dialog's bevel, in the title's red.
    EXPECT_EQ(widgets_test::count_colour((INT_S16)(confirm.x + 2), (INT_S16)(confirm.y + 3),
                                         (INT_S16)(confirm.x + 10), (INT_S16)(confirm.y + 12),
                                         COLOUR(0xFFFF0000u)),
              9 * 10);
    compound_test::expect_screenshot("confirm", confirm.x, confirm.y, confirm.width,
                                     confirm.height);
}

TEST_F(Confirm, AboutBoxLayoutAndClose)
{
    WM_ABOUT about(-1, -1, -1, -1);
    EXPECT_EQ(about.width, 440);
    EXPECT_EQ(about.height, 320);
    EXPECT_EQ(about.x, (200 - 440) / 2);
    EXPECT_TRUE(about.object_type & WM_OBJECT_TYPE_ABOUT);
    EXPECT_STREQ(about.close_button->text, "Close");
    // A press does nothing; the release closes; the credits click opens nothing by default.
    WM_BUTTON* close = about.close_button;
    close->releasing = 0;
    EXPECT_EQ(WM_ABOUT::about_callback(close, (void*)1, nullptr), WM_MESG_NONE);
    close->releasing = 1;
    EXPECT_EQ(WM_ABOUT::about_callback(close, (void*)1, nullptr), WM_MESG_CLOSE);
    EXPECT_STREQ(WM_ABOUT::maker_web_page, "");
    EXPECT_EQ(WM_ABOUT::about_callback(nullptr, (void*)2, nullptr), WM_MESG_NONE);
    WM_ABOUT::set_maker_web_page(std::string(400, 'x').c_str());
    EXPECT_EQ(std::string(WM_ABOUT::maker_web_page).size(), sizeof(WM_ABOUT::maker_web_page) - 1);
    WM_ABOUT::set_maker_web_page(nullptr);
    EXPECT_STREQ(WM_ABOUT::maker_web_page, "");

    // Its one button takes the focus first, and Escape, Return or Space close it (in a window
    // that holds the whole box).
    EXPECT_TRUE(close->can_have_focus());
    EXPECT_TRUE(close->takes_focus_first());
    close_window(0);
    ASSERT_TRUE(open_window("about", 640, 480, 0, 0));
    WM_SCREEN_OBJECT::surface = get_back_buffer(0);
    for (INT_U32 key : {KEY_ESCAPE, KEY_RETURN, KEY_SPACE})
    {
        WM_ABOUT box(-1, -1, -1, -1);
        box.request_draw(0); // shown, as the modal list shows it
        settle(box);
        ASSERT_TRUE(box.visible);
        pointer(0, 0, 0);
        WM_SCREEN_OBJECT::focal_object = key == KEY_SPACE ? box.close_button : nullptr;
        tap(box, key);
        settle(box);
        EXPECT_FALSE(box.visible) << "key " << key << " did not close it";
        WM_SCREEN_OBJECT::focal_object = nullptr;
    }
}

// The message uses the font of the dialog's objects, not the back buffer's current size.
TEST_F(Confirm, MessageUsesTheObjectStyleFont)
{
    WM_STYLE_SET saved;
    WM_DIALOG::get_default_object_style_set(saved);
    WM_STYLE_SET objects = saved;
    objects.font_x_sz = objects.font_y_sz = 12;
    WM_DIALOG::set_default_object_style_set(objects);
    IMAGE* back = WM_SCREEN_OBJECT::surface;
    back->font_x_sz = back->font_y_sz = 30;
    WM_CONFIRM styled(180, 120, "Note", 1, nullptr, nullptr, -1, -1, 1, 100, nullptr, nullptr,
                      nullptr, nullptr);
    WM_DIALOG::set_default_object_style_set(saved);
    back->font_x_sz = back->font_y_sz = 12;
    ASSERT_NE(styled.text_win, nullptr);
    EXPECT_EQ(styled.text_win->font_x_sz, 12);
    EXPECT_EQ(styled.text_win->font_y_sz, 12);
    EXPECT_EQ(styled.text_win->font_id, back->font_id);
}

// Perceived brightness, 0 to 255.
int brightness(COLOUR c)
{
    return (299 * c.get_red() + 587 * c.get_green() + 114 * c.get_blue()) / 1000;
}

WM_TEXT_WIN* credits_of(WM_ABOUT& about)
{
    // The credits fill the content right of the logo, above the button.
    WM_SCREEN_OBJECT* found = about.content->find_object_at_pos(
        (INT_S16)(about.close_button->x + about.close_button->width),
        (INT_S16)(about.close_button->y - 20));
    return dynamic_cast<WM_TEXT_WIN*>(found);
}

// The credits are readable over what lies behind them, with the default dialog style sets and
// with a skin's dark text on a light body.
TEST_F(Confirm, AboutCreditsContrastWithTheirBackground)
{
    WM_STYLE_SET saved;
    WM_DIALOG::get_default_dialog_style_set(saved);
    WM_STYLE_SET skin = saved;
    skin.fg_colour = COLOUR(0xFF1F3A6Eu);
    skin.bg_colour = COLOUR(0xFFF8F8FFu);
    for (WM_STYLE_SET* dialog_set : {&saved, &skin})
    {
        WM_DIALOG::set_default_dialog_style_set(*dialog_set);
        WM_ABOUT about(0, 0, 200, 150);
        WM_TEXT_WIN* credits = credits_of(about);
        ASSERT_NE(credits, nullptr);
        ASSERT_GE(credits->data_count, 1);
        const COLOUR text = credits->data_lines[0].colour;
        const COLOUR behind =
            credits->bg_colour.is_visible() ? credits->bg_colour : about.dialog_style_set.bg_colour;
        EXPECT_GE(std::abs(brightness(text) - brightness(behind)), 100)
            << std::hex << text.colour << " on " << behind.colour;
        EXPECT_EQ(credits->font_y_sz, about.object_style_set.font_y_sz == -1
                                          ? WM_SCREEN_OBJECT::surface->font_y_sz
                                          : about.object_style_set.font_y_sz);
    }
    WM_DIALOG::set_default_dialog_style_set(saved);
}

TEST_F(Confirm, AboutScreenshot)
{
    WM_ABOUT about(0, 0, 200, 150);
    compound_test::draw_tree(about);
    settle(about);
    get_back_buffer(0)->clear(COLOUR_BLACK, 1);
    compound_test::draw_tree(about);
    compound_test::expect_screenshot("about", 0, 0, 200, 150);
}

} // namespace
