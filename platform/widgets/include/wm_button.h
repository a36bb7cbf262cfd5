// WM_BUTTON, the universal clickable: a rectangle with a text, an icon, eleven skin state images or
// a drawn fill with a bevel, a tooltip, a hot key, Return activation, auto-repeat, drag and drop,
// a hover callback and a tick mark.
#ifndef WM_BUTTON_H
#define WM_BUTTON_H

#include "colour.h"
#include "image.h"
#include "image_box.h"
#include "parameter.h"
#include "velk_types.h"
#include "wm_screen_object.h"

class FOLDER;
class WM_SCRIPT;
class WM_STYLE_SET;
class WM_BUTTON;

// ---- Constants ---------------------------------------------------------------------------------

// When the callback fires (bits of trigger_mode).
enum : INT_U8
{
    TRIGGER_ON_PRESS = 1,
    TRIGGER_ON_RELEASE = 2,
    TRIGGER_AUTO_REPEAT = 4,
    TRIGGER_ON_RELEASE_OUTSIDE = 8
};

// Drag events reported to drag_callback (bits of drag_events).
enum : INT_U8
{
    DRAG_START = 1,
    DRAG_DROPPED_IN_PLACE = 2,
    DRAG_DROPPED_ON_OBJECT = 4,
    DRAG_DROPPED_ON_SELF = 8
};

// Button flags (WM_BUTTON::flags).
enum : INT_U32
{
    bf_left_justify_text = 0x1,
    bf_right_justify_text = 0x2,
    bf_top_align_text = 0x4,
    bf_bottom_align_text = 0x8,
    bf_left_arrow = 0x10,
    bf_right_arrow = 0x20,
    bf_up_arrow = 0x40,
    bf_down_arrow = 0x80,
    bf_darkened_background = 0x100,
    bf_fixed_border = 0x200,
    bf_hfading = 0x400,
    bf_vfading = 0x800,
    bf_invert_vfading_on_press = 0x1000,
    bf_use_text_colour_for_outline = 0x2000,
    bf_shadow_text = 0x4000,
    bf_inset_text = 0x8000,
    bf_chiseled_text = 0x10000,
    bf_icon_left = 0x20000,
    bf_icon_right = 0x40000,
    bf_icon_top = 0x80000,
    bf_icon_bottom = 0x100000,
    bf_icon_attach_to_text = 0x200000,
    bf_wrap_text = 0x400000,
    bf_dont_resize_image = 0x800000,
    bf_dont_mask_click = 0x1000000,
    bf_reflect_text = 0x2000000
};

// ---- Types -------------------------------------------------------------------------------------

// How a button treats the pointer.
enum BUTTON_TYPE : INT_S32
{
    BUTTON_TYPE_NORMAL = 0,       // drawn pressed while held
    BUTTON_TYPE_AUTO_DEPRESS = 1, // drawn pressed while the pointer is over it
    BUTTON_TYPE_AUTO_ACTIVATE = 2 // hovering counts as holding it down
};

// Indexes of WM_BUTTON::state_images.
enum : INT_S32
{
    BUTTON_IMAGE_UP = 0,
    BUTTON_IMAGE_DOWN,
    BUTTON_IMAGE_DISABLED,
    BUTTON_IMAGE_OVER,
    BUTTON_IMAGE_ACTIVE_UP,
    BUTTON_IMAGE_ACTIVE_DOWN,
    BUTTON_IMAGE_ACTIVE_DISABLED,
    BUTTON_IMAGE_ACTIVE_OVER,
    BUTTON_IMAGE_HIGHLIGHTED,
    BUTTON_IMAGE_FLASHING,
    BUTTON_IMAGE_DRAGGING,
    BUTTON_IMAGE_COUNT
};

typedef INT_U8 (*WM_BUTTON_STATE_CALLBACK)(WM_BUTTON* button, void* data);
typedef void (*WM_BUTTON_HOVER_CALLBACK)(WM_BUTTON* button, INT_U8 over, void* data, void* data2);
typedef WM_MESG (*WM_BUTTON_DRAG_CALLBACK)(WM_BUTTON* button, WM_SCREEN_OBJECT* target, INT_S32 x,
                                           INT_S32 y, INT_S32 event, void* data, void* data2);

