// WM_PROGRESS_BAR: a position between 0 and a maximum shown as a filled bar, horizontal or
// vertical, with a percentage or a caller's text, an optional label, skin images or drawn fills,
// a panning texture, and a draw-at-once mode for blocking work.
#ifndef WM_PROGRESS_BAR_H
#define WM_PROGRESS_BAR_H

#include "colour.h"
#include "image_box.h"
#include "velk_types.h"
#include "wm_screen_object.h"

class FOLDER;
class WM_STYLE_SET;

// ---- Constants ---------------------------------------------------------------------------------

// Progress bar flags (WM_PROGRESS_BAR::flags).
enum : INT_U8
{
    pbf_no_border = 0x01,
    pbf_dont_resize_image = 0x02,
    pbf_only_draw_bar = 0x04,
    pbf_vertical = 0x08,
    pbf_no_shading = 0x10,
    pbf_position_text_on_bar = 0x20,
    pbf_draw_alt_percentage = 0x40
};

// ---- Types -------------------------------------------------------------------------------------

class WM_PROGRESS_BAR : public WM_SCREEN_OBJECT
{
public:
    char* label = nullptr;             // owned; never for vertical bars
    char* custom_bar_string = nullptr; // owned; shown instead of the percentage
    INT_S32 max_steps = 0;
    INT_S32 pos = 0;
    COLOUR bg_colour;
    COLOUR text_colour;
    COLOUR bar_colour;
    COLOUR bar_text_colour;
    COLOUR alt_colour = COLOUR_INVISIBLE;
    COLOUR alt_text_colour;
    INT_S8 font_id = -1;
    INT_S16 font_x_sz = -1, font_y_sz = -1;
    INT_S16 left_gap = -1, right_gap = -1, top_gap = -1, bottom_gap = -1;
    INT_U8 flags = 0;
    INT_U32 last_x_step = 0, last_y_step = 0;
    INT_S16 x_rate = 0, y_rate = 0; // ms per pixel of texture pan; the sign is the direction
    INT_S16 update_rate = 300;
    SCROBJ_SHADING_TYPE bar_shading_type = SCROBJ_SHADING_DOUBLE;
    IMAGE_BOX bg_box, empty_box, full_box, alt_box;

    WM_PROGRESS_BAR(INT_S16 px, INT_S16 py, INT_S16 w, INT_S16 h, const char* label_text,
                    INT_S32 maximum, WM_STYLE_SET& style);
    WM_PROGRESS_BAR(INT_S16 px, INT_S16 py, INT_S16 w, INT_S16 h, const char* label_text,
                    INT_S32 maximum, COLOUR background, COLOUR text, COLOUR bar, INT_U8 bar_flags,
                    INT_U8 is_visible, INT_S16 left, INT_S16 right, INT_S16 top, INT_S16 bottom);
    ~WM_PROGRESS_BAR() override;

    void setup(INT_S16 px, INT_S16 py, INT_S16 w, INT_S16 h, const char* label_text,
               INT_S32 maximum, COLOUR background, COLOUR text, COLOUR bar, INT_U8 bar_flags,
               INT_S8 font, INT_S16 font_x_size, INT_S16 font_y_size, INT_S16 left, INT_S16 right,
               INT_S16 top, INT_S16 bottom);

    // ---- Virtual operations of the screen object ----
    WM_MESG update(INT_U8 modal_pass) override;
    INT_U8 can_have_focus() override;
    void draw_object() override;

    // ---- Other operations ----
    // A position outside 0 .. max_steps is ignored; the redraw happens all the same.
    void set_pos(INT_S32 position, INT_U8 immediate);
    // Null goes back to the percentage.
    void set_custom_bar_string(const char* text, INT_U8 immediate);
    INT_U8 set_images(const char* path, const char* base_name, WM_STYLE_SET* style);
    INT_U8 set_images(FOLDER& folder, const char* base_name, WM_STYLE_SET* style);
    void update_animation();
    // The texture step, then the host's events at most once a second (for blocking work).
    void update_os();
    INT_U8 is_graphical() const;
    void clear_images();
    // The two texts: "37%" and, for the empty part, "63%".
    void get_percent_texts(char* main_text, char* alt_text, INT_S32 size) const;

private:
    void redraw(INT_U8 immediate);
    // Drawing: draw_object's steps in their order.
    struct BAR_STATE;
    void draw_frame(BAR_STATE& b);
    void measure_fill(BAR_STATE& b);
    void fill_part(const BAR_STATE& b, int x1, int y1, int x2, int y2, COLOUR colour);
    void draw_horizontal_fill(BAR_STATE& b);
    void draw_vertical_fill(BAR_STATE& b);
    void draw_bar_texts(const BAR_STATE& b);
};

#endif
