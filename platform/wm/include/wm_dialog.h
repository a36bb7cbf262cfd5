// WM_DIALOG, the movable window inside the window: a body drawn from a style set or a skin, an
// optional title label, a content container, dragging, translucency, and the opening and closing
// effects (fades and slides) described by EFFECT_INFO.
#ifndef WM_DIALOG_H
#define WM_DIALOG_H

#include "colour.h"
#include "image.h"
#include "image_box.h"
#include "velk_types.h"
#include "wm_page_manager.h"
#include "wm_screen_object.h"
#include "wm_style_set.h"

class FOLDER;
class WM_SCRIPT;

// Effect flags of EFFECT_INFO::flags.
enum : INT_U16
{
    EFFECT_FADE_IN = 0x0001,   // a fade up from invisible is animated (else it jumps)
    EFFECT_FADE_OUT = 0x0002,  // a fade down to invisible is animated
    EFFECT_FADE_DOWN = 0x0004, // a fade down to a lower visible opacity is animated
    EFFECT_FADE_UP = 0x0008,   // a fade up from a visible opacity is animated
    EFFECT_SLIDE_IN = 0x0010,  // opening slides in
    EFFECT_SLIDE_OUT = 0x0020, // closing slides out
    EFFECT_FROM_TOP = 0x0040,
    EFFECT_FROM_LEFT = 0x0080,
    EFFECT_FROM_BOTTOM = 0x0100,
    EFFECT_FROM_RIGHT = 0x0200,
    EFFECT_FROM_WINDOW_EDGE = 0x0400, // the off-place point lies just outside the window
    EFFECT_FROM_AREA_EDGE = 0x0800    // ... just outside the page manager's current area
};

// A dialog's effect settings, copied by value.
struct EFFECT_INFO
{
    INT_U16 flags;
    INT_U32 open_delay;    // ms: slides and fades from or to invisible
    INT_U32 display_delay; // ms: fades between two visible opacities
    INT_U8 dragging_alpha; // opacity while dragged
};

class WM_DIALOG : public WM_SCREEN_OBJECT, public WM_DIALOG_CLOSING
{
public:
    INT_U8 dragging = 0;
    INT_U8 close_on_outside_press = 0;
    WM_STYLE_SET dialog_style_set;
    WM_STYLE_SET title_style_set;
    WM_STYLE_SET object_style_set;
    WM_SCRIPT* title = nullptr; // a child; null without a title
    INT_S16 drag_dx = 0, drag_dy = 0;
    INT_S16 outline_x = 0, outline_y = 0;
    WM_MANAGER* content = nullptr; // a child
    INT_U8 can_drag = 1;
    INT_U8 button_was_down = 0;
    INT_U8 animate_next_update = 1;
    INT_U8 eat_key_on_hide = 0;
    INT_S16 no_drag_x1 = -1, no_drag_y1 = -1, no_drag_x2 = -1, no_drag_y2 = -1;
    IMAGE_BOX skin;
    EFFECT_INFO effect_info;
    // Animation state.
    INT_S32 effect_duration = 0;
    INT_U32 effect_start_ms = 0; // 0: not started
    INT_U8 delete_when_closed = 0;
    INT_U8 skip_effects = 0;
    INT_U8 alpha = 0;
    INT_U8 from_alpha = 0, to_alpha = 255;
    IMAGE alpha_image;
    INT_S16 slide_from_x = 0, slide_from_y = 0, slide_to_x = 0, slide_to_y = 0;
    INT_U8 opening = 1;

    // Class-wide defaults, set by the installer's skin and the page layout runtime.
    static WM_STYLE_SET default_dialog_style_set;
    static WM_STYLE_SET default_title_style_set;
    static WM_STYLE_SET default_object_style_set;
    static INT_U8 style_sets_initialized;
    static EFFECT_INFO default_dialog_effect_info;
    static INT_S16 default_positioning_x1, default_positioning_y1;
    static INT_S16 default_positioning_x2, default_positioning_y2;
    static INT_U8 default_can_drag;
    static INT_U8 drag_contents; // 1: live drag; 0: an outline follows the pointer
    static INT_U8 darken_background;
    static INT_U8 grey_background;
    static WM_DIALOG* active_dialog; // the dialog whose content is being monitored

