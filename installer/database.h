// DATABASE, the installer's data model: settings, window and dialog geometry, the skin, the
// installation types with their files and shortcuts, the languages with their interface texts, the
// installer clients, the open package and the wizard state; with its binary record.
#ifndef INSTALLER_DATABASE_H
#define INSTALLER_DATABASE_H

#include "data_device.h"
#include "data_file.h"
#include "debug_stream.h"
#include "folder.h"
#include "image.h"
#include "os_services.h" // the shortcut kinds, SHORTCUT_APPLICATION ...
#include "package.h"
#include "platform_caps.h"
#include "velk_string.h"
#include "velk_types.h"
#include "wm_style_set.h"

#include <cstring>
#include <new>
#include <string>

class INSTALL_DIALOG;
class WM_PAGE_MANAGER;

// Wizard states, in the order the wizard normally visits them.
enum : INT_S32
{
    INSTALLER_STATE_PACK_DATA = 0,
    INSTALLER_STATE_PACK_LOG = 1,
    INSTALLER_STATE_WELCOME = 2,
    INSTALLER_STATE_SELECT_LANGUAGE = 3,
    INSTALLER_STATE_LICENCE = 4,
    INSTALLER_STATE_RELEASE_NOTES = 5,
    INSTALLER_STATE_INSTALL_TYPE = 6,
    INSTALLER_STATE_SELECT_OPTIONS = 7,
    INSTALLER_STATE_INSTALLING = 8,
    INSTALLER_STATE_README = 9,
    INSTALLER_STATE_FINISH = 10
};

// When an installed file replaces one that is already there.
enum : INT_S8
{
    OVERWRITE_ALWAYS = 0,
    OVERWRITE_IF_OLDER = 1,
    OVERWRITE_IF_MISSING = 2
};

// The record version the writer produces; the reader takes 0 up to this.
constexpr INT_U8 DATABASE_RECORD_VERSION = 20;

// Text fields of the records hold at most their size minus one characters.
constexpr INT_S32 DATABASE_TEXT_SZ = 1024;
constexpr INT_S32 DATABASE_PATH_SZ = 2048;
constexpr INT_S32 DATABASE_PACKED_NAME_SZ = 1025;

constexpr INT_S16 DATABASE_ICON_COUNT = 24;

// Memory for the texts of many records read together (the files and shortcuts of one
// installation), handed out in order from large blocks and freed all at once: a text read from a
// record costs its characters and two bytes, without an allocation of its own.
class DATABASE_TEXT_POOL
{
public:
    DATABASE_TEXT_POOL() = default;
    ~DATABASE_TEXT_POOL() { clear(); }
    DATABASE_TEXT_POOL(const DATABASE_TEXT_POOL&) = delete;
    DATABASE_TEXT_POOL& operator=(const DATABASE_TEXT_POOL&) = delete;

    // Room for size bytes; null when the memory cannot be had.
    char* take(size_t size);
    // Frees every block: nothing taken from the pool may be used afterwards.
    void clear();

private:
    struct BLOCK
    {
        BLOCK* next;
        size_t size, used; // bytes after the header
    };
    BLOCK* blocks = nullptr; // the newest first
};

// A text of the records: at most SIZE - 1 characters, as the char[SIZE] of the record's layout,
// but holding only the characters it has (an empty text holds no memory at all), so that a
// package of many files costs what its names take. It reads as a C string; a longer text given
// to it keeps its first SIZE - 1 characters.
// The byte before the characters tells who frees them: 0, the text's own allocation; 1, a
// DATABASE_TEXT_POOL, which must outlive the text.
template <INT_S32 SIZE>
class DATABASE_TEXT_FIELD
{
public:
    static constexpr INT_S32 LIMIT = SIZE - 1;

    DATABASE_TEXT_FIELD() = default;
    DATABASE_TEXT_FIELD(const DATABASE_TEXT_FIELD& other) { assign(other.c_str()); }
    DATABASE_TEXT_FIELD& operator=(const DATABASE_TEXT_FIELD& other)
    {
        assign(other.c_str());
        return *this;
    }
    ~DATABASE_TEXT_FIELD() { clear(); }

