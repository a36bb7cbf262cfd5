// WM_SCROLLBAR: a horizontal or vertical scroll bar bound to an integer PARAMETER (its slew
// variable), moved by dragging the slider, clicking the track or the end buttons, the wheel and
// keys; drawn from fifteen skin images or in a drawn look.
#ifndef WM_SCROLLBAR_H
#define WM_SCROLLBAR_H

#include "colour.h"
#include "image_box.h"
#include "parameter.h"
#include "velk_types.h"
#include "wm_screen_object.h"

class FOLDER;
class WM_STYLE_SET;
class WM_SCROLLBAR;

// ---- Constants ---------------------------------------------------------------------------------

enum SCROLLBAR_TYPE : INT_S32
{
    SCROLLBAR_TYPE_HORIZONTAL = 0,
    SCROLLBAR_TYPE_HORIZONTAL_WITH_BUTTONS = 1,
    SCROLLBAR_TYPE_VERTICAL = 2,
    SCROLLBAR_TYPE_VERTICAL_WITH_BUTTONS = 3
};

// The part being held; an increase goes toward the maximum.
enum SCROLLBAR_BUTTON_DOWN_TYPE : INT_S32
{
    SCROLLBAR_NONE = 0,
    SCROLLBAR_LINE_INCREASE = 1,
    SCROLLBAR_LINE_DECREASE = 2,
    SCROLLBAR_PAGE_INCREASE = 3,
    SCROLLBAR_PAGE_DECREASE = 4
};

// Indexes of WM_SCROLLBAR::images.
enum : INT_S32
{
    SB_IMAGE_BAR = 0,
    SB_IMAGE_BAR_DISABLED,
    SB_IMAGE_BAR_OVER,
    SB_IMAGE_SLIDER_UP,
    SB_IMAGE_SLIDER_DOWN,
    SB_IMAGE_SLIDER_DISABLED,
    SB_IMAGE_SLIDER_OVER,
    SB_IMAGE_LESS_UP,
    SB_IMAGE_LESS_DOWN,
    SB_IMAGE_LESS_DISABLED,
    SB_IMAGE_LESS_OVER,
    SB_IMAGE_MORE_UP,
    SB_IMAGE_MORE_DOWN,
    SB_IMAGE_MORE_DISABLED,
    SB_IMAGE_MORE_OVER,
    SB_IMAGE_COUNT
};

// ---- Types -------------------------------------------------------------------------------------

typedef INT_S32 (*WM_SCROLLBAR_STEP_CALLBACK)(WM_SCROLLBAR* bar, SCROLLBAR_BUTTON_DOWN_TYPE type);

class WM_SCROLLBAR : public WM_SCREEN_OBJECT
{
public:
    SCROLLBAR_TYPE type = SCROLLBAR_TYPE_VERTICAL;
    PARAMETER* slew_variable = nullptr; // not owned
    INT_S32 last_value = 0;
    INT_S32 travel = 0;
    INT_S32 drag_offset = 0;
    INT_S32 track_start = 0;
    INT_S16 slider_length = 4;
    INT_S16 button_size = 0;
    COLOUR bar_colour, slider_colour, button_colour, arrow_colour;
    COLOUR over_colour = COLOUR_INVISIBLE;
    COLOUR arrow_over_colour = COLOUR_INVISIBLE;
    INT_U8 dragging = 0;
    INT_U8 button_was_down = 0;
    INT_U8 draw_flags = 0; // 0x01 rounded, 0x02 vertical fades, 0x04 horizontal, 0x10 own size
    INT_S32 page_step = 1, line_step = 1;
    INT_U8 enabled = 1;
    INT_U32 repeat_time = 0;
    SCROLLBAR_BUTTON_DOWN_TYPE button_down = SCROLLBAR_NONE;
    INT_U8 repeating = 0;
    WM_SCROLLBAR_STEP_CALLBACK step_callback = nullptr;
    INT_U8 value_changed = 0;
    INT_S16 wheel_step = 1;
    INT_U8 over_bar = 0, over_slider = 0, over_less = 0, over_more = 0;
    INT_U8 keys_enabled = 1, wheel_enabled = 1, inverted = 0;
    IMAGE_BOX images[SB_IMAGE_COUNT];

