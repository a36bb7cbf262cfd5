// WM_TEXT_EDIT, the single-line text entry: one line of text in the internal text form with a
// maximum length, a caret, a selection by pointer or Shift and the arrows, clipboard cut, copy and
// paste, one level of undo, a password look, a placeholder and an optional character filter.
#ifndef WM_TEXT_EDIT_H
#define WM_TEXT_EDIT_H

#include "colour.h"
#include "image.h"
#include "image_box.h"
#include "velk_string.h"
#include "velk_types.h"
#include "wm_screen_object.h"
#include "wm_style_set.h"

class FOLDER;
class WM_DIALOG;
struct WMK_KEY_MAPPING;

// ---- Constants ---------------------------------------------------------------------------------

// Bits of WM_TEXT_EDIT::edit_flags.
enum : INT_U16
{
    te_indent_border = 0x1,
    te_outstanding_border = 0x2,
    te_password = 0x4,
    te_icon_left = 0x8,
    te_icon_right = 0x10,
    te_icon_top = 0x20,
    te_icon_bottom = 0x40,
    te_dont_resize_image = 0x80,
    te_darkened_background = 0x100,
    te_use_text_colour_for_outline = 0x200 // an outline border in the text's colour
};

// ---- Types -------------------------------------------------------------------------------------

// True to accept the character.
typedef INT_U8 (*WM_TEXT_EDIT_FILTER)(INT_U16 character);

INT_U8 text_edit_number_filter(INT_U16 character);
INT_U8 text_edit_name_without_space_filter(INT_U16 character);
INT_U8 text_edit_name_with_space_filter(INT_U16 character);
INT_U8 text_edit_name_with_space_and_numbers_filter(INT_U16 character);
INT_U8 text_edit_filename_filter(INT_U16 character);

// The text is stored in the internal text form, in which a run of wide characters is escaped
// (byte 1, then "," and four hex digits per character, then byte 1). Caret, selection and
// max_len count characters: every wide character of a run is one.
class WM_TEXT_EDIT : public WM_SCREEN_OBJECT
{
public:
    VELK_STRING text;
    VELK_STRING placeholder_text;
    VELK_STRING undo_text;
    INT_S16 max_len = 0;
    INT_S16 caret = 0;
    INT_U8 return_pressed = 0;
    WM_TEXT_EDIT_FILTER filter = nullptr;
    INT_U8 read_only = 0;
    INT_U8 enabled = 1;
    COLOUR text_colour, background_colour, caret_colour, selection_colour;
    // The placeholder's and disabled text's colour: faded, yet readable on the background.
    COLOUR disabled_text_colour;
    INT_U8 button_was_down = 0;
    INT_U8 report_changes = 0;
    INT_S8 font_id = -1;
    INT_S16 font_x_sz = -1, font_y_sz = -1;
    INT_S16 left_gap = 0, right_gap = 0, top_gap = 0, bottom_gap = 0;
    INT_S16 select_anchor = -1, select_end = -1;
    INT_S16 press_x = -1, press_y = -1;
    WM_STYLE_SET style;
    INT_U8 has_style = 0;
    INT_U16 edit_flags = 0;
    IMAGE icon;
    IMAGE_BOX skin;

    static WM_DIALOG* soft_keyboard; // the open keyboard dialog
    static const WMK_KEY_MAPPING* soft_key_mapping;
    // 0xFF undecided: the first box made asks the system whether it has a keyboard.
    static INT_U8 use_soft_keyboard;
    static INT_U8 soft_key_show_hint;
    static INT_U8 soft_key_ignore_in_me;
    static VELK_STRING default_placeholder_text;

    WM_TEXT_EDIT(INT_S16 px, INT_S16 py, INT_S16 w, INT_S16 max_length, const char* initial,
                 WM_STYLE_SET& look, WM_CALLBACK action, void* data, void* data2);
    WM_TEXT_EDIT(INT_S16 px, INT_S16 py, INT_S16 w, INT_S16 max_length, const char* initial,
                 COLOUR text_col, COLOUR background, INT_S8 font, INT_S16 font_x_size,
                 INT_S16 font_y_size, INT_S16 left, INT_S16 right, INT_S16 top, INT_S16 bottom,
                 WM_CALLBACK action, void* data, void* data2);
    ~WM_TEXT_EDIT() override;

    void setup(INT_S16 px, INT_S16 py, INT_S16 w, INT_S16 max_length, const char* initial,
               COLOUR text_col, COLOUR background, INT_S8 font, INT_S16 font_x_size,
               INT_S16 font_y_size, INT_S16 left, INT_S16 right, INT_S16 top, INT_S16 bottom);

    // ---- Virtual operations of the screen object ----
    WM_MESG monitor() override;
    INT_U8 can_have_focus() override;
    void take_focus() override;
    INT_U8 answers_return_key() override; // Return reports the text to the callback
    INT_U8 takes_focus_first() override;  // typing goes to it when its box opens
    INT_S16 get_x() override;
    INT_S16 get_y() override;
    void draw_object() override;
    // ---- New virtual operations ----
    virtual void set_buffer(const char* new_text);
    virtual INT_S16 convert_pos_to_index(INT_S16 px, INT_S16 py);

    // ---- Other operations ----
    void set_buffer_len(INT_S16 n);
    INT_U8 set_images(const char* path, const char* base_name, WM_STYLE_SET* look);
    INT_U8 set_images(FOLDER& folder, const char* base_name, WM_STYLE_SET* look);
    INT_U8 is_graphical() const;
    void clear_images();
    // Characters in the text (a wide character counts one).
    INT_S16 get_length() const;
    // The first character drawn, so that the caret stays in view.
    INT_S16 get_first_visible() const;
    INT_U8 has_selection() const { return select_anchor >= 0 && select_end >= 0; }
    // The on-screen keyboard dialog, when the soft keyboard is in use and none is open.
    void show_keyboard();
    static void hide_keyboard();
    // Closes the keyboard dialog when it reports to this box (the box is going).
    void hide_keyboard_of_this_box();
    // The keyboard dialog's box changed: its text goes to the owning box (first data word).
    static WM_MESG soft_keyboard_callback(WM_SCREEN_OBJECT* dialog_box, void* owner, void* unused);

protected:
    INT_U8 return_pending = 0; // Return was pressed; it acts once released

    INT_S16 font_height() const;
    // The icon, centred in the gap of the side its flags name, clipped to that gap.
    void draw_icon(IMAGE* s, INT_S16 x2, INT_S16 y2);
    // Byte offset of a character index in the stored text, and the width of characters.
    INT_S32 byte_of(INT_S16 index) const;
    INT_S32 text_width(INT_S16 first, INT_S16 count) const;
    void drop_selection();
    void delete_selection();
    void delete_chars(INT_S16 first, INT_S16 count);
    INT_S16 insert_text(INT_S16 index, const char* internal, INT_S16 room);
    void copy_selection();
    void select_all();
    void move_caret(INT_S16 to, INT_U8 shift);
    void changed();
    WM_MESG handle_keys();
    WM_MESG handle_char();
};

#endif
