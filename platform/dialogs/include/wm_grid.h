// WM_GRID, the layout container: rows of cells, each cell owning at most one screen object that the
// grid sizes and places; column widths from ratios, row heights from a current height or a number
// of visible lines, vertical scrolling through an embedded scroll bar and keyboard focus moves.
#ifndef WM_GRID_H
#define WM_GRID_H

#include "colour.h"
#include "image.h"
#include "image_box.h"
#include "parameter.h"
#include "velk_types.h"
#include "wm_page_manager.h"
#include "wm_screen_object.h"
#include "wm_scrollbar.h"
#include "wm_style_set.h"

class FOLDER;
class WM_BUTTON;
class WM_SCRIPT;
class WM_IMAGE;
class WM_LIST_BOX;

// ---- Constants ---------------------------------------------------------------------------------

enum
{
    WM_GRID_MAX_CSV_RATIOS = 112,   // entries of the ratio buffer of get_ratios_from_csv_string
    WM_GRID_CSV_FIELD_SZ = 108,     // bytes of one field of a ratio text, terminator included
    WM_GRID_MAX_WHOLE_RATIO = 10000 // the largest share get_whole_ratios takes
};

// ---- Types -------------------------------------------------------------------------------------

// One row: the objects of its cells and its geometry relative to the grid.
struct WM_GRID_ROW
{
    INT_U8 highlighted = 0;
    WM_SCREEN_OBJECT** objects = nullptr; // objects_sz entries, owned objects, null = empty
    INT_S16 objects_sz = 0;
    INT_S16 height = 0;                       // band height, the spacing below excluded
    INT_S16 cell_y1 = 0, cell_y2 = 0;         // content top and bottom from the row's top
    INT_S16 bottom = 0;                       // from the top of row 0 to the top of the next row
    INT_S16* cell_x1[2] = {nullptr, nullptr}; // [0] without, [1] with scroll bar
    INT_S16* cell_x2[2] = {nullptr, nullptr};
    INT_S16* ratios = nullptr;
    INT_S16 extra_width = 0; // added to the last column's right edge
    INT_S16 drawn_x1 = 0, drawn_y1 = 0, drawn_x2 = 0, drawn_y2 = 0;

    // Deletes the objects and frees every array.
    void clear();
    // False for a column outside the row; an object already there is hidden (and deleted).
    INT_U8 set_object(INT_S16 column, WM_SCREEN_OBJECT* object, INT_U8 delete_old);
    void get_coords(INT_S16 column, INT_U8 with_scrollbar, INT_S16& x1, INT_S16& y1, INT_S16& x2,
                    INT_S16& y2);
    INT_U8 is_in_drawn_row(INT_S16 px, INT_S16 py);
    void calc_ratios(INT_S16 width, WM_STYLE_SET& style);
    void set_layout(INT_S16 width, INT_S16 columns, INT_S16* new_ratios, WM_STYLE_SET& style);
    void set_height(INT_S16 new_height, WM_STYLE_SET& style);
};

class WM_GRID : public WM_SCREEN_OBJECT, public WM_GRID_CELLS
{
public:
    WM_GRID_ROW** rows = nullptr;
    INT_S16 rows_sz = 0;
    INT_S16 first_visible_row = 0;
    INT_S16 last_visible_row = -1;
    INT_S32 max_rows_allowed;
    INT_S16* current_ratios = nullptr;
    INT_S16 current_ratios_sz = 0;
    INT_S16 current_row_height = 0;
    INT_S16 visible_lines = 0;
    WM_STYLE_SET grid_style;
    WM_STYLE_SET scrollbar_style;
    INT_S16 two_tone_value = 0;
    INT_S16 over_row = -1;
    IMAGE_BOX image, over_image, over_highlighted_image, highlighted_image, alternate_image;
    INT_U8 keyboard_navigation = 0;
    // A list: one Tab stop, its focal cell, else the cell that had the focus last while it still
    // can, else the first cell of the rows in view that can take it.
    INT_U8 one_tab_stop = 0;
    INT_S16 last_focus_column = -1, last_focus_row = -1;
    PARAMETER scroll;                  // maximum = top of the rows, 0 = bottom
    WM_SCROLLBAR* scrollbar = nullptr; // owned; only while the rows overflow
    long last_scroll_value = 0, last_scroll_max = 0;
    long fixed_line_step = 0, fixed_page_step = 0;

