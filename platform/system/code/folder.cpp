// FOLDER locations: walking, the "$" roots and how each resolves on this host, custom and
// alternative paths, the per-run temporary folder and the trace of the resolved roots.
#include "folder.h"

#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "folder_trace_hook.h"
#include "host_files.h"
#include "host_system.h"
#include "host_text.h"
#include "velk_error.h"
#include "velk_main.h"

// The application may leave its settings record out (tools and tests); the folders then take
// the executable's name.
extern VELK_APP_SETTINGS velk_app_settings __attribute__((weak));

// Platform path of this run's temporary folder, empty until "$TEMP" is first made. It is a plain
// array outside FOLDER_STATE, so the exit handler can read it whatever static objects are already
// destroyed.
char FOLDER::temp_path[FOLDER::LOCATION_SIZE] = "";

namespace {

// One root added by the program. goto_preset_folder looks at these before the built-in roots, so
// an entry named "$DATA" replaces the built-in one.
struct CUSTOM_PATH
{
    // The whole root text with its "$", compared exactly, while the built-in roots ignore case.
    std::string name;
    // Platform path as it stood when the entry was added; it is entered without looking whether
    // the folder still exists.
    std::string location;
};

// Class-wide state. Built on first use, so that FOLDER objects of other units' static
// initialisers find it ready.
struct FOLDER_STATE
{
    std::vector<CUSTOM_PATH> custom_paths;
    std::string alt_base_location; // empty: "$APP"
    // Kept apart from the location, so that clearing the alternative base leaves its path and name
    // readable through get_alt_base_path.
    bool use_alt_base_path = false;
    // Takes the place of the application name while the alternative base is in use. Left empty, it
    // makes resolve_system_root pass over the per-user and system folders.
    char alt_app_name[FOLDER::NAME_SIZE] = "";
    std::string alt_icon_location; // empty: "$APP"
    bool use_alt_icon_path = false;
    bool exe_known = false;
    bool exe_folder_seen = false; // the executable's folder was found to be a folder once
    std::string exe_folder;
    std::string exe_name;
    bool temp_cleanup_registered = false;
    bool startup_trace_written = false;
    std::string failed_path; // internal text form
    std::string failure_reason;
    // Set while the path trace resolves the roots: a folder that would be made is only named.
    bool naming_only = false;
    // Where enter_platform_path or the "$TEMP" case would have made a folder. Empty after a
    // resolve means the root was already there.
    std::string named_location;
};

FOLDER_STATE& state()
{
    static FOLDER_STATE s;
    return s;
}

// Fills exe_folder and exe_name on the first success. A failed query leaves exe_known false, so
// the next call asks again.
void find_executable()
{
    FOLDER_STATE& s = state();
    if (s.exe_known)
        return;
    std::string path;
    if (host_executable_path(path))
    {
        size_t slash = path.rfind('/');
        // For a program directly in the file system root the text before the slash is empty, and
        // the folder has to be "/" itself.
        s.exe_folder = slash == 0 ? "/" : path.substr(0, slash);
        s.exe_name = path.substr(slash + 1);
        s.exe_known = true;
    }
}

// A name that is safe as one folder name: no "/", no control characters, no leading dot.
std::string safe_file_name(const char* name)
{
    // Example: "../My App " first becomes ".._My App ", then loses its leading dots and its
    // trailing space and ends as "_My App". A name of dots and spaces alone ends empty, which
    // callers must handle.
    std::string out;
    for (const char* p = name ? name : ""; *p && out.size() < FOLDER::NAME_SIZE - 1; ++p)
    {
        unsigned char c = static_cast<unsigned char>(*p);
        out += (c < 0x20 || c == 0x7F || c == '/' || c == '\\') ? '_' : static_cast<char>(c);
    }
    while (!out.empty() && (out[0] == '.' || out[0] == ' '))
        out.erase(0, 1);
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// Joins a folder's platform path and a platform name.
std::string join_path(const std::string& folder, const std::string& name)
{
    // "/" and "opt" give "/opt", not "//opt"; normalised locations have no empty names, and the
    // prefix comparisons rely on that.
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

// An absolute directory from an environment variable, or the fallback below home.
bool xdg_base(const char* variable, const char* home_relative, std::string& out)
{
    const char* value = host_get_env(variable);
    // A relative value is treated as if the variable were not set, because locations must be
    // absolute.
    if (value && value[0] == '/')
    {
        out = value;
        return true;
    }
    std::string home;
    if (!host_home_folder(home))
        return false;
    out = join_path(home, home_relative);
    return true;
}

// Splits "a:b:c" into its absolute members.
std::vector<std::string> split_dirs(const char* list)
{
    std::vector<std::string> out;
    std::string item;
    // The loop has no end condition because the closing zero must first pass through the same
    // branch as ":", or the last member would be lost. "/a::b:/c" gives "/a" and "/c".
    for (const char* p = list;; ++p)
    {
        if (*p == ':' || *p == 0)
        {
            if (!item.empty() && item[0] == '/')
                out.push_back(item);
            item.clear();
            if (*p == 0)
                break;
        }
        else
        {
            item += *p;
        }
    }
    return out;
}

// A plain function, as atexit takes no member with arguments; it reaches only temp_path and not
// the state object.
void remove_temp_at_exit()
{
    FOLDER::remove_temp_folder();
}

// Paired by index with system_root_kinds: an entry added, removed or moved here needs the same
// change there. "$TEMP" is absent because goto_preset_folder gives it a branch of its own.
const char* const system_root_names[] = {"$USERAPP",   "$SYSAPP",  "$USERDATA", "$USERPREFS",
                                         "$USERSAVES", "$SYSDATA", "$SYSPREFS"};
const SYSTEM_PATH_TYPES system_root_kinds[] = {
    SYSTEM_PATH_USERAPP,   SYSTEM_PATH_SYSAPP,  SYSTEM_PATH_USERDATA, SYSTEM_PATH_USERPREFS,
    SYSTEM_PATH_USERSAVES, SYSTEM_PATH_SYSDATA, SYSTEM_PATH_SYSPREFS};

// The names is_known_root accepts. It has to stay in step with the branches of goto_preset_folder;
// "$ROOT" is missing because it carries a number and is matched by its prefix.
const char* const fixed_root_names[] = {"$APP",       "$BASE",      "$APPDATA",  "$INSTDATA",
                                        "$DATA",      "$TEMP",      "$FONTDATA", "$ICONDATA",
                                        "$HERE",      "$USERAPP",   "$SYSAPP",   "$USERDATA",
                                        "$USERPREFS", "$USERSAVES", "$SYSDATA",  "$SYSPREFS"};

bool is_root(const char* root, const char* name)
{
    return strcasecmp(root, name) == 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction and the location

FOLDER::FOLDER()
{
    // The path must be a valid string before goto_preset_folder runs, since some of its branches
    // copy the current folder.
    location[0] = 0;
    goto_preset_folder("$APP");
}

// The result of set() is dropped here. A root that fails leaves the object in "$APP", and a walk
// that fails leaves it at the deepest level reached, so a caller that must know uses set() itself.
FOLDER::FOLDER(const char* path, INT_U8 create, FOLDER* base, INT_U8 local_only)
{
    location[0] = 0;
    goto_preset_folder("$APP");
    set(path, create, base, 0, 0, local_only);
}

// Skips both the custom paths and the look at the disk when the executable's folder is already
// known; otherwise it resolves the folder in the usual checked way.
FOLDER::FOLDER(UNCHECKED_APP)
{
    location[0] = 0;
    enter_app_folder(false);
}

FOLDER::FOLDER(const FOLDER& other) : DATA_DEVICE_CLIENT(other)
{
    // Must come before the next two lines, because set_location clears held_from and kept.
    set_location(other.location);
    held_from = other.held_from;
    kept = other.kept;
}

FOLDER& FOLDER::operator=(const FOLDER& other)
{
    if (this != &other)
    {
        DATA_DEVICE_CLIENT::operator=(other);
        set_location(other.location);
        held_from = other.held_from;
        kept = other.kept;
    }
    return *this;
}

// The alternative base wins over the executable's folder. Unchecked, a known executable folder is
// entered as text; checked, get_system_folder confirms once per run that it exists and ends the
// program if it does not.
void FOLDER::enter_app_folder(bool checked)
{
    FOLDER_STATE& s = state();
    if (s.use_alt_base_path && !s.alt_base_location.empty())
    {
        set_location(s.alt_base_location.c_str());
    }
    else if (!checked && s.exe_known)
    {
        set_location(s.exe_folder.c_str());
    }
    else
    {
        get_system_folder(SYSTEM_PATH_APP);
    }
}

// The one place that replaces the whole location. It also ends a walk that refuses links, so code
// that continues such a walk sets held_from again afterwards.
void FOLDER::set_location(const char* platform_path)
{
    size_t len = strlen(platform_path);
    // Callers check the length first. Where assertions are compiled out, a longer path is cut to
    // fit the array.
    assert(len < LOCATION_SIZE);
    if (len >= LOCATION_SIZE)
        len = LOCATION_SIZE - 1;
    memcpy(location, platform_path, len);
    location[len] = 0;
    held_from = 0;
    kept.reset();
}

// A platform path of at most LOCATION_SIZE - 1 bytes, "/" separated, without empty, "." or
// ".." names: the form every location has.
static bool normalise_absolute(const std::string& path, std::string& out)
{
    // Works on the text alone and never asks the disk: "/a/./b//../c" gives "/a/c", and ".." at
    // the root stays at the root. The output may already be filled when the result is false for
    // length, so it counts only on true.
    if (path.empty() || path[0] != '/')
        return false;
    std::vector<std::string> parts;
    size_t i = 0;
    while (i < path.size())
    {
        size_t next = path.find('/', i);
        if (next == std::string::npos)
            next = path.size();
        std::string part = path.substr(i, next - i);
        if (part == "..")
        {
            if (!parts.empty())
                parts.pop_back();
        }
        else if (!part.empty() && part != ".")
        {
            parts.push_back(part);
        }
        i = next + 1;
    }
    out.clear();
    for (const std::string& part : parts)
        out += "/" + part;
    if (out.empty())
        out = "/";
    return out.size() < FOLDER::LOCATION_SIZE;
}

// Enters an absolute platform path, creating the missing levels when asked.
static INT_U8 enter_platform_path(FOLDER& folder, const std::string& path, INT_U8 create,
                                  INT_U16 create_mode = 0777)
{
    std::string clean;
    if (!normalise_absolute(path, clean))
        return 0;
    if (!host_is_folder(clean.c_str()))
    {
        if (!create)
            return 0;
        // During naming the folder itself does not move; name_root picks the path up from the
        // state afterwards.
        if (state().naming_only)
        {
            state().named_location = clean;
            return 1;
        }
        // Tries each prefix that ends before a slash or at the end of the path: "/opt/app" gives
        // "/opt" at 4 and "/opt/app" at 8. Missing levels get create_mode, and those already made
        // stay when a later one fails.
        for (size_t i = 1; i <= clean.size(); ++i)
        {
            if (i != clean.size() && clean[i] != '/')
                continue;
            std::string level = clean.substr(0, i);
            if (!host_is_folder(level.c_str()) && !host_make_folder(level.c_str(), create_mode))
            {
                // Before set_error_code, because note_failure reads the reason of the call that
                // has just failed.
                FOLDER::note_failure(level.c_str());
                set_error_code(SOFT_ERROR_FILE_CREATE, host_text_from_utf8(level.c_str()).c_str());
                return 0;
            }
        }
    }
    return folder.set_from_path_string(clean.c_str());
}

INT_U8 FOLDER::name_root(const char* root, INT_U8 local_only)
{
    // Resolved as a use that makes the folder would resolve it, without fallbacks; a folder
    // that would be made is only named.
    FOLDER_STATE& s = state();
    // Must be switched off again before any return, or later requests to create would only name
    // folders.
    s.naming_only = true;
    s.named_location.clear();
    FOLDER found;
    INT_U8 ok = found.set(root, 1, nullptr, 1, 1, local_only);
    s.naming_only = false;
    if (!ok)
        return 0;
    // An empty name means nothing had to be made, so the folder that was found is the answer.
    set_location(s.named_location.empty() ? found.location : s.named_location.c_str());
    s.named_location.clear();
    return 1;
}

// Gives the platform path a "$" path stands for, although the names below the root need not exist.
// They are joined as text, so ".." removes the last name even if it is a link. The output is
// written only on success.
bool FOLDER::name_path(const char* path, std::string& platform_path)
{
    if (!path || path[0] != '$' || !has_known_root(path))
        return false;
    const size_t len = strcspn(path, "/");
    const std::string root(path, len);
    FOLDER found;
    if (!found.name_root(root.c_str(), 0))
        return false;
    std::string text = found.location;
    for (const char* p = path + len; *p;)
    {
        while (*p == '/')
            ++p;
        if (!*p)
            break;
        const size_t part = strcspn(p, "/");
        const std::string name(p, part);
        p += part;
        if (name == "..")
        {
            const size_t slash = text.rfind('/');
            // From "/a" or "/" the parent is "/"; cutting at slash 0 would leave an empty text.
            text =
                slash == 0 || slash == std::string::npos ? std::string("/") : text.substr(0, slash);
        }
        else if (name != ".")
        {
            text = join_path(text.c_str(), host_text_to_utf8(name.c_str()));
        }
    }
    if (text.size() >= LOCATION_SIZE)
        return false;
    platform_path = text;
    return true;
}

// Records the refused path with the error number the host call handed back, rather than whatever
// the last system error happens to be by now.
bool FOLDER::could_take_files(const char* platform_path)
{
    std::string refused;
    int error = 0;
    if (host_folder_could_take_files(platform_path, refused, error))
        return true;
    note_failure(refused.c_str(), host_error_number_text(error));
    return false;
}

// ---------------------------------------------------------------------------------------------
// Walking

INT_U8 FOLDER::move_down(const char* name, INT_U8 create, INT_U8 refuse_link)
{
    if (!name || !*name)
        return 0;
    char text[NAME_SIZE];
    snprintf(text, sizeof(text), "%s", name);
    // Tested on the cut copy, since that is the text used from here on.
    if (!is_plain_name(text))
        return 0;

    if (refuse_link)
        return move_down_held(text, create);
    std::string platform = join_path(location, host_text_to_utf8(text));
    if (platform.size() >= LOCATION_SIZE)
        return 0;
    HOST_FILE_INFO info;
    if (!host_file_info(platform.c_str(), info))
    {
        // A name listed from a folder whose names are not UTF-8 came back as Latin-1 bytes.
        std::string latin1 = join_path(location, text);
        // Pure ASCII names read the same in both forms, so the second look at the disk is skipped
        // for them.
        if (latin1 != platform && host_file_info(latin1.c_str(), info))
        {
            platform = latin1;
        }
        else
        {
            // An entry that is there but gives no information is left alone instead of being
            // created over.
            if (!create || host_entry_exists(platform.c_str()))
                return 0;
            if (!host_make_folder(platform.c_str(), 0777))
            {
                note_failure(platform.c_str());
                set_error_code(SOFT_ERROR_FILE_CREATE, text);
                return 0;
            }
            // The earlier queries failed and left nothing usable in info, so the new folder is
            // looked at again for the check below.
            if (!host_file_info(platform.c_str(), info))
                return 0;
        }
    }
    if (!info.is_folder)
    {
        // No system call has failed here, so the reason is passed in instead of being read from
        // the last error.
        note_failure(platform.c_str(), host_error_number_text(ENOTDIR));
        return 0;
    }
    set_location(platform.c_str());
    return 1;
}

// The walk that refuses links: every name from the walk's start down to the new one is opened
// through descriptors without following a link (made where missing with create), so the check
// and the folder it admits are the same folder.
INT_U8 FOLDER::move_down_held(const char* text, INT_U8 create)
{
    // Example: a walk from "/home/u" into "a" starts at length 7 and opens "a". Going on into "b",
    // base is still "/home/u" and below is "a/", so "a/b" is opened and "a" is checked again as
    // well.
    const size_t start = held_from ? held_from : strlen(location);
    const std::string base(location, start);
    std::string below(location + start);
    // Below "/" there is no slash to drop: with start 1, the rest of "/a" is already "a".
    if (!below.empty() && below[0] == '/')
        below.erase(0, 1);
    if (!below.empty())
        below += '/';
    const std::string utf8 = host_text_to_utf8(text);
    // A name listed from a folder whose names are not UTF-8 came back as Latin-1 bytes.
    std::vector<std::string> names = {utf8};
    if (text != utf8)
        names.push_back(text);
    HOST_HELD_FOLDER held;
    std::string failed;
    // One pass for each spelling, which only looks, then a last pass that makes the folder under
    // its UTF-8 name. An existing folder in either spelling is thus found before a new one is
    // made.
    for (size_t i = 0; i <= names.size(); ++i)
    {
        const bool make = i == names.size();
        if (make && !create)
            return 0;
        const std::string& name = make ? utf8 : names[i];
        std::string platform = join_path(location, name);
        if (platform.size() >= LOCATION_SIZE)
            return 0;
        if (held.open(base.c_str(), (below + name).c_str(), make, &failed))
        {
            set_location(platform.c_str());
            // After set_location, which has just reset it; the start stays the same for the whole
            // walk, so the next step checks the path from there again.
            held_from = INT_U16(start);
            return 1;
        }
        // A link on the way ends the walk at once, without trying the other spelling or creating
        // anything.
        if (errno == ELOOP)
        {
            set_error_code(SOFT_ERROR_FILE_CREATE, text);
            return 0;
        }
        if (make)
        {
            note_failure(failed.c_str());
            set_error_code(SOFT_ERROR_FILE_CREATE, text);
            return 0;
        }
        // Only a missing name lets the loop go on to the next spelling or to creating the folder.
        if (errno != ENOENT)
        {
            note_failure(failed.c_str()); // a file in the way, a folder that cannot be read
            return 0;
        }
    }
    return 0;
}

INT_U8 FOLDER::is_symbolic_link(const char* name) const
{
    if (!name || !*name)
        return 0;
    HOST_FILE_INFO info;
    // The false asks about the entry itself instead of what it points to. A name that does not
    // exist counts as no link.
    return host_file_info(join_path(location, host_text_to_utf8(name)).c_str(), info, false) &&
           info.is_link;
}

// Cuts the last name off the text, so the parent of a folder reached through a link is the one
// that holds the link. Returns 0 at the root, which is what ends the upward searches.
INT_U8 FOLDER::move_up()
{
    size_t len = strlen(location);
    if (len <= 1)
        return 0; // the file system root
    char* slash = strrchr(location, '/');
    if (!slash)
        return 0;
    if (slash == location)
    {
        // Keeps the slash: the parent of "/opt" is "/", not an empty path.
        location[1] = 0;
    }
    else
    {
        *slash = 0;
    }
    // Above where a walk refusing links began, nothing of it is left.
    if (strlen(location) < held_from)
        held_from = 0;
    kept.reset();
    return 1;
}

// The number is an index into the host's current list of volumes. A number out of range or a
// volume that is not a folder leaves the location unchanged.
INT_U8 FOLDER::change_to_drive(INT_S16 drive)
{
    std::vector<std::string> volumes;
    host_list_volumes(volumes);
    if (drive < 0 || static_cast<size_t>(drive) >= volumes.size())
        return 0;
    if (!host_is_folder(volumes[static_cast<size_t>(drive)].c_str()))
        return 0;
    set_location(volumes[static_cast<size_t>(drive)].c_str());
    return 1;
}

// The longest volume path that contains the location wins: with "/" and "/home" listed, "/home/u"
// gives 1. Without a match the result is 0.
INT_S16 FOLDER::get_current_drive()
{
    std::vector<std::string> volumes;
    host_list_volumes(volumes);
    INT_S16 best = 0;
    size_t best_len = 0;
    std::string here = location;
    for (size_t i = 0; i < volumes.size(); ++i)
    {
        const std::string& point = volumes[i];
        // The character after the match must be a slash or the end, or "/mnt/ab" would count as
        // lying inside "/mnt/a".
        bool inside = point == "/" || (here.compare(0, point.size(), point) == 0 &&
                                       (here.size() == point.size() || here[point.size()] == '/'));
        if (inside && point.size() > best_len)
        {
            best = static_cast<INT_S16>(i);
            best_len = point.size();
        }
    }
    return best;
}

// ---------------------------------------------------------------------------------------------
// Paths and roots

INT_U8 (*folder_trace_start_up_done)() = nullptr;

// Accepts a "$" root with names below it, or a path that begins with ".." and is walked from the
// current location. Other text, absolute paths included, moves the object to "$APP" and returns 0;
// a null path changes nothing.
INT_U8 FOLDER::set(const char* path, INT_U8 create, FOLDER* base, INT_U8 create_root,
                   INT_U8 no_fallback, INT_U8 local_only)
{
    FOLDER_STATE& s = state();
    if (!s.startup_trace_written && folder_trace_start_up_done && folder_trace_start_up_done())
    {
        // Set before writing, because the path trace resolves roots and may come back into this
        // method.
        s.startup_trace_written = true;
        write_path_trace_heading("\nStarting Default Paths:\n\n");
    }
    if (!path)
        return 0;
    const char* rest;
    if (path[0] == '$')
    {
        char root[NAME_SIZE];
        size_t len = strcspn(path, "/");
        size_t kept = len < NAME_SIZE - 1 ? len : NAME_SIZE - 1;
        memcpy(root, path, kept);
        root[kept] = 0;
        // Looks for an existing folder first and creates only in the second try. With a single
        // creating pass "$DATA" would make an empty "$USERDATA" although a filled "$SYSDATA"
        // exists.
        if (!goto_preset_folder(root, 0, base, 1, local_only) &&
            !goto_preset_folder(root, create_root, base, no_fallback, local_only))
        {
            goto_preset_folder("$APP", 0, nullptr, no_fallback, local_only);
            return 0;
        }
        rest = path + len;
    }
    else if (path[0] == '.' && path[1] == '.')
    {
        rest = path;
    }
    else
    {
        goto_preset_folder("$APP", 0, nullptr, no_fallback, local_only);
        return 0;
    }
    // When a name fails the object stays at the last level entered and is not put back.
    return set_walk(rest, create);
}

// Walks "/"-separated names from the location: ".." moves up, anything else moves down.
INT_U8 FOLDER::set_walk(const char* rest, INT_U8 create)
{
    const char* p = rest;
    while (*p)
    {
        // Repeated and trailing slashes are skipped, so "a//b/" walks "a" and then "b".
        while (*p == '/')
            ++p;
        if (!*p)
            break;
        size_t len = strcspn(p, "/");
        char component[NAME_SIZE];
        // A longer name is cut to NAME_SIZE - 1 bytes, while p still moves on by its full length
        // to the next slash.
        size_t kept = len < NAME_SIZE - 1 ? len : NAME_SIZE - 1;
        memcpy(component, p, kept);
        component[kept] = 0;
        p += len;
        INT_U8 ok = strcmp(component, "..") == 0 ? move_up() : move_down(component, create);
        if (!ok)
            return 0;
    }
    return 1;
}

bool FOLDER::is_plain_name(const char* name)
{
    if (!name || host_text_has_nul(name))
        return false;
    // Judged in UTF-8, the form in which the name reaches the file system.
    return host_is_plain_file_name(host_text_to_utf8(name).c_str());
}

bool FOLDER::is_contained_path(const char* path)
{
    // A leading "$" is refused because set() would take it for a root and leave the folder the
    // path is meant to stay in.
    if (!path || path[0] == '$' || host_text_has_nul(path))
        return false;
    return host_is_contained_path(host_text_to_utf8(path).c_str());
}

bool FOLDER::has_control_character(const char* text)
{
    HOST_TEXT_WALKER walker(text);
    // Tests decoded characters, not bytes: a byte from 0x80 to 0x9F can be part of an ordinary
    // UTF-8 letter. A negative value ends the text.
    for (INT_S32 c = walker.next(); c >= 0; c = walker.next())
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
            return true;
    return false;
}

bool FOLDER::is_data_folder_path(const char* path)
{
    // "$USERDATA" and "$SYSDATA" are where "$DATA" resolves: old files store that resolved form.
    static const char* const roots[] = {"$DATA",     "$APP",      "$APPDATA",
                                        "$BASE",     "$INSTDATA", "$FONTDATA",
                                        "$ICONDATA", "$USERDATA", "$SYSDATA"};
    if (!path || !has_known_root(path))
        return false;
    for (const char* root : roots)
    {
        const size_t length = strlen(root);
        if (strncasecmp(path, root, length) != 0)
            continue;
        const char* rest = path + length;
        if (*rest == 0)
            return true;
        // A prefix alone is not a match: "$APPDATA/x" begins with "$APP", but "D" follows, so the
        // loop goes on until it meets "$APPDATA".
        if (*rest != '/')
            continue;
        // The root alone or with one closing slash is accepted; otherwise the rest has to stay
        // below the root.
        return rest[1] == 0 || is_contained_path(rest + 1);
    }
    return false;
}

bool FOLDER::has_known_root(const char* path)
{
    if (!path || path[0] != '$')
        return true;
    size_t len = strcspn(path, "/");
    // Refused here, because set() would cut so long a root and could look up a different name.
    if (len >= NAME_SIZE)
        return false;
    char root[NAME_SIZE];
    memcpy(root, path, len);
    root[len] = 0;
    return is_known_root(root) != 0;
}

INT_U8 FOLDER::is_known_root(const char* root)
{
    if (!root || root[0] != '$')
        return 0;
    for (const CUSTOM_PATH& entry : state().custom_paths)
    {
        // Exact comparison, as in goto_preset_folder, so the answer here agrees with what can be
        // entered.
        if (entry.name == root)
            return 1;
    }
    for (const char* name : fixed_root_names)
    {
        if (is_root(root, name))
            return 1;
    }
    // Only the first five characters count; whether the numbered volume exists shows when the root
    // is entered.
    return strncasecmp(root, "$ROOT", 5) == 0;
}

// Enters the child "data" (and in it leaf, when given) of the application folder, or with
// search_up of the first folder above it that has one.
INT_U8 FOLDER::goto_data_child(const char* leaf, INT_U8 create, INT_U8 search_up)
{
    FOLDER walker;
    walker.goto_preset_folder("$APP");
    // Each try runs on a copy, so a half-finished descent never becomes this object's location.
    FOLDER probe = walker;
    if (probe.move_down("data", create) && (!leaf || probe.move_down(leaf, create)))
    {
        *this = probe;
        return 1;
    }
    if (!search_up)
        return 0;
    while (walker.move_up())
    {
        probe = walker;
        // Folders above the application are only searched, never created in, whatever create says.
        if (probe.move_down("data", 0) && (!leaf || probe.move_down(leaf, 0)))
        {
            *this = probe;
            return 1;
        }
    }
    return 0;
}

// The upward search of the font and icon roots: from the application folder up, at each level
// data/leaf, then velk_libs/data/leaf. Nothing is created.
INT_U8 FOLDER::goto_leaf_search(const char* leaf)
{
    FOLDER walker;
    walker.goto_preset_folder("$APP");
    // The test comes last so that the application folder is tried before the first step up; "/" is
    // the last level tried.
    do
    {
        FOLDER probe = walker;
        if (probe.move_down("data") && probe.move_down(leaf))
        {
            *this = probe;
            return 1;
        }
        probe = walker;
        if (probe.move_down("velk_libs") && probe.move_down("data") && probe.move_down(leaf))
        {
            *this = probe;
            return 1;
        }
    } while (walker.move_up());
    return 0;
}

INT_U8 FOLDER::resolve_system_root(SYSTEM_PATH_TYPES kind, INT_U8 create, INT_U8 no_fallback,
                                   INT_U8 local_only)
{
    FOLDER_STATE& s = state();
    // With an alternative base but no application name there is no name to build a per-user or
    // system folder from, so the host lookup is skipped.
    bool skip = local_only || (s.use_alt_base_path && s.alt_app_name[0] == 0);
    if (!skip)
    {
        FOLDER found = *this;
        if (found.get_system_folder(kind, nullptr, create))
        {
            *this = found;
            return 1;
        }
    }
    // Holds for local_only too: the program's own folder is used only when fallbacks are allowed,
    // which in set() is the second try.
    if (no_fallback)
        return 0;
    // Asked for on purpose: every root inside the program's own folder.
    if (local_only)
    {
        // The program roots become the application folder itself; the data, preference and save
        // roots share its "data" child, found there or in a folder above.
        if (kind == SYSTEM_PATH_USERAPP || kind == SYSTEM_PATH_SYSAPP)
        {
            return goto_preset_folder("$APP");
        }
        if (kind != SYSTEM_PATH_TEMP)
            return goto_data_child(nullptr, create, 1);
    }
    // Otherwise a per-user or system folder that cannot be found or made is a failure the caller
    // reports: standing in the program's own folder instead would put the user's data where
    // nobody looks for it (and, for an installer, install a product beside the installer).
    if (kind != SYSTEM_PATH_TEMP)
        return 0;
    FOLDER app;
    app.goto_preset_folder("$APP");
    // Created whatever create says, since a temporary folder is asked for in order to be used.
    if (!app.move_down("temp", 1))
        return 0;
    *this = app;
    return 1;
}

// Enters the folder a root stands for. Custom paths come first, then the built-in names. A root
// that cannot be resolved leaves the object in "$APP" with result 0, so the result has to be
// checked: the location alone does not show the failure.
INT_U8 FOLDER::goto_preset_folder(const char* root, INT_U8 create, FOLDER* base, INT_U8 no_fallback,
                                  INT_U8 local_only)
{
    FOLDER_STATE& s = state();
    if (!root)
    {
        goto_preset_folder("$APP");
        return 0;
    }
    for (const CUSTOM_PATH& entry : s.custom_paths)
    {
        if (entry.name == root)
        {
            set_location(entry.location.c_str());
            return 1;
        }
    }

    INT_U8 ok = 0;
    if (is_root(root, "$APP") || is_root(root, "$BASE"))
    {
        enter_app_folder(true);
        return 1;
    }
    else if (is_root(root, "$APPDATA") || is_root(root, "$INSTDATA"))
    {
        ok = goto_data_child(nullptr, create, !no_fallback);
    }
    else if (is_root(root, "$DATA"))
    {
        // The first two tries forbid fallbacks, so a missing per-user folder leads on to the
        // shared one, then to the program's own data. If those fail and fallbacks are allowed,
        // "$APP" itself counts as success.
        ok = goto_preset_folder("$USERDATA", create, base, 1, local_only) ||
             goto_preset_folder("$SYSDATA", create, base, 1, local_only) ||
             goto_preset_folder("$APPDATA", create, base, no_fallback, local_only);
        if (!ok && !no_fallback)
            ok = goto_preset_folder("$APP");
    }
    else if (is_root(root, "$TEMP"))
    {
        // Always with create: the temporary folder does not exist until someone asks for it.
        ok = resolve_system_root(SYSTEM_PATH_TEMP, 1, no_fallback, local_only);
    }
    else if (strncasecmp(root, "$ROOT", 5) == 0)
    {
        // "$ROOT2" gives volume 2; "$ROOT" without a number gives volume 0.
        INT_S16 drive = static_cast<INT_S16>(atoi(root + 5));
        ok = change_to_drive(drive);
    }
    else if (is_root(root, "$FONTDATA") || is_root(root, "$ICONDATA"))
    {
        bool fonts = is_root(root, "$FONTDATA");
        const char* leaf = fonts ? "fonts" : "icons";
        // Only icons follow the alternative icon path, and it is final: no other place is
        // searched.
        if (!fonts && s.use_alt_icon_path)
        {
            if (s.alt_icon_location.empty())
            {
                goto_preset_folder("$APP");
            }
            else
            {
                set_location(s.alt_icon_location.c_str());
            }
            return 1;
        }
        // The fonts that come with the program lie beside it and win over any per-user copy.
        FOLDER probe = *this;
        if (fonts && probe.goto_data_child("fonts", 0, 0))
        {
            *this = probe;
            return 1;
        }
        // A fresh copy, because a failed try leaves probe somewhere else, often in "$APP".
        probe = *this;
        if (probe.goto_preset_folder("$USERDATA", create, base, 1, local_only) &&
            probe.move_down(leaf, create))
        {
            *this = probe;
            return 1;
        }
        probe = *this;
        if (probe.goto_preset_folder("$SYSDATA", create, base, 1, local_only) &&
            probe.move_down(leaf, create))
        {
            *this = probe;
            return 1;
        }
        ok = goto_leaf_search(leaf);
    }
    else if (is_root(root, "$HERE"))
    {
        // Without a base the object stays where it is, and that still counts as success.
        if (base)
            set_location(base->location);
        return 1;
    }
    else
    {
        bool matched = false;
        for (size_t i = 0; i < sizeof(system_root_names) / sizeof(system_root_names[0]); ++i)
        {
            if (is_root(root, system_root_names[i]))
            {
                ok = resolve_system_root(system_root_kinds[i], create, no_fallback, local_only);
                matched = true;
                break;
            }
        }
        // The unknown name is reported to the user; ok is still 0, so the object then goes to
        // "$APP".
        if (!matched)
            display_error(ERROR_FOLDER_PATH_TYPE, root);
    }
    if (!ok)
        goto_preset_folder("$APP");
    return ok;
}

// The pointer belongs to the shared state and holds only until the next failure is noted or
// cleared; copy the text to keep it.
const char* FOLDER::get_failed_path()
{
    return state().failed_path.c_str();
}

const char* FOLDER::get_failure_reason()
{
    return state().failure_reason.c_str();
}

// Call before an operation whose failure is to be shown, or the path and reason of an earlier one
// may still be there.
void FOLDER::clear_last_failure()
{
    state().failed_path.clear();
    state().failure_reason.clear();
}

void FOLDER::note_failure(const char* platform_path, const char* given_reason)
{
    // The reason first: nothing may run between the failed call and this read.
    std::string reason = given_reason ? given_reason : host_last_error_text();
    FOLDER_STATE& s = state();
    // Both texts are stored in the internal form, ready for messages; a null path is kept as an
    // empty text.
    s.failure_reason = host_text_from_utf8(reason.c_str());
    s.failed_path = host_text_from_utf8(platform_path ? platform_path : "");
}

// Uses the settings record, then the executable's name, then "velk"; each is tried only if
// cleaning left the one before it empty. The result lies in one static buffer that the next call
// rewrites.
const char* FOLDER::get_app_name()
{
    static char name[NAME_SIZE];
    FOLDER_STATE& s = state();
    std::string safe;
    // The record is a weak symbol, so its address is null in programs that do not define it and
    // must be tested before a field is read.
    if (&velk_app_settings && velk_app_settings.app_name)
    {
        safe = safe_file_name(velk_app_settings.app_name);
    }
    if (safe.empty())
    {
        find_executable();
        safe = safe_file_name(s.exe_name.c_str());
    }
    if (safe.empty())
        safe = "velk";
    snprintf(name, sizeof(name), "%s", safe.c_str());
    return name;
}

INT_U8 FOLDER::get_system_folder(SYSTEM_PATH_TYPES kind, const char* app_name, INT_U8 create)
{
    FOLDER_STATE& s = state();
    if (kind == SYSTEM_PATH_APP)
    {
        find_executable();
        // "$APP" is resolved for nearly every path the program names; the folder that holds the
        // running executable is looked at once per run.
        if (!s.exe_folder_seen)
            s.exe_folder_seen = s.exe_known && host_is_folder(s.exe_folder.c_str());
        if (!s.exe_folder_seen)
        {
            // Nothing can be resolved without this folder, so the program ends instead of
            // returning a failure.
            exit_app("No application folder found!");
        }
        set_location(s.exe_folder.c_str());
        return 1;
    }
    // The range test relies on SYSTEM_PATH_TEMP being the last value of the enumeration.
    if (kind < 0 || kind > SYSTEM_PATH_TEMP)
        return 0;

    std::string name;
    if (app_name)
    {
        name = safe_file_name(host_text_to_utf8(app_name).c_str());
    }
    else if (s.use_alt_base_path)
    {
        name = safe_file_name(host_text_to_utf8(s.alt_app_name).c_str());
    }
    else
    {
        name = host_text_to_utf8(get_app_name());
    }
    // An empty name would join to the base folder itself and mix this program's files with those
    // of others.
    if (name.empty())
        return 0;

    std::string base;
    switch (kind)
    {
    case SYSTEM_PATH_USERAPP:
        if (!xdg_base("XDG_DATA_HOME", ".local/share", base))
            return 0;
        // Per-user folders are made with 0700, open to their owner alone. With no variable set and
        // the name "demo" this is ".local/share/demo/bin" below the home folder.
        return enter_platform_path(*this, join_path(join_path(base, name), "bin"), create, 0700);
    case SYSTEM_PATH_USERDATA:
        if (!xdg_base("XDG_DATA_HOME", ".local/share", base))
            return 0;
        return enter_platform_path(*this, join_path(base, name), create, 0700);
    case SYSTEM_PATH_USERPREFS:
        if (!xdg_base("XDG_CONFIG_HOME", ".config", base))
            return 0;
        return enter_platform_path(*this, join_path(base, name), create, 0700);
    case SYSTEM_PATH_USERSAVES:
        if (!xdg_base("XDG_STATE_HOME", ".local/state", base))
            return 0;
        return enter_platform_path(*this, join_path(base, name), create, 0700);
    case SYSTEM_PATH_SYSAPP:
        return enter_platform_path(*this, join_path("/opt", name), create, 0755);
    case SYSTEM_PATH_SYSDATA:
    {
        const char* dirs = host_get_env("XDG_DATA_DIRS");
        std::vector<std::string> list = split_dirs(dirs ? dirs : "/usr/local/share:/usr/share");
        // An existing folder in any listed directory wins, in list order; a new one is made only
        // in the first. By default that is below "/usr/local/share".
        for (const std::string& dir : list)
        {
            if (enter_platform_path(*this, join_path(dir, name), 0))
                return 1;
        }
        // A variable that holds no absolute member leaves the list empty, and list[0] must not be
        // read then.
        return !list.empty() && create &&
               enter_platform_path(*this, join_path(list[0], name), 1, 0755);
    }
    case SYSTEM_PATH_SYSPREFS:
        // Shared settings stay writable by their owner only.
        return enter_platform_path(*this, join_path("/etc/xdg", name), create, 0755);
    case SYSTEM_PATH_TEMP:
    {
        // One folder serves the whole run and all FOLDER objects. If it has been removed
        // meanwhile, the code below makes a new one.
        if (temp_path[0] && host_is_folder(temp_path))
        {
            set_location(temp_path);
            return 1;
        }
        if (!create)
            return 0;
        const char* tmp = host_get_env("TMPDIR");
        std::string parent = tmp && tmp[0] == '/' ? tmp : "/tmp";
        if (s.naming_only)
        {
            // The run's folder gets six random characters when it is made.
            return normalise_absolute(join_path(parent, name + "-XXXXXX"), s.named_location) ? 1
                                                                                             : 0;
        }
        std::string made;
        if (!host_make_folder(parent.c_str(), 0700) ||
            !host_make_temp_folder(parent.c_str(), (name + "-").c_str(), made) ||
            made.size() >= LOCATION_SIZE)
        {
            set_error_code(SOFT_ERROR_FILE_CREATE, host_text_from_utf8(parent.c_str()).c_str());
            return 0;
        }
        std::string clean;
        if (!normalise_absolute(made, clean))
            return 0;
        snprintf(temp_path, sizeof(temp_path), "%s", clean.c_str());
        // The handler is registered once, although the folder can be made again after
        // remove_temp_folder.
        if (!s.temp_cleanup_registered)
        {
            s.temp_cleanup_registered = true;
            atexit(remove_temp_at_exit);
        }
        set_location(temp_path);
        return 1;
    }
    default: return 0;
    }
}

void FOLDER::remove_temp_folder()
{
    if (!temp_path[0])
        return;
    // Only the folder this run made: a private folder directly below the temporary folder.
    host_remove_tree(temp_path);
    // Cleared so that a second call does nothing and the next use of "$TEMP" makes a new folder.
    temp_path[0] = 0;
}

// Walks the whole argument and also hands out its last name. For "docs/a.txt", where "a.txt" is a
// file, the walk enters "docs", fails on the file and returns 0, leaving the object in "docs" and
// "a.txt" in leaf. A folder argument returns 1.
INT_U8 FOLDER::set_from_command_line(const char* argument, char* leaf, INT_S32 leaf_sz)
{
    // Emptied first, so that leaf is a valid string even when the argument is missing.
    if (leaf && leaf_sz > 0)
        leaf[0] = 0;
    if (!argument || !*argument)
        return 0;
    const char* slash = strrchr(argument, '/');
    if (leaf && leaf_sz > 0)
        snprintf(leaf, static_cast<size_t>(leaf_sz), "%s", slash ? slash + 1 : argument);
    if (argument[0] == '$')
        return set(argument);

    std::string start;
    // An absolute argument is walked from "/", anything else from the working folder; set_walk
    // skips the leading slash.
    if (argument[0] == '/')
    {
        start = "/";
    }
    else if (!host_working_folder(start))
    {
        return 0;
    }
    if (!enter_platform_path(*this, start, 0))
        return 0;
    return set_walk(argument, 0);
}

// ---------------------------------------------------------------------------------------------
// Custom and alternative paths

void FOLDER::add_custom_path(const char* name, const FOLDER& folder)
{
    if (!name)
        return;
    for (CUSTOM_PATH& entry : state().custom_paths)
    {
        if (entry.name == name)
        {
            entry.location = folder.location;
            return;
        }
    }
    state().custom_paths.push_back(CUSTOM_PATH{name, folder.location});
}

void FOLDER::remove_custom_path(const char* name)
{
    if (!name)
        return;
    std::vector<CUSTOM_PATH>& paths = state().custom_paths;
    for (size_t i = 0; i < paths.size(); ++i)
    {
        if (paths[i].name == name)
        {
            // Quick removal: the last entry takes the place.
            paths[i] = paths.back();
            paths.pop_back();
            return;
        }
    }
}

// Makes "$APP" and the searches that start there begin in the given folder, and uses app_name for
// the per-user and system folders. Without a name those folders are not looked up at all.
void FOLDER::set_alt_base_path(const FOLDER& folder, const char* app_name)
{
    FOLDER_STATE& s = state();
    s.alt_base_location = folder.location;
    s.use_alt_base_path = true;
    snprintf(s.alt_app_name, sizeof(s.alt_app_name), "%s", app_name ? app_name : "");
    write_path_trace_heading("\nBase Path Changed:\n\n");
}

void FOLDER::clear_alt_base_path()
{
    // Only the switch is turned off; the stored path and name remain for get_alt_base_path.
    state().use_alt_base_path = false;
    write_path_trace_heading("\nBase Path Changed:\n\n");
}

void FOLDER::get_alt_base_path(FOLDER& folder, char* app_name, INT_U16 app_name_sz)
{
    FOLDER_STATE& s = state();
    // Goes by the stored path and not by the switch, so a base that was set and then cleared is
    // still returned. If none was ever set, the executable's folder is given.
    if (s.alt_base_location.empty())
    {
        folder.get_system_folder(SYSTEM_PATH_APP);
    }
    else
    {
        folder.set_location(s.alt_base_location.c_str());
    }
    if (app_name && app_name_sz)
        snprintf(app_name, app_name_sz, "%s", s.alt_app_name);
}

// Affects "$ICONDATA" only, which then leads straight to this folder.
void FOLDER::set_alt_icon_path(const FOLDER& folder)
{
    FOLDER_STATE& s = state();
    s.alt_icon_location = folder.location;
    s.use_alt_icon_path = true;
    write_path_trace_heading("\nIcon Path Changed:\n\n");
}

void FOLDER::clear_alt_icon_path()
{
    state().use_alt_icon_path = false;
    write_path_trace_heading("\nIcon Path Changed:\n\n");
}

void FOLDER::get_alt_icon_path(FOLDER& folder)
{
    FOLDER_STATE& s = state();
    // As with the base path, the last stored folder is returned even after it was cleared.
    if (s.alt_icon_location.empty())
    {
        folder.get_system_folder(SYSTEM_PATH_APP);
    }
    else
    {
        folder.set_location(s.alt_icon_location.c_str());
    }
}
