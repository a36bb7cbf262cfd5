// CONFIG_FILE: settings files of key and value lines, cached or streaming, replaced whole.
#include "config_file.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "debug_stream.h"
#include "host_text.h"
#include "text_file.h"
#include "velk_error.h"

static const char default_name[] = "settings";
static const char trace_source[] = "platform/system/code/config_file";

// Sets a soft error and traces it on the platform channel when that is on.
static void config_error(INT_U16 code, const char* arg, INT_S32 line)
{
    set_error_code(code, arg);
    if (platform_debug_stream.flags)
        platform_debug_stream.write_to_stream(trace_source, line, get_error_text(), 1);
}
#define CONFIG_ERROR(code, arg) config_error((code), (arg), __LINE__)

// Copies at most size - 1 bytes and terminates, never cutting a wide character in two.
static void copy_cut(char* to, const char* from, size_t size)
{
    host_text_cut(from, to, size);
}

static const char* skip_blanks(const char* s)
{
    while (*s == ' ' || *s == '\t')
        ++s;
    return s;
}

// The key as compared: significant up to 79 characters.
static void make_search_key(CONFIG_FILE::CONFIG_KEY& probe, const char* key)
{
    copy_cut(probe.key, key, CONFIG_FILE::KEY_SZ);
}

static TEXT_FILE* open_settings(FOLDER& folder, const char* name, FILE_MODE mode)
{
    TEXT_FILE* file = folder.open_text_file(name, mode, 0);
    if (file)
        file->line_sz = CONFIG_FILE::LINE_SZ;
    return file;
}

// Opens the settings file for reading; soft error 4098 with its name when it cannot be opened.
static TEXT_FILE* open_or_report(FOLDER& folder, const char* name)
{
    TEXT_FILE* file = open_settings(folder, name, FILE_MODE_READ);
    if (!file)
        CONFIG_ERROR(SOFT_ERROR_CONFIG_OPEN, name);
    return file;
}

static bool write_entry(TEXT_FILE* file, const char* key, const char* value)
{
    return (*file << key) && (*file << '\n') && (*file << '\t') && (*file << value) &&
           (*file << '\n');
}

// A settings file is written under a fresh name in its folder and renamed over the old file only
// once every byte reached the disk, so a full disk or a crash never leaves half a file. The new
// file is made exclusively (nothing planted at its name is written through), and it gets the old
// file's permission bits and its name in the one folder the shared replacement holds open.
class REPLACEMENT
{
public:
    // A name with folders before its last part is written in the folder those parts lead to.
    REPLACEMENT(FOLDER& folder, const char* name)
        : folder(enter(folder, name, this->name, reached)), replacement(this->folder)
    {
    }
    ~REPLACEMENT() { abandon(); }

    TEXT_FILE* open()
    {
        FILE* stream = reached ? replacement.create(".tmp") : nullptr;
        if (!stream)
            return nullptr;
        file = new (std::nothrow) TEXT_FILE;
        if (!file)
        {
            std::fclose(stream);
            replacement.discard();
            return nullptr;
        }
        // open_stream closes the stream itself when it fails.
        if (!file->open_stream(stream, FILE_MODE_WRITE, 0, folder, replacement.get_temp_name()))
        {
            delete file;
            file = nullptr;
            replacement.discard();
            return nullptr;
        }
        file->line_sz = CONFIG_FILE::LINE_SZ;
        return file;
    }
    // Closes the new text and puts it in place; false (and the old file kept) on any failure.
    bool commit(bool written)
    {
        bool ok = file->close_stream() == 1 && written;
        FOLDER::close(file);
        // The new file keeps the permissions of the one it replaces (a private file stays private).
        ok = ok && replacement.commit(name, replacement.target_mode(name)) == 1;
        if (!ok)
            abandon(); // now, before the caller reports the failure
        return ok;
    }

private:
    void abandon()
    {
        if (file)
            FOLDER::close(file);
        replacement.discard();
    }

    static FOLDER enter(const FOLDER& from, const char* path, const char*& leaf, bool& reached)
    {
        FOLDER folder(from);
        leaf = path;
        reached = true;
        for (const char* slash; reached && (slash = std::strchr(leaf, '/')) != nullptr;
             leaf = slash + 1)
            reached = folder.move_down(std::string(leaf, slash).c_str()) != 0;
        return folder;
    }

