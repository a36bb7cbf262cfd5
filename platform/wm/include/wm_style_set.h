// WM_STYLE_SET: the look of a screen object held by value (colours, font, gaps, flags, border
// style, skin images per visual state), with its ".ss" settings-file form and its stream record.
#ifndef WM_STYLE_SET_H
#define WM_STYLE_SET_H

#include "colour.h"
#include "data_device.h"
#include "velk_types.h"
#include "wm_shading.h"

class CONFIG_FILE;
class FOLDER;
class IMAGE;
class IMAGE_BOX;
class IMAGE_CACHE;

// Drawing flags (WM_STYLE_SET::ssf).
enum : INT_U32
{
    ssf_draw_border = 0x1,
    ssf_indent_border = 0x2,
    ssf_outstanding_border = 0x4,
    ssf_hfading = 0x8,
    ssf_vfading = 0x10,
    ssf_darkened_background = 0x20,
    ssf_left_justify_text = 0x40,
    ssf_right_justify_text = 0x80,
    ssf_use_text_colour_for_outline = 0x100,
    ssf_shadow_text = 0x200,
    ssf_inset_text = 0x400,
    ssf_chiseled_text = 0x800,
    ssf_disabled = 0x1000,
    ssf_icon_left = 0x2000,
    ssf_icon_right = 0x4000,
    ssf_icon_top = 0x8000,
    ssf_icon_bottom = 0x10000,
    ssf_icon_attach_to_text = 0x20000,
    ssf_wrap_text = 0x40000,
    ssf_dont_resize_image = 0x80000,
    ssf_top_align_text = 0x100000,
    ssf_bottom_align_text = 0x200000,
    ssf_reflect_text = 0x400000
};

// Extended flags (WM_STYLE_SET::ssef), each read by one kind of widget.
enum : INT_U32
{
    ssef_invert_vfading_on_press = 0x1,
    ssef_indent_when_active = 0x2,
    ssef_left_arrow = 0x4,
    ssef_right_arrow = 0x8,
    ssef_up_arrow = 0x10,
    ssef_down_arrow = 0x20,
    ssef_auto_depress = 0x40,
    ssef_auto_actiavte = 0x80,
    ssef_dont_mask_click = 0x100,
    ssef_sb_horizontal = 0x200,
    ssef_sb_with_buttons = 0x400,
    ssef_te_password = 0x800,
    ssef_grid_fix_top_row = 0x1000,
    ssef_grid_two_tone = 0x2000,
    ssef_grid_type_lines = 0x4000,
    ssef_grid_type_cells = 0x8000,
    ssef_grid_scroll_by_line = 0x10000,
    ssef_grid_no_scrollbar = 0x20000,
    ssef_grid_only_draw_used_lines = 0x40000,
    ssef_pb_only_draw_bar = 0x80000,
    ssef_pb_vertical = 0x100000,
    ssef_pb_no_shading = 0x200000,
    ssef_pb_position_text_on_bar = 0x400000,
    ssef_pb_draw_alt_percentage = 0x800000,
    ssef_fm_hide_scrolling_arrows = 0x1000000,
    ssef_grid_dont_shorten_scrollbar = 0x2000000,
    ssef_grid_dont_pad_odd_space = 0x4000000,
    ssef_grid_underline_y_spacing = 0x8000000
};

// Scaling flags (WM_STYLE_SET::sssf): each keeps one value unchanged in scale.
enum : INT_U8
{
    sssf_retain_width = 0x1,
    sssf_retain_left_border = 0x2,
    sssf_retain_right_border = 0x4,
    sssf_retain_x_font_size = 0x8,
    sssf_retain_height = 0x10,
    sssf_retain_top_border = 0x20,
    sssf_retain_bottom_border = 0x40,
    sssf_retain_y_font_size = 0x80
};

