// WM_MENU, a push button that owns a popup menu panel (WM_FLOATING_MENU) and opens it on a chosen
// side, flipping to the other side when it does not fit; menus can form a group that behaves
// like a menu bar.
#ifndef WM_MENU_H
#define WM_MENU_H

#include "colour.h"
#include "velk_types.h"
#include "wm_button.h"
#include "wm_dialog.h"
#include "wm_screen_object.h"

class WM_FLOATING_MENU;
class WM_STYLE_SET;

// ---- Types -------------------------------------------------------------------------------------

// The side on which the popup opens.
enum MENU_TYPE : INT_S32
{
    MENU_TYPE_BELOW = 0,
    MENU_TYPE_ABOVE = 1,
    MENU_TYPE_LEFT = 2,
    MENU_TYPE_RIGHT = 3
};

class WM_MENU : public WM_BUTTON
{
public:
    WM_FLOATING_MENU* popup = nullptr; // owned; never deleted by the modal list
    MENU_TYPE menu_type = MENU_TYPE_BELOW;
    INT_U8 popup_open = 0;
    WM_SCREEN_OBJECT* parent = nullptr;  // the menu or popup holding a submenu item
    WM_CALLBACK open_callback = nullptr; // result ignored
    void* open_data = nullptr;
    void* open_data2 = nullptr;
    INT_S16 popup_x_gap = 0, popup_y_gap = 0;
    WM_MENU* group_next = nullptr;
    WM_MENU* group_prev = nullptr;

    static int menu_mode; // 0 keep, 1 open on press, 2 open on hover
    static EFFECT_INFO default_menu_effect_info;

    WM_MENU(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, const char* text, MENU_TYPE type,
            WM_STYLE_SET& button_style, WM_STYLE_SET& popup_style, WM_STYLE_SET* item_style,
            WM_STYLE_SET* alternate_item_style, WM_STYLE_SET* separator_style,
            WM_STYLE_SET* scroll_up_style, WM_STYLE_SET* scroll_down_style, EFFECT_INFO* effects,
            WM_STYLE_SET* submenu_style);
    WM_MENU(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, COLOUR background, COLOUR text_col,
            COLOUR highlight, COLOUR highlight_text, const char* text, INT_U8 is_visible,
            MENU_TYPE type, EFFECT_INFO* effects);
    ~WM_MENU() override;

    void setup(MENU_TYPE type, WM_STYLE_SET& popup_style, WM_STYLE_SET* item_style,
               WM_STYLE_SET* alternate_item_style, WM_STYLE_SET* separator_style,
               WM_STYLE_SET* scroll_up_style, WM_STYLE_SET* scroll_down_style, EFFECT_INFO* effects,
               WM_STYLE_SET* submenu_style);

    // ---- Virtual operations ----
    void hide(INT_U8 modals, INT_U8 with_children) override;
    WM_MESG monitor() override;
    WM_MESG update(INT_U8 modal_pass) override;
    void move(INT_S16 nx, INT_S16 ny) override;
    void resize(INT_S16 w, INT_S16 h, INT_U8 with_children) override;
    void set_area(INT_S16 new_area) override;
    void draw_object() override;
    void set_hotkey(INT_U32 key_code) override;

    // ---- Other operations ----
    void position_popup();
    static WM_MESG menu_callback(WM_SCREEN_OBJECT* object, void* data, void* data2);
    void add_to_group(WM_MENU* other);
    WM_MENU* remove_from_group();
    WM_MENU* find_group_member_at_pos(INT_S16 px, INT_S16 py);

private:
    void open_popup();
    void take_popup_back();
};

#endif