    // The window whose whole picture is to be drawn afresh before this frame's regions: a box
    // that dims the page is about to be drawn for the first time over another that has dimmed it
    // already, and dimming the picture as it stands would darken the page twice. -1: none.
    static INT_S16 window_to_redraw_whole();

    static void init_style_sets();
    static void set_default_dialog_style_set(WM_STYLE_SET& style);
    static void set_default_title_style_set(WM_STYLE_SET& style);
    static void set_default_object_style_set(WM_STYLE_SET& style);
    static void get_default_dialog_style_set(WM_STYLE_SET& style);
    static void get_default_title_style_set(WM_STYLE_SET& style);
    static void get_default_object_style_set(WM_STYLE_SET& style);

    // Null style sets and effects take the class-wide defaults; a position of -1 centres.
    WM_DIALOG(INT_S16 px, INT_S16 py, INT_S16 w, INT_S16 h, const char* title_text,
              WM_STYLE_SET* dialog_style = nullptr, WM_STYLE_SET* title_style = nullptr,
              WM_STYLE_SET* object_style = nullptr, EFFECT_INFO* effects = nullptr);
    // The defaults with the visible colours replacing, in order: dialog background and text,
    // title background and text, object background, text, highlight and highlight text.
    WM_DIALOG(INT_S16 px, INT_S16 py, INT_S16 w, INT_S16 h, const char* title_text,
              COLOUR dialog_bg, COLOUR dialog_fg, COLOUR title_bg, COLOUR title_fg,
              COLOUR object_bg, COLOUR object_fg, COLOUR object_highlight,
              COLOUR object_highlight_text, INT_U8 is_visible, EFFECT_INFO* effects);
    ~WM_DIALOG() override;

    void setup(INT_S16 px, INT_S16 py, INT_S16 w, INT_S16 h, const char* title_text,
               EFFECT_INFO* effects);

    // ---- Screen-object operations ----
    void hide(INT_U8 modals, INT_U8 with_children) override;
    WM_MESG monitor() override;
    WM_MESG update(INT_U8 modal_pass) override;
    void move(INT_S16 nx, INT_S16 ny) override;
    void resize(INT_S16 w, INT_S16 h, INT_U8 with_children) override;
    void add_object(WM_SCREEN_OBJECT* obj, INT_U8 relative) override;
    void remove_object(WM_SCREEN_OBJECT* obj, INT_U8 delete_it, INT_U8 make_relative) override;
    INT_U8 can_have_focus() override;
    INT_S16 get_x() override;
    INT_S16 get_y() override;
    INT_S16 get_width() override;
    INT_S16 get_height() override;
    void check_for_redraw() override;
    void draw_object() override;
    virtual INT_U8 is_in_title_bar(INT_S16 px, INT_S16 py);
    virtual void set_title(const char* text);
    virtual const char* get_title();
    // The floating menu answers whether the focal object is in one of its visible item rows; a
    // plain dialog is never asked.
    virtual INT_U8 is_focal_object_in_visible_item();

    // ---- Layout, skin and drag helpers ----
    INT_S16 get_title_height();
    INT_U8 set_images(const char* path, const char* base_name, WM_STYLE_SET* style);
    INT_U8 set_images(FOLDER& folder, const char* base_name, WM_STYLE_SET* style);
    void clear_images();
    INT_U8 is_graphical() const;
    void draw_xor_outline(INT_S16 px, INT_S16 py);
    void draw_title();
    INT_U8 in_drag_area(INT_S16 px, INT_S16 py);

    // ---- Effects ----
    void start_fade(INT_U8 target);
    void start_animation(INT_U8 is_opening);
    void close(INT_U8 delete_after);
    // "Flags: 0x%04X, Open Delay: %d, Displaying Delay %d, Alpha 0x%02X"; static buffer.
    static const char* get_effect_desc(EFFECT_INFO* info);

    void close_from_page_manager(INT_U8 skip) override;

private:
    // Places the title and the content inside the body at the dialog's current position.
    void layout_children();
    INT_S16 content_top_part();
    bool slide_running();
    bool fade_running() const;
    void off_place_point(INT_S16& px, INT_S16& py);
    void window_or_area(INT_S16& ax, INT_S16& ay, INT_S16& aw, INT_S16& ah, bool area_edge);
    bool closed_or_closing();
    void close_from_content();
};

#endif
