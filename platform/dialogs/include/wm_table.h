// WM_TABLE, the paged table: a grid whose fixed first row holds a header button per visible
// column, filled page by page by the caller's populate callback, under a row of controls (the
// Columns and Filters menus, a filter readout, a search button and a page selector).
#ifndef WM_TABLE_H
#define WM_TABLE_H

#include <cstddef>
#include <string>
#include <vector>

#include "image.h"
#include "parameter.h"
#include "velk_string.h"
#include "velk_types.h"
#include "wm_screen_object.h"
#include "wm_style_set.h"

class WM_BUTTON;
class WM_GRID;
class WM_MENU;
class WM_RANGE_SELECTOR;
class WM_SCRIPT;
class WM_TABLE;

// ---- Constants ---------------------------------------------------------------------------------

// Construction flags.
enum : INT_U8
{
    WM_TABLE_NO_PAGE_SELECTOR = 0x01,
    WM_TABLE_NO_COLUMNS_MENU = 0x02,
    WM_TABLE_NO_FILTERS_MENU = 0x04,
    WM_TABLE_NO_FILTER_READOUT = 0x08,
    WM_TABLE_SEARCH_BUTTON = 0x10,
    WM_TABLE_SHOW_FILTER_ON_MENU = 0x20
};

enum
{
    WM_TABLE_MAX_COLUMNS = 64,
    WM_TABLE_NO_REQUEST = -32768
};

// ---- Types -------------------------------------------------------------------------------------

// One column: ratio (positive a share of the free width, negative a fixed width in pixels),
// shown by default, header text, and hint (also its name in the column dialog).
struct WM_TABLE_COLUMN_INFO
{
    INT_S16 ratio = 1;
    INT_U8 visible = 1;
    VELK_STRING title;
    VELK_STRING hint;
};

// A named set of visible columns (bit n: column n).
struct COLUMN_PRESET
{
    VELK_STRING name;
    INT_U64 columns = 0;
};

// The style sets of a table (not owned). The first ones must be given; a null optional one
// takes the fallback named beside it, or none.
struct WM_TABLE_STYLES
{
    WM_STYLE_SET* menu_button;      // the Columns and Filters buttons
    WM_STYLE_SET* menu_popup;       // their popups
    WM_STYLE_SET* label;            // the filter readout; the width of the filter and search texts
    WM_STYLE_SET* page_selector[5]; // the page selector's five cells
    WM_STYLE_SET* grid;             // the grid
    WM_STYLE_SET* header;           // a column header, unsorted
    WM_STYLE_SET* header_sorted_down;  // sorted down by that column
    WM_STYLE_SET* header_sorted_up;    // sorted up by that column
    WM_STYLE_SET* grid_scrollbar;      // the grid's scroll bar (grid)
    WM_STYLE_SET* menu_item;           // the menus' items
    WM_STYLE_SET* menu_alternate_item; // their alternate items
    WM_STYLE_SET* column_check_box;    // the column dialog's check boxes
    WM_STYLE_SET* column_scrollbar;    // and its scroll bar
    WM_STYLE_SET* columns_button;      // the Columns button (menu_button)
    WM_STYLE_SET* filters_button;      // the Filters button (menu_button)
    WM_STYLE_SET* search_button;       // the search button (label)
};

typedef void (*WM_TABLE_POPULATE_CALLBACK)(WM_TABLE* table, PARAMETER& page,
                                           unsigned char* column_visible, short sort, short filter,
                                           void* data);
typedef void (*WM_TABLE_CLEANUP_CALLBACK)(WM_TABLE* table, void* data);

class WM_TABLE : public WM_SCREEN_OBJECT
{
public:
    INT_S16 control_gap = 0;
    INT_S16 page_selector_width = 0;
    INT_S16 search_button_width = 0;
    IMAGE ok_icon, cancel_icon; // copied into the dialogs' OK and Cancel buttons
    VELK_STRING search_label;
    WM_GRID* grid = nullptr; // the children below are owned through the list
    WM_RANGE_SELECTOR* page_selector = nullptr;
    WM_MENU* columns_menu = nullptr;
    WM_MENU* filters_menu = nullptr;
    WM_SCRIPT* filter_readout = nullptr;
    WM_BUTTON* search_button = nullptr;
    INT_S16 controls_height = 0;
    INT_S16 rows_per_page = 0;
    WM_STYLE_SET header_style, header_sorted_down_style, header_sorted_up_style;
    IMAGE active_item_image;
    WM_STYLE_SET* column_dialog_check_box_style = nullptr; // not owned
    WM_STYLE_SET* column_dialog_scrollbar_style = nullptr;
    WM_STYLE_SET* search_dialog_style = nullptr;
    INT_S16 search_dialog_width = -1, search_dialog_height = -1;
    std::vector<INT_U8> column_visible;
    std::vector<WM_TABLE_COLUMN_INFO> columns;
    std::vector<INT_S16> visible_ratios;
    std::vector<char*> column_names; // the columns' hint texts
    INT_S16 column_count = 0;
    INT_S16 visible_count = 0;
    std::vector<std::string> filter_names;
    INT_S16 filter_count = 0;
    std::vector<COLUMN_PRESET> presets;
    INT_S16 preset_count = 0;
    VELK_STRING search_string;
    INT_U8 show_filter_on_menu = 0;
    PARAMETER page; // INT_S16: 1 .. pages
    WM_TABLE_POPULATE_CALLBACK populate_callback = nullptr;
    void* populate_data = nullptr;
    INT_S16 sort_column = 0; // c + 1 ascending by column c, -(c + 1) descending
    INT_S16 requested_sort = WM_TABLE_NO_REQUEST;
    INT_S16 current_filter = -1;
    INT_S16 requested_filter = WM_TABLE_NO_REQUEST;
    INT_U8 columns_changed = 0;
    INT_U64 requested_columns = 0;
    INT_U8 search_changed = 0;
    INT_S16 free_area[4] = {0, 0, 0, 0}; // top, left, right, bottom
    WM_TABLE_CLEANUP_CALLBACK cleanup_callback = nullptr;
    void* cleanup_data = nullptr;

