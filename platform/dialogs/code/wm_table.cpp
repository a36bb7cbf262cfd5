// The paged table: its controls and grid, the rebuild of the header and the Columns menu with a
// call of the populate callback, the sort, filter, column and search requests recorded by the
// controls' callbacks and applied on the next monitor, the column dialog and the search prompt.
#include "wm_table.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "folder.h"
#include "wm_button.h"
#include "wm_compound_layout.h"
#include "wm_dialog.h"
#include "wm_flags_select.h"
#include "wm_floating_menu.h"
#include "wm_grid.h"
#include "wm_internal.h"
#include "wm_menu.h"
#include "wm_range_selector.h"
#include "wm_script.h"
#include "wm_text_edit.h"
#include "wm_text_edit_dialog.h"

// ---- Constants ---------------------------------------------------------------------------------

VELK_STRING WM_TABLE::table_filter_label("Current Filter: ");
VELK_STRING WM_TABLE::table_search_label("Search: ");
VELK_STRING WM_TABLE::page_selector_readout_label("Page %c of %u");
VELK_STRING WM_TABLE::page_selector_start_label("Show first page.");
VELK_STRING WM_TABLE::page_selector_prev_label("Show previous page.");
VELK_STRING WM_TABLE::page_selector_next_label("Show next page.");
VELK_STRING WM_TABLE::page_selector_end_label("Show last page.");
VELK_STRING WM_TABLE::column_menu_label("Columns");
VELK_STRING WM_TABLE::column_menu_hint_label("Select the table columns you want to see.");
VELK_STRING WM_TABLE::filters_menu_label("Filters");
VELK_STRING
WM_TABLE::filters_menu_hint_label("Select a filter to reduce the amount of data shown.");
VELK_STRING WM_TABLE::search_hint_label("Select to enter a search string.");
VELK_STRING WM_TABLE::filter_none_label("None");
VELK_STRING WM_TABLE::filter_change_label("Change");
VELK_STRING WM_TABLE::filter_reset_label("Reset");
VELK_STRING WM_TABLE::filter_unknown_label("Unknown");
VELK_STRING WM_TABLE::viewable_cols_label("Select Viewable Columns");
VELK_STRING WM_TABLE::search_title_label("Enter Search String");
VELK_STRING WM_TABLE::search_msg_label("Enter string to search for:");
VELK_STRING WM_TABLE::button_ok_label("OK");
VELK_STRING WM_TABLE::button_cancel_label("Cancel");

namespace {

// Kinds carried in the controls' first data word.
enum : INT_S32
{
    KIND_PAGE = 1,
    KIND_COLUMNS = 2,
    KIND_RESET = 3,
    KIND_HEADER = 4,
    KIND_FILTER = 5,
    KIND_PRESET = 6,
    KIND_SEARCH = 7
};

// ---- Static helpers ----------------------------------------------------------------------------

const char* text_of(VELK_STRING& text)
{
    // The result points into the string itself, so it holds only as long as that string lives and
    // is not changed. A null text becomes "", which lets the callers pass it on unchecked.
    return text.text ? text.text : "";
}

// A marked item shows the marker image as its icon, or its activated look without one.
void mark_item(WM_BUTTON* item, IMAGE& marker, bool marked)
{
    if (item == nullptr)
        return;
    // A width above 0 means that there is a marker image to copy. The icon is emptied when the
    // mark goes, so an item that was marked before does not keep it.
    if (marker.width > 0)
    {
        if (marked)
            wm_copy_image(item->icon, marker);
        else
            item->icon.reset(0, 0);
        item->request_draw();
    }
    else
        item->set_activated(marked ? 1 : 0);
}

WM_TABLE* table_of(void* word)
{
    // The word must hold a table or null; nothing here can check that, so callers first make sure
    // what kind of object called them.
    return static_cast<WM_TABLE*>(word);
}

// The style sets of the constructor that takes them one by one, in its order.
WM_TABLE_STYLES styles_one_by_one(WM_STYLE_SET& s1, WM_STYLE_SET& s2, WM_STYLE_SET& s3,
                                  WM_STYLE_SET& s4, WM_STYLE_SET& s5, WM_STYLE_SET& s6,
                                  WM_STYLE_SET& s7, WM_STYLE_SET& s8, WM_STYLE_SET& s9,
                                  WM_STYLE_SET& s10, WM_STYLE_SET& s11, WM_STYLE_SET& s12,
                                  WM_STYLE_SET* p1, WM_STYLE_SET* p2, WM_STYLE_SET* p3,
                                  WM_STYLE_SET* p4, WM_STYLE_SET* p5, WM_STYLE_SET* p6,
                                  WM_STYLE_SET* p7, WM_STYLE_SET* p8)
{
    WM_TABLE_STYLES styles;
    // The structure holds pointers to the caller's style sets, not copies. s4 to s8 are the five
    // cells of the page selector from left to right; the p sets may be null.
    styles.menu_button = &s1;
    styles.menu_popup = &s2;
    styles.label = &s3;
    styles.page_selector[0] = &s4;
    styles.page_selector[1] = &s5;
    styles.page_selector[2] = &s6;
    styles.page_selector[3] = &s7;
    styles.page_selector[4] = &s8;
    styles.grid = &s9;
    styles.header = &s10;
    styles.header_sorted_down = &s11;
    styles.header_sorted_up = &s12;
    styles.grid_scrollbar = p1;
    styles.menu_item = p2;
    styles.menu_alternate_item = p3;
    styles.column_check_box = p4;
    styles.column_scrollbar = p5;
    styles.columns_button = p6;
    styles.filters_button = p7;
    styles.search_button = p8;
    return styles;
}

} // namespace