    // Null empties the text; the value may lie inside this text.
    DATABASE_TEXT_FIELD& operator=(const char* value)
    {
        assign(value);
        return *this;
    }
    // Takes at most LIMIT characters of value, fewer when it ends before. False, with the text
    // left empty, only when the memory for it cannot be had. With a pool, the characters are
    // kept there.
    bool assign(const char* value, DATABASE_TEXT_POOL* pool = nullptr)
    {
        return assign(value, value ? strnlen(value, size_t(LIMIT)) : 0, pool);
    }
    bool assign(const char* value, size_t length, DATABASE_TEXT_POOL* pool = nullptr)
    {
        if (length > size_t(LIMIT))
            length = size_t(LIMIT);
        char* copy = nullptr;
        if (value != nullptr && length > 0)
        {
            char* block =
                pool != nullptr ? pool->take(length + 2) : new (std::nothrow) char[length + 2];
            if (block != nullptr)
            {
                block[0] = pool != nullptr ? 1 : 0;
                copy = block + 1;
                memcpy(copy, value, length);
                copy[length] = 0;
            }
        }
        clear();
        text = copy;
        return copy != nullptr || value == nullptr || length == 0;
    }
    void clear()
    {
        if (text != nullptr && text[-1] == 0)
            delete[](text - 1);
        text = nullptr;
    }

    const char* c_str() const { return text != nullptr ? text : ""; }
    operator const char*() const { return c_str(); }
    bool empty() const { return text == nullptr; }
    friend bool operator==(const std::string& a, const DATABASE_TEXT_FIELD& b)
    {
        return a == b.c_str();
    }
    friend bool operator==(const DATABASE_TEXT_FIELD& a, const std::string& b) { return b == a; }
    friend bool operator!=(const std::string& a, const DATABASE_TEXT_FIELD& b) { return !(a == b); }
    friend bool operator!=(const DATABASE_TEXT_FIELD& a, const std::string& b) { return !(b == a); }

private:
    char* text = nullptr; // null for the empty text
};

typedef DATABASE_TEXT_FIELD<DATABASE_TEXT_SZ> DATABASE_TEXT;
typedef DATABASE_TEXT_FIELD<DATABASE_PACKED_NAME_SZ> DATABASE_PACKED_NAME;

class DATABASE : public DATA_DEVICE_CLIENT
{
public:
    // ---- Records ----

    struct FILE
    {
        DATABASE_TEXT src_name;
        DATABASE_TEXT src_path_from_xml;
        DATABASE_TEXT dest_path_from_inst_loc;
        VELK_STRING platform;
        DATABASE_TEXT dest_name;
        DATABASE_TEXT system_dest_path_from_inst_loc;
        INT_U8 stamp;
        INT_U8 switch_user;
        INT_S8 overwrite;
        DATABASE_PACKED_NAME packed_name;

        FILE();
        FILE(const FILE&) = delete;
        FILE& operator=(const FILE&) = delete;
        // With a pool, the texts are kept there (see INSTALLATION::text_pool).
        bool get_from_data_device(DATA_DEVICE& device, INT_U8 version,
                                  DATABASE_TEXT_POOL* pool = nullptr);
        bool put_to_data_device(DATA_DEVICE& device);
    };

    struct SHORTCUT
    {
        INT_U8 type;
        DATABASE_TEXT target;
        DATABASE_TEXT name;
        DATABASE_TEXT menu_group;
        VELK_STRING platform;
        DATABASE_TEXT extra_text;
        DATABASE_TEXT extra_path_from_inst_loc;
        DATABASE_TEXT system_extra_path_from_inst_loc;
        DATABASE_TEXT extra_filename;
        DATABASE_TEXT target_path_from_inst_loc;
        DATABASE_TEXT system_target_path_from_inst_loc;

        SHORTCUT();
        SHORTCUT(const SHORTCUT&) = delete;
        SHORTCUT& operator=(const SHORTCUT&) = delete;
        bool get_from_data_device(DATA_DEVICE& device, INT_U8 version,
                                  DATABASE_TEXT_POOL* pool = nullptr);
        bool put_to_data_device(DATA_DEVICE& device);
    };

