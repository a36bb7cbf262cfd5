// WM_PROGRESS_BAR_DIALOG: a dialog with an optional message, a progress bar and an optional
// animation for blocking work; in its immediate mode every change reaches the window at once and
// the host's events are processed about once a second.
#ifndef WM_PROGRESS_BAR_DIALOG_H
#define WM_PROGRESS_BAR_DIALOG_H

#include "colour.h"
#include "image.h"
#include "velk_types.h"
#include "wm_dialog.h"

class WM_ANIMATION;
class WM_PROGRESS_BAR;
class WM_SCRIPT;
class WM_STYLE_SET;

// ---- Types -------------------------------------------------------------------------------------

class WM_PROGRESS_BAR_DIALOG : public WM_DIALOG
{
public:
    WM_SCRIPT* message = nullptr;   // in the content; null without a message
    WM_PROGRESS_BAR* bar = nullptr; // in the content
    INT_U8 immediate = 0;
    WM_ANIMATION* animation = nullptr; // in the content once added

    // The dialog's arguments, then those of setup, which it calls last.
    WM_PROGRESS_BAR_DIALOG(INT_S16 px, INT_S16 py, INT_S16 w, INT_S16 h, const char* title_text,
                           WM_STYLE_SET* dialog_style, WM_STYLE_SET* title_style,
                           WM_STYLE_SET* object_style, EFFECT_INFO* effects,
                           const char* message_text, INT_S32 max_steps, COLOUR bar_colour,
                           INT_U8 immediate_mode, WM_STYLE_SET* bar_style, INT_U8 wrap);
    ~WM_PROGRESS_BAR_DIALOG() override;

    // Message (null: none), maximum, bar colour, draw-at-once mode, bar style (null: a drawn
    // bar), word wrap of the message.
    void setup(const char* message_text, INT_S32 max_steps, COLOUR bar_colour,
               INT_U8 immediate_mode, WM_STYLE_SET* bar_style, INT_U8 wrap);

    // True when the text was set (a dialog without a message, or a null text, changes nothing).
    INT_U8 set_message(const char* text, INT_U8 now);
    void set_title(const char* text, INT_U8 now);
    void set_title(const char* text) override;

    // ---- The bar ----
    void set_custom_bar_string(const char* text, INT_U8 now);
    void set_pos(INT_S32 position, INT_U8 now);
    void inc_pos(INT_U8 now);
    void dec_pos(INT_U8 now);
    // A negative maximum is ignored; a larger position is cut to the new maximum.
    void set_max_steps(INT_S32 max_steps, INT_U8 now);
    void change_colours(COLOUR background, COLOUR text, COLOUR bar_colour, INT_U8 now);

    // A visible animation at the content's top-left that draws itself at once.
    void add_animation(IMAGE* strip, INT_S16 frame_count, INT_S16 period_ms);

private:
    void show_now();
    void redraw_dialog(INT_U8 now);
    void before_bar_change(INT_U8 now);
    void after_bar_change(INT_U8 now);
};

#endif