    static INT_S32 default_max_rows_allowed;
    static FLOAT_32 mouse_wheel_half_line_factor;
    static WM_GRID* current_grid;

    WM_GRID(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16 columns, INT_S16* ratios,
            INT_S16 lines, WM_STYLE_SET& style, WM_STYLE_SET& bar_style, WM_CALLBACK action,
            void* data, void* data2);
    // A grid for owners that call setup themselves.
    explicit WM_GRID(INT_U8 is_visible, WM_CALLBACK action = nullptr, void* data = nullptr,
                     void* data2 = nullptr);
    ~WM_GRID() override;

    void setup(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16 columns, INT_S16* ratios,
               WM_STYLE_SET& style, WM_STYLE_SET& bar_style);

    // ---- Virtual operations of the screen object ----
    WM_MESG monitor() override;
    WM_MESG update(INT_U8 modal_pass) override;
    WM_SCREEN_OBJECT* find_object_at_pos(INT_S16 px, INT_S16 py) override;
    void move(INT_S16 nx, INT_S16 ny) override;
    void resize(INT_S16 w, INT_S16 h, INT_U8 with_children) override;
    void set_area(INT_S16 new_area) override;
    void add_object(WM_SCREEN_OBJECT* obj, INT_U8 relative) override;
    void remove_object(WM_SCREEN_OBJECT* obj, INT_U8 delete_it, INT_U8 make_relative) override;
    INT_U8 can_have_focus() override;
    void check_for_redraw() override;
    void draw_object() override;

    // ---- What the focus walk reads ----
    INT_S16 get_row_count() override { return rows_sz; }
    INT_S16 get_row_cell_count(INT_S16 row) override;
    WM_SCREEN_OBJECT* get_object(INT_S16 column, INT_S16 row) override;
    INT_U8 is_row_visible(INT_S16 row) override;
    INT_U8 is_one_tab_stop() override { return one_tab_stop; }
    WM_SCREEN_OBJECT* get_tab_stop() override;

    // ---- Layout state ----
    void set_current_layout(INT_S16 columns, INT_S16* ratios);
    void set_current_layout(const char* csv);
    void set_current_row_height(INT_S16 row_height);
    INT_S16 calc_row_height_from_visible_lines(INT_S16 lines);
    // Static buffer of WM_GRID_MAX_CSV_RATIOS entries; a text with more fields, a field longer
    // than WM_GRID_CSV_FIELD_SZ - 1 bytes or a field reading as 0 gives null and 0.
    static void get_ratios_from_csv_string(const char* text, INT_S16*& ratios, INT_S16& count);
    // The ratios of a text from outside: exactly count fields, each a whole number from 1 to
    // WM_GRID_MAX_WHOLE_RATIO (blanks around it allowed), in the same static buffer; anything
    // else gives null, and the caller's default layout. Keeps a share from wrapping to a huge or
    // negative one, or a number from being read as a fixed width.
    static INT_S16* get_whole_ratios(const char* text, INT_S16 count);

    // ---- Cells ----
    WM_SCREEN_OBJECT* add_object(INT_S16 column, INT_S16 row, WM_SCREEN_OBJECT* obj);
    INT_U8 get_object_cell(WM_SCREEN_OBJECT* obj, INT_S16& column, INT_S16& row, INT_U8 from_top);
    WM_BUTTON* add_button(INT_S16 column, INT_S16 row, const char* text, WM_STYLE_SET& style,
                          WM_CALLBACK action, void* data, void* data2, INT_U8 trigger);
    WM_BUTTON* add_button(INT_S16 column, INT_S16 row, const char* text, COLOUR text_colour,
                          COLOUR background, INT_U32 button_flags, WM_CALLBACK action, void* data,
                          void* data2, INT_U8 trigger);
    WM_SCRIPT* add_script(INT_S16 column, INT_S16 row, const char* text, WM_STYLE_SET& style);
    WM_SCRIPT* add_script(INT_S16 column, INT_S16 row, const char* text, COLOUR text_colour,
                          COLOUR background, INT_U32 flag_word);
    WM_IMAGE* add_image(INT_S16 column, INT_S16 row, IMAGE& picture, WM_CALLBACK action, void* data,
                        void* data2);
    WM_IMAGE* add_image(INT_S16 column, INT_S16 row, FOLDER& folder, const char* name,
                        WM_CALLBACK action, void* data, void* data2);
    WM_LIST_BOX* add_list_box(INT_S16 column, INT_S16 row, INT_S16 a, INT_S16 b, char** lines,
                              INT_S16 lines_sz, WM_STYLE_SET& s1, WM_STYLE_SET& s2,
                              WM_STYLE_SET& s3, WM_STYLE_SET& s4, WM_STYLE_SET* s5,
                              WM_CALLBACK action, void* data, void* data2, WM_STYLE_SET* s6);
    void clear(INT_U8 keep_layout);
    void clear_rows(INT_S16 first, INT_S16 last);
    void delete_rows(INT_S16 first, INT_S16 last);
    INT_S16 get_hightlighted_rows(INT_S16* array, INT_S16 size);
    INT_U8 get_cell_coords(INT_S16 column, INT_S16 row, INT_S16& x1, INT_S16& y1, INT_S16& x2,
                           INT_S16& y2);

