// The drop-down list in its three forms: the selection limits, quiet and reported selection,
// choosing a line in the popup, wheel steps over the closed box, the readout cut, lines added
// later and separators.
#include "widgets_test_util.h"

#include <memory>
#include <string>

#include "input.h"
#include "test_switches.h"
#include "text_form.h"
#include "wm_button.h"
#include "wm_floating_menu.h"
#include "wm_list_box.h"

#include "compound_test_util.h"
#include "wm_dialog.h"

using widgets_test::pointer;

namespace {

// Passed as the box's callback with the address of the fixture's counter as data, so the counter
// rises by one for each call, whichever line was chosen. Returning WM_MESG_NONE asks nothing more
// of the caller.
WM_MESG count_report(WM_SCREEN_OBJECT*, void* data, void*)
{
    ++*static_cast<int*>(data);
    return WM_MESG_NONE;
}

// Boxes are built by make(), handed to root, and driven frame by frame through step(). The counter
// and the line texts are members, so they outlive a box that still points at them while a test
// runs.
class ListBox : public widgets_test::WIDGET_FIXTURE
{
protected:
    WM_MANAGER root;
    WM_STYLE_SET style;
    int reports = 0;
    char a[6] = "Alpha", b[5] = "Beta", c[6] = "Gamma";
    // The constructors take an array of writable char pointers, hence the char arrays instead of
    // literals. A test may swap an entry before it calls make() to show another text.
    char* lines[3] = {a, b, c};

