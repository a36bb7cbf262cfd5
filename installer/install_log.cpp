// install_log.txt: writing the record of an installation line by line, and reading back the
// settings an earlier installation used.
#include "install_log.h"

#include "text_form.h"

#include "os_services.h"
#include "text_file.h"
#include "velk_string.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char SETTINGS_PREFIX[] = "Settings: ";
// Before a shortcut line: an earlier installation's shortcut that this one has still to remove.
const char EARLIER_PREFIX[] = "Earlier ";
constexpr size_t EARLIER_PREFIX_LEN = sizeof(EARLIER_PREFIX) - 1;
const char COMPLETED_PREFIX[] = "Installation completed";
constexpr size_t SETTINGS_PREFIX_LEN = sizeof(SETTINGS_PREFIX) - 1;

// How many characters the text begins with that a log line holds as they stand: printable
// ASCII without a quote or a backslash (most texts are all of it).
size_t plain_length(const char* text)
{
    size_t length = 0;
    while (text[length] >= 0x20 && text[length] < 0x7F && text[length] != '"' &&
           text[length] != '\\')
        ++length;
    return length;
}

// A quoted text as the log shows it.
std::string quoted(const char* text)
{
    return "\"" + INSTALL_LOG::escape(text) + "\"";
}

// A folder that is not there shows as an empty text, never as a word that could be a name.
const char* or_null(const char* path)
{
    return path ? path : "";
}

// Lines that record a file or a shortcut, as a log's records are counted.
const char* const RECORD_PREFIXES[] = {"Installed \"", "Skipped \""};

// Calls visit(text, whole) with the start of each line of the file (without its line end; whole
// is false for a line longer than the buffer, whose rest is passed over) until visit returns
// false, the reading limit is reached or a stop is requested.
template <typename VISIT>
void read_line_starts(TEXT_FILE& file, std::vector<char>& line, VISIT visit)
{
    INT_S64 read = 0;
    bool line_start = true;
    while (read < INSTALL_LOG_READ_LIMIT && !is_termination_requested() &&
           file._read_file(line.data(), 1, INT_S16(line.size())))
    {
        read += INT_S64(std::strlen(line.data())) + 1;
        const bool starts_line = line_start;
        line_start = !file.line_continues();
        if (starts_line && !visit(line.data(), line_start))
            return;
    }
}

} // namespace

std::string INSTALL_LOG::escape(const char* text)
{
    static const char hex[] = "0123456789ABCDEF";
    // Most texts hold nothing to escape: printable ASCII without a quote or a backslash.
    const char* plain = text ? text : "";
    const size_t length = plain_length(plain);
    if (plain[length] == 0)
        return std::string(plain, length);
    std::string escaped;
    bool in_run = false;
    TEXT_WALKER walker(text);
    for (INT_S32 c = walker.next(); c >= 0; c = walker.next())
    {
        std::string code;
        if (c == '\\' || c == '"')
            code = std::string("\\") + char(c);
        else if (c == '\t')
            code = "\\t";
        else if (c == '\n')
            code = "\\n";
        else if (c == '\r')
            code = "\\r";
        else if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
            code = std::string("\\x") + hex[c >> 4] + hex[c & 0xF];
        if (code.empty())
        {
            text_append(escaped, INT_U32(c), in_run);
        }
        else
        {
            text_close_run(escaped, in_run);
            escaped += code;
        }
    }
    text_close_run(escaped, in_run);
    return escaped;
}

std::string INSTALL_LOG::unescape(const char* text)
{
    std::string plain;
    bool in_run = false;
    TEXT_WALKER walker(text);
    INT_S32 c = walker.next();
    while (c >= 0)
    {
        INT_S32 next = c == '\\' ? walker.next() : -1;
        INT_S32 value = -1;
        if (next == '\\' || next == '"')
            value = next;
        else if (next == 't')
            value = '\t';
        else if (next == 'n')
            value = '\n';
        else if (next == 'r')
            value = '\r';
        else if (next == 'x')
        {
            // Exactly two hexadecimal digits follow; anything else stands as it was written.
            TEXT_WALKER ahead = walker;
            INT_S32 high = ahead.next(), low = ahead.next();
            int h = high >= 0 && high < 0x80 ? hex_digit_value(char(high)) : -1;
            int l = low >= 0 && low < 0x80 ? hex_digit_value(char(low)) : -1;
            if (h >= 0 && l >= 0)
            {
                value = h * 16 + l;
                walker = ahead;
            }
        }
        if (value >= 0)
        {
            text_append(plain, INT_U32(value), in_run);
            c = walker.next();
            continue;
        }
        // A backslash that starts no escape (a log written before names were escaped) is kept.
        text_append(plain, INT_U32(c), in_run);
        c = next >= 0 ? next : walker.next();
    }
    text_close_run(plain, in_run);
    return plain;
}

