// The installer database record: the whole data model as one versioned binary record ("database.bin"
// in the package, or "installer.idx" in the data folder), written at the newest version and read
// at any version up to it, older versions leaving the fields they lack at their defaults.
#include "database.h"

#include "image_cache.h"
#include "wm_button.h"
#include "wm_dialog.h"

#include <cstring>
#include <initializer_list>
#include <new>

namespace {

// ---- Strict transfers: a value moves whole (read_whole, write_whole) or the record fails ----

// A text into a field of size bytes: the first size - 1 characters are kept, the rest skipped.
// A text cut short or holding a NUL byte (which would end it early) fails the record.
bool get_text(DATA_DEVICE& device, char* field, INT_S32 size)
{
    // Cleared before the length is read, so a failure there leaves an empty text and not the
    // field's old content. The caller must pass a size of at least 1.
    field[0] = 0;
    INT_S32 length = 0;
    if (!device.read_record_length(length) || length < 0)
    {
        device.failed = true;
        return false;
    }
    INT_U8 scratch[256];
    // The text passes through scratch in steps of up to 256 bytes, and the loop runs to the stored
    // length and not to the field's size. The device therefore ends up at the start of the next
    // field even when the text is longer than this one.
    for (INT_S32 done = 0; done < length;)
    {
        INT_S32 step =
            length - done < INT_S32(sizeof(scratch)) ? length - done : INT_S32(sizeof(scratch));
        if (device.read_data_block(scratch, step) != step || memchr(scratch, 0, size_t(step)))
        {
            field[0] = 0;
            device.failed = true;
            return false;
        }
        // Bytes of this step that still fit. With size 1024 and a text of 1100 characters, the
        // first three steps keep 256 each, the fourth keeps 1023 - 768 = 255, and the last step of
        // 76 keeps none, since done is then past size - 1.
        INT_S32 kept = done < size - 1 ? (size - 1 - done < step ? size - 1 - done : step) : 0;
        if (kept > 0)
            memcpy(field + done, scratch, size_t(kept));
        done += step;
        // Terminated after each step, at done while there is room and at the last byte once the
        // field is full, so the field is a proper string on leaving the loop at whatever length.
        field[done < size - 1 ? done : size - 1] = 0;
    }
    return true;
}

// A text of the records: read as into a char[DATABASE_TEXT_SZ] (the first 1023 characters kept,
// whatever the field could hold), then held in the memory it needs, in the pool when one is
// given. On failure it is empty.
template <INT_S32 SIZE>
bool get_text(DATA_DEVICE& device, DATABASE_TEXT_FIELD<SIZE>& field,
              DATABASE_TEXT_POOL* pool = nullptr)
{
    char buffer[DATABASE_TEXT_SZ];
    field.clear();
    if (!get_text(device, buffer, DATABASE_TEXT_SZ))
        return false;
    // The device has already moved past the text here, yet a field that cannot take it fails the
    // record just as a short read does.
    if (!field.assign(buffer, pool))
    {
        device.failed = true;
        return false;
    }
    return true;
}

// Writes at most the field's own characters, even from a field that lost its terminator.
bool put_text(DATA_DEVICE& device, const char* field, INT_S32 size)
{
    // strnlen stops at size, so a field without a terminator is not read past its end. The length
    // goes out first as an INT_S32, which is where the four bytes of TEXT_MIN come from.
    INT_S32 length = INT_S32(strnlen(field, size_t(size)));
    if (!device.write_whole(length))
        return false;
    // An empty text is complete with its length, so no block of zero bytes is sent to the device.
    if (length == 0)
        return true;
    INT_S32 done = device.write_data_block(reinterpret_cast<const INT_U8*>(field), length);
    device.failed = done != length;
    return !device.failed;
}

// At most DATABASE_TEXT_SZ characters, as the record's writer always took of a field.
template <INT_S32 SIZE>
bool put_text(DATA_DEVICE& device, const DATABASE_TEXT_FIELD<SIZE>& field)
{
    return put_text(device, field.c_str(), DATABASE_TEXT_SZ);
}

// Platforms are texts from version 16 on; before, a code byte named as get_platform_string does.
bool get_platform(DATA_DEVICE& device, VELK_STRING& platform, INT_U8 version)
{
    if (version >= 16)
    {
        // Both the string's own result and the device's flag are checked, because the string is
        // read by its own class and not by the strict get_text above.
        if (!platform.get_from_data_device(device) || device.failed)
        {
            device.failed = true;
            return false;
        }
        return true;
    }
    // One byte in these versions against at least four for a text; platform_min holds the same
    // split at version 16 and must change together with this test.
    INT_U8 code = 0;
    if (!device.read_whole(code))
        return false;
    platform = DATABASE::get_platform_string(code);
    return true;
}

// Writes a string as a length and its characters, a null text as an empty one. What goes out here
// is read back through VELK_STRING::get_from_data_device, for platforms as well as for a client's
// filename and destname, so the two layouts have to agree.
bool put_string(DATA_DEVICE& device, VELK_STRING& platform)
{
    return put_text(device, platform.text ? platform.text : "", DATA_DEVICE_MAX_RECORD_LENGTH);
}

// Reads a record count. A negative count, or one whose records cannot fit in the bytes left
// (each takes at least min_bytes), fails before anything is allocated.
bool get_count(DATA_DEVICE& device, INT_S16& count, INT_S32 min_bytes)
{
    if (!device.read_whole(count))
        return false;
    // A negative remaining switches the size test off and leaves the sign test alone. The product
    // is taken in 64 bits: 1000 files of at least 31 bytes need 31000 bytes to be left, otherwise
    // the count is refused.
    INT_S32 remaining = device.get_remaining();
    if (count < 0 || (remaining >= 0 && INT_S64(count) * min_bytes > remaining))
    {
        device.failed = true;
        return false;
    }
    return true;
}

constexpr INT_S32 TEXT_MIN = 4; // an empty text is its length alone

// The least a platform takes: the length of an empty text from version 16 on, the single code byte
// before.
INT_S32 platform_min(INT_U8 version)
{
    return version >= 16 ? TEXT_MIN : 1;
}

// The least a FILE record takes, mirroring FILE::get_from_data_device field by field. At version
// 20 that is 20 + 4 + 1 + 1 + 1 + 4 = 31 bytes, at version 7 it is 20 + 1 + 1 + 4 = 26. A figure
// above the true minimum would make get_count refuse good records; one below it merely weakens the
// test. The same holds for the other minimums here.
INT_S32 file_min(INT_U8 version)
{
    return 5 * TEXT_MIN + platform_min(version) + 1 + (version >= 18) + (version >= 8) + TEXT_MIN;
}

// The type byte, nine texts and the platform: 41 bytes from version 16 on, 38 before.
INT_S32 shortcut_min(INT_U8 version)
{
    return 1 + 9 * TEXT_MIN + platform_min(version);
}

// The name, the system paths flag, the default path from version 7, the two INT_S16 counts for
// files and shortcuts, and four uninstaller texts from version 9. That gives 29 bytes at version
// 20 and 9 at version 6, for an installation with no files or shortcuts.
INT_S32 installation_min(INT_U8 version)
{
    return TEXT_MIN + 1 + (version >= 7 ? TEXT_MIN : 0) + 2 + 2 + (version >= 9 ? 4 * TEXT_MIN : 0);
}

// Follows INSTALLER_CLIENT::get_from_data_device: the platform, the path at the size FOLDER gives
// for its stream, two strings and the compression flag.
INT_S32 client_min(INT_U8 version)
{
    return platform_min(version) + FOLDER::STREAM_SIZE + 2 * TEXT_MIN + 1;
}

// The language strings in record order, with the version that brought each run. String 0 (the
// name) follows string 1 because the name came later.
struct STRING_RUN
{
    // Both ends belong to the run, so it holds last - first + 1 strings. A from of 0 puts the run
    // in records of every version.
    INT_S16 first, last;
    INT_U8 from;
};
// Reader, writer and language_min all walk this table, so its order is the record's layout. A new
// string needs a run of its own with the version that brings it; widening an existing run would
// shift the fields of records already written. At version 5 the runs from 0 and 3 apply, which
// makes 1 + 5 + 23 + 9 + 2 + 14 = 54 strings.
const STRING_RUN language_string_runs[] = {
    {1, 1, 0},   {0, 0, 6},   {2, 6, 0},   {7, 9, 17},   {10, 32, 0},  {33, 33, 15}, {34, 42, 0},
    {43, 44, 3}, {45, 58, 0}, {59, 60, 9}, {61, 61, 14}, {62, 64, 19}, {65, 68, 20}};

// The least a LANGUAGE record takes. It depends on the number of installations, as each language
// holds one name for each of them; the 4 stands for the licence and readme paths and filenames.
INT_S32 language_min(INT_U8 version, INT_S16 installation_count)
{
    INT_S32 texts = installation_count + 4;
    for (const STRING_RUN& run : language_string_runs)
        if (version >= run.from)
            texts += run.last - run.first + 1;
    // The 2 is the readme's line count, and version 15 adds two texts and a line count for the
    // release notes. At version 20 with two installations there are 2 + 4 + 69 = 75 texts, so 300
    // + 2 + 10 = 312 bytes.
    INT_S32 bytes = texts * TEXT_MIN + 2;
    if (version >= 15)
        bytes += 2 * TEXT_MIN + 2;
    return bytes;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// File, shortcut and installation records

bool DATABASE::FILE::get_from_data_device(DATA_DEVICE& device, INT_U8 version,
                                          DATABASE_TEXT_POOL* pool)
{
    // The order of this chain is the record's layout, and the first failure ends it with the later
    // fields unread. Fields are placed by position and not by age: switch_user, from version 18,
    // comes before overwrite, from version 8. A version 12 record thus goes from stamp straight to
    // overwrite. The pool, when given, holds the texts.
    return get_text(device, src_name, pool) && get_text(device, src_path_from_xml, pool) &&
           get_text(device, dest_path_from_inst_loc, pool) &&
           get_platform(device, platform, version) && get_text(device, dest_name, pool) &&
           get_text(device, system_dest_path_from_inst_loc, pool) && device.read_whole(stamp) &&
           (version < 18 || device.read_whole(switch_user)) &&
           (version < 8 || device.read_whole(overwrite)) && get_text(device, packed_name, pool);
}

// Writes the newest layout, so there are no version tests; the order must stay that of the reader
// above, with switch_user and overwrite both present.
bool DATABASE::FILE::put_to_data_device(DATA_DEVICE& device)
{
    return put_text(device, src_name) && put_text(device, src_path_from_xml) &&
           put_text(device, dest_path_from_inst_loc) && put_string(device, platform) &&
           put_text(device, dest_name) && put_text(device, system_dest_path_from_inst_loc) &&
           device.write_whole(stamp) && device.write_whole(switch_user) &&
           device.write_whole(overwrite) && put_text(device, packed_name);
}

// The platform is the one field here whose form depends on the version. The remaining fields are
// stored the same way in all versions, so a new one would need a version test here and a matching
// term in shortcut_min.
bool DATABASE::SHORTCUT::get_from_data_device(DATA_DEVICE& device, INT_U8 version,
                                              DATABASE_TEXT_POOL* pool)
{
    return device.read_whole(type) && get_text(device, target, pool) &&
           get_text(device, name, pool) && get_text(device, menu_group, pool) &&
           get_platform(device, platform, version) && get_text(device, extra_text, pool) &&
           get_text(device, extra_path_from_inst_loc, pool) &&
           get_text(device, system_extra_path_from_inst_loc, pool) &&
           get_text(device, extra_filename, pool) &&
           get_text(device, target_path_from_inst_loc, pool) &&
           get_text(device, system_target_path_from_inst_loc, pool);
}

// Same order as the reader above, with the platform written as a text, the form used from version
// 16 on.
bool DATABASE::SHORTCUT::put_to_data_device(DATA_DEVICE& device)
{
    return device.write_whole(type) && put_text(device, target) && put_text(device, name) &&
           put_text(device, menu_group) && put_string(device, platform) &&
           put_text(device, extra_text) && put_text(device, extra_path_from_inst_loc) &&
           put_text(device, system_extra_path_from_inst_loc) && put_text(device, extra_filename) &&
           put_text(device, target_path_from_inst_loc) &&
           put_text(device, system_target_path_from_inst_loc);
}

// Reads one installation over whatever the object held. Its files and shortcuts keep their texts
// in this installation's text_pool, so those texts depend on the installation and must not be used
// after its pool is released.
bool DATABASE::INSTALLATION::get_from_data_device(DATA_DEVICE& device, INT_U8 version)
{
    release();
    if (!get_text(device, name) || !device.read_whole(allow_system_paths))
        return false;
    if (version >= 7 && !get_text(device, default_path))
        return false;

    INT_S16 count = 0;
    // The count is tested against the bytes left before the array is made, so a damaged count
    // cannot ask for memory that the record could not fill.
    if (!get_count(device, count, file_min(version)))
        return false;
    if (count > 0)
    {
        files = new (std::nothrow) FILE[count];
        if (files == nullptr)
            return false;
        // Set as soon as the array exists and before its elements are read, so that a failure part
        // way leaves the count and the array in agreement.
        file_count = count;
        for (INT_S16 i = 0; i < count; ++i)
            if (!files[i].get_from_data_device(device, version, &text_pool))
                return false;
    }

    // count is used again for the shortcuts; file_count already has its own copy.
    if (!get_count(device, count, shortcut_min(version)))
        return false;
    if (count > 0)
    {
        shortcuts = new (std::nothrow) SHORTCUT[count];
        if (shortcuts == nullptr)
            return false;
        shortcut_count = count;
        for (INT_S16 i = 0; i < count; ++i)
            if (!shortcuts[i].get_from_data_device(device, version, &text_pool))
                return false;
    }

    if (version < 9)
        return true;
    return get_text(device, uninstaller_name) && get_text(device, uninstaller_filename) &&
           get_text(device, uninstaller_path) && get_text(device, uninstaller_syspath);
}

// Writes the newest layout: the default path and the uninstaller texts go out whatever they hold,
// since the reader expects them at this version.
bool DATABASE::INSTALLATION::put_to_data_device(DATA_DEVICE& device)
{
    if (!put_text(device, name) || !device.write_whole(allow_system_paths) ||
        !put_text(device, default_path))
        return false;
    // A missing array or a count below 1 is written as 0 with no records after it, so the stored
    // count matches the records that follow. The shortcuts below are treated alike.
    INT_S16 count = files != nullptr && file_count > 0 ? file_count : 0;
    if (!device.write_whole(count))
        return false;
    for (INT_S16 i = 0; i < count; ++i)
        if (!files[i].put_to_data_device(device))
            return false;
    count = shortcuts != nullptr && shortcut_count > 0 ? shortcut_count : 0;
    if (!device.write_whole(count))
        return false;
    for (INT_S16 i = 0; i < count; ++i)
        if (!shortcuts[i].put_to_data_device(device))
            return false;
    return put_text(device, uninstaller_name) && put_text(device, uninstaller_filename) &&
           put_text(device, uninstaller_path) && put_text(device, uninstaller_syspath);
}

// ---------------------------------------------------------------------------------------------
// Language and client records

bool DATABASE::LANGUAGE::get_from_data_device(DATA_DEVICE& device, INT_U8 version,
                                              INT_S16 installation_count)
{
    // Starts from a released object, since the strings of runs newer than the version are skipped
    // below and would otherwise keep what an earlier read put there.
    release();
    for (const STRING_RUN& run : language_string_runs)
    {
        // A run newer than the record takes no bytes in it, so it is passed over without touching
        // the device.
        if (version < run.from)
            continue;
        for (INT_S16 k = run.first; k <= run.last; ++k)
            if (!get_text(device, strings[k]))
                return false;
    }
    // The name has a run of its own from version 6. For older records the title stands in, which
    // gives get_languages something to compare with the default language name.
    if (version < 6)
        strings[NAME] = strings[LANGUAGE_TITLE];

    // The names carry no count of their own. The number comes from the installations read earlier
    // in the same record, so a different installation_count would put each later field out of
    // step.
    if (installation_count > 0)
    {
        installation_names = new (std::nothrow) DATABASE_TEXT[installation_count];
        if (installation_names == nullptr)
            return false;
        installation_name_count = installation_count;
        for (INT_S16 i = 0; i < installation_count; ++i)
            if (!get_text(device, installation_names[i]))
                return false;
    }

    if (!get_text(device, licence.path) || !get_text(device, licence.filename) ||
        !get_text(device, readme.path) || !get_text(device, readme.filename) ||
        !device.read_whole(readme.lines))
        return false;
    // The release notes came with version 15 and end the record, so older ones are complete here.
    if (version < 15)
        return true;
    return get_text(device, release_notes.path) && get_text(device, release_notes.filename) &&
           device.read_whole(release_notes.lines);
}

// installation_count must be the number of installations written to the same record, because the
// reader takes that number as the count of names.
bool DATABASE::LANGUAGE::put_to_data_device(DATA_DEVICE& device, INT_S16 installation_count)
{
    for (const STRING_RUN& run : language_string_runs)
        for (INT_S16 k = run.first; k <= run.last; ++k)
            if (!put_text(device, strings[k]))
                return false;
    // One name per installation of the model, whatever this language was given.
    for (INT_S16 i = 0; i < installation_count; ++i)
    {
        // Installations beyond the names this language has get an empty name, so the number
        // written stays right. With three installations and two names, the third goes out as a
        // length of 0.
        const char* name = installation_names != nullptr && i < installation_name_count
                               ? installation_names[i]
                               : "";
        if (!put_text(device, name, DATABASE_TEXT_SZ))
            return false;
    }
    return put_text(device, licence.path) && put_text(device, licence.filename) &&
           put_text(device, readme.path) && put_text(device, readme.filename) &&
           device.write_whole(readme.lines) && put_text(device, release_notes.path) &&
           put_text(device, release_notes.filename) && device.write_whole(release_notes.lines);
}

// Clients are in the record from version 12 on, but the platform became a text at 16, so the
// version still matters here. Each nested read is checked by its result and by the device's flag.
bool DATABASE::INSTALLER_CLIENT::get_from_data_device(DATA_DEVICE& device, INT_U8 version)
{
    if (!get_platform(device, platform, version))
        return false;
    if (!path.get_from_data_device(device) || device.failed)
        return false;
    if (!filename.get_from_data_device(device) || device.failed)
        return false;
    if (!destname.get_from_data_device(device) || device.failed)
        return false;
    return device.read_whole(compress_data);
}

// filename and destname go through put_string, so a null text is written as an empty one; the path
// writes itself, and its outcome is checked by both its result and the device's flag.
bool DATABASE::INSTALLER_CLIENT::put_to_data_device(DATA_DEVICE& device)
{
    return put_string(device, platform) && path.put_to_data_device(device) && !device.failed &&
           put_string(device, filename) && put_string(device, destname) &&
           device.write_whole(compress_data);
}

// ---------------------------------------------------------------------------------------------
// The whole record

namespace {

// The fourteen style sets in the order the record stores them.
WM_STYLE_SET DATABASE::*const record_style_sets[] = {&DATABASE::check_box_style,
                                                     &DATABASE::progress_bar_style,
                                                     &DATABASE::progress_bar_script_style,
                                                     &DATABASE::menu_dropdown_style,
                                                     &DATABASE::menu_button_style,
                                                     &DATABASE::menu_item_style,
                                                     &DATABASE::menu_alt_item_style,
                                                     &DATABASE::dialog_text_style,
                                                     &DATABASE::scrollbar_style,
                                                     &DATABASE::text_title_style,
                                                     &DATABASE::text_style,
                                                     &DATABASE::title_style,
                                                     &DATABASE::options_style,
                                                     &DATABASE::hidden_scrollbar_style};
// The second looks, stored after those from version 20 on.
WM_STYLE_SET DATABASE::*const second_look_style_sets[] = {&DATABASE::option_box_style,
                                                          &DATABASE::default_button_style};

// A nested record of another layer: its own result and the device's failed flag both count.
bool get_record(DATA_DEVICE& device, DATA_DEVICE_CLIENT& record)
{
    if (!record.get_from_data_device(device) || device.failed)
    {
        device.failed = true;
        return false;
    }
    return true;
}

// A style set of the record: its skin images open only from the application's data folders or
// from the package's own images in the image cache read before it.
bool get_record(DATA_DEVICE& device, WM_STYLE_SET& style)
{
    if (!style.get_confined_from_data_device(device, "Installer database") || device.failed)
    {
        device.failed = true;
        return false;
    }
    return true;
}

// The writing side of get_record: either sign of failure, the result or the flag, ends up as both,
// so callers need to test the result alone.
bool put_record(DATA_DEVICE& device, DATA_DEVICE_CLIENT& record)
{
    if (!record.put_to_data_device(device) || device.failed)
    {
        device.failed = true;
        return false;
    }
    return true;
}

// Reads the values in list order and stops at the first failure, leaving the rest untouched.
// Callers name T, which fixes the width of each value in the record: a pointer to a field of
// another type does not compile.
template <typename T>
bool get_all(DATA_DEVICE& device, std::initializer_list<T*> values)
{
    for (T* value : values)
        if (!device.read_whole(*value))
            return false;
    return true;
}

// Takes values where get_all takes pointers. With T named by the caller, a wider variable in the
// braces is a narrowing conversion and does not compile, so a field whose type grows cannot be cut
// without notice.
template <typename T>
bool put_all(DATA_DEVICE& device, std::initializer_list<T> values)
{
    for (T value : values)
        if (!device.write_whole(value))
            return false;
    return true;
}

// ---- The steps of the record's reader, in the order the record holds them ----

// The images the record carries, then how the installer shows itself: the trace switches, the
// file cache, the default language and the window's and every dialog's place.
bool get_display(DATA_DEVICE& device, DATABASE& db, INT_U8 version)
{
    // The image cache has to come first: the style sets read in get_looks may take their skin
    // images from it.
    if (!get_record(device, wm_image_cache()) || !get_record(device, db.background_image))
        return false;
    if (version >= 10 && !device.read_whole(db.log_settings_value))
        return false;
    if (!device.read_whole(db.show_frame_rate))
        return false;
    if (version >= 2 && !device.read_whole(db.show_filenames))
        return false;
    if (version >= 3 && !device.read_whole(db.show_filepaths))
        return false;
    if (!device.read_whole(db.file_cache_sz) ||
        !get_text(device, db.default_language_name, DATABASE_TEXT_SZ))
        return false;
    if (!get_all<INT_S16>(device, {&db.window.width, &db.window.height}) ||
        !get_all<INT_U8>(device, {&db.window.fullscreen, &db.window.show_bg_title}) ||
        !get_all<INT_S16>(device, {&db.dialog.x, &db.dialog.y, &db.dialog.width, &db.dialog.height,
                                   &db.dialog.button_gap}))
        return false;
    if (version < 4)
        // Only the sizes of the exit and error confirmations existed then.
        return get_all<INT_S16>(
            device, {&db.exit.width, &db.exit.height, &db.error.width, &db.error.height});
    // From version 4 on, each dialog's position and size are followed by its drag flag, with the
    // new folder flag ahead of it for the file selection. The flag of the main dialog stands alone
    // at the start because that dialog's numbers were read above, in the part common to all
    // versions.
    return device.read_whole(db.dialog.can_drag) &&
           get_all<INT_S16>(device, {&db.exit.x, &db.exit.y, &db.exit.width, &db.exit.height}) &&
           device.read_whole(db.exit.can_drag) &&
           get_all<INT_S16>(device,
                            {&db.error.x, &db.error.y, &db.error.width, &db.error.height}) &&
           device.read_whole(db.error.can_drag) &&
           get_all<INT_S16>(device, {&db.file_select.x, &db.file_select.y, &db.file_select.width,
                                     &db.file_select.height}) &&
           get_all<INT_U8>(device, {&db.file_select.new_folder_too, &db.file_select.can_drag}) &&
           get_all<INT_S16>(device,
                            {&db.about.x, &db.about.y, &db.about.width, &db.about.height}) &&
           device.read_whole(db.about.can_drag);
}

// The animated background and where the logs and the patch go.
bool get_background_and_logs(DATA_DEVICE& device, DATABASE& db, INT_U8 version)
{
    if (!get_text(device, db.background.path, DATABASE_TEXT_SZ) ||
        !get_text(device, db.background.filename, DATABASE_TEXT_SZ) ||
        !device.read_whole(db.background.speed) ||
        !get_all<INT_S16>(
            device, {&db.background.width, &db.background.height, &db.background.start_offset_ms}))
        return false;
    if (!get_text(device, db.log.dest_path_from_inst_loc, DATABASE_TEXT_SZ) ||
        !get_text(device, db.log.system_dest_path_from_inst_loc, DATABASE_TEXT_SZ))
        return false;
    // Records before version 13 end this step at the log paths, and that counts as success; the
    // patch fields then keep the values they had on entry.
    return version < 13 ||
           (get_text(device, db.patch.dest_path_from_inst_loc, DATABASE_TEXT_SZ) &&
            get_text(device, db.patch.system_dest_path_from_inst_loc, DATABASE_TEXT_SZ) &&
            device.read_whole(db.patch.do_check));
}

// The style sets, the icons, the window manager's default looks and effects, the progress bar's
// animation.
bool get_looks(DATA_DEVICE& device, DATABASE& db, INT_U8 version)
{
    // The writer walks the same two tables of members, so the order of the style sets is set in
    // one place. Inserting a set into the first table would break older records; a later addition
    // needs a table and a version test of its own, as the second looks have.
    for (WM_STYLE_SET DATABASE::*style : record_style_sets)
        if (!get_record(device, db.*style))
            return false;
    if (version >= 20)
        for (WM_STYLE_SET DATABASE::*style : second_look_style_sets)
            if (!get_record(device, db.*style))
                return false;
    // The number of icons is not stored: it is the size of the array, so changing that size
    // changes the layout at every version.
    for (IMAGE& icon : db.icons)
        if (!get_record(device, icon))
            return false;
    {
        // The window manager's defaults go through one style set, each copied in once read.
        WM_STYLE_SET style;
        // The setters stand in the order dialog, title, object, and the writer lists its getters
        // likewise. These are defaults of the window manager and not fields of db, so those
        // already set stay in force when a later part of the record fails.
        for (void (*set_default)(WM_STYLE_SET&) :
             {&WM_DIALOG::set_default_dialog_style_set, &WM_DIALOG::set_default_title_style_set,
              &WM_DIALOG::set_default_object_style_set})
        {
            if (!get_record(device, style))
                return false;
            set_default(style);
        }
        // The fourth style set is the button hint's. It is copied and its flag raised once the
        // read has succeeded.
        if (!get_record(device, style))
            return false;
        WM_BUTTON::hint_style_set = style;
        WM_BUTTON::hint_style_set_initialised = 1;
    }
    // Must follow the loop above: the default button takes a copy of the window manager's object
    // style, which for this record has just been set there. Done earlier, it would copy the style
    // in force before the load.
    if (version < 20)
    {
        // Before the second looks: on/off options look like the choice of one, and the button
        // that Return presses like every other.
        db.option_box_style = db.check_box_style;
        WM_DIALOG::get_default_object_style_set(db.default_button_style);
    }
    if (version >= 4)
    {
        // A reference to the window manager's own effect settings, so the values are read straight
        // into them and apply to dialogs outside this model too.
        EFFECT_INFO& effects = WM_DIALOG::default_dialog_effect_info;
        if (!device.read_whole(effects.flags) || !device.read_whole(effects.open_delay) ||
            !device.read_whole(effects.display_delay) || !device.read_whole(effects.dragging_alpha))
            return false;
    }
    return version < 5 || get_all<INT_S16>(device, {&db.progress_bar_animation_x_rate,
                                                    &db.progress_bar_animation_y_rate,
                                                    &db.progress_bar_animation_update_rate});
}

// What is installed: its version and build, when the package was made, the desktop it needs.
bool get_application(DATA_DEVICE& device, DATABASE& db, INT_U8 version)
{
    if (!get_text(device, db.application.version, DATABASE_TEXT_SZ) ||
        !device.read_whole(db.application.build_number) ||
        !get_text(device, db.application.app_string, DATABASE_TEXT_SZ))
        return false;
    // The time stamp came with version 8 and the desktop size with version 9, so a version 8
    // record holds the first and ends this step there.
    if (version >= 8 && !device.read_whole(db.time_stamp))
        return false;
    return version < 9 ||
           get_all<INT_S16>(device, {&db.check_desktop_size.width, &db.check_desktop_size.height});
}

// The installations, each with its files and shortcuts. The count is kept as each array is made,
// so that what was read is freed on a failure.
bool get_installations(DATA_DEVICE& device, DATABASE& db, INT_U8 version)
{
    // Has to run before get_languages, which uses installation_count both for the least size of a
    // language and for the names to read in each.
    INT_S16 count = 0;
    if (!get_count(device, count, installation_min(version)))
        return false;
    if (count <= 0)
        return true;
    db.installations = new (std::nothrow) DATABASE::INSTALLATION[count];
    if (db.installations == nullptr)
        return false;
    db.installation_count = count;
    for (INT_S16 i = 0; i < count; ++i)
        if (!db.installations[i].get_from_data_device(device, version))
            return false;
    return true;
}

// The languages; the last one with the default name becomes the current language.
bool get_languages(DATA_DEVICE& device, DATABASE& db, INT_U8 version)
{
    INT_S16 count = 0;
    if (!get_count(device, count, language_min(version, db.installation_count)))
        return false;
    if (count <= 0)
        return true;
    db.languages = new (std::nothrow) DATABASE::LANGUAGE[count];
    if (db.languages == nullptr)
        return false;
    db.language_count = count;
    for (INT_S16 i = 0; i < count; ++i)
    {
        if (!db.languages[i].get_from_data_device(device, version, db.installation_count))
            return false;
        // default_language_name was read in get_display and is cut at the same DATABASE_TEXT_SZ as
        // the language strings, so long names still compare equal. Without a match,
        // current_language stays as it was before the loop.
        if (strcmp(db.languages[i].strings[DATABASE::LANGUAGE::NAME], db.default_language_name) ==
            0)
            db.current_language = i;
    }
    return true;
}

// The skin folder and the client programs, from the versions that carry them.
bool get_skin_and_clients(DATA_DEVICE& device, DATABASE& db, INT_U8 version)
{
    if (version >= 11 && !get_text(device, db.skin_path, DATABASE_PATH_SZ))
        return false;
    // The skin path came with version 11 and the clients with version 12, so a version 11 record
    // ends after the path.
    if (version < 12)
        return true;
    INT_S16 count = 0;
    if (!get_count(device, count, client_min(version)))
        return false;
    if (count <= 0)
        return true;
    db.clients = new (std::nothrow) DATABASE::INSTALLER_CLIENT*[count];
    if (db.clients == nullptr)
        return false;
    // The array holds pointers and its clients are made one by one. Nulling them before
    // client_count is set means that, after a failure part way, each counted entry is either null
    // or a client.
    for (INT_S16 i = 0; i < count; ++i)
        db.clients[i] = nullptr;
    db.client_count = count;
    for (INT_S16 i = 0; i < count; ++i)
    {
        db.clients[i] = new (std::nothrow) DATABASE::INSTALLER_CLIENT;
        if (db.clients[i] == nullptr || !db.clients[i]->get_from_data_device(device, version))
            return false;
    }
    return true;
}

} // namespace

// Reads the whole model, replacing what it held. The steps run in record order and depend on each
// other: the image cache before the style sets, the default language name and the installations
// before the languages. On false the model may be partly filled, so the caller must go by the
// result.
bool DATABASE::get_from_data_device(DATA_DEVICE& device)
{
    clear();

    INT_U8 version = 0;
    if (!device.read_whole(version))
        return false;
    // A version byte above the newest one known here is read with the newest layout, so the tests
    // in the steps see at most DATABASE_RECORD_VERSION.
    if (version > DATABASE_RECORD_VERSION)
        version = DATABASE_RECORD_VERSION;

    if (!get_display(device, *this, version) || !get_background_and_logs(device, *this, version) ||
        !get_looks(device, *this, version) || !get_application(device, *this, version) ||
        !get_installations(device, *this, version) || !get_languages(device, *this, version) ||
        !get_skin_and_clients(device, *this, version))
        return false;

    // The wizard starts on the page after the welcome page.
    state = INSTALLER_STATE_WELCOME;
    // get_next_state works from the current state, which is why the welcome page is set first.
    // This is reached once the whole record has been read.
    state = get_next_state();
    WM_STYLE_SET::cache_flags = 8;
    return true;
}

// Writes each field without version tests, in the order of the reader's steps. A new field needs a
// higher DATABASE_RECORD_VERSION, a write here, a read at the same place under a version test,
// and, inside a counted record, a term in that record's minimum.
bool DATABASE::put_to_data_device(DATA_DEVICE& device)
{
    if (!device.write_whole(DATABASE_RECORD_VERSION) || !put_record(device, wm_image_cache()) ||
        !put_record(device, background_image))
        return false;
    if (!device.write_whole(log_settings_value) ||
        !put_all<INT_U8>(device, {show_frame_rate, show_filenames, show_filepaths}) ||
        !device.write_whole(file_cache_sz) ||
        !put_text(device, default_language_name, DATABASE_TEXT_SZ))
        return false;
    // The counterpart of get_display from version 4 on: the main dialog's drag flag follows
    // button_gap, and each further dialog's flag follows its size.
    if (!put_all<INT_S16>(device, {window.width, window.height}) ||
        !put_all<INT_U8>(device, {window.fullscreen, window.show_bg_title}) ||
        !put_all<INT_S16>(device,
                          {dialog.x, dialog.y, dialog.width, dialog.height, dialog.button_gap}) ||
        !device.write_whole(dialog.can_drag) ||
        !put_all<INT_S16>(device, {exit.x, exit.y, exit.width, exit.height}) ||
        !device.write_whole(exit.can_drag) ||
        !put_all<INT_S16>(device, {error.x, error.y, error.width, error.height}) ||
        !device.write_whole(error.can_drag) ||
        !put_all<INT_S16>(device,
                          {file_select.x, file_select.y, file_select.width, file_select.height}) ||
        !put_all<INT_U8>(device, {file_select.new_folder_too, file_select.can_drag}) ||
        !put_all<INT_S16>(device, {about.x, about.y, about.width, about.height}) ||
        !device.write_whole(about.can_drag))
        return false;
    if (!put_text(device, background.path, DATABASE_TEXT_SZ) ||
        !put_text(device, background.filename, DATABASE_TEXT_SZ) ||
        !device.write_whole(background.speed) ||
        !put_all<INT_S16>(device,
                          {background.width, background.height, background.start_offset_ms}))
        return false;
    if (!put_text(device, log.dest_path_from_inst_loc, DATABASE_TEXT_SZ) ||
        !put_text(device, log.system_dest_path_from_inst_loc, DATABASE_TEXT_SZ) ||
        !put_text(device, patch.dest_path_from_inst_loc, DATABASE_TEXT_SZ) ||
        !put_text(device, patch.system_dest_path_from_inst_loc, DATABASE_TEXT_SZ) ||
        !device.write_whole(patch.do_check))
        return false;

    // The style sets, then the second looks, then the icons, as get_looks reads them at version 20
    // and above.
    for (WM_STYLE_SET DATABASE::*style : record_style_sets)
        if (!put_record(device, this->*style))
            return false;
    for (WM_STYLE_SET DATABASE::*style : second_look_style_sets)
        if (!put_record(device, this->*style))
            return false;
    for (IMAGE& icon : icons)
        if (!put_record(device, icon))
            return false;
    {
        // One style set carries each of the window manager's defaults in turn: filled by the
        // getter, then written. The button hint is copied into it last, matching the fourth read
        // in get_looks.
        WM_STYLE_SET style;
        for (void (*get_default)(WM_STYLE_SET&) :
             {&WM_DIALOG::get_default_dialog_style_set, &WM_DIALOG::get_default_title_style_set,
              &WM_DIALOG::get_default_object_style_set})
        {
            get_default(style);
            if (!put_record(device, style))
                return false;
        }
        style = WM_BUTTON::hint_style_set;
        if (!put_record(device, style))
            return false;
    }
    const EFFECT_INFO& effects = WM_DIALOG::default_dialog_effect_info;
    if (!device.write_whole(effects.flags) || !device.write_whole(effects.open_delay) ||
        !device.write_whole(effects.display_delay) || !device.write_whole(effects.dragging_alpha))
        return false;
    if (!put_all<INT_S16>(device, {progress_bar_animation_x_rate, progress_bar_animation_y_rate,
                                   progress_bar_animation_update_rate}))
        return false;

    if (!put_text(device, application.version, DATABASE_TEXT_SZ) ||
        !device.write_whole(application.build_number) ||
        !put_text(device, application.app_string, DATABASE_TEXT_SZ) ||
        !device.write_whole(time_stamp) ||
        !put_all<INT_S16>(device, {check_desktop_size.width, check_desktop_size.height}))
        return false;

    // Kept in a variable of its own because the languages need it again below. If installations is
    // null while installation_count is 3, then 0 is written and each language must write 0 names,
    // which is what the reader will expect.
    INT_S16 installs = installations != nullptr && installation_count > 0 ? installation_count : 0;
    if (!device.write_whole(installs))
        return false;
    for (INT_S16 i = 0; i < installs; ++i)
        if (!installations[i].put_to_data_device(device))
            return false;
    INT_S16 count = languages != nullptr && language_count > 0 ? language_count : 0;
    if (!device.write_whole(count))
        return false;
    for (INT_S16 i = 0; i < count; ++i)
        if (!languages[i].put_to_data_device(device, installs))
            return false;
    if (!put_text(device, skin_path, DATABASE_PATH_SZ))
        return false;
    // Same rule as for the installations and languages: a null array counts as empty.
    count = clients != nullptr && client_count > 0 ? client_count : 0;
    if (!device.write_whole(count))
        return false;
    for (INT_S16 i = 0; i < count; ++i)
    {
        // A missing client cannot be left out without changing the count: write an empty one.
        INSTALLER_CLIENT empty;
        INSTALLER_CLIENT& client = clients[i] != nullptr ? *clients[i] : empty;
        if (!client.put_to_data_device(device))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// "installer.idx"

bool DATABASE::save()
{
    // A file that cannot be opened gives false before anything is written.
    DATA_FILE* file =
        data_folder.open_data_file("installer.idx", FILE_MODE_WRITE, char(-1), INT_U8(0));
    if (file == nullptr)
        return false;
    // The result is kept aside so that the file is closed whether or not the record was written
    // whole.
    bool written = put_to_data_device(*file);
    FOLDER::close(file);
    return written;
}

// A file that cannot be opened leaves the model as it was, because clear() runs inside
// get_from_data_device. Once reading has begun the old content is gone, so a false from there
// leaves a cleared or partly filled model.
bool DATABASE::load()
{
    DATA_FILE* file =
        data_folder.open_data_file("installer.idx", FILE_MODE_READ, char(-1), INT_U8(0));
    if (file == nullptr)
        return false;
    bool read = get_from_data_device(*file);
    FOLDER::close(file);
    return read;
}