// ---- Public operations -------------------------------------------------------------------------

WM_TABLE::WM_TABLE(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16 pages, INT_S16 rows,
                   INT_S16 count, WM_TABLE_COLUMN_INFO* column_info, char** filters,
                   INT_S16 filters_sz, WM_TABLE_POPULATE_CALLBACK populate, void* data,
                   INT_U8 flags, const WM_TABLE_STYLES& styles, INT_S16 gap, INT_S16 selector_width,
                   const char* selector_ratios, INT_S16 search_width, INT_U8 populate_now)
    : WM_SCREEN_OBJECT(1)
{
    x = x1;
    y = y1;
    width = (INT_S16)(x2 - x1 + 1);
    height = (INT_S16)(y2 - y1 + 1);
    control_gap = gap;
    page_selector_width = selector_width;
    search_button_width = search_width;
    rows_per_page = rows;
    show_filter_on_menu = (flags & WM_TABLE_SHOW_FILTER_ON_MENU) ? 1 : 0;
    // Pages count from 1, and a page count below 1 is taken as 1, so there is a valid current page
    // even for a table without data.
    page.reset_to_type(INT_S16_TYPE);
    page.set(page.max, (INT_S32)(pages < 1 ? 1 : pages));
    page.set(page.min, (INT_S32)1);
    page.set(page.value, (INT_S32)1);
    populate_callback = populate;
    populate_data = data;
    // The header styles are copied because rebuild_now needs them each time it makes the header
    // row, long after the constructor's arguments may be gone.
    header_style = *styles.header;
    header_sorted_down_style = *styles.header_sorted_down;
    header_sorted_up_style = *styles.header_sorted_up;
    // These two are kept as pointers and used when the column dialog opens, so the style sets must
    // outlive the table, unless they are null.
    column_dialog_check_box_style = styles.column_check_box;
    column_dialog_scrollbar_style = styles.column_scrollbar;
    {
        // The block ends the folder's life as soon as the marker has been loaded. While the
        // image's width is 0, mark_item uses the activated look instead.
        FOLDER icons;
        icons.set("$ICONDATA");
        active_item_image.load(icons, "menu_item_active", -1, -1);
    }
    size_t widest_index = 0;
    // The filters are measured before the controls are made, since the menu label, the readout and
    // the search button can all depend on the widest one.
    const INT_S16 widest = take_filters(filters, filters_sz, *styles.label, widest_index);
    take_columns(column_info, count);

    // The row of controls, left to right from x1 but for the page selector at the right end.
    INT_S16 cx = x1;
    // controls_height grows to the tallest control plus control_gap as the controls are added, and
    // the grid starts that far below y1. Without controls it stays 0 and the grid fills the whole
    // table.
    controls_height = 0;
    if (!(flags & WM_TABLE_NO_PAGE_SELECTOR))
        add_page_selector(styles, selector_ratios, x2, y1);
    if (!(flags & WM_TABLE_NO_COLUMNS_MENU))
        add_columns_menu(styles, y1, cx);
    // The test of filter_count also guards the index: without filters, widest_index is 0 and
    // filter_names has no entry.
    if (!(flags & WM_TABLE_NO_FILTERS_MENU) && filter_count > 0)
        add_filters_menu(styles, y1, filter_names[widest_index].c_str(), widest,
                         !(flags & WM_TABLE_NO_FILTER_READOUT), cx);
    // The row is fitted before the search button is made, because that button works out its own
    // height from controls_height.
    fit_control_row();
    if (flags & WM_TABLE_SEARCH_BUTTON)
        add_search_button(styles, y1, widest, cx);

    // The part of the control row that is still free is recorded in the order top, left, right,
    // bottom. Its right end is the page selector's left edge, or the table's right edge less the
    // gap.
    free_area[0] = y1;
    free_area[1] = cx;
    free_area[2] = (INT_S16)(page_selector ? x2 - page_selector_width : x2 - control_gap);
    free_area[3] = (INT_S16)(y1 + controls_height - control_gap - 1);

    WM_STYLE_SET grid_style = *styles.grid;
    // The flag goes into a copy, so the caller's style set stays as it was. The top row is the one
    // that rebuild_now fills with the header buttons.
    grid_style.ssef |= ssef_grid_fix_top_row;
    // The grid starts with a single column; rebuild_now replaces that layout with one share for
    // each visible column.
    grid = new WM_GRID(x1, (INT_S16)(y1 + controls_height), x2, y2, 1, nullptr, rows_per_page,
                       grid_style, styles.grid_scrollbar ? *styles.grid_scrollbar : *styles.grid,
                       nullptr, nullptr, nullptr);
    add_object(grid, 0);

    // Without populate_now the grid has no header or rows until the first rebuild, so the owner
    // can finish its own setup before the populate callback runs.
    if (populate_now)
        setup_grid_columns_and_populate();
}

