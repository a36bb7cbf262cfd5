// The grid: column ratios and cell rectangles at two sizes, row heights, the ratio text parser,
// rows growing, overflowing, cleared and deleted, the scroll bar's life, scroll steps, the wheel, the focus
// keys and the visible-row queries.
#include "widgets_test_util.h"

#include "input.h"
#include "test_switches.h"
#include "wm_button.h"
#include "wm_check_box.h"
#include "wm_grid.h"
#include "wm_script.h"
#include "wm_style_set.h"

using widgets_test::frame;
using widgets_test::pointer;

namespace {

class Grid : public widgets_test::WIDGET_FIXTURE
{
};

// A style whose gaps and spacings are all 0, so that cells follow the ratios exactly.
WM_STYLE_SET bare_style()
{
    WM_STYLE_SET style;
    style.border_left_gap = style.border_right_gap = 0;
    style.border_top_gap = style.border_bottom_gap = 0;
    style.cell_left_gap = style.cell_right_gap = style.cell_top_gap = style.cell_bottom_gap = 0;
    style.x_spacing = style.y_spacing = 0;
    style.ssf = 0;
    style.bg_colour = COLOUR(0xFF203040u);
    return style;
}

struct RECT
{
    INT_S16 x1, x2;
};

void expect_columns(WM_GRID& grid, INT_S16 row, const std::vector<RECT>& expected)
{
    for (size_t c = 0; c < expected.size(); ++c)
    {
        INT_S16 x1, y1, x2, y2;
        grid.get_cell_coords((INT_S16)c, row, x1, y1, x2, y2);
        EXPECT_EQ(x1 - grid.x, expected[c].x1) << "column " << c;
        EXPECT_EQ(x2 - grid.x, expected[c].x2) << "column " << c;
        WM_SCREEN_OBJECT* o = grid.get_object((INT_S16)c, row);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->x, x1) << "column " << c;
        EXPECT_EQ(o->y, y1);
        // A check box keeps its own size; buttons fill their cells.
        if (o->object_type & WM_OBJECT_TYPE_CHECK_BOX)
            continue;
        EXPECT_EQ(o->width, x2 - x1 + 1) << "column " << c;
        EXPECT_EQ(o->height, y2 - y1 + 1);
    }
}

TEST_F(Grid, ButtonsAndCheckBoxesFollowTheRatiosAtTwoSizes)
{
    WM_STYLE_SET style = bare_style();
    WM_STYLE_SET bar;
    INT_S16 ratios[3] = {1, -40, 2};
    WM_GRID grid(0, 0, 299, 99, 3, ratios, 0, style, bar, nullptr, nullptr, nullptr);
    grid.set_current_row_height(20);
    WM_STYLE_SET look;
    for (INT_S16 row = 0; row < 2; ++row)
    {
        ASSERT_NE(grid.add_button(0, row, "A", look, nullptr, nullptr, nullptr, 2), nullptr);
        ASSERT_NE(grid.add_object(
                      1, row, new WM_CHECK_BOX(0, 0, 10, 10, look, "B", nullptr, nullptr, nullptr)),
                  nullptr);
        ASSERT_NE(grid.add_button(2, row, "C", COLOUR_WHITE, COLOUR_INVISIBLE, bf_left_justify_text,
                                  nullptr, nullptr, nullptr, 2),
                  nullptr);
    }
    // 1 x 260 / 3 = 86: the share column, then exactly 40 pixels, then the rest.
    expect_columns(grid, 0, {{0, 85}, {86, 125}, {126, 299}});
    expect_columns(grid, 1, {{0, 85}, {86, 125}, {126, 299}});
    INT_S16 x1, y1, x2, y2;
    grid.get_cell_coords(0, 1, x1, y1, x2, y2);
    // Five rows of 20 fit in 100: no padding, row 1 starts at 20.
    EXPECT_EQ(y1, 20);
    EXPECT_EQ(y2, 39);

    // At 200 pixels: 160 share pixels, 53 for the first share.
    grid.resize(200, 100, 1);
    draw(grid);
    expect_columns(grid, 0, {{0, 52}, {53, 92}, {93, 199}});
    expect_columns(grid, 1, {{0, 52}, {53, 92}, {93, 199}});

    // Moving the grid moves every cell object with it.
    grid.move(10, 20);
    expect_columns(grid, 1, {{0, 52}, {53, 92}, {93, 199}});
}

