// The operating-system services that take folders: opening a file with its
// default application, launching a program, locating the running executable,
// and desktop and menu shortcuts (XDG desktop folder and applications menu).
#include "os_services.h"

#include "folder.h"
#include "host_files.h"
#include "host_system.h"
#include "host_text.h"
#include "velk_main.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

static const size_t PATH_MAX_BYTES = 4096;

// ---- Launching and locating ----------------------------------------------------

INT_S32 open_file_with_default_app(FOLDER* folder, const char* name)
{
    std::string path;
    if (folder)
        path = name ? folder->get_path_string(name) : folder->get_path_string();
    else if (name)
        path = host_text_to_utf8(name);
    else
        return EINVAL;
    // A relative name must not read as an option of the opener.
    if (!path.empty() && path[0] == '-')
        path = "./" + path;
    return host_open_with_default(path.c_str());
}

void run_program(FOLDER& folder, const char* name)
{
    std::string leaf = name ? std::string(name, strnlen(name, 254)) : std::string();
    std::string path = folder.get_path_string(leaf.empty() ? nullptr : leaf.c_str());
    char* argv[] = {&path[0], nullptr};
    INT_S32 status = host_launch_program(path.c_str(), argv);
    // The program takes over: this process ends whether or not it started.
    exit_app_status(nullptr, status == 0 ? 0 : 1);
}

void get_running_app(FOLDER& folder, char* name)
{
    std::string path;
    if (!host_executable_path(path))
    {
        if (name)
            name[0] = 0;
        return;
    }
    folder.set_from_path_string(path.c_str());
    if (name)
    {
        size_t slash = path.rfind('/');
        std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
        host_text_from_utf8(leaf.c_str(), name, 256);
    }
}

// ---- Shortcuts -------------------------------------------------------------------
//
// A shortcut to a program or a file is an XDG desktop entry: on the desktop an executable
// "<name>.desktop", in the applications menu a complete one. The entry runs the program by its
// absolute path in its own folder, so a program that finds its data beside itself works when
// started from it. On this host the shortcut's extra folder and extra file name name its icon
// (used when that file is there), and an extra text of "terminal" marks a console program.
// A web link on the desktop stays an internet-shortcut file "<name>.url".

// The shortcut's target as a platform path: inside the target folder when one
// is given, else the target text itself (a URL for web links).
static std::string shortcut_target(const char* target, FOLDER* target_folder)
{
    std::string t = host_text_to_utf8(target ? target : "");
    if (!target_folder)
        return t;
    std::string dir = target_folder->get_path_string();
    if (dir.empty() || dir.back() != '/')
        dir += "/";
    return dir + t;
}

// The shortcut's title: the name given, else the last component of the target.
static std::string shortcut_name(const char* name, const std::string& target)
{
    if (name)
        return host_text_to_utf8(name);
    size_t slash = target.rfind('/');
    return slash == std::string::npos ? target : target.substr(slash + 1);
}

// The entry's file name for a title that is a plain name: every character that a menu or a
// command line would trip over (a space, a quote, a control character...) becomes "-".
// Characters beyond ASCII stay as they are.
static std::string entry_file_name(const std::string& title)
{
    std::string out;
    for (unsigned char c : title)
    {
        bool keep = c >= 0x80 || isalnum(c) || c == '-' || c == '_' || c == '.' || c == '+';
        out += keep ? (char)c : '-';
    }
    if (out[0] == '.')
        out[0] = '-'; // never a hidden file
    return out + ".desktop";
}

static bool desktop_dir(std::string& dir)
{
    char buffer[PATH_MAX_BYTES];
    if (!host_get_desktop_dir(buffer, sizeof buffer) || !host_is_folder(buffer))
        return false;
    dir = buffer;
    return true;
}

// A string value of a desktop entry: backslash and the line-breaking characters escaped, a
// leading space kept, other control characters written as spaces, so no value can start a key
// line of its own.
static std::string entry_value(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i)
    {
        unsigned char c = (unsigned char)s[i];
        switch (c)
        {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case ' ': out += i == 0 ? "\\s" : " "; break;
        default: out += c < 0x20 || c == 0x7F ? ' ' : (char)c;
        }
    }
    return out;
}

static bool has_control_character(const std::string& s)
{
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F)
            return true;
    return false;
}

// The program path as one argument of an Exec line: quoted when it holds a reserved
// character, with the characters that stay special inside quotes escaped, and every "%"
// doubled so that no field code can be formed. The string escapes of entry_value come on top.
static std::string exec_argument(const std::string& path)
{
    static const char reserved[] = " \t\n\"'\\><~|&;$*?#()`";
    bool quote = path.find_first_of(reserved) != std::string::npos;
    std::string out = quote ? "\"" : "";
    for (char c : path)
    {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\'))
            out += '\\';
        if (c == '%')
            out += '%';
        out += c;
    }
    return quote ? out + "\"" : out;
}

