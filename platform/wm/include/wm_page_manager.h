// WM_PAGE_MANAGER, the one controller of the window system: areas showing one page each, page
// records with a history per area, the window backgrounds, the per-frame loop with its WM_MESG
// actions, keyboard focus traversal and the page transitions.
#ifndef WM_PAGE_MANAGER_H
#define WM_PAGE_MANAGER_H

#include "image.h"
#include "velk_types.h"
#include "wm_screen_object.h"

class WM_PAGE_MANAGER;
class WM_PAGE_TOOL_MANAGER;

// One page: the callbacks that build, run and release it. Copied by value.
struct WM_SCREEN_INFO
{
    void (*setup)(WM_PAGE_MANAGER& pm) = nullptr; // null: the record is empty
    void (*destroy)(void*& data) = nullptr;
    WM_MESG (*monitor)() = nullptr;
    INT_U8 (*compare)(void* a, void* b) = nullptr;
    void (*objects_deleting)() = nullptr;
    void* data = nullptr;
    INT_U8 store = 0;   // 1: kept in the history when the next page comes; 0: replaced by it
    INT_U32 unique = 0; // page identity, fresh whenever the record is emptied

    // Same callbacks and unique, and the same data (or compare says so); store is not compared.
    bool operator==(const WM_SCREEN_INFO& other) const;
    // Every member 0 and a fresh unique; destroy is not called.
    void empty();
    // destroy with the data when set, then empty.
    void release();
};

// What the focus walk reads of a grid container. The grid (a screen object whose object_type has
// WM_OBJECT_TYPE_GRID) also derives from this; the walk finds it with dynamic_cast.
class WM_GRID_CELLS
{
public:
    virtual ~WM_GRID_CELLS() = default;
    virtual INT_S16 get_row_count() = 0;
    virtual INT_S16 get_row_cell_count(INT_S16 row) = 0;
    // Null for a cell outside the grid.
    virtual WM_SCREEN_OBJECT* get_object(INT_S16 column, INT_S16 row) = 0;
    virtual INT_U8 is_row_visible(INT_S16 row) = 0;
    // A grid whose cells the arrow keys walk, a list, is one Tab stop: the focal cell when the
    // focus is in it, else the cell it names. Any other grid's cells are stops of their own.
    virtual INT_U8 is_one_tab_stop() { return 0; }
    virtual WM_SCREEN_OBJECT* get_tab_stop() { return nullptr; }
};

// What close_modal_dialogs asks of a dialog: set its skip_effects and close it with deletion
// (close (1)). A dialog (WM_OBJECT_TYPE_DIALOG) also derives from this; one that does not is
// taken out of the modal list and deleted at once.
class WM_DIALOG_CLOSING
{
public:
    virtual ~WM_DIALOG_CLOSING() = default;
    virtual void close_from_page_manager(INT_U8 skip_effects) = 0;
};

class WM_AREA
{
public:
    enum
    {
        HISTORY_SZ = 20
    };

    WM_MANAGER manager; // the area's container; its area member is the index
    WM_SCREEN_INFO history[HISTORY_SZ];
    WM_SCREEN_INFO next_page; // pending page; empty when nothing is pending
    INT_S32 current = 0;      // current page in history
    INT_S32 count = 1;        // entries in use
    INT_S32 target = -1;      // history index to go to, -1 none
    INT_U8 clear_requested = 0;
    INT_U8 reload_requested = 0;
    INT_U8 rebuild_requested = 0;

    WM_AREA();
    WM_AREA(const WM_AREA&) = delete;
    WM_AREA& operator=(const WM_AREA&) = delete;

    // Deletes the page's objects, releases the history and the pending page, starts over empty.
    void clear();
};

// There is one page manager, owned by the application (the installer's global `pm`); its
// constructor points WM_SCREEN_OBJECT::pm at it and its destructor clears that pointer again.
class WM_PAGE_MANAGER
{
public:
    enum
    {
        WINDOW_COUNT = 64
    };

    WM_AREA* current_area = nullptr; // the area being processed
    IMAGE backgrounds[WINDOW_COUNT]; // what every redraw of a window starts from
    WM_AREA* areas = nullptr;
    INT_S16 area_count = 0;
    INT_S16 current_area_index = 0;
    INT_U8 fade_first_page = 0; // an area's first page fades in
    INT_U32 transition_ms = 700;
    INT_S16 injected_x = -1, injected_y = -1; // pointer injected for one frame; -1 none
    INT_U8 injected_button = 0;
    INT_S16 known_window_width = 0, known_window_height = 0;
    INT_U8 cursor = 0; // pointer shape wanted for this frame, 255 none

    static INT_S16 monitor_delay_ms;
    static INT_U8 check_screen_resize;
    static INT_U8 monitor_mouse_cursor;
    static INT_U8 busy_mouse_cursor_on_page_change;
    static INT_S16 popup_x1, popup_y1, popup_x2, popup_y2;
    static INT_S16 page_effects_x1, page_effects_y1, page_effects_x2, page_effects_y2;