    void SetUp() override
    {
        widgets_test::WIDGET_FIXTURE::SetUp();
        WM_DIALOG::init_style_sets();
    }
    void TearDown() override
    {
        // Root is emptied before the base fixture is torn down, so no box outlasts the set-up it
        // was built under.
        root.clear_objects(0, 0, 1);
        widgets_test::WIDGET_FIXTURE::TearDown();
    }
    void step(INT_U32 ms = 20) { widgets_test::modal_frame(root, ms); }
    // Form 0: style sets with scroll-row styles, 1: the grid's form, 2: explicit colours.
    WM_LIST_BOX* make(int form, INT_S16 selected, INT_S16 x1 = 10, INT_S16 x2 = 109)
    {
        // The three constructors differ only in their style or colour arguments. Position, lines,
        // selection, callback and counter are the same, so a test can loop over the forms and
        // expect equal results.
        WM_LIST_BOX* box = nullptr;
        if (form == 0)
            box = new WM_LIST_BOX(x1, 10, x2, 29, 0, 3, lines, selected, style, style, style,
                                  nullptr, nullptr, nullptr, nullptr, count_report, &reports,
                                  nullptr, nullptr);
        else if (form == 1)
            box = new WM_LIST_BOX(x1, 10, x2, 29, 0, 3, lines, selected, style, style, style, style,
                                  nullptr, count_report, &reports, nullptr, nullptr, nullptr);
        else
            box = new WM_LIST_BOX(x1, 10, x2, 29, 0, 3, lines, selected, COLOUR(0xFF404040u),
                                  COLOUR_WHITE, COLOUR_BLUE, 1, count_report, &reports, nullptr,
                                  nullptr);
        root.add_object(box, 0);
        return box;
    }
};

TEST_F(ListBox, EveryFormClampsTheInitialSelectionAndDoesNotReportIt)
{
    struct CASE
    {
        INT_S16 selected, expected;
        const char* text;
    } cases[] = {{-4, 0, "Alpha"}, {1, 1, "Beta"}, {2, 2, "Gamma"}, {9, 2, "Gamma"}};
    for (int form = 0; form < 3; ++form)
        for (const CASE& k : cases)
        {
            // The counter belongs to the fixture, not to the box, so it is cleared for each of the
            // twelve combinations.
            reports = 0;
            WM_LIST_BOX* box = make(form, k.selected);
            EXPECT_TRUE(box->object_type & WM_OBJECT_TYPE_LIST_BOX);
            EXPECT_EQ(box->current_selection, k.expected) << form << " " << k.selected;
            EXPECT_STREQ(box->text, k.text);
            // Lines given as a plain array carry their own index as data: with 9 asked for and
            // three lines, the selection is 2 and the data is (void*)2.
            EXPECT_EQ(box->current_data, (void*)(intptr_t)k.expected);
            // Reports are made by the monitor, not by the constructor, so a frame must pass before
            // the zero count means anything. The same frame brings reported_selection level with
            // the selection.
            step();
            EXPECT_EQ(reports, 0);
            EXPECT_EQ(box->reported_selection, k.expected);
            // The next box is built at the same position, so this one has to leave root first.
            root.remove_object(box, 1, 0);
        }
}

TEST_F(ListBox, ExplicitColourFaceAndDefaultEffects)
{
    WM_LIST_BOX* box = make(2, 0);
    // Compared for equality rather than tested bit by bit, so an additional default flag also
    // fails here.
    EXPECT_EQ(box->flags, (INT_U32)(bf_left_justify_text | bf_down_arrow));
    EXPECT_EQ(box->menu_type, MENU_TYPE_BELOW);
    ASSERT_NE(box->popup, nullptr);
    EXPECT_EQ(box->popup->effect_info.flags, WM_LIST_BOX::default_list_box_effect_info.flags);
    // The defaults are a static member shared by all list boxes, so code that changes them for one
    // box changes what this test and later boxes see.
    EXPECT_EQ(WM_LIST_BOX::default_list_box_effect_info.flags, 0x0060);
    EXPECT_EQ(WM_LIST_BOX::default_list_box_effect_info.open_delay, 100u);
    EXPECT_EQ(WM_LIST_BOX::default_list_box_effect_info.display_delay, 200u);
    EXPECT_EQ(WM_LIST_BOX::default_list_box_effect_info.dragging_alpha, 0xE0);
}

TEST_F(ListBox, SetSelectionLimitsQuietAndReported)
{
    WM_LIST_BOX* box = make(0, 0);
    step();
    struct CASE
    {
        INT_S16 index;
        INT_U8 quiet;
        INT_S16 expected;
        // The counts are running totals, and each row starts from the selection the row before it
        // left: 0, then 2, 0, 0, 1, 2.
        int reports;
    } cases[] = {
        {5, 1, 2, 0},  // beyond the end: the last line, quietly
        {-3, 0, 0, 1}, // below 0: line 0, reported
        {0, 0, 0, 1},  // unchanged: nothing
        {1, 1, 1, 1},  // quiet
        {2, 0, 2, 2},  // the next change is reported again
    };
    for (const CASE& k : cases)
    {
        box->set_current_selection(k.index, k.quiet);
        step();
        EXPECT_EQ(box->current_selection, k.expected) << k.index;
        EXPECT_EQ(reports, k.reports) << k.index;
    }
    // The search is by data, which for these lines equals the index. The selection goes from 2 to
    // 1 and raises the count from 2 to 3.
    box->set_selection_from_data((void*)1, 0);
    step();
    EXPECT_EQ(box->current_selection, 1);
    EXPECT_EQ(reports, 3);
    // Data that no line carries leaves the selection alone; it is not limited to the nearest line
    // as an index would be.
    box->set_selection_from_data((void*)77, 0);
    step();
    EXPECT_EQ(box->current_selection, 1);
    EXPECT_EQ(reports, 3);
}

TEST_F(ListBox, ChoosingALineInThePopupReportsOnceAndTheSameLineNothing)
{
    WM_LIST_BOX* box = make(2, 0);
    step();
    // One full choice: a click on the closed box, a wait, a click on the line, and another wait. A
    // failed ASSERT inside the lambda leaves only the lambda, so the checks after the call still
    // run.
    auto choose = [&](INT_S16 line) {
        pointer(20, 20, 1);
        step();
        pointer(20, 20, 0);
        step();
        ASSERT_TRUE(box->popup_open);
        // Twenty frames of 20 ms let 400 ms go by, so the popup has time to open before its line
        // is clicked.
        for (int i = 0; i < 20; ++i)
            step();
        WM_BUTTON* item = box->popup->get_button(line);
        ASSERT_NE(item, nullptr);
        // The item's position is read only now, with the popup open, because the popup decides
        // where its items lie.
        const INT_S16 ix = (INT_S16)(item->x + 3), iy = (INT_S16)(item->y + item->height / 2);
        pointer(ix, iy, 1);
        step();
        pointer(ix, iy, 0);
        step();
        // The popup gets the same time to close; otherwise the next choose() would begin its click
        // with the popup still up.
        for (int i = 0; i < 20; ++i)
            step();
    };
    choose(2);
    EXPECT_EQ(box->current_selection, 2);
    EXPECT_STREQ(box->text, "Gamma");
    EXPECT_EQ(reports, 1);
    choose(2);
    EXPECT_EQ(reports, 1);
    choose(1);
    EXPECT_EQ(box->current_selection, 1);
}

TEST_F(ListBox, WheelStepsOverTheClosedBoxAndDropsMovementMadeElsewhere)
{
    WM_LIST_BOX* box = make(0, 2);
    pointer(150, 100, 0);
    step();
    // The movement waits in a static counter until something takes it, which is how turning the
    // wheel elsewhere could reach the box later.
    MOUSE::wheel_pos = 3; // turned outside the box
    step();
    struct CASE
    {
        INT_S32 wheel;
        INT_S16 expected;
        int reports;
    } cases[] = {
        {0, 2, 0}, // entering drops the earlier movement
        {1, 1, 1}, // away from the user: toward the first line
        {5, 0, 2}, // clamped at the first line
        {1, 0, 2}, // already there: nothing
        {-1, 1, 3}, {-9, 2, 4},
    };
    for (const CASE& k : cases)
    {
        // A zero in the table means "leave the counter as it is". Writing 0 would wipe the 3
        // turned outside, and the first row would no longer show that entering drops it.
        if (k.wheel)
            MOUSE::wheel_pos = k.wheel;
        pointer(20, 20, 0);
        step();
        EXPECT_EQ(box->current_selection, k.expected) << k.wheel;
        EXPECT_EQ(reports, k.reports) << k.wheel;
        // The movement is used up even when the selection is already at its limit; left in the
        // counter, it would act again in the next frame.
        EXPECT_EQ(MOUSE::wheel_pos, 0);
    }
}

TEST_F(ListBox, ReadoutIsCutAtTheEndWithoutAnEllipsis)
{
    char wide[] = "A line far too wide for the small box it is shown in";
    lines[1] = wide;
    struct CASE
    {
        INT_S16 x2;
        bool whole;
    } cases[] = {{399, true}, {79, false}, {12, false}};
    for (const CASE& k : cases)
    {
        WM_LIST_BOX* box = make(0, 1, 10, k.x2);
        const std::string shown = box->text;
        if (k.whole)
        {
            EXPECT_EQ(shown, wide);
        }
        else
        {
            EXPECT_LT(shown.size(), std::string(wide).size());
            // Equal to zero only if the readout is an exact start of the line, so a changed or
            // added character at the cut fails.
            EXPECT_EQ(std::string(wide).compare(0, shown.size(), shown), 0);
            EXPECT_EQ(shown.find("..."), std::string::npos);
        }
        if (k.x2 == 12)
        {
            EXPECT_EQ(shown, "");
        }
        // A wider box re-cuts the readout on the next monitor.
        box->resize(390, box->height, 1);
        // The resize alone is not enough: the text is cut anew in the monitor. This is no change
        // of selection, so the count stays 0.
        step();
        EXPECT_STREQ(box->text, wide);
        EXPECT_EQ(reports, 0);
        root.remove_object(box, 1, 0);
    }
}

// Wide characters are cut whole: the readout is always a complete text in the internal form, the
// longest start of the line that fits.
TEST_F(ListBox, ReadoutIsCutByCharacter)
{
    // In the internal form a \x01 opens and closes a run of comma-separated hex codes. A cut at
    // any byte could split a code or lose the closing mark.
    char greek[] = "\x01,03B1,03B2,03B3,03B4,03B5,03B6,03B7,03B8,03B9,03BA,03BB,03BC\x01";
    // The literal is split because a hex escape takes in all hex digits that follow: written
    // together, "\x01" and "cd" would be read as one escape.
    char mixed[] = "ab\x01,03B1\x01"
                   "cd\x01,03B2,03B3\x01"
                   "ef\x01,03B4\x01"
                   "ghijklmnop";
    for (char* line : {greek, mixed})
    {
        lines[1] = line;
        const std::string whole = text_to_utf8(line);
        // Forty widths, from 20 to 137 in steps of 3, move the cut through different places inside
        // and between the runs.
        for (INT_S16 x2 = 20; x2 < 140; x2 += 3)
        {
            WM_LIST_BOX* box = make(0, 1, 10, x2);
            const std::string shown = box->text;
            const std::string shown_utf8 = text_to_utf8(shown.c_str());
            // Converting to UTF-8 and back must give the same bytes, which a readout with a broken
            // run would not.
            EXPECT_EQ(text_from_utf8(shown_utf8.c_str()), shown) << x2;
            // Compared as UTF-8 because a cut run gets its own closing mark: two letters of the
            // Greek line read "\x01,03B1,03B2\x01", which is not a byte-for-byte start of the
            // line.
            EXPECT_EQ(whole.compare(0, shown_utf8.size(), shown_utf8), 0) << x2;
            root.remove_object(box, 1, 0);
        }
    }
}

TEST_F(ListBox, AddedLinesSeparatorsAndSubmenus)
{
    WM_LIST_BOX* box =
        new WM_LIST_BOX(10, 10, 109, 29, 0, 0, nullptr, 0, style, style, style, nullptr, nullptr,
                        nullptr, nullptr, count_report, &reports, nullptr, nullptr);
    root.add_object(box, 0);
    EXPECT_EQ(box->current_selection, -1);
    EXPECT_STREQ(box->text, "");
    box->set_current_selection(0, 0); // no lines: nothing
    EXPECT_EQ(box->current_selection, -1);
    // A null text is refused and adds nothing; the count of 5 below relies on that.
    EXPECT_EQ(box->add_line(nullptr, nullptr, 0, 0, 0), nullptr);
    ASSERT_NE(box->add_line("One", (void*)40, 0, 1, 0), nullptr);
    ASSERT_NE(box->add_line("Two", nullptr, 0, 0, 1), nullptr);  // separator: index 2
    ASSERT_NE(box->add_line("More", nullptr, 1, 0, 1), nullptr); // submenu after separator
    // Separators take an index of their own: One is 0, a separator 1, Two 2, a separator 3 and the
    // submenu More 4.
    EXPECT_EQ(box->line_count, 5);
    ASSERT_NE(box->popup->get_button(2), nullptr);
    EXPECT_STREQ(box->popup->get_button(2)->text, "Two");
    // The item keeps its line index, separators included, in user_data2.
    EXPECT_EQ(box->popup->get_button(2)->user_data2, (void*)2);
    EXPECT_NE(box->popup->get_menu(4), nullptr);
    box->set_selection_from_data((void*)40, 1);
    EXPECT_EQ(box->current_selection, 0);
    EXPECT_EQ(box->current_data, (void*)40);
    EXPECT_STREQ(box->text, "One");
    // The separator's own index holds no line: the readout is emptied.
    box->set_current_selection(1, 1);
    EXPECT_STREQ(box->text, "");
    box->set_current_selection(2, 1);
    EXPECT_STREQ(box->text, "Two");

    // A line added at the index of the current selection shows at once.
    box->current_selection = 5;
    ASSERT_NE(box->add_line("Six", nullptr, 0, 0, 0), nullptr);
    EXPECT_STREQ(box->text, "Six");
}

} // namespace

