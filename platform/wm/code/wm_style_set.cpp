// Style sets: defaults, copying, the per-state skin boxes, text flags, gaps and rescaling; the
// ".ss" settings-file form and the versioned stream record.
#include "wm_style_set.h"

#include <cstdio>
#include <cstring>

#include "config_file.h"
#include "debug_stream.h"
#include "folder.h"
#include "font.h"
#include "image.h"
#include "image_box.h"
#include "image_cache.h"
#include "wm_screen_object.h"

// ---- Constants ---------------------------------------------------------------------------------

INT_U8 WM_STYLE_SET::cache_flags = 1;
// Switch shared by all style sets: at 0, load_runtime_image_cache returns at once.
// get_confined_from_data_device turns it off while it reads a record.
INT_U8 WM_STYLE_SET::cache_ibox_data = 1;

namespace {

// Longest text (base name or name) a stream record may carry; a longer length prefix comes from a
// damaged record. Writers refuse the same, so whatever is written can be read back.
const INT_S32 STYLE_TEXT_MAX = 65535;

// Where a ".ss" file's "$HERE" image path points when the reader is given no folder.
const char* const DEFAULT_RELATIVE_IMAGE_PATH = "$APPDATA/config";

// The position is the slot number in runtime_image_cache, so reordering the list would give images
// to the wrong state. Slot 0 has no suffix and uses the base name itself; with the base name
// "button", slot 2 looks for "button_down".
const char* const state_suffixes[WM_STYLE_SET::RUNTIME_CACHE_SZ] = {"",
                                                                    "_up",
                                                                    "_down",
                                                                    "_disabled",
                                                                    "_over",
                                                                    "_active_up",
                                                                    "_active_down",
                                                                    "_active_disabled",
                                                                    "_active_over",
                                                                    "_highlighted",
                                                                    "_over_highlighted",
                                                                    "_alternate",
                                                                    "_flashing",
                                                                    "_dragging",
                                                                    "_bg",
                                                                    "_empty",
                                                                    "_full",
                                                                    "_bar",
                                                                    "_bar_disabled",
                                                                    "_bar_over",
                                                                    "_slider_up",
                                                                    "_slider_down",
                                                                    "_slider_disabled",
                                                                    "_slider_over",
                                                                    "_less_up",
                                                                    "_less_down",
                                                                    "_less_disabled",
                                                                    "_less_over",
                                                                    "_more_up",
                                                                    "_more_down",
                                                                    "_more_disabled",
                                                                    "_more_over"};

// Ties a settings key to one bit of a flag word. The writer and the reader walk the same tables,
// so a bit added to a table is both saved and restored.
struct FLAG_KEY
{
    const char* key;
    INT_U32 bit;
};

// The flag keys in writing (and reading) order.
const FLAG_KEY ssf_keys[] = {
    {"ssf_draw_border", ssf_draw_border},
    {"ssf_indent_border", ssf_indent_border},
    {"ssf_outstanding_border", ssf_outstanding_border},
    {"ssf_hfading", ssf_hfading},
    {"ssf_vfading", ssf_vfading},
    {"ssf_darkened_background", ssf_darkened_background},
    {"ssf_left_justify_text", ssf_left_justify_text},
    {"ssf_right_justify_text", ssf_right_justify_text},
    {"ssf_top_align_text", ssf_top_align_text},
    {"ssf_bottom_align_text", ssf_bottom_align_text},
    {"ssf_use_text_colour_for_outline", ssf_use_text_colour_for_outline},
    {"ssf_shadow_text", ssf_shadow_text},
    {"ssf_inset_text", ssf_inset_text},
    {"ssf_chiseled_text", ssf_chiseled_text},
    {"ssf_disabled", ssf_disabled},
    {"ssf_icon_left", ssf_icon_left},
    {"ssf_icon_right", ssf_icon_right},
    {"ssf_icon_top", ssf_icon_top},
    {"ssf_icon_bottom", ssf_icon_bottom},
    {"ssf_icon_attach_to_text", ssf_icon_attach_to_text},
    {"ssf_wrap_text", ssf_wrap_text},
    {"ssf_dont_resize_image", ssf_dont_resize_image},
    {"ssf_reflect_text", ssf_reflect_text},
};

// Older names of ssef bits, read only; an ssef_ key read after them overrides.
const FLAG_KEY old_ssef_keys[] = {
    {"ssf_invert_vfading_on_press", ssef_invert_vfading_on_press},
    {"ssf_indent_when_active", ssef_indent_when_active},
    {"ssf_left_arrow", ssef_left_arrow},
    {"ssf_right_arrow", ssef_right_arrow},
    {"ssf_up_arrow", ssef_up_arrow},
    {"ssf_down_arrow", ssef_down_arrow},
    {"ssf_auto_depress", ssef_auto_depress},
    {"ssf_auto_actiavte", ssef_auto_actiavte},
    {"ssf_sb_horizontal", ssef_sb_horizontal},
    {"ssf_sb_with_buttons", ssef_sb_with_buttons},
    {"ssf_te_password", ssef_te_password},
    {"ssf_grid_fix_top_row", ssef_grid_fix_top_row},
    {"ssf_grid_two_tone", ssef_grid_two_tone},
    {"ssf_grid_type_lines", ssef_grid_type_lines},
    {"ssf_grid_type_cells", ssef_grid_type_cells},
};

// Read after old_ssef_keys, so where a file has both spellings of a flag, the value found here
// stays.
const FLAG_KEY ssef_keys[] = {
    {"ssef_invert_vfading_on_press", ssef_invert_vfading_on_press},
    {"ssef_indent_when_active", ssef_indent_when_active},
    {"ssef_left_arrow", ssef_left_arrow},
    {"ssef_right_arrow", ssef_right_arrow},
    {"ssef_up_arrow", ssef_up_arrow},
    {"ssef_down_arrow", ssef_down_arrow},
    {"ssef_auto_depress", ssef_auto_depress},
    {"ssef_auto_actiavte", ssef_auto_actiavte},
    {"ssef_dont_mask_click", ssef_dont_mask_click},
    {"ssef_sb_horizontal", ssef_sb_horizontal},
    {"ssef_sb_with_buttons", ssef_sb_with_buttons},
    {"ssef_te_password", ssef_te_password},
    {"ssef_grid_fix_top_row", ssef_grid_fix_top_row},
    {"ssef_grid_two_tone", ssef_grid_two_tone},
    {"ssef_grid_type_lines", ssef_grid_type_lines},
    {"ssef_grid_type_cells", ssef_grid_type_cells},
    {"ssef_grid_scroll_by_line", ssef_grid_scroll_by_line},
    {"ssef_grid_no_scrollbar", ssef_grid_no_scrollbar},
    {"ssef_grid_only_draw_used_lines", ssef_grid_only_draw_used_lines},
    {"ssef_grid_dont_shorten_scrollbar", ssef_grid_dont_shorten_scrollbar},
    {"ssef_grid_dont_pad_odd_space", ssef_grid_dont_pad_odd_space},
    {"ssef_grid_underline_y_spacing", ssef_grid_underline_y_spacing},
    {"ssef_pb_only_draw_bar", ssef_pb_only_draw_bar},
    {"ssef_pb_vertical", ssef_pb_vertical},
    {"ssef_pb_no_shading", ssef_pb_no_shading},
    {"ssef_pb_position_text_on_bar", ssef_pb_position_text_on_bar},
    {"ssef_pb_draw_alt_percentage", ssef_pb_draw_alt_percentage},
    {"ssef_fm_hide_scrolling_arrows", ssef_fm_hide_scrolling_arrows},
};

// These bits belong to sssf, which is only eight bits wide, so a new bit must fit in a byte.
const FLAG_KEY sssf_keys[] = {
    {"sssf_retain_width", sssf_retain_width},
    {"sssf_retain_left_border", sssf_retain_left_border},
    {"sssf_retain_right_border", sssf_retain_right_border},
    {"sssf_retain_x_font_size", sssf_retain_x_font_size},
    {"sssf_retain_height", sssf_retain_height},
    {"sssf_retain_top_border", sssf_retain_top_border},
    {"sssf_retain_bottom_border", sssf_retain_bottom_border},
    {"sssf_retain_y_font_size", sssf_retain_y_font_size},
};

// Null and empty text both give null, so an unset text and an empty one are the same thing to the
// rest of the class. Otherwise the caller owns the copy and must release it with delete[].
char* copy_text(const char* text)
{
    if (text == nullptr || *text == 0)
        return nullptr;
    const size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

// The destination must have room for IMAGE_PATH_SZ bytes. A longer source is cut to fit, the
// result is always terminated, and null gives an empty path. Source and destination must not
// overlap.
void copy_path(char* destination, const char* source)
{
    std::snprintf(destination, WM_STYLE_SET::IMAGE_PATH_SZ, "%s", source ? source : "");
}

// The colours in the order of the stream record, with the version each appears in.
struct COLOUR_FIELD
{
    COLOUR WM_STYLE_SET::*field;
    // A record of a lower version does not hold this colour: the reader takes no bytes for it and
    // sets it to invisible.
    INT_U32 since;
};

// The order is the byte order of the record, so it cannot change without breaking existing
// records. Versions 0 and 1 carry seven of these colours, version 5 carries twelve and version 9
// all fifteen.
const COLOUR_FIELD stream_colours[15] = {
    {&WM_STYLE_SET::fg_colour, 0},
    {&WM_STYLE_SET::bg_colour, 0},
    {&WM_STYLE_SET::fading_colour, 0},
    {&WM_STYLE_SET::highlight_colour, 0},
    {&WM_STYLE_SET::highlight_text_colour, 0},
    {&WM_STYLE_SET::active_colour, 0},
    {&WM_STYLE_SET::active_text_colour, 5},
    {&WM_STYLE_SET::shading_base_colour, 0},
    {&WM_STYLE_SET::mouse_over_colour, 2},
    {&WM_STYLE_SET::mouse_over_text_colour, 2},
    {&WM_STYLE_SET::flashing_colour, 4},
    {&WM_STYLE_SET::flashing_text_colour, 3},
    {&WM_STYLE_SET::disabled_colour, 9},
    {&WM_STYLE_SET::disabled_text_colour, 9},
    {&WM_STYLE_SET::underline_colour, 8},
};

// The sixteen 16-bit values at the end of the stream record, in order.
INT_S16 WM_STYLE_SET::*const stream_sizes[16] = {&WM_STYLE_SET::font_x_sz,
                                                 &WM_STYLE_SET::font_y_sz,
                                                 &WM_STYLE_SET::border_left_gap,
                                                 &WM_STYLE_SET::border_right_gap,
                                                 &WM_STYLE_SET::border_top_gap,
                                                 &WM_STYLE_SET::border_bottom_gap,
                                                 &WM_STYLE_SET::cell_left_gap,
                                                 &WM_STYLE_SET::cell_right_gap,
                                                 &WM_STYLE_SET::cell_top_gap,
                                                 &WM_STYLE_SET::cell_bottom_gap,
                                                 &WM_STYLE_SET::x_spacing,
                                                 &WM_STYLE_SET::y_spacing,
                                                 &WM_STYLE_SET::scrollbar_button_width,
                                                 &WM_STYLE_SET::scrollbar_slider_width,
                                                 &WM_STYLE_SET::grid_scrollbar_width,
                                                 &WM_STYLE_SET::grid_two_tone_value};

// The ".ss" keys of the fourteen required sizes after the font, in key order.
struct SIZE_KEY
{
    const char* key;
    INT_S16 WM_STYLE_SET::*field;
};

// A missing key among these ends the reading of a file with failure, while a number that does not
// parse leaves the field as it was.
const SIZE_KEY size_keys[14] = {
    {"border_left_gap", &WM_STYLE_SET::border_left_gap},
    {"border_right_gap", &WM_STYLE_SET::border_right_gap},
    {"border_top_gap", &WM_STYLE_SET::border_top_gap},
    {"border_bottom_gap", &WM_STYLE_SET::border_bottom_gap},
    {"cell_left_gap", &WM_STYLE_SET::cell_left_gap},
    {"cell_right_gap", &WM_STYLE_SET::cell_right_gap},
    {"cell_top_gap", &WM_STYLE_SET::cell_top_gap},
    {"cell_bottom_gap", &WM_STYLE_SET::cell_bottom_gap},
    {"x_spacing", &WM_STYLE_SET::x_spacing},
    {"y_spacing", &WM_STYLE_SET::y_spacing},
    {"scrollbar_button_width", &WM_STYLE_SET::scrollbar_button_width},
    {"scrollbar_slider_width", &WM_STYLE_SET::scrollbar_slider_width},
    {"grid_scrollbar_width", &WM_STYLE_SET::grid_scrollbar_width},
    {"grid_two_tone_value", &WM_STYLE_SET::grid_two_tone_value},
};

// Like SIZE_KEY, but for colours, which the file holds as text rather than as numbers.
struct COLOUR_KEY
{
    const char* key;
    COLOUR WM_STYLE_SET::*field;
};

// A file without one of these is refused.
const COLOUR_KEY required_colour_keys[6] = {
    {"fg_colour", &WM_STYLE_SET::fg_colour},
    {"bg_colour", &WM_STYLE_SET::bg_colour},
    {"fading_colour", &WM_STYLE_SET::fading_colour},
    {"highlight_colour", &WM_STYLE_SET::highlight_colour},
    {"highlight_text_colour", &WM_STYLE_SET::highlight_text_colour},
    {"active_colour", &WM_STYLE_SET::active_colour},
};

// A file may leave these out; the colour then becomes invisible instead of keeping what the set
// held before.
const COLOUR_KEY optional_colour_keys[9] = {
    {"active_text_colour", &WM_STYLE_SET::active_text_colour},
    {"shading_base_colour", &WM_STYLE_SET::shading_base_colour},
    {"mouse_over_colour", &WM_STYLE_SET::mouse_over_colour},
    {"mouse_over_text_colour", &WM_STYLE_SET::mouse_over_text_colour},
    {"flashing_colour", &WM_STYLE_SET::flashing_colour},
    {"flashing_text_colour", &WM_STYLE_SET::flashing_text_colour},
    {"disabled_colour", &WM_STYLE_SET::disabled_colour},
    {"disabled_text_colour", &WM_STYLE_SET::disabled_text_colour},
    {"underline_colour", &WM_STYLE_SET::underline_colour},
};

// Reads a length-prefixed text of a stream record: null for length 0; false for a damaged
// length or bytes that fail to arrive (the text is then null).
bool read_stream_text(DATA_DEVICE& device, char*& text)
{
    // Cleared first, so the text is null on each failing path. An old text is not released here;
    // the caller must have done that already.
    text = nullptr;
    INT_S32 length = 0;
    if (!device.read_record_length(length))
        return false;
    // Checked before the allocation, so a damaged length cannot ask for a huge block.
    if (length > STYLE_TEXT_MAX)
    {
        device.failed = true;
        return false;
    }
    if (length == 0)
        return true;
    char* bytes = new char[length + 1];
    // A short read counts as a failure: the partial text is released and the device is marked
    // failed, so the caller can simply stop.
    if (device.read_data_block(reinterpret_cast<INT_U8*>(bytes), length) != length)
    {
        delete[] bytes;
        device.failed = true;
        return false;
    }
    bytes[length] = 0;
    text = bytes;
    return true;
}

// Null and empty text are both written as length 0, which read_stream_text gives back as null.
bool write_stream_text(DATA_DEVICE& device, const char* text)
{
    const size_t length = text ? std::strlen(text) : 0;
    // Refused before the length goes out, so no prefix is left in the stream without its text.
    if (length > size_t(STYLE_TEXT_MAX))
    {
        device.failed = true;
        return false;
    }
    if (!(device << (INT_U32)length))
        return false;
    if (length == 0)
        return true;
    if (device.write_data_block(reinterpret_cast<const INT_U8*>(text), (INT_S32)length) !=
        (INT_S32)length)
    {
        device.failed = true;
        return false;
    }
    device.failed = false;
    return true;
}

// The fraction is cut off towards zero: 7 scaled by 1.5 is 10.5 and becomes 10. The step through
// 32 bits holds the product of two 16-bit values, whereas converting a double beyond the target's
// range directly is undefined.
INT_S16 to_s16(double value)
{
    return (INT_S16)(INT_S32)value;
}

// One axis of scale: the near and far gaps, the old and new sizes and the three retain bits.
void scale_axis(INT_S16& near_gap, INT_S16& far_gap, INT_S16 old_size, INT_S16 new_size,
                bool retain_size, bool keep_near, bool keep_far)
{
    // Copies are taken because near_gap is overwritten before far_gap is computed, and both
    // results need the old values. The wider type also keeps the sums from overflowing 16 bits.
    const INT_S32 a = near_gap, b = far_gap;
    // With both gaps kept there is nothing left to adjust, whatever retain_size says.
    if (keep_near && keep_far)
        return;
    // Here the space between the gaps keeps its size, so the gaps take up the whole change.
    if (retain_size)
    {
        if (keep_near)
        {
            // A gap of 0 stays 0. Otherwise the free gap takes the full difference: 10 becomes 30
            // when the size goes from 100 to 120.
            if (b != 0)
                far_gap = (INT_S16)(b + (new_size - old_size));
        }
        else if (keep_far)
        {
            // The mirror case, with the near gap taking the difference.
            if (a != 0)
                near_gap = (INT_S16)(a + (new_size - old_size));
        }
        else if (a + b != 0)
        {
            // What the new size leaves beyond the inner part is shared in the old proportion. With
            // size 100 and gaps 10 and 30, inner is 60; at size 140 the remaining 80 splits into
            // 20 and 60. The 64-bit product avoids overflow, and the test above rules out a
            // division by zero.
            const INT_S32 inner = old_size - a - b;
            near_gap = (INT_S16)((INT_S64)(new_size - inner) * a / (a + b));
            far_gap = (INT_S16)((INT_S64)(new_size - inner) * b / (a + b));
        }
        return;
    }
    // The inner part may change from here on. One gap stays fixed and the other scales with the
    // space that remains: with a kept gap of 10, a free gap of 20 and a size going from 110 to
    // 210, the free gap becomes 20 * 200 / 100 = 40.
    if (keep_near)
    {
        // A divisor of 0 (the kept gap as wide as the object) leaves the other gap alone.
        if (old_size - a != 0)
            far_gap = (INT_S16)((INT_S64)b * (new_size - a) / (old_size - a));
    }
    else if (keep_far)
    {
        if (old_size - b != 0)
            near_gap = (INT_S16)((INT_S64)a * (new_size - b) / (old_size - b));
    }
    else if (old_size != 0)
    {
        // Neither gap is kept, so both follow the plain size ratio and are rounded towards zero.
        const double ratio = (double)new_size / (double)old_size;
        near_gap = to_s16(a * ratio);
        far_gap = to_s16(b * ratio);
    }
}

} // namespace

// The one image cache that the style sets share. It is created by the first call, so it is ready
// even for sets built during static initialisation.
IMAGE_CACHE& wm_image_cache()
{
    // Never destroyed: style sets that live until the very end of the process (the dialog
    // defaults) return their images to it from their destructors.
    static IMAGE_CACHE* cache = new IMAGE_CACHE();
    return *cache;
}

// ---- Construction and copying ------------------------------------------------------------------

WM_STYLE_SET::WM_STYLE_SET()
{
    std::memset(image_path, 0, sizeof image_path);
    // The slots must be null before clear runs, because clear deletes each box that a slot points
    // to.
    for (IMAGE_BOX*& slot : runtime_image_cache)
        slot = nullptr;
    // clear leaves these two texts alone, so they have to be set to null here before a setter or
    // the destructor deletes them.
    image_filename = nullptr;
    name = nullptr;
    image_cache_loaded = 0;
    images_refused = 0;
    clear();
}

// Runs the default constructor first, since the assignment releases the old texts and boxes and
// needs valid pointers to do so.
WM_STYLE_SET::WM_STYLE_SET(const WM_STYLE_SET& other) : WM_STYLE_SET()
{
    *this = other;
}

// The set owns both texts and its image boxes; clear_runtime_cache empties the boxes before
// deleting them.
WM_STYLE_SET::~WM_STYLE_SET()
{
    delete[] name;
    delete[] image_filename;
    clear_runtime_cache();
}

WM_STYLE_SET& WM_STYLE_SET::operator=(const WM_STYLE_SET& other)
{
    // Needed for correctness, not only speed: the boxes of this set are deleted before those of
    // the other are copied, so assigning a set to itself would lose its images.
    if (&other == this)
        return *this;
    std::memcpy(image_path, other.image_path, sizeof image_path);
    // The block is copied whole, so the last byte is forced to 0 to end the path in any case.
    image_path[IMAGE_PATH_SZ - 1] = 0;
    shading_type = other.shading_type;
    fg_colour = other.fg_colour;
    bg_colour = other.bg_colour;
    fading_colour = other.fading_colour;
    highlight_colour = other.highlight_colour;
    highlight_text_colour = other.highlight_text_colour;
    active_colour = other.active_colour;
    active_text_colour = other.active_text_colour;
    shading_base_colour = other.shading_base_colour;
    mouse_over_colour = other.mouse_over_colour;
    mouse_over_text_colour = other.mouse_over_text_colour;
    flashing_colour = other.flashing_colour;
    flashing_text_colour = other.flashing_text_colour;
    disabled_colour = other.disabled_colour;
    disabled_text_colour = other.disabled_text_colour;
    underline_colour = other.underline_colour;
    visible = other.visible;
    ssf = other.ssf;
    ssef = other.ssef;
    sssf = other.sssf;
    shading_flags = other.shading_flags;
    font_id = other.font_id;
    font_x_sz = other.font_x_sz;
    font_y_sz = other.font_y_sz;
    border_left_gap = other.border_left_gap;
    border_right_gap = other.border_right_gap;
    border_top_gap = other.border_top_gap;
    border_bottom_gap = other.border_bottom_gap;
    cell_left_gap = other.cell_left_gap;
    cell_right_gap = other.cell_right_gap;
    cell_top_gap = other.cell_top_gap;
    cell_bottom_gap = other.cell_bottom_gap;
    x_spacing = other.x_spacing;
    y_spacing = other.y_spacing;
    scrollbar_button_width = other.scrollbar_button_width;
    scrollbar_slider_width = other.scrollbar_slider_width;
    grid_scrollbar_width = other.grid_scrollbar_width;
    grid_two_tone_value = other.grid_two_tone_value;
    set_image_base_string(other.image_filename);
    set_name(other.name);
    clear_runtime_cache();
    // Each box is a new one built on the same cache as its source, so two sets never own the same
    // box and each can delete its own.
    for (int slot = 0; slot < RUNTIME_CACHE_SZ; ++slot)
        if (const IMAGE_BOX* source = other.runtime_image_cache[slot])
        {
            IMAGE_BOX* box = new IMAGE_BOX(source->cache);
            *box = *source;
            runtime_image_cache[slot] = box;
        }
    // Copied last, because clear_runtime_cache above has just reset image_cache_loaded to 0.
    image_cache_loaded = other.image_cache_loaded;
    images_refused = other.images_refused;
    return *this;
}

// Puts the style values back to their defaults and drops the loaded images, but keeps the name and
// the image base name. The constructor relies on it for all fields it does not set itself.
void WM_STYLE_SET::clear()
{
    image_path[0] = 0;
    shading_type = SCROBJ_SHADING_DEFAULT;
    fg_colour = COLOUR_WHITE;
    bg_colour = COLOUR_BLACK;
    // Invisible stands for a colour that is not set.
    fading_colour = COLOUR_INVISIBLE;
    highlight_colour = COLOUR_INVISIBLE;
    highlight_text_colour = COLOUR_INVISIBLE;
    active_colour = COLOUR_INVISIBLE;
    active_text_colour = COLOUR_INVISIBLE;
    shading_base_colour = COLOUR_INVISIBLE;
    mouse_over_colour = COLOUR_INVISIBLE;
    mouse_over_text_colour = COLOUR_INVISIBLE;
    flashing_colour = COLOUR_INVISIBLE;
    flashing_text_colour = COLOUR_INVISIBLE;
    disabled_colour = COLOUR_INVISIBLE;
    disabled_text_colour = COLOUR_INVISIBLE;
    underline_colour = COLOUR_INVISIBLE;
    visible = 1;
    ssf = ssf_draw_border | ssf_outstanding_border;
    ssef = 0;
    // The same value is used when a settings file sets no scaling keys and when a stream record is
    // older than version 7.
    sssf = 0xEE;
    shading_flags = 0xFF;
    font_id = -1;
    font_x_sz = font_y_sz = -1;
    // A border gap of -1 means that the thickness of the shading is used instead; get_object_x_gap
    // and get_object_y_gap make that replacement.
    border_left_gap = border_right_gap = border_top_gap = border_bottom_gap = -1;
    cell_left_gap = cell_right_gap = cell_top_gap = cell_bottom_gap = -1;
    x_spacing = y_spacing = 1;
    scrollbar_button_width = 15;
    scrollbar_slider_width = 10;
    grid_scrollbar_width = 15;
    grid_two_tone_value = 20;
    images_refused = 0;
    clear_runtime_cache();
}

// Leaves images_refused as it is, so a refusal outlasts a reload of the images. The loaded flag
// goes back to 0 even if no slot held a box.
void WM_STYLE_SET::clear_runtime_cache()
{
    for (IMAGE_BOX*& slot : runtime_image_cache)
        if (slot)
        {
            slot->clear_images();
            delete slot;
            slot = nullptr;
        }
    image_cache_loaded = 0;
}

// Null or empty text removes the base name, after which load_runtime_image_cache does nothing.
// Boxes already loaded stay until the next load or clear, so a caller that changes the name must
// reload to see the new images.
void WM_STYLE_SET::set_image_base_string(const char* text)
{
    // The copy is taken first: the text may be this set's own.
    char* copy = copy_text(text);
    delete[] image_filename;
    image_filename = copy;
}

// Takes its copy before the delete for the same reason as set_image_base_string.
void WM_STYLE_SET::set_name(const char* text)
{
    char* copy = copy_text(text);
    delete[] name;
    name = copy;
}

// A slot out of range gives the empty suffix, which is also the valid answer for slot 0, so the
// result cannot be used to check a slot number.
const char* WM_STYLE_SET::get_state_suffix(INT_S32 slot)
{
    return slot >= 0 && slot < RUNTIME_CACHE_SZ ? state_suffixes[slot] : "";
}

// Fills the slots by trying the base name with the suffix of each state and keeping the boxes
// whose images turn out valid. The extra flags are added to the shared cache_flags for each
// lookup.
void WM_STYLE_SET::load_runtime_image_cache(INT_U8 extra_flags)
{
    // Returns before anything is cleared, so the boxes and the loaded flag stay as they were.
    if (image_filename == nullptr || cache_ibox_data == 0)
        return;
    clear_runtime_cache();
    // Refused images come only from what the shared cache already holds, never from the disk.
    if (images_refused)
        extra_flags = (INT_U8)(extra_flags | IMAGE_CACHE_LOOKUP_ONLY);
    // One spare box is tried for name after name. When it finds images it moves into the slot and
    // a new spare takes its place, so a box is always left over at the end.
    IMAGE_BOX* box = new IMAGE_BOX(&wm_image_cache());
    char state_name[STATE_NAME_SZ];
    for (int slot = 0; slot < RUNTIME_CACHE_SZ; ++slot)
    {
        // The alternate state has a second, shorter suffix that is tried only if the first finds
        // nothing. For other slots the null entry ends the list.
        const char* alternatives[2] = {state_suffixes[slot],
                                       slot == WM_STYLE_STATE_ALTERNATE ? "_alt" : nullptr};
        for (const char* suffix : alternatives)
        {
            if (suffix == nullptr)
                break;
            // A base name too long for its state names loads no state images.
            const int length =
                std::snprintf(state_name, sizeof state_name, "%s%s", image_filename, suffix);
            if (length < 0 || length >= (int)sizeof state_name)
                break;
            box->load_images(image_path, state_name, (INT_U8)(cache_flags | extra_flags));
            if (box->are_images_valid())
            {
                runtime_image_cache[slot] = box;
                box = new IMAGE_BOX(&wm_image_cache());
                break;
            }
        }
    }
    // The remaining spare never went into a slot, so it is released here.
    box->clear_images();
    delete box;
    // Set even if no state had an image: it records that the search was made, not that it found
    // something.
    image_cache_loaded = 1;
}

// ---- Queries -----------------------------------------------------------------------------------

INT_U16 WM_STYLE_SET::get_text_drawing_flags() const
{
    // Pairs the style bits with the flags of the text drawer. The pairs are tested one by one, so
    // several can apply at once, and bits without a pair have no effect on text.
    static const struct
    {
        INT_U32 ssf_bit;
        INT_U16 text_flag;
    } map[] = {
        {ssf_shadow_text, IMAGE_TEXT_SHADOW},
        {ssf_inset_text, IMAGE_TEXT_INSET},
        {ssf_chiseled_text, IMAGE_TEXT_CHISELED},
        {ssf_top_align_text, IMAGE_TEXT_TOP_ALIGN},
        {ssf_bottom_align_text, IMAGE_TEXT_BOTTOM_ALIGN},
        {ssf_left_justify_text, IMAGE_TEXT_LEFT_JUSTIFY},
        {ssf_right_justify_text, IMAGE_TEXT_RIGHT_JUSTIFY},
        {ssf_reflect_text, IMAGE_TEXT_REFLECT},
    };
    INT_U16 result = 0;
    for (const auto& entry : map)
        if (ssf & entry.ssf_bit)
            result = (INT_U16)(result | entry.text_flag);
    return result;
}

// Sums the left and right gaps, with the shading thickness standing in for each that is -1. With a
// thickness of 3, a left gap of -1 and a right gap of 5, the result is 8.
INT_S16 WM_STYLE_SET::get_object_x_gap() const
{
    const INT_S16 thickness = WM_SCREEN_OBJECT::get_shading_type_size(shading_type);
    return (INT_S16)((border_left_gap == -1 ? thickness : border_left_gap) +
                     (border_right_gap == -1 ? thickness : border_right_gap));
}

// The same rule for top and bottom.
INT_S16 WM_STYLE_SET::get_object_y_gap() const
{
    const INT_S16 thickness = WM_SCREEN_OBJECT::get_shading_type_size(shading_type);
    return (INT_S16)((border_top_gap == -1 ? thickness : border_top_gap) +
                     (border_bottom_gap == -1 ? thickness : border_bottom_gap));
}

// Measured in the font of this set; null text has length 0.
INT_S16 WM_STYLE_SET::get_string_length(IMAGE& image, const char* text) const
{
    if (text == nullptr)
        return 0;
    return (INT_S16)image.get_string_width(font_id, font_x_sz, font_y_sz, text);
}

// The space a text needs with its borders. For null text, only the two gaps remain.
INT_S16 WM_STYLE_SET::get_object_width(IMAGE& image, const char* text) const
{
    return (INT_S16)(get_object_x_gap() + get_string_length(image, text));
}

// Adapts the border gaps and the font to a new object size, each axis on its own and under its own
// retain bits in sssf. Cell gaps, spacings and scrollbar widths are not scaled.
void WM_STYLE_SET::scale(INT_S16 old_width, INT_S16 old_height, INT_S16 new_width,
                         INT_S16 new_height)
{
    const INT_S16 old_font_x = font_x_sz, old_font_y = font_y_sz;
    scale_axis(border_left_gap, border_right_gap, old_width, new_width,
               (sssf & sssf_retain_width) != 0, (sssf & sssf_retain_left_border) != 0,
               (sssf & sssf_retain_right_border) != 0);
    scale_axis(border_top_gap, border_bottom_gap, old_height, new_height,
               (sssf & sssf_retain_height) != 0, (sssf & sssf_retain_top_border) != 0,
               (sssf & sssf_retain_bottom_border) != 0);
    // An old width of 0 gives no ratio, so the font stays as it is. Going from 200 to 300 turns a
    // font width of 12 into 18.
    if (!(sssf & sssf_retain_x_font_size) && old_width != 0)
        font_x_sz = to_s16(old_font_x * ((double)new_width / (double)old_width));
    if (!(sssf & sssf_retain_y_font_size) && old_height != 0)
        font_y_sz = to_s16(old_font_y * ((double)new_height / (double)old_height));
}

// ---- ".ss" files -------------------------------------------------------------------------------

INT_U8 WM_STYLE_SET::write_to_config_file(CONFIG_FILE& file, WM_STYLE_FONT_NAME_FUNCTION font_name,
                                          void* data, FOLDER* folder)
{
    // Without a folder, the keys go into the folder of the file itself. read_from_config_file
    // chooses the same way, so both must be called alike to find the same keys.
    FOLDER& target = folder ? *folder : file.folder;
    auto text = [&](const char* key, const char* value) { return file.write(target, key, value); };
    // Negative values pass through the unsigned type: -1 becomes 4294967295 and turns back into -1
    // when the reader casts it to INT_S32.
    auto number = [&](const char* key, INT_S32 value) {
        return file.write(target, key, (INT_U32)value, 0);
    };
    auto colour = [&](const char* key, COLOUR value) {
        // The text needs ten bytes: the sign, eight hex digits and the terminator.
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "#%08X", (unsigned int)value.colour);
        return file.write(target, key, buffer);
    };

