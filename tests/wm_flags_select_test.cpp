// The flags dialog: its size for 10, 11 and 65 names, null names keeping their bit numbers, a
// toggle by pointer in the upper half of the set, OK and Cancel reported to the owner, a long
// title, and the same size when the names are set again.
#include "widgets_test_util.h"

#include <string>
#include <vector>

#include "input.h"
#include "wm_button.h"
#include "wm_check_box.h"
#include "wm_flags_select.h"
#include "wm_grid.h"

#include "compound_test_util.h"

using compound_test::ANSWERS;
using compound_test::on_answer;
using widgets_test::frame;
using widgets_test::pointer;

namespace {

class FlagsSelect : public widgets_test::WIDGET_FIXTURE
{
protected:
    ANSWERS answers;
    std::vector<std::string> texts;
    std::vector<char*> names;

    void SetUp() override
    {
        widgets_test::WIDGET_FIXTURE::SetUp();
        WM_DIALOG::init_style_sets();
        // Room for the tallest dialog, so that it lies inside the window when drawn.
        close_window(0);
        ASSERT_TRUE(open_window("wm", 400, 300, 0, 0));
        WM_SCREEN_OBJECT::surface = get_back_buffer(0);
        WM_SCREEN_OBJECT::surface->font_x_sz = WM_SCREEN_OBJECT::surface->font_y_sz = 12;
    }
    char** make_names(int count)
    {
        texts.clear();
        names.clear();
        for (int i = 0; i < count; ++i)
            texts.push_back("Flag " + std::to_string(i));
        for (std::string& t : texts)
            names.push_back(&t[0]);
        return names.data();
    }
    static void settle(WM_SCREEN_OBJECT& dialog)
    {
        for (int i = 0; i < 40; ++i)
            frame(dialog, 20);
    }
    static void click(WM_SCREEN_OBJECT& root, WM_SCREEN_OBJECT& target)
    {
        const INT_S16 cx = (INT_S16)(target.x + target.width / 2);
        const INT_S16 cy = (INT_S16)(target.y + target.height / 2);
        pointer(cx, cy, 0);
        frame(root);
        pointer(cx, cy, 1);
        frame(root);
        pointer(cx, cy, 0);
        frame(root);
    }
    static WM_CHECK_BOX* box_in_row(WM_FLAGS_SELECT& dialog, INT_S16 row)
    {
        return static_cast<WM_CHECK_BOX*>(dialog.grid->get_object(0, row));
    }
};

TEST_F(FlagsSelect, SizeFollowsTheNamesWithAScrollBarBeyondTen)
{
    struct CASE
    {
        int count;
        INT_S16 shown;
        bool scrolls;
    } cases[] = {{10, 10, false}, {11, 11, true}, {65, 64, true}};
    INT_S16 height_of_ten = 0, width_of_ten = 0;
    for (const CASE& k : cases)
    {
        WM_FLAGS_SELECT dialog(on_answer, &answers, nullptr, nullptr);
        EXPECT_TRUE(dialog.object_type & WM_OBJECT_TYPE_FLAGS_SELECT);
        EXPECT_STREQ(dialog.get_title(), "Select Flags");
        dialog.set_data(0, make_names(k.count), (INT_S16)k.count);
        EXPECT_EQ(dialog.name_count, k.shown) << k.count;
        EXPECT_EQ(dialog.shown_count, k.shown);
        EXPECT_EQ(dialog.grid->rows_sz, k.shown);
        const INT_S16 rh = box_in_row(dialog, 0)->height;
        EXPECT_GE(dialog.grid->height, 10 * rh);
        EXPECT_LT(dialog.grid->height, 11 * rh);
        if (k.count == 10)
        {
            height_of_ten = dialog.height;
            width_of_ten = dialog.width;
        }
        else
        {
            EXPECT_EQ(dialog.height, height_of_ten); // ten rows show either way
            EXPECT_EQ(dialog.width, width_of_ten + dialog.grid->grid_style.grid_scrollbar_width);
        }
        settle(dialog);
        compound_test::draw_tree(*dialog.grid); // the grid adds its scroll bar when drawn
        EXPECT_EQ(dialog.grid->scrollbar != nullptr, k.scrolls) << k.count;
        // Centred in window 0; the buttons sit side by side on the bottom edge of the content.
        EXPECT_EQ(dialog.get_x(), (get_window_width(0) - dialog.width) / 2);
        EXPECT_EQ(dialog.get_y(), (get_window_height(0) - dialog.height) / 2);
        EXPECT_EQ(dialog.ok_button->y, dialog.cancel_button->y);
        EXPECT_LT(dialog.ok_button->x + dialog.ok_button->width, dialog.cancel_button->x);
        EXPECT_LE(dialog.grid->y + dialog.grid->height, dialog.ok_button->y);
    }
}

TEST_F(FlagsSelect, SettingTheNamesAgainKeepsTheSize)
{
    WM_FLAGS_SELECT dialog(on_answer, &answers, nullptr, nullptr);
    dialog.set_data(0, make_names(5), 5);
    const INT_S16 w = dialog.width, h = dialog.height;
    for (int run = 0; run < 3; ++run)
    {
        dialog.set_data(0, make_names(5), 5);
        EXPECT_EQ(dialog.width, w) << run;
        EXPECT_EQ(dialog.height, h) << run;
    }
    // Narrow names never make it narrower than it was built.
    EXPECT_GE(dialog.width, 200);
}

// The dialog never narrows: not when the names get shorter again, and not below a width its owner
// gave it after building it; the grid fills the width it keeps.
TEST_F(FlagsSelect, NeverNarrowerThanItWasMadeOrSet)
{
    WM_FLAGS_SELECT dialog(on_answer, &answers, nullptr, nullptr);
    dialog.set_data(0, make_names(3), 3);
    const INT_S16 short_width = dialog.width, short_grid = dialog.grid->width;
    std::string long_name(60, 'W');
    char* long_names[1] = {&long_name[0]};
    dialog.set_data(0, long_names, 1);
    const INT_S16 long_width = dialog.width, long_grid = dialog.grid->width;
    EXPECT_GT(long_width, short_width);
    dialog.set_data(0, make_names(3), 3);
    EXPECT_EQ(dialog.width, long_width);
    EXPECT_EQ(dialog.grid->width, long_grid);

    WM_FLAGS_SELECT widened(on_answer, &answers, nullptr, nullptr);
    widened.resize(300, widened.height, 0);
    widened.set_data(0, make_names(3), 3);
    EXPECT_EQ(widened.width, 300);
    EXPECT_EQ(widened.grid->width, short_grid + 300 - short_width);
    EXPECT_EQ(widened.get_x(), (get_window_width(0) - 300) / 2);
}

TEST_F(FlagsSelect, ALongTitleWidensTheDialogAndItsGrid)
{
    WM_FLAGS_SELECT dialog(on_answer, &answers, nullptr, nullptr);
    dialog.set_data(0, make_names(3), 3);
    const INT_S16 w = dialog.width, gw = dialog.grid->width;
    dialog.set_title("Choose the columns of the table that you would like to see");
    dialog.set_data(0, make_names(3), 3);
    EXPECT_GT(dialog.width, w);
    EXPECT_GT(dialog.grid->width, gw);
}

TEST_F(FlagsSelect, NullNamesKeepTheirBitsAndTogglesReachTheUpperHalf)
{
    WM_FLAGS_SELECT dialog(on_answer, &answers, nullptr, nullptr);
    std::vector<std::string> t(40);
    std::vector<char*> n(40, nullptr);
    for (int i : {0, 2, 35})
    {
        t[i] = "Bit " + std::to_string(i);
        n[i] = &t[i][0];
    }
    const INT_U64 start = (INT_U64)1 << 2;
    dialog.set_data(start, n.data(), 40);
    EXPECT_EQ(dialog.shown_count, 3);
    ASSERT_EQ(dialog.grid->rows_sz, 3);
    struct CASE
    {
        INT_S16 row;
        intptr_t bit;
        INT_U8 checked;
    } cases[] = {{0, 0, 0}, {1, 2, 1}, {2, 35, 0}};
    for (const CASE& k : cases)
    {
        EXPECT_EQ(box_in_row(dialog, k.row)->right_click_data, (void*)k.bit);
        EXPECT_EQ(box_in_row(dialog, k.row)->checked, k.checked);
    }
    settle(dialog);
    click(dialog, *box_in_row(dialog, 2)->box);
    INT_U64 got = 0;
    dialog.get_data(got);
    EXPECT_EQ(got, start | ((INT_U64)1 << 35));
    EXPECT_EQ(box_in_row(dialog, 2)->checked, 1);
    click(dialog, *box_in_row(dialog, 1)->label);
    dialog.get_data(got);
    EXPECT_EQ(got, (INT_U64)1 << 35);
    EXPECT_EQ(box_in_row(dialog, 1)->checked, 0);

    // Cancel reports 0 and leaves the toggled bits for the owner to ignore; OK reports 1.
    click(dialog, *dialog.cancel_button);
    EXPECT_EQ(answers.count, 1);
    EXPECT_EQ(answers.last, (void*)0);
    EXPECT_EQ(dialog.user_data2, (void*)0);
    EXPECT_TRUE(dialog.visible);
    click(dialog, *dialog.ok_button);
    EXPECT_EQ(answers.count, 2);
    EXPECT_EQ(answers.last, (void*)1);
    dialog.get_data(got);
    EXPECT_EQ(got, (INT_U64)1 << 35);
}

} // namespace
