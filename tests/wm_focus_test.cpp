// Keyboard focus traversal: order and wrap-around, hidden subtrees, grids walked cell by cell, a
// list as one stop, the modal object as the only tree walked, the area moves, and the default
// object that takes a lost focus.
#include "wm_test_util.h"

#include <memory>
#include <vector>

using wm_test::PROBE;

namespace {

// A grid container: rows of cells whose objects the walk reaches through the grid.
class FAKE_GRID : public PROBE, public WM_GRID_CELLS
{
public:
    std::vector<std::vector<WM_SCREEN_OBJECT*>> rows;
    std::vector<bool> row_shown;
    FAKE_GRID() : PROBE(0, 0, 50, 50, 1) { object_type |= WM_OBJECT_TYPE_GRID; }
    ~FAKE_GRID() override
    {
        for (auto& row : rows)
            for (WM_SCREEN_OBJECT* cell : row)
                delete cell;
    }
    INT_S16 get_row_count() override { return (INT_S16)rows.size(); }
    INT_S16 get_row_cell_count(INT_S16 row) override { return (INT_S16)rows[row].size(); }
    WM_SCREEN_OBJECT* get_object(INT_S16 column, INT_S16 row) override
    {
        if (row < 0 || column < 0 || row >= (INT_S16)rows.size() ||
            column >= (INT_S16)rows[row].size())
            return nullptr;
        return rows[row][column];
    }
    INT_U8 is_row_visible(INT_S16 row) override { return visible && row_shown[row]; }
    // As a list: one stop, the focal cell or the one named.
    bool list = false;
    WM_SCREEN_OBJECT* stop = nullptr;
    INT_U8 is_one_tab_stop() override { return list; }
    WM_SCREEN_OBJECT* get_tab_stop() override
    {
        for (auto& row : rows)
            for (WM_SCREEN_OBJECT* cell : row)
                if (cell && cell == focal_object)
                    return cell;
        return stop;
    }
};

// A probe that is, or is not, its box's default object.
class DEFAULT_PROBE : public PROBE
{
public:
    using PROBE::PROBE;
    INT_U8 is_default = 1;
    INT_U8 takes_focus_first() override { return is_default; }
};

class Focus : public wm_test::WINDOW_FIXTURE
{
protected:
    void SetUp() override
    {
        WINDOW_FIXTURE::SetUp();
        manager.reset(new WM_PAGE_MANAGER(2, -1));
    }
    void TearDown() override
    {
        manager.reset();
        WINDOW_FIXTURE::TearDown();
    }
    PROBE* add(int area, INT_U8 focusable = 1)
    {
        PROBE* p = new PROBE(0, 0, 10, 10, focusable);
        manager->areas[area].manager.add_object(p, 0);
        return p;
    }
    WM_SCREEN_OBJECT*& focal() { return WM_SCREEN_OBJECT::focal_object; }
    std::unique_ptr<WM_PAGE_MANAGER> manager;
};

TEST_F(Focus, NextAndPreviousWrapAround)
{
    PROBE* a = add(0);
    add(0, 0); // not focusable
    PROBE* b = add(0);
    PROBE* c = add(0);
    struct STEP
    {
        PROBE* from;
        bool forward;
        PROBE* to;
    };
    const STEP steps[] = {{b, true, c}, {b, false, a}, {c, true, a}, {a, false, c}};
    for (const STEP& s : steps)
    {
        focal() = s.from;
        EXPECT_TRUE(s.forward ? manager->give_focus_to_next_object()
                              : manager->give_focus_to_prev_object());
        EXPECT_EQ(focal(), s.to);
    }
    // The only focusable object keeps the focus.
    b->allow_focus = c->allow_focus = 0;
    focal() = a;
    EXPECT_TRUE(manager->give_focus_to_next_object());
    EXPECT_EQ(focal(), a);
}

TEST_F(Focus, WithoutAFocalObjectTheEndsAreChosen)
{
    add(0, 0);
    PROBE* first = add(1);
    PROBE* last = add(1);
    EXPECT_TRUE(manager->give_focus_to_next_object());
    EXPECT_EQ(focal(), first);
    focal() = nullptr;
    EXPECT_TRUE(manager->give_focus_to_prev_object());
    EXPECT_EQ(focal(), last);

    first->allow_focus = last->allow_focus = 0;
    focal() = nullptr;
    EXPECT_FALSE(manager->give_focus_to_next_object());
    EXPECT_FALSE(manager->give_focus_to_prev_object());
}

TEST_F(Focus, HiddenSubtreesAreSkipped)
{
    PROBE* a = add(0);
    PROBE* box = add(0, 0);
    PROBE* inner = new PROBE(0, 0, 5, 5, 1);
    box->add_object(inner, 0);
    PROBE* c = add(0);
    focal() = a;
    manager->give_focus_to_next_object();
    EXPECT_EQ(focal(), inner);
    box->hide(0, 0);
    focal() = a;
    manager->give_focus_to_next_object();
    EXPECT_EQ(focal(), c);
    manager->areas[0].manager.hide(0, 0);
    focal() = nullptr;
    EXPECT_FALSE(manager->give_focus_to_next_object());
}

TEST_F(Focus, GridCellsFollowTheGridRowByRow)
{
    PROBE* before = add(0);
    FAKE_GRID* grid = new FAKE_GRID;
    manager->areas[0].manager.add_object(grid, 0);
    PROBE* after = add(0);
    PROBE* r0c0 = new PROBE(0, 0, 5, 5, 1);
    PROBE* r0c1 = new PROBE(0, 0, 5, 5, 1);
    PROBE* r1c0 = new PROBE(0, 0, 5, 5, 1); // in a row scrolled out of view
    PROBE* r2c0 = new PROBE(0, 0, 5, 5, 1);
    grid->rows = {{r0c0, r0c1}, {r1c0}, {nullptr, r2c0}};
    grid->row_shown = {true, false, true};

    const std::vector<WM_SCREEN_OBJECT*> order = {before, grid, r0c0, r0c1, r2c0, after, before};
    focal() = before;
    for (size_t i = 1; i < order.size(); ++i)
    {
        manager->give_focus_to_next_object();
        EXPECT_EQ(focal(), order[i]) << "step " << i;
    }
    focal() = before;
    manager->give_focus_to_prev_object();
    EXPECT_EQ(focal(), after);
    manager->give_focus_to_prev_object();
    EXPECT_EQ(focal(), r2c0);
}

TEST_F(Focus, AListGridIsOneStop)
{
    PROBE* before = add(0);
    FAKE_GRID* grid = new FAKE_GRID;
    grid->allow_focus = 0;
    manager->areas[0].manager.add_object(grid, 0);
    PROBE* after = add(0);
    PROBE* rows[3];
    for (PROBE*& cell : rows)
        cell = new PROBE(0, 0, 5, 5, 1);
    grid->rows = {{rows[0]}, {rows[1]}, {rows[2]}};
    grid->row_shown = {true, true, true};
    grid->list = true;
    grid->stop = rows[1];

    // Tab enters at the named cell and leaves the list from there, whichever cell has the focus.
    const struct
    {
        WM_SCREEN_OBJECT* from;
        bool forward;
        WM_SCREEN_OBJECT* to;
    } steps[] = {{before, true, rows[1]},
                 {rows[1], true, after},
                 {rows[2], true, after},
                 {rows[0], false, before},
                 {after, false, rows[1]}};
    for (const auto& step : steps)
    {
        focal() = step.from;
        step.forward ? manager->give_focus_to_next_object() : manager->give_focus_to_prev_object();
        EXPECT_EQ(focal(), step.to);
    }
    // A list that names no cell is passed over.
    grid->stop = nullptr;
    focal() = before;
    manager->give_focus_to_next_object();
    EXPECT_EQ(focal(), after);
}

TEST_F(Focus, ALostFocusGoesToTheDefaultObjectOfWhatIsOnTop)
{
    PROBE* first = add(0);
    DEFAULT_PROBE* page_default = new DEFAULT_PROBE(0, 0, 10, 10, 1);
    manager->areas[0].manager.add_object(page_default, 0);
    focal() = nullptr;
    EXPECT_TRUE(manager->give_focus_to_default_object());
    EXPECT_EQ(focal(), page_default);

    // A box's default, not the page's and not its first control, takes the focus.
    PROBE* dialog = new PROBE(20, 20, 40, 40);
    PROBE* message = new PROBE(25, 25, 5, 5, 1);
    DEFAULT_PROBE* ok = new DEFAULT_PROBE(35, 25, 5, 5, 1);
    dialog->add_object(message, 0);
    dialog->add_object(ok, 0);
    manager->areas[0].manager.add_modal_object(dialog, 0);
    EXPECT_TRUE(manager->give_focus_to_default_object());
    EXPECT_EQ(focal(), ok);
    // A default that cannot take the focus gives way to the first control.
    ok->allow_focus = 0;
    EXPECT_TRUE(manager->give_focus_to_default_object());
    EXPECT_EQ(focal(), message);
    manager->areas[0].manager.clear_objects(1, 0, 0);

    // Without a default the first object of the page.
    page_default->is_default = 0;
    focal() = nullptr;
    EXPECT_TRUE(manager->give_focus_to_default_object());
    EXPECT_EQ(focal(), first);
}

TEST_F(Focus, AnOpenDialogKeepsTheFocusInside)
{
    PROBE* page = add(0);
    PROBE* dialog = new PROBE(20, 20, 40, 40);
    PROBE* yes = new PROBE(25, 25, 5, 5, 1);
    PROBE* no = new PROBE(35, 25, 5, 5, 1);
    dialog->add_object(yes, 0);
    dialog->add_object(no, 0);
    manager->areas[0].manager.add_modal_object(dialog, 0);
    focal() = page;
    manager->give_focus_to_next_object();
    EXPECT_EQ(focal(), yes);
    manager->give_focus_to_next_object();
    EXPECT_EQ(focal(), no);
    manager->give_focus_to_next_object();
    EXPECT_EQ(focal(), yes);
    EXPECT_FALSE(manager->give_focus_to_next_area());
    EXPECT_FALSE(manager->give_focus_to_prev_area());
    EXPECT_EQ(focal(), yes);
    manager->areas[0].manager.clear_objects(1, 0, 0);
}

TEST_F(Focus, AreaMovesTakeTheFirstObjectOfAVisibleArea)
{
    PROBE* a0 = add(0);
    PROBE* a0b = add(0);
    PROBE* a1 = add(1);
    focal() = a0b;
    EXPECT_TRUE(manager->give_focus_to_next_area());
    EXPECT_EQ(focal(), a0); // the focal object's own area comes first
    manager->areas[0].manager.hide(0, 0);
    focal() = nullptr;
    EXPECT_TRUE(manager->give_focus_to_next_area()); // area 0 hidden: area 1
    EXPECT_EQ(focal(), a1);
    focal() = nullptr;
    EXPECT_TRUE(manager->give_focus_to_prev_area()); // starts at area 1 without a focal object
    EXPECT_EQ(focal(), a1);

    // With one area the backward search can only choose area 0.
    manager.reset();
    focal() = nullptr;
    manager.reset(new WM_PAGE_MANAGER(1, -1));
    PROBE* only = add(0);
    EXPECT_TRUE(manager->give_focus_to_prev_area());
    EXPECT_EQ(focal(), only);
}

} // namespace
