// The paged table: which controls each flag leaves, the header's sort cycle, filters chosen in the
// menu and chosen again, paging by call and by the page selector, the search prompt, the column
// dialog, presets and Reset, globals cleared by a rebuild, requests made from a row's callback,
// and a reference screenshot.
#include "widgets_test_util.h"

#include <string>
#include <vector>

#include "input.h"
#include "test_switches.h"
#include "wm_button.h"
#include "wm_check_box.h"
#include "wm_flags_select.h"
#include "wm_floating_menu.h"
#include "wm_grid.h"
#include "wm_menu.h"
#include "wm_range_selector.h"
#include "wm_script.h"
#include "wm_table.h"
#include "wm_text_edit.h"
#include "wm_text_edit_dialog.h"

#include "compound_test_util.h"

using widgets_test::pointer;

namespace {

// One call of the populate callback as the table made it. The tests count these to prove how many
// rebuilds an action caused, and read the newest one for what the rebuild asked for.
struct CALL
{
    INT_S32 page;
    // sort is a column number counted from 1, negative for descending and 0 for no sort. filter is
    // an index counted from 0, so -1 stands for no filter.
    short sort, filter;
    // One character per table column, hidden ones included: "1101" means that the third column is
    // hidden.
    std::string visible;
};

// The callback's data pointer. make() passes its address to the table, so it has to outlive the
// tables; TearDown clears root while the fixture's members still exist.
struct RECORD
{
    std::vector<CALL> calls;
    // Data rows written below the header. It is read afresh at each populate call, so a test can
    // change it between rebuilds.
    INT_S16 rows = 3;
    INT_S16 new_pages = 0; // set as the pages count by the next populate call
    WM_TABLE* table = nullptr;
};

// populate passes the table itself as the data of the button in the first column of a row.
WM_MESG row_clicked(WM_SCREEN_OBJECT*, void* data, void*)
{
    // A row asks for another page from its own callback: the rebuild must wait.
    static_cast<WM_TABLE*>(data)->set_current_page(2);
    return WM_MESG_NONE;
}

void populate(WM_TABLE* table, PARAMETER& page, unsigned char* visible, short sort, short filter,
              void* data)
{
    RECORD* record = static_cast<RECORD*>(data);
    std::string shown;
    // visible is indexed by table column, so this loop runs to column_count. The cell loop below
    // runs to visible_count, because grid columns are packed without the hidden ones.
    for (INT_S16 i = 0; i < table->column_count; ++i)
        shown += visible[i] ? '1' : '0';
    // Logged before the page count can change below, so that the order of the calls stays right
    // even if that change leads to another populate call.
    record->calls.push_back({page.get_long(page.value), sort, filter, shown});
    if (record->new_pages)
    {
        // Copied and zeroed before the call: the populate pass that follows from it would
        // otherwise find the value still set and ask again.
        const INT_S16 pages = record->new_pages;
        record->new_pages = 0;
        table->set_number_of_pages(pages);
    }
    WM_STYLE_SET cell;
    cell.fg_colour = COLOUR_BLACK;
    cell.bg_colour = COLOUR_INVISIBLE;
    // Row 0 of the grid belongs to the header, so data starts at row 1.
    for (INT_S16 r = 1; r <= record->rows; ++r)
        for (INT_S16 c = 0; c < table->visible_count; ++c)
        {
            const std::string text = "p" + std::to_string(page.get_long(page.value)) + " r" +
                                     std::to_string(r) + " c" + std::to_string(c);
            // The first shown column gets buttons so that a test can click a row and run a
            // callback that belongs to the grid being rebuilt. The other cells are plain text.
            if (c == 0)
                table->grid->add_button(c, r, text.c_str(), cell, row_clicked, table, nullptr,
                                        TRIGGER_ON_RELEASE);
            else
                table->grid->add_script(c, r, text.c_str(), cell);
        }
}

// Gives each test a 400 by 300 window, a root manager and a table description. Tests build tables
// with make(), drive them with click() and choose() or by direct calls, advance frames with step()
// and settle(), then check the widgets against the record.
class Table : public widgets_test::WIDGET_FIXTURE
{
protected:
    WM_MANAGER root;
    RECORD record;
    EFFECT_INFO saved_dialog_effects{}, saved_menu_effects{};
    WM_STYLE_SET style, header, down, up, grid_style;
    WM_TABLE_COLUMN_INFO info[4];
    // Each array leaves room for the terminating zero: "Closed" takes 7 bytes, and "Waiting for
    // review" takes 19 of its 20. The last is also the widest name, which one test relies on.
    char f0[5] = "Open", f1[7] = "Closed", f2[20] = "Waiting for review";
    char* filters[3] = {f0, f1, f2};

