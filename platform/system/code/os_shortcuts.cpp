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
#include <cstring>
#include <string>
#include <vector>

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
// A web link on the desktop stays an internet-shortcut file "<name>.url". These files lie outside
// the installation, among the user's own: one is replaced or removed only while it is provably
// the installer's (is_installers_file).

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

// The folder that holds a shortcut's files: the desktop (which may have been deleted since) or
// the applications menu.
static bool shortcut_folder(bool menu, std::string& dir)
{
    char buffer[PATH_MAX_BYTES];
    if (!(menu ? host_get_menu_dir(buffer, sizeof buffer)
               : host_get_desktop_dir(buffer, sizeof buffer)))
        return false;
    dir = buffer;
    return true;
}

// The form a file of a shortcut has when the installer made it.
enum class SHORTCUT_FORM
{
    ENTRY,             // a desktop entry
    INTERNET_SHORTCUT, // "<name>.url"
    LINK               // a symbolic link to the target (earlier versions, desktop only)
};

struct SHORTCUT_PLACE
{
    std::string path;
    SHORTCUT_FORM form;
};

// Where the files of a shortcut made with these arguments lie, this version's form first.
// EINVAL when the arguments make none (a refused name); ENOENT when the folder is unknown.
static INT_S32 shortcut_places(bool menu, INT_U8 type, const char* name, const std::string& to,
                               std::vector<SHORTCUT_PLACE>& places)
{
    std::string dir;
    if (!shortcut_folder(menu, dir))
        return ENOENT;
    if (type == SHORTCUT_WEBLINK && !menu)
    {
        if (!name)
            return EINVAL;
        std::string base = host_text_to_utf8(name);
        if (!host_is_plain_file_name(base.c_str()))
            return EINVAL;
        places.push_back({dir + "/" + base + ".url", SHORTCUT_FORM::INTERNET_SHORTCUT});
        return 0;
    }
    std::string title = shortcut_name(name, to);
    if (!host_is_plain_file_name(title.c_str()))
        return EINVAL;
    places.push_back({dir + "/" + entry_file_name(title), SHORTCUT_FORM::ENTRY});
    std::string earlier = dir + "/" + (menu ? title + ".desktop" : title);
    if (earlier != places[0].path)
        places.push_back({earlier, menu ? SHORTCUT_FORM::ENTRY : SHORTCUT_FORM::LINK});
    return 0;
}

// A string value of a desktop entry with its escapes undone.
static std::string entry_value_text(const std::string& value)
{
    std::string out;
    for (size_t i = 0; i < value.size(); ++i)
    {
        char c = value[i];
        if (c == '\\' && i + 1 < value.size())
        {
            char next = value[++i];
            c = next == 's'   ? ' '
                : next == 'n' ? '\n'
                : next == 't' ? '\t'
                : next == 'r' ? '\r'
                              : next;
        }
        out += c;
    }
    return out;
}

// The program an Exec value runs: its first argument, quotes and "%%" undone.
static std::string exec_program(const std::string& exec)
{
    std::string out;
    if (!exec.empty() && exec[0] == '"')
    {
        for (size_t i = 1; i < exec.size() && exec[i] != '"'; ++i)
        {
            if (exec[i] == '\\' && i + 1 < exec.size())
                ++i;
            out += exec[i];
        }
    }
    else
    {
        out = exec.substr(0, exec.find(' '));
    }
    std::string program;
    for (size_t i = 0; i < out.size(); ++i)
    {
        program += out[i];
        if (out[i] == '%' && i + 1 < out.size() && out[i + 1] == '%')
            ++i;
    }
    return program;
}

// The file path a file:// URL names, its escapes undone; empty for any other URL.
static std::string file_url_path(const std::string& url)
{
    if (url.compare(0, 7, "file://") != 0)
        return "";
    std::string path;
    for (size_t i = 7; i < url.size(); ++i)
    {
        if (url[i] == '%' && i + 2 < url.size() && isxdigit((unsigned char)url[i + 1]) &&
            isxdigit((unsigned char)url[i + 2]))
        {
            path += (char)std::stoi(url.substr(i + 1, 2), nullptr, 16);
            i += 2;
        }
        else
        {
            path += url[i];
        }
    }
    return path;
}

// The folder path without a trailing "/" ("/" stays).
static std::string without_trailing_slash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// path lies below the folder home (both platform paths), by names that stay inside it.
static bool is_below(const std::string& path, const std::string& home)
{
    std::string base = without_trailing_slash(home);
    if (base.empty() || base[0] != '/')
        return false;
    size_t start = base == "/" ? 1 : base.size() + 1;
    if (path.size() <= start || path.compare(0, start, base == "/" ? "/" : base + "/") != 0)
        return false;
    return host_is_contained_path(path.c_str() + start);
}