class WM_BUTTON : public WM_SCREEN_OBJECT
{
public:
    INT_U8 indent_when_active = 0;
    INT_U16 shading_flags = 0x000F;
    char tick_mark[2] = {0, 0}; // one character and its terminator
    char* text = nullptr;       // owned
    COLOUR bg_colour;
    COLOUR active_colour;
    COLOUR active_text_colour = COLOUR_INVISIBLE;
    COLOUR highlight_colour;
    COLOUR text_colour = COLOUR_BLACK;
    COLOUR highlight_text_colour = COLOUR_INVISIBLE;
    COLOUR fading_colour = COLOUR_BLACK;
    COLOUR mouse_over_colour = COLOUR_INVISIBLE;
    COLOUR mouse_over_text_colour = COLOUR_INVISIBLE;
    COLOUR flashing_colour = COLOUR_INVISIBLE;
    COLOUR flashing_text_colour = COLOUR_INVISIBLE;
    COLOUR disabled_colour = COLOUR_INVISIBLE;
    COLOUR disabled_text_colour = COLOUR_INVISIBLE;
    COLOUR underline_colour = COLOUR_INVISIBLE;
    INT_U8 pressed = 0;
    INT_U8 left_was_down = 0, right_was_down = 0;
    // Set once this button has seen the pointer's left button up: a press that began before the
    // button was shown (the second click of a double click on the button it replaced) is not
    // its press.
    INT_U8 pointer_seen_up = 0;
    // When the button was first monitored; 0 before. The second click of a double click whose
    // first click came before then belongs to the button this one replaced.
    INT_U32 shown_ms = 0;
    INT_U8 armed = 0;
    INT_U8 ignore_clicked_in_me;
    INT_U8 enabled = 1;
    INT_U8 hovered = 0;
    WM_BUTTON_STATE_CALLBACK state_callback = nullptr;
    void* state_data = nullptr;
    WM_BUTTON_HOVER_CALLBACK hover_callback = nullptr;
    void* hover_data = nullptr;
    void* hover_data2 = nullptr;
    INT_U8 hover_notify_on_delete = 0;
    BUTTON_TYPE button_type = BUTTON_TYPE_NORMAL;
    INT_U32 flags = 0;
    INT_S8 font_id = -1;
    INT_S16 font_x_sz = -1, font_y_sz = -1;
    WM_SCRIPT* hint = nullptr; // owned tooltip label
    INT_S32 hint_time = 0;     // whole seconds
    INT_S16 hint_x = -1, hint_y = -1;
    INT_U8 hint_on_press = 0;
    WM_SCREEN_OBJECT* saved_focal_object = nullptr;
    INT_S16 left_gap = -1, right_gap = -1, top_gap = -1, bottom_gap = -1;
    INT_S16 icon_x_gap = -1, icon_y_gap = -1;
    INT_U8 trigger_mode = TRIGGER_ON_RELEASE;
    INT_U8 releasing = 0;
    INT_U8 return_was_down = 0;
    INT_U32 hotkey = 0xFFFFFFFFu;
    INT_U8 hotkey_was_down = 0;
    INT_U8 keep_enabled_look = 0;
    INT_U8 always_focal = 0;
    // The default button of its page or box: Return presses it wherever the focus is, unless the
    // focal object answers Return itself, and it takes the focus when its box opens.
    INT_U8 default_button = 0;
    // Return presses the button while it has the focus (Space always does). A check box's box
    // answers Space alone, so that Return on a check box goes to the default button.
    INT_U8 return_presses = 1;
    // The object whose keyboard focus this button marks (itself unless told otherwise; null: it
    // draws no mark). A check box's label marks the focus of its box.
    WM_SCREEN_OBJECT* focus_mark_for = this;
    PARAMETER flash_text; // text type; the button flashes while it is not empty
    INT_U8 flash_on = 0;
    INT_U8 flashing_mask = 32;
    INT_U32 press_time = 0;
    INT_U8 repeating = 0;
    INT_U8 drag_with_right_button = 1;
    INT_U8 dragging = 0;
    INT_S16 drag_x = -1, drag_y = -1;
    INT_S16 drag_offset_x = 0, drag_offset_y = 0;
    WM_BUTTON_DRAG_CALLBACK drag_callback = nullptr;
    void* drag_data = nullptr;
    void* drag_data2 = nullptr;
    INT_U8 drag_events = 0;
    IMAGE icon;
    IMAGE over_icon;
    IMAGE drag_icon;
    IMAGE_BOX state_images[BUTTON_IMAGE_COUNT];
    INT_U8 soak_chance = 10;

    // Class-wide settings.
    static WM_STYLE_SET hint_style_set;
    static INT_U8 hint_style_set_initialised;
    static INT_U32 auto_repeat_threshhold;
    static INT_U32 auto_repeat_rate;
    // Random pressing of buttons after a period without input, for soak testing. Off (0) unless
    // a program sets it in code; nothing read from data files can turn it on.
    static INT_U32 auto_pressing_delay;
    static INT_U32 auto_pressing_button_down_delay;
    static WM_BUTTON* auto_pressing_button;
    static INT_U32 auto_pressing_ltv;
    static INT_U8 fast_disabled_text;
    static INT_U8 default_ignore_clicked_in_me;