WM_TABLE::WM_TABLE(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16 pages, INT_S16 rows,
                   INT_S16 count, WM_TABLE_COLUMN_INFO* column_info, char** filters,
                   INT_S16 filters_sz, WM_TABLE_POPULATE_CALLBACK populate, void* data,
                   INT_U8 flags, WM_STYLE_SET& s1, WM_STYLE_SET& s2, WM_STYLE_SET& s3,
                   WM_STYLE_SET& s4, WM_STYLE_SET& s5, WM_STYLE_SET& s6, WM_STYLE_SET& s7,
                   WM_STYLE_SET& s8, WM_STYLE_SET& s9, WM_STYLE_SET& s10, WM_STYLE_SET& s11,
                   WM_STYLE_SET& s12, WM_STYLE_SET* p1, WM_STYLE_SET* p2, WM_STYLE_SET* p3,
                   WM_STYLE_SET* p4, WM_STYLE_SET* p5, WM_STYLE_SET* p6, WM_STYLE_SET* p7,
                   WM_STYLE_SET* p8, INT_S16 gap, INT_S16 selector_width,
                   const char* selector_ratios, INT_S16 search_width, INT_U8 populate_now)
    : WM_TABLE(x1, y1, x2, y2, pages, rows, count, column_info, filters, filters_sz, populate, data,
               flags,
               styles_one_by_one(s1, s2, s3, s4, s5, s6, s7, s8, s9, s10, s11, s12, p1, p2, p3, p4,
                                 p5, p6, p7, p8),
               gap, selector_width, selector_ratios, search_width, populate_now)
{
}

WM_TABLE::~WM_TABLE()
{
    // The owner is told first, while the grid and its rows can still be reached through the table.
    if (cleanup_callback)
        cleanup_callback(this, cleanup_data);
    // An open column dialog or search prompt outlives the table: it forgets it.
    for (LISTNODE* node = modal_screen_objects.first; node; node = node->next)
    {
        WM_SCREEN_OBJECT* object = wm_node_object(node);
        // Both tests are needed: the pointer finds the dialogs that belong to this table, and the
        // type keeps other modal objects untouched. With the word cleared, handle_callback finds
        // no table and merely closes the dialog.
        if (object && object->right_click_data == this &&
            (object->object_type & (WM_OBJECT_TYPE_FLAGS_SELECT | WM_OBJECT_TYPE_TEXT_EDIT_DIALOG)))
            object->right_click_data = nullptr;
    }
}

WM_MESG WM_TABLE::monitor()
{
    // The requests were recorded by callbacks during an earlier monitor. They are applied here,
    // before the children run, when the rows may be deleted. Each one is cleared before it is
    // applied, so it acts once.
    if (rebuild_pending)
        setup_grid_columns_and_populate();
    if (requested_sort != WM_TABLE_NO_REQUEST)
    {
        const INT_S16 wanted = requested_sort;
        requested_sort = WM_TABLE_NO_REQUEST;
        set_column_sort(wanted);
    }
    if (requested_filter != WM_TABLE_NO_REQUEST)
    {
        const INT_S16 wanted = requested_filter;
        requested_filter = WM_TABLE_NO_REQUEST;
        set_filter(wanted);
    }
    if (columns_changed)
    {
        columns_changed = 0;
        set_selected_columns(requested_columns);
    }
    if (search_changed)
    {
        search_changed = 0;
        setup_grid_columns_and_populate();
    }
    // While this is set, setup_grid_columns_and_populate only notes that a rebuild is wanted. It
    // must be cleared again before returning, or later calls from outside would be put off too.
    children_monitored = 1;
    const WM_MESG result = WM_SCREEN_OBJECT::monitor();
    children_monitored = 0;
    return result;
}

void WM_TABLE::resize(INT_S16 w, INT_S16 h, INT_U8 with_children)
{
    if (w == width && h == height)
        return;
    if (visible)
        mark_redraw_area();
    const INT_S16 old_width = width;
    width = w;
    height = h;
    if (with_children)
    {
        if (grid)
        {
            // The grid is told its number of visible lines again, so the new height is shared
            // among the same rows per page. The rebuild that follows makes the cells anew for the
            // new size.
            grid->visible_lines = rows_per_page;
            grid->resize(w, (INT_S16)std::max<INT_S32>(h - controls_height, 1), 1);
            setup_grid_columns_and_populate();
        }
        // The page selector keeps its distance to the right edge: a table going from 400 to 500
        // wide moves it 100 to the right. The controls at the left stay where they are.
        if (page_selector)
            page_selector->move((INT_S16)(page_selector->x + w - old_width), page_selector->y);
    }
}

INT_U64 WM_TABLE::get_selected_columns() const
{
    INT_U64 set = 0;
    for (INT_S16 i = 0; i < column_count; ++i)
        if (column_visible[i])
            set |= (INT_U64)1 << i;
    return set;
}

INT_U64 WM_TABLE::get_default_columns() const
{
    INT_U64 set = 0;
    for (INT_S16 i = 0; i < column_count; ++i)
        if (columns[i].visible)
            set |= (INT_U64)1 << i;
    return set;
}

void WM_TABLE::set_current_page(INT_S16 value)
{
    const INT_S32 before = page.get_long(page.value);
    // The page is read back after setting it, so the rebuild depends on what the parameter really
    // holds and not on the value asked for.
    page.set(page.value, (INT_S32)value);
    if (page.get_long(page.value) != before)
        setup_grid_columns_and_populate();
}

