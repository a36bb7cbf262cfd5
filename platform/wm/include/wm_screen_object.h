// WM_SCREEN_OBJECT, the base of everything shown in the window: an absolute rectangle with owned
// children, the modal list, keyboard focus, the redraw regions flushed once per frame, shading,
// and the messages (WM_MESG) through which objects report to the page manager.
#ifndef WM_SCREEN_OBJECT_H
#define WM_SCREEN_OBJECT_H

#include "colour.h"
#include "image.h"
#include "input.h"
#include "llist.h"
#include "velk_types.h"
#include "wm_shading.h"

class WM_PAGE_MANAGER;
class WM_SCREEN_OBJECT;
class WM_PTM_OBJECT_INFO;
class SOUND_BUFFER;
class IMAGE_CACHE;

// What callbacks, update, monitor and page monitor functions answer. The page manager's frame acts
// on 3 to 36; other values pass through it unchanged.
typedef INT_S32 WM_MESG;
enum : INT_S32
{
    WM_MESG_EXIT = -1,
    WM_MESG_NONE = 0,
    WM_MESG_HANDLED = 1,
    WM_MESG_CLOSE = 2,
    WM_MESG_CLOSE_MODAL_DIALOGS = 3,
    WM_MESG_DELETE_MODAL = 4,
    WM_MESG_REBUILD_PAGE = 5,
    WM_MESG_REBUILD_ALL_PAGES = 6,
    WM_MESG_REBUILD_PAGE_CLEAR_MODALS = 7,
    WM_MESG_REBUILD_ALL_CLEAR_MODALS = 8,
    WM_MESG_CLEAR_MODALS = 9,
    WM_MESG_GO_TO_PAGE = 10,
    WM_MESG_MIX_TO_PAGE = 11,
    WM_MESG_FADE_IN_PAGE = 12,
    WM_MESG_GREYFADE_IN_PAGE = 13,
    WM_MESG_FADE_OUT_IN_PAGE = 14,
    WM_MESG_GREYFADE_OUT_IN_PAGE = 15,
    WM_MESG_FADE_OUT_PAGE = 16,
    WM_MESG_GREYFADE_OUT_PAGE = 17,
    WM_MESG_SLIDE_OVER_RANDOM = 18,
    WM_MESG_SLIDE_OVER_LEFT = 19,
    WM_MESG_SLIDE_OVER_RIGHT = 20,
    WM_MESG_SLIDE_OVER_UP = 21,
    WM_MESG_SLIDE_OVER_DOWN = 22,
    WM_MESG_SLIDE_OFF_RANDOM = 23,
    WM_MESG_SLIDE_OFF_LEFT = 24,
    WM_MESG_SLIDE_OFF_RIGHT = 25,
    WM_MESG_SLIDE_OFF_UP = 26,
    WM_MESG_SLIDE_OFF_DOWN = 27,
    WM_MESG_SLIDE_PUSH_RANDOM = 28,
    WM_MESG_SLIDE_PUSH_LEFT = 29,
    WM_MESG_SLIDE_PUSH_RIGHT = 30,
    WM_MESG_SLIDE_PUSH_UP = 31,
    WM_MESG_SLIDE_PUSH_DOWN = 32,
    WM_MESG_CLOSE_REBUILD_PAGE = 33,
    WM_MESG_REBUILD_PAGE_CLOSE_DIALOGS = 34,
    WM_MESG_CLOSE_REBUILD_ALL = 35,
    WM_MESG_REBUILD_ALL_CLOSE_DIALOGS = 36
};

// One bit per class in WM_SCREEN_OBJECT::object_type; a derived class adds its bit to its base's.
enum : INT_U64
{
    WM_OBJECT_TYPE_MANAGER = 0x1,
    WM_OBJECT_TYPE_BUTTON = 0x2,
    WM_OBJECT_TYPE_MENU = 0x4,
    WM_OBJECT_TYPE_IMAGE = 0x8,
    WM_OBJECT_TYPE_SCRIPT = 0x10,
    WM_OBJECT_TYPE_DIALOG = 0x20,
    WM_OBJECT_TYPE_ABOUT = 0x40,
    WM_OBJECT_TYPE_SCROLLBAR = 0x80,
    WM_OBJECT_TYPE_NUMPAD = 0x100,
    WM_OBJECT_TYPE_FILE_SELECT = 0x200,
    WM_OBJECT_TYPE_COLOUR_SELECT = 0x400,
    WM_OBJECT_TYPE_FLAGS_SELECT = 0x800,
    WM_OBJECT_TYPE_GRID = 0x1000,
    WM_OBJECT_TYPE_LIST_BOX = 0x2000,
    WM_OBJECT_TYPE_CONFIRM = 0x4000,
    WM_OBJECT_TYPE_TEXT_EDIT = 0x8000,
    WM_OBJECT_TYPE_TEXT_WIN = 0x10000,
    WM_OBJECT_TYPE_PROGRESS_BAR = 0x20000,
    WM_OBJECT_TYPE_PROGRESS_BAR_DIALOG = 0x40000,
    WM_OBJECT_TYPE_ANIMATION = 0x80000,
    WM_OBJECT_TYPE_TICKER = 0x100000,
    WM_OBJECT_TYPE_VIDIPRINTER = 0x200000,
    WM_OBJECT_TYPE_FLOATING_MENU = 0x400000,
    WM_OBJECT_TYPE_KEYBOARD = 0x800000,
    WM_OBJECT_TYPE_KEYBOARD_DIALOG = 0x1000000,
    WM_OBJECT_TYPE_RANGE_SELECTOR = 0x2000000,
    WM_OBJECT_TYPE_TEXT_EDIT_DIALOG = 0x4000000,
    WM_OBJECT_TYPE_CHECK_BOX = 0x8000000,
    // Only a page-layout record type; a typing label object carries WM_OBJECT_TYPE_SCRIPT.
    WM_OBJECT_TYPE_TYPING_SCRIPT = 0x20000000
};

