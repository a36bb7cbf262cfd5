// The skin: reading a skin folder into the data model and the window manager's defaults, the
// versionless skin file stream, and the -s tool.
#include "skin_file.h"

#include "database.h"
#include "payload.h"

#include "config_file.h"
#include "data_file.h"
#include "image_cache.h"
#include "os_services.h"
#include "wm_button.h"
#include "wm_dialog.h"
#include "wm_file_select.h"
#include "wm_screen_object.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// The skin folder's icon files, in the order of DATABASE::icons.
const char* const SKIN_ICON_NAMES[DATABASE_ICON_COUNT] = {
    "forw_icon",       "prev_icon",     "yes_icon",   "no_icon",       "quit_icon",
    "about_icon",      "finish_icon",   "agree_icon", "disagree_icon", "install_icon",
    "new_folder_icon", "disk",          "disk-cdrom", "disk-floppy",   "disk-network",
    "disk-linux",      "disk-unix",     "disk-mac",   "disk-os2",      "disk-dos",
    "disk-windows",    "parent_folder", "file",       "folder"};

namespace {

// The 14 style sets in stream order.
WM_STYLE_SET* const* stream_styles(DATABASE& db)
{
    // The static array is refilled on each call with pointers into the given db, so reading
    // through them fills that model directly. A returned list is good until the next call with
    // another DATABASE, which redirects the same array.
    static WM_STYLE_SET* styles[14];
    // This order is the stream format. The writer and the reader both walk this list and the
    // stream carries no tags, so moving, adding or dropping an entry makes existing skin files
    // load sets into the wrong places. option_box_style and default_button_style are absent
    // because read_skin_from_file derives them.
    WM_STYLE_SET* order[14] = {&db.check_box_style,
                               &db.progress_bar_style,
                               &db.progress_bar_script_style,
                               &db.menu_dropdown_style,
                               &db.menu_button_style,
                               &db.menu_item_style,
                               &db.menu_alt_item_style,
                               &db.dialog_text_style,
                               &db.scrollbar_style,
                               &db.text_title_style,
                               &db.text_style,
                               &db.title_style,
                               &db.options_style,
                               &db.hidden_scrollbar_style};
    for (INT_S32 i = 0; i < 14; ++i)
        styles[i] = order[i];
    return styles;
}

// Points the shared config at the named file and parses it into style, with folder as the place
// for what the file refers to. A missing file returns before style is touched, so callers that
// ignore the result keep the look they had.
bool read_style_file(FOLDER& folder, CONFIG_FILE& config, const char* name, WM_STYLE_SET& style)
{
    config.set_filename(name, 1);
    if (!config.exists(folder))
        return false;
    return style.read_from_config_file(config, nullptr, nullptr, &folder) != 0;
}

// A number of the effects file; false when the key is missing or not a number.
bool read_number(CONFIG_FILE& config, FOLDER& folder, const char* key, INT_S64& value)
{
    char text[CONFIG_FILE::VALUE_SZ];
    if (!config.read(folder, key, text))
        return false;
    char* end = nullptr;
    long long parsed = std::strtoll(text, &end, 10);
    // strtoll leaves end at text when it finds no digits, so "abc" is refused, while "25ms" gives
    // 25. value is written only on success, which lets callers keep their defaults.
    if (end == text)
        return false;
    value = parsed;
    return true;
}

} // namespace

// The positions used here are tied to SKIN_ICON_NAMES: the ten disk names stand at 11 to 20, then
// parent_folder, file and folder at 21 to 23. A disk icon count above ten would run into
// parent_folder, and a new name inserted earlier in the list shifts all of these.
void give_file_chooser_icons(DATABASE& db)
{
    for (INT_S32 i = 0; i < FILE_SELECT_DISK_ICONS; ++i)
        WM_FILE_SELECT::disk_icon[i] = db.icons[11 + i];
    WM_FILE_SELECT::parent_folder_icon = db.icons[21];
    WM_FILE_SELECT::file_icon = db.icons[22];
    WM_FILE_SELECT::folder_icon = db.icons[23];
}