// The value of the first line "<key>=..." of an entry's text, escapes undone; false when none.
static bool entry_key_value(const std::string& body, const char* key, std::string& value)
{
    std::string start = std::string("\n") + key + "=";
    size_t at = body.find(start);
    if (at == std::string::npos)
        return false;
    at += start.size();
    value = entry_value_text(body.substr(at, body.find('\n', at) - at));
    return true;
}

// An entry is a few lines: a file longer than this is no entry the installer wrote.
static const size_t ENTRY_FILE_LIMIT = 65536;

// Whether the file at the place is provably the installer's own file of the shortcut to the
// target `to` whose files all lie in the folder home, so that it may be replaced or removed: a
// link or an entry that leads into home (its link target, Exec, Path or file URL); for a web
// link, a file that is byte for byte one of link_bodies, what the installer writes for it.
// Without a target nothing is proved. Only a regular file is read (a link is not followed, a
// pipe never waited on), and no more than an entry can hold.
static bool is_installers_file(const SHORTCUT_PLACE& place, const HOST_FILE_INFO& info, INT_U8 type,
                               const std::string& to, const std::string& home,
                               const std::vector<std::string>& link_bodies)
{
    if (to.empty())
        return false;
    if (place.form == SHORTCUT_FORM::LINK)
    {
        std::string link;
        return info.is_link && host_read_link(place.path.c_str(), link) && is_below(link, home);
    }
    if (info.is_link || info.is_folder)
        return false;
    std::string body;
    if (!host_read_file_start(place.path.c_str(), ENTRY_FILE_LIMIT + 1, body) ||
        body.size() > ENTRY_FILE_LIMIT)
        return false;
    if (type == SHORTCUT_WEBLINK)
    {
        for (const std::string& written : link_bodies)
            if (body == written)
                return true;
        return false;
    }
    if (place.form != SHORTCUT_FORM::ENTRY || body.compare(0, 15, "[Desktop Entry]") != 0)
        return false;
    std::string value;
    if (type == SHORTCUT_APPLICATION)
        return (entry_key_value(body, "Exec", value) && is_below(exec_program(value), home)) ||
               (entry_key_value(body, "Path", value) &&
                (without_trailing_slash(value) == without_trailing_slash(home) ||
                 is_below(value, home)));
    return entry_key_value(body, "URL", value) && is_below(file_url_path(value), home);
}

// The folder every target of the installation lies in: the one given, else the target's own.
static std::string home_of(FOLDER* inside, const std::string& to)
{
    if (inside)
        return inside->get_path_string();
    size_t slash = to.rfind('/');
    return slash == std::string::npos ? std::string() : to.substr(0, slash);
}

// The internet-shortcut file of a web link on the desktop.
static std::string internet_shortcut_text(const std::string& url)
{
    return "[InternetShortcut]\nURL=" + url + "\n";
}

// What the installer writes for a web link to `to` with this title: on the desktop the
// internet-shortcut file; in the menu a link entry, with the icon named by the extra folder and
// file name where that file was there, else without one. Empty for a URL that makes none.
static std::vector<std::string> web_link_texts(bool menu, const std::string& to,
                                               const std::string& title, const std::string& icon)
{
    std::vector<std::string> texts;
    if (to.empty() || has_control_character(to))
        return texts;
    if (!menu)
        return {internet_shortcut_text(to)};
    for (const std::string& with : {icon, std::string()})
    {
        std::string body;
        if (entry_text(ENTRY_CONTENT{SHORTCUT_WEBLINK, to, title, "", with, false}, body) == 0 &&
            (texts.empty() || texts.back() != body))
            texts.push_back(body);
    }
    return texts;
}

// The icon path an entry would name for the extra folder (a platform path) and file name, as
// entry_icon gives it where the file is there; empty when they name none.
static std::string icon_text(std::string path, const char* file_name)
{
    if (path.empty() || !file_name || !*file_name || !FOLDER::is_plain_name(file_name))
        return "";
    if (path.back() != '/')
        path += "/";
    path += host_text_to_utf8(file_name);
    return path[0] == '/' && !has_control_character(path) ? path : "";
}