typedef WM_MESG (*WM_CALLBACK)(WM_SCREEN_OBJECT* object, void* user_data, void* user_data2);
typedef void (*WM_FOCUS_CALLBACK)(WM_SCREEN_OBJECT* object, void* focus_data);
typedef void (*WM_OBJECT_CALLBACK)(WM_SCREEN_OBJECT* object, void* data);

// One recorded redraw rectangle, inclusive corners; an edge of -1 means "not set".
struct WM_UPDATE_REGION
{
    INT_S16 y1, x1, x2, y2;
};

class WM_SCREEN_OBJECT
{
public:
    INT_S16 x = 0, y = 0; // absolute window coordinates of the top-left corner
    INT_S16 width = 0, height = 0;
    INT_U8 activated = 0;  // the widget's "active" look
    INT_U8 visible;        // shown; takes part in update, monitor, hit tests and drawing
    INT_U8 draw_requested; // a redraw was asked for and not done yet
    INT_U8 drawn = 0;      // drawn at least once since last hidden
    INT_U8 not_owned = 0;  // a parent or the modal list that drops it hides it instead
    COLOUR shading_base_colour = COLOUR_INVISIBLE;
    PTRLLIST children;     // owned, first drawn first
    INT_U8 fixed_size = 0; // resize is ignored
    INT_S16 area = -1;     // -1 none; 0.. page-manager area; -2 and below modal above (-area-2)
    INT_U64 object_type = 0;
    SCROBJ_SHADING_TYPE shading_type = SCROBJ_SHADING_DEFAULT;
    WM_CALLBACK callback;
    WM_CALLBACK right_click_callback = nullptr;
    int right_click_mode = 2; // 0 call on press, 1 on release, 2 on both
    void* user_data;
    void* user_data2;
    void* right_click_data = nullptr;
    void* right_click_data2 = nullptr;
    INT_U8 return_key_down = 0; // Return held in the previous monitor pass
    WM_PTM_OBJECT_INFO* layout_record = nullptr;
    WM_FOCUS_CALLBACK focus_callback = nullptr;
    void* focus_data = nullptr;
    INT_U8 allow_focus = 0;

    WM_SCREEN_OBJECT(INT_U8 visible = 1, WM_CALLBACK callback = nullptr, void* user_data = nullptr,
                     void* user_data2 = nullptr);
    virtual ~WM_SCREEN_OBJECT();
    WM_SCREEN_OBJECT(const WM_SCREEN_OBJECT&) = delete;
    WM_SCREEN_OBJECT& operator=(const WM_SCREEN_OBJECT&) = delete;

    // ---- Virtual operations, in slot order ----
    virtual void request_draw(INT_U8 children);
    virtual void hide(INT_U8 modals, INT_U8 children);
    virtual WM_MESG monitor();
    virtual WM_MESG update(INT_U8 modal_pass);
    virtual INT_U8 is_in_it(INT_S16 px, INT_S16 py);
    virtual INT_U8 is_in_me(INT_S16 px, INT_S16 py);
    virtual INT_U8 is_in_child(INT_S16 px, INT_S16 py);
    virtual WM_SCREEN_OBJECT* find_object_at_pos(INT_S16 px, INT_S16 py);
    virtual void move(INT_S16 nx, INT_S16 ny);
    virtual void resize(INT_S16 w, INT_S16 h, INT_U8 children);
    virtual void set_area(INT_S16 area);
    virtual void add_object(WM_SCREEN_OBJECT* obj, INT_U8 relative);
    virtual void remove_object(WM_SCREEN_OBJECT* obj, INT_U8 delete_it, INT_U8 make_relative);
    virtual INT_U8 can_have_focus();
    virtual void take_focus();
    virtual void set_activated(INT_U8 activated);
    virtual INT_S16 get_x();
    virtual INT_S16 get_y();
    virtual INT_S16 get_width();
    virtual INT_S16 get_height();
    virtual void check_for_redraw();
    virtual void check_modal_redraw();
    virtual void draw_object();
    // True when this object, holding the focus, answers Return itself (a push button, a text
    // box); otherwise Return goes to the default object of its page or box.
    virtual INT_U8 answers_return_key();
    // True for the object that takes the focus when its box opens or the focus is lost: the box's
    // default button, or a text box, so that typing goes to it.
    virtual INT_U8 takes_focus_first();