void WM_TABLE::set_number_of_pages(INT_S16 pages)
{
    if (pages < 1 || pages == page.get_long(page.max))
        return;
    const INT_S32 before = page.get_long(page.value);
    page.set(page.max, (INT_S32)pages);
    // A smaller page count can leave the current page beyond the end, so the limits are checked
    // before comparing. The rows are rebuilt only if the page moved; the page selector notices the
    // new maximum by itself in its monitor.
    page.check_limits();
    if (page.get_long(page.value) != before)
        setup_grid_columns_and_populate();
}

void WM_TABLE::set_column_sort(INT_S16 value)
{
    // The value is a column number counted from 1, with the sign as the direction: 3 and -3 sort
    // by the column at index 2, and 0 means no sorting.
    if (value < -column_count || value > column_count || value == sort_column)
        return;
    // The test for 0 must come first, since 0 would otherwise look up index -1. A hidden column
    // cannot be sorted by.
    if (value != 0 && !column_visible[std::abs(value) - 1])
        return;
    sort_column = value;
    setup_grid_columns_and_populate();
}

void WM_TABLE::set_filter(INT_S16 value)
{
    if (value < -1 || value >= filter_count)
        return;
    // Choosing the filter that is already active switches it off, which is what -1 stands for.
    // Filters are counted from 0.
    current_filter = value == current_filter ? (INT_S16)-1 : value;
    // Unlike the Columns menu, the Filters menu is not refilled by a rebuild, so its marks have to
    // be moved here.
    mark_filters();
    setup_grid_columns_and_populate();
}

void WM_TABLE::set_selected_columns(INT_U64 set)
{
    apply_columns(set);
    setup_grid_columns_and_populate();
}

void WM_TABLE::set_column_presets(COLUMN_PRESET* list, INT_S16 count)
{
    // The table keeps its own records of the presets. A null list or a count of 0 removes them,
    // and the rebuild refills the Columns menu to match.
    presets.clear();
    for (INT_S16 i = 0; list && i < count; ++i)
        presets.push_back(list[i]);
    preset_count = (INT_S16)presets.size();
    setup_grid_columns_and_populate();
}

// Rows whose callbacks are running are never deleted under them: while the table's children
// are monitored, and during a rebuild (the populate callback may change the page count), the
// rebuild waits for the next monitor.
void WM_TABLE::setup_grid_columns_and_populate()
{
    if (children_monitored || rebuilding)
    {
        rebuild_pending = 1;
        return;
    }
    rebuild_now();
}

WM_MESG WM_TABLE::handle_callback(WM_SCREEN_OBJECT* object, void* kind, void* third)
{
    if (object == nullptr)
        return WM_MESG_NONE;
    // For the table's controls the third word is the table. For the two dialogs it tells whether
    // the choice was accepted, and the table comes from right_click_data instead, which is null
    // once the table is gone.
    switch ((intptr_t)kind)
    {
    case KIND_PAGE:
        // The selector has already changed the table's page parameter before calling, so only the
        // rows are left to do. A call that comes during a rebuild makes rebuild_now go round
        // again.
        if (WM_TABLE* table = table_of(third))
        {
            // The page selector is no row of the grid: the new page shows at once.
            if (table->rebuilding)
                table->rebuild_pending = 1;
            else
                table->rebuild_now();
        }
        return WM_MESG_NONE;
    case KIND_COLUMNS:
        // The menu's Change item and the dialog it opens share this kind, and the object's type
        // tells them apart. The dialog closes whether or not its choice was accepted.
        if (object->object_type & WM_OBJECT_TYPE_FLAGS_SELECT)
        {
            WM_FLAGS_SELECT* dialog = static_cast<WM_FLAGS_SELECT*>(object);
            WM_TABLE* table = table_of(dialog->right_click_data);
            if (third && table)
            {
                dialog->get_data(table->requested_columns);
                table->columns_changed = 1;
            }
            dialog->close(1);
        }
        else if (WM_TABLE* table = table_of(third))
            table->open_column_dialog();
        return WM_MESG_NONE;
    case KIND_RESET:
        if (WM_TABLE* table = table_of(third))
        {
            // The default set is merely recorded, as the other column choices are; the next
            // monitor applies it.
            table->requested_columns = table->get_default_columns();
            table->columns_changed = 1;
        }
        return WM_MESG_NONE;
    case KIND_HEADER:
        if (WM_TABLE* table = table_of(third))
        {
            // Repeated clicks on a header go through one direction, the other, and none. For the
            // column at index 2, g is 3 and the requests run 3, -3, 0; a click on another header
            // starts again at that column's positive number.
            const INT_S16 g = (INT_S16)((intptr_t)object->right_click_data + 1);
            table->requested_sort = table->sort_column == g    ? (INT_S16)-g
                                    : table->sort_column == -g ? (INT_S16)0
                                                               : g;
        }
        return WM_MESG_NONE;
    case KIND_FILTER:
        if (WM_TABLE* table = table_of(third))
            table->requested_filter = (INT_S16)(intptr_t)object->right_click_data;
        return WM_MESG_NONE;
    case KIND_PRESET:
        if (WM_TABLE* table = table_of(third))
        {
            const intptr_t index = (intptr_t)object->right_click_data;
            // The menu can still show items of an earlier preset list while a rebuild waits for
            // the next monitor, so the index is checked against the present count.
            if (index >= 0 && index < table->preset_count)
            {
                table->requested_columns = table->presets[index].columns;
                table->columns_changed = 1;
            }
        }
        return WM_MESG_NONE;
    case KIND_SEARCH:
        if (object->object_type & WM_OBJECT_TYPE_TEXT_EDIT_DIALOG)
        {
            WM_TEXT_EDIT_DIALOG* prompt = static_cast<WM_TEXT_EDIT_DIALOG*>(object);
            WM_TABLE* table = table_of(prompt->right_click_data);
            if (third && table)
            {
                // A prompt without an edit field or text gives an empty search string, which
                // amounts to no search text on the button. Cancelling leaves the earlier string in
                // place.
                const char* text = prompt->text_edit ? prompt->text_edit->text.text : nullptr;
                table->search_string = text ? text : "";
                table->search_changed = 1;
            }
            // Deleted once closed, as the column dialog is, rather than left hidden on the
            // modal list after every search.
            prompt->close(1);
            return WM_MESG_CLOSE;
        }
        if (WM_TABLE* table = table_of(third))
            table->open_search_prompt();
        return WM_MESG_NONE;
    default: return WM_MESG_NONE;
    }
}