    static VELK_STRING table_filter_label, table_search_label, page_selector_readout_label,
        page_selector_start_label, page_selector_prev_label, page_selector_next_label,
        page_selector_end_label, column_menu_label, column_menu_hint_label, filters_menu_label,
        filters_menu_hint_label, search_hint_label, filter_none_label, filter_change_label,
        filter_reset_label, filter_unknown_label, viewable_cols_label, search_title_label,
        search_msg_label, button_ok_label, button_cancel_label;

    // Corners; pages, rows per page, columns (at most 64); column records, filter names and
    // their count; populate callback and data; flags; the style sets; control gap, page selector
    // width, its ratios as "a,b,c,d,e", search button width (0: computed) and whether to populate
    // at once.
    WM_TABLE(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16 pages, INT_S16 rows,
             INT_S16 count, WM_TABLE_COLUMN_INFO* column_info, char** filters, INT_S16 filters_sz,
             WM_TABLE_POPULATE_CALLBACK populate, void* data, INT_U8 flags,
             const WM_TABLE_STYLES& styles, INT_S16 gap, INT_S16 selector_width,
             const char* selector_ratios, INT_S16 search_width, INT_U8 populate_now);
    // The same with the style sets one by one: S1 menu buttons, S2 menu popups,
    // S3 labels, S4-S8 the page selector's five cells, S9 grid, S10-S12 header unsorted, sorted
    // down, sorted up; pointers P1 grid scrollbar, P2 and P3 menu items, P4 and P5 the column
    // dialog's check boxes and scroll bar, P6 Columns button, P7 Filters button, P8 search
    // button; control gap, page selector width, its ratios as "a,b,c,d,e", search button width
    // (0: computed) and whether to populate at once.
    WM_TABLE(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16 pages, INT_S16 rows,
             INT_S16 count, WM_TABLE_COLUMN_INFO* column_info, char** filters, INT_S16 filters_sz,
             WM_TABLE_POPULATE_CALLBACK populate, void* data, INT_U8 flags, WM_STYLE_SET& s1,
             WM_STYLE_SET& s2, WM_STYLE_SET& s3, WM_STYLE_SET& s4, WM_STYLE_SET& s5,
             WM_STYLE_SET& s6, WM_STYLE_SET& s7, WM_STYLE_SET& s8, WM_STYLE_SET& s9,
             WM_STYLE_SET& s10, WM_STYLE_SET& s11, WM_STYLE_SET& s12, WM_STYLE_SET* p1,
             WM_STYLE_SET* p2, WM_STYLE_SET* p3, WM_STYLE_SET* p4, WM_STYLE_SET* p5,
             WM_STYLE_SET* p6, WM_STYLE_SET* p7, WM_STYLE_SET* p8, INT_S16 gap,
             INT_S16 selector_width, const char* selector_ratios, INT_S16 search_width,
             INT_U8 populate_now);
    ~WM_TABLE() override;

    WM_MESG monitor() override;
    void resize(INT_S16 w, INT_S16 h, INT_U8 with_children) override;

    INT_U64 get_selected_columns() const;
    INT_U64 get_default_columns() const;
    void set_current_page(INT_S16 value);
    void set_number_of_pages(INT_S16 pages);
    void set_column_sort(INT_S16 value);
    void set_filter(INT_S16 value);
    void set_selected_columns(INT_U64 set);
    void set_column_presets(COLUMN_PRESET* list, INT_S16 count);
    void setup_grid_columns_and_populate();
    static WM_MESG handle_callback(WM_SCREEN_OBJECT* object, void* kind, void* third);
    static INT_S16 estimate_grid_height(INT_S16 height, WM_STYLE_SET* a, WM_STYLE_SET* b,
                                        INT_S16 gap);

private:
    INT_U8 children_monitored = 0; // the controls and rows are being monitored
    INT_U8 rebuilding = 0;
    INT_U8 rebuild_pending = 0; // a rebuild asked for while it could not run safely
    void rebuild_now();
    void apply_columns(INT_U64 set);
    void mark_filters();
    void fill_columns_menu();
    void open_column_dialog();
    void open_search_prompt();
    // The construction's steps.
    INT_S16 take_filters(char** filters, INT_S16 filters_sz, WM_STYLE_SET& label,
                         size_t& widest_index);
    void take_columns(WM_TABLE_COLUMN_INFO* column_info, INT_S16 count);
    void add_page_selector(const WM_TABLE_STYLES& styles, const char* selector_ratios, INT_S16 x2,
                           INT_S16 y1);
    void add_columns_menu(const WM_TABLE_STYLES& styles, INT_S16 y1, INT_S16& cx);
    void add_filters_menu(const WM_TABLE_STYLES& styles, INT_S16 y1, const char* widest_name,
                          INT_S16 widest, bool with_readout, INT_S16& cx);
    void fit_control_row();
    void add_search_button(const WM_TABLE_STYLES& styles, INT_S16 y1, INT_S16 widest, INT_S16& cx);
};

#endif
