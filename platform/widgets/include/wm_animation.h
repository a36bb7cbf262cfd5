// WM_ANIMATION: a horizontal strip of equal-width frames played at a fixed frame period, looping
// or once, reporting clicks on it; it can draw itself at once for use during blocking work.
#ifndef WM_ANIMATION_H
#define WM_ANIMATION_H

#include "image.h"
#include "sprite.h"
#include "velk_types.h"
#include "wm_screen_object.h"

// ---- Types -------------------------------------------------------------------------------------

// When the callback fires.
enum ANIMATION_CALLBACK_TYPE : INT_S32
{
    ANIMATION_CALLBACK_TYPE_ON_PRESS = 0,
    ANIMATION_CALLBACK_TYPE_ON_RELEASE = 1,
    ANIMATION_CALLBACK_TYPE_ON_PRESS_AND_RELEASE = 2
};

class WM_ANIMATION : public WM_SCREEN_OBJECT
{
public:
    SPRITE sprite; // over the back buffer; frame 1 .. count
    INT_U8 button_was_down = 0;
    INT_U8 playing = 1;
    INT_U8 play_once = 0;               // stop on frame 1 after one cycle
    INT_U8 repeat_while_held = 0;       // a held button counts as a new event every frame
    INT_U8 immediate = 0;               // each step draws and reaches the window at once
    INT_S16 click_x = -1, click_y = -1; // relative to the object, only while the callback runs
    INT_S16 period = 0;                 // ms per frame
    INT_U32 last_frame_time = 0;
    INT_U16 shading_flags = 0;
    ANIMATION_CALLBACK_TYPE callback_type = ANIMATION_CALLBACK_TYPE_ON_PRESS;

    // The strip is not owned; frame_count below 1 or a null strip is a fatal error of the sprite.
    WM_ANIMATION(INT_S16 px, INT_S16 py, IMAGE* strip, INT_S16 frame_count, INT_S16 period_ms,
                 INT_U8 is_visible, WM_CALLBACK action, void* data, void* data2,
                 ANIMATION_CALLBACK_TYPE type);
    ~WM_ANIMATION() override;

    // ---- Virtual operations of the screen object ----
    WM_MESG monitor() override;
    // 1 when it advanced a frame.
    WM_MESG update(INT_U8 modal_pass) override;
    INT_U8 can_have_focus() override;
    void draw_object() override;
};

#endif