TEST_F(Grid, GapsSpacingAndPaddingPlaceTheCells)
{
    WM_STYLE_SET style = bare_style();
    style.border_left_gap = 2;
    style.border_right_gap = 3;
    style.border_top_gap = 4;
    style.border_bottom_gap = 1;
    style.cell_left_gap = 1;
    style.cell_right_gap = 2;
    style.x_spacing = 4;
    style.grid_scrollbar_width = 15;
    WM_STYLE_SET bar;
    INT_S16 ratios[2] = {1, 1};
    // Content height 88 - 4 - 1 = 83.
    WM_GRID grid(0, 0, 99, 87, 2, ratios, 0, style, bar, nullptr, nullptr, nullptr);
    grid.set_current_row_height(20);
    for (INT_S16 row = 0; row < 4; ++row)
        grid.add_button(0, row, "x", COLOUR_WHITE, COLOUR_INVISIBLE, 0, nullptr, nullptr, nullptr,
                        2);
    WM_GRID_ROW& row0 = *grid.rows[0];
    // free 95, shares 2: column 1 starts at 2 + 1 + 2 + 95 / 2 = 52; column 0 ends 7 before it.
    EXPECT_EQ(row0.cell_x1[0][0], 5);
    EXPECT_EQ(row0.cell_x1[0][1], 52);
    EXPECT_EQ(row0.cell_x2[0][0], 44);
    EXPECT_EQ(row0.cell_x2[0][1], 100 - 3 - 2 - 1);
    // With the scroll bar the share columns lose sbw pixels and the last column sbw + 1.
    EXPECT_EQ(row0.cell_x1[1][1], 2 + 1 + 2 + (95 - 15) / 2);
    EXPECT_EQ(row0.cell_x2[1][1], 100 - 3 - 2 - 15 - 2);

    // Four rows of 20 in 83: pad 3 over 4 slots; rows 0..2 get 21 pixels, row 3 20.
    const INT_S16 tops[4] = {0, 21, 42, 63};
    const INT_S16 heights[4] = {21, 21, 21, 20};
    for (INT_S16 r = 0; r < 4; ++r)
    {
        INT_S16 x1, y1, x2, y2;
        EXPECT_TRUE(grid.get_cell_coords(0, r, x1, y1, x2, y2));
        EXPECT_EQ(y1, 4 + tops[r]) << r;
        EXPECT_EQ(y2 - y1 + 1, heights[r]) << r;
    }
}

TEST_F(Grid, RowHeightsFollowTheStyle)
{
    WM_STYLE_SET style; // gaps unset, shading type 1, border drawn
    style.y_spacing = 1;
    WM_STYLE_SET bar;
    WM_GRID grid(0, 0, 99, 99, 1, nullptr, 0, style, bar, nullptr, nullptr, nullptr);
    const INT_S16 border =
        (INT_S16)(WM_SCREEN_OBJECT::get_shading_type_size(style.shading_type) + 1);
    EXPECT_EQ(grid.grid_style.border_top_gap, border);
    EXPECT_EQ(grid.grid_style.cell_left_gap, 0);
    grid.set_current_row_height(0);
    // Border gaps as set up, the font height and the spacing, less the spacing.
    EXPECT_EQ(grid.current_row_height, 2 * border + WM_SCREEN_OBJECT::surface->font_y_sz + 1 - 1);

    // A height below the cell gaps + 2 is raised to it.
    WM_STYLE_SET gapped = bare_style();
    gapped.cell_top_gap = 3;
    gapped.cell_bottom_gap = 4;
    WM_GRID small(0, 0, 99, 99, 1, nullptr, 0, gapped, bar, nullptr, nullptr, nullptr);
    small.set_current_row_height(2);
    small.add_script(0, 0, "s", COLOUR_WHITE, COLOUR_INVISIBLE, 0);
    EXPECT_EQ(small.rows[0]->height, 9);
    EXPECT_EQ(small.rows[0]->cell_y2 - small.rows[0]->cell_y1 + 1, 2);

    // A size below 2 becomes 6 x 6; visible lines size the rows.
    WM_GRID tiny(5, 5, 5, 5, 1, nullptr, 0, gapped, bar, nullptr, nullptr, nullptr);
    EXPECT_EQ(tiny.width, 6);
    EXPECT_EQ(tiny.height, 6);
    WM_STYLE_SET plain = bare_style();
    WM_GRID lines(0, 0, 99, 99, 1, nullptr, 4, plain, bar, nullptr, nullptr, nullptr);
    EXPECT_EQ(lines.current_row_height, 25);
}

