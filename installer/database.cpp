// The installer's data model: construction, reset and release of the model and its records, the
// platform and shortcut name tables, and the application-wide statics of the installer.
#include "database.h"

#include "velk_main.h"
#include "wm_page_manager.h"

#include <cstring>
#include <ctime>
#include <initializer_list>
#include <new>

namespace {

// The system information is taken once per run: every clear() copies it, so resetting the model
// never waits on the system again.
PLATFORM_CAPS system_caps = {};
// False until the first copy_system_caps(), which db's constructor already reaches through clear()
// during static start-up. The cache therefore has to stay above db in this file: objects of one
// source file are set up from top to bottom.
bool system_caps_taken = false;

// Gives the receiver an array of its own, to be freed with delete[]. A null source and a failed
// allocation both give null, so a caller cannot tell them apart. The bytes are copied raw, which
// suits only plain element types such as numbers.
template <typename T>
T* copy_array(const T* source, INT_S32 count)
{
    if (source == nullptr)
        return nullptr;
    // A count of 0 or less still copies one element, so a source that is not null must hold at
    // least one.
    if (count < 1)
        count = 1;
    T* copy = new (std::nothrow) T[count];
    if (copy != nullptr)
        memcpy(copy, source, sizeof(T) * size_t(count));
    return copy;
}

// Fills target from the cached information, with arrays separate from the cache's, so that
// releasing one model's arrays leaves the cache usable for the next reset. target must already be
// in a state that clear() accepts; the DATABASE constructor sets caps to {} for this.
void copy_system_caps(PLATFORM_CAPS& target)
{
    if (!system_caps_taken)
    {
        system_caps.get_system_info();
        system_caps_taken = true;
    }
    // Comes before the assignment, because the lines after it replace the array pointers and the
    // old arrays could no longer be reached.
    target.clear();
    target = system_caps;
    // The count is fixed here, so os_build must have at least 50 elements whenever it is not null;
    // the other two arrays take their length from the information itself.
    target.os_build = copy_array(system_caps.os_build, 50);
    target.cpu_mhz = copy_array(system_caps.cpu_mhz, system_caps.cpus);
    target.disk_free_mb = copy_array(system_caps.disk_free_mb, system_caps.disks);
    // The rest is the machine's and read once; the shortcut folders may come and go.
    target.desktop_icons = PLATFORM_CAPS::has_desktop_folder();
    target.desktop_menu = PLATFORM_CAPS::has_menu_folder();
}

// Cuts text to size - 1 characters: with size 8, a text of ten characters keeps its first seven.
// size must be at least 1 and text must not be null.
void set_text(char* field, INT_S32 size, const char* text)
{
    strncpy(field, text, size_t(size) - 1);
    // strncpy writes no terminator when the text fills the room it was given, so the last byte is
    // set here in every case.
    field[size - 1] = 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Text pool

char* DATABASE_TEXT_POOL::take(size_t size)
{
    // Only the newest block is tried. When a request does not fit, the rest of that block stays
    // unused, even for smaller texts that come later.
    if (blocks == nullptr || blocks->size - blocks->used < size)
    {
        // Blocks double from 1 KiB to 32 KiB, so a small model takes little.
        size_t room = blocks != nullptr ? blocks->size * 2 : 1024;
        if (room > 32768)
            room = 32768;
        // A request larger than the planned block gets a block of exactly its size. A packed name
        // of 1024 characters asks for 1026 bytes, so as the first request it opens a block of 1026
        // instead of 1024, and the next block is then planned at 2052.
        if (room < size)
            room = size;
        void* memory = ::operator new(sizeof(BLOCK) + room, std::nothrow);
        // The list is still unchanged here, so texts handed out earlier stay valid and a smaller
        // request may yet succeed.
        if (memory == nullptr)
            return nullptr;
        BLOCK* block = static_cast<BLOCK*>(memory);
        block->next = blocks;
        block->size = room;
        block->used = 0;
        blocks = block;
    }
    // blocks + 1 is the first byte after the header. Pieces follow each other without padding, so
    // the result suits characters but not types that need alignment.
    char* bytes = reinterpret_cast<char*>(blocks + 1) + blocks->used;
    blocks->used += size;
    return bytes;
}

void DATABASE_TEXT_POOL::clear()
{
    // The link is read before its block is freed. The loop ends with a null list, so clearing
    // twice is harmless and the pool can be used again, starting at 1024 bytes.
    while (blocks != nullptr)
    {
        BLOCK* next = blocks->next;
        ::operator delete(blocks);
        blocks = next;
    }
}

// ---------------------------------------------------------------------------------------------
// Records

DATABASE::FILE::FILE()
{
    // Only the plain numbers need values, since the text members start out empty by themselves.
    stamp = 0;
    switch_user = 0;
    overwrite = OVERWRITE_ALWAYS;
}

DATABASE::SHORTCUT::SHORTCUT()
{
    type = 0;
}

// The null pointers matter most: release() passes both to delete[], also for an installation that
// was never filled.
DATABASE::INSTALLATION::INSTALLATION()
{
    allow_system_paths = 0;
    files = nullptr;
    file_count = 0;
    shortcuts = nullptr;
    shortcut_count = 0;
    has_desktop_shortcut = 0;
    has_menu_shortcut = 0;
}

DATABASE::INSTALLATION::~INSTALLATION()
{
    release();
}

void DATABASE::INSTALLATION::release()
{
    // The arrays go before the pool because each text's destructor reads the byte in front of its
    // characters to learn who frees them, and for pooled texts that byte lies in a pool block. The
    // installation's own texts, such as name, outlive this call and so must not be kept in
    // text_pool.
    delete[] files;
    files = nullptr;
    file_count = 0;
    delete[] shortcuts;
    shortcuts = nullptr;
    shortcut_count = 0;
    text_pool.clear();
}

// Indexed by STRING_ID, so both lists must change together and keep the same order. The compiler
// rejects an entry too many, but one too few passes silently and leaves a null pointer at the end.
const char* const DATABASE::LANGUAGE::string_keys[DATABASE::LANGUAGE::STRING_COUNT] = {
    "",
    "LANGUAGE_TITLE",
    "INSTALLER_TITLE",
    "QUIT_TITLE",
    "QUIT_MSG",
    "QUIT_YES",
    "QUIT_NO",
    "PATH_ERROR_TITLE",
    "PATH_ERROR_MSG",
    "PATH_ERROR_BUTTON",
    "COPY_ERROR_TITLE",
    "COPY_ERROR_MSG",
    "COPY_ERROR_YES",
    "COPY_ERROR_NO",
    "FORWARD",
    "FORWARD_HINT",
    "PREVIOUS",
    "PREVIOUS_HINT",
    "AGREE",
    "AGREE_HINT",
    "DISAGREE",
    "DISAGREE_HINT",
    "QUIT",
    "QUIT_HINT",
    "ABOUT",
    "ABOUT_HINT",
    "INSTALL",
    "INSTALL_HINT",
    "FINISH",
    "FINISH_HINT",
    "SELECT_LANGUAGE",
    "LICENCE_TITLE",
    "README_TITLE",
    "RELEASE_NOTES_TITLE",
    "INSTALL_TYPE_TITLE",
    "SELECT_OPTIONS_TITLE",
    "SELECT_OPTIONS_LOCATION_QUESTION",
    "SELECT_OPTIONS_USE_SYSTEM_PATHS",
    "SELECT_OPTIONS_SHORTCUT_QUESTION",
    "SELECT_OPTIONS_DESKTOP_SHORTCUT",
    "SELECT_OPTIONS_MENU_SHORTCUT",
    "SELECT_OPTIONS_SYSPATHS_SELECTED",
    "INSTALLING_TITLE",
    "INSTALLING_STRING",
    "INITIALIZING_STRING",
    "INSTALLING_DESKTOP_SHORTCUT",
    "INSTALLING_MENU_SHORTCUT",
    "PACK_DATA_TITLE",
    "PACK_LOG_TITLE",
    "COMPLETE",
    "OK_BUTTON",
    "CANCEL_BUTTON",
    "NEW_FOLDER_BUTTON",
    "SELECT_FOLDER_TITLE",
    "SELECT_FOLDER_MSG",
    "SELECT_FOLDER_MENU_TITLE",
    "MY_COMPUTER",
    "NEW_FOLDER_TITLE",
    "NEW_FOLDER_MSG",
    "CHECK_DESKTOP_FAILED_TITLE",
    "CHECK_DESKTOP_FAILED",
    "PATCH_MSG",
    "INSTALL_FAILED_TITLE",
    "INSTALL_FAILED",
    "SELECT_OPTIONS_LOCATION_FAILED",
    "SHORTCUTS_FAILED_TITLE",
    "SHORTCUTS_FAILED",
    "FAILED_MORE",
    "ABOUT_TEXT"};

DATABASE::LANGUAGE::LANGUAGE()
{
    installation_names = nullptr;
    installation_name_count = 0;
    readme.lines = 0;
    release_notes.lines = 0;
}

DATABASE::LANGUAGE::~LANGUAGE()
{
    release();
}

// Frees the display names only; strings, licence, readme and release_notes keep their contents.
void DATABASE::LANGUAGE::release()
{
    delete[] installation_names;
    installation_names = nullptr;
    installation_name_count = 0;
}

DATABASE::INSTALLER_CLIENT::INSTALLER_CLIENT() : path("$APPDATA") {}

// ---------------------------------------------------------------------------------------------
// Construction and reset

DATABASE::DATABASE() : xml_filename("installer.xml"), data_folder("$APPDATA")
{
    package = nullptr;
    // Has to precede clear(), which frees whatever the record pointers hold through
    // free_records().
    installations = nullptr;
    installation_count = 0;
    languages = nullptr;
    language_count = 0;
    clients = nullptr;
    client_count = 0;
    caps = {};
    clear();
}

DATABASE::~DATABASE()
{
    // clear(), called inside finish(), fills caps with fresh arrays again, so caps is emptied
    // after it and not before.
    finish();
    caps.clear();
}

void DATABASE::free_records()
{
    delete[] installations;
    installations = nullptr;
    installation_count = 0;
    delete[] languages;
    languages = nullptr;
    language_count = 0;
    // clients is an array of pointers, unlike the other two record arrays, so each client is
    // deleted before the array that lists them.
    if (clients != nullptr)
    {
        for (INT_S16 i = 0; i < client_count; ++i)
            delete clients[i];
        delete[] clients;
    }
    clients = nullptr;
    client_count = 0;
}

void DATABASE::clear()
{
    log_settings_value = 0;
    show_frame_rate = 0;
    show_filenames = 1;
    show_filepaths = 1;
    file_cache_sz = 0x100000;
    default_language_name[0] = 0;
    window.width = 300;
    window.height = 200;
    window.fullscreen = 0;
    window.show_bg_title = 0;
    dialog.width = 200;
    dialog.height = 150;
    dialog.button_gap = 10;
    dialog.can_drag = 1;
    // The values follow the member order x, y, width, height, can_drag. file_select has
    // new_folder_too before can_drag, so its closing 0, 1 means no new folder but draggable.
    exit = {-1, -1, 200, 150, 1};
    error = {-1, -1, 400, 300, 1};
    file_select = {-1, -1, -1, -1, 0, 1};
    about = {-1, -1, -1, -1, 1};
    background.path[0] = background.filename[0] = 0;
    background.speed = 600;
    background.width = -1;
    background.height = -1;
    background.start_offset_ms = 0;
    log.dest_path_from_inst_loc[0] = log.system_dest_path_from_inst_loc[0] = 0;
    patch.dest_path_from_inst_loc[0] = patch.system_dest_path_from_inst_loc[0] = 0;
    patch.do_check = 0;
    // A style missing from this list would keep its old values through a reset, so a new style
    // member must be added here. The hidden scroll bar's own values are set after the loop, which
    // would otherwise wipe them.
    for (WM_STYLE_SET* style :
         {&title_style, &dialog_text_style, &options_style, &hidden_scrollbar_style,
          &text_title_style, &text_style, &scrollbar_style, &check_box_style, &progress_bar_style,
          &progress_bar_script_style, &menu_dropdown_style, &menu_button_style, &menu_item_style,
          &menu_alt_item_style, &option_box_style, &default_button_style})
        style->clear();
    // The grids' scroll bars stay out of sight.
    hidden_scrollbar_style.fg_colour = COLOUR_INVISIBLE;
    hidden_scrollbar_style.bg_colour = COLOUR_INVISIBLE;
    hidden_scrollbar_style.shading_flags = 0;
    hidden_scrollbar_style.ssf = 0;
    application.version[0] = application.app_string[0] = 0;
    application.build_number = 0;
    time_stamp = INT_U32(time(nullptr));
    check_desktop_size.width = -1;
    check_desktop_size.height = -1;
    // With the records gone, the two indexes set to 0 below refer to nothing until new records are
    // read; has_installation_data() tells whether there are any.
    free_records();
    current_installation = 0;
    current_language = 0;
    copy_system_caps(caps);
    packing = 0;
    set_text(install_location, DATABASE_PATH_SZ, "$ROOT0");
    total_files = 0;
    use_system_paths = 1;
    desktop_shortcut = 1;
    menu_shortcut = 1;
    desktop_size_checked = 0;
    desktop_size_message[0] = 0;
    skin_path[0] = 0;
    state = INSTALLER_STATE_WELCOME;
}

// clear() leaves the package open, so it is deleted here. Setting the pointer to null lets the
// destructor call this again after an explicit finish().
void DATABASE::finish()
{
    clear();
    delete package;
    package = nullptr;
}

INT_U8 DATABASE::import_xml()
{
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Names and codes

const char* DATABASE::get_platform_string(INT_U8 code)
{
    // Each name returned here is also accepted by set_packing_filter_from_platform_string(), which
    // turns it back into the same code. The results are literals and must not be freed.
    switch (code)
    {
    case OS_TYPE_INTEL_LINUX: return "linux";
    case OS_TYPE_MAC_OS_X: return "macosx";
    case OS_TYPE_WINDOWS: return "windows";
    case OS_TYPE_GP2X_LINUX: return "gp2x";
    case OS_TYPE_ARM_WINDOWS_MOBILE: return "winmob_arm";
    case OS_TYPE_PSP: return "psp";
    case OS_TYPE_NINTENDO_DS: return "nds";
    default: return "";
    }
}

INT_U8 DATABASE::get_shortcut_type_from_string(const char* text)
{
    if (text == nullptr)
        return 0;
    if (strcmpi(text, "application") == 0)
        return SHORTCUT_APPLICATION;
    if (strcmpi(text, "weblink") == 0)
        return SHORTCUT_WEBLINK;
    if (strcmpi(text, "textfile") == 0)
        return SHORTCUT_TEXTFILE;
    // An unknown word gives the same 0 as null, which is also the type a new SHORTCUT starts with.
    return 0;
}

void DATABASE::set_packing_filter_from_platform_string(const char* text)
{
    // Several names may share a code: "win32" and "windows" both select OS_TYPE_WINDOWS.
    static const struct
    {
        const char* name;
        INT_U8 code;
    } names[] = {{"linux_i86", OS_TYPE_INTEL_LINUX},
                 {"linux", OS_TYPE_INTEL_LINUX},
                 {"macosx", OS_TYPE_MAC_OS_X},
                 {"win32", OS_TYPE_WINDOWS},
                 {"windows", OS_TYPE_WINDOWS},
                 {"gp2x", OS_TYPE_GP2X_LINUX},
                 {"winmob_arm", OS_TYPE_ARM_WINDOWS_MOBILE},
                 {"psp", OS_TYPE_PSP},
                 {"nds", OS_TYPE_NINTENDO_DS}};
    if (text == nullptr)
        return;
    for (const auto& entry : names)
        if (strcmpi(text, entry.name) == 0)
        {
            packing_filter = entry.code;
            return;
        }
}

// ---------------------------------------------------------------------------------------------
// Application-wide statics, in the order they are set up

DATABASE db;

namespace {

// The window icon: a box with an arrow pointing into it, drawn once at start-up.
IMAGE installer_icon;

// Computes one pixel of the 64 by 64 picture. half is half the arrow's width in row y: 6 in the
// shaft, covering x 26 to 37, then 18 at y 24, shrinking by one per row to 1 at y 41.
COLOUR icon_pixel(int x, int y)
{
    const COLOUR clear(0x00000000u), arrow(0xFF2E6FD8u), arrow_edge(0xFF163C7Au);
    const COLOUR box(0xFFD9A441u), box_edge(0xFF7A5412u), lid(0xFFB9822Au);
    // Arrow: a shaft from the top, then a head that narrows to the box's opening.
    int half = y < 24 ? 6 : 18 - (y - 24);
    // Tested before the box, so the arrow's tip lies over the box in rows 30 to 41.
    if (y >= 2 && y < 42 && half >= 0 && x >= 32 - half && x < 32 + half)
        return (x == 32 - half || x == 32 + half - 1 || y == 2) ? arrow_edge : arrow;
    // Box: an outlined body with a darker lid band.
    if (y >= 30 && y < 60 && x >= 6 && x < 58)
    {
        // The outline is tested before the lid, which leaves rows 31 to 36 for the lid band.
        if (y == 30 || y == 59 || x == 6 || x == 57)
            return box_edge;
        return y < 37 ? lid : box;
    }
    return clear;
}

// Its constructor does the drawing during static start-up. The object must stay below
// installer_icon, which has to be constructed before it is drawn on.
struct INSTALLER_ICON_MAKER
{
    INSTALLER_ICON_MAKER()
    {
        installer_icon.reset(64, 64);
        // Without memory for the pixels the icon stays undrawn and start-up goes on.
        if (installer_icon.pixels == nullptr)
            return;
        // Rows are pitch pixels apart, which need not equal the width of 64.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                installer_icon.pixels[y * installer_icon.pitch + x] = icon_pixel(x, y);
    }
} installer_icon_maker;

} // namespace

// The values are matched by position, so they must follow the member order of VELK_APP_SETTINGS.
// The last one is 64 where pointers have 8 bytes, which still fits the signed 8-bit type's limit
// of 127.
VELK_APP_SETTINGS velk_app_settings = {"Installer 1.14", // name
                                       0,                // no credits alert at exit
                                       &installer_icon,  // window icon
                                       1000,             // splash time
                                       nullptr,          // splash images
                                       0,                // flash LEDs
                                       1,                // joystick
                                       30,               // mouse rate
                                       1,                // display type
                                       100,              // icon id
                                       0,
                                       0,
                                       0, // console, memory check, rotated
                                       0,
                                       0,   // no About or Preferences item
                                       2,   // touch mode: two cursor keys and the mouse wheel
                                       200, // touch decision delay
                                       250, // touch drag delay
                                       6,   // touch mouse wheel step
                                       0,   // no touch gesture area
                                       INT_S8(sizeof(void*) * 8)}; // the program's real bit width

// Constructed after db, so nothing that db's constructor runs, clear() included, may write to this
// stream.
DEBUG_STREAM installer_debug("Installer Debug", 0, 1);

// Made on the heap and never destroyed at exit: the teardown of the frame loop shuts it down
// (pm_shutdown), and its destructor would otherwise meet the window manager's own statics already
// gone.
WM_PAGE_MANAGER& pm = *new WM_PAGE_MANAGER(1, -1);