    struct INSTALLATION
    {
        DATABASE_TEXT name;
        DATABASE_TEXT default_path;
        INT_U8 allow_system_paths;
        FILE* files; // owned array of file_count
        INT_S16 file_count;
        SHORTCUT* shortcuts; // owned array of shortcut_count
        INT_S16 shortcut_count;
        DATABASE_TEXT uninstaller_name;
        DATABASE_TEXT uninstaller_filename;
        DATABASE_TEXT uninstaller_path;
        DATABASE_TEXT uninstaller_syspath;
        INT_U8 has_desktop_shortcut;
        INT_U8 has_menu_shortcut;
        // The texts of the files and shortcuts read from a record; freed by release() after them.
        DATABASE_TEXT_POOL text_pool;

        INSTALLATION();
        ~INSTALLATION();
        INSTALLATION(const INSTALLATION&) = delete;
        INSTALLATION& operator=(const INSTALLATION&) = delete;
        // Frees the files and shortcuts, then their texts' pool.
        void release();
        bool get_from_data_device(DATA_DEVICE& device, INT_U8 version);
        bool put_to_data_device(DATA_DEVICE& device);
    };

    struct LANGUAGE
    {
        // The interface texts by index; each index's key is the element name in patch.xml.
        enum STRING_ID : INT_S16
        {
            NAME = 0,
            LANGUAGE_TITLE,
            INSTALLER_TITLE,
            QUIT_TITLE,
            QUIT_MSG,
            QUIT_YES,
            QUIT_NO,
            PATH_ERROR_TITLE,
            PATH_ERROR_MSG,
            PATH_ERROR_BUTTON,
            COPY_ERROR_TITLE,
            COPY_ERROR_MSG,
            COPY_ERROR_YES,
            COPY_ERROR_NO,
            FORWARD,
            FORWARD_HINT,
            PREVIOUS,
            PREVIOUS_HINT,
            AGREE,
            AGREE_HINT,
            DISAGREE,
            DISAGREE_HINT,
            QUIT,
            QUIT_HINT,
            ABOUT,
            ABOUT_HINT,
            INSTALL,
            INSTALL_HINT,
            FINISH,
            FINISH_HINT,
            SELECT_LANGUAGE,
            LICENCE_TITLE,
            README_TITLE,
            RELEASE_NOTES_TITLE,
            INSTALL_TYPE_TITLE,
            SELECT_OPTIONS_TITLE,
            SELECT_OPTIONS_LOCATION_QUESTION,
            SELECT_OPTIONS_USE_SYSTEM_PATHS,
            SELECT_OPTIONS_SHORTCUT_QUESTION,
            SELECT_OPTIONS_DESKTOP_SHORTCUT,
            SELECT_OPTIONS_MENU_SHORTCUT,
            SELECT_OPTIONS_SYSPATHS_SELECTED,
            INSTALLING_TITLE,
            INSTALLING_STRING,
            INITIALIZING_STRING,
            INSTALLING_DESKTOP_SHORTCUT,
            INSTALLING_MENU_SHORTCUT,
            PACK_DATA_TITLE,
            PACK_LOG_TITLE,
            COMPLETE,
            OK_BUTTON,
            CANCEL_BUTTON,
            NEW_FOLDER_BUTTON,
            SELECT_FOLDER_TITLE,
            SELECT_FOLDER_MSG,
            SELECT_FOLDER_MENU_TITLE,
            MY_COMPUTER,
            NEW_FOLDER_TITLE,
            NEW_FOLDER_MSG,
            CHECK_DESKTOP_FAILED_TITLE,
            CHECK_DESKTOP_FAILED,
            PATCH_MSG,
            // Record version 19: the failure texts.
            INSTALL_FAILED_TITLE,
            INSTALL_FAILED,
            SELECT_OPTIONS_LOCATION_FAILED,
            // Record version 20: the installation that lacks only shortcuts, the count of the
            // failures not named, and the About box's text (%s: the product, the build's date and
            // time, the date as "%d.%d.%d" for its day, month and year in numbers; empty: the
            // library's own credits).
            SHORTCUTS_FAILED_TITLE,
            SHORTCUTS_FAILED,
            FAILED_MORE,
            ABOUT_TEXT,
            STRING_COUNT
        };
        // The keys by index; index 0, the language's name, has none ("").
        static const char* const string_keys[STRING_COUNT];

        struct TEXT_REF
        {
            DATABASE_TEXT path;
            DATABASE_TEXT filename;
        };
        struct TEXT_WINDOW_REF
        {
            DATABASE_TEXT path;
            DATABASE_TEXT filename;
            INT_S16 lines; // line capacity of the text window
        };

