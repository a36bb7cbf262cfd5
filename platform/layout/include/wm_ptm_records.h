// The records of a page tool layout: the application record with its GUI defaults, built-in style
// sets and resource lists, the resource records (fonts, images, colours, constants), and the
// nested area, page, dialog template and widget records. Each reads and writes its stream form
// (written at the newest version, read at every older one) and offers the list operations an
// editor or the manager's loaders need.
//
// A layout file is outside data: every count and length is checked against what the stream still
// holds before anything is allocated, lists hold at most WM_PTM_MAX_LIST_ENTRIES entries and
// widget records nest at most WM_PTM_MAX_OBJECT_DEPTH deep.
#ifndef WM_PTM_RECORDS_H
#define WM_PTM_RECORDS_H

#include "colour.h"
#include "data_device.h"
#include "parameter.h"
#include "velk_string.h"
#include "velk_types.h"
#include "wm_dialog.h"
#include "wm_style_set.h"

class IMAGE;
class WM_PAGE_TOOL_MANAGER;
class WM_SCREEN_OBJECT;
class WM_PTM_APP_INFO;
class WM_PTM_PAGE_INFO;
class WM_PTM_DIALOG_INFO;

enum
{
    WM_PTM_FILE_VERSION = 27,        // the version every layout is written at
    WM_PTM_PATH_SZ = 2048,           // a fixed path field, always NUL-terminated in memory
    WM_PTM_MAX_LIST_ENTRIES = 32767, // lists and arrays are walked with 16-bit signed indexes
    WM_PTM_MAX_OBJECT_DEPTH = 32,    // widget records inside widget records, read or written
    WM_PTM_NAME_SZ = 20              // buffer of a default entry name
};

// What a font and an image resource share: a name, the folder and the name of its file, and
// their stream form (name, file name, folder).
class WM_PTM_FILE_RESOURCE : public DATA_DEVICE_CLIENT
{
public:
    char* name = nullptr;      // resource name (a font's display name)
    char path[WM_PTM_PATH_SZ]; // folder of the file
    char* filename = nullptr;

    WM_PTM_FILE_RESOURCE(const WM_PTM_FILE_RESOURCE&) = delete;
    WM_PTM_FILE_RESOURCE& operator=(const WM_PTM_FILE_RESOURCE&) = delete;

    void set_name(const char* text);
    void set_filename(const char* text);

protected:
    // default_folder: the path of a new or cleared resource (a text that outlives it).
    explicit WM_PTM_FILE_RESOURCE(const char* default_folder);
    ~WM_PTM_FILE_RESOURCE() override;
    // Frees the texts; the path becomes the default folder.
    void clear_file();
    bool get_file(DATA_DEVICE& device);
    bool put_file(DATA_DEVICE& device);

private:
    const char* default_folder;
};

// A font resource: loaded into a slot of the process-wide font table.
class WM_PTM_FONT_INFO : public WM_PTM_FILE_RESOURCE
{
public:
    INT_U8 slot = 255; // font table slot, 255 = not loaded

    WM_PTM_FONT_INFO();
    ~WM_PTM_FONT_INFO() override;
    WM_PTM_FONT_INFO(const WM_PTM_FONT_INFO&) = delete;
    WM_PTM_FONT_INFO& operator=(const WM_PTM_FONT_INFO&) = delete;

    // Frees the texts and the font slot; the path becomes "$DATA/fonts".
    void clear();
    // Loads the font into the recorded slot, else into the next free one; the slot used or 255.
    INT_U8 load_font();
    bool get_from_data_device(DATA_DEVICE& device) override;
    bool put_to_data_device(DATA_DEVICE& device) override;
};

// An image resource, shared through the window manager's image cache.
class WM_PTM_IMAGE_INFO : public WM_PTM_FILE_RESOURCE
{
public:
    IMAGE* image = nullptr; // one reference of the image cache, or null

    WM_PTM_IMAGE_INFO();
    ~WM_PTM_IMAGE_INFO() override;
    WM_PTM_IMAGE_INFO(const WM_PTM_IMAGE_INFO&) = delete;
    WM_PTM_IMAGE_INFO& operator=(const WM_PTM_IMAGE_INFO&) = delete;

    // Frees the texts, releases the image; the path becomes "$DATA/images".
    void clear();
    // Opens the image at its own size (null without a file name or when it cannot be opened).
    IMAGE* load_image();
    bool get_from_data_device(DATA_DEVICE& device) override;
    bool put_to_data_device(DATA_DEVICE& device) override;
};

class WM_PTM_COLOUR_INFO : public DATA_DEVICE_CLIENT
{
public:
    char* name = nullptr;
    COLOUR colour = COLOUR_BLACK;