INT_S16 WM_TABLE::estimate_grid_height(INT_S16 h, WM_STYLE_SET* a, WM_STYLE_SET* b, INT_S16 gap)
{
    // The taller of the two controls decides, and a null style still counts the gap. With h 300,
    // gap 4 and line heights 20 and 24, 300 - 28 = 272 is left; a result below 0 becomes 0.
    const INT_S32 part_a = gap + (a ? wm_style_line_height(*a) : 0);
    const INT_S32 part_b = gap + (b ? wm_style_line_height(*b) : 0);
    const INT_S32 rest = h - std::max(part_a, part_b);
    return (INT_S16)(rest < 0 ? 0 : rest);
}

// ---- Private operations ------------------------------------------------------------------------

// The filter names; the widest readout one of them needs, and which one that is.
INT_S16 WM_TABLE::take_filters(char** filters, INT_S16 filters_sz, WM_STYLE_SET& label,
                               size_t& widest_index)
{
    INT_S16 widest = 0;
    widest_index = 0;
    for (INT_S16 i = 0; filters && i < filters_sz; ++i)
    {
        // A null name is kept as an empty one rather than skipped, so the indices stay the same as
        // in the owner's list.
        const char* name = filters[i] ? filters[i] : "";
        filter_names.push_back(name);
        // The width covers the label's gaps, the name and the text before it: 10 + 60 + 90 makes
        // 160. With equal widths the first name wins, because only a wider one replaces it.
        const INT_S16 w = (INT_S16)(wm_style_x_gaps(label) + wm_style_text_width(label, name) +
                                    wm_style_text_width(label, text_of(table_filter_label)));
        if (w > widest)
        {
            widest = w;
            widest_index = filter_names.size() - 1;
        }
    }
    filter_count = (INT_S16)filter_names.size();
    return widest;
}

// The column records (at most WM_TABLE_MAX_COLUMNS), whether each shows, and their names.
void WM_TABLE::take_columns(WM_TABLE_COLUMN_INFO* column_info, INT_S16 count)
{
    // A negative count becomes 0 and a large one is cut to the limit. Without records the count is
    // 0 whatever the caller passed.
    column_count = (INT_S16)std::min<INT_S32>(std::max<INT_S32>(count, 0), WM_TABLE_MAX_COLUMNS);
    if (column_info == nullptr)
        column_count = 0;
    for (INT_S16 i = 0; i < column_count; ++i)
    {
        columns.push_back(column_info[i]);
        column_visible.push_back(column_info[i].visible ? 1 : 0);
    }
    // The names are taken in a loop of their own, after the last record has been added: adding to
    // the vector can move the records that were stored before.
    for (WM_TABLE_COLUMN_INFO& c : columns)
        column_names.push_back(c.hint.get_string());
    // One place is reserved even without columns, since rebuild_now puts in a single share when no
    // column shows.
    visible_ratios.reserve(column_count > 0 ? column_count : 1);
}

// The page selector at the right end of the control row, its buttons with their hints.
void WM_TABLE::add_page_selector(const WM_TABLE_STYLES& styles, const char* selector_ratios,
                                 INT_S16 x2, INT_S16 y1)
{
    WM_STYLE_SET* const* cells = styles.page_selector;
    // The readout's style sets the height of the whole selector.
    const INT_S16 h = wm_style_line_height(*cells[2]);
    // Shares from the owner's text only when it holds five whole numbers in range.
    const INT_S16* ratios = WM_GRID::get_whole_ratios(selector_ratios, 5);
    // The shares are copied because the selector takes an array it could write to, while the
    // parsed one is const. If the text was not usable, null is passed and the selector takes its
    // default shares.
    INT_S16 own_ratios[5];
    const bool five = ratios != nullptr;
    if (five)
        std::copy(ratios, ratios + 5, own_ratios);
    // The selector is bound to the table's own page parameter: a click changes page directly, and
    // handle_callback then has only to rebuild the rows.
    page_selector = new WM_RANGE_SELECTOR(
        (INT_S16)(x2 - page_selector_width), y1, x2, (INT_S16)(y1 + h), &page, *cells[0], *cells[1],
        *cells[2], *cells[3], *cells[4], handle_callback, (void*)(intptr_t)KIND_PAGE, this,
        five ? own_ratios : nullptr);
    // With an empty label the selector keeps its default template.
    if (!page_selector_readout_label.is_empty())
        page_selector->set_readout_template(text_of(page_selector_readout_label));
    VELK_STRING* hints[4] = {&page_selector_start_label, &page_selector_prev_label,
                             &page_selector_next_label, &page_selector_end_label};
    const INT_S16 hint_columns[4] = {0, 1, 3, 4};
    for (int i = 0; i < 4; ++i)
    {
        // Column 2 holds the readout and gets no hint. The type is checked before the cast, as the
        // grid returns plain screen objects.
        WM_SCREEN_OBJECT* cell = page_selector->grid->get_object(hint_columns[i], 0);
        if (cell && (cell->object_type & WM_OBJECT_TYPE_BUTTON))
            static_cast<WM_BUTTON*>(cell)->set_hint_text(text_of(*hints[i]));
    }
    add_object(page_selector, 0);
    controls_height = (INT_S16)std::max<INT_S32>(controls_height, control_gap + h);
}