// Slots of WM_STYLE_SET::runtime_image_cache: 0 the base name itself, then one per state suffix.
enum WM_STYLE_STATE : INT_S32
{
    WM_STYLE_STATE_BASE = 0,
    WM_STYLE_STATE_UP = 1,
    WM_STYLE_STATE_DOWN = 2,
    WM_STYLE_STATE_DISABLED = 3,
    WM_STYLE_STATE_OVER = 4,
    WM_STYLE_STATE_ACTIVE_UP = 5,
    WM_STYLE_STATE_ACTIVE_DOWN = 6,
    WM_STYLE_STATE_ACTIVE_DISABLED = 7,
    WM_STYLE_STATE_ACTIVE_OVER = 8,
    WM_STYLE_STATE_HIGHLIGHTED = 9,
    WM_STYLE_STATE_OVER_HIGHLIGHTED = 10,
    WM_STYLE_STATE_ALTERNATE = 11,
    WM_STYLE_STATE_FLASHING = 12,
    WM_STYLE_STATE_DRAGGING = 13,
    WM_STYLE_STATE_BG = 14,
    WM_STYLE_STATE_EMPTY = 15,
    WM_STYLE_STATE_FULL = 16,
    WM_STYLE_STATE_BAR = 17,
    WM_STYLE_STATE_BAR_DISABLED = 18,
    WM_STYLE_STATE_BAR_OVER = 19,
    WM_STYLE_STATE_SLIDER_UP = 20,
    WM_STYLE_STATE_SLIDER_DOWN = 21,
    WM_STYLE_STATE_SLIDER_DISABLED = 22,
    WM_STYLE_STATE_SLIDER_OVER = 23,
    WM_STYLE_STATE_LESS_UP = 24,
    WM_STYLE_STATE_LESS_DOWN = 25,
    WM_STYLE_STATE_LESS_DISABLED = 26,
    WM_STYLE_STATE_LESS_OVER = 27,
    WM_STYLE_STATE_MORE_UP = 28,
    WM_STYLE_STATE_MORE_DOWN = 29,
    WM_STYLE_STATE_MORE_DISABLED = 30,
    WM_STYLE_STATE_MORE_OVER = 31
};

// Font name of a font id for the ".ss" writer, and font id of a name for the reader.
typedef const char* (*WM_STYLE_FONT_NAME_FUNCTION)(INT_S8 font_id, void* data);
typedef INT_S8 (*WM_STYLE_FONT_ID_FUNCTION)(const char* font_name, void* data);

// The window manager's shared image cache, from which every style set, dialog and label takes
// its skin images.
IMAGE_CACHE& wm_image_cache();

class WM_STYLE_SET : public DATA_DEVICE_CLIENT
{
public:
    enum
    {
        IMAGE_PATH_SZ = 2048,
        RUNTIME_CACHE_SZ = 32,
        STATE_NAME_SZ = 256, // a base name plus its longest suffix must fit
        STREAM_VERSION = 9
    };

    char image_path[IMAGE_PATH_SZ]; // folder of the skin images, a path text with a root
    SCROBJ_SHADING_TYPE shading_type;
    COLOUR fg_colour;
    COLOUR bg_colour;
    COLOUR fading_colour;
    COLOUR highlight_colour;
    COLOUR highlight_text_colour;
    COLOUR active_colour;
    COLOUR active_text_colour;
    COLOUR shading_base_colour;
    COLOUR mouse_over_colour;
    COLOUR mouse_over_text_colour;
    COLOUR flashing_colour;
    COLOUR flashing_text_colour;
    COLOUR disabled_colour;
    COLOUR disabled_text_colour;
    COLOUR underline_colour;
    INT_U8 visible;
    INT_U32 ssf;
    INT_U32 ssef;
    INT_U8 sssf;
    INT_U16 shading_flags;
    INT_S8 font_id;               // -1: the drawing image's default font
    INT_S16 font_x_sz, font_y_sz; // -1: the image's default size
    INT_S16 border_left_gap, border_right_gap, border_top_gap, border_bottom_gap; // -1: border
    INT_S16 cell_left_gap, cell_right_gap, cell_top_gap, cell_bottom_gap;         // -1: user's
    INT_S16 x_spacing, y_spacing;
    INT_S16 scrollbar_button_width;
    INT_S16 scrollbar_slider_width;
    INT_S16 grid_scrollbar_width;
    INT_S16 grid_two_tone_value;
    IMAGE_BOX* runtime_image_cache[RUNTIME_CACHE_SZ]; // owned; null where no images were found
    char* image_filename;                             // skin image base name, owned, or null
    char* name;                                       // owned, or null
    INT_U8 image_cache_loaded;
    // A reader of outside data found the skin images' folder outside the application's data
    // folders: the images come only from what the shared image cache already holds (a package's
    // own images), never from the disk, for the set itself and for a widget made with it. Copied
    // with the set; a new image folder read, or clear(), lifts it.
    INT_U8 images_refused;

