// WM_ANIMATION: frame stepping by the frame clock (or the millisecond clock while drawing at
// once), drawing the current frame centred with its border, and the click callback.
#include "wm_animation.h"

#include "input.h"
#include "os_services.h"
#include "window.h"
#include "wm_click.h"

static_assert(ANIMATION_CALLBACK_TYPE_ON_PRESS == WM_CLICK_ON_PRESS &&
                  ANIMATION_CALLBACK_TYPE_ON_RELEASE == WM_CLICK_ON_RELEASE &&
                  ANIMATION_CALLBACK_TYPE_ON_PRESS_AND_RELEASE == WM_CLICK_ON_PRESS_AND_RELEASE,
              "the callback types count as the click does");

// ---- Public operations -------------------------------------------------------------------------

WM_ANIMATION::WM_ANIMATION(INT_S16 px, INT_S16 py, IMAGE* strip, INT_S16 frame_count,
                           INT_S16 period_ms, INT_U8 is_visible, WM_CALLBACK action, void* data,
                           void* data2, ANIMATION_CALLBACK_TYPE type)
    : WM_SCREEN_OBJECT(is_visible, action, data, data2), sprite(surface, strip, frame_count)
{
    x = px;
    y = py;
    width = sprite.frame_width;
    height = sprite.frame_height;
    period = period_ms;
    callback_type = type;
    sprite.move(px, py, 1);
    object_type |= WM_OBJECT_TYPE_ANIMATION;
    if (creation_callback)
        creation_callback(this, creation_data);
}

WM_ANIMATION::~WM_ANIMATION()
{
    sprite.background.reset(0, 0);
}

WM_MESG WM_ANIMATION::update(INT_U8)
{
    if (!visible || !playing)
        return 0;
    const INT_U32 now = immediate ? get_ms_count() : now_ms;
    // A clock that went backwards counts as elapsed.
    if (last_frame_time <= now && now <= last_frame_time + (INT_U32)(period < 0 ? 0 : period))
        return 0;
    last_frame_time = now;
    const INT_S16 next = sprite.frame >= sprite.frame_count ? 1 : (INT_S16)(sprite.frame + 1);
    sprite.move(sprite.x, sprite.y, next);
    if (immediate)
    {
        drawn = visible = 1;
        force_draw_object(this);
        blit_to_window(get_window_id_from_pos(x, y));
    }
    else
        request_draw(0);
    if (play_once && next == 1)
        play_once = playing = 0;
    return 1;
}

WM_MESG WM_ANIMATION::monitor()
{
    const WM_MESG children = WM_SCREEN_OBJECT::monitor();
    if (children != WM_MESG_NONE || !visible)
        return children;
    return wm_fire_click(*this, callback_type, repeat_while_held != 0, button_was_down, click_x,
                         click_y);
}

INT_U8 WM_ANIMATION::can_have_focus()
{
    return 0;
}

void WM_ANIMATION::draw_object()
{
    const INT_S16 sx = (INT_S16)(x + (width - sprite.frame_width) / 2);
    const INT_S16 sy = (INT_S16)(y + (height - sprite.frame_height) / 2);
    sprite.destination = surface;
    sprite.move(sx, sy, sprite.frame);
    sprite.draw(1);
    draw_shading(sx, sy, (INT_S16)(sx + width - 1), (INT_S16)(sy + height - 1), shading_flags,
                 COLOUR_INVISIBLE, SCROBJ_SHADING_DEFAULT, -1);
}