// The Columns menu at cx; cx moves past it.
void WM_TABLE::add_columns_menu(const WM_TABLE_STYLES& styles, INT_S16 y1, INT_S16& cx)
{
    // The menu is made with -1 for width and height, and the size it then has is read back below
    // for the row's height and for cx. The fallback to the general menu button style covers a null
    // columns_button.
    columns_menu = new WM_MENU(cx, y1, -1, -1, text_of(column_menu_label), MENU_TYPE_BELOW,
                               styles.columns_button ? *styles.columns_button : *styles.menu_button,
                               *styles.menu_popup, styles.menu_item, styles.menu_alternate_item,
                               nullptr, nullptr, nullptr, nullptr, nullptr);
    columns_menu->set_hint_text(text_of(column_menu_hint_label));
    add_object(columns_menu, 0);
    controls_height =
        (INT_S16)std::max<INT_S32>(controls_height, columns_menu->height + control_gap);
    cx = (INT_S16)(cx + columns_menu->width + control_gap);
}

// The Filters menu at cx, one item per filter, and the filter readout after it (widest wide)
// when asked for; cx moves past them. With show_filter_on_menu the menu's label is the widest
// filter name, so that it never grows.
void WM_TABLE::add_filters_menu(const WM_TABLE_STYLES& styles, INT_S16 y1, const char* widest_name,
                                INT_S16 widest, bool with_readout, INT_S16& cx)
{
    const char* label = show_filter_on_menu ? widest_name : text_of(filters_menu_label);
    filters_menu = new WM_MENU(cx, y1, -1, -1, label, MENU_TYPE_BELOW,
                               styles.filters_button ? *styles.filters_button : *styles.menu_button,
                               *styles.menu_popup, styles.menu_item, styles.menu_alternate_item,
                               nullptr, nullptr, nullptr, nullptr, nullptr);
    filters_menu->set_hint_text(text_of(filters_menu_hint_label));
    for (INT_S16 i = 0; i < filter_count && filters_menu->popup; ++i)
    {
        // The popup is placed anew after each added item, since its size can change with the
        // number of items. An item that could not be made is skipped, and the later ones keep
        // their own index.
        WM_BUTTON* item = filters_menu->popup->add_button(filter_names[i].c_str(), handle_callback,
                                                          (void*)(intptr_t)KIND_FILTER, this, 0);
        filters_menu->position_popup();
        if (item == nullptr)
            continue;
        item->trigger_mode = TRIGGER_ON_RELEASE;
        item->right_click_data = (void*)(intptr_t)i;
        // Without a marker image mark_item works by activating the item, so a tick mark character
        // is set for it here.
        if (active_item_image.width == 0)
        {
            if (item->visible)
                item->request_draw();
            item->tick_mark[0] = '-';
        }
    }
    add_object(filters_menu, 0);
    controls_height =
        (INT_S16)std::max<INT_S32>(controls_height, filters_menu->height + control_gap);
    cx = (INT_S16)(cx + filters_menu->width + control_gap);
    if (!with_readout)
        return;
    // The readout is made as wide as its longest possible text, so changing the filter never needs
    // a new layout. Its height leaves out control_gap, which controls_height includes.
    filter_readout =
        new WM_SCRIPT(cx, y1, (INT_S16)(cx + widest),
                      (INT_S16)(y1 + controls_height - control_gap - 1), *styles.label, "");
    add_object(filter_readout, 0);
    cx = (INT_S16)(cx + filter_readout->width + control_gap);
}

// The page selector and the menus take the control row's height.
void WM_TABLE::fit_control_row()
{
    // With controls 20 and 24 high and a gap of 4, controls_height is 28 and every control in the
    // list becomes 24 high. The filter readout is not in the list, as it was made with the row's
    // height.
    const INT_S16 row_height = (INT_S16)(controls_height - control_gap);
    WM_SCREEN_OBJECT* fitted[3] = {page_selector, columns_menu, filters_menu};
    for (WM_SCREEN_OBJECT* control : fitted)
        if (control && control->height != row_height && row_height > 0)
            control->resize(control->width, row_height, 1);
}