    // The first key that fails to write ends the method with 0. Keys already written are not taken
    // back.
    if (!text("name", name ? name : "") ||
        !text("image_filename", image_filename ? image_filename : ""))
        return 0;

    char path[IMAGE_PATH_SZ];
    copy_path(path, image_path);
    // With a folder given, the path is stored relative to it, so the file and its images can move
    // together. If the image path cannot be set as a folder, the full path copied above is
    // written.
    if (folder && image_path[0])
    {
        FOLDER images;
        if (images.set(image_path))
        {
            char relative[FOLDER::LOCATION_SIZE] = "";
            folder->get_path_to(images, relative);
            copy_path(path, relative);
        }
    }
    if (!text("image_path", path) || !number("shading_type", shading_type))
        return 0;
    for (const COLOUR_KEY& key : required_colour_keys)
        if (!colour(key.key, this->*key.field))
            return 0;
    for (const COLOUR_KEY& key : optional_colour_keys)
        if (!colour(key.key, this->*key.field))
            return 0;
    if (!number("visible", visible) || !number("shading_flags", shading_flags) ||
        !number("font_id", font_id) || !number("font_x_sz", font_x_sz) ||
        !number("font_y_sz", font_y_sz))
        return 0;
    // The font name goes out beside its number because the reader lets the name decide when it can
    // look it up. With no function or no name, an empty text is written, which the reader ignores.
    const char* font_text = font_name ? font_name(font_id, data) : nullptr;
    if (!text("font_name", font_text ? font_text : ""))
        return 0;
    for (const SIZE_KEY& key : size_keys)
        if (!number(key.key, this->*key.field))
            return 0;
    // Each bit gets its own key with 1 or 0. Cleared bits are written too, so reading the file can
    // also switch off a flag that was set before it.
    for (const FLAG_KEY& key : ssf_keys)
        if (!number(key.key, (ssf & key.bit) ? 1 : 0))
            return 0;
    for (const FLAG_KEY& key : ssef_keys)
        if (!number(key.key, (ssef & key.bit) ? 1 : 0))
            return 0;
    for (const FLAG_KEY& key : sssf_keys)
        if (!number(key.key, (sssf & key.bit) ? 1 : 0))
            return 0;
    return 1;
}