// The exact limits of the selection and the quiet setter, case by case.
namespace pins {

WM_MESG count_report(WM_SCREEN_OBJECT*, void* data, void*)
{
    ++*static_cast<int*>(data);
    return WM_MESG_NONE;
}

// Uses the form with four style sets throughout, and lets a test choose the line count, so an
// empty box can be built too.
class ListBoxPins : public widgets_test::WIDGET_FIXTURE
{
protected:
    WM_MANAGER root;
    WM_STYLE_SET style;
    char alpha[6] = "Alpha", beta[5] = "Beta", gamma[6] = "Gamma";
    char* lines[3] = {alpha, beta, gamma};
    int reports = 0;

    void SetUp() override
    {
        widgets_test::WIDGET_FIXTURE::SetUp();
        WM_DIALOG::init_style_sets();
        KEYBOARD::set_buffer_sz(10);
        KEYBOARD::buffer_index = -1;
        // Pointer state is static and may be left over from another test; parked here it lies
        // outside the box, which spans 10 to 129 by 10 to 29.
        pointer(190, 140, 0);
    }
    void TearDown() override
    {
        root.clear_objects(0, 0, 1);
        widgets_test::WIDGET_FIXTURE::TearDown();
    }
    // A box of the given lines (not owned by the root), added to the root.
    WM_LIST_BOX* make(INT_S16 count, INT_S16 selected)
    {
        WM_LIST_BOX* box =
            new WM_LIST_BOX(10, 10, 129, 29, 0, count, lines, selected, style, style, style, style,
                            nullptr, count_report, &reports, nullptr, nullptr, nullptr);
        root.add_object(box, 0);
        return box;
    }
    void step() { widgets_test::modal_frame(root); }
};

TEST_F(ListBoxPins, SelectionStaysWithinTheLines)
{
    const struct
    {
        INT_S16 selected, expected;
    } built[] = {{-5, 0}, {-1, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 2}, {99, 2}};
    // The values sit on both sides of each limit: -1 and 0 at the lower end, 2 and 3 at the upper.
    for (const auto& c : built)
    {
        WM_LIST_BOX* box = make(3, c.selected);
        EXPECT_EQ(box->current_selection, c.expected) << c.selected;
        EXPECT_STREQ(box->text, lines[c.expected]) << c.selected;
        EXPECT_EQ(box->report_change, 0) << c.selected;
        step();
        EXPECT_EQ(reports, 0) << "the initial selection is not reported";
        root.clear_objects(0, 0, 1);
    }

    WM_LIST_BOX* box = make(3, 1);
    const struct
    {
        INT_S16 index, expected;
    } set[] = {{-1, 0}, {-300, 0}, {2, 2}, {3, 2}, {0x7FFF, 2}, {1, 1}};
    for (const auto& c : set)
    {
        box->set_current_selection(c.index, 1);
        EXPECT_EQ(box->current_selection, c.expected) << c.index;
        EXPECT_EQ(box->current_data, (void*)(intptr_t)c.expected) << c.index;
        EXPECT_STREQ(box->text, lines[c.expected]) << c.index;
    }

    // Without lines there is nothing to select.
    WM_LIST_BOX* empty = make(0, 0);
    EXPECT_EQ(empty->current_selection, -1);
    // The quiet flag is clear, so a change would have been reported; neither the selection nor
    // report_change moves.
    empty->set_current_selection(1, 0);
    EXPECT_EQ(empty->current_selection, -1);
    EXPECT_EQ(empty->report_change, 0);
    step();
    EXPECT_EQ(reports, 0);
}

TEST_F(ListBoxPins, QuietChangesShowButAreNotReported)
{
    WM_LIST_BOX* box = make(3, 0);
    step();

    box->set_current_selection(2, 1);
    EXPECT_STREQ(box->text, "Gamma");
    EXPECT_EQ(box->report_change, 0);
    step();
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(box->reported_selection, 2); // passed over silently

    // The same index again changes nothing, quiet or not.
    box->set_current_selection(2, 0);
    // Only a real change raises report_change, so a loud call cannot bring back the report that
    // the quiet one passed over.
    EXPECT_EQ(box->report_change, 0);
    step();
    EXPECT_EQ(reports, 0);

    // A change made with the quiet flag clear is reported once, on the next monitor.
    box->set_current_selection(1, 0);
    EXPECT_EQ(box->report_change, 1);
    // The setter only marks the change; the callback waits for the monitor in the next step().
    EXPECT_EQ(reports, 0);
    step();
    EXPECT_EQ(reports, 1);
    step();
    EXPECT_EQ(reports, 1);

    // A quiet change after it is again silent; the next change by the user is reported.
    box->set_selection_from_data((void*)0, 1);
    EXPECT_EQ(box->current_selection, 0);
    step();
    EXPECT_EQ(reports, 1);
    // The pointer must be over the box for one frame before the wheel turns, since movement
    // present on entry is dropped.
    pointer(20, 20, 0);
    step();
    MOUSE::wheel_pos = -2; // toward the user: two lines on
    step();
    EXPECT_EQ(box->current_selection, 2);
    // Two lines in one frame, from 0 to 2, make a single report.
    EXPECT_EQ(reports, 2);
    pointer(190, 140, 0);
}

} // namespace pins