TEST_F(Grid, RatioTextsAreBounded)
{
    struct CASE
    {
        std::string text;
        INT_S16 count;
    };
    std::string many;
    for (int i = 0; i < WM_GRID_MAX_CSV_RATIOS + 1; ++i)
        many += i ? ",1" : "1";
    const CASE cases[] = {{"1,-40,2", 3},
                          {"2,0,1", 0},
                          {"", 0},
                          {"3,x", 0},
                          {many, 0},
                          {std::string(200, '1'), 0},
                          {many.substr(0, many.size() - 2), WM_GRID_MAX_CSV_RATIOS}};
    for (const CASE& c : cases)
    {
        INT_S16* ratios = nullptr;
        INT_S16 count = -1;
        WM_GRID::get_ratios_from_csv_string(c.text.c_str(), ratios, count);
        EXPECT_EQ(count, c.count) << c.text.substr(0, 20);
        EXPECT_EQ(ratios != nullptr, c.count > 0);
    }
    INT_S16* ratios = nullptr;
    INT_S16 count = 0;
    WM_GRID::get_ratios_from_csv_string("1,-40,2", ratios, count);
    EXPECT_EQ(ratios[1], -40);
    WM_GRID::get_ratios_from_csv_string(nullptr, ratios, count);
    EXPECT_EQ(count, 0);
}

TEST_F(Grid, RowsGrowAreLimitedAndDeleted)
{
    WM_STYLE_SET style = bare_style();
    WM_STYLE_SET bar;
    WM_GRID grid(0, 0, 99, 99, 1, nullptr, 0, style, bar, nullptr, nullptr, nullptr);
    grid.set_current_row_height(10);
    WM_SCREEN_OBJECT* five = grid.add_script(0, 5, "five", COLOUR_WHITE, COLOUR_INVISIBLE, 0);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(grid.rows_sz, 6);
    for (INT_S16 r = 0; r < 5; ++r)
        EXPECT_EQ(grid.get_object(0, r), nullptr);
    EXPECT_EQ(grid.get_object(1, 5), nullptr);
    EXPECT_EQ(grid.get_object(0, -1), nullptr);
    EXPECT_EQ(grid.rows[5]->bottom, 60);

    // A column outside the row, a negative row and a row at the limit give null.
    WM_BUTTON* stray =
        new WM_BUTTON(0, 0, 9, 9, COLOUR_WHITE, COLOUR_BLACK, "s", BUTTON_TYPE_NORMAL, 0, 0x000F,
                      nullptr, nullptr, nullptr, 1, 2);
    EXPECT_EQ(grid.add_object(3, 0, stray), nullptr);
    EXPECT_EQ(grid.add_object(0, -1, stray), nullptr);
    grid.max_rows_allowed = 7;
    EXPECT_EQ(grid.add_object(0, 7, stray), nullptr);
    EXPECT_EQ(grid.add_object(0, 6, stray), stray);
    grid.max_rows_allowed = -1;
    EXPECT_NE(grid.add_script(0, 2000, "far", COLOUR_WHITE, COLOUR_INVISIBLE, 0), nullptr);
    grid.delete_rows(7, 2000);
    EXPECT_EQ(grid.rows_sz, 7);

    // delete_rows of row 1 alone on three rows keeps old rows 0 and 2 in order.
    WM_GRID three(0, 0, 99, 99, 1, nullptr, 0, style, bar, nullptr, nullptr, nullptr);
    three.set_current_row_height(10);
    WM_SCREEN_OBJECT* a = three.add_script(0, 0, "a", COLOUR_WHITE, COLOUR_INVISIBLE, 0);
    three.add_script(0, 1, "b", COLOUR_WHITE, COLOUR_INVISIBLE, 0);
    WM_SCREEN_OBJECT* c = three.add_script(0, 2, "c", COLOUR_WHITE, COLOUR_INVISIBLE, 0);
    three.rows[2]->highlighted = 1;
    three.delete_rows(1, 1);
    EXPECT_EQ(three.rows_sz, 2);
    EXPECT_EQ(three.get_object(0, 0), a);
    EXPECT_EQ(three.get_object(0, 1), c);
    EXPECT_EQ(three.get_hightlighted_rows(nullptr, 0), 1);
    INT_S16 marks[2] = {-1, -1};
    EXPECT_EQ(three.get_hightlighted_rows(marks, 2), 1);
    EXPECT_EQ(marks[0], -1);
    EXPECT_EQ(marks[1], 1);
    // Out-of-range requests change nothing.
    three.delete_rows(1, 5);
    three.delete_rows(-1, 0);
    EXPECT_EQ(three.rows_sz, 2);
}