// Fields are changed as their keys are read, so a return of 0 can leave the set partly updated; a
// caller that needs the old style must keep a copy. The images are loaded midway, as soon as the
// base name and the path are known.
INT_U8 WM_STYLE_SET::read_from_config_file(CONFIG_FILE& file, WM_STYLE_FONT_ID_FUNCTION font_id_of,
                                           void* data, FOLDER* folder)
{
    FOLDER& source = folder ? *folder : file.folder;
    // One buffer serves all the text keys, so a value must be used or copied before the next
    // read_text.
    char value[CONFIG_FILE::VALUE_SZ];
    auto read_text = [&](const char* key) {
        value[0] = 0;
        if (!file.read(source, key, value))
            return false;
        value[CONFIG_FILE::VALUE_SZ - 1] = 0;
        return true;
    };
    // A number that does not parse leaves the field's value.
    auto read_number = [&](const char* key, INT_S32 current, INT_S32& result) {
        INT_U32 parsed = (INT_U32)current;
        if (!file.read(source, key, parsed, 0))
            return false;
        result = (INT_S32)parsed;
        return true;
    };

    // Reset first, because a flag key missing from the file leaves its bit as it stands at that
    // point.
    ssf = 0;
    ssef = 0;
    sssf = 0xEE;

    // The only text of the first three that may be missing; the set then keeps the name it had.
    if (read_text("name"))
        set_name(value);
    if (!read_text("image_filename"))
        return 0;
    set_image_base_string(value);
    if (!read_text("image_path"))
        return 0;
    // A path with a root this library does not know is a file that fails to read.
    if (!FOLDER::has_known_root(value))
        return 0;
    // Only the first five characters are compared, so anything may follow the "$HERE" marker.
    if (std::strncmp(value, "$HERE", 5) == 0)
    {
        if (folder)
        {
            // The marker is resolved against the folder given by the caller. If that fails, the
            // text is kept unresolved.
            FOLDER images(*folder);
            if (images.set(value, 0, folder))
            {
                char relative[FOLDER::LOCATION_SIZE] = "";
                images.get(relative, nullptr);
                copy_path(image_path, relative);
            }
            else
                copy_path(image_path, value);
        }
        else
            copy_path(image_path, DEFAULT_RELATIVE_IMAGE_PATH);
    }
    else
        copy_path(image_path, value);
    // Must come before the load: a refusal left from an earlier record would limit the search to
    // images already in the shared cache.
    images_refused = 0;
    load_runtime_image_cache();

    INT_S32 number = 0;
    if (!read_number("shading_type", shading_type, number))
        return 0;
    // The number is taken as it stands. In the shading code, a type outside 2 to 9 that is not the
    // default has thickness 0 and draws no frame.
    shading_type = (SCROBJ_SHADING_TYPE)number;
    for (const COLOUR_KEY& key : required_colour_keys)
    {
        if (!read_text(key.key))
            return 0;
        (this->*key.field).set_from_string(value);
    }
    for (const COLOUR_KEY& key : optional_colour_keys)
    {
        if (read_text(key.key))
            (this->*key.field).set_from_string(value);
        else
            this->*key.field = COLOUR_INVISIBLE;
    }
    if (!read_number("visible", visible, number))
        return 0;
    visible = (INT_U8)number;
    if (!read_number("shading_flags", shading_flags, number))
        return 0;
    shading_flags = (INT_U16)number;
    // An optional single number with both flag words: the low 16 bits go to ssf and the high 16 to
    // ssef, so 0x00030005 gives ssf 5 and ssef 3. It has to be read before the separate flag keys,
    // which then change single bits of the result.
    if (read_number("drawing_flags", 0, number))
    {
        ssf = (INT_U32)number & 0xFFFF;
        ssef = ((INT_U32)number >> 16) & 0xFFFF;
    }
    if (!read_number("font_id", font_id, number))
        return 0;
    font_id = (INT_S8)number;
    if (!read_number("font_x_sz", font_x_sz, number))
        return 0;
    font_x_sz = (INT_S16)number;
    if (!read_number("font_y_sz", font_y_sz, number))
        return 0;
    font_y_sz = (INT_S16)number;
    // Read after font_id so that the name wins over the number, provided the name is not empty and
    // the caller supplied a lookup.
    if (read_text("font_name") && value[0] && font_id_of)
        font_id = font_id_of(value, data);
    for (const SIZE_KEY& key : size_keys)
    {
        if (!read_number(key.key, this->*key.field, number))
            return 0;
        this->*key.field = (INT_S16)number;
    }

    // A missing key leaves its bit alone, which lets later tables refine earlier ones. Only the
    // low byte of the number counts, so 1 sets the bit while 0 and 256 both clear it.
    auto read_flags = [&](const FLAG_KEY* keys, size_t count, INT_U32& word) {
        for (size_t i = 0; i < count; ++i)
            if (read_number(keys[i].key, 0, number))
                word = (number & 0xFF) ? (word | keys[i].bit) : (word & ~keys[i].bit);
    };
    read_flags(ssf_keys, sizeof ssf_keys / sizeof ssf_keys[0], ssf);
    read_flags(old_ssef_keys, sizeof old_ssef_keys / sizeof old_ssef_keys[0], ssef);
    read_flags(ssef_keys, sizeof ssef_keys / sizeof ssef_keys[0], ssef);
    // read_flags works on a 32-bit word, so the 8-bit field goes through a temporary and is
    // narrowed afterwards.
    INT_U32 scaling = sssf;
    read_flags(sssf_keys, sizeof sssf_keys / sizeof sssf_keys[0], scaling);
    sssf = (INT_U8)scaling;
    return 1;
}