INSTALL_LOG::~INSTALL_LOG()
{
    close();
}

bool INSTALL_LOG::create(FOLDER& folder, INT_S32 earlier_records)
{
    close();
    failure.clear();
    named = header_written = false;
    records = 0;
    records_to_match = earlier_records;
    // Made like every installed file: created exclusively under a fresh name beside the log, in
    // the one folder the replacement holds open, and renamed over install_log.txt later, so
    // whatever stands at the log's name (a planted symbolic link) is replaced, never written
    // through. The lines go to the same open file before and after it takes the name.
    //
    // When it takes the name decides what a run killed at that moment leaves. Renamed at once
    // (empty), a reinstallation killed during its copy would leave an empty log, or one naming a
    // few files, where the earlier log recorded the whole installation. Kept under its own name
    // to the end, a killed first installation would leave no install_log.txt at all. So it takes
    // the name as soon as it records at least as much as the log it replaces: at once after the
    // header when there was none, else after as many files and shortcuts as that one recorded,
    // and at the latest when the copy has ended or the run ends in order (an interrupted log
    // says so in its last line). Until then a killed run leaves the earlier log untouched and
    // this one beside it under its own name.
    replacement.reset(new FOLDER_REPLACEMENT(folder));
    FILE* stream = replacement->create(".txt", INSTALL_LOG_TEMP_PREFIX);
    if (!stream)
    {
        failure = get_last_error_text();
        replacement.reset();
        return false;
    }
    TEXT_FILE* text = new TEXT_FILE;
    if (!text->open_stream(stream, FILE_MODE_WRITE, 0, folder, replacement->get_temp_name()))
    {
        failure = get_last_error_text();
        delete text;
        replacement.reset();
        return false;
    }
    file = text;
    return true;
}

void INSTALL_LOG::take_name()
{
    if (!file || named || !replacement)
        return;
    if (!replacement->commit(INSTALL_LOG_NAME))
    {
        fail(get_last_error_text());
        return;
    }
    named = true;
    replacement.reset();
}

void INSTALL_LOG::close()
{
    take_name();
    if (file)
        FOLDER::close(file);
    replacement.reset();
}

void INSTALL_LOG::fail(const char* reason)
{
    if (failure.empty())
        failure = reason && *reason ? reason : "the log could not be written";
    if (file)
        FOLDER::close(file);
    // A log that never took its name is removed: the earlier one stays where it was.
    replacement.reset();
}

void INSTALL_LOG::write(const char* text, bool record)
{
    if (!file)
        return;
    // Each line reaches the system at once: a run killed after it still has it on disk.
    if (!(*file << text) || !file->flush())
    {
        fail(get_last_error_text());
        return;
    }
    if (record)
        ++records;
    if (!named && header_written && records >= records_to_match)
        take_name();
}

void INSTALL_LOG::write_header(const char* language_name, INT_U32 settings_value,
                               INT_U8 use_system_paths, const char* install_location,
                               const char* desktop_size_message)
{
    std::string text = "Installed Files\n---------------\n\nLanguage: ";
    text += escape(language_name);
    text += "\nSettings: ";
    // The value travels as a signed decimal, as the reader takes it back.
    text += std::to_string(INT_S32(settings_value));
    text += use_system_paths ? " 1 " : " 0 ";
    text += escape(install_location);
    text += "\n";
    text += escape(desktop_size_message);
    text += "\n";
    header_written = true;
    write(text.c_str());
}

void INSTALL_LOG::write_path_line(const char* before, const char* path, const char* after,
                                  bool record)
{
    // A line a file, built in one buffer kept from line to line.
    line.assign(before);
    line += '"';
    const char* plain = path ? path : "";
    const size_t length = plain_length(plain);
    if (plain[length] == 0)
        line.append(plain, length);
    else
        line += escape(plain);
    line += '"';
    line += after;
    write(line.c_str(), record);
}

void INSTALL_LOG::installed(const char* path)
{
    write_path_line("Installed ", path, "\n", true);
}

void INSTALL_LOG::skipped(const char* path)
{
    write_path_line("Skipped ", path, "\n", true);
}

void INSTALL_LOG::failed(const char* path, const char* packed_name, const char* reason)
{
    std::string text = quoted(path) + " failed to unpack (" + escape(packed_name) + ")";
    if (reason && *reason)
        text += ": " + escape(reason);
    text += "\n";
    write(text.c_str());
}

void INSTALL_LOG::interrupted(INT_U8 error_count)
{
    write(("Installation interrupted with " + std::to_string(error_count) + " errors.\n").c_str());
}