TEST_F(Grid, ClearedRowsKeepTheirPlaceAndTakeTheCurrentLayout)
{
    WM_STYLE_SET style = bare_style();
    WM_STYLE_SET bar;
    WM_GRID grid(0, 0, 99, 199, 1, nullptr, 0, style, bar, nullptr, nullptr, nullptr);
    const INT_S16 heights[4] = {10, 30, 20, 15};
    WM_SCREEN_OBJECT* kept[4] = {};
    for (INT_S16 r = 0; r < 4; ++r)
    {
        grid.set_current_row_height(heights[r]);
        kept[r] = grid.add_script(0, r, "cell", COLOUR_WHITE, COLOUR_INVISIBLE, 0);
        grid.rows[r]->highlighted = 1;
    }
    INT_S16 bottoms[4];
    for (INT_S16 r = 0; r < 4; ++r)
        bottoms[r] = grid.rows[r]->bottom;
    INT_S16 two[2] = {50, 50};
    grid.set_current_layout(2, two);

    const struct
    {
        INT_S16 first, last;
        bool cleared[4];
    } cases[] = {
        {1, 2, {false, true, true, false}},
        {-3, 0, {true, false, false, false}}, // a first row below 0 starts at row 0
        {3, 99, {false, false, false, true}}, // rows beyond the last are not made
        {2, 1, {false, false, false, false}}, // an empty range clears nothing
    };
    for (const auto& c : cases)
    {
        for (INT_S16 r = 0; r < 4; ++r)
            if (grid.get_object(0, r) == nullptr)
            {
                kept[r] = grid.add_script(0, r, "cell", COLOUR_WHITE, COLOUR_INVISIBLE, 0);
                grid.rows[r]->highlighted = 1;
            }
        grid.draw_requested = 0;
        grid.clear_rows(c.first, c.last);
        EXPECT_EQ(grid.rows_sz, 4) << c.first << ".." << c.last;
        EXPECT_EQ(grid.draw_requested, 1) << c.first << ".." << c.last;
        for (INT_S16 r = 0; r < 4; ++r)
        {
            EXPECT_EQ(grid.rows[r]->height, heights[r]) << r;
            EXPECT_EQ(grid.rows[r]->bottom, bottoms[r]) << r;
            if (c.cleared[r])
            {
                EXPECT_EQ(grid.get_object(0, r), nullptr) << c.first << ".." << c.last << " " << r;
                EXPECT_EQ(grid.rows[r]->highlighted, 0) << r;
                EXPECT_EQ(grid.rows[r]->objects_sz, 2) << "the current layout, row " << r;
            }
            else
            {
                EXPECT_EQ(grid.get_object(0, r), kept[r]) << c.first << ".." << c.last << " " << r;
                EXPECT_EQ(grid.rows[r]->highlighted, 1) << r;
            }
        }
    }
}

// Five rows of 20 pixels without spacing in a content height of 50.
class ScrollGrid : public Grid
{
protected:
    WM_STYLE_SET style = bare_style();
    WM_STYLE_SET bar;
    WM_GRID* grid = nullptr;
    WM_BUTTON* cells[5] = {};