    WM_PTM_COLOUR_INFO() = default;
    ~WM_PTM_COLOUR_INFO() override;
    WM_PTM_COLOUR_INFO(const WM_PTM_COLOUR_INFO&) = delete;
    WM_PTM_COLOUR_INFO& operator=(const WM_PTM_COLOUR_INFO&) = delete;

    void set_name(const char* text);
    void clear();
    bool get_from_data_device(DATA_DEVICE& device) override;
    bool put_to_data_device(DATA_DEVICE& device) override;
};

class WM_PTM_CONSTANT_INFO : public DATA_DEVICE_CLIENT
{
public:
    char* name = nullptr;
    PARAMETER value{""}; // a text parameter unless the file says otherwise

    WM_PTM_CONSTANT_INFO() = default;
    ~WM_PTM_CONSTANT_INFO() override;
    WM_PTM_CONSTANT_INFO(const WM_PTM_CONSTANT_INFO&) = delete;
    WM_PTM_CONSTANT_INFO& operator=(const WM_PTM_CONSTANT_INFO&) = delete;

    void set_name(const char* text);
    void clear();
    bool get_from_data_device(DATA_DEVICE& device) override;
    bool put_to_data_device(DATA_DEVICE& device) override;
};

// One widget record, with the records of the widgets inside it.
class WM_PTM_OBJECT_INFO : public DATA_DEVICE_CLIENT
{
public:
    INT_U8 skip;       // no widget is built for this record nor its children
    INT_U64 type;      // a WM_OBJECT_TYPE_* value, 0 = the application's hook
    char* action_name; // "AID_" name of action_id
    INT_U32 action_id;
    INT_U32 user_data;
    char* callback_name; // "CID_" name of callback_id
    INT_U32 callback_id;
    INT_S16 x, y, width, height;
    WM_STYLE_SET* custom_style_set; // owned, takes precedence over style_set
    char* text;
    VELK_STRING name;
    WM_STYLE_SET* style_set; // borrowed from the style-set list
    INT_U32 spare_word;
    char* hint;
    INT_U8 enabled;
    INT_U8 trigger_mode;
    INT_S32 hotkey; // -1 = none
    INT_U8 image_trigger_mode;
    INT_U8 image_visible;
    WM_PTM_IMAGE_INFO* image; // borrowed from the image list
    INT_S16 row_height;
    INT_S16 column_count;
    char* column_ratios;
    WM_STYLE_SET* scrollbar_style_set; // borrowed from the style-set list
    INT_S16 cell_row, cell_column;
    WM_PTM_OBJECT_INFO* children; // owned array of child_count records
    INT_S32 child_count;

    // The manager whose lists the references are resolved against.
    static WM_PAGE_TOOL_MANAGER* ptm;

    WM_PTM_OBJECT_INFO();
    ~WM_PTM_OBJECT_INFO() override;
    WM_PTM_OBJECT_INFO(const WM_PTM_OBJECT_INFO&) = delete;
    WM_PTM_OBJECT_INFO& operator=(const WM_PTM_OBJECT_INFO&) = delete;
    // Records of screen objects are appended in their default state: nothing is taken over.
    void operator=(WM_SCREEN_OBJECT*) {}

    // Everything to its default except name; the children are destroyed.
    void clear();
    void create_custom_style_set();
    void delete_custom_style_set();
    void set_text(const char* value);
    void set_hint(const char* value);
    void set_grid_column_ratios(const char* value);
    // Takes over the source's content; the source is left cleared with an empty name.
    void move_from(WM_PTM_OBJECT_INFO& source);
    // A deep copy of the source (owned texts, own style set and children copied).
    void copy_from(const WM_PTM_OBJECT_INFO& source);

    // The children: replaced by count default records, one appended, one removed.
    void alloc(long count);
    INT_U8 create_new_object(INT_U64 new_type);
    INT_U8 delete_object(long index);

    // The name of the id numbered so in this subtree (skipping the ids of the given record), or
    // null; and the number of the id so named, or 0.
    const char* look_for_id(INT_U32 number, const WM_PTM_OBJECT_INFO* skip_record) const;
    INT_U32 look_for_id(const char* id_name, const WM_PTM_OBJECT_INFO* skip_record) const;
    // target receives a new text: the prefix (unless text starts with it, any case), then text in
    // upper case with every byte that is not a letter or digit as "_"; null when out of memory.
    static void set_id(char*& target, const char* text, const char* prefix);
    // Names the record's action and callback ids and gives them numbers: those of records of the
    // page (or of the dialog templates) that share the name, else the first free numbers.
    void set_ids(const char* action_text, const char* callback_text, WM_PTM_PAGE_INFO* page);
    void set_ids(const char* action_text, const char* callback_text, WM_PTM_DIALOG_INFO** templates,
                 long template_count);

