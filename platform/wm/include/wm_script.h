// WM_SCRIPT, the text label: one line or a wrapped block of text over an optional background,
// border or skin, with an icon, a flashing look, an owner and a hover callback; and
// WM_TYPING_SCRIPT, the label that reveals its text one character at a time.
#ifndef WM_SCRIPT_H
#define WM_SCRIPT_H

#include "colour.h"
#include "image.h"
#include "image_box.h"
#include "parameter.h"
#include "velk_string.h"
#include "velk_types.h"
#include "wm_screen_object.h"

class FOLDER;
class WM_STYLE_SET;
class WM_SCRIPT;

// Bits of WM_SCRIPT::flags.
enum : INT_U32
{
    sf_indent_border = 0x1,
    sf_outstanding_border = 0x2,
    sf_left_justify_text = 0x4,
    sf_right_justify_text = 0x8,
    sf_top_align_text = 0x10,
    sf_bottom_align_text = 0x20,
    sf_darkened_background = 0x40,
    sf_hfading = 0x80,
    sf_vfading = 0x100,
    sf_use_text_colour_for_outline = 0x200,
    sf_shadow_text = 0x400,
    sf_inset_text = 0x800,
    sf_chiseled_text = 0x1000,
    sf_icon_left = 0x2000,
    sf_icon_right = 0x4000,
    sf_icon_top = 0x8000,
    sf_icon_bottom = 0x10000,
    sf_icon_attach_to_text = 0x20000,
    sf_wrap_text = 0x40000,
    sf_dont_resize_image = 0x80000,
    sf_reflect_text = 0x100000,
    sf_icon_at_edge = 0x400000,
    sf_dont_mask_click = 0x1000000
};

// Called when the pointer enters (inside 1) or leaves (0) a label; the result is ignored.
typedef WM_MESG (*WM_SCRIPT_HOVER_CALLBACK)(WM_SCRIPT* label, INT_U8 inside, void* data,
                                            void* data2);

class WM_SCRIPT : public WM_SCREEN_OBJECT
{
public:
    PARAMETER text;          // text parameter, an owned copy
    PARAMETER flashing_text; // shown while flashing; the label flashes only when not empty
    INT_U8 flashing = 0;
    COLOUR text_colour;
    COLOUR underline_colour;
    COLOUR background_colour;
    COLOUR fading_colour;        // second gradient colour
    COLOUR flashing_colour;      // background while flashing; invisible: none
    COLOUR flashing_text_colour; // text while flashing; invisible: none
    INT_U8 draw_background = 0;
    INT_S8 font_id = -1;
    INT_S16 font_x_sz = -1, font_y_sz = -1;
    INT_S16 left_gap = 0, right_gap = 0, top_gap = 0, bottom_gap = 0;
    INT_S16 x_spacing = 0, y_spacing = 0;
    INT_U32 flags = 0;
    INT_U16 shading_flags = 15;
    INT_U8 enabled = 1;                // 0: drawn chiselled, without shadow or inset
    INT_U8 flash_mask = 0x20;          // over WM_SCREEN_OBJECT::flashing_flags
    WM_SCREEN_OBJECT* owner = nullptr; // its monitor runs first
    WM_SCRIPT_HOVER_CALLBACK hover_callback = nullptr;
    void* hover_data = nullptr;
    void* hover_data2 = nullptr;
    INT_U8 mouse_inside = 0;
    IMAGE icon;
    IMAGE_BOX images;
    IMAGE_BOX flashing_images;

    // From a style set: font, colours, gaps, text flags and skin images.
    WM_SCRIPT(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, WM_STYLE_SET& style,
              const char* text);
    // Explicit look: background drawn, all gaps and spacings -1 (the border thickness).
    WM_SCRIPT(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, const char* text, INT_S8 font,
              INT_S16 font_x_size, INT_S16 font_y_size, COLOUR text_col, COLOUR background,
              INT_U8 is_visible, INT_U32 flag_word);
    // At a position, exactly as large as its text in the back buffer's font; no background.
    WM_SCRIPT(INT_S16 px, INT_S16 py, const char* text, COLOUR text_col, COLOUR background,
              INT_U8 is_visible);
    ~WM_SCRIPT() override;

    // A far corner left of (above) the near one sizes the label to its text and gaps.
    void setup(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, const char* text, INT_S8 font,
               INT_S16 font_x_size, INT_S16 font_y_size, COLOUR text_col, COLOUR background,
               INT_S16 left, INT_S16 right, INT_S16 top, INT_S16 bottom, INT_S16 x_space,
               INT_S16 y_space);

    WM_MESG monitor() override;
    WM_MESG update(INT_U8 modal_pass) override;
    INT_U8 is_in_it(INT_S16 px, INT_S16 py) override;
    INT_U8 can_have_focus() override;
    void draw_object() override;

    // Replaces the text; with fit the width grows (never shrinks) to the text's width plus 1 in
    // the back buffer's default font.
    virtual void set_string(const char* new_text, INT_U8 fit);
    // The text, or null when the text parameter holds no text.
    const char* get_string() const;

    void set_colours(COLOUR background, COLOUR text_col, COLOUR third, INT_U8 three_colour);
    INT_U8 set_images(const char* path, const char* name, WM_STYLE_SET* style);
    INT_U8 set_images(FOLDER& folder, const char* name, WM_STYLE_SET* style);
    void clear_images();
    INT_U8 is_graphical() const;

    // Layout helpers on a style set.
    static void calc_xgap_from_style_set(WM_STYLE_SET& style, INT_S16& result);
    static void calc_ygap_from_style_set(WM_STYLE_SET& style, INT_S16 thickness, INT_S16& result);
    static void get_preview_size(WM_STYLE_SET& style, const char* text, INT_S16& width,
                                 INT_S16& height);

protected:
    // Replaces the text parameter's value without any redraw or fitting.
    void store_text(const char* new_text);
    // Switches the flashing look when the blink phase asks for it.
    void update_flashing();

private:
    // The steps of draw_object.
    struct TEXT_LAYOUT;
    void draw_face(IMAGE& s);
    TEXT_LAYOUT lay_out_text(IMAGE& s) const;
    void draw_icon(IMAGE& s, TEXT_LAYOUT& text);
    void draw_text(IMAGE& s, const TEXT_LAYOUT& text);
};

// A label that types its text from its first drawing on, char_delay milliseconds per character.
// A click on it shows the whole text; the end of typing plays the action sound and calls the
// object's callback.
class WM_TYPING_SCRIPT : public WM_SCRIPT
{
public:
    VELK_STRING full_text;     // the whole text while a part of it shows
    INT_U16 reserved_word = 0; // cleared by start, used for nothing else
    INT_U16 typing_length = 0; // characters to reveal; 0: not typing
    INT_U32 start_time = 0;    // clock at which the first character shows; 0 until drawn
    INT_U32 char_delay = 20;   // 0: no typing effect
    INT_U32 newline_delay = 0; // 0: char_delay applies to newlines too
    INT_U16 start_delay = 0;

    // A label from a style set with the default delays, typing its text.
    WM_TYPING_SCRIPT(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, WM_STYLE_SET& style,
                     const char* text);
    ~WM_TYPING_SCRIPT() override;

    void start();
    void stop_typing();

    WM_MESG monitor() override;
    WM_MESG update(INT_U8 modal_pass) override;
    void draw_object() override;
    void set_string(const char* new_text, INT_U8 fit) override;

private:
    void show_all_and_finish();
    void finish();
};

#endif