    const char* name = nullptr; // the last part of the settings file's name
    bool reached = false;
    FOLDER folder;
    FOLDER_REPLACEMENT replacement;
    TEXT_FILE* file = nullptr;
};

// ---- construction ----

CONFIG_FILE::CONFIG_FILE(INT_U8 cached_mode) : CONFIG_FILE(nullptr, cached_mode) {}

CONFIG_FILE::CONFIG_FILE(const char* name, INT_U8 cached_mode)
    : folder("$USERPREFS"), keys(0, 0), cached(cached_mode != 0)
{
    filename[0] = 0;
    set_filename(name, cached_mode);
}

CONFIG_FILE::~CONFIG_FILE()
{
    keys.clear();
}

void CONFIG_FILE::set_filename(const char* name, INT_U8 cached_mode)
{
    copy_cut(filename, name ? name : default_name, sizeof filename);
    cached = cached_mode != 0;
    keys.remove_callback = [](void* entry, INT_S32) { delete_key(entry); };
    keys.clear();
}

bool CONFIG_FILE::exists(FOLDER& in_folder)
{
    TEXT_FILE* file = in_folder.open_text_file(filename, FILE_MODE_READ, 0);
    if (!file)
        return false;
    FOLDER::close(file);
    return true;
}

// ---- entries ----

INT_S16 CONFIG_FILE::compare_keys(void* a, void* b, void*)
{
    int r = std::strcmp(static_cast<CONFIG_KEY*>(a)->key, static_cast<CONFIG_KEY*>(b)->key);
    return static_cast<INT_S16>(r < 0 ? -1 : r > 0);
}

INT_S16 CONFIG_FILE::compare_ids(void* a, void* b, void*)
{
    INT_S16 x = static_cast<CONFIG_KEY*>(a)->id, y = static_cast<CONFIG_KEY*>(b)->id;
    return static_cast<INT_S16>(x < y ? -1 : x > y);
}

void CONFIG_FILE::delete_key(void* entry)
{
    delete static_cast<CONFIG_KEY*>(entry);
}

// Reads one line into line (size bytes). The rest of a longer line is read and dropped, so that
// it cannot pass for the next line of the file.
static bool read_line(TEXT_FILE* file, char* line, INT_S16 size)
{
    if (!file->_read_file(line, 1, size))
        return false;
    char rest[CONFIG_FILE::LINE_SZ];
    while (file->line_continues() && file->_read_file(rest, 1, sizeof rest))
    {
    }
    return true;
}

bool CONFIG_FILE::read_key(TEXT_FILE* file, CONFIG_KEY* entry, TEXT_FILE* copy)
{
    if (!file || !entry)
        return false;
    // Room for a value line of the longest value behind its blanks; longer lines are cut.
    char line[2 * LINE_SZ];
    for (;;)
    {
        if (!read_line(file, line, sizeof line))
            return false;
        if (line[0] && line[0] != '#')
            break;
        if (copy)
        {
            *copy << line;
            *copy << '\n';
        }
    }
    copy_cut(entry->key, skip_blanks(line), KEY_SZ);
    if (!read_line(file, line, sizeof line))
    {
        CONFIG_ERROR(SOFT_ERROR_CONFIG_EARLY_END, nullptr);
        return false;
    }
    copy_cut(entry->value, skip_blanks(line), VALUE_SZ);
    return true;
}

bool CONFIG_FILE::read_all_keys(FOLDER& in_folder, INT_U8 report_missing)
{
    keys.clear();
    TEXT_FILE* file = open_settings(in_folder, filename, FILE_MODE_READ);
    if (!file)
    {
        // A missing file counts as empty for a write; one that exists but cannot be read must
        // not be overwritten with the new key alone.
        if (!report_missing && !in_folder.file_exists(filename))
            return true;
        CONFIG_ERROR(SOFT_ERROR_CONFIG_OPEN, filename);
        return false;
    }
    bool ok = true;
    for (;;)
    {
        CONFIG_KEY* entry = new (std::nothrow) CONFIG_KEY;
        if (!entry || keys.count >= 0x7FFF)
        {
            delete entry;
            CONFIG_ERROR(SOFT_ERROR_CONFIG_MEMORY, nullptr);
            ok = false;
            break;
        }
        if (!read_key(file, entry, nullptr))
        {
            delete entry;
            break;
        }
        entry->id = static_cast<INT_S16>(keys.count);
        if (!keys.add(entry))
        {
            delete entry;
            CONFIG_ERROR(SOFT_ERROR_CONFIG_MEMORY, nullptr);
            ok = false;
            break;
        }
    }
    FOLDER::close(file);
    keys.sort(compare_keys, nullptr);
    // An entry cut short at the end stops the loading, which still succeeds.
    if (ok && current_error_code == SOFT_ERROR_CONFIG_EARLY_END)
        set_error_code(0, nullptr);
    return ok;
}