    // Open flags of every state image, and whether load_runtime_image_cache loads anything.
    static INT_U8 cache_flags;
    static INT_U8 cache_ibox_data;

    WM_STYLE_SET();
    WM_STYLE_SET(const WM_STYLE_SET& other);
    ~WM_STYLE_SET() override;
    // Deep copy; the copied skin boxes share the source's images through the image cache.
    WM_STYLE_SET& operator=(const WM_STYLE_SET& other);

    // Every field to its default except name and image_filename, then clear_runtime_cache.
    void clear();
    void clear_runtime_cache();
    // A null or empty text leaves none.
    void set_image_base_string(const char* text);
    void set_name(const char* text);
    INT_U8 get_image_cache_loaded() const { return image_cache_loaded; }
    // `extra_flags` are added to cache_flags for these opens.
    void load_runtime_image_cache(INT_U8 extra_flags = 0);
    // The state images of a style set read from a stream, as get_from_data_device loads them:
    // only from the shared image cache when it holds images of the style's folder.
    void load_stream_images();
    // Whether the skin images may open from the image folder by the rule for outside data: no
    // images, or a base name that stays inside a folder that is one of the application's data
    // folders.
    bool images_in_data_folders() const;
    // Refuses the skin images: the set keeps its names (it is written back as it was read) but
    // holds no images, marked looked for, and the modules debug channel says why, after the
    // reader's name.
    void refuse_images(const char* reader);
    // A style set of a record from outside data (a package's database): read as
    // get_from_data_device reads it, but its skin images open from the disk only when
    // images_in_data_folders. Otherwise they are refused: taken from the shared image cache alone
    // when it holds the style's folder (the package's own images), else none, and said.
    bool get_confined_from_data_device(DATA_DEVICE& device, const char* reader);
    // The suffix of a state slot ("" for slot 0, "_up" ...); slot 11 answers "_alternate".
    static const char* get_state_suffix(INT_S32 slot);

    // The IMAGE_TEXT_ flags that the ssf bits ask for.
    INT_U16 get_text_drawing_flags() const;
    INT_S16 get_object_x_gap() const;
    INT_S16 get_object_y_gap() const;
    INT_S16 get_string_length(IMAGE& image, const char* text) const;
    INT_S16 get_object_width(IMAGE& image, const char* text) const;
    void scale(INT_S16 old_width, INT_S16 old_height, INT_S16 new_width, INT_S16 new_height);

    // ".ss" files: every key in order into the settings file in folder (null: the file's own
    // folder); 1 when all were written.
    INT_U8 write_to_config_file(CONFIG_FILE& file, WM_STYLE_FONT_NAME_FUNCTION font_name,
                                void* data, FOLDER* folder);
    // 1 when every required key was found.
    INT_U8 read_from_config_file(CONFIG_FILE& file, WM_STYLE_FONT_ID_FUNCTION font_id_of,
                                 void* data, FOLDER* folder);

    // The stream record, written at version 9 and read from version 0 on.
    bool get_from_data_device(DATA_DEVICE& device) override;
    bool put_to_data_device(DATA_DEVICE& device) override;
};

#endif
