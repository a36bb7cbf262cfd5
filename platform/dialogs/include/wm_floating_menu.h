// WM_FLOATING_MENU, the popup panel of a menu: items in a one-column grid inside a dialog, sized
// to its widest item and kept inside the popup area, scrolling with "^" and "v" rows, driven by
// the pointer, Escape, Return, the navigation keys and type-ahead.
#ifndef WM_FLOATING_MENU_H
#define WM_FLOATING_MENU_H

#include "velk_types.h"
#include "wm_dialog.h"
#include "wm_screen_object.h"
#include "wm_style_set.h"

class WM_BUTTON;
class WM_GRID;
class WM_MENU;

// ---- Constants ---------------------------------------------------------------------------------

enum
{
    WM_FLOATING_MENU_TYPE_SZ = 8,      // bytes of the type-ahead buffer
    WM_FLOATING_MENU_TYPE_MAX = 5,     // characters kept in it
    WM_FLOATING_MENU_TYPE_GAP_MS = 400 // a longer pause starts a new search
};

// ---- Types -------------------------------------------------------------------------------------

class WM_FLOATING_MENU : public WM_DIALOG
{
public:
    WM_GRID* grid = nullptr;
    INT_S16 item_count = 0;
    INT_S16 parity = 0;
    INT_S16 first_visible = 0;
    INT_S32 hidden_height = 0;
    INT_S16 last_visible = 0;
    INT_S16 min_width = 0;
    WM_STYLE_SET grid_style;
    WM_STYLE_SET* alternate_item_style = nullptr; // not owned
    WM_STYLE_SET* separator_style = nullptr;      // owned copies
    WM_STYLE_SET* scroll_up_style = nullptr;
    WM_STYLE_SET* scroll_down_style = nullptr;
    INT_U8 mouse_was_down = 0, escape_was_down = 0, return_was_down = 0;
    INT_U8 ignore_mouse = 1;
    INT_U8 was_visible = 0;
    INT_U8 draggable = 0;
    INT_U8 finished = 0;
    WM_SCREEN_OBJECT* top_hidden_item = nullptr;
    WM_SCREEN_OBJECT* bottom_hidden_item = nullptr;
    WM_BUTTON* scroll_up_button = nullptr; // owned
    WM_BUTTON* scroll_down_button = nullptr;
    INT_S16 top_hidden_row = 0, bottom_hidden_row = 0;
    WM_MENU* owner_menu = nullptr;
    INT_U32 hotkey = 0xFFFFFFFFu;
    INT_U8 ignore_hotkey = 1;
    // The Return that opened the popup from its menu's focus is not a choice in it.
    INT_U8 ignore_return = 1;
    INT_U32 type_time = 0;
    char type_buffer[WM_FLOATING_MENU_TYPE_SZ] = {0};
    WM_STYLE_SET* submenu_style = nullptr; // owned copy

    static WM_FLOATING_MENU* active_menu;
    static EFFECT_INFO default_floating_menu_effect_info;

    WM_FLOATING_MENU(INT_S16 px, INT_S16 py, const char* title_text, WM_STYLE_SET& dialog_style,
                     WM_STYLE_SET& title_style, WM_STYLE_SET& item_style,
                     WM_STYLE_SET* alternate_style, INT_U8 can_be_dragged, INT_U8 is_not_owned,
                     WM_STYLE_SET* separator, WM_STYLE_SET* scroll_up, WM_STYLE_SET* scroll_down,
                     EFFECT_INFO* effects, WM_STYLE_SET* submenu);
    ~WM_FLOATING_MENU() override;

    // ---- Virtual operations ----
    void hide(INT_U8 modals, INT_U8 with_children) override;
    WM_MESG monitor() override;
    void resize(INT_S16 w, INT_S16 h, INT_U8 with_children) override;
    void set_title(const char* text) override;
    INT_U8 is_focal_object_in_visible_item() override;

    // ---- Rows ----
    WM_BUTTON* add_button(const char* text, WM_CALLBACK action, void* data, void* data2,
                          INT_U8 separator_before);
    WM_MENU* add_menu(const char* text, INT_U8 separator_before, INT_U8 right_arrow,
                      WM_STYLE_SET* style_a, WM_STYLE_SET* style_b);
    WM_SCREEN_OBJECT* add_seperator();
    void clear();

    // ---- Queries and other operations ----
    WM_BUTTON* get_button(INT_S16 row);
    WM_MENU* get_menu(INT_S16 row);
    INT_U8 is_in_menu(INT_S16 px, INT_S16 py);
    void hide_with_popup_children();
    void set_childrens_allowed_focus(INT_U8 on);
    void reset();
    void hide_linked_popup(INT_U8 recurse);
    void close_linked_popup(INT_U8 recurse);
    void clear_scrolling_buttons();
    void check_for_scrolling_buttons();
    void calc_new_size();
    static WM_MESG scrolling_callback(WM_SCREEN_OBJECT* object, void* data, void* data2);
    INT_S16 get_horizontal_frame();

private:
    WM_SCREEN_OBJECT* row_object(INT_S16 row);
    void chosen_item_steps();
    void close_popup();
    // The focus, when it was in the popup or nowhere, goes back to the menu that opened it, when
    // that menu takes the focus.
    void return_focus_to_menu();
    // The steps of monitor.
    void take_navigation_keys();
    INT_S32 key_target(INT_S32 key, INT_S16 r) const;
    WM_MESG monitor_as_dialog();
    void follow_scroll();
    void take_pointer_release(INT_S16 mx, INT_S16 my);
    void type_ahead(char c);
    void scroll_to_hidden(INT_U8 up);
    void end_linked_popup(INT_U8 recurse, INT_U8 closing);
};

#endif