// Writes the body as the file at the place with the mode. What stands there already is replaced
// only when it is the installer's own file of this shortcut (a reinstallation); anything else
// there, a file of the user's, a link, a pipe, is kept and the shortcut is not made (EEXIST).
static INT_S32 write_shortcut_file(const SHORTCUT_PLACE& place, INT_U8 type, const std::string& to,
                                   const std::string& home, const std::string& body, INT_U32 mode,
                                   INT_U8 create_dir)
{
    HOST_FILE_INFO info;
    if (host_file_info(place.path.c_str(), info, false) &&
        !is_installers_file(place, info, type, to, home, {body}))
        return EEXIST;
    const size_t slash = place.path.rfind('/');
    return host_write_small_file(place.path.substr(0, slash).c_str(),
                                 place.path.c_str() + slash + 1, body.data(), body.size(), mode,
                                 create_dir);
}

// The entry's text written as dir/<its file name> with the mode; a title that cannot name a file
// is refused (EINVAL).
static INT_S32 make_entry(const std::string& dir, const ENTRY_CONTENT& entry,
                          const std::string& home, INT_U32 mode, INT_U8 create_dir)
{
    if (!host_is_plain_file_name(entry.title.c_str()))
        return EINVAL;
    std::string body;
    if (INT_S32 error = entry_text(entry, body))
        return error;
    return write_shortcut_file({dir + "/" + entry_file_name(entry.title), SHORTCUT_FORM::ENTRY},
                               entry.type, entry.target, home, body, mode, create_dir);
}

INT_S32 create_desktop_shortcut(INT_U8 type, const char* target, const char* extra_text,
                                const char* name, FOLDER* extra_folder, const char* extra_filename,
                                FOLDER* target_folder, FOLDER* inside)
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
        return write_shortcut_file({dir + "/" + base + ".url", SHORTCUT_FORM::INTERNET_SHORTCUT},
                                   type, to, "", internet_shortcut_text(to), 0644, 0);
    }
    ENTRY_CONTENT entry{type,
                        to,
                        shortcut_name(name, to),
                        "",
                        entry_icon(extra_folder, extra_filename),
                        is_terminal_program(extra_text)};
    // Executable: desktops start only entries that are.
    return make_entry(dir, entry, home_of(inside, to), 0755, 0);
}

INT_S32 create_os_menu_shortcut(INT_U8 type, const char* target, const char* extra_text,
                                const char* name, const char* menu_group, FOLDER* extra_folder,
                                const char* extra_filename, FOLDER* target_folder, FOLDER* inside)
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
    return make_entry(dir, entry, home_of(inside, to), 0644, 1);
}

// ---- Removing shortcuts, of this version and of earlier ones ------------------------------------
//
// Earlier versions made a program's or a file's desktop shortcut as a symbolic link named after
// the shortcut, and named a menu entry after the shortcut with its spaces. Removing a shortcut
// removes those forms too, so that an earlier installation's shortcuts can be removed with the
// arguments its log recorded. A file is removed only while it is still what the installer made
// for the shortcut; a file of the user's under the same name stays.

// Removes the files of a shortcut to `to` (empty when not known: then none is the installer's)
// that are still the installer's, those at the paths in keep passed over; one line per file
// found. home is the folder every target of the installation lies in; empty for the target's
// own folder. icon is the icon path the log's extra folder and file name give (for a web link's
// text).
static INT_S32 remove_places(bool menu, INT_U8 type, const char* name, const std::string& to,
                             std::string home, const std::string& icon,
                             const std::vector<std::string>& keep,
                             std::vector<SHORTCUT_FILE>& files, bool look_only)
{
    std::vector<SHORTCUT_PLACE> places;
    if (INT_S32 error = shortcut_places(menu, type, name, to, places))
        return error;
    // Nothing to a target that is no absolute path was ever made, except a web link.
    if (!to.empty() && type != SHORTCUT_WEBLINK && to[0] != '/')
        return 0;
    if (home.empty() && !to.empty())
        home = to.substr(0, to.rfind('/'));
    const std::vector<std::string> link_texts =
        type == SHORTCUT_WEBLINK ? web_link_texts(menu, to, shortcut_name(name, to), icon)
                                 : std::vector<std::string>();
    for (size_t i = 0; i < places.size(); ++i)
    {
        const SHORTCUT_PLACE& place = places[i];
        HOST_FILE_INFO info;
        if (!host_file_info(place.path.c_str(), info, false))
            continue; // already gone: nothing to do
        bool kept = false;
        for (const std::string& path : keep)
            kept = kept || path == place.path;
        // An earlier form is told from a file of the user's only by its target.
        if (kept || (to.empty() && i > 0))
            continue;
        SHORTCUT_FILE file{place.path, SHORTCUT_FILE_NOT_OURS, 0};
        if (is_installers_file(place, info, type, to, home, link_texts))
        {
            size_t slash = place.path.rfind('/');
            file.error = look_only ? 0
                                   : host_remove_named_entry(place.path.substr(0, slash).c_str(),
                                                             place.path.c_str() + slash + 1);
            file.fate = file.error == 0 ? SHORTCUT_FILE_REMOVED : SHORTCUT_FILE_NOT_REMOVED;
        }
        files.push_back(file);
    }
    return 0;
}