    // ---- Tree and modal list ----
    void add_modal_object(WM_SCREEN_OBJECT* obj, INT_U8 relative);
    void remove_modal_object(WM_SCREEN_OBJECT* obj, INT_U8 delete_it, INT_U8 make_relative);
    // The second flag has no effect.
    void clear_objects(INT_U8 modals, INT_U8 second, INT_U8 children);
    WM_SCREEN_OBJECT* get_screen_object(INT_S16 index);
    INT_U8 is_modal_object();
    static INT_S16 get_active_modal_object_count();
    static INT_S16 get_active_modal_object_area();
    // The topmost visible modal object whose type has every bit of the mask (0: any).
    static WM_SCREEN_OBJECT* get_active_modal_object(INT_U64 mask);

    // ---- Redraw regions and immediate drawing ----
    static void add_update_region(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2);
    void mark_redraw_area();
    void mark_redraw_subarea(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2);
    void mark_entire_redraw_area();
    static INT_U8 is_update_region_valid();
    INT_U8 is_in_redraw_area();
    static void force_draw_object(WM_SCREEN_OBJECT* obj);
    static void force_screen_redraw(INT_S16 window);
    static void draw_arrow(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, COLOUR colour,
                           SCROBJ_ARROW_TYPE type, INT_S16 x_margin, INT_S16 y_margin);

    // ---- Shading ----
    // Thickness of a style (1: the system default style); 0 for styles outside 2..9.
    static INT_S16 get_shading_type_size(SCROBJ_SHADING_TYPE type);
    // The same with 1 meaning this object's own style.
    INT_S16 get_shading_size(SCROBJ_SHADING_TYPE type);
    void get_shading_colours(COLOUR colour, COLOUR& dark, COLOUR& light);
    // Radius -1: IMAGE::calc_rounded_rect_radius of the rectangle.
    void draw_shading(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_U16 flags, COLOUR colour,
                      SCROBJ_SHADING_TYPE type, INT_S16 radius);

    // ---- Class-wide state ----
    static IMAGE* surface;                 // the image every object draws on
    static WM_PAGE_MANAGER* pm;            // set by the page manager's constructor
    static WM_SCREEN_OBJECT* focal_object; // keyboard focus
    static INT_U8 focal_object_monitored;
    // The focal object shows its focus mark: a key was pressed since the last pointer press.
    static INT_U8 focus_mark_shown;
    // Shows or hides the focus mark; a change redraws the focal object and tells its focus
    // callback.
    static void show_focus_mark(INT_U8 on);
    static WM_SCREEN_OBJECT* right_mouse_object;
    static WM_SCREEN_OBJECT* mouse_wheel_focus;
    static PTRLLIST modal_screen_objects; // last = topmost; owns them
    static WM_OBJECT_CALLBACK creation_callback;
    static void* creation_data;
    static WM_OBJECT_CALLBACK deletion_callback;
    static void* deletion_data;
    // Told of the deletion of an object that has a layout_record, so that the record stops
    // referring back to it.
    static void (*layout_record_release)(WM_SCREEN_OBJECT* object);
    static SOUND_BUFFER* action_sound;
    static INT_U32 return_key;
    static INT_U8 monitor_modals;
    static SCROBJ_SHADING_TYPE system_default_shading_type;
    static INT_U8 flashing_flags;
    static INT_U32 now_ms;
    static INT_U8 clip_update_to_area;
    static INT_U8 clip_monitor_to_area;
    static int object_effects_delay;
    // The shared image cache; the same cache as wm_image_cache ().
    static IMAGE_CACHE& image_cache;
    static COLOUR dark_shading_colour;
    static COLOUR light_shading_colour;
    static COLOUR border_colour;
    static COLOUR outline_colour;
    static COLOUR default_shading_base_colour;
    static IMAGE up_arrow_image, down_arrow_image, left_arrow_image, right_arrow_image;

    enum
    {
        UPDATE_REGIONS_MAX = 128
    };
    static WM_UPDATE_REGION update_regions[UPDATE_REGIONS_MAX];
    static INT_S16 update_regions_index; // entry being flushed; -1 outside a flush
    static INT_S16 update_regions_sz;
    static INT_S16 update_region_joining_value;
    // 0 bounding box, 1 list, 2 merge with entry 0, 3 merging list, 4 whole window, other: ignored
    static int update_region_method;
};

// The plain container: draws nothing, takes no focus, and sizes itself to window 0 while its
// stored size is 0. Every page-manager area and every dialog's content is one.
class WM_MANAGER : public WM_SCREEN_OBJECT
{
public:
    WM_MANAGER(INT_U8 visible = 1, WM_CALLBACK callback = nullptr, void* user_data = nullptr,
               void* user_data2 = nullptr);

    void resize(INT_S16 w, INT_S16 h, INT_U8 children) override;
    INT_U8 can_have_focus() override;
    INT_S16 get_width() override;
    INT_S16 get_height() override;
    void check_for_redraw() override;
    void draw_object() override;
};

#endif