bool CONFIG_FILE::write_all_keys(FOLDER& in_folder, const char* as_name)
{
    const char* name = as_name ? as_name : filename;
    REPLACEMENT replacement(in_folder, name);
    TEXT_FILE* file = replacement.open();
    if (!file)
    {
        CONFIG_ERROR(SOFT_ERROR_CONFIG_OPEN, name);
        return false;
    }
    keys.sort(compare_ids, nullptr);
    bool written = true;
    for (INT_S32 i = 0; i < keys.count && written; ++i)
    {
        CONFIG_KEY* entry = static_cast<CONFIG_KEY*>(keys.items[i]);
        written = write_entry(file, entry->key, entry->value);
    }
    keys.sort(compare_keys, nullptr);
    if (!replacement.commit(written))
    {
        CONFIG_ERROR(SOFT_ERROR_FILE_WRITE, name);
        return false;
    }
    return true;
}

// ---- reading and writing keys ----

// The common start of read, write and read_all: a clean soft error and a usable key.
bool CONFIG_FILE::begin(const char* key)
{
    set_error_code(0, nullptr);
    if (!key || !*key)
    {
        CONFIG_ERROR(SOFT_ERROR_CONFIG_BAD_ID, nullptr);
        return false;
    }
    return true;
}

bool CONFIG_FILE::ensure_loaded(FOLDER& in_folder, INT_U8 report_missing)
{
    return keys.count > 0 || read_all_keys(in_folder, report_missing);
}

bool CONFIG_FILE::read(FOLDER& in_folder, const char* key, char* value)
{
    if (!begin(key))
        return false;
    CONFIG_KEY probe;
    make_search_key(probe, key);
    if (cached)
    {
        if (!ensure_loaded(in_folder, 1))
            return false;
        INT_S32 index = keys.find(&probe, compare_keys, nullptr);
        if (index < 0)
        {
            CONFIG_ERROR(SOFT_ERROR_CONFIG_ENTRY_NOT_FOUND, key);
            return false;
        }
        if (value)
            std::strcpy(value, static_cast<CONFIG_KEY*>(keys.items[index])->value);
        return true;
    }
    TEXT_FILE* file = open_or_report(in_folder, filename);
    if (!file)
        return false;
    CONFIG_KEY entry;
    bool found = false;
    while (read_key(file, &entry, nullptr))
    {
        if (std::strcmp(entry.key, probe.key) == 0)
        {
            if (value)
                std::strcpy(value, entry.value);
            found = true;
            break;
        }
    }
    FOLDER::close(file);
    if (!found && current_error_code != SOFT_ERROR_CONFIG_EARLY_END)
        CONFIG_ERROR(SOFT_ERROR_CONFIG_ENTRY_NOT_FOUND, key);
    return found;
}

bool CONFIG_FILE::read(FOLDER& in_folder, const char* key, INT_U32& value, INT_U8 hexadecimal)
{
    char text[VALUE_SZ];
    if (!read(in_folder, key, text))
        return false;
    if (hexadecimal)
    {
        unsigned int parsed;
        if (std::sscanf(text, "%X", &parsed) == 1)
            value = parsed;
    }
    else
    {
        int parsed;
        if (std::sscanf(text, "%d", &parsed) == 1)
            value = static_cast<INT_U32>(parsed);
    }
    return true;
}

bool CONFIG_FILE::read(FOLDER& in_folder, const char* key, FLOAT_64& value)
{
    char text[VALUE_SZ];
    if (!read(in_folder, key, text))
        return false;
    double parsed;
    if (std::sscanf(text, "%lf", &parsed) == 1)
        value = parsed;
    return true;
}