    void SetUp() override
    {
        Grid::SetUp();
        style.grid_scrollbar_width = 10;
        grid = new WM_GRID(0, 0, 99, 49, 1, nullptr, 0, style, bar, nullptr, nullptr, nullptr);
        grid->set_current_row_height(20);
        for (INT_S16 r = 0; r < 5; ++r)
        {
            cells[r] = grid->add_button(0, r, "row", COLOUR_WHITE, COLOUR_INVISIBLE, 0, nullptr,
                                        nullptr, nullptr, 2);
            cells[r]->allow_focus = 1;
        }
    }
    void TearDown() override
    {
        delete grid;
        Grid::TearDown();
    }
    INT_S32 value() { return grid->scroll.get_long(grid->scroll.value); }
    void set_value(INT_S32 v)
    {
        grid->scroll.set(grid->scroll.value, v);
        grid->check_scrolling();
    }
};

TEST_F(ScrollGrid, VisibleRowsFollowTheScrollValue)
{
    EXPECT_EQ(grid->scroll.get_long(grid->scroll.max), 50);
    EXPECT_EQ(value(), 50);
    grid->check_scrolling();
    EXPECT_EQ(grid->first_visible_row, 0);
    EXPECT_EQ(grid->last_visible_row, 2);
    EXPECT_TRUE(grid->is_row_visible(0));
    EXPECT_TRUE(grid->is_row_visible(1));
    EXPECT_FALSE(grid->is_row_visible(2));

    set_value(40); // offset 10
    EXPECT_EQ(grid->first_visible_row, 0);
    EXPECT_FALSE(grid->is_row_visible(0));
    long top = 0, bottom = 0;
    ASSERT_TRUE(grid->get_row_y_pos(1, top, bottom));
    EXPECT_EQ(top, 10);
    EXPECT_EQ(bottom, 29);
    EXPECT_FALSE(grid->get_row_y_pos(5, top, bottom));

    set_value(0);
    EXPECT_EQ(grid->first_visible_row, 2);
    EXPECT_EQ(grid->last_visible_row, 4);
    EXPECT_TRUE(grid->is_row_visible(3));
    EXPECT_TRUE(grid->is_row_visible(4));
}

TEST_F(ScrollGrid, ScrollBarLivesWhileRowsOverflow)
{
    EXPECT_EQ(grid->scrollbar, nullptr);
    draw(*grid);
    ASSERT_NE(grid->scrollbar, nullptr);
    EXPECT_EQ(grid->scrollbar->x, 100 - 10 - 1);
    EXPECT_EQ(grid->scrollbar->user_data, grid);
    EXPECT_EQ(grid->scrollbar->wheel_step, 10);
    // Drawing placed the cells in their scroll-bar columns.
    EXPECT_EQ(cells[0]->width, 100 - 10 - 1);
    grid->delete_rows(2, 4);
    draw(*grid);
    EXPECT_EQ(grid->scrollbar, nullptr);
    EXPECT_EQ(cells[0]->width, 100);
}

TEST_F(ScrollGrid, StepsAlignRowsAndPages)
{
    draw(*grid);
    WM_SCROLLBAR* b = grid->scrollbar;
    ASSERT_NE(b, nullptr);
    // The view 7 pixels into row 1: a line up aligns it, the next goes one row further.
    set_value(50 - 27);
    EXPECT_EQ(WM_GRID::scrollbar_movement_callback(b, SCROLLBAR_LINE_INCREASE), 7);
    set_value(50 - 20);
    EXPECT_EQ(WM_GRID::scrollbar_movement_callback(b, SCROLLBAR_LINE_INCREASE), 20);
    EXPECT_EQ(WM_GRID::scrollbar_movement_callback(b, SCROLLBAR_LINE_DECREASE), 20);
    // A page down brings the row holding the view's last line to the top.
    EXPECT_EQ(WM_GRID::scrollbar_movement_callback(b, SCROLLBAR_PAGE_DECREASE), 40);
    set_value(50);
    EXPECT_EQ(WM_GRID::scrollbar_movement_callback(b, SCROLLBAR_PAGE_DECREASE), 40);
    EXPECT_EQ(WM_GRID::scrollbar_movement_callback(b, SCROLLBAR_PAGE_INCREASE), 0);
    grid->fixed_line_step = 3;
    EXPECT_EQ(WM_GRID::scrollbar_movement_callback(b, SCROLLBAR_LINE_DECREASE), 3);
}