    // The widget of this record (null when skipped or of no known type), not yet placed.
    WM_SCREEN_OBJECT* create(WM_CALLBACK callback);
    // Makes the record the widget's layout_record. The reference follows the record when an
    // edit moves it to another array and becomes null when the record is destroyed, so a widget
    // never points at a record that is gone.
    void bind_widget(WM_SCREEN_OBJECT* widget);

    bool get_from_data_device(DATA_DEVICE& device) override;
    bool put_to_data_device(DATA_DEVICE& device) override;

private:
    bool read_old_form(DATA_DEVICE& device, INT_U16 version, int depth);
    bool read_record(DATA_DEVICE& device, int depth);
    bool write_record(DATA_DEVICE& device, int depth);
    friend bool read_object_list(DATA_DEVICE&, WM_PTM_OBJECT_INFO*&, INT_S32&, int);
    friend bool write_object_list(DATA_DEVICE&, WM_PTM_OBJECT_INFO*, INT_S32, int);
};

class WM_PTM_PAGE_INFO : public DATA_DEVICE_CLIENT
{
public:
    INT_U32 id = 0;
    char* name = nullptr;
    WM_PTM_IMAGE_INFO* background = nullptr; // borrowed from the image list
    INT_S32 change_method = 0;               // 0 = the application's page_change_method
    VELK_STRING spare_text;
    WM_PTM_OBJECT_INFO* objects = nullptr;
    INT_S32 object_count = 0;

    WM_PTM_PAGE_INFO() = default;
    ~WM_PTM_PAGE_INFO() override;
    WM_PTM_PAGE_INFO(const WM_PTM_PAGE_INFO&) = delete;
    WM_PTM_PAGE_INFO& operator=(const WM_PTM_PAGE_INFO&) = delete;

    void set_name(const char* text);
    // Frees the objects and the name; id and spare_text stay.
    void clear();
    // A new image entry of the registered manager named "Page <id in hex>" becomes the background;
    // a null or empty name gives none.
    void set_background_from_filename(const char* file);
    void copy_objects_from(const WM_PTM_PAGE_INFO& other);
    void alloc(long count);
    INT_U8 create_new_object(INT_U64 new_type);
    INT_U8 delete_object(long index);
    // Takes over the source's content (the source keeps only plain values).
    void move_from(WM_PTM_PAGE_INFO& source);

    bool get_from_data_device(DATA_DEVICE& device) override;
    bool put_to_data_device(DATA_DEVICE& device) override;
};

class WM_PTM_AREA_INFO : public DATA_DEVICE_CLIENT
{
public:
    char* name = nullptr;
    INT_S16 x = 0, y = 0, width = 800, height = 600;
    INT_S32 spare_index = -1;
    WM_PTM_PAGE_INFO* pages = nullptr;
    INT_S32 page_count = 0;

    WM_PTM_AREA_INFO() = default;
    ~WM_PTM_AREA_INFO() override;
    WM_PTM_AREA_INFO(const WM_PTM_AREA_INFO&) = delete;
    WM_PTM_AREA_INFO& operator=(const WM_PTM_AREA_INFO&) = delete;

    void set_name(const char* text);
    void clear();
    void alloc(long count);
    INT_U8 create_new_page();
    INT_U8 delete_page(long index);
    void move_from(WM_PTM_AREA_INFO& source);

    bool get_from_data_device(DATA_DEVICE& device) override;
    bool put_to_data_device(DATA_DEVICE& device) override;
};

class WM_PTM_DIALOG_INFO : public DATA_DEVICE_CLIENT
{
public:
    char* name = nullptr;
    char* title = nullptr;
    INT_S16 x = -1, y = -1, width = 200, height = 200;
    WM_PTM_OBJECT_INFO* objects = nullptr;
    INT_S32 object_count = 0;

    WM_PTM_DIALOG_INFO() = default;
    ~WM_PTM_DIALOG_INFO() override;
    WM_PTM_DIALOG_INFO(const WM_PTM_DIALOG_INFO&) = delete;
    WM_PTM_DIALOG_INFO& operator=(const WM_PTM_DIALOG_INFO&) = delete;

    void set_name(const char* text);
    void set_title(const char* text);
    void clear();
    void alloc(long count);
    INT_U8 create_new_object(INT_U64 new_type);
    INT_U8 delete_object(long index);

    bool get_from_data_device(DATA_DEVICE& device) override;
    bool put_to_data_device(DATA_DEVICE& device) override;
};

