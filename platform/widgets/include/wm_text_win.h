// WM_TEXT_WIN: the read-only scrolling text window: stored lines word-wrapped to its width into
// display lines, its own scroll bar when they do not fit, coloured and tagged (clickable) lines,
// and marking of text with the pointer.
#ifndef WM_TEXT_WIN_H
#define WM_TEXT_WIN_H

#include "colour.h"
#include "image_box.h"
#include "parameter.h"
#include "velk_types.h"
#include "wm_screen_object.h"
#include "wm_style_set.h"

class FOLDER;
class WM_SCROLLBAR;

// ---- Constants ---------------------------------------------------------------------------------

// Text window flags (WM_TEXT_WIN::flags).
enum : INT_U16
{
    twf_indent_border = 0x1,
    twf_outstanding_border = 0x2,
    twf_left_justify_text = 0x4,
    twf_right_justify_text = 0x8,
    twf_top_align_text = 0x10,
    twf_bottom_align_text = 0x20,
    twf_darkened_background = 0x40,
    twf_hfading = 0x80,
    twf_vfading = 0x100,
    twf_shadow_text = 0x200,
    twf_inset_text = 0x400,
    twf_chiseled_text = 0x800,
    twf_reflect_text = 0x1000
};

// ---- Types -------------------------------------------------------------------------------------

// One stored line.
struct WM_TEXT_WIN_DATA_LINE
{
    char* text = nullptr; // owned
    char* tag = nullptr;  // owned
    COLOUR colour = COLOUR_BLACK;
};

// One wrapped display line, pointing into a stored line.
struct WM_TEXT_WIN_SCREEN_LINE
{
    const char* text = nullptr;
    const char* tag = nullptr;
    COLOUR colour = COLOUR_BLACK;
    INT_S32 length = 0;
};

class WM_TEXT_WIN : public WM_SCREEN_OBJECT
{
public:
    WM_TEXT_WIN_DATA_LINE* data_lines = nullptr;     // stored lines, oldest first
    WM_TEXT_WIN_SCREEN_LINE* screen_lines = nullptr; // display lines, oldest first
    WM_SCROLLBAR* scrollbar = nullptr;               // owned child
    PARAMETER scroll_pos;                            // lines scrolled up from the newest
    FLOAT_64 travel_scale = 1.0;
    INT_S32 screen_next = 0, screen_count = 0; // next slot is always the count
    INT_S32 data_next = 0, data_count = 0;
    FLOAT_64 travel_per_line = 0;
    INT_S16 view_size = 0;
    INT_S32 max_lines = 0;       // stored lines allocated; grows as lines arrive
    INT_S32 screen_capacity = 0; // display lines allocated; grows with wrapping
    const char* clicked_tag = nullptr;
    INT_U8 show_from_top = 0;
    INT_U8 markable = 0;
    // Pointer and marking state.
    INT_U8 left_pressed = 0;
    INT_U8 right_was_down = 0;
    INT_U8 left_released = 0;
    INT_U8 right_released = 0;
    INT_S16 press_x = -1, press_y = -1;
    INT_S32 press_line = -1;
    INT_S32 mark_start_line = -1, mark_start_char = -1;
    INT_S32 mark_end_line = -1, mark_end_char = -1;
    INT_S32 anchor_line = -1, anchor_char = -1;
    COLOUR bg_colour, fading_colour;
    INT_S8 font_id = -1;
    INT_S16 font_x_sz = -1, font_y_sz = -1;
    INT_S16 left_gap = -1, right_gap = -1, top_gap = -1, bottom_gap = -1;
    INT_U16 flags = 0;
    INT_U16 shading_flags = 0;
    IMAGE_BOX box;
    WM_STYLE_SET scrollbar_style;

    // Most stored or display lines a window keeps: a longer text keeps its beginning and the
    // lines beyond are refused.
    static INT_S32 max_screen_lines;

    WM_TEXT_WIN(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, WM_STYLE_SET& style,
                WM_STYLE_SET& bar_style, INT_S32 lines, INT_U8 can_mark, WM_CALLBACK action,
                void* data, void* data2);
    WM_TEXT_WIN(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16 border_gap, INT_S32 lines,
                INT_S16 bar_width, COLOUR bar_c1, COLOUR bar_c2, COLOUR bar_c3, INT_U8 can_mark,
                INT_U8 is_visible, WM_CALLBACK action, void* data, void* data2);
    ~WM_TEXT_WIN() override;

    void setup(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S32 lines, INT_U8 can_mark,
               COLOUR background, COLOUR fading, INT_S8 font, INT_S16 font_x_size,
               INT_S16 font_y_size, INT_U16 window_flags, INT_U16 border_flags,
               WM_STYLE_SET& bar_style, INT_S16 left, INT_S16 right, INT_S16 top, INT_S16 bottom);

    // ---- Virtual operations of the screen object ----
    WM_MESG monitor() override;
    void resize(INT_S16 w, INT_S16 h, INT_U8 with_children) override;
    // With allow_focus the window is a Tab stop whose keys scroll it; a click in it takes the
    // focus. Without, it never has the focus.
    INT_U8 can_have_focus() override;
    void draw_object() override;

    // ---- Line store and wrapping ----
    // Line feeds, carriage returns and CR LF pairs break the text into lines.
    INT_U8 add_line(const char* line_text, const char* line_tag, COLOUR colour, INT_U8 redraw,
                    INT_U8 allow_scrollbar);
    INT_U8 add_text_file(FOLDER& folder, const char* name, COLOUR colour);
    INT_U8 add_line_to_screen(const char* line_text, const char* line_tag, COLOUR colour,
                              INT_U8 allow_scrollbar);
    void rebuild_screen();
    void clear();
    void recolour_lines(COLOUR colour);
    INT_U8 set_images(const char* path, const char* base_name, WM_STYLE_SET* style);
    INT_U8 set_images(FOLDER& folder, const char* base_name, WM_STYLE_SET* style);
    INT_U8 is_graphical() const;
    void clear_images();
    static WM_MESG scrollbar_callback(WM_SCREEN_OBJECT* object, void* data, void* data2);

    // ---- Drawing, marking and clicks ----
    void clear_marking();
    INT_S32 x_to_str_index(INT_S32 slot, INT_S16 px);
    void get_marked_section(char* buffer, INT_S32 size);
    // The screen slot of the first row in view.
    INT_S32 get_first_line() const;
    INT_S16 get_line_height() const;

private:
    INT_U8 store_line(const char* line_text, INT_S32 length, const char* line_tag, COLOUR colour,
                      INT_U8 redraw, INT_U8 allow_scrollbar);
    INT_U8 grow_data_ring(INT_S32 wanted);
    INT_U8 grow_screen_ring(INT_S32 wanted);
    INT_S32 get_wrap_length(const char* line_text, INT_S32 available);
    void add_scrollbar();
    void remove_scrollbar();
    INT_S16 get_scrollbar_width() const;
    INT_U8 in_text_area(INT_S16 px, INT_S16 py) const;
    INT_S32 slot_at(INT_S16 py) const;
    INT_U8 slot_in_marking(INT_S32 slot) const;
    void draw_marked_line(INT_S32 slot, INT_S16 px, INT_S16 py, INT_U16 text_flags);
    void update_scrollbar_length();
    // Up, Down, Page Up, Page Down, Home and End on the focal window scroll it.
    void follow_scroll_keys();
    void draw_focus_mark();
};

#endif