    // The look from a style set.
    WM_BUTTON(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, WM_STYLE_SET& style,
              const char* label, const char* hint_text, WM_CALLBACK action, void* data, void* data2,
              INT_U8 trigger);
    // Explicit colours, font and flags.
    WM_BUTTON(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, COLOUR background, COLOUR text_col,
              const char* label, INT_S8 font, INT_S16 font_x_size, INT_S16 font_y_size,
              BUTTON_TYPE type, INT_U32 button_flags, INT_U16 shading, WM_CALLBACK action,
              void* data, void* data2, INT_U8 is_visible, INT_U8 trigger);
    // The same in the back buffer's font.
    WM_BUTTON(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, COLOUR background, COLOUR text_col,
              const char* label, BUTTON_TYPE type, INT_U32 button_flags, INT_U16 shading,
              WM_CALLBACK action, void* data, void* data2, INT_U8 is_visible, INT_U8 trigger);
    ~WM_BUTTON() override;

    // Shared by every constructor.
    void setup(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, const char* label, COLOUR background,
               COLOUR active, COLOUR highlight, BUTTON_TYPE type, INT_S8 font, INT_S16 font_x_size,
               INT_S16 font_y_size, INT_S16 left, INT_S16 right, INT_S16 top, INT_S16 bottom,
               INT_S16 icon_x, INT_S16 icon_y, INT_U8 trigger);

    // ---- Virtual operations of the screen object ----
    using WM_SCREEN_OBJECT::request_draw;
    void hide(INT_U8 modals, INT_U8 with_children) override;
    WM_MESG monitor() override;
    WM_MESG update(INT_U8 modal_pass) override;
    INT_U8 is_in_it(INT_S16 px, INT_S16 py) override;
    INT_U8 can_have_focus() override;
    void draw_object() override;
    INT_U8 answers_return_key() override;
    INT_U8 takes_focus_first() override;
    // ---- New virtual operations ----
    // Every change of look goes through here.
    virtual void request_draw();
    virtual void set_hotkey(INT_U32 key_code);
    // The answers of a box from the keyboard: the default button (either may be null) takes the
    // focus when the box opens and Return; the cancel-like one (Cancel, No, Back, or OK where it
    // is the only one) answers Escape. Both can take the focus.
    static void set_box_answers(WM_BUTTON* default_answer, WM_BUTTON* cancel_answer);

    // ---- Other operations ----
    // Null: nothing, 0. With fit the button widens (never narrows) to its text.
    INT_U8 set_string(const char* label, INT_U8 fit);
    void set_hint_text(const char* hint_text);
    INT_U8 set_images(const char* path, const char* base_name, WM_STYLE_SET* style);
    INT_U8 set_images(FOLDER& folder, const char* base_name, WM_STYLE_SET* style);
    void set_colours(COLOUR background, COLOUR text_col, COLOUR third, INT_U8 tri);
    void set_icon(IMAGE& image);
    INT_U8 is_graphical() const;
    void clear_images();
    void set_enabled(INT_U8 on)
    {
        if (on == enabled)
            return;
        if (visible)
            request_draw();
        if (!on)
            pressed = 0;
        enabled = on;
    }
    void reset_state()
    {
        pressed = left_was_down = armed = hovered = repeating = 0;
        press_time = 0;
        if (visible)
            request_draw();
    }

private:
    INT_U8 drag_saved_not_owned = 0;
    // Drawing (wm_button_draw.cpp): draw_object's steps in their order, then the drag ghost.
    struct DRAW_STATE;
    void clip_to_button(const DRAW_STATE& d);
    void choose_colours(DRAW_STATE& d);
    void draw_background(const DRAW_STATE& d);
    void place_text(DRAW_STATE& d);
    void draw_icon(DRAW_STATE& d);
    void place_attached_icon(DRAW_STATE& d, int iw, int ih, int& bx1, int& by1, int& bx2, int& by2);
    void place_icon_in_gaps(const DRAW_STATE& d, int& bx1, int& by1, int& bx2, int& by2);
    void draw_text(const DRAW_STATE& d);
    void draw_tick_mark(const DRAW_STATE& d);
    void draw_arrows(const DRAW_STATE& d);
    void draw_focus_mark(const DRAW_STATE& d);
    void draw_ghost();
    void apply_style(WM_STYLE_SET& style, const char* hint_text);
    // Input (wm_button.cpp): monitor's steps in their order.
    struct POINTER_STATE;
    void read_pointer(POINTER_STATE& p);
    void read_keys(POINTER_STATE& p);
    bool soak_press(INT_U8 left);
    WM_MESG follow_drag(const POINTER_STATE& p);
    void follow_hint(const POINTER_STATE& p);
    void follow_hover(const POINTER_STATE& p);
    INT_U8 press_cycle(const POINTER_STATE& p);
    WM_MESG fire(INT_U8 event, INT_U8 left);
    void show_pointer_shape(const POINTER_STATE& p);
    // Tooltip placement and closing (input).
    void place_hint(INT_S16 hx, INT_S16 hy);
    void open_hint(INT_S16 hx, INT_S16 hy);
    void close_hint();
    void hand_over_hint();
    // The hover look: hovered, focal or always focal.
    bool hover_look() const;
};

#endif