// The root record of a layout. A layout file begins with a header, then this record:
//   1 byte   the data file's byte-order header: 0 as written; a reader that finds another value
//            swaps every value that follows
//   2 bytes  the version, WM_PTM_FILE_VERSION (27: 1B 00 as written on a little-endian machine)
//   1 byte   1 when the image cache's record follows, 0 when not
//   ...      the image cache's record, when present
// and this record opens with
//   4 bytes  the length of the name, then its bytes (length 0: no name)
//   2 + 2    width and height
//   1 + 1    full screen, fade of the first page
//   4 bytes  the page transition's time in milliseconds
//   4 bytes  the page change method
// and goes on with the colours, flags, effects and built-in style sets, the resource lists, the
// dialog templates and the areas, in the order put_to_data_device writes them.
class WM_PTM_APP_INFO : public DATA_DEVICE_CLIENT
{
public:
    char* name = nullptr;
    INT_S16 width, height;
    INT_U8 fullscreen;
    INT_U8 show_logo;
    INT_U8 spare_flag_1, spare_flag_2;
    COLOUR background_colour;
    INT_S16 object_effects_delay;
    INT_S32 system_default_shading_type;
    COLOUR dark_shading_colour;
    COLOUR light_shading_colour;
    COLOUR border_colour;
    COLOUR outline_colour;
    INT_U8 fade_first_page;
    INT_S32 transition_ms;
    INT_S32 page_change_method;
    INT_S32 menu_mode;
    EFFECT_INFO menu_effect_info;
    EFFECT_INFO list_box_effect_info;
    WM_STYLE_SET hint_style_set;
    EFFECT_INFO dialog_effect_info;
    WM_STYLE_SET dialog_style_set, title_style_set, object_style_set;
    INT_U8 grey_background;
    INT_U8 darken_background;
    INT_U8 drag_contents;
    INT_U8 default_can_drag;
    WM_PTM_AREA_INFO* areas = nullptr;
    INT_S32 area_count = 0;
    WM_STYLE_SET** style_sets = nullptr;
    INT_S32 style_set_count = 0;
    WM_PTM_FONT_INFO** fonts = nullptr;
    INT_S32 font_count = 0;
    WM_PTM_COLOUR_INFO** colours = nullptr;
    INT_S32 colour_count = 0;
    WM_PTM_IMAGE_INFO** images = nullptr;
    INT_S32 image_count = 0;
    WM_PTM_CONSTANT_INFO** constants = nullptr;
    INT_S32 constant_count = 0;
    WM_PTM_DIALOG_INFO** dialogs = nullptr;
    INT_S32 dialog_count = 0;

    WM_PTM_APP_INFO();
    ~WM_PTM_APP_INFO() override;
    WM_PTM_APP_INFO(const WM_PTM_APP_INFO&) = delete;
    WM_PTM_APP_INFO& operator=(const WM_PTM_APP_INFO&) = delete;

    void set_name(const char* text);
    // Frees the areas and every list and the name, then stores the defaults.
    void clear();
    // Destroying a style-set or image entry (one deleted, or the whole list cleared or
    // reallocated) first takes it from every page and widget record that borrows it: those are
    // then built as records that name none.
    void clear_areas();
    void clear_style_sets();
    void clear_fonts();
    void clear_colours();
    void clear_images();
    void clear_constants();
    void clear_dialogs();
    void alloc_areas(long count);
    long alloc_style_sets(long count);
    void alloc_fonts(long count);
    void alloc_colours(long count);
    void alloc_images(long count);
    void alloc_constants(long count);
    void alloc_dialogs(long count);
    INT_U8 create_new_area();
    INT_U8 create_new_style_set();
    INT_U8 create_new_font();
    INT_U8 create_new_colour();
    INT_U8 create_new_image();
    INT_U8 create_new_constant();
    INT_U8 create_new_dialog();
    INT_U8 delete_area(long index);
    INT_U8 delete_style_set(long index);
    INT_U8 delete_font(long index);
    INT_U8 delete_colour(long index);
    INT_U8 delete_image(long index);
    INT_U8 delete_constant(long index);
    INT_U8 delete_dialog(long index);
    // The style-set, font, colour, image and constant lists in name order (no name sorts as "").
    void sort_lists();
    // Exchanges the whole content with another record (lists, areas, style sets, values).
    void swap_contents(WM_PTM_APP_INFO& other);

    bool get_from_data_device(DATA_DEVICE& device) override;
    bool put_to_data_device(DATA_DEVICE& device) override;

    // The record whose lists the references of the nested records are resolved against while it
    // reads or writes itself; otherwise that of the registered manager.
    static WM_PTM_APP_INFO* current();
};

#endif