    // ---- Geometry helpers ----
    static INT_S16 calc_x_border_gap_from_style_set(WM_STYLE_SET& style);
    static INT_S16 calc_y_border_gap_from_style_set(WM_STYLE_SET& style);
    static INT_S16 calc_x_cell_gap_from_style_set(WM_STYLE_SET& style);
    static INT_S16 calc_y_cell_gap_from_style_set(WM_STYLE_SET& style);
    static INT_S16 calc_min_row_height(WM_STYLE_SET& style, WM_STYLE_SET* item_style);

    // ---- Row images (drawing) ----
    INT_U8 set_images(const char* path, const char* base_name, WM_STYLE_SET* style);
    INT_U8 set_images(FOLDER& folder, const char* base_name, WM_STYLE_SET* style);
    void clear_images();
    INT_U8 is_graphical() const;

    // ---- Scrolling and focus ----
    INT_U8 get_row_y_pos(INT_S16 row, long& top, long& bottom_edge);
    void set_scroll_to_row(INT_S16 row);
    void check_scrolling();
    static INT_S32 scrollbar_movement_callback(WM_SCROLLBAR* bar, SCROLLBAR_BUTTON_DOWN_TYPE type);
    WM_SCREEN_OBJECT* find_next_object(char direction, INT_S16 column, INT_S16 row,
                                       INT_S16* out_column, INT_S16* out_row, INT_U8 focusable);
    INT_U8 find_focal_child_object(INT_S16& column, INT_S16& row, INT_U8 all_rows);
    void give_child_object_focus(INT_S16 column, INT_S16 row);

    // Visible height of the rows' area and the rows' total height.
    INT_S16 get_visible_height() const;
    INT_S32 get_total_height() const;

private:
    INT_S16 min_row_height() const;
    INT_S32 scroll_offset() const;
    INT_S32 row_top(INT_S16 row) const;
    INT_S32 row_screen_top(INT_S16 row) const;
    void make_temp_row(WM_GRID_ROW& row);
    void fit_object(WM_SCREEN_OBJECT* obj, INT_S16 column, INT_S16 row);
    void local_cell_rect(INT_S16 column, INT_S16 row, INT_S16& x1, INT_S16& y1, INT_S16& x2,
                         INT_S16& y2);
    void update_slider_length();
    void set_scroll_max(INT_S32 maximum);
    INT_S32 get_scroll_value() const;
    INT_S32 get_scroll_max() const;
    void set_scroll_value(INT_S32 value);
    // Drawing (wm_grid_draw.cpp): draw_object's steps in their order, then their helpers.
    struct DRAW_STATE;
    void measure_rows(DRAW_STATE& d);
    void fit_scrollbar(DRAW_STATE& d);
    void draw_plain_background(const DRAW_STATE& d);
    void draw_rows(const DRAW_STATE& d);
    void draw_cells(const DRAW_STATE& d, INT_S32 row_index, WM_GRID_ROW& R, INT_S32 band_top,
                    INT_S32 share);
    void draw_band(const DRAW_STATE& d, INT_S32 row_index, WM_GRID_ROW& R, INT_S32 band_top,
                   INT_S32 share);
    void draw_border(const DRAW_STATE& d);
    void fill_band(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, COLOUR colour, INT_U8 rounded);
    void darken_band(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16 amount, INT_U8 rounded,
                     INT_S16 radius);
    void draw_row_background(INT_S16 i, WM_GRID_ROW& r, INT_S16 x1, INT_S16 y1, INT_S16 x2,
                             INT_S16 y2);
    void place_row_objects(WM_GRID_ROW& r, INT_S16 top, INT_S16 share);
};

#endif