        DATABASE_TEXT strings[STRING_COUNT];
        // One display name per installation, in installation order; owned, null without any.
        DATABASE_TEXT* installation_names;
        INT_S16 installation_name_count;
        TEXT_REF licence;
        TEXT_WINDOW_REF readme;
        TEXT_WINDOW_REF release_notes;

        LANGUAGE();
        ~LANGUAGE();
        LANGUAGE(const LANGUAGE&) = delete;
        LANGUAGE& operator=(const LANGUAGE&) = delete;
        void release();
        // installation_count names are read (the record's installation count).
        bool get_from_data_device(DATA_DEVICE& device, INT_U8 version, INT_S16 installation_count);
        bool put_to_data_device(DATA_DEVICE& device, INT_S16 installation_count);
    };

    struct INSTALLER_CLIENT
    {
        VELK_STRING platform;
        FOLDER path;
        VELK_STRING filename;
        VELK_STRING destname;
        INT_U8 compress_data = 0;

        INSTALLER_CLIENT();
        INSTALLER_CLIENT(const INSTALLER_CLIENT&) = delete;
        INSTALLER_CLIENT& operator=(const INSTALLER_CLIENT&) = delete;
        bool get_from_data_device(DATA_DEVICE& device, INT_U8 version);
        bool put_to_data_device(DATA_DEVICE& device);
    };

    // ---- Members, in declaration order (defaults: clear()) ----

    INT_U32 log_settings_value;
    INT_U8 show_frame_rate;
    INT_U8 show_filenames;
    INT_U8 show_filepaths;
    INT_S32 file_cache_sz;
    char default_language_name[DATABASE_TEXT_SZ];
    struct WINDOW
    {
        INT_S16 width, height;
        INT_U8 fullscreen, show_bg_title;
    } window;
    struct DIALOG
    {
        INT_S16 x = 0, y = 0; // kept by clear()
        INT_S16 width, height, button_gap;
        INT_U8 can_drag;
    } dialog;
    struct EXIT
    {
        INT_S16 x, y, width, height;
        INT_U8 can_drag;
    } exit;
    struct ERROR
    {
        INT_S16 x, y, width, height;
        INT_U8 can_drag;
    } error;
    struct FILE_SELECT
    {
        INT_S16 x, y, width, height;
        INT_U8 new_folder_too, can_drag;
    } file_select;
    struct ABOUT
    {
        INT_S16 x, y, width, height;
        INT_U8 can_drag;
    } about;
    struct BACKGROUND
    {
        char path[DATABASE_TEXT_SZ];
        char filename[DATABASE_TEXT_SZ];
        INT_U32 speed; // 0: a still background
        INT_S16 width, height, start_offset_ms;
    } background;
    struct LOG
    {
        char dest_path_from_inst_loc[DATABASE_TEXT_SZ];
        char system_dest_path_from_inst_loc[DATABASE_TEXT_SZ];
    } log;
    struct PATCH
    {
        char dest_path_from_inst_loc[DATABASE_TEXT_SZ];
        char system_dest_path_from_inst_loc[DATABASE_TEXT_SZ];
        INT_U8 do_check;
    } patch;
    WM_STYLE_SET title_style;
    WM_STYLE_SET dialog_text_style;
    WM_STYLE_SET options_style;
    WM_STYLE_SET hidden_scrollbar_style;
    WM_STYLE_SET text_title_style;
    WM_STYLE_SET text_style;
    WM_STYLE_SET scrollbar_style;
    WM_STYLE_SET check_box_style;
    WM_STYLE_SET progress_bar_style;
    WM_STYLE_SET progress_bar_script_style;
    WM_STYLE_SET menu_dropdown_style;
    WM_STYLE_SET menu_button_style;
    WM_STYLE_SET menu_item_style;
    WM_STYLE_SET menu_alt_item_style;
    // The second looks (record version 20 on): check boxes that switch one option on or off, as
    // against check_box_style's choice of one, and the button that Return presses. Where a skin
    // or an older record has none, they are check_box_style and the dialogs' object style.
    WM_STYLE_SET option_box_style;
    WM_STYLE_SET default_button_style;
    IMAGE icons[DATABASE_ICON_COUNT];               // kept by clear()
    INT_S16 progress_bar_animation_x_rate = 0;      // kept by clear()
    INT_S16 progress_bar_animation_y_rate = 0;      // kept by clear()
    INT_S16 progress_bar_animation_update_rate = 0; // kept by clear()
    struct APPLICATION
    {
        char version[DATABASE_TEXT_SZ];
        INT_U32 build_number;
        char app_string[DATABASE_TEXT_SZ]; // alternative base name of "$app" while installing
    } application;
    INT_U32 time_stamp;
    struct CHECK_DESKTOP_SIZE
    {
        INT_S16 width, height; // -1 in either: no check
    } check_desktop_size;
    INSTALLATION* installations;
    INT_S16 installation_count;
    LANGUAGE* languages;
    INT_S16 language_count;
    IMAGE background_image; // kept by clear()
    PACKAGE* package;       // kept by clear(); owned
    INT_S16 current_installation;
    INT_S16 current_language;
    INT_S32 state;
    PLATFORM_CAPS caps;
    INT_U8 packing;
    char install_location[DATABASE_PATH_SZ];
    INT_S16 total_files;
    INT_U8 use_system_paths;
    INT_U8 desktop_shortcut;
    INT_U8 menu_shortcut;
    INT_U8 desktop_size_checked;
    INSTALLER_CLIENT** clients;
    INT_S16 client_count;
    INT_U8 package_unpacked = 0; // not touched by clear()
    char desktop_size_message[256];
    char skin_path[DATABASE_PATH_SZ];
    // Platform path of the installer's own executable, filled at start-up (empty before): where
    // load_skin_from_exe looks for an appended skin. Kept by clear().
    char executable_path[FOLDER::LOCATION_SIZE] = {0};
    INT_U8 packing_filter = 0; // kept by clear()
    VELK_STRING xml_filename;
    FOLDER data_folder;