// ---------------------------------------------------------------------------------------------
// The skin folder

void DATABASE::read_in_skin(const char* path)
{
    // A null path leaves everything as it is, including skin_path and the progress rates.
    if (!path)
        return;
    installer_debug.printf("Loading skin from: %s\n", path);
    std::snprintf(skin_path, sizeof(skin_path), "%s", path);
    FOLDER folder;
    folder.set(path, 0, &data_folder);
    char location[FOLDER::LOCATION_SIZE];
    folder.get(location);
    installer_debug.printf("Path set to: %s\n", location);

    CONFIG_FILE config(1);
    // Carries the sets that end up in the window manager's statics rather than in a member of the
    // model.
    WM_STYLE_SET temp;
    bool option_box_read = false, default_button_read = false;

    // Each section enters its subfolder and climbs back only after the descent succeeded, so the
    // next one starts from the skin's root. A missing subfolder skips its whole group.
    if (folder.move_down("button"))
    {
        read_style_file(folder, config, "button.ss", temp);
        WM_DIALOG::set_default_object_style_set(temp);
        // The hint style and its flag change together, and only after a successful read, so a skin
        // without this file leaves the current hints in force.
        if (read_style_file(folder, config, "button_hints.ss", temp))
        {
            WM_BUTTON::hint_style_set = temp;
            WM_BUTTON::hint_style_set_initialised = 1;
        }
        read_style_file(folder, config, "menu_button.ss", menu_button_style);
        // Remembered for the fallback further down. It also stays false when the whole button
        // folder is missing.
        default_button_read =
            read_style_file(folder, config, "default_button.ss", default_button_style);
        folder.move_up();
    }
    if (folder.move_down("menu"))
    {
        read_style_file(folder, config, "menu_dropdown.ss", menu_dropdown_style);
        read_style_file(folder, config, "menu_item.ss", menu_item_style);
        read_style_file(folder, config, "menu_alt_item.ss", menu_alt_item_style);
        folder.move_up();
    }
    if (folder.move_down("check_box"))
    {
        read_style_file(folder, config, "check_box.ss", check_box_style);
        option_box_read = read_style_file(folder, config, "option_box.ss", option_box_style);
        folder.move_up();
    }
    if (folder.move_down("progress_bar"))
    {
        read_style_file(folder, config, "progress_bar.ss", progress_bar_style);
        read_style_file(folder, config, "progress_bar_script.ss", progress_bar_script_style);
        folder.move_up();
    }
    if (folder.move_down("dialog"))
    {
        read_style_file(folder, config, "background.ss", temp);
        WM_DIALOG::set_default_dialog_style_set(temp);
        read_style_file(folder, config, "text.ss", dialog_text_style);
        read_style_file(folder, config, "title.ss", temp);
        WM_DIALOG::set_default_title_style_set(temp);
        folder.move_up();
    }
    if (folder.move_down("options"))
    {
        read_style_file(folder, config, "options.ss", options_style);
        folder.move_up();
    }
    if (folder.move_down("text_win"))
    {
        read_style_file(folder, config, "scrollbar.ss", scrollbar_style);
        read_style_file(folder, config, "text_title.ss", text_title_style);
        read_style_file(folder, config, "text.ss", text_style);
        folder.move_up();
    }
    if (folder.move_down("title"))
    {
        read_style_file(folder, config, "title.ss", title_style);
        folder.move_up();
    }
    // A skin without the second looks shows on/off options and the default button as it shows
    // the choice of one and every other button.
    if (!option_box_read)
        option_box_style = check_box_style;
    // This copies the default object style into default_button_style, so it has to run after the
    // button section has installed button.ss as that default.
    if (!default_button_read)
        WM_DIALOG::get_default_object_style_set(default_button_style);
    if (folder.move_down("icons"))
    {
        // The index picks both the file name and the slot in icons, so the two must keep the same
        // order. Load results are not checked here: one icon that fails does not stop the others.
        for (INT_S16 i = 0; i < DATABASE_ICON_COUNT; ++i)
            icons[i].load(folder, SKIN_ICON_NAMES[i], -1, -1);
        folder.move_up();
    }

    // The effects start from the current defaults; the rates from 0.
    EFFECT_INFO effects = WM_DIALOG::default_dialog_effect_info;
    progress_bar_animation_x_rate = 0;
    progress_bar_animation_y_rate = 0;
    progress_bar_animation_update_rate = 0;
    // The effects file lies in the skin's root, which is where folder points again after the last
    // move_up.
    config.set_filename(SKIN_EFFECTS_FILE, 1);
    if (config.exists(folder))
    {
        INT_S64 value;
        if (read_number(config, folder, "flags", value))
            effects.flags = INT_U16(value);
        if (read_number(config, folder, "open_delay", value))
            effects.open_delay = INT_U32(value);
        if (read_number(config, folder, "display_delay", value))
            effects.display_delay = INT_U32(value);
        // The numbers are narrowed to the field's type without a range check: an alpha of 255 is
        // kept, while 300 would become 300 - 256 = 44.
        if (read_number(config, folder, "dragging_alpha", value))
            effects.dragging_alpha = INT_U8(value);
        if (read_number(config, folder, "progress_bar_animation_x_rate", value))
            progress_bar_animation_x_rate = INT_S16(value);
        if (read_number(config, folder, "progress_bar_animation_y_rate", value))
            progress_bar_animation_y_rate = INT_S16(value);
        if (read_number(config, folder, "progress_bar_animation_update_rate", value))
            progress_bar_animation_update_rate = INT_S16(value);
    }
    WM_DIALOG::default_dialog_effect_info = effects;
}