// The search button at cx: search_button_width wide, else as the widest filter readout, else
// twice its label; cx moves past it.
void WM_TABLE::add_search_button(const WM_TABLE_STYLES& styles, INT_S16 y1, INT_S16 widest,
                                 INT_S16& cx)
{
    WM_STYLE_SET& label = *styles.label;
    search_label = table_search_label;
    // A width of 0 means not given. The widest filter readout comes next, and with no filters that
    // is 0 too, which leaves twice the width of the label so that a search text has some room.
    INT_S16 w = search_button_width;
    if (w == 0)
        w = widest;
    if (w == 0)
        w = (INT_S16)(2 * (wm_style_x_gaps(label) +
                           wm_style_text_width(label, text_of(table_search_label))));
    WM_STYLE_SET& look = styles.search_button ? *styles.search_button : label;
    // When the row holds other controls the button takes their height; when it is alone, its own
    // style's line height decides.
    const INT_S16 bottom = controls_height > control_gap
                               ? (INT_S16)(y1 + controls_height - control_gap - 1)
                               : (INT_S16)(y1 + wm_style_line_height(look) - 1);
    search_button =
        new WM_BUTTON(cx, y1, (INT_S16)(cx + w), bottom, look, "", text_of(search_hint_label),
                      handle_callback, (void*)(intptr_t)KIND_SEARCH, this, TRIGGER_ON_RELEASE);
    add_object(search_button, 0);
    controls_height =
        (INT_S16)std::max<INT_S32>(controls_height, search_button->height + control_gap);
    cx = (INT_S16)(cx + search_button->width + control_gap);
}

void WM_TABLE::rebuild_now()
{
    // This stays set for the whole loop, so a rebuild asked for by the cleanup or populate
    // callback is noted in rebuild_pending instead of calling this method inside itself.
    rebuilding = 1;
    do
    {
        // The mark is cleared before the pass, not after it, so that a request made during the
        // pass survives and causes another one.
        rebuild_pending = 0;
        visible_ratios.clear();
        for (INT_S16 i = 0; i < column_count; ++i)
            if (column_visible[i])
                visible_ratios.push_back(columns[i].ratio);
        // The grid needs at least one column, so a table with none visible gets a single empty one
        // without a header.
        if (visible_ratios.empty())
            visible_ratios.push_back(1);
        visible_count = (INT_S16)visible_ratios.size();

        // The checked index also covers -1, so the texts below fall back to the menu label or to
        // the word for no filter.
        const bool filtered = current_filter >= 0 && current_filter < filter_count;
        if (show_filter_on_menu && filters_menu)
            filters_menu->set_string(
                filtered ? filter_names[current_filter].c_str() : text_of(filters_menu_label), 0);
        if (filter_readout)
        {
            VELK_STRING readout(text_of(table_filter_label));
            readout += filtered ? filter_names[current_filter].c_str() : text_of(filter_none_label);
            filter_readout->set_string(text_of(readout), 0);
        }
        if (search_button)
        {
            VELK_STRING label(text_of(search_label));
            label += text_of(search_string);
            search_button->set_string(text_of(label), 0);
        }
        // The cleanup callback comes before the grid is cleared, so the owner can let go of what
        // belongs to the old rows while they still exist. It also runs before the very first fill,
        // so it must cope with having nothing to release.
        if (cleanup_callback)
            cleanup_callback(this, cleanup_data);

        if (grid)
        {
            grid->clear(1);
            grid->set_current_layout(visible_count, visible_ratios.data());
            INT_S16 cell = 0;
            for (INT_S16 j = 0; j < column_count; ++j)
            {
                if (!column_visible[j])
                    continue;
                // A positive sort number takes the sorted-up look and a negative one the
                // sorted-down look; with sort_column -3 the header at index 2 is drawn as sorted
                // down.
                WM_STYLE_SET& look = sort_column == j + 1      ? header_sorted_up_style
                                     : sort_column == -(j + 1) ? header_sorted_down_style
                                                               : header_style;
                // The cell number moves on for visible columns only. With columns 0 and 2 showing
                // they take cells 0 and 1, while right_click_data below keeps the real indices 0
                // and 2 that the sort request needs.
                WM_BUTTON* header =
                    grid->add_button(cell++, 0, text_of(columns[j].title), look, handle_callback,
                                     (void*)(intptr_t)KIND_HEADER, this, TRIGGER_ON_RELEASE);
                if (header == nullptr)
                    continue;
                header->right_click_data = (void*)(intptr_t)j;
                header->set_hint_text(text_of(columns[j].hint));
            }
        }
        // The menu is refilled before the populate callback, which therefore meets a finished
        // header and menu and has only the rows to add.
        fill_columns_menu();
        // The callback gets the visibility of all columns in their full order, not just the
        // visible ones. A column change it makes waits for the next pass of this loop.
        if (populate_callback)
            populate_callback(this, page, column_visible.data(), sort_column, current_filter,
                              populate_data);
    } while (rebuild_pending && !children_monitored);
    rebuilding = 0;
}

void WM_TABLE::apply_columns(INT_U64 set)
{
    for (INT_S16 i = 0; i < column_count; ++i)
        column_visible[i] = (set >> i) & 1 ? 1 : 0;
    // Sorting by a column that has just been hidden is dropped, so that no sort stays active
    // without a header to show it or switch it off.
    if (sort_column != 0 && !column_visible[std::abs(sort_column) - 1])
        sort_column = 0;
}

