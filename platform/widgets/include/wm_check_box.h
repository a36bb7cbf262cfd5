// WM_CHECK_BOX: a labelled on/off switch made of two buttons, a small square that shows "X" (or
// the skin's active images) while checked and a borderless label; a click on either toggles it.
// Check boxes joined into a group are a choice of one: one Tab stop, the arrow keys move the
// choice, and a click on the chosen one keeps it.
#ifndef WM_CHECK_BOX_H
#define WM_CHECK_BOX_H

#include "colour.h"
#include "velk_types.h"
#include "wm_screen_object.h"

class WM_BUTTON;
class WM_STYLE_SET;

// ---- Types -------------------------------------------------------------------------------------

class WM_CHECK_BOX : public WM_SCREEN_OBJECT
{
public:
    INT_S16 label_gap = 0;
    INT_U8 checked = 0;
    WM_BUTTON* box = nullptr;   // owned as a child
    WM_BUTTON* label = nullptr; // owned as a child
    // The ring of a choice-of-one group; null while alone.
    WM_CHECK_BOX* group_next = nullptr;
    WM_CHECK_BOX* group_prev = nullptr;

    WM_CHECK_BOX(INT_S16 px, INT_S16 py, WM_STYLE_SET& style, const char* text, WM_CALLBACK action,
                 void* data, void* data2);
    WM_CHECK_BOX(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, WM_STYLE_SET& style,
                 const char* text, WM_CALLBACK action, void* data, void* data2);
    WM_CHECK_BOX(INT_S16 px, INT_S16 py, COLOUR background, COLOUR text_col, const char* text,
                 INT_S8 font, INT_S16 font_x_size, INT_S16 font_y_size, WM_CALLBACK action,
                 void* data, void* data2, INT_U8 is_visible);
    ~WM_CHECK_BOX() override;

    void setup(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, COLOUR background, COLOUR text_col,
               const char* text, INT_S8 font, INT_S16 font_x_size, INT_S16 font_y_size);

    // ---- Virtual operations of the screen object ----
    void hide(INT_U8 modals, INT_U8 with_children) override;
    WM_MESG monitor() override;
    WM_SCREEN_OBJECT* find_object_at_pos(INT_S16 px, INT_S16 py) override;
    void resize(INT_S16 w, INT_S16 h, INT_U8 with_children) override;
    INT_U8 can_have_focus() override;
    void draw_object() override;

    // ---- Other operations ----
    // Stores the state without calling the callback; checking a group's member clears the others.
    void set_checked(INT_U8 on);
    // Joins other's group (or makes one with other), after its last member: the arrow keys walk
    // the members in the order they joined.
    void join_group(WM_CHECK_BOX* other);
    void leave_group();
    // The children's callback (first data word: the check box): toggles and reports.
    static WM_MESG callback(WM_SCREEN_OBJECT* object, void* data, void* data2);
    // The box's state callback: activated exactly while checked.
    static INT_U8 activated_callback(WM_BUTTON* button, void* data);
    // The box's focus callback: the label, which draws the box's focus mark, is drawn again.
    static void focus_callback_of_box(WM_SCREEN_OBJECT* object, void* data);

private:
    // What a click does: toggles, or in a group chooses this one; then the callback.
    WM_MESG click();
    // The group's one Tab stop is its checked member (each member while none is checked).
    void set_group_stops();
    WM_MESG follow_arrow_keys();
    void apply_style(WM_STYLE_SET& style);
    void show_state();
    static WM_CALLBACK callback_of();
};

#endif
