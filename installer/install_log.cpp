// install_log.txt: writing the record of an installation line by line, and reading back the
// settings an earlier installation used.
#include "install_log.h"

#include "text_form.h"

#include "text_file.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char SETTINGS_PREFIX[] = "Settings: ";
constexpr size_t SETTINGS_PREFIX_LEN = sizeof(SETTINGS_PREFIX) - 1;

// A quoted text as the log shows it.
std::string quoted(const char* text)
{
    return "\"" + INSTALL_LOG::escape(text) + "\"";
}

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A folder that is not there shows as an empty text, never as a word that could be a name.
const char* or_null(const char* path)
{
    return path ? path : "";
}

} // namespace

std::string INSTALL_LOG::escape(const char* text)
{
    static const char hex[] = "0123456789ABCDEF";
    // Most texts hold nothing to escape: printable ASCII without a quote or a backslash.
    const char* plain = text ? text : "";
    size_t length = 0;
    while (plain[length] >= 0x20 && plain[length] < 0x7F && plain[length] != '"' &&
           plain[length] != '\\')
        ++length;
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
            int h = high >= 0 && high < 0x80 ? hex_value(char(high)) : -1;
            int l = low >= 0 && low < 0x80 ? hex_value(char(low)) : -1;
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

bool INSTALL_LOG::create(FOLDER& folder)
{
    close();
    // Made like every installed file: created exclusively under a fresh name beside the log, then
    // renamed over it. Whatever stands at the log's name (a planted symbolic link) is replaced,
    // never written through. The lines that follow go to the same open file.
    char temp_name[FOLDER::NAME_SIZE];
    FILE* stream = folder.create_unique_file(temp_name, INT_S16(sizeof(temp_name)), ".tmp");
    if (!stream)
        return false;
    TEXT_FILE* text = new TEXT_FILE;
    if (!text->open_stream(stream, FILE_MODE_WRITE, 0, folder, INSTALL_LOG_NAME))
    {
        delete text;
        folder.remove(temp_name);
        return false;
    }
    if (!folder.move(temp_name, folder, INSTALL_LOG_NAME))
    {
        FOLDER::close(text);
        folder.remove(temp_name);
        return false;
    }
    file = text;
    return true;
}

void INSTALL_LOG::close()
{
    if (file)
        FOLDER::close(file);
}

void INSTALL_LOG::write(const char* text)
{
    if (file)
        *file << text;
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
    write(text.c_str());
}

void INSTALL_LOG::installed(const char* path)
{
    write(("Installed " + quoted(path) + "\n").c_str());
}

void INSTALL_LOG::skipped(const char* path)
{
    write(("Skipped " + quoted(path) + "\n").c_str());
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

void INSTALL_LOG::switched_user(const char* path)
{
    write(("Set user and group id " + quoted(path) + "\n").c_str());
}

void INSTALL_LOG::desktop_shortcut(INT_U8 type, const char* target, const char* extra_text,
                                   const char* name, const char* extra_folder,
                                   const char* extra_filename, const char* target_folder)
{
    std::string text = "create_desktop_shortcut( " + std::to_string(type) + ", " + quoted(target) +
                       ", " + quoted(extra_text) + ", " + quoted(name) + ", " +
                       quoted(or_null(extra_folder)) + ", " + quoted(extra_filename) + ", " +
                       quoted(or_null(target_folder)) + " );\n";
    write(text.c_str());
}

void INSTALL_LOG::menu_shortcut(INT_U8 type, const char* target, const char* extra_text,
                                const char* name, const char* menu_group, const char* extra_folder,
                                const char* extra_filename, const char* target_folder)
{
    std::string text = "create_os_menu_shortcut( " + std::to_string(type) + ", " + quoted(target) +
                       ", " + quoted(extra_text) + ", " + quoted(name) + ", " + quoted(menu_group) +
                       ", " + quoted(or_null(extra_folder)) + ", " + quoted(extra_filename) + ", " +
                       quoted(or_null(target_folder)) + " );\n";
    write(text.c_str());
}

void INSTALL_LOG::shortcut_not_made(const char* name, const char* reason)
{
    std::string text = "Shortcut " + quoted(name) + " not made (";
    text += reason ? reason : "";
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

bool INSTALL_LOG::set_location_folder(const INSTALL_LOG_SETTINGS& settings, FOLDER& base,
                                      FOLDER& folder)
{
    const char* location = settings.install_location;
    if (location[0] == '$')
    {
        const std::string root(location, std::strcspn(location, "/"));
        if (!FOLDER::is_known_root(root.c_str()))
            return false;
    }
    return folder.set(location, 0, &base, 1, 0, 0) != 0;
}

bool INSTALL_LOG::read_settings(FOLDER& folder, INSTALL_LOG_SETTINGS& settings)
{
    if (!folder.file_exists(INSTALL_LOG_NAME))
        return false;
    TEXT_FILE* file = folder.open_text_file(INSTALL_LOG_NAME, FILE_MODE_READ);
    if (!file)
        return false;
    // One line at a time through a bounded buffer: the prefix, the numbers and the location fit;
    // the rest of a longer line is passed over.
    // An escaped location may take four bytes for each of its characters.
    char line[SETTINGS_PREFIX_LEN + 64 + 4 * INSTALL_LOG_LOCATION_SZ];
    bool found = false;
    bool line_start = true;
    while (!found && file->_read_file(line, 1, INT_S16(sizeof(line))))
    {
        bool starts_line = line_start;
        line_start = !file->line_continues();
        if (starts_line && std::strncmp(line, SETTINGS_PREFIX, SETTINGS_PREFIX_LEN) == 0)
            found = parse_settings(line + SETTINGS_PREFIX_LEN, settings);
        if (starts_line && std::strncmp(line, SETTINGS_PREFIX, SETTINGS_PREFIX_LEN) == 0)
            break;
    }
    FOLDER::close(file);
    return found;
}
