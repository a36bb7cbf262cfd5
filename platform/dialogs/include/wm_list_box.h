// WM_LIST_BOX, the drop-down list: a menu button that opens below itself, whose popup lines are
// the choices and whose face shows the selected line; a change made by the user is reported
// through its callback on the next monitor.
#ifndef WM_LIST_BOX_H
#define WM_LIST_BOX_H

#include "velk_types.h"
#include "wm_menu.h"

// ---- Types -------------------------------------------------------------------------------------

class WM_LIST_BOX : public WM_MENU
{
public:
    INT_S16 current_selection = -1;
    INT_S16 reported_selection = -1;
    INT_U8 report_change = 0;
    INT_U8 refresh = 0;
    void* current_data = nullptr;
    INT_U8 show_icon = 1;
    INT_U8 pointer_inside = 0;
    WM_CALLBACK list_callback = nullptr; // called as (box, data, data2) for a user change
    void* data = nullptr;
    void* data2 = nullptr;
    INT_S16 line_count = 0;

    static EFFECT_INFO default_list_box_effect_info;

    // Corners, an unused short, lines, selected line, button style, popup style, unused style,
    // item style, alternate item style, scroll-up and scroll-down row styles, callback, data
    // words, effect (null: the default).
    WM_LIST_BOX(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16 unused, INT_S16 lines_sz,
                char** lines, INT_S16 selected, WM_STYLE_SET& button_style,
                WM_STYLE_SET& popup_style, WM_STYLE_SET& unused_style, WM_STYLE_SET* item_style,
                WM_STYLE_SET* alternate_item_style, WM_STYLE_SET* scroll_up_style,
                WM_STYLE_SET* scroll_down_style, WM_CALLBACK action, void* action_data,
                void* action_data2, EFFECT_INFO* effects);
    // The form the grid's add_list_box builds: corners, an unused short, lines, selected line,
    // button style, unused style, popup style, unused style, item style, callback, data words,
    // alternate item style, effect (null: the default).
    WM_LIST_BOX(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16 unused, INT_S16 lines_sz,
                char** lines, INT_S16 selected, WM_STYLE_SET& button_style,
                WM_STYLE_SET& unused_style, WM_STYLE_SET& popup_style, WM_STYLE_SET& unused_style2,
                WM_STYLE_SET* item_style, WM_CALLBACK action, void* action_data, void* action_data2,
                WM_STYLE_SET* alternate_item_style, EFFECT_INFO* effects);
    // Explicit colours: corners, an unused short, lines, selected line, background, text and
    // highlight colours, visible flag, callback, data words, effect (null: the default). The
    // face is left-justified with a down arrow.
    WM_LIST_BOX(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16 unused, INT_S16 lines_sz,
                char** lines, INT_S16 selected, COLOUR background, COLOUR text_col,
                COLOUR highlight, INT_U8 is_visible, WM_CALLBACK action, void* action_data,
                void* action_data2, EFFECT_INFO* effects);
    ~WM_LIST_BOX() override;

    void setup(INT_S16 lines_sz, char** lines, INT_S16 selected);

    WM_MESG monitor() override;
    void resize(INT_S16 w, INT_S16 h, INT_U8 with_children) override;

    WM_SCREEN_OBJECT* add_line(const char* text, void* line_data, INT_U8 submenu, INT_U8 use_data,
                               INT_U8 separator_before);
    void set_current_selection(INT_S16 index, INT_U8 quiet);
    void set_selection_from_data(void* line_data, INT_U8 quiet);
    static WM_MESG list_box_selection_callback(WM_SCREEN_OBJECT* object, void* box,
                                               void* line_data);
    void update_current_selection();
    void set_readout_string(const char* text);
};

#endif