// ---- Stream record -----------------------------------------------------------------------------

bool WM_STYLE_SET::put_to_data_device(DATA_DEVICE& device)
{
    // Writes the current layout: version, base name, name, image path, shading type, colours,
    // flags, font number and sizes. get_from_data_device must take them in this same order. The
    // first failure ends the record where it is.
    if (!(device << (INT_S32)STREAM_VERSION) || !write_stream_text(device, image_filename) ||
        !write_stream_text(device, name))
        return false;
    // The path goes out as a block of fixed size. Building it in a zeroed buffer keeps leftovers
    // of an earlier, longer path behind the terminator out of the stream, and copying at most
    // IMAGE_PATH_SZ - 1 bytes leaves room for the final 0.
    INT_U8 path[IMAGE_PATH_SZ];
    std::memset(path, 0, sizeof path);
    const size_t length = strnlen(image_path, IMAGE_PATH_SZ - 1);
    std::memcpy(path, image_path, length);
    if (device.write_data_block(path, IMAGE_PATH_SZ) != IMAGE_PATH_SZ)
    {
        device.failed = true;
        return false;
    }
    if (!(device << (INT_S32)shading_type))
        return false;
    for (const COLOUR_FIELD& entry : stream_colours)
        if (!(device << (INT_U32)(this->*entry.field).colour))
            return false;
    if (!(device << visible) || !(device << ssf) || !(device << ssef) || !(device << sssf) ||
        !(device << shading_flags) || !(device << font_id))
        return false;
    for (INT_S16 WM_STYLE_SET::*field : stream_sizes)
        if (!(device << this->*field))
            return false;
    return true;
}

