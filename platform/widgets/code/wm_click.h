// The click of the simple clickables: the action sound every clickable plays, and the
// callback fired by a left press or release inside an object.
#ifndef WM_CLICK_H
#define WM_CLICK_H

#include "input.h"
#include "sound.h"
#include "wm_screen_object.h"

// When a clickable's callback fires; the animation's and the ticker's callback types count the
// same way.
const INT_S32 WM_CLICK_ON_PRESS = 0;
const INT_S32 WM_CLICK_ON_RELEASE = 1;
const INT_S32 WM_CLICK_ON_PRESS_AND_RELEASE = 2;

inline void wm_play_action_sound()
{
    SOUND_BUFFER* sound = WM_SCREEN_OBJECT::action_sound;
    if (sound && sound->loaded)
        sound->platform_play();
}

// The object's callback, with the action sound, when the left button goes down or up inside it
// (or every frame while held, with while_held) as `when` asks; click_x and click_y hold the click
// relative to the object while the callback runs. The callback's answer, or WM_MESG_NONE.
inline WM_MESG wm_fire_click(WM_SCREEN_OBJECT& object, INT_S32 when, bool while_held,
                             INT_U8& button_was_down, INT_S16& click_x, INT_S16& click_y)
{
    WM_MESG result = WM_MESG_NONE;
    const INT_U8 down = (MOUSE::buttons & 1) ? 1 : 0;
    if (object.is_in_it(MOUSE::x, MOUSE::y) && ((while_held && down) || down != button_was_down))
    {
        const bool fire = when == WM_CLICK_ON_PRESS_AND_RELEASE ||
                          (when == WM_CLICK_ON_PRESS && down) ||
                          (when == WM_CLICK_ON_RELEASE && !down);
        if (fire && object.callback)
        {
            click_x = (INT_S16)(MOUSE::x - object.x);
            click_y = (INT_S16)(MOUSE::y - object.y);
            wm_play_action_sound();
            result = object.callback(&object, object.user_data, object.user_data2);
            click_x = click_y = -1;
        }
    }
    button_was_down = down;
    return result;
}

#endif