void INSTALL_LOG::stale_file_removed(const char* path)
{
    write(("Removed stale temporary file " + quoted(path) + "\n").c_str());
}

void INSTALL_LOG::switched_user(const char* path)
{
    write_path_line("Set user and group id ", path, "\n");
}

void INSTALL_LOG::desktop_shortcut(INT_U8 type, const char* target, const char* extra_text,
                                   const char* name, const char* extra_folder,
                                   const char* extra_filename, const char* target_folder)
{
    write(shortcut_line({false, type, target, extra_text, name, "", or_null(extra_folder),
                         extra_filename, or_null(target_folder)})
              .c_str(),
          true);
}

void INSTALL_LOG::menu_shortcut(INT_U8 type, const char* target, const char* extra_text,
                                const char* name, const char* menu_group, const char* extra_folder,
                                const char* extra_filename, const char* target_folder)
{
    write(shortcut_line({true, type, target, extra_text, name, menu_group, or_null(extra_folder),
                         extra_filename, or_null(target_folder)})
              .c_str(),
          true);
}

void INSTALL_LOG::earlier_shortcut(const INSTALL_LOG_SHORTCUT& shortcut)
{
    write((EARLIER_PREFIX + shortcut_line(shortcut)).c_str(), true);
}

std::string INSTALL_LOG::shortcut_line(const INSTALL_LOG_SHORTCUT& s)
{
    std::string text =
        std::string(s.menu ? "create_os_menu_shortcut( " : "create_desktop_shortcut( ") +
        std::to_string(s.type) + ", " + quoted(s.target.c_str()) + ", " +
        quoted(s.extra_text.c_str()) + ", " + quoted(s.name.c_str());
    if (s.menu)
        text += ", " + quoted(s.menu_group.c_str());
    return text + ", " + quoted(s.extra_folder.c_str()) + ", " + quoted(s.extra_filename.c_str()) +
           ", " + quoted(s.target_folder.c_str()) + " );\n";
}

void INSTALL_LOG::shortcut_not_made(const char* name, const char* reason)
{
    std::string text = "Shortcut " + quoted(name) + " not made (";
    text += reason ? reason : "";
    text += ")\n";
    write(text.c_str());
}

void INSTALL_LOG::earlier_shortcut_removed(const char* path)
{
    write(("Removed earlier shortcut " + quoted(path) + "\n").c_str());
}

void INSTALL_LOG::earlier_shortcut_kept(const char* path)
{
    write(("Kept " + quoted(path) + ": not a shortcut of this installation\n").c_str());
}

void INSTALL_LOG::earlier_shortcut_not_removed(const char* path, const char* reason)
{
    std::string text = "Earlier shortcut " + quoted(path) + " not removed (";
    text += escape(reason ? reason : "");
    text += ")\n";
    write(text.c_str());
}

void INSTALL_LOG::summary(INT_U8 error_count)
{
    if (error_count)
        write(
            ("Installation completed with " + std::to_string(error_count) + " errors.\n").c_str());
    else
        write("Installation completed without any errors.\n");
}

// ---------------------------------------------------------------------------------------------
// Reading

bool INSTALL_LOG::parse_settings(const char* text, INSTALL_LOG_SETTINGS& settings)
{
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end == text)
        return false;
    const char* p = end;
    long system = std::strtol(p, &end, 10);
    if (end == p)
        return false;
    settings.settings_value = INT_S32(value);
    settings.use_system_paths = INT_S16(system);
    // The location is the rest of the line after the one separating blank, its escapes undone,
    // cut at a whole character.
    p = end;
    if (*p == ' ')
        ++p;
    // Cut at a whole character: a wide run cut inside would be no text at all.
    text_cut(unescape(p).c_str(), settings.install_location, sizeof(settings.install_location));
    return true;
}

