// WM_IMAGE: a screen object that owns one image and shows it, optionally with a border and a
// highlight, and reports clicks on it with the click position.
#ifndef WM_IMAGE_H
#define WM_IMAGE_H

#include "colour.h"
#include "image.h"
#include "velk_types.h"
#include "wm_screen_object.h"

// ---- Types -------------------------------------------------------------------------------------

class WM_IMAGE : public WM_SCREEN_OBJECT
{
public:
    IMAGE image;
    INT_U8 button_was_down = 0;
    INT_U8 repeat_while_held = 0;
    INT_S16 click_x = -1, click_y = -1; // relative click position while the callback runs
    INT_U16 shading_flags = 0;
    INT_U8 trigger_mode = 0; // TRIGGER_ON_PRESS 1, TRIGGER_ON_RELEASE 2
    INT_U8 over = 0;
    COLOUR highlight_colour = COLOUR_INVISIBLE;
    INT_U8 return_was_down = 0;
    INT_U8 show_clickable_cursor;
    INT_U8 clip_to_rect = 0;

    static INT_U8 default_show_clickable_cursor;

    WM_IMAGE(INT_S16 px, INT_S16 py, INT_S16 w, INT_S16 h, INT_U8 is_visible, WM_CALLBACK action,
             void* data, void* data2, INT_U8 trigger);
    ~WM_IMAGE() override;

    // ---- Virtual operations of the screen object ----
    WM_MESG monitor() override;
    void resize(INT_S16 w, INT_S16 h, INT_U8 with_children) override;
    void check_for_redraw() override;
    void draw_object() override;
    INT_U8 answers_return_key() override; // Return on a focal image clicks it
};

#endif