bool CONFIG_FILE::write(FOLDER& in_folder, const char* key, const char* value)
{
    if (!begin(key))
        return false;
    return save(in_folder, key, value ? value : "");
}

bool CONFIG_FILE::write(FOLDER& in_folder, const char* key, INT_U32 value, INT_U8 hexadecimal)
{
    char text[32];
    if (hexadecimal)
        std::snprintf(text, sizeof text, "%X", static_cast<unsigned int>(value));
    else
        std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    return write(in_folder, key, text);
}

bool CONFIG_FILE::write(FOLDER& in_folder, const char* key, FLOAT_64 value, INT_S16 precision)
{
    char text[VALUE_SZ];
    std::snprintf(text, sizeof text, "%.*f", static_cast<int>(precision), value);
    return write(in_folder, key, text);
}

bool CONFIG_FILE::save(FOLDER& in_folder, const char* key, const char* value)
{
    CONFIG_KEY probe;
    make_search_key(probe, key);
    if (cached)
    {
        if (!ensure_loaded(in_folder, 0))
            return false;
        INT_S32 index = keys.find(&probe, compare_keys, nullptr);
        if (index >= 0)
        {
            copy_cut(static_cast<CONFIG_KEY*>(keys.items[index])->value, value, VALUE_SZ);
        }
        else
        {
            CONFIG_KEY* entry = new (std::nothrow) CONFIG_KEY;
            if (!entry || keys.count >= 0x7FFF || !keys.add(entry))
            {
                delete entry;
                CONFIG_ERROR(SOFT_ERROR_CONFIG_MEMORY, nullptr);
                return false;
            }
            entry->id = static_cast<INT_S16>(keys.count - 1);
            std::memcpy(entry->key, probe.key, KEY_SZ);
            copy_cut(entry->value, value, VALUE_SZ);
        }
        bool saved = write_all_keys(in_folder);
        keys.sort(compare_keys, nullptr);
        return saved;
    }

    // Streaming: copy the old file entry by entry, comments kept, into its replacement.
    char cut_value[VALUE_SZ];
    copy_cut(cut_value, value, sizeof cut_value);
    REPLACEMENT replacement(in_folder, filename);
    TEXT_FILE* out = replacement.open();
    if (!out)
    {
        CONFIG_ERROR(SOFT_ERROR_CONFIG_OPEN, filename);
        return false;
    }
    TEXT_FILE* in = open_settings(in_folder, filename, FILE_MODE_READ);
    if (!in && in_folder.file_exists(filename))
    {
        CONFIG_ERROR(SOFT_ERROR_CONFIG_OPEN, filename);
        return false;
    }
    bool written = true, matched = false;
    if (in)
    {
        CONFIG_KEY entry;
        while (written && read_key(in, &entry, out))
        {
            bool match = std::strcmp(entry.key, probe.key) == 0;
            matched = matched || match;
            written = write_entry(out, entry.key, match ? cut_value : entry.value);
        }
        FOLDER::close(in);
        // A key line cut off at the end of the old file is dropped from the copy.
        if (current_error_code == SOFT_ERROR_CONFIG_EARLY_END)
            set_error_code(0, nullptr);
    }
    if (written && !matched)
        written = write_entry(out, probe.key, cut_value);
    if (!replacement.commit(written))
    {
        CONFIG_ERROR(SOFT_ERROR_FILE_WRITE, filename);
        return false;
    }
    return true;
}

bool CONFIG_FILE::read_all(FOLDER& in_folder, void (*function)(char*, char*, void*), void* user)
{
    set_error_code(0, nullptr);
    if (!function)
    {
        CONFIG_ERROR(SOFT_ERROR_CONFIG_NO_CALLBACK, nullptr);
        return false;
    }
    if (cached)
    {
        if (!ensure_loaded(in_folder, 1))
            return false;
        for (INT_S32 i = 0; i < keys.count; ++i)
        {
            CONFIG_KEY* entry = static_cast<CONFIG_KEY*>(keys.items[i]);
            function(entry->key, entry->value, user);
        }
        return true;
    }
    TEXT_FILE* file = open_or_report(in_folder, filename);
    if (!file)
        return false;
    CONFIG_KEY entry;
    while (read_key(file, &entry, nullptr))
        function(entry.key, entry.value, user);
    FOLDER::close(file);
    return true;
}