TEST_F(ScrollGrid, WheelScrollsWithAndWithoutTheBar)
{
    // Without a bar the grid turns the wheel itself by half a row.
    pointer(20, 20, 0);
    WM_SCREEN_OBJECT::mouse_wheel_focus = nullptr;
    frame(*grid);
    EXPECT_EQ(WM_SCREEN_OBJECT::mouse_wheel_focus, grid);
    set_value(20);
    MOUSE::wheel_pos = 1;
    frame(*grid);
    EXPECT_EQ(value(), 30);
    EXPECT_EQ(MOUSE::wheel_pos, 0);

    // With the bar, the bar takes the wheel focus and turns it by its wheel step.
    draw(*grid);
    ASSERT_NE(grid->scrollbar, nullptr);
    frame(*grid);
    EXPECT_EQ(WM_SCREEN_OBJECT::mouse_wheel_focus, grid->scrollbar);
    MOUSE::wheel_pos = -2;
    frame(*grid);
    EXPECT_EQ(value(), 10);
    EXPECT_EQ(grid->first_visible_row, 2);
}

TEST_F(ScrollGrid, KeysMoveTheFocusAndScroll)
{
    draw(*grid);
    pointer(20, 20, 0);
    // Without keyboard navigation the arrows are left alone.
    cells[0]->take_focus();
    KEYBOARD::code = KEY_DOWN;
    frame(*grid);
    EXPECT_EQ(WM_SCREEN_OBJECT::focal_object, cells[0]);

    grid->keyboard_navigation = 1;
    KEYBOARD::code = KEY_DOWN;
    frame(*grid);
    EXPECT_EQ(WM_SCREEN_OBJECT::focal_object, cells[1]);
    EXPECT_EQ(KEYBOARD::code, -1);
    // Row 2 is not wholly visible: the focus moves and the view follows by one row.
    KEYBOARD::code = KEY_DOWN;
    frame(*grid);
    EXPECT_EQ(WM_SCREEN_OBJECT::focal_object, cells[2]);
    EXPECT_EQ(value(), 30);
    EXPECT_TRUE(grid->is_row_visible(2));
    KEYBOARD::code = KEY_UP;
    frame(*grid);
    EXPECT_EQ(WM_SCREEN_OBJECT::focal_object, cells[1]);

    // With no focused object, End and Home scroll when the bar has the wheel focus.
    WM_SCREEN_OBJECT::focal_object = nullptr;
    frame(*grid);
    ASSERT_EQ(WM_SCREEN_OBJECT::mouse_wheel_focus, grid->scrollbar);
    KEYBOARD::code = KEY_END;
    frame(*grid);
    EXPECT_EQ(value(), 0);
    KEYBOARD::code = KEY_HOME;
    frame(*grid);
    EXPECT_EQ(value(), 50);
    KEYBOARD::code = KEY_DOWN;
    frame(*grid);
    EXPECT_EQ(value(), 30);
}

TEST_F(ScrollGrid, FocusFollowsRowsScrolledOutOfView)
{
    cells[0]->take_focus();
    set_value(0);
    // Row 0 left the view: the focus goes to the nearest wholly visible row below.
    EXPECT_EQ(WM_SCREEN_OBJECT::focal_object, cells[3]);
    grid->give_child_object_focus(0, 0);
    EXPECT_EQ(WM_SCREEN_OBJECT::focal_object, cells[0]);
    EXPECT_TRUE(grid->is_row_visible(0));
    INT_S16 c = -1, r = -1;
    EXPECT_TRUE(grid->find_focal_child_object(c, r, 0));
    EXPECT_EQ(r, 0);
    grid->set_scroll_to_row(4);
    EXPECT_TRUE(grid->is_row_visible(4));
    draw(*grid);
    EXPECT_EQ(grid->find_object_at_pos(20, 45), cells[4]);
}

} // namespace

