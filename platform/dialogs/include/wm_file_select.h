// WM_FILE_SELECT, the file and folder chooser: a dialog that browses the folders and volumes and
// lets the user pick an existing file, name a new file or pick a folder; it reports OK and Cancel
// through its callback and leaves closing to its owner.
#ifndef WM_FILE_SELECT_H
#define WM_FILE_SELECT_H

#include "folder.h"
#include "image.h"
#include "velk_string.h"
#include "velk_types.h"
#include "wm_dialog.h"
#include "wm_style_set.h"

class WM_BUTTON;
class WM_GRID;
class WM_MENU;
class WM_SCRIPT;
class WM_TEXT_EDIT;

// ---- Constants ---------------------------------------------------------------------------------

enum
{
    FILE_SELECT_MODE_NONE = 0,
    FILE_SELECT_MODE_EXISTING_FILE = 1,
    FILE_SELECT_MODE_NEW_FILE = 2,
    FILE_SELECT_MODE_FOLDER = 3,
    FILE_SELECT_NAME_MAX = 256, // characters of the Location box
    FILE_SELECT_DISK_ICONS = 10
};

// ---- Types -------------------------------------------------------------------------------------

class WM_TEXT_EDIT_DIALOG;
class WM_FILE_SELECT : public WM_DIALOG
{
public:
    INT_U8 mode = 0;
    FOLDER folder;
    VELK_STRING extension;
    INT_U8 show_hidden = 0;
    INT_U8 drive_view = 0;
    VELK_STRING my_computer_text;
    VELK_STRING new_folder_title;
    VELK_STRING new_folder_message;
    // Shown in the new-folder prompt when the folder cannot be made: the first %s is the folder's
    // path, the second the system's reason.
    VELK_STRING new_folder_failed_message;
    INT_U8 rebuild = 0;
    INT_S16 highlighted_row = -1;
    INT_S16 next_row = 0;
    INT_U8 new_folder_too = 0;
    WM_BUTTON* ok_button = nullptr;
    WM_BUTTON* cancel_button = nullptr;
    WM_BUTTON* new_folder_button = nullptr;
    WM_SCRIPT* prompt_label = nullptr;
    WM_SCRIPT* location_label = nullptr;
    WM_MENU* path_menu = nullptr;
    WM_TEXT_EDIT* location_edit = nullptr;
    WM_GRID* list = nullptr;
    WM_GRID* top_grid = nullptr;
    WM_STYLE_SET edit_style;

    static IMAGE disk_icon[FILE_SELECT_DISK_ICONS];
    static IMAGE parent_folder_icon, file_icon, folder_icon;

    WM_FILE_SELECT(INT_S16 px, INT_S16 py, INT_S16 w, INT_S16 h, WM_STYLE_SET& menu_style,
                   WM_STYLE_SET& popup_style, WM_STYLE_SET& text_edit_style,
                   WM_STYLE_SET& list_style, WM_STYLE_SET& list_bar_style, INT_U8 is_visible,
                   WM_CALLBACK action, void* data, const char* ok_text, const char* cancel_text,
                   const char* new_folder_text, WM_STYLE_SET* item_style,
                   WM_STYLE_SET* alternate_item_style);
    WM_FILE_SELECT(INT_S16 px, INT_S16 py, INT_U8 is_visible, WM_CALLBACK action, void* data,
                   const char* ok_text, const char* cancel_text, const char* new_folder_text);
    ~WM_FILE_SELECT() override;

    void setup(WM_CALLBACK action, void* data, WM_STYLE_SET& menu_style, WM_STYLE_SET& popup_style,
               WM_STYLE_SET& text_edit_style, WM_STYLE_SET& list_style,
               WM_STYLE_SET& list_bar_style, const char* ok_text, const char* cancel_text,
               const char* new_folder_text, WM_STYLE_SET* item_style,
               WM_STYLE_SET* alternate_item_style);
    void set_data(INT_U8 new_mode, FOLDER& start, const char* name, const char* ext);
    // name: at least FILE_SELECT_NAME_MAX + the extension's length + 1 bytes, or null.
    void get_data(FOLDER& out_folder, char* name);
    // The same with the buffer's size: the name is cut to fit.
    void get_data(FOLDER& out_folder, char* name, INT_S32 name_sz);
    static WM_MESG handle_callback(WM_SCREEN_OBJECT* object, void* id, void* data2);
    static INT_U8 file_list_callback(FOLDER_CONTENT_ENTRY* entry, void* chooser);

    WM_MESG monitor() override;

private:
    WM_CALLBACK owner_callback = nullptr;
    // The folder just left upward, whose row takes the list's focus after the rebuild.
    VELK_STRING left_folder;
    void apply_ok_rule();
    void go_up();
    WM_MESG follow_list_keys();
    void focus_list_row();
    void do_rebuild();
    void add_icon(INT_S16 column, INT_S16 row, IMAGE& icon, INT_S32 id, INT_S32 data_word);
    void add_text_cell(INT_S16 column, INT_S16 row, const char* text, INT_S32 id,
                       INT_S32 data_word);
    void open_new_folder_prompt();
    // The prompt stays open and says why the folder called name could not be made.
    void show_new_folder_failure(WM_TEXT_EDIT_DIALOG& prompt, const char* name);
    WM_MESG report(INT_U8 result);
    void empty_location_in_mode1();
    const char* row_name(INT_S16 row);
};

#endif