void WM_TABLE::mark_filters()
{
    if (filters_menu == nullptr || filters_menu->popup == nullptr)
        return;
    // All items are gone through, not just the chosen one, so the mark of the previous filter is
    // taken away as well.
    for (INT_S16 i = 0; i < filter_count; ++i)
        mark_item(filters_menu->popup->get_button(i), active_item_image, i == current_filter);
}

void WM_TABLE::fill_columns_menu()
{
    if (columns_menu == nullptr || columns_menu->popup == nullptr)
        return;
    WM_FLOATING_MENU* popup = columns_menu->popup;
    // The menu is built from scratch on each rebuild, because the state of the Reset item and the
    // preset marks depend on the columns now showing.
    popup->clear();
    columns_menu->position_popup();
    popup->add_button(text_of(filter_change_label), handle_callback, (void*)(intptr_t)KIND_COLUMNS,
                      this, 0);
    columns_menu->position_popup();
    WM_BUTTON* reset = popup->add_button(text_of(filter_reset_label), handle_callback,
                                         (void*)(intptr_t)KIND_RESET, this, 0);
    columns_menu->position_popup();
    // Reset can be chosen only while the visible columns differ from the owner's starting choice.
    if (reset)
        reset->set_enabled(get_selected_columns() != get_default_columns() ? 1 : 0);
    const INT_U64 shown = get_selected_columns();
    for (INT_S16 i = 0; i < preset_count; ++i)
    {
        // A preset without a name still gets an item, under the label for unknown ones, so that it
        // can be chosen.
        const char* name =
            presets[i].name.is_empty() ? text_of(filter_unknown_label) : text_of(presets[i].name);
        WM_BUTTON* item = popup->add_button(name, handle_callback, (void*)(intptr_t)KIND_PRESET,
                                            this, i == 0 ? 1 : 0);
        columns_menu->position_popup();
        if (item == nullptr)
            continue;
        item->trigger_mode = TRIGGER_ON_RELEASE;
        item->right_click_data = (void*)(intptr_t)i;
        // A preset is marked only when its set is exactly the one showing. One that names columns
        // the table does not have never matches, as shown holds no bits beyond column_count.
        mark_item(item, active_item_image, presets[i].columns == shown);
    }
}

void WM_TABLE::open_column_dialog()
{
    WM_FLAGS_SELECT* dialog =
        new WM_FLAGS_SELECT(handle_callback, (void*)(intptr_t)KIND_COLUMNS,
                            column_dialog_check_box_style, column_dialog_scrollbar_style);
    dialog->set_title(text_of(viewable_cols_label));
    // The dialog may come without one of its buttons, so each is checked before its text and icon
    // are set.
    if (dialog->ok_button)
    {
        dialog->ok_button->set_string(text_of(button_ok_label), 0);
        wm_copy_image(dialog->ok_button->icon, ok_icon);
    }
    if (dialog->cancel_button)
    {
        dialog->cancel_button->set_string(text_of(button_cancel_label), 0);
        wm_copy_image(dialog->cancel_button->icon, cancel_icon);
    }
    // The names are in column order, so bit i of the set belongs to name i, and the set read back
    // on closing can be used unchanged.
    dialog->set_data(get_selected_columns(), column_names.data(), column_count);
    // The table goes here and not in the callback's data, because this word is where the
    // destructor looks to detach an open dialog.
    dialog->right_click_data = this;
    // The dialog is shown by the manager of the current area if there is one; otherwise the table
    // takes it as its own modal object.
    if (pm && pm->current_area)
        pm->current_area->manager.add_modal_object(dialog, 0);
    else
        add_modal_object(dialog, 0);
}

void WM_TABLE::open_search_prompt()
{
    WM_STYLE_SET style;
    if (search_dialog_style)
        style = *search_dialog_style;
    else
    {
        // The default styles are initialised before they are read, since no dialog may have been
        // made so far.
        WM_DIALOG::init_style_sets();
        style = WM_DIALOG::default_dialog_style_set;
    }
    WM_TEXT_EDIT_DIALOG* prompt = new WM_TEXT_EDIT_DIALOG(
        -1, -1, search_dialog_width, search_dialog_height, style, 1, handle_callback,
        (void*)(intptr_t)KIND_SEARCH, text_of(button_ok_label), text_of(button_cancel_label),
        text_of(search_title_label), 256);
    if (prompt->text_edit)
        prompt->text_edit->set_buffer(text_of(search_string));
    if (prompt->prompt_label)
        prompt->prompt_label->set_string(text_of(search_msg_label), 0);
    WM_BUTTON* buttons[2] = {prompt->ok_button, prompt->cancel_button};
    IMAGE* icons[2] = {&ok_icon, &cancel_icon};
    for (int i = 0; i < 2; ++i)
        if (buttons[i])
        {
            wm_copy_image(buttons[i]->icon, *icons[i]);
            buttons[i]->allow_focus = 1;
        }
    prompt->right_click_data = this;
    // The prompt is attached to the search button when the table has one. The search can thus also
    // be opened on a table without the button, where the table itself is the anchor.
    WM_SCREEN_OBJECT* anchor = search_button ? static_cast<WM_SCREEN_OBJECT*>(search_button)
                                             : static_cast<WM_SCREEN_OBJECT*>(this);
    anchor->add_modal_object(prompt, 0);
}
