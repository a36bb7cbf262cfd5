// The progress bar dialog: the layout of message and bar, the bar operations at their limits,
// the message and title texts and the draw-at-once mode with an animation.
#include "widgets_test_util.h"

#include "test_switches.h"
#include "wm_animation.h"
#include "wm_progress_bar.h"
#include "wm_progress_bar_dialog.h"
#include "wm_script.h"

namespace {

// Builds progress bar dialogs of one fixed size, changes them through their own calls and reads
// the result from the parts they point at: the title, the message label, the bar and the
// animation. One builder serves the tests, so that a dialog differs at first just in its message
// and in whether it draws at once. Many calls end in a draw flag; with 0 the tests look at stored
// values, with 1 also at what became visible. A test owns its dialog and deletes it at its end.
class ProgressBarDialog : public widgets_test::WIDGET_FIXTURE
{
protected:
    WM_PROGRESS_BAR_DIALOG* make(const char* message, INT_U8 immediate)
    {
        return new WM_PROGRESS_BAR_DIALOG(10, 10, 180, 100, "Working", nullptr, nullptr, nullptr,
                                          nullptr, message, 10, COLOUR(0xFF2080FFu), immediate,
                                          nullptr, 0);
    }
};

TEST_F(ProgressBarDialog, WithoutAMessageTheBarSitsInTheMiddleBand)
{
    WM_PROGRESS_BAR_DIALOG* dialog = make(nullptr, 0);
    EXPECT_TRUE(dialog->object_type & WM_OBJECT_TYPE_PROGRESS_BAR_DIALOG);
    EXPECT_TRUE(dialog->object_type & WM_OBJECT_TYPE_DIALOG);
    EXPECT_EQ(dialog->message, nullptr);
    ASSERT_NE(dialog->bar, nullptr);
    WM_STYLE_SET& body = dialog->dialog_style_set;
    const INT_S16 fh = dialog->object_style_set.font_y_sz != -1
                           ? dialog->object_style_set.font_y_sz
                           : WM_SCREEN_OBJECT::surface->font_y_sz;
    const INT_S16 space = (INT_S16)(dialog->height - dialog->get_title_height() -
                                    body.border_bottom_gap - body.cell_bottom_gap);
    // Both y values share one origin, so their difference is the bar's offset inside the content.
    // With 70 free rows and a 12-row font it would be (70 - 12) / 2 = 29.
    EXPECT_EQ(dialog->bar->y - dialog->content->y, (space - fh) / 2);
    EXPECT_EQ(dialog->bar->max_steps, 10);
    delete dialog;
}

TEST_F(ProgressBarDialog, AMessageStandsAboveTheBar)
{
    WM_PROGRESS_BAR_DIALOG* dialog = make("Copying files", 0);
    ASSERT_NE(dialog->message, nullptr);
    EXPECT_STREQ(dialog->message->get_string(), "Copying files");
    // The label runs from 0 to its height inclusive; the bar starts on its last row.
    EXPECT_EQ(dialog->bar->y - dialog->content->y, dialog->message->height - 1);
    EXPECT_EQ(dialog->set_message("Copying fonts", 0), 1);
    EXPECT_STREQ(dialog->message->get_string(), "Copying fonts");
    // A null text is refused with 0 and the label keeps what it showed; a null title is likewise
    // ignored below.
    EXPECT_EQ(dialog->set_message(nullptr, 0), 0);
    EXPECT_STREQ(dialog->message->get_string(), "Copying fonts");
    dialog->set_title("Installing");
    EXPECT_STREQ(dialog->get_title(), "Installing");
    dialog->set_title(nullptr, 0);
    EXPECT_STREQ(dialog->get_title(), "Installing");
    delete dialog;

    WM_PROGRESS_BAR_DIALOG* plain = make(nullptr, 0);
    EXPECT_EQ(plain->set_message("Ignored", 0), 0);
    delete plain;
}

TEST_F(ProgressBarDialog, BarOperationsStayWithinTheirLimits)
{
    WM_PROGRESS_BAR_DIALOG* dialog = make(nullptr, 0);
    WM_PROGRESS_BAR* bar = dialog->bar;
    const struct
    {
        const char* what;
        void (*operation)(WM_PROGRESS_BAR_DIALOG&);
        INT_S32 start, expected_pos, expected_max;
    } cases[] = {
        {"inc at the maximum", [](WM_PROGRESS_BAR_DIALOG& d) { d.inc_pos(0); }, 10, 10, 10},
        {"inc below it", [](WM_PROGRESS_BAR_DIALOG& d) { d.inc_pos(0); }, 4, 5, 10},
        {"dec at 0", [](WM_PROGRESS_BAR_DIALOG& d) { d.dec_pos(0); }, 0, 0, 10},
        {"dec above it", [](WM_PROGRESS_BAR_DIALOG& d) { d.dec_pos(0); }, 4, 3, 10},
        {"set beyond", [](WM_PROGRESS_BAR_DIALOG& d) { d.set_pos(11, 0); }, 4, 4, 10},
        {"set negative", [](WM_PROGRESS_BAR_DIALOG& d) { d.set_pos(-1, 0); }, 4, 4, 10},
        {"set inside", [](WM_PROGRESS_BAR_DIALOG& d) { d.set_pos(10, 0); }, 4, 10, 10},
        {"negative maximum", [](WM_PROGRESS_BAR_DIALOG& d) { d.set_max_steps(-5, 0); }, 7, 7, 10},
        {"smaller maximum", [](WM_PROGRESS_BAR_DIALOG& d) { d.set_max_steps(5, 0); }, 7, 5, 5},
        {"larger maximum", [](WM_PROGRESS_BAR_DIALOG& d) { d.set_max_steps(20, 0); }, 7, 7, 20},
    };
    for (const auto& c : cases)
    {
        // Written straight into the fields, so no case inherits the maximum of 5 or 20 that an
        // earlier one left. With the maximum cut from 10 to 5, a position of 7 comes down to 5;
        // raising it to 20 leaves the 7 alone.
        bar->max_steps = 10;
        bar->pos = c.start;
        bar->draw_requested = 0;
        c.operation(*dialog);
        EXPECT_EQ(bar->pos, c.expected_pos) << c.what;
        EXPECT_EQ(bar->max_steps, c.expected_max) << c.what;
        // A redraw is requested even when the operation was refused and the position did not move.
        EXPECT_EQ(bar->draw_requested, 1) << c.what;
    }
    dialog->change_colours(COLOUR_BLACK, COLOUR_WHITE, COLOUR(0xFF00FF00u), 0);
    EXPECT_EQ(bar->bg_colour.colour, COLOUR_BLACK.colour);
    EXPECT_EQ(bar->text_colour.colour, COLOUR_WHITE.colour);
    EXPECT_EQ(bar->bar_colour.colour, 0xFF00FF00u);
    dialog->set_custom_bar_string("Almost", 0);
    EXPECT_STREQ(bar->custom_bar_string, "Almost");
    delete dialog;
}

TEST_F(ProgressBarDialog, ImmediateCallsShowAnInvisibleDialogAndStepTheAnimation)
{
    WM_PAGE_MANAGER manager(1, 10);
    WM_PROGRESS_BAR_DIALOG* dialog = make("Unpacking", 1);
    EXPECT_EQ(dialog->visible, 1);
    EXPECT_EQ(dialog->drawn, 1);
    // Two frames of 12 x 12 side by side; the corners of fill_rect are inclusive, so 0 to 11 is
    // the first frame and 12 to 23 the second.
    IMAGE strip;
    strip.reset(24, 12);
    strip.fill_rect(0, 0, 11, 11, COLOUR(0xFFFF0000u), 0);
    strip.fill_rect(12, 0, 23, 11, COLOUR(0xFF00FF00u), 0);
    dialog->add_animation(&strip, 2, 100);
    ASSERT_NE(dialog->animation, nullptr);
    EXPECT_EQ(dialog->animation->immediate, 1);
    EXPECT_EQ(dialog->animation->x, dialog->content->x);
    EXPECT_EQ(dialog->animation->y, dialog->content->y);

    // Cleared by hand, so that the checks after set_pos prove that the immediate call itself shows
    // and draws the dialog again.
    dialog->visible = 0;
    dialog->drawn = 0;
    host_advance_fake_clock(1000);
    dialog->set_pos(3, 1);
    EXPECT_EQ(dialog->visible, 1);
    EXPECT_EQ(dialog->drawn, 1);
    EXPECT_EQ(dialog->bar->pos, 3);
    // Frames count from 1. Ten periods of 100 ms have passed, yet one call makes one step, from
    // frame 1 to 2. After 150 ms more the next step passes the last of the two frames and comes
    // back to 1.
    EXPECT_EQ(dialog->animation->sprite.frame, 2);
    // Within the period the animation stands still.
    dialog->inc_pos(1);
    EXPECT_EQ(dialog->animation->sprite.frame, 2);
    host_advance_fake_clock(150);
    dialog->inc_pos(1);
    EXPECT_EQ(dialog->animation->sprite.frame, 1);
    EXPECT_EQ(dialog->bar->pos, 5);
    delete dialog;
}

// Set up again, the dialog holds one bar and the message it was last given (or none), and the
// parts it points at are the ones in its content.
TEST_F(ProgressBarDialog, SetupAgainReplacesTheParts)
{
    WM_PROGRESS_BAR_DIALOG* dialog = make("First", 0);
    IMAGE strip;
    strip.reset(24, 12);
    dialog->add_animation(&strip, 2, 100);
    // Counts the content's objects that carry a type bit; get_screen_object gives null past the
    // last one, which ends the loop.
    auto count = [&](INT_U32 type) {
        int n = 0;
        for (INT_S16 i = 0; WM_SCREEN_OBJECT* o = dialog->content->get_screen_object(i); ++i)
            n += (o->object_type & type) != 0;
        return n;
    };
    // Compares addresses and reads nothing through part, so it can also be asked about a pointer
    // whose object is gone.
    auto holds = [&](WM_SCREEN_OBJECT* part) {
        for (INT_S16 i = 0; WM_SCREEN_OBJECT* o = dialog->content->get_screen_object(i); ++i)
            if (o == part)
                return true;
        return false;
    };
    dialog->setup("Second", 20, COLOUR(0xFF2080FFu), 0, nullptr, 0);
    EXPECT_EQ(count(WM_OBJECT_TYPE_PROGRESS_BAR), 1);
    EXPECT_EQ(count(WM_OBJECT_TYPE_SCRIPT), 1);
    EXPECT_EQ(count(WM_OBJECT_TYPE_ANIMATION), 0);
    ASSERT_NE(dialog->message, nullptr);
    EXPECT_TRUE(holds(dialog->message));
    EXPECT_TRUE(holds(dialog->bar));
    EXPECT_STREQ(dialog->message->get_string(), "Second");
    EXPECT_EQ(dialog->bar->max_steps, 20);
    // A set-up without a message must leave the message pointer null: set_message then refuses
    // instead of writing to the label that was replaced.
    dialog->setup(nullptr, 5, COLOUR(0xFF2080FFu), 0, nullptr, 0);
    EXPECT_EQ(dialog->message, nullptr);
    EXPECT_EQ(dialog->set_message("Ignored", 0), 0);
    EXPECT_EQ(count(WM_OBJECT_TYPE_PROGRESS_BAR), 1);
    EXPECT_EQ(count(WM_OBJECT_TYPE_SCRIPT), 0);
    delete dialog;
}

} // namespace