// ---------------------------------------------------------------------------------------------
// The skin file

bool write_skin_to_device(DATABASE& db, DATA_DEVICE& device)
{
    // Writes the image cache, the 14 style sets, the icons, four window manager styles, the
    // effects and the rates, in that order. It stops at the first failure with the earlier parts
    // already on the device, so a caller has to discard the output when this returns false.
    if (!WM_SCREEN_OBJECT::image_cache.put_to_data_device(device))
        return false;
    WM_STYLE_SET* const* styles = stream_styles(db);
    for (INT_S32 i = 0; i < 14; ++i)
        if (!styles[i]->put_to_data_device(device))
            return false;
    for (INT_S16 i = 0; i < DATABASE_ICON_COUNT; ++i)
        if (!db.icons[i].put_to_data_device(device))
            return false;
    WM_STYLE_SET temp;
    WM_DIALOG::get_default_dialog_style_set(temp);
    if (!temp.put_to_data_device(device))
        return false;
    WM_DIALOG::get_default_title_style_set(temp);
    if (!temp.put_to_data_device(device))
        return false;
    WM_DIALOG::get_default_object_style_set(temp);
    if (!temp.put_to_data_device(device))
        return false;
    // The hint style is written whether or not its initialised flag is set, so the stream has the
    // same layout in both cases.
    temp = WM_BUTTON::hint_style_set;
    if (!temp.put_to_data_device(device))
        return false;
    const EFFECT_INFO& effects = WM_DIALOG::default_dialog_effect_info;
    // The && chain fixes the order of the fields from left to right and ends at the first failed
    // write. The fields go out bare, so their types' widths belong to the format too.
    return (device << effects.flags) && (device << effects.open_delay) &&
           (device << effects.display_delay) && (device << effects.dragging_alpha) &&
           (device << db.progress_bar_animation_x_rate) &&
           (device << db.progress_bar_animation_y_rate) &&
           (device << db.progress_bar_animation_update_rate);
}

// Writes at the file's current position and leaves closing it to the caller.
INT_U8 DATABASE::write_skin_to_file(DATA_FILE& file)
{
    return write_skin_to_device(*this, file) ? 1 : 0;
}