    void SetUp() override
    {
        widgets_test::WIDGET_FIXTURE::SetUp();
        // The style sets have to be set up before default_object_style_set is copied further down.
        WM_DIALOG::init_style_sets();
        // Opening and closing effects advance only as dialogs are drawn, which these frames do
        // not do: dialogs and popups open and close at once.
        saved_dialog_effects = WM_DIALOG::default_dialog_effect_info;
        // Both defaults are globals shared with the other tests in the process, so they are saved
        // before their flags are zeroed and put back in TearDown.
        saved_menu_effects = WM_MENU::default_menu_effect_info;
        WM_DIALOG::default_dialog_effect_info.flags = 0;
        WM_MENU::default_menu_effect_info.flags = 0;
        KEYBOARD::set_buffer_sz(10);
        KEYBOARD::buffer_index = -1;
        widgets_test::reopen_window("wm", 400, 300);
        style = WM_DIALOG::default_object_style_set;
        header = style;
        down = style;
        down.bg_colour = COLOUR(0xFF9090E0u);
        up = style;
        up.bg_colour = COLOUR(0xFFE09090u);
        grid_style.bg_colour = COLOUR_WHITE;
        grid_style.fg_colour = COLOUR_BLACK;
        grid_style.ssf = ssf_draw_border;
        const char* titles[4] = {"Name", "Size", "Owner", "Date"};
        const INT_S16 ratios[4] = {3, 1, 2, -60};
        for (int i = 0; i < 4; ++i)
        {
            info[i].ratio = ratios[i];
            // Owner, index 2, starts hidden. The default set is therefore bits 0, 1 and 3, or 1 +
            // 2 + 8 = 0xB, which the record shows as "1101".
            info[i].visible = i != 2;
            info[i].title = titles[i];
            info[i].hint = (std::string("The ") + titles[i]).c_str();
        }
    }
    void TearDown() override
    {
        // The widgets go first, while the record they call back into and the window are still
        // there. The base class is torn down last, the reverse of SetUp.
        root.clear_objects(0, 0, 1);
        WM_DIALOG::default_dialog_effect_info = saved_dialog_effects;
        WM_MENU::default_menu_effect_info = saved_menu_effects;
        widgets_test::WIDGET_FIXTURE::TearDown();
    }
    // Builds a table at (10,10) to (389,229), both ends included, so 380 by 220 pixels, with 5
    // pages and 6 rows. It populates during construction, so the record already holds a call on
    // return. A null columns argument selects the fixture's own four columns.
    WM_TABLE* make(INT_U8 flags, INT_S16 filters_sz = 3, const char* ratios = nullptr,
                   INT_S16 count = 4, WM_TABLE_COLUMN_INFO* columns = nullptr,
                   INT_S16 search_width = 0, INT_S16 selector_width = 150)
    {
        WM_TABLE* table = new WM_TABLE(
            10, 10, 389, 229, 5, 6, count, columns ? columns : info, filters, filters_sz, populate,
            &record, flags, style, style, style, style, style, style, style, style, grid_style,
            header, down, up, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
            nullptr, 4, selector_width, ratios, search_width, 1);
        record.table = table;
        root.add_object(table, 0);
        return table;
    }
    void step(INT_U32 ms = 20) { widgets_test::modal_frame(root, ms); }
    // 80 frames of 20 ms, or 1.6 seconds of widget time.
    void settle()
    {
        for (int i = 0; i < 80; ++i)
            step();
    }
    void click(WM_SCREEN_OBJECT& target)
    {
        // The centre is worked out once, before the first frame. The click may cause a rebuild
        // that deletes the target, so it is not touched again after this.
        const INT_S16 cx = (INT_S16)(target.x + target.width / 2);
        const INT_S16 cy = (INT_S16)(target.y + target.height / 2);
        // Three frames: the pointer arrives with the button up, presses, then releases. The press
        // and the release need frames of their own for the widgets to see both changes.
        pointer(cx, cy, 0);
        step();
        pointer(cx, cy, 1);
        step();
        pointer(cx, cy, 0);
        step();
    }
    // Opens a menu and chooses one of its popup rows.
    void choose(WM_MENU* menu, INT_S16 row)
    {
        const INT_S16 mx = (INT_S16)(menu->x + 3), my = (INT_S16)(menu->y + 3);
        pointer(mx, my, 1);
        step();
        pointer(mx, my, 0);
        step();
        // A failed ASSERT in a helper returns from the helper alone, and the calling test carries
        // on. Later checks in that test may then fail as a consequence.
        ASSERT_TRUE(menu->popup_open);
        for (int i = 0; i < 20; ++i) // shorter than the menu's tooltip delay
            step();
        // Rows count from 0, and a separator takes up a row too: in the columns menu the first
        // preset is row 3, after Change, Reset and the separator.
        WM_BUTTON* item = menu->popup->get_button(row);
        ASSERT_NE(item, nullptr);
        const INT_S16 ix = (INT_S16)(item->x + 3), iy = (INT_S16)(item->y + item->height / 2);
        pointer(ix, iy, 1);
        step();
        pointer(ix, iy, 0);
        step();
        // Parks the pointer inside the window but beyond the table's right and bottom edges, so
        // that it hovers over none of the table's controls in the frames that follow.
        pointer(395, 295, 0);
        settle();
    }
    // column is the packed grid column, not the table's index: with Owner hidden, 2 finds Date.
    // The type bit is checked before the cast, and an empty cell or one that is not a button gives
    // null.
    WM_BUTTON* header_button(WM_TABLE* table, INT_S16 column)
    {
        WM_SCREEN_OBJECT* cell = table->grid->get_object(column, 0);
        return cell && (cell->object_type & WM_OBJECT_TYPE_BUTTON) ? static_cast<WM_BUTTON*>(cell)
                                                                   : nullptr;
    }
    // Needs at least one recorded call. make() provides it, but a test that clears the record must
    // cause a rebuild before using this.
    const CALL& last() { return record.calls.back(); }
};

TEST_F(Table, FlagsLeaveTheirControls)
{
    struct CASE
    {
        INT_U8 flags;
        INT_S16 filters;
        bool selector, columns, filters_menu, readout, search;
    } cases[] = {
        {0, 3, true, true, true, true, false},
        {0, 0, true, true, false, false, false}, // no filters: neither menu nor readout
        {0x08 | 0x10, 3, true, true, true, false, true},
        {0x01 | 0x02 | 0x04, 3, false, false, false, false, false},
        {0x01 | 0x02 | 0x04 | 0x10, 3, false, false, false, false, true},
    };
    // 0x10 adds the search button, while 0x08 takes the readout away. The three low bits together
    // remove the page selector and both menus, and the readout goes with them although 0x08 is not
    // set.
    for (const CASE& k : cases)
    {
        WM_TABLE* table = make(k.flags, k.filters);
        EXPECT_EQ(table->page_selector != nullptr, k.selector) << (int)k.flags;
        EXPECT_EQ(table->columns_menu != nullptr, k.columns) << (int)k.flags;
        EXPECT_EQ(table->filters_menu != nullptr, k.filters_menu) << (int)k.flags;
        EXPECT_EQ(table->filter_readout != nullptr, k.readout) << (int)k.flags;
        EXPECT_EQ(table->search_button != nullptr, k.search) << (int)k.flags;
        // With nothing left in the control row its height is 0 and the grid starts at the table's
        // own top, y = 10. Adding 0x10 to the same bits brings the row back.
        if (k.flags == (0x01 | 0x02 | 0x04))
        {
            EXPECT_EQ(table->controls_height, 0);
            EXPECT_EQ(table->grid->y, 10);
        }
        else
            EXPECT_EQ(table->grid->y, 10 + table->controls_height);
        EXPECT_EQ(table->object_type, 0u);  // the table sets no type bit
        EXPECT_EQ(record.calls.size(), 1u); // populated at once
        // Emptied so that the next table's single call can be counted from zero.
        record.calls.clear();
        root.remove_object(table, 1, 0);
    }
}

TEST_F(Table, ControlRowAndItsTexts)
{
    WM_TABLE* table = make(0x10);
    EXPECT_STREQ(table->columns_menu->text, "Columns");
    EXPECT_STREQ(table->filters_menu->text, "Filters");
    ASSERT_NE(table->filter_readout->get_string(), nullptr);
    EXPECT_STREQ(table->filter_readout->get_string(), "Current Filter: None");
    EXPECT_STREQ(table->search_button->text, "Search: ");
    ASSERT_NE(table->page_selector->grid->get_object(2, 0), nullptr);
    EXPECT_STREQ(
        static_cast<WM_SCRIPT*>(table->page_selector->grid->get_object(2, 0))->get_string(),
        "Page 1 of 5");
    // x + width - 1 is the last pixel of the selector, which has to land on the table's own last
    // column.
    EXPECT_EQ(table->page_selector->x + table->page_selector->width - 1, 389);
    EXPECT_EQ(table->free_area[1], table->search_button->x + table->search_button->width + 4);
    // The free part of the row ends one pixel short of the selector: 389 - 150 = 239, and a
    // selector 150 wide ending at 389 starts at 240.
    EXPECT_EQ(table->free_area[2], 389 - 150);
    // Header: the visible columns in order, with their hints; Reset is disabled at the default.
    EXPECT_EQ(table->visible_count, 3);
    ASSERT_NE(header_button(table, 2), nullptr);
    EXPECT_STREQ(header_button(table, 2)->text, "Date");
    // The button in grid column 2 carries table index 3, as Owner is hidden. The two numberings
    // differ as soon as a column is hidden.
    EXPECT_EQ(header_button(table, 2)->right_click_data, (void*)3);
    ASSERT_NE(table->columns_menu->popup->get_button(1), nullptr);
    EXPECT_FALSE(table->columns_menu->popup->get_button(1)->enabled);
    EXPECT_EQ(last().visible, "1101");

    // Showing the active filter on the menu makes it as wide as the widest name.
    WM_TABLE* wide = make(0x20);
    EXPECT_GT(wide->filters_menu->width, table->filters_menu->width);
}

TEST_F(Table, PageSelectorRatios)
{
    struct CASE
    {
        const char* ratios;
        // Whether the cells must come out different from the default layout.
        bool custom;
    };
    // Only five whole numbers from 1 to 10,000 give the selector its shares; any other text, of
    // any length or count, gives the default ratios: too many values, a value of thousands of
    // digits, one past 16 bits (read unchecked it would be a 31,073-pixel fixed width) or below
    // them (a share of 25,536), zero, a negative fixed width, a stray character.
    std::string many, huge = "4,4,1,4,";
    for (int i = 0; i < 500; ++i)
        many += "3,";
    huge += std::string(5000, '7');
    // The misread values in the comment above come from wrapping at 16 bits: 99,999 - 131,072 =
    // -31,073, and -40,000 + 65,536 = 25,536. Spaces around a number are accepted, but not between
    // its digits.
    const CASE cases[] = {
        {nullptr, false},         {"4,4,1,4,4", true},       {" 4, 4 ,1,4,4 ", true},
        {"1,1,10000,1,1", true},  {"1,2,3,4", false},        {"1,1,1,1,1,1", false},
        {many.c_str(), false},    {huge.c_str(), false},     {"1,1,99999,1,1", false},
        {"1,1,10001,1,1", false}, {"1,1,-40000,1,1", false}, {"1,1,-20,1,1", false},
        {"1,1,0,1,1", false},     {"1,1,5x,1,1", false},     {"1,1,5 5,1,1", false},
    };
    // The five cells' left and right edges.
    auto edges = [](WM_TABLE* table) {
        std::string out;
        for (INT_S16 column = 0; column < 5; ++column)
        {
            INT_S16 x1, y1, x2, y2;
            EXPECT_TRUE(table->page_selector->grid->get_cell_coords(column, 0, x1, y1, x2, y2));
            out += std::to_string(x1) + "-" + std::to_string(x2) + " ";
        }
        return out;
    };
    WM_TABLE* plain = make(0, 3, nullptr);
    // The default layout is measured, not written down, so the test holds if the default ratios
    // change. Tables from make() share one position, so absolute edges can be compared. A custom
    // case must not use shares that produce the default layout.
    const std::string default_edges = edges(plain);
    root.remove_object(plain, 1, 0);
    for (const CASE& k : cases)
    {
        WM_TABLE* table = make(0, 3, k.ratios);
        // The text is cut to 20 characters to keep a failure message readable for the 5,000-digit
        // case.
        EXPECT_EQ(edges(table) != default_edges, k.custom)
            << std::string(k.ratios ? k.ratios : "-").substr(0, 20) << ": " << edges(table);
        root.remove_object(table, 1, 0);
    }
}

TEST_F(Table, HeaderClicksCycleTheSortOnTheNextFrame)
{
    WM_TABLE* table = make(0);
    step();
    record.calls.clear();
    // Size has index 1 and so sort number 2: ascending, descending, unsorted, then ascending
    // again.
    const short expected[4] = {2, -2, 0, 2};
    for (short want : expected)
    {
        // Fetched again on each turn, because the rebuild after the previous click replaced the
        // header's buttons.
        WM_BUTTON* size = header_button(table, 1);
        ASSERT_NE(size, nullptr);
        click(*size);
        step();
        EXPECT_EQ(table->sort_column, want);
        EXPECT_EQ(last().sort, want);
    }
    EXPECT_EQ(record.calls.size(), 4u); // one rebuild per click
    // Another column starts ascending; hiding the sorted column resets the sort.
    click(*header_button(table, 0));
    step();
    EXPECT_EQ(table->sort_column, 1);
    // Bit n stands for table column n, so 0x2 | 0x8 keeps Size and Date and hides Name, the column
    // just sorted.
    table->set_selected_columns(0x2 | 0x8);
    EXPECT_EQ(table->sort_column, 0);
    EXPECT_EQ(last().visible, "0101");
    // A direct sort on a hidden column or out of range does nothing.
    const size_t calls = record.calls.size();
    // Name, number 1, is hidden by now, and 9 lies past the four columns.
    table->set_column_sort(1);
    table->set_column_sort(9);
    EXPECT_EQ(record.calls.size(), calls);
}

TEST_F(Table, FiltersChosenAndChosenAgain)
{
    WM_TABLE* table = make(0x20);
    settle();
    choose(table->filters_menu, 1);
    step();
    EXPECT_EQ(table->current_filter, 1);
    EXPECT_EQ(last().filter, 1);
    EXPECT_STREQ(table->filter_readout->get_string(), "Current Filter: Closed");
    EXPECT_STREQ(table->filters_menu->text, "Closed");
    EXPECT_TRUE(table->filters_menu->popup->get_button(1)->activated);
    EXPECT_FALSE(table->filters_menu->popup->get_button(0)->activated);
    // Choosing the active filter again turns it off, which restores both the readout and the
    // menu's own label.
    choose(table->filters_menu, 1);
    step();
    EXPECT_EQ(table->current_filter, -1);
    EXPECT_EQ(last().filter, -1);
    EXPECT_STREQ(table->filter_readout->get_string(), "Current Filter: None");
    EXPECT_STREQ(table->filters_menu->text, "Filters");
    EXPECT_FALSE(table->filters_menu->popup->get_button(1)->activated);
}

TEST_F(Table, PagingByCallAndBySelector)
{
    WM_TABLE* table = make(0);
    struct CASE
    {
        int op; // 0 set_current_page, 1 set_number_of_pages
        INT_S16 arg;
        INT_S32 page, pages;
        bool rebuilds;
    } cases[] = {
        {0, 3, 3, 5, true}, {0, 3, 3, 5, false}, {0, 0, 1, 5, true},  {0, 99, 5, 5, true},
        {1, 2, 2, 2, true}, {1, 9, 2, 9, false}, {1, 0, 2, 9, false}, {1, 9, 2, 9, false},
    };
    // The cases share one table, so each starts from the state the last one left and their order
    // matters. Page 99 is clamped to 5; cutting the count to 2 then pulls page 5 back to 2 and
    // rebuilds. Raising it to 9 leaves page 2 in place without a rebuild, and a count of 0 is
    // ignored.
    for (const CASE& k : cases)
    {
        const size_t before = record.calls.size();
        if (k.op == 0)
            table->set_current_page(k.arg);
        else
            table->set_number_of_pages(k.arg);
        EXPECT_EQ(table->page.get_long(table->page.value), k.page) << k.op << " " << k.arg;
        EXPECT_EQ(table->page.get_long(table->page.max), k.pages) << k.op << " " << k.arg;
        EXPECT_EQ(record.calls.size() > before, k.rebuilds) << k.op << " " << k.arg;
    }
    // ">" on the page selector shows the next page at once.
    step();
    const size_t before = record.calls.size();
    WM_SCREEN_OBJECT* next = table->page_selector->grid->get_object(3, 0);
    click(*next);
    EXPECT_EQ(table->page.get_long(table->page.value), 3);
    EXPECT_EQ(record.calls.size(), before + 1);
    EXPECT_EQ(last().page, 3);

    // The populate callback may shrink the page count under the current page: one more rebuild
    // follows the first, never inside it.
    record.new_pages = 2;
    // Page 4 is populated first. Its callback cuts the count to 2, and a second call then shows
    // page 2.
    table->set_current_page(4);
    ASSERT_GE(record.calls.size(), 2u);
    EXPECT_EQ(last().page, 2);
    // The header and 3 rows make 4: the grid holds the rows of the second pass alone, with none
    // left over from the first.
    EXPECT_EQ(table->grid->rows_sz, 1 + record.rows);
}

TEST_F(Table, SearchPromptOkAndCancel)
{
    WM_TABLE* table = make(0x10);
    settle();
    struct CASE
    {
        const char* typed;
        bool ok;
        const char* label;
    } cases[] = {
        {"abc", true, "Search: abc"}, {"zzz", false, "Search: abc"}, {"", true, "Search: "}};
    // The cases build on each other: Cancel has to keep the "abc" accepted before it, and OK on an
    // empty text clears the label and still rebuilds.
    for (const CASE& k : cases)
    {
        click(*table->search_button);
        WM_TEXT_EDIT_DIALOG* prompt = static_cast<WM_TEXT_EDIT_DIALOG*>(
            WM_SCREEN_OBJECT::get_active_modal_object(WM_OBJECT_TYPE_TEXT_EDIT_DIALOG));
        ASSERT_NE(prompt, nullptr);
        EXPECT_STREQ(prompt->get_title(), "Enter Search String");
        settle();
        prompt->text_edit->set_buffer(k.typed);
        // Counted after the prompt has opened, so the difference covers just the closing click.
        const size_t before = record.calls.size();
        click(k.ok ? *prompt->ok_button : *prompt->cancel_button);
        settle();
        EXPECT_EQ(WM_SCREEN_OBJECT::get_active_modal_object(WM_OBJECT_TYPE_TEXT_EDIT_DIALOG),
                  nullptr);
        EXPECT_EQ(WM_SCREEN_OBJECT::modal_screen_objects.first, nullptr); // deleted, not hidden
        EXPECT_STREQ(table->search_button->text, k.label) << k.typed;
        EXPECT_EQ(record.calls.size(), before + (k.ok ? 1 : 0)) << k.typed;
    }
}

TEST_F(Table, ColumnDialogPresetsAndReset)
{
    WM_TABLE* table = make(0);
    char unnamed[1] = "";
    COLUMN_PRESET presets[2];
    presets[0].name = "Everything";
    presets[0].columns = 0xF;
    presets[1].name = unnamed;
    presets[1].columns = 0x1;
    table->set_column_presets(presets, 2);
    settle();
    // This pointer is used to the end of the test, across several rebuilds. A rebuild may update
    // the popup's buttons but must leave the popup itself in place.
    WM_FLOATING_MENU* popup = table->columns_menu->popup;
    ASSERT_NE(popup->get_button(3), nullptr); // Change, Reset, separator, the presets
    EXPECT_STREQ(popup->get_button(3)->text, "Everything");
    EXPECT_STREQ(popup->get_button(4)->text, "Unknown");

    // The column dialog: Cancel changes nothing; OK with one more column rebuilds.
    for (bool ok : {false, true})
    {
        choose(table->columns_menu, 0);
        WM_FLAGS_SELECT* dialog = static_cast<WM_FLAGS_SELECT*>(
            WM_SCREEN_OBJECT::get_active_modal_object(WM_OBJECT_TYPE_FLAGS_SELECT));
        ASSERT_NE(dialog, nullptr);
        EXPECT_STREQ(dialog->get_title(), "Select Viewable Columns");
        EXPECT_EQ(dialog->shown_count, 4);
        EXPECT_EQ(dialog->flags, 0xBu);
        settle();
        // The dialog lists the columns by table index, hidden ones included, so row 2 is Owner.
        // Ticking it turns 0xB into 0xB + 0x4 = 0xF.
        WM_CHECK_BOX* owner = static_cast<WM_CHECK_BOX*>(dialog->grid->get_object(0, 2));
        click(*owner->box);
        const size_t before = record.calls.size();
        click(ok ? *dialog->ok_button : *dialog->cancel_button);
        settle();
        EXPECT_EQ(WM_SCREEN_OBJECT::get_active_modal_object(WM_OBJECT_TYPE_FLAGS_SELECT), nullptr);
        EXPECT_EQ(table->get_selected_columns(), ok ? 0xFu : 0xBu);
        EXPECT_EQ(record.calls.size(), before + (ok ? 1 : 0));
    }
    // 0xF differs from the default 0xB, so there is now something for Reset to undo.
    EXPECT_TRUE(popup->get_button(1)->enabled);
    EXPECT_TRUE(popup->get_button(3)->activated); // "Everything" matches
    // The second preset, then Reset back to the default set.
    choose(table->columns_menu, 4);
    step();
    EXPECT_EQ(last().visible, "1000");
    choose(table->columns_menu, 1);
    step();
    EXPECT_EQ(last().visible, "1101");
    EXPECT_FALSE(popup->get_button(1)->enabled);
}

TEST_F(Table, RebuildsClearTheGlobalsAndWaitForARowsCallback)
{
    WM_TABLE* table = make(0);
    settle();
    WM_BUTTON* size = header_button(table, 1);
    // Focus is allowed by hand so that a header button, which the next rebuild deletes, can hold
    // it. The ASSERT below makes sure the setup took effect.
    size->allow_focus = 1;
    size->take_focus();
    ASSERT_EQ(WM_SCREEN_OBJECT::focal_object, size);
    WM_SCREEN_OBJECT::mouse_wheel_focus = table->grid->get_object(1, 1);
    // The rebuild deletes both the focused button and the cell with the wheel focus. A global
    // still pointing at either would dangle.
    table->set_column_sort(2);
    EXPECT_EQ(WM_SCREEN_OBJECT::focal_object, nullptr);
    EXPECT_EQ(WM_SCREEN_OBJECT::mouse_wheel_focus, nullptr);

    // A row's own callback asks for page 2: the row survives its callback and the page follows
    // on the next frame.
    const size_t before = record.calls.size();
    WM_SCREEN_OBJECT* row_button = table->grid->get_object(0, 1);
    ASSERT_NE(row_button, nullptr);
    click(*row_button);
    step();
    EXPECT_EQ(table->page.get_long(table->page.value), 2);
    // Exactly one rebuild: the request made inside the callback is carried out once, not dropped
    // or repeated.
    EXPECT_EQ(record.calls.size(), before + 1);
    EXPECT_EQ(last().page, 2);

    // The grid's scroll bar goes with a rebuild, and the table's grid with the table.
    record.rows = 12;
    table->set_current_page(3);
    // 12 rows do not fit a grid laid out for 6, which is what calls for the scroll bar.
    compound_test::draw_tree(*table->grid); // the grid adds its scroll bar when drawn
    ASSERT_NE(table->grid->scrollbar, nullptr);
    WM_SCREEN_OBJECT::mouse_wheel_focus = table->grid->scrollbar;
    table->set_current_page(4);
    EXPECT_EQ(WM_SCREEN_OBJECT::mouse_wheel_focus, nullptr);
    // Set by hand to stand for a grid in use. After the removal the global is compared with null
    // and the deleted grid is not touched.
    WM_GRID::current_grid = table->grid;
    root.remove_object(table, 1, 0);
    EXPECT_EQ(WM_GRID::current_grid, nullptr);

    // More than 64 columns: only the first 64 exist.
    std::vector<WM_TABLE_COLUMN_INFO> many(70);
    WM_TABLE* wide = make(0, 3, nullptr, 70, many.data());
    EXPECT_EQ(wide->column_count, 64);
    EXPECT_EQ(wide->visible_count, 64);
}

TEST_F(Table, ResizeRefitsTheGridAndMovesThePageSelector)
{
    WM_TABLE* table = make(0);
    const size_t before = record.calls.size();
    const INT_S16 row_height = table->grid->current_row_height;
    table->resize(300, 300, 1);
    EXPECT_EQ(table->width, 300);
    EXPECT_EQ(table->grid->width, 300);
    EXPECT_EQ(table->grid->height, 300 - table->controls_height);
    EXPECT_GT(table->grid->current_row_height, row_height); // six rows fill the taller grid
    // Here the sum is one past the last pixel, 10 + 300 = 310, on both sides.
    EXPECT_EQ(table->page_selector->x + table->page_selector->width, table->x + 300);
    EXPECT_EQ(record.calls.size(), before + 1);
}

TEST_F(Table, AColumnDialogOutlivingItsTableChangesNothing)
{
    WM_TABLE* table = make(0);
    settle();
    choose(table->columns_menu, 0);
    WM_FLAGS_SELECT* dialog = static_cast<WM_FLAGS_SELECT*>(
        WM_SCREEN_OBJECT::get_active_modal_object(WM_OBJECT_TYPE_FLAGS_SELECT));
    ASSERT_NE(dialog, nullptr);
    root.remove_object(table, 1, 0);
    // This pointer is the dialog's way back to its table. The table has to clear it on
    // destruction, or the OK click below would reach a deleted object.
    EXPECT_EQ(dialog->right_click_data, nullptr);
    click(*dialog->ok_button);
    settle();
    EXPECT_EQ(WM_SCREEN_OBJECT::get_active_modal_object(WM_OBJECT_TYPE_FLAGS_SELECT), nullptr);
}

TEST_F(Table, EstimatedGridHeight)
{
    WM_STYLE_SET a, b;
    a.border_top_gap = a.border_bottom_gap = 2;
    a.font_y_sz = 10;
    b.border_top_gap = b.border_bottom_gap = 5;
    b.font_y_sz = 20;
    // The taller of the two styles counts, plus the gap of 4: a needs 2 + 2 + 10 = 14 and b needs
    // 5 + 5 + 20 = 30, so 30 + 4 = 34 is taken off. A null style adds nothing, and a result below
    // zero, such as 20 - 34, becomes 0.
    EXPECT_EQ(WM_TABLE::estimate_grid_height(200, &a, &b, 4), 200 - 34);
    EXPECT_EQ(WM_TABLE::estimate_grid_height(200, &a, nullptr, 4), 200 - 18);
    EXPECT_EQ(WM_TABLE::estimate_grid_height(200, nullptr, nullptr, 4), 196);
    EXPECT_EQ(WM_TABLE::estimate_grid_height(20, &a, &b, 4), 0);
}

TEST_F(Table, Screenshot)
{
    char short_filter[5] = "Mine";
    // Replaced before make(), which hands this array to the table.
    filters[2] = short_filter;
    WM_TABLE* table = make(0, 3, nullptr, 4, nullptr, 0, 120);
    // Descending by Name, the first column; the filter set next is index 0, "Open".
    table->set_column_sort(-1);
    table->set_filter(0);
    step();
    // Wipes what the earlier frames drew, so that the picture depends on this one draw alone.
    get_back_buffer(0)->clear(COLOUR_BLACK, 1);
    compound_test::draw_tree(*table);
    // The captured area is exactly the table's rectangle from make(), 380 by 220 at (10,10).
    compound_test::expect_screenshot("table", 10, 10, 380, 220);
}

} // namespace