// A file path as a file:// URL with every byte outside the unreserved set escaped.
static std::string file_url(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out = "file://";
    for (unsigned char c : path)
    {
        if (isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~')
        {
            out += (char)c;
        }
        else
        {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The registered main categories for a menu group: the group's name (or its first
// "/"-separated part) compared without regard to case with the categories and the usual names
// of menu groups; "Utility" for a group that names none.
static std::string menu_categories(const std::string& group)
{
    static const struct
    {
        const char* group;
        const char* categories;
    } table[] = {
        {"audiovideo", "AudioVideo;"},
        {"multimedia", "AudioVideo;"},
        {"sound & video", "AudioVideo;"},
        {"audio", "AudioVideo;Audio;"},
        {"music", "AudioVideo;Audio;"},
        {"sound", "AudioVideo;Audio;"},
        {"video", "AudioVideo;Video;"},
        {"development", "Development;"},
        {"programming", "Development;"},
        {"education", "Education;"},
        {"game", "Game;"},
        {"games", "Game;"},
        {"graphics", "Graphics;"},
        {"network", "Network;"},
        {"internet", "Network;"},
        {"office", "Office;"},
        {"science", "Science;"},
        {"settings", "Settings;"},
        {"preferences", "Settings;"},
        {"system", "System;"},
        {"system tools", "System;"},
        {"administration", "System;"},
        {"utility", "Utility;"},
        {"utilities", "Utility;"},
        {"accessories", "Utility;"},
    };
    std::string first = group.substr(0, group.find('/'));
    for (const std::string& candidate : {group, first})
    {
        std::string lower;
        for (unsigned char c : candidate)
            lower += (char)tolower(c);
        for (const auto& row : table)
            if (lower == row.group)
                return row.categories;
    }
    return "Utility;";
}

// What a desktop entry says. categories is empty for a desktop shortcut.
struct ENTRY_CONTENT
{
    INT_U8 type;
    std::string target;
    std::string title;
    std::string categories;
    std::string icon;
    bool terminal;
};

// The entry's text; EINVAL when the target cannot be written as one (a program path that is
// not absolute or holds a control character).
static INT_S32 entry_text(const ENTRY_CONTENT& entry, std::string& body)
{
    body = "[Desktop Entry]\n";
    if (entry.type == SHORTCUT_APPLICATION)
    {
        const std::string& path = entry.target;
        if (path.empty() || path[0] != '/' || has_control_character(path))
            return EINVAL;
        std::string folder = path.substr(0, path.rfind('/'));
        body += "Type=Application\nName=" + entry_value(entry.title) +
                "\nExec=" + entry_value(exec_argument(path)) +
                "\nPath=" + entry_value(folder.empty() ? "/" : folder) + "\n";
        body += std::string("Terminal=") + (entry.terminal ? "true" : "false") + "\n";
        if (!entry.icon.empty())
            body += "Icon=" + entry_value(entry.icon) + "\n";
        if (!entry.categories.empty())
            body += "Categories=" + entry.categories + "\n";
        return 0;
    }
    if (entry.type != SHORTCUT_WEBLINK && (entry.target.empty() || entry.target[0] != '/'))
        return EINVAL;
    std::string url = entry.type == SHORTCUT_WEBLINK ? entry.target : file_url(entry.target);
    if (url.empty() || has_control_character(url))
        return EINVAL;
    body += "Type=Link\nName=" + entry_value(entry.title) + "\nURL=" + entry_value(url) + "\n";
    if (!entry.icon.empty())
        body += "Icon=" + entry_value(entry.icon) + "\n";
    return 0;
}

// The icon file the package installed for the shortcut: the extra file name in the extra
// folder, when both are given and the file is there; else none.
static std::string entry_icon(FOLDER* folder, const char* file_name)
{
    if (!folder || !file_name || !*file_name || !FOLDER::is_plain_name(file_name))
        return "";
    std::string path = folder->get_path_string(file_name);
    HOST_FILE_INFO info;
    if (path.empty() || path[0] != '/' || has_control_character(path) ||
        !host_file_info(path.c_str(), info) || info.is_folder)
        return "";
    return path;
}

static bool is_terminal_program(const char* extra_text)
{
    std::string text = extra_text ? host_text_to_utf8(extra_text) : std::string();
    if (text.size() != 8)
        return false;
    for (char& c : text)
        c = (char)tolower((unsigned char)c);
    return text == "terminal";
}

// Writes the entry as dir/file with the mode. An earlier entry of that name (a reinstallation)
// is replaced; a file of the user's that is no desktop entry is left alone (EEXIST).
static INT_S32 write_entry(const std::string& dir, const std::string& file, const std::string& body,
                           INT_U32 mode, INT_U8 create_dir)
{
    std::string path = dir + "/" + file;
    HOST_FILE_INFO info;
    if (host_file_info(path.c_str(), info, false) && !info.is_link && !info.is_folder)
    {
        static const char header[] = "[Desktop Entry]";
        char start[sizeof header] = {0};
        FILE* f = host_open_file(path.c_str(), "rb");
        size_t got = f ? fread(start, 1, sizeof header - 1, f) : 0;
        if (f)
            fclose(f);
        if (got != sizeof header - 1 || memcmp(start, header, got) != 0)
            return EEXIST;
    }
    return host_write_small_file(dir.c_str(), file.c_str(), body.data(), body.size(), mode,
                                 create_dir);
}

INT_S32 create_desktop_shortcut(INT_U8 type, const char* target, const char* extra_text,
                                const char* name, FOLDER* extra_folder, const char* extra_filename,
                                FOLDER* target_folder)
{
    if (!target)
        return EINVAL;
    std::string dir;
    if (!desktop_dir(dir))
        return ENOENT;
    std::string to = shortcut_target(target, target_folder);
    if (type == SHORTCUT_WEBLINK)
    {
        if (!name)
            return EINVAL;
        std::string base = host_text_to_utf8(name);
        if (!host_is_plain_file_name(base.c_str()) || has_control_character(to))
            return EINVAL;
        std::string file = base + ".url";
        std::string body = "[InternetShortcut]\nURL=" + to + "\n";
        return host_write_small_file(dir.c_str(), file.c_str(), body.data(), body.size(), 0644, 0);
    }
    ENTRY_CONTENT entry{type,
                        to,
                        shortcut_name(name, to),
                        "",
                        entry_icon(extra_folder, extra_filename),
                        is_terminal_program(extra_text)};
    if (!host_is_plain_file_name(entry.title.c_str()))
        return EINVAL;
    std::string body;
    if (INT_S32 error = entry_text(entry, body))
        return error;
    // Executable: desktops start only entries that are.
    return write_entry(dir, entry_file_name(entry.title), body, 0755, 0);
}

INT_S32 remove_desktop_shortcut(INT_U8 type, const char* target, const char*, const char* name,
                                FOLDER*, const char*, FOLDER* target_folder)
{
    std::string dir;
    if (!desktop_dir(dir))
        return ENOENT;
    std::string file;
    if (type == SHORTCUT_WEBLINK)
    {
        if (!name)
            return EINVAL;
        file = host_text_to_utf8(name);
    }
    else
    {
        if (!name && !target)
            return EINVAL;
        file = shortcut_name(name, shortcut_target(target, target_folder));
    }
    if (!host_is_plain_file_name(file.c_str()))
        return EINVAL;
    file = type == SHORTCUT_WEBLINK ? file + ".url" : entry_file_name(file);
    return host_remove_named_entry(dir.c_str(), file.c_str());
}

INT_S32 create_os_menu_shortcut(INT_U8 type, const char* target, const char* extra_text,
                                const char* name, const char* menu_group, FOLDER* extra_folder,
                                const char* extra_filename, FOLDER* target_folder)
{
    if (!target)
        return EINVAL;
    char dir[PATH_MAX_BYTES];
    if (!host_get_menu_dir(dir, sizeof dir))
        return ENOENT;
    std::string to = shortcut_target(target, target_folder);
    std::string group = menu_group ? host_text_to_utf8(menu_group) : std::string();
    ENTRY_CONTENT entry{type,
                        to,
                        shortcut_name(name, to),
                        type == SHORTCUT_APPLICATION ? menu_categories(group) : std::string(),
                        entry_icon(extra_folder, extra_filename),
                        is_terminal_program(extra_text)};
    if (!host_is_plain_file_name(entry.title.c_str()))
        return EINVAL;
    std::string body;
    if (INT_S32 error = entry_text(entry, body))
        return error;
    return write_entry(dir, entry_file_name(entry.title), body, 0644, 1);
}

INT_S32 remove_os_menu_shortcut(INT_U8, const char* target, const char*, const char* name,
                                const char*, FOLDER*, const char*, FOLDER* target_folder)
{
    if (!name && !target)
        return EINVAL;
    char dir[PATH_MAX_BYTES];
    if (!host_get_menu_dir(dir, sizeof dir))
        return ENOENT;
    std::string title = shortcut_name(name, shortcut_target(target, target_folder));
    if (!host_is_plain_file_name(title.c_str()))
        return EINVAL;
    return host_remove_named_entry(dir, entry_file_name(title).c_str());
}

const char* get_system_error_text(INT_S32 code)
{
    return host_error_number_text(code);
}