    // Fewer than one area, a second page manager, or no memory for the areas end the program.
    WM_PAGE_MANAGER(INT_S16 area_count, INT_S32 keyboard_buffer_size);
    ~WM_PAGE_MANAGER();
    WM_PAGE_MANAGER(const WM_PAGE_MANAGER&) = delete;
    WM_PAGE_MANAGER& operator=(const WM_PAGE_MANAGER&) = delete;

    // Keeps the last frame as the windows' backgrounds and deletes every page and modal object.
    void shutdown();

    // ---- Backgrounds and geometry ----
    IMAGE* get_background(INT_S16 window);
    void set_background(IMAGE& image, INT_S16 x, INT_S16 y, INT_S16 window);
    static void get_popup_area(INT_S16& x1, INT_S16& y1, INT_S16& x2, INT_S16& y2);
    WM_SCREEN_OBJECT* find_object_at_pos(INT_S16 x, INT_S16 y);

    // ---- Pages ----
    void set_next_page(INT_S32 area, void (*setup)(WM_PAGE_MANAGER&), void (*destroy)(void*&),
                       void* data, WM_MESG (*monitor)(), INT_U8 store, INT_U32 unique,
                       void (*objects_deleting)());
    void change_page(INT_S32 area);
    void go_to_page(INT_S32 area);

    // ---- History (area -1: current_area_index) ----
    void set_next_page_to_history(INT_S32 index, INT_S32 area);
    void set_next_page_next_unique(INT_S32 area);
    void set_next_page_back_unique(INT_S32 area);
    void clear_history(INT_S32 area);
    void delete_page_from_history(INT_S32 index, INT_S32 area);
    void* get_page_data_from_history(INT_S32 index, INT_S32 area);
    INT_U8 is_next_unique_valid(INT_S32 area);
    INT_U8 is_back_unique_valid(INT_S32 area);
    INT_U8 is_page_data_valid(void* data);
    void show_history_debug(INT_S32 area, WM_PAGE_TOOL_MANAGER* tool_manager);

    // ---- The frame ----
    WM_MESG monitor(INT_U8 blit);
    void close_modal_dialogs(INT_U8 skip_effects);
    // The flush of the redraw regions.
    void check_for_draw();

    // ---- Keyboard focus traversal ----
    void find_focal_objects(WM_SCREEN_OBJECT* obj, INT_U8& found, WM_SCREEN_OBJECT*& first,
                            WM_SCREEN_OBJECT*& last, WM_SCREEN_OBJECT*& prev,
                            WM_SCREEN_OBJECT*& next);
    INT_U8 give_focus_to_next_object();
    INT_U8 give_focus_to_prev_object();
    INT_U8 give_focus_to_next_area();
    INT_U8 give_focus_to_prev_area();
    // The focus to the first object of the topmost box (or of the pages) that takes the focus
    // first (a default button, a text box), else to the first object that can take it; 0 when
    // there is none.
    INT_U8 give_focus_to_default_object();

    // ---- Page transitions ----
    void mix_to_page(INT_S32 area);
    void fade_in_page(INT_S32 area);
    void greyfade_in_page(INT_S32 area);
    void fade_out_in_page(INT_S32 area);
    void greyfade_out_in_page(INT_S32 area);
    void fade_out_page();
    void greyfade_out_page();
    // direction 0 random, 1 left, 2 right, 3 up, 4 down; mode 0 over, 1 off, 2 push.
    void slide_page(INT_S32 area, INT_U8 direction, INT_U8 mode);

    // Releases a record, keeping its data alive while another record of any area still holds it.
    void release_record(WM_SCREEN_INFO& record);

private:
    INT_U32 last_page_monitor_ms = 0;
    INT_S32 pointer_buttons_seen = 0; // the pointer buttons held in the last frame
    INT_S32 key_code_seen = -1;       // the key code waiting in the last frame

    WM_AREA* get_area(INT_S32 area);
    void make_current(INT_S32 area);
    void walk_window(INT_U8& found, WM_SCREEN_OBJECT*& first, WM_SCREEN_OBJECT*& last,
                     WM_SCREEN_OBJECT*& prev, WM_SCREEN_OBJECT*& next);
    void give_focus_if_none();
    void follow_input_device();
    void rebuild_area(WM_AREA& a, INT_U8 modals);
    bool is_data_shared(const WM_SCREEN_INFO& record);
    void remove_history_entry(WM_AREA& a, INT_S32 index);
    void do_action(WM_MESG result, INT_S32 responding_area);
    // The steps of a frame (monitor).
    void take_tab_key();
    bool page_monitor_delay_passed();
    WM_MESG update_areas(bool& changed);
    WM_MESG monitor_modal_area(bool pages_may_run, INT_S32& responding);
    WM_MESG monitor_areas(bool pages_may_run, INT_S32& responding);
    void rebuild_after_resize();
    void keep_focus();
    void show_pointer_shape();
};

// Runs at program end through pm_destructor: deletes action_sound, then shuts the page manager down.
void pm_shutdown();

#endif