// Mirrors write_skin_to_device step by step. With no names or lengths in the stream, a field added
// on one side alone shifts everything read after it, so both functions must change together.
bool read_skin_from_file(DATABASE& db, DATA_DEVICE& device)
{
    if (!WM_SCREEN_OBJECT::image_cache.get_from_data_device(device))
        return false;
    WM_STYLE_SET* const* styles = stream_styles(db);
    for (INT_S32 i = 0; i < 14; ++i)
        if (!styles[i]->get_from_data_device(device))
            return false;
    for (INT_S16 i = 0; i < DATABASE_ICON_COUNT; ++i)
        if (!db.icons[i].get_from_data_device(device))
            return false;
    WM_STYLE_SET temp;
    // Each default is read into temp first and installed only once complete, so a read that fails
    // here leaves the previous default in place.
    if (!temp.get_from_data_device(device))
        return false;
    WM_DIALOG::set_default_dialog_style_set(temp);
    if (!temp.get_from_data_device(device))
        return false;
    WM_DIALOG::set_default_title_style_set(temp);
    if (!temp.get_from_data_device(device))
        return false;
    WM_DIALOG::set_default_object_style_set(temp);
    if (!temp.get_from_data_device(device))
        return false;
    WM_BUTTON::hint_style_set = temp;
    WM_BUTTON::hint_style_set_initialised = 1;
    // Runs as soon as the icons are in the model and before the remaining numbers, so the file
    // chooser has its icons even if the stream ends early after this point.
    give_file_chooser_icons(db);

    // The four effect fields are collected in a copy and published together, so a failure among
    // them leaves the current effects whole. The rates below go straight into the model, where a
    // failure can leave the first ones already replaced.
    EFFECT_INFO effects = WM_DIALOG::default_dialog_effect_info;
    if (!(device >> effects.flags) || !(device >> effects.open_delay) ||
        !(device >> effects.display_delay) || !(device >> effects.dragging_alpha))
        return false;
    WM_DIALOG::default_dialog_effect_info = effects;
    if (!((device >> db.progress_bar_animation_x_rate) &&
          (device >> db.progress_bar_animation_y_rate) &&
          (device >> db.progress_bar_animation_update_rate)))
        return false;
    // The skin file's stream has no version to carry the second looks in: the on/off options
    // and the default button take the looks they had before them.
    db.option_box_style = db.check_box_style;
    // Takes the default object style that was installed from this same stream above, so it must
    // stay after that step.
    WM_DIALOG::get_default_object_style_set(db.default_button_style);
    return true;
}

bool run_skin_tool(DATABASE& db, const char* argument)
{
    FOLDER folder;
    char name[FOLDER::NAME_SIZE] = {0};
    // The argument is resolved before the skin folder is read, so an unusable file name ends the
    // tool with the model unchanged.
    if (!set_folder_from_file_argument(argument, folder, name, INT_S32(sizeof(name))))
        return false;
    db.read_in_skin(SKIN_TOOL_FOLDER);
    DATA_FILE* file = folder.open_data_file(name, FILE_MODE_WRITE, DATA_FILE_BYTE_ORDER_HEADER);
    if (!file)
        return false;
    bool ok = db.write_skin_to_file(*file) != 0;
    // close_stream stands on the left so that it runs even after a failed write. Its own failure
    // also makes the result false, since data may only reach the file on closing.
    ok = file->close_stream() && ok;
    FOLDER::close(file);
    return ok;
}

// ---------------------------------------------------------------------------------------------
// A skin appended to the executable