namespace {

class GridDrawing : public Grid
{
protected:
    WM_STYLE_SET style = bare_style();
    WM_STYLE_SET bar;

    WM_GRID* make(INT_S16 height, INT_S16 rows, INT_U32 ssef)
    {
        style.ssef = ssef;
        style.grid_scrollbar_width = 10;
        WM_GRID* grid = new WM_GRID(10, 20, 109, (INT_S16)(20 + height - 1), 1, nullptr, 0, style,
                                    bar, nullptr, nullptr, nullptr);
        grid->set_current_row_height(20);
        for (INT_S16 r = 0; r < rows; ++r)
            grid->add_button(0, r, "r", COLOUR_WHITE, COLOUR_INVISIBLE, 0, nullptr, nullptr,
                             nullptr, 2);
        return grid;
    }
};

TEST_F(GridDrawing, LeftoverHeightIsSpreadOverTheRows)
{
    WM_GRID* grid = make(83, 4, ssef_grid_type_lines);
    draw(*grid);
    const INT_S16 tops[4] = {0, 21, 42, 63};
    const INT_S16 heights[4] = {21, 21, 21, 20};
    for (INT_S16 r = 0; r < 4; ++r)
    {
        EXPECT_EQ(grid->rows[r]->drawn_y1, 20 + tops[r]) << r;
        EXPECT_EQ(grid->rows[r]->drawn_y2 - grid->rows[r]->drawn_y1 + 1, heights[r]) << r;
        WM_SCREEN_OBJECT* o = grid->get_object(0, r);
        EXPECT_EQ(o->y, 20 + tops[r]);
        EXPECT_EQ(o->height, heights[r]);
    }
    delete grid;
    // Without padding the rows keep their own height.
    grid = make(83, 4, ssef_grid_type_lines | ssef_grid_dont_pad_odd_space);
    draw(*grid);
    EXPECT_EQ(grid->rows[3]->drawn_y1, 20 + 60);
    EXPECT_EQ(grid->get_object(0, 1)->height, 20);
    delete grid;
}

// Images named in a folder (no style set's cache) load and make the grid graphical.
TEST_F(GridDrawing, ImagesFromAFolderMakeTheGridGraphical)
{
    widgets_test::write_skin_image("gridimg", 20, 10, COLOUR(0xFF406080u), COLOUR_BLACK);
    WM_GRID* grid = make(83, 2, ssef_grid_type_lines);
    EXPECT_EQ(grid->set_images(widgets_test::skin_root_path(), "gridimg", nullptr), 1);
    EXPECT_EQ(grid->set_images(widgets_test::skin_root_path(), "nothing_of_that_name", nullptr), 0);
    delete grid;
}

TEST_F(GridDrawing, FixedHeaderStaysWhileRowsScroll)
{
    WM_GRID* grid = make(50, 6, ssef_grid_fix_top_row);
    draw(*grid);
    ASSERT_NE(grid->scrollbar, nullptr);
    // The bar starts below the header, whose last column reaches over the bar's column.
    EXPECT_EQ(grid->scrollbar->y, 20 + 20);
    EXPECT_EQ(grid->rows[0]->extra_width, 11);
    EXPECT_EQ(grid->get_object(0, 0)->width, 100);
    EXPECT_FALSE(grid->is_row_visible(0));
    grid->scroll.set(grid->scroll.value, (INT_S32)0);
    grid->check_scrolling();
    draw(*grid);
    EXPECT_EQ(grid->rows[0]->drawn_y1, 20);
    EXPECT_EQ(grid->get_object(0, 0)->y, 20);
    EXPECT_GT(grid->first_visible_row, 0);
    EXPECT_EQ(grid->find_object_at_pos(20, 25), grid->get_object(0, 0));
    delete grid;

    // With the bar kept at full height the header does not widen.
    grid = make(50, 6, ssef_grid_fix_top_row | ssef_grid_dont_shorten_scrollbar);
    draw(*grid);
    ASSERT_NE(grid->scrollbar, nullptr);
    EXPECT_EQ(grid->scrollbar->y, 20);
    EXPECT_EQ(grid->rows[0]->extra_width, 0);
    delete grid;
}

TEST_F(GridDrawing, ScrollByLineDrawsWholeRowsAtTheTop)
{
    WM_GRID* grid = make(50, 5, ssef_grid_scroll_by_line);
    draw(*grid);
    grid->scroll.set(grid->scroll.value, (INT_S32)(50 - 27)); // 7 pixels into row 1
    grid->check_scrolling();
    draw(*grid);
    EXPECT_EQ(grid->first_visible_row, 1);
    EXPECT_EQ(grid->rows[1]->drawn_y1, 20);
    EXPECT_EQ(grid->get_object(0, 1)->y, 20);
    // Without the flag the row is drawn 7 pixels above the top edge.
    delete grid;
    grid = make(50, 5, 0);
    draw(*grid);
    grid->scroll.set(grid->scroll.value, (INT_S32)(50 - 27));
    grid->check_scrolling();
    draw(*grid);
    EXPECT_EQ(grid->rows[1]->drawn_y1, 20 - 7);
    delete grid;
}

// The three row looks side by side: lines with two tones, a highlighted and a hovered row and
// underlined spacing; cells under a fixed header with the scroll bar; one plain faded band with a
// rounded border.
TEST_F(GridDrawing, LinesCellsAndPlainLooks)
{
    IMAGE* back = WM_SCREEN_OBJECT::surface;
    back->clear(COLOUR(0xFF102030u), 1);
    style.highlight_colour = COLOUR(0xFF8080FFu);
    style.mouse_over_colour = COLOUR(0xFFFF8080u);
    style.underline_colour = COLOUR(0xFF00FF00u);
    style.fading_colour = COLOUR(0xFF000000u);
    style.y_spacing = 2;
    style.border_left_gap = style.border_right_gap = 3;
    style.border_top_gap = style.border_bottom_gap = 3;
    style.x_spacing = 2;
    style.grid_scrollbar_width = 10;
    struct LOOK
    {
        INT_U32 ssf, ssef;
        INT_U16 shading;
        INT_S16 x1, y1, x2, y2;
        INT_S16 rows;
    };
    const LOOK looks[] = {
        {0, ssef_grid_type_lines | ssef_grid_two_tone | ssef_grid_underline_y_spacing, 0x000F, 4, 4,
         95, 95, 4},
        {ssf_draw_border, ssef_grid_type_cells | ssef_grid_fix_top_row, 0x000F, 100, 4, 195, 95, 6},
        {ssf_draw_border | ssf_vfading, 0, 0x00FF, 4, 100, 195, 145, 2},
    };
    INT_S16 ratios[2] = {40, 60};
    for (const LOOK& look : looks)
    {
        style.ssf = look.ssf;
        style.ssef = look.ssef;
        style.shading_flags = look.shading;
        WM_GRID grid(look.x1, look.y1, look.x2, look.y2, 2, ratios, 0, style, bar, nullptr, nullptr,
                     nullptr);
        grid.set_current_row_height(18);
        for (INT_S16 r = 0; r < look.rows; ++r)
            grid.add_button((INT_S16)(r % 2), r, "cell", COLOUR_WHITE, COLOUR_INVISIBLE, 0, nullptr,
                            nullptr, nullptr, 2);
        grid.rows[1]->highlighted = 1;
        grid.over_row = 2;
        draw(grid);
        // The cells draw over the rows; the grid draws its objects as the page would.
        for (INT_S16 r = 0; r < grid.rows_sz; ++r)
            for (INT_S16 c = 0; c < 2; ++c)
                if (WM_SCREEN_OBJECT* o = grid.get_object(c, r))
                    if (grid.is_row_visible(r))
                        draw(*o);
        if (grid.scrollbar)
            draw(*grid.scrollbar);
    }
    // The lines look underlines its rows in the underline colour; the cells look draws none.
    EXPECT_GT(widgets_test::count_colour(4, 4, 95, 95, COLOUR(0xFF00FF00u)), 0);
    EXPECT_EQ(widgets_test::count_colour(100, 4, 195, 95, COLOUR(0xFF00FF00u)), 0);
    widgets_test::expect_screenshot("grid_looks", 0, 0, 200, 150);
}

} // namespace