// Reads records of this and older versions, filling in defaults for what an older one lacks.
// Fields are overwritten as they arrive, so after a return of false the set may hold a mix of old
// and new values.
bool WM_STYLE_SET::get_from_data_device(DATA_DEVICE& device)
{
    INT_U32 version = 0;
    if (!(device >> version))
        return false;
    // A record with a higher number is read with the newest layout known here.
    if (version > STREAM_VERSION)
        version = STREAM_VERSION;

    images_refused = 0;
    // Released and set to null first, because read_stream_text overwrites the pointer without
    // freeing what it pointed to.
    delete[] image_filename;
    image_filename = nullptr;
    delete[] name;
    name = nullptr;
    if (!read_stream_text(device, image_filename) || !read_stream_text(device, name))
        return false;

    // The fixed part that follows: a device that knows its length refuses a record cut short
    // before anything of it is taken, even inside the last value.
    INT_S32 fixed = version < 6 ? (INT_S32)FOLDER::STREAM_SIZE : (INT_S32)IMAGE_PATH_SZ;
    // In order: shading type 4, visible 1, ssf 4, ssef 4, shading_flags 2, font_id 1 and sixteen
    // sizes of 2 bytes, which makes 48, plus 1 for sssf from version 7. With fifteen colours, a
    // version 9 record needs 109 bytes beside the path. The sum must be kept in step with the
    // reads below.
    fixed += 4 + 1 + 4 + 4 + 2 + 1 + 2 * 16 + (version >= 7 ? 1 : 0);
    for (const COLOUR_FIELD& entry : stream_colours)
        fixed += version >= entry.since ? 4 : 0;
    // A negative answer means that the device does not know its length; a short record then shows
    // only when one of the reads below fails.
    const INT_S32 remaining = device.get_remaining();
    if (remaining >= 0 && remaining < fixed)
    {
        device.failed = true;
        return false;
    }

    // Older records hold a serialised FOLDER here instead of a path block, so it is read as one
    // and turned into path text.
    if (version < 6)
    {
        FOLDER images;
        if (!images.get_from_data_device(device))
            return false;
        char relative[FOLDER::LOCATION_SIZE] = "";
        images.get(relative, nullptr);
        copy_path(image_path, relative);
    }
    else
    {
        // Read into a local buffer, so image_path keeps its old value until the new one has passed
        // the checks.
        INT_U8 path[IMAGE_PATH_SZ];
        if (device.read_data_block(path, IMAGE_PATH_SZ) != IMAGE_PATH_SZ)
        {
            device.failed = true;
            return false;
        }
        // The terminator may be missing in a damaged record; a root this library does not know
        // makes it a damaged record too.
        path[IMAGE_PATH_SZ - 1] = 0;
        if (!FOLDER::has_known_root(reinterpret_cast<const char*>(path)))
        {
            device.failed = true;
            return false;
        }
        std::memcpy(image_path, path, IMAGE_PATH_SZ);
    }

    INT_S32 type = 0;
    if (!(device >> type))
        return false;
    shading_type = (SCROBJ_SHADING_TYPE)type;
    for (const COLOUR_FIELD& entry : stream_colours)
    {
        // Nothing is read for a colour the record does not have; taking four bytes here would
        // shift all the values after it.
        if (version < entry.since)
        {
            this->*entry.field = COLOUR_INVISIBLE;
            continue;
        }
        INT_U32 value = 0;
        if (!(device >> value))
            return false;
        this->*entry.field = COLOUR(value);
    }
    if (!(device >> visible) || !(device >> ssf) || !(device >> ssef))
        return false;
    // Older records have no scaling bits, so the default from clear is used.
    if (version >= 7)
    {
        if (!(device >> sssf))
            return false;
    }
    else
        sssf = 0xEE;
    if (!(device >> shading_flags) || !(device >> font_id))
        return false;
    for (INT_S16 WM_STYLE_SET::*field : stream_sizes)
        if (!(device >> this->*field))
            return false;
    // Comes after the last value, so a record that fails to read never starts an image search.
    // While cache_ibox_data is 0, the call loads nothing.
    load_stream_images();
    return true;
}

