// The drop-down list: the limits of its selection (at construction and when set) and the quiet
// setter, whose change shows at once but is never reported.
#include "widgets_test_util.h"

#include <string>

#include "input.h"
#include "wm_dialog.h"
#include "wm_list_box.h"

#include "compound_test_util.h"

using widgets_test::pointer;

namespace {

WM_MESG count_report(WM_SCREEN_OBJECT*, void* data, void*)
{
    ++*static_cast<int*>(data);
    return WM_MESG_NONE;
}

class ListBox : public widgets_test::WIDGET_FIXTURE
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
        WM_LIST_BOX* box = new WM_LIST_BOX(10, 10, 129, 29, 0, count, lines, selected, style, style,
                                           style, style, nullptr, count_report, &reports, nullptr,
                                           nullptr, nullptr);
        root.add_object(box, 0);
        return box;
    }
    void step()
    {
        host_advance_fake_clock(20);
        root.update(0);
        root.update(1);
        root.monitor();
    }
};

TEST_F(ListBox, SelectionStaysWithinTheLines)
{
    const struct
    {
        INT_S16 selected, expected;
    } built[] = {{-5, 0}, {-1, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 2}, {99, 2}};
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
    empty->set_current_selection(1, 0);
    EXPECT_EQ(empty->current_selection, -1);
    EXPECT_EQ(empty->report_change, 0);
    step();
    EXPECT_EQ(reports, 0);
}

TEST_F(ListBox, QuietChangesShowButAreNotReported)
{
    WM_LIST_BOX* box = make(3, 0);
    step();

    box->set_current_selection(2, 1);
    EXPECT_STREQ(box->text, "Gamma");
    EXPECT_EQ(box->report_change, 0);
    step();
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(box->reported_selection, 2);  // passed over silently

    // The same index again changes nothing, quiet or not.
    box->set_current_selection(2, 0);
    EXPECT_EQ(box->report_change, 0);
    step();
    EXPECT_EQ(reports, 0);

    // A change made with the quiet flag clear is reported once, on the next monitor.
    box->set_current_selection(1, 0);
    EXPECT_EQ(box->report_change, 1);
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
    pointer(20, 20, 0);
    step();
    MOUSE::wheel_pos = -2;  // toward the user: two lines on
    step();
    EXPECT_EQ(box->current_selection, 2);
    EXPECT_EQ(reports, 2);
    pointer(190, 140, 0);
}

} // namespace