bool INSTALL_LOG::parse_shortcut(const char* line, INSTALL_LOG_SHORTCUT& shortcut)
{
    static const char DESKTOP[] = "create_desktop_shortcut( ";
    static const char MENU[] = "create_os_menu_shortcut( ";
    INSTALL_LOG_SHORTCUT found;
    const char* p = line;
    if (std::strncmp(p, DESKTOP, sizeof(DESKTOP) - 1) == 0)
        p += sizeof(DESKTOP) - 1;
    else if (std::strncmp(p, MENU, sizeof(MENU) - 1) == 0)
        p += sizeof(MENU) - 1, found.menu = true;
    else
        return false;
    if (*p < '1' || *p > '3')
        return false;
    found.type = INT_U8(*p++ - '0');
    std::string* desktop_fields[] = {&found.target,         &found.extra_text,
                                     &found.name,           &found.extra_folder,
                                     &found.extra_filename, &found.target_folder};
    std::string* menu_fields[] = {&found.target,       &found.extra_text,   &found.name,
                                  &found.menu_group,   &found.extra_folder, &found.extra_filename,
                                  &found.target_folder};
    std::string** fields = found.menu ? menu_fields : desktop_fields;
    size_t count = found.menu ? 7 : 6;
    for (size_t i = 0; i < count; ++i)
    {
        if (std::strncmp(p, ", \"", 3) != 0)
            return false;
        p += 3;
        // Up to the closing quote; a quote inside is escaped.
        std::string raw;
        while (*p && *p != '"')
        {
            if (*p == '\\' && p[1])
                raw += *p++;
            raw += *p++;
        }
        if (*p++ != '"')
            return false;
        *fields[i] = unescape(raw.c_str());
    }
    if (std::strcmp(p, " );") != 0)
        return false;
    for (std::string* folder : {&found.extra_folder, &found.target_folder})
        if (*folder == "null")
            folder->clear();
    shortcut = found;
    return true;
}

bool INSTALL_LOG::read_shortcuts(FOLDER& folder, std::vector<INSTALL_LOG_SHORTCUT>& shortcuts,
                                 std::vector<INSTALL_LOG_SHORTCUT>* earlier, INT_S32* records)
{
    if (records)
        *records = 0;
    // Outside data in a folder others may write to: a pipe, a device or a link planted at the
    // name is not read.
    TEXT_FILE* file = folder.open_regular_text_file(INSTALL_LOG_NAME);
    if (!file)
        return false;
    // A shortcut line holds at most seven texts of 1024 characters, each escaped to at most four
    // bytes a character; a longer line is no line this log wrote, and is passed over whole.
    std::vector<char> line(32000);
    std::vector<INSTALL_LOG_SHORTCUT> pending;
    bool completed = false;
    read_line_starts(*file, line, [&](const char* text, bool whole) {
        if (!whole)
            return true;
        bool is_earlier = std::strncmp(text, EARLIER_PREFIX, EARLIER_PREFIX_LEN) == 0;
        INSTALL_LOG_SHORTCUT shortcut;
        bool record = parse_shortcut(text + (is_earlier ? EARLIER_PREFIX_LEN : 0), shortcut);
        if (record)
            (is_earlier ? pending : shortcuts).push_back(shortcut);
        for (const char* prefix : RECORD_PREFIXES)
            record = record || std::strncmp(text, prefix, std::strlen(prefix)) == 0;
        if (record && records && *records < 0x7FFFFFFF)
            ++*records;
        completed =
            completed || std::strncmp(text, COMPLETED_PREFIX, sizeof(COMPLETED_PREFIX) - 1) == 0;
        return true;
    });
    FOLDER::close(file);
    // A completed installation has dealt with its earlier shortcuts.
    if (earlier && !completed)
        earlier->insert(earlier->end(), pending.begin(), pending.end());
    return true;
}

bool INSTALL_LOG::set_location_folder(const INSTALL_LOG_SETTINGS& settings, FOLDER& base,
                                      FOLDER& folder)
{
    const char* location = settings.install_location;
    if (location[0] == '$')
    {
        const std::string root(location, std::strcspn(location, "/"));
        if (!FOLDER::is_known_root(root.c_str()))
            return false;
        // Each run has a temporary folder of its own: an earlier run's is never this one's, and
        // naming it would make this run's.
        if (strcmpi(root.c_str(), "$TEMP") == 0)
            return false;
    }
    // The location is text read from a file: resolving it makes no folder, not even the
    // per-user or system root it names.
    return folder.set(location, 0, &base, 0, 0, 0) != 0;
}

bool INSTALL_LOG::read_settings(FOLDER& folder, INSTALL_LOG_SETTINGS& settings)
{
    TEXT_FILE* file = folder.open_regular_text_file(INSTALL_LOG_NAME);
    if (!file)
        return false;
    // One line at a time through a bounded buffer: the prefix, the numbers and the location fit;
    // the rest of a longer line is passed over.
    // An escaped location may take four bytes for each of its characters.
    std::vector<char> line(SETTINGS_PREFIX_LEN + 64 + 4 * INSTALL_LOG_LOCATION_SZ);
    bool found = false;
    read_line_starts(*file, line, [&](const char* text, bool) {
        if (std::strncmp(text, SETTINGS_PREFIX, SETTINGS_PREFIX_LEN) != 0)
            return true;
        found = parse_settings(text + SETTINGS_PREFIX_LEN, settings);
        return false;
    });
    FOLDER::close(file);
    return found;
}