    // ---- Construction and reset ----

    DATABASE();
    ~DATABASE() override;
    DATABASE(const DATABASE&) = delete;
    DATABASE& operator=(const DATABASE&) = delete;

    // Every member back to its default; frees the installations, languages and clients.
    void clear();
    // clear(), then closes the package.
    void finish();
    // No description-file reader exists: always false.
    INT_U8 import_xml();
    // Whether the model has something to install: at least one installation and one language.
    // A record without either is "no installation data", whatever else it holds.
    bool has_installation_data() const
    {
        return installations != nullptr && installation_count > 0 && languages != nullptr &&
               language_count > 0;
    }

    // ---- Names and codes ----

    // The name of a platform code, "" for codes it does not know.
    static const char* get_platform_string(INT_U8 code);
    // "application" 1, "weblink" 2, "textfile" 3 (any case); 0 otherwise.
    static INT_U8 get_shortcut_type_from_string(const char* text);
    // Sets packing_filter from a platform name (any case); an unknown name leaves it.
    void set_packing_filter_from_platform_string(const char* text);

    // ---- Wizard state order ----

    int get_next_state();
    int get_prev_state();

    // ---- The record ----

    bool get_from_data_device(DATA_DEVICE& device) override;
    bool put_to_data_device(DATA_DEVICE& device) override;
    // The record as "installer.idx" in data_folder.
    bool save();
    bool load();

    // ---- Loading, the frame pass, logs and skins: used by the install engine, the wizard and
    // the tools ----

    INT_U8 load_database(const char* filename);
    void monitor(INSTALL_DIALOG* dialog);
    INT_U8 does_platform_match_filter(VELK_STRING& platform, INT_U8* filter);
    INT_U8 check_for_log();
    void read_in_skin(const char* path);
    INT_U8 write_skin_to_file(DATA_FILE& file);
    // Reads a skin appended to executable_path (the host reports where it starts); true when one
    // was found and read whole (a skin cut short keeps what was read and gives false).
    INT_U8 load_skin_from_exe();

private:
    // Whether the open package holds the per-language text of that stem for the current language.
    bool is_language_text_packed(const char* stem);
    void free_records();
};

// The data model of the run.
extern DATABASE db;
// The installer's trace channel, "Installer Debug".
extern DEBUG_STREAM installer_debug;
// The page manager of the installer's window: one area.
extern WM_PAGE_MANAGER& pm;

#endif