// The status of a removal: the system's reason when a file could not be removed, EEXIST when
// a file of the user's stands where this version puts the entry, else 0 (also when nothing was
// there any more).
static INT_S32 removal_status(const std::vector<SHORTCUT_FILE>& files, const std::string& entry)
{
    INT_S32 status = 0;
    for (const SHORTCUT_FILE& file : files)
    {
        if (file.fate == SHORTCUT_FILE_NOT_REMOVED)
            return file.error;
        if (file.fate == SHORTCUT_FILE_NOT_OURS && file.path == entry)
            status = EEXIST;
    }
    return status;
}

static INT_S32 remove_shortcut(bool menu, INT_U8 type, const char* target, const char* name,
                               FOLDER* extra_folder, const char* extra_filename,
                               FOLDER* target_folder)
{
    if (!name && (!target || type == SHORTCUT_WEBLINK))
        return EINVAL;
    std::string to = target ? shortcut_target(target, target_folder) : std::string();
    std::vector<SHORTCUT_PLACE> places;
    std::vector<SHORTCUT_FILE> files;
    if (INT_S32 error = shortcut_places(menu, type, name, to, places))
        return error;
    const std::string icon =
        icon_text(extra_folder ? extra_folder->get_path_string() : "", extra_filename);
    if (INT_S32 error = remove_places(menu, type, name, to, "", icon, {}, files, false))
        return error;
    return removal_status(files, places[0].path);
}

INT_S32 remove_desktop_shortcut(INT_U8 type, const char* target, const char*, const char* name,
                                FOLDER* extra_folder, const char* extra_filename,
                                FOLDER* target_folder)
{
    return remove_shortcut(false, type, target, name, extra_folder, extra_filename, target_folder);
}

INT_S32 remove_os_menu_shortcut(INT_U8 type, const char* target, const char*, const char* name,
                                const char*, FOLDER* extra_folder, const char* extra_filename,
                                FOLDER* target_folder)
{
    return remove_shortcut(true, type, target, name, extra_folder, extra_filename, target_folder);
}

// The target as a platform path, its folder given as a text (empty for none).
static std::string target_in_folder_text(const char* target, const char* target_folder)
{
    std::string t = host_text_to_utf8(target ? target : "");
    if (!target_folder || !*target_folder)
        return t;
    std::string dir = host_text_to_utf8(target_folder);
    if (!dir.empty() && dir.back() != '/')
        dir += "/";
    return dir + t;
}

std::vector<std::string> shortcut_file_paths(bool menu, INT_U8 type, const char* target,
                                             const char* name, const char* target_folder)
{
    std::vector<SHORTCUT_PLACE> places;
    std::vector<std::string> paths;
    if (shortcut_places(menu, type, name, target_in_folder_text(target, target_folder), places) ==
        0)
        for (const SHORTCUT_PLACE& place : places)
            paths.push_back(place.path);
    return paths;
}

INT_S32 remove_shortcut_files(bool menu, INT_U8 type, const char* target, const char* name,
                              const char* target_folder, const char* extra_folder,
                              const char* extra_filename, FOLDER* inside,
                              const std::vector<std::string>& keep,
                              std::vector<SHORTCUT_FILE>& files, bool look_only)
{
    if (!target || !inside)
        return EINVAL;
    std::string home = inside->get_path_string();
    if (home.empty())
        return EINVAL;
    std::string to = target_in_folder_text(target, target_folder);
    // A web link's target is no file; every other target lies in the installation.
    if (type != SHORTCUT_WEBLINK && !is_below(to, home))
        return 0;
    const std::string icon =
        icon_text(extra_folder && *extra_folder ? host_text_to_utf8(extra_folder) : std::string(),
                  extra_filename);
    return remove_places(menu, type, name, to, home, icon, keep, files, look_only);
}

const char* get_system_error_text(INT_S32 code)
{
    return host_error_number_text(code);
}