INT_U8 DATABASE::load_skin_from_exe()
{
    INT_U64 start = 0;
    // The order matters: start has a meaning only once find_appended_skin has succeeded. The limit
    // leaves room for start + 1, used below as an INT_S32: 0x7FFFFFFE + 1 is 0x7FFFFFFF, the
    // largest value it holds.
    if (!executable_path[0] || !find_appended_skin(executable_path, start) ||
        start > INT_U64(0x7FFFFFFE))
        return 0;
    const std::string path = executable_path;
    // Splits the path at its last slash: "/opt/app/setup" has it at 8, giving the folder
    // "/opt/app" and the name "setup". For "/setup" it is at 0, where the cut would leave an empty
    // folder, so "/" is passed instead. A path without a slash is refused.
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return 0;
    const std::string name = path.substr(slash + 1);
    FOLDER folder;
    if (!folder.set_from_path_string(slash == 0 ? "/" : path.substr(0, slash).c_str()))
        return 0;
    DATA_FILE* file = folder.open_data_file(name.c_str(), FILE_MODE_READ, 0);
    if (!file)
        return 0;
    INT_U8 swap_flag = 0;
    // The single header byte reads the same in either byte order, so it can be fetched before the
    // order is known. Reading it leaves the position at start + 1, where the stream begins when no
    // swap is needed.
    file->set_pos(INT_S32(start), 0);
    if (!(*file >> swap_flag))
    {
        FOLDER::close(file);
        return 0;
    }
    if (swap_flag)
    {
        // The skin was written on a machine of the other byte order. Any non-zero header byte
        // says so; the file is reopened swapping, not with the byte itself, since 0xFF would
        // ask the file to read a header of its own from its first byte.
        FOLDER::close(file);
        file = folder.open_data_file(name.c_str(), FILE_MODE_READ, 1);
        if (!file)
            return 0;
        // The reopened file starts from its beginning again, so the position is set just past the
        // header byte that was already examined.
        file->set_pos(INT_S32(start) + 1, 0);
    }
    // A skin that cannot be read whole is reported as not loaded (what was read stays).
    const bool read = read_skin_from_file(*this, *file);
    file->failed = !read;
    FOLDER::close(file);
    return read ? 1 : 0;
}

// Works on a copy held by replacement under a temporary name; out_name comes into being only
// through commit at the end. The skin is taken from db as it stands, so the caller must have
// loaded it beforehand.
bool append_skin_to_executable(DATABASE& db, FOLDER& exe_folder, const char* exe_name,
                               FOLDER& out_folder, const char* out_name)
{
    FOLDER_REPLACEMENT replacement(out_folder);
    DATA_FILE* out =
        start_executable_copy(exe_folder, exe_name, out_folder, replacement, ".skin-part");
    if (!out)
        return false;
    out->set_pos(0, 1);
    // Taken before the header byte is written, so the trailer leads to that byte, which
    // load_skin_from_exe expects to read first. A negative position counts as a failure below.
    const INT_S32 start = out->get_pos();
    // Zero tells load_skin_from_exe to read on without swapping.
    const INT_U8 header = 0;
    bool ok = start >= 0 && (*out << header) && write_skin_to_device(db, *out);
    if (ok)
    {
        INT_U8 trailer[SKIN_TRAILER_SIZE];
        std::memcpy(trailer, SKIN_TRAILER_MAGIC, 8);
        INT_U64 value = INT_U64(start);
        // Stores start with its highest byte first, filling from the end back to byte 8, after the
        // magic. For 0x12345 the last three bytes become 01 23 45 and the ones before them 0.
        // Shifting byte by byte gives the same trailer on machines of either byte order.
        for (INT_S32 i = SKIN_TRAILER_SIZE - 1; i >= 8; --i, value >>= 8)
            trailer[i] = INT_U8(value & 0xFF);
        ok = out->write_data_block(trailer, SKIN_TRAILER_SIZE) == SKIN_TRAILER_SIZE &&
             out->flush_cache();
    }
    // Closing comes first in the expression so that it happens after any failure too, and before
    // commit, which must see the finished file.
    ok = out->close_stream() && ok;
    FOLDER::close(out);
    // Given its bits and its name in the folder the replacement holds; removed when not.
    return ok && replacement.commit(out_name, 0755);
}
