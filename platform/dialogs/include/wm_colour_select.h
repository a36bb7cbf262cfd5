// WM_COLOUR_SELECT, the colour dialog: sixteen swatches, a hue/saturation plane, a level bar, a
// preview, boxes for the hexadecimal value, red, green, blue, hue, saturation, level and alpha,
// an alpha slider, and OK and Cancel reported to the owner's callback.
#ifndef WM_COLOUR_SELECT_H
#define WM_COLOUR_SELECT_H

#include "colour.h"
#include "parameter.h"
#include "velk_types.h"
#include "wm_dialog.h"

class WM_BUTTON;
class WM_IMAGE;
class WM_STYLE_SET;
class WM_TEXT_EDIT;

// ---- Types -------------------------------------------------------------------------------------

class WM_COLOUR_SELECT : public WM_DIALOG
{
public:
    // The model: three fractions (not clamped here; the colour conversion clamps them) and an
    // alpha of 0..255, which hides the dialog's own fade alpha inside this class.
    FLOAT_64 hue = 0, saturation = 0, level = 0;
    PARAMETER alpha;                // INT_S16, 0..255; the alpha slider's variable
    WM_BUTTON* ok_button = nullptr; // the pointers name children of the content
    WM_BUTTON* cancel_button = nullptr;
    WM_IMAGE* hs_image = nullptr;
    WM_IMAGE* level_image = nullptr;
    WM_IMAGE* preview_image = nullptr;
    WM_TEXT_EDIT* red_edit = nullptr;
    WM_TEXT_EDIT* green_edit = nullptr;
    WM_TEXT_EDIT* blue_edit = nullptr;
    WM_TEXT_EDIT* hue_edit = nullptr;
    WM_TEXT_EDIT* saturation_edit = nullptr;
    WM_TEXT_EDIT* level_edit = nullptr;
    WM_TEXT_EDIT* alpha_edit = nullptr;
    WM_TEXT_EDIT* hex_edit = nullptr;

    // Position (-1 centres), the label, box and slider styles, the owner's callback and data.
    WM_COLOUR_SELECT(INT_S16 px, INT_S16 py, WM_STYLE_SET& label_style, WM_STYLE_SET& box_style,
                     WM_STYLE_SET& slider_style, WM_CALLBACK action, void* data);
    // Position, an unused byte, the owner's callback and data; styles from the dialog's own.
    WM_COLOUR_SELECT(INT_S16 px, INT_S16 py, INT_U8 unused, WM_CALLBACK action, void* data);
    ~WM_COLOUR_SELECT() override;

    void setup(WM_STYLE_SET& label_style, WM_STYLE_SET& box_style, WM_STYLE_SET& slider_style,
               WM_CALLBACK action, void* data);
    void set_data(COLOUR colour);
    void get_data(COLOUR& colour);
    void refresh_display();
    // The callback of every child, called as (child, colour or id, dialog).
    static WM_MESG callback(WM_SCREEN_OBJECT* sender, void* data1, void* data2);

private:
    void set_model(COLOUR colour);
    COLOUR preview_colour();
    void draw_plane(INT_S16 s);
    void draw_level_bar(INT_S16 s);
    void draw_preview();
    void write_boxes();
    WM_MESG answer(INT_S32 id, WM_SCREEN_OBJECT* sender);
};

#endif