void WM_STYLE_SET::load_stream_images()
{
    // A package carries its skin images in the image cache read before its styles: when that
    // cache holds images of this style's folder, it holds every state image there is, and a
    // state the package has no image for is not looked for on the disk file by file.
    load_runtime_image_cache(wm_image_cache().holds_folder(image_path) ? IMAGE_CACHE_LOOKUP_ONLY
                                                                       : 0);
}

// A set without a base name has no images to look for and passes. Otherwise both parts are tested,
// since the image loader is given the folder and a name built from the base name.
bool WM_STYLE_SET::images_in_data_folders() const
{
    return !image_filename || !*image_filename ||
           (FOLDER::is_contained_path(image_filename) && FOLDER::is_data_folder_path(image_path));
}

// Drops the images and marks the set so that later loads use the shared cache alone. The reader
// text appears only in the debug message. The mark stays until clear, a new read or an assignment
// replaces it.
void WM_STYLE_SET::refuse_images(const char* reader)
{
    clear_runtime_cache();
    modules_debug_stream.printf("%s: the skin images \"%s\" of style set \"%s\" are not opened: "
                                "%s is not one of the application's data folders\n",
                                reader, image_filename ? image_filename : "", name ? name : "",
                                image_path);
    images_refused = 1;
    // Looked for, none found: no widget made with the set looks for them in that folder.
    image_cache_loaded = 1;
}

// Reads a record like get_from_data_device, but decides where its skin images may come from before
// any is loaded.
bool WM_STYLE_SET::get_confined_from_data_device(DATA_DEVICE& device, const char* reader)
{
    // The read would otherwise load the images itself, before the path could be tested. The switch
    // is shared by all sets, so its former value is put back right after the read, before the
    // result is tested, and a failed read restores it too.
    const INT_U8 images_on = cache_ibox_data;
    cache_ibox_data = 0;
    const bool read = get_from_data_device(device);
    cache_ibox_data = images_on;
    if (!read)
        return false;
    // The read has set images_refused back to 0, so a set that passes this test loads its images
    // without the restriction to the cache.
    if (images_in_data_folders())
        load_stream_images();
    else if (wm_image_cache().holds_folder(image_path))
    {
        // The package's own images of that folder, read with the record: they come from the
        // cache alone, and nothing else of the folder is looked for.
        images_refused = 1;
        load_runtime_image_cache(IMAGE_CACHE_LOOKUP_ONLY);
    }
    else
        refuse_images(reader);
    return true;
}