    static INT_U32 button_auto_repeat_threshhold;
    static INT_U32 button_auto_repeat_rate;

    WM_SCROLLBAR(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, PARAMETER* slew,
                 WM_STYLE_SET& style, WM_CALLBACK action, void* data, void* data2);
    WM_SCROLLBAR(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16 slider, INT_S16 button,
                 PARAMETER* slew, SCROLLBAR_TYPE bar_type, INT_U8 look_flags, COLOUR bar,
                 COLOUR slider_col, COLOUR button_col, COLOUR arrow, INT_U8 is_visible,
                 WM_CALLBACK action, void* data, void* data2);
    ~WM_SCROLLBAR() override;

    void setup(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16 slider, INT_S16 button,
               PARAMETER* slew, SCROLLBAR_TYPE bar_type, INT_U8 look_flags, COLOUR bar,
               COLOUR slider_col, COLOUR button_col, COLOUR arrow);

    // ---- Virtual operations of the screen object ----
    WM_MESG monitor() override;
    void move(INT_S16 nx, INT_S16 ny) override;
    void resize(INT_S16 w, INT_S16 h, INT_U8 with_children) override;
    INT_U8 can_have_focus() override;
    void draw_object() override;

    // ---- Other operations ----
    void set_travel();
    INT_S32 get_max_travel() const;
    INT_U8 set_images(const char* path, const char* base_name, WM_STYLE_SET* style);
    INT_U8 set_images(FOLDER& folder, const char* base_name, WM_STYLE_SET* style);
    INT_U8 is_graphical() const;
    void clear_images();
    INT_U8 is_horizontal() const { return type < SCROLLBAR_TYPE_VERTICAL; }
    INT_U8 has_buttons() const
    {
        return type == SCROLLBAR_TYPE_HORIZONTAL_WITH_BUTTONS ||
               type == SCROLLBAR_TYPE_VERTICAL_WITH_BUTTONS;
    }
    // The slider coordinate P for a value (one past the right end of a horizontal slider, the
    // top of a vertical one).
    INT_S32 get_slider_pos(INT_S32 value) const;
    // Whether the slider can be shown and moved: more than one value and room to travel.
    INT_U8 has_slider() const;
    // The rectangle of a part (0 bar, 1 slider, 2 less button, 3 more button) as drawn in the
    // current look for a value; false when the part does not exist.
    bool get_part_rect(int part, INT_S32 value, INT_S32& x1, INT_S32& y1, INT_S32& x2,
                       INT_S32& y2) const;

private:
    INT_S32 get_min() const;
    INT_S32 get_max() const;
    INT_S32 get_value() const;
    void set_value(INT_S32 value);
    INT_S32 apply_step(SCROLLBAR_BUTTON_DOWN_TYPE step, INT_S32 value);
    void update_hover(INT_S32 value, INT_U8& redraw);
    INT_S32 handle_key(INT_S32 key, INT_S32 value, INT_U8& redraw);
    // The input pass (monitor) and the steps of its press cycle.
    INT_S32 follow_input(INT_S32 low, INT_S32 high, INT_S32 value, INT_U8& redraw);
    INT_S32 press(INT_S32 value, INT_S32 along, INT_S32 P, INT_U8& picked, INT_U8& redraw);
    SCROLLBAR_BUTTON_DOWN_TYPE part_at(INT_S32 along, INT_S32 P) const;
    void start_drag(INT_S16 px, INT_S16 py, INT_S32 along, INT_S32 P, INT_U8& redraw);
    INT_S32 drag_value(INT_S32 along, INT_S32 low, INT_S32 high) const;
    // Drawing (wm_scrollbar_draw.cpp): the skin, or the drawn track, slider, buttons and outline.
    void draw_skin(INT_S32 value);
    COLOUR hover_colour(COLOUR normal, bool hovered) const;
    void fill_part(int x1, int y1, int x2, int y2, COLOUR colour, bool swap_fade);
    void draw_divider(int x1, int y1, int x2, int y2);
    void draw_track();
    void draw_slider(INT_S32 value);
    void draw_buttons(INT_S32 value);
    void draw_outline();
};

#endif
