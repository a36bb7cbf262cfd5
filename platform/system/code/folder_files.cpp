// FOLDER file operations: opening and closing data and text files, attributes, permissions,
// copying, moving and removal, unique names, sorted listings and the mounted volumes.
#include "folder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <string>
#include <strings.h>
#include <vector>

#include "data_file.h"
#include "host_files.h"
#include "host_system.h"
#include "host_text.h"
#include "os_services.h"
#include "text_file.h"
#include "velk_error.h"

// Turns names relative to a FOLDER into platform paths and does file work on them: opening
// streams, querying, moving, copying, removing and listing entries, and replacing a file whole.
// Names pass through entry_path, which gives an empty string for a refused name and otherwise
// picks the spelling used on disk. When held_from is set, many operations act through a
// HOST_HELD_FOLDER descriptor got from hold or held_folder instead of by path, and keep_open
// caches one such descriptor in kept. A listing runs start_contents_list, then
// get_contents_list_entry until it returns 0, then stop_contents_list. FOLDER_REPLACEMENT collects
// new content in a temporary or unnamed file, and commit gives it the final name.
const char* folder_disk_icon_filenames[10] = {
    "disk",      "disk-cdrom", "disk-floppy", "disk-network", "disk-linux",
    "disk-unix", "disk-mac",   "disk-os2",    "disk-dos",     "disk-windows"};

namespace {

// Listing state behind the handle of start_contents_list.
struct CONTENTS_LIST
{
    // Borrowed, not owned: the FOLDER must outlive the handle, because its location is read again
    // for each entry.
    FOLDER* folder = nullptr;
    std::vector<std::string> names; // platform names, sorted
    // Below a walk refusing links: the folder that walk reached, listed and asked by descriptor.
    std::unique_ptr<HOST_HELD_FOLDER> held;
    // Index of the next name to examine; it also moves past names that are skipped.
    size_t next = 0;
    INT_U8 show_hidden = 0;
    // An empty filter lets every name through.
    char filter[FOLDER::NAME_SIZE] = "";
    FOLDER_FILTER_TYPE filter_type = FOLDER_FILTER_ENDS_WITH;
    INT_U8 filter_folders = 0;
    std::string current_name; // internal form of the entry last given out
};

bool equal_bytes(const char* a, const char* b, size_t n, bool nocase)
{
    return nocase ? strncasecmp(a, b, n) == 0 : strncmp(a, b, n) == 0;
}

bool contains(const char* text, const char* part, bool nocase)
{
    size_t n = strlen(part), len = strlen(text);
    // The bound is written as a sum because the sizes are unsigned: len - n would wrap when part
    // is the longer one. With text "ab" and part "abc", 0 + 3 <= 2 is false and the loop does not
    // run. An empty part matches at once.
    for (size_t i = 0; i + n <= len; ++i)
    {
        if (equal_bytes(text + i, part, n, nocase))
            return true;
    }
    return false;
}

bool passes_filter(const char* name, const char* filter, FOLDER_FILTER_TYPE type)
{
    size_t len = strlen(name), n = strlen(filter);
    switch (type)
    {
    case FOLDER_FILTER_BEGINS_WITH:
    case FOLDER_FILTER_BEGINS_WITH_NOCASE:
        // The length test comes first so that a name shorter than the filter is turned down
        // without comparing.
        return len >= n && equal_bytes(name, filter, n, type == FOLDER_FILTER_BEGINS_WITH_NOCASE);
    case FOLDER_FILTER_CONTAINS:
    case FOLDER_FILTER_CONTAINS_NOCASE:
        return contains(name, filter, type == FOLDER_FILTER_CONTAINS_NOCASE);
    case FOLDER_FILTER_EQUALS: return strcmp(name, filter) == 0;
    case FOLDER_FILTER_EQUALS_NOCASE: return strcasecmp(name, filter) == 0;
    case FOLDER_FILTER_ENDS_WITH_NOCASE:
        // Without the length test the pointer would land before the name. For "notes.txt" and
        // ".TXT" the comparison starts at 9 - 4 = 5, the dot.
        return len >= n && equal_bytes(name + len - n, filter, n, true);
    case FOLDER_FILTER_ENDS_WITH:
    // An unknown filter type is treated as a case-sensitive match at the end.
    default: return len >= n && equal_bytes(name + len - n, filter, n, false);
    }
}

void fill_settings(const HOST_FILE_INFO& info, const char* name, FOLDER_FILE_SETTINGS& settings)
{
    settings.is_folder = info.is_folder ? 1 : 0;
    // Looks at the first character, so callers must pass the bare entry name and not a path.
    settings.hidden = name[0] == '.' ? 1 : 0;
    settings.mode = info.mode;
    settings.size = info.size;
    // The host's time is wider than the 32-bit field, so it is clamped rather than wrapped:
    // 0x80000000 is stored as 0x7FFFFFFF and does not turn into a negative time.
    if (info.modtime > 0x7FFFFFFF)
    {
        settings.modtime = 0x7FFFFFFF;
    }
    else if (info.modtime < -0x7FFFFFFF)
    {
        settings.modtime = -0x7FFFFFFF;
    }
    else
    {
        settings.modtime = static_cast<INT_S32>(info.modtime);
    }
}

// Platform path of an entry of the folder, or "" for a name that may not be used. An existing
// entry whose name is not UTF-8 (listed as Latin-1) is found by its Latin-1 bytes.
std::string entry_path(const FOLDER& folder, const char* name)
{
    // The empty string is the refusal signal that callers test with empty(); an accepted name
    // gives a path with at least the folder in front.
    if (!FOLDER::is_contained_path(name))
        return std::string();
    char cut[FOLDER::NAME_SIZE];
    snprintf(cut, sizeof(cut), "%s", name);
    std::string base = folder.get_location();
    // A location of "/" already ends in a slash; "/data" becomes "/data/".
    if (base.back() != '/')
        base += '/';
    std::string path = base + host_text_to_utf8(cut);
    // A name the conversion leaves as it is (any plain UTF-8 name) has no other form to look for,
    // so the disk is only asked when the two differ.
    if (!strchr(cut, 0x01))
    {
        std::string latin1 = base + cut;
        // The converted spelling wins whenever it exists. The raw bytes are chosen only if they
        // name an existing entry and the converted form does not, so a new file gets the converted
        // name.
        if (latin1 != path && !host_entry_exists(path.c_str()) && host_entry_exists(latin1.c_str()))
            return latin1;
    }
    return path;
}

void report_write_failure(const char* name)
{
    set_error_code(SOFT_ERROR_FILE_WRITE, name ? name : "");
}

// Is the named entry a symbolic link (not followed)?
bool is_link(const std::string& path)
{
    HOST_FILE_INFO info;
    // A missing entry also gives false, so false does not prove that something is there.
    return host_file_info(path.c_str(), info, false) && info.is_link;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Size and time texts

const char* FOLDER_FILE_SETTINGS::get_size_string() const
{
    // One buffer shared by all calls: the text lasts until the next call, so two sizes cannot be
    // formatted into one message without copying the first.
    static char text[64];
    double s = size;
    // The limits below are tested with a strict "greater than", so exactly 1024 bytes gives
    // "1024.0 b", while 1536 bytes gives "1.5 k".
    if (size > 1073741824u)
    {
        snprintf(text, sizeof(text), "%.1lf %s", s / 1073741824.0, "G");
    }
    else if (size > 1048576u)
    {
        snprintf(text, sizeof(text), "%.1lf %s", s / 1048576.0, "M");
    }
    else if (size > 1024u)
    {
        snprintf(text, sizeof(text), "%.1lf %s", s / 1024.0, "k");
    }
    else
    {
        snprintf(text, sizeof(text), "%.1lf %s", s, "b");
    }
    return text;
}

const char* FOLDER_FILE_SETTINGS::get_modtime_string() const
{
    // Overwritten by the next call, like the size text, but it is a separate buffer, so one size
    // and one time can be used together.
    static char text[64];
    host_local_time_text(static_cast<INT_S64>(modtime), text, sizeof text);
    return text;
}

// ---------------------------------------------------------------------------------------------
// Opening and closing files

FILE* FOLDER::open_file(const char* name, const char* mode)
{
    std::string path = entry_path(*this, name);
    if (path.empty() || !mode)
        return nullptr;
    // Decides whether a missing file may be created and whether a failure sets an error code: "rb"
    // does not count as writing, "r+b" does.
    bool writes = mode[0] == 'w' || mode[0] == 'a' || (mode[0] == 'r' && strchr(mode, '+'));
    if (!host_entry_exists(path.c_str()))
    {
        // A missing file wanted only for reading returns null without setting an error code, so
        // callers can probe for optional files.
        if (!writes)
            return nullptr;
        // The file is made in append mode, so one that appears after the existence test keeps its
        // content.
        if (mode[0] == 'r')
        {
            // "r+" does not create: make the empty file first.
            FILE* made = host_open_file(path.c_str(), "ab");
            if (!made)
            {
                set_error_code(SOFT_ERROR_FILE_CREATE, name);
                return nullptr;
            }
            fclose(made);
        }
    }
    FILE* file = host_open_file(path.c_str(), mode);
    if (!file && writes)
        set_error_code(SOFT_ERROR_FILE_CREATE, name);
    return file;
}

void FOLDER::close_file(FILE* file)
{
    if (file)
        fclose(file);
}

INT_U8 FOLDER::open_text_file(const char* name, FILE_MODE mode, INT_U8 utf16, TEXT_FILE* text_file)
{
    if (!name || !*name || !text_file)
        return 0;
    const char* stdio_mode = TEXT_FILE::get_stdio_mode(mode);
    if (!stdio_mode)
        return 0;
    FILE* file = open_file(name, stdio_mode);
    if (!file)
        return 0;
    // The stream is handed over here and not closed by this method, whatever open_stream returns.
    return text_file->open_stream(file, mode, utf16, *this, name);
}

// Allocates the object and leaves the opening to the overload above. The caller owns the result
// and gives it back through close; on failure nothing is left allocated and null is returned.
TEXT_FILE* FOLDER::open_text_file(const char* name, FILE_MODE mode, INT_U8 utf16)
{
    TEXT_FILE* text_file = new (std::nothrow) TEXT_FILE();
    if (!text_file)
        return nullptr;
    if (!open_text_file(name, mode, utf16, text_file))
    {
        delete text_file;
        return nullptr;
    }
    return text_file;
}

// Reads through a held folder and open_regular_file instead of open_file, so nothing is created
// and no error code is set here when the file cannot be opened.
TEXT_FILE* FOLDER::open_regular_text_file(const char* name)
{
    HOST_HELD_FOLDER held;
    std::string leaf;
    if (!name || !*name || !hold(held, name, leaf))
        return nullptr;
    FILE* file = held.open_regular_file(leaf.c_str());
    if (!file)
        return nullptr;
    TEXT_FILE* text_file = new (std::nothrow) TEXT_FILE();
    if (!text_file)
    {
        // No TEXT_FILE has taken the stream yet, so it has to be closed here.
        fclose(file);
        return nullptr;
    }
    if (!text_file->open_stream(file, FILE_MODE_READ, 0, *this, name))
    {
        delete text_file;
        return nullptr;
    }
    return text_file;
}

// Takes the pointer by reference and clears it, so closing the same variable twice does nothing
// the second time. The stream is closed before its owner is deleted.
void FOLDER::close(TEXT_FILE*& text_file)
{
    if (!text_file)
        return;
    text_file->close_stream();
    delete text_file;
    text_file = nullptr;
}

INT_U8 FOLDER::open_data_file(const char* name, FILE_MODE mode, char byte_order,
                              DATA_FILE* data_file, INT_U8 compressed)
{
    if (!name || !*name || !data_file)
        return 0;
    // The stdio mode comes from DATA_FILE's own mapping; a mode it does not know gives null and
    // ends the call before the disk is touched.
    const char* stdio_mode = DATA_FILE::get_stdio_mode(mode);
    if (!stdio_mode)
        return 0;
    FILE* file = open_file(name, stdio_mode);
    if (!file)
        return 0;
    return data_file->open_stream(file, mode, byte_order, compressed, *this, name);
}

DATA_FILE* FOLDER::open_data_file(const char* name, FILE_MODE mode, char byte_order,
                                  INT_U8 compressed)
{
    // This is the throwing form of new, so there is no null result to test, unlike for TEXT_FILE
    // above.
    DATA_FILE* data_file = new DATA_FILE(-1);
    if (!open_data_file(name, mode, byte_order, data_file, compressed))
    {
        delete data_file;
        return nullptr;
    }
    return data_file;
}

void FOLDER::close(DATA_FILE*& data_file)
{
    if (!data_file)
        return;
    data_file->close_stream();
    delete data_file;
    data_file = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Entries

INT_U8 FOLDER::file_exists(const char* name, INT_U8 skip)
{
    // With skip set the answer is 1 without checking the name or asking the disk.
    if (skip)
        return 1;
    std::string path = entry_path(*this, name);
    if (path.empty())
        return 0;
    if (!held_from)
        return host_entry_exists(path.c_str());
    // Below a walk refusing links, looked for in the folder that walk reached, like the writes.
    std::string leaf;
    const std::shared_ptr<HOST_HELD_FOLDER> held = held_folder(name, leaf);
    return held && held->has_entry(leaf.c_str());
}

INT_U8 FOLDER::get_file_settings(const char* name, FOLDER_FILE_SETTINGS& settings)
{
    std::string path = entry_path(*this, name);
    HOST_FILE_INFO info;
    if (path.empty())
        return 0;
    if (held_from)
    {
        // In the folder the walk reached, like the writes; only a link at the name is followed.
        std::string leaf;
        const std::shared_ptr<HOST_HELD_FOLDER> held = held_folder(name, leaf);
        // The first query follows a link; the second asks for the link itself, so a link whose
        // target is missing still gives settings instead of failing.
        if (!held ||
            (!held->entry_info(leaf.c_str(), info) && !held->entry_info(leaf.c_str(), info, false)))
            return 0;
    }
    else if (!host_file_info(path.c_str(), info) && !host_file_info(path.c_str(), info, false))
        return 0;
    // Only the last part of the name decides whether the entry is hidden: for "docs/.cfg" the test
    // must see ".cfg".
    const char* leaf = strrchr(name, '/');
    fill_settings(info, leaf ? leaf + 1 : name, settings);
    return 1;
}

// Opens the folder that contains the named entry and gives the entry's own name in leaf. A null
// name opens this folder itself and leaves leaf empty. With location "/a" and name "b/c.txt" the
// path is "/a/b/c.txt", the last slash is at 4, the folder is "/a/b" and leaf is "c.txt".
bool FOLDER::hold(HOST_HELD_FOLDER& held, const char* name, std::string& leaf) const
{
    std::string path = name ? entry_path(*this, name) : std::string(location);
    leaf.clear();
    if (path.empty())
    {
        // Set by hand because no system call has failed; callers pass errno on as the reason.
        errno = EINVAL;
        return false;
    }
    std::string folder = path;
    if (name)
    {
        size_t slash = path.rfind('/');
        leaf = path.substr(slash + 1);
        // For an entry directly under the root the part before the slash is empty, so the root is
        // named explicitly.
        folder = slash == 0 ? std::string("/") : path.substr(0, slash);
    }
    if (!held_from)
        return held.open(folder.c_str(), "", false);
    // The walk's start as it stands, then every name below it without following a link.
    const std::string base(location, held_from);
    // held_from is a length within location. With "/srv/data/x" and held_from 9, base is
    // "/srv/data" and below is "/x"; a folder that ends at the base leaves nothing below.
    const char* below = folder.size() > held_from ? folder.c_str() + held_from : "";
    return held.open(base.c_str(), below, false);
}

namespace {

// Folders kept open by keep_open, at most FOLDER::KEPT_OPEN_LIMIT at once.
int kept_open_count = 0;

// Deleter of the shared pointer in kept. It runs when the last copy is dropped, so a descriptor
// still in use by a caller of held_folder goes on counting towards the limit.
void close_kept(HOST_HELD_FOLDER* held)
{
    --kept_open_count;
    delete held;
}

} // namespace

// Gives the folder to act in and the entry's name there. The kept descriptor serves a null name or
// one without a slash; a name with a slash lies in another folder and is opened afresh. On failure
// it returns null with the reason in errno, which FOLDER_REPLACEMENT relies on.
std::shared_ptr<HOST_HELD_FOLDER> FOLDER::held_folder(const char* name, std::string& leaf) const
{
    if (kept && (!name || !strchr(name, '/')))
    {
        const std::string path = name ? entry_path(*this, name) : std::string(location);
        if (path.empty())
        {
            errno = EINVAL;
            return nullptr;
        }
        // Taken from the path and not from name, so that the spelling chosen by entry_path is
        // used.
        leaf = name ? path.substr(path.rfind('/') + 1) : std::string();
        return kept;
    }
    std::shared_ptr<HOST_HELD_FOLDER> held(new (std::nothrow) HOST_HELD_FOLDER);
    if (!held)
    {
        errno = ENOMEM;
        return nullptr;
    }
    if (!hold(*held, name, leaf))
        return nullptr;
    return held;
}

// Calling it again is harmless. A 0, at the limit or when the folder cannot be opened, only means
// that nothing is cached: held_folder then opens the folder for each call.
INT_U8 FOLDER::keep_open()
{
    if (kept)
        return 1;
    if (kept_open_count >= KEPT_OPEN_LIMIT)
        return 0;
    std::string unused;
    HOST_HELD_FOLDER* held = new (std::nothrow) HOST_HELD_FOLDER;
    if (!held || !hold(*held, nullptr, unused))
    {
        delete held;
        return 0;
    }
    // Counted before the pointer takes over: if reset cannot allocate its control block it runs
    // close_kept, which already subtracts one.
    ++kept_open_count;
    kept.reset(held, close_kept);
    return 1;
}

INT_U8 FOLDER::set_file_permissions(const char* name, INT_U16 mode)
{
    // Through the folder's descriptor, a link at the name refused rather than followed: the
    // bits are meant for the entry that was just written there.
    std::string path = entry_path(*this, name);
    std::string leaf;
    // A refused name leaves held null, so the single test below covers both kinds of failure.
    const std::shared_ptr<HOST_HELD_FOLDER> held = path.empty() ? nullptr : held_folder(name, leaf);
    if (!held || !held->set_mode(leaf.c_str(), mode))
    {
        if (!path.empty())
            note_failure(path.c_str());
        report_write_failure(name);
        return 0;
    }
    return 1;
}

INT_U8 FOLDER::remove(const char* name)
{
    std::string path = entry_path(*this, name);
    bool removed = false;
    // Below a walk refusing links the entry is removed through the folder's descriptor, so the
    // path is not resolved again by name.
    if (held_from && !path.empty())
    {
        std::string leaf;
        const std::shared_ptr<HOST_HELD_FOLDER> held = held_folder(name, leaf);
        removed = held && held->remove(leaf.c_str());
    }
    else
        removed = !path.empty() && host_remove_entry(path.c_str());
    if (!removed)
    {
        report_write_failure(name);
        return 0;
    }
    return 1;
}

INT_U8 FOLDER::move(const char* name, FOLDER& target, const char* new_name)
{
    std::string from = entry_path(*this, name);
    // A null or empty new_name keeps the old name, which makes this a plain move to the other
    // folder.
    std::string to = entry_path(target, new_name && *new_name ? new_name : name);
    // The descriptor can only rename within its own folder, hence the demand for two names without
    // folders and equal locations. Other moves, including one onto itself, take the path route
    // below.
    if (!from.empty() && !to.empty() && held_from && from != to && is_plain_name(name) &&
        is_plain_name(new_name && *new_name ? new_name : name) &&
        strcmp(location, target.location) == 0)
    {
        // A rename within a folder below a walk refusing links, through its descriptor.
        std::string from_leaf;
        const std::shared_ptr<HOST_HELD_FOLDER> held = held_folder(name, from_leaf);
        // The new name is cut from the target path, which holds the platform spelling, and not
        // taken from new_name.
        if (held && held->rename(from_leaf.c_str(), to.substr(to.rfind('/') + 1).c_str()))
            return 1;
        note_failure(to.c_str());
        // The source still being there means the rename itself failed; otherwise the source is
        // reported as not found.
        if (held && held->has_entry(from_leaf.c_str()))
        {
            report_write_failure(name);
            return 0;
        }
        set_error_code(SOFT_ERROR_FILE_NOT_FOUND, name ? name : "");
        return 0;
    }
    if (!from.empty() && !to.empty())
    {
        // A move onto itself succeeds if the entry exists, without touching it.
        if (from == to ? host_entry_exists(from.c_str()) : host_move(from.c_str(), to.c_str()))
            return 1;
        if (from != to)
            note_failure(to.c_str());
        // Only a failed move asks for the source, to tell a missing one from a failed move.
        if (from != to && host_entry_exists(from.c_str()))
        {
            report_write_failure(name);
            return 0;
        }
    }
    // Reached for a refused name, for a missing source and for a move of a missing entry onto
    // itself.
    set_error_code(SOFT_ERROR_FILE_NOT_FOUND, name ? name : "");
    return 0;
}

INT_U8 FOLDER::copy(const char* name, FOLDER& target, const char* new_name)
{
    const char* target_name = new_name && *new_name ? new_name : name;
    std::string from = entry_path(*this, name);
    std::string to = entry_path(target, target_name);
    HOST_FILE_INFO source_info, target_info;
    if (from.empty() || to.empty() || !host_file_info(from.c_str(), source_info))
    {
        set_error_code(SOFT_ERROR_FILE_NOT_FOUND, name ? name : "");
        return 0;
    }
    // Links are not followed here, so a link at the target is seen as a link and not as the folder
    // or file behind it.
    bool target_exists = host_file_info(to.c_str(), target_info, false);
    // A link at the target is left out of this shortcut: even if it leads to the source, it is an
    // entry of its own and is to be replaced by a copy.
    if (target_exists && host_same_entry(from.c_str(), to.c_str()) && !target_info.is_link)
    {
        return 1; // copied onto itself: nothing to do, and nothing may be lost
    }

    if (!source_info.is_folder)
    {
        // A folder (not a link to one) in the way is replaced; a file or link is renamed over.
        if (target_exists && target_info.is_folder && !host_remove_tree(to.c_str()))
        {
            report_write_failure(target_name);
            return 0;
        }
        if (!host_copy_file(from.c_str(), to.c_str()))
        {
            report_write_failure(target_name);
            return 0;
        }
        return 1;
    }

    // A folder: copied beside the target first, so that a failed copy leaves the target as it was.
    std::string target_folder = to.substr(0, to.rfind('/'));
    // A target directly under the root, such as "/x", leaves an empty parent.
    if (target_folder.empty())
        target_folder = "/";
    std::string staging;
    // The staging folder is made in the target's own parent, so the final move only changes names
    // within that folder instead of carrying data from elsewhere.
    if (!host_make_temp_folder(target_folder.c_str(), ".velk-copy-", staging))
    {
        report_write_failure(target_name);
        return 0;
    }
    std::string staged = staging + "/tree";
    bool ok = host_copy_tree(from.c_str(), staged.c_str());
    // The old target goes only after the whole tree has been copied. A failed step clears ok,
    // which skips the steps after it.
    if (ok && target_exists)
        ok = host_remove_tree(to.c_str());
    if (ok)
        ok = host_move(staged.c_str(), to.c_str());
    // Done on success and on failure: it clears either the emptied staging folder or a partial
    // copy.
    host_remove_tree(staging.c_str());
    if (!ok)
        report_write_failure(target_name);
    return ok;
}

INT_U8 FOLDER::remove_directory(const char* name, INT_U8 recursive)
{
    std::string path = entry_path(*this, name);
    // A refused or missing name returns 0 without setting an error code; only a failed removal is
    // reported.
    if (path.empty() || !host_entry_exists(path.c_str()))
        return 0;
    bool ok;
    if (recursive)
    {
        // Links are removed as links: the walk never leaves the tree.
        ok = host_remove_tree(path.c_str());
    }
    else
    {
        // macOS leaves .DS_Store in folders it has shown, and that file alone would stop an
        // otherwise empty folder from being removed. The result is ignored because the file is
        // usually absent. A link is left out so that nothing is deleted in the folder it points
        // to.
        if (host_is_folder(path.c_str()) && !is_link(path))
        {
            host_remove_entry((path + "/.DS_Store").c_str());
        }
        ok = host_remove_entry(path.c_str());
    }
    if (!ok)
        report_write_failure(name);
    return ok;
}

INT_U8 FOLDER::remove_directory_contents(const char* name)
{
    // A null name empties this folder itself. In both cases the folder stays and only what is in
    // it goes.
    std::string path = name ? entry_path(*this, name) : std::string(location);
    // A named link to a folder is not followed: its target lies outside this tree.
    if (path.empty() || !host_is_folder(path.c_str()) || (name && is_link(path)))
        return 0;
    std::vector<std::string> names;
    // The names are collected before anything is deleted, so the folder is not changed while it is
    // being read.
    if (!host_list_folder(path.c_str(), names))
    {
        report_write_failure(name ? name : get_directory_name());
        return 0;
    }
    std::string base = path.back() == '/' ? path : path + "/";
    bool ok = true;
    for (const std::string& entry : names)
    {
        // A failure does not stop the loop: as much as possible is removed, and the result is
        // still 0 if one entry stayed.
        if (!host_remove_tree((base + entry).c_str()))
            ok = false;
    }
    if (!ok)
        report_write_failure(name ? name : get_directory_name());
    return ok;
}

INT_U8 FOLDER::get_unique_name(char* buffer, INT_S16 buffer_sz, const char* suffix)
{
    // Eight hexadecimal digits and the terminator make 9, so the suffix ".tmp" needs a buffer of
    // at least 13.
    if (!buffer || !suffix || buffer_sz < static_cast<INT_S32>(strlen(suffix)) + 9)
        return 0;
    // Starting at the clock makes calls at different times begin at different names; 0x1A2B with
    // ".tmp" gives "00001A2B.tmp". The name is only found to be free and nothing is created,
    // whereas create_unique_file returns the file already open.
    INT_U32 counter = get_ms_count();
    // A bounded search: a folder with a million clashing names is not worth waiting for.
    for (INT_U32 tries = 0; tries < 1000000; ++tries, ++counter)
    {
        snprintf(buffer, static_cast<size_t>(buffer_sz), "%08X%s", counter, suffix);
        if (!file_exists(buffer))
            return 1;
    }
    buffer[0] = 0;
    return 0;
}

FILE* FOLDER::create_unique_file(char* buffer, INT_S16 buffer_sz, const char* suffix)
{
    if (!buffer || !suffix)
        return nullptr;
    std::string platform_suffix = host_text_to_utf8(suffix);
    std::string made;
    FILE* file = nullptr;
    // Two limits, since the suffix can change length in conversion: the caller's form must fit the
    // buffer, and the platform form plus 8 digits must stay below NAME_SIZE.
    if (buffer_sz >= static_cast<INT_S32>(strlen(suffix)) + 9 &&
        platform_suffix.size() < NAME_SIZE - 8)
    {
        std::string unused;
        std::shared_ptr<HOST_HELD_FOLDER> held;
        if (!held_from)
            file = host_create_unique_file(location, platform_suffix.c_str(), made);
        else if ((held = held_folder(nullptr, unused)))
            file = held->create_unique_file(platform_suffix.c_str(), made);
    }
    if (!file)
    {
        // A request refused by the size limits ends here too, with an empty buffer and the same
        // error code as a failed creation.
        note_failure(location);
        buffer[0] = 0;
        set_error_code(SOFT_ERROR_FILE_CREATE, suffix);
        return nullptr;
    }
    // Hexadecimal digits and the suffix's own conversion: the name comes back as it was asked.
    snprintf(buffer, static_cast<size_t>(buffer_sz), "%.8s%s", made.c_str(), suffix);
    return file;
}

// ---------------------------------------------------------------------------------------------
// Listings

void* FOLDER::start_contents_list(const char* filter, INT_U8 show_hidden,
                                  FOLDER_FILTER_TYPE filter_type, INT_U8 filter_folders)
{
    CONTENTS_LIST* list = new (std::nothrow) CONTENTS_LIST();
    if (!list)
        return nullptr;
    std::string unused;
    if (held_from)
        list->held.reset(new (std::nothrow) HOST_HELD_FOLDER);
    // Both routes fill names; the held one also keeps its descriptor in the list, so later queries
    // about the entries go to the folder that was listed.
    if (held_from
            ? !list->held || !hold(*list->held, nullptr, unused) || !list->held->list(list->names)
            : !host_list_folder(location, list->names))
    {
        delete list;
        return nullptr;
    }
    // Orders the platform names by byte value, so "B" comes before "a".
    std::sort(list->names.begin(), list->names.end());
    list->folder = this;
    list->show_hidden = show_hidden;
    snprintf(list->filter, sizeof(list->filter), "%s", filter ? filter : "");
    list->filter_type = filter_type;
    list->filter_folders = filter_folders;
    return list;
}

INT_U8 FOLDER::get_contents_list_entry(void* handle, FOLDER_CONTENT_ENTRY& entry)
{
    CONTENTS_LIST* list = static_cast<CONTENTS_LIST*>(handle);
    if (!list)
        return 0;
    std::string base = list->folder->location;
    if (base.back() != '/')
        base += '/';
    while (list->next < list->names.size())
    {
        // The index advances before any of the tests, so an entry that is skipped is not met again
        // and the loop ends.
        const std::string& raw = list->names[list->next++];
        // The converted name is used for filtering and for output, while raw is kept for asking
        // the disk, which knows only that spelling.
        std::string name = host_text_from_utf8(raw.c_str(), raw.size());
        if (!list->show_hidden && name[0] == '.')
            continue;
        HOST_FILE_INFO info;
        std::string path = base + raw;
        // As in get_file_settings, a link is followed first and then asked for itself, so a link
        // without a target is still listed.
        bool found = list->held ? list->held->entry_info(raw.c_str(), info) ||
                                      list->held->entry_info(raw.c_str(), info, false)
                                : host_file_info(path.c_str(), info) ||
                                      host_file_info(path.c_str(), info, false);
        if (!found)
        {
            continue; // gone since the listing started
        }
        // Folders pass unfiltered unless filter_folders is set: with the filter ".txt" a folder
        // "docs" is still given out.
        if (list->filter[0] && (!info.is_folder || list->filter_folders) &&
            !passes_filter(name.c_str(), list->filter, list->filter_type))
            continue;
        // entry.name points into this string, so it is valid only until the next call or
        // stop_contents_list; callers that keep the name must copy it.
        list->current_name = name;
        entry.folder = list->folder;
        entry.name = list->current_name.c_str();
        fill_settings(info, entry.name, entry.settings);
        return 1;
    }
    return 0;
}

// Needed once for each handle obtained, also when the listing is left early. A null handle is
// accepted.
void FOLDER::stop_contents_list(void* handle)
{
    delete static_cast<CONTENTS_LIST*>(handle);
}

void FOLDER::get_dir_list(INT_U8 folders, INT_U8 show_hidden, INT_U8 append,
                          FOLDER_FILE_INFO*& list, INT_S32& count, const char* filter,
                          FOLDER_FILTER_TYPE filter_type, INT_S32 start_size, INT_S32 grow_size)
{
    if (!append)
    {
        // Without append the old pointer is overwritten and not freed, so the caller must have
        // released a previous array with free_list.
        list = nullptr;
        count = 0;
    }
    if (!list)
        count = 0;
    INT_S32 capacity = count; // an appended array is taken as exactly full
    // The last argument leaves folders unfiltered, so filter has an effect only when files are
    // listed.
    void* handle = start_contents_list(filter, show_hidden, filter_type, 0);
    if (!handle)
        return;
    FOLDER_CONTENT_ENTRY entry;
    while (get_contents_list_entry(handle, entry))
    {
        // One call collects either folders or everything else; a caller wanting both calls twice,
        // the second time with append.
        if ((entry.settings.is_folder != 0) != (folders != 0))
            continue;
        if (count >= capacity)
        {
            // With start_size 10 and grow_size 5 the capacity goes 10, 15, 20. Values below 1 are
            // raised to 1, because otherwise the array might not grow and the write below would go
            // past its end.
            INT_S32 grown = capacity == 0 ? std::max<INT_S32>(start_size, 1)
                                          : capacity + std::max<INT_S32>(grow_size, 1);
            FOLDER_FILE_INFO* bigger = new (std::nothrow) FOLDER_FILE_INFO[grown];
            // Leaves the loop with the records gathered so far; list and count still agree, and
            // the handle is still released below.
            if (!bigger)
                break;
            for (INT_S32 i = 0; i < count; ++i)
                bigger[i] = list[i];
            delete[] list;
            list = bigger;
            capacity = grown;
        }
        FOLDER_FILE_INFO& record = list[count];
        record.folder = *this;
        snprintf(record.name, sizeof(record.name), "%s", entry.name);
        record.is_folder = entry.settings.is_folder;
        record.hidden = entry.settings.hidden;
        // 0200 is the owner's write bit: mode 0444 gives read_only 1, mode 0644 gives 0.
        record.read_only = (entry.settings.mode & 0200) ? 0 : 1;
        record.size = entry.settings.size;
        record.modtime = entry.settings.modtime;
        ++count;
    }
    stop_contents_list(handle);
}

// Matches the new[] of get_dir_list. The count is not reset here, but get_dir_list sets it to 0
// when it is given a null list.
void FOLDER::free_list(FOLDER_FILE_INFO*& list)
{
    delete[] list;
    list = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Volumes

INT_S16 FOLDER::get_drive_count()
{
    // The volumes are listed afresh on each call, so a drive index may mean another volume after
    // one is mounted or removed.
    std::vector<std::string> volumes;
    host_list_volumes(volumes);
    return static_cast<INT_S16>(volumes.size());
}

const char* FOLDER::get_drive_name(INT_S16 drive)
{
    // Overwritten by the next call; copy the name before asking for another drive.
    static char name[LOCATION_SIZE];
    std::vector<std::string> volumes;
    host_list_volumes(volumes);
    if (drive < 0 || static_cast<size_t>(drive) >= volumes.size())
        return nullptr;
    host_text_from_utf8(volumes[static_cast<size_t>(drive)].c_str(), name, sizeof(name));
    return name;
}

INT_S16 FOLDER::get_drive_type(INT_S16 drive)
{
    (void)drive;
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Replacing a file whole

FOLDER_REPLACEMENT::FOLDER_REPLACEMENT(const FOLDER& folder) : failed_path(folder.get_location())
{
    std::string unused;
    held = folder.held_folder(nullptr, unused);
    // A constructor cannot return the failure, so the reason is kept for create or open_new to
    // report.
    if (!held)
        open_error = errno;
}

FOLDER_REPLACEMENT::~FOLDER_REPLACEMENT()
{
    // A replacement that was not committed is thrown away, and the file it was meant to replace
    // stays as it was.
    discard();
}

FILE* FOLDER_REPLACEMENT::create(const char* suffix, const char* prefix)
{
    // An unfinished earlier replacement is dropped first, since the object holds one file at a
    // time.
    discard();
    platform_suffix = host_text_to_utf8(suffix ? suffix : "");
    platform_prefix = host_text_to_utf8(prefix ? prefix : "");
    FILE* file = nullptr;
    // Length in the caller's form, checked against temp_name below; the converted lengths are
    // checked separately because conversion can change them.
    const size_t length = (prefix ? strlen(prefix) : 0) + (suffix ? strlen(suffix) : 0);
    if (held && held->is_open() && suffix && prefix &&
        platform_prefix.size() + platform_suffix.size() < FOLDER::NAME_SIZE - 8 &&
        length + 9 <= sizeof(temp_name))
        file = held->create_unique_file(platform_suffix.c_str(), platform_temp,
                                        platform_prefix.c_str());
    // A second hold on the same file, so that the caller can close the stream, which also writes
    // out its buffer, and commit can still act on the file.
    if (file)
        file_fd = host_hold_stream_file(file);
    if (file && file_fd < 0)
    {
        fclose(file);
        file = nullptr;
        // platform_temp is already set at this point, so this also removes the temporary file just
        // created.
        discard();
    }
    if (!file)
    {
        // The system's reason stays for the caller to read.
        int saved = held && held->is_open() ? errno : open_error;
        errno = saved;
        FOLDER::note_failure(failed_path.c_str());
        set_error_code(SOFT_ERROR_FILE_CREATE, suffix ? suffix : "");
        errno = saved;
        return nullptr;
    }
    // Hexadecimal digits between the prefix's and the suffix's own conversions: the name comes
    // back as it was asked.
    snprintf(temp_name, sizeof(temp_name), "%s%.8s%s", prefix,
             platform_temp.c_str() + platform_prefix.size(), suffix);
    return file;
}

// Like create, but for use with write: no stream is returned. It tries a file without a name first
// and falls back to a temporary name.
INT_U8 FOLDER_REPLACEMENT::open_new(const char* suffix, const char* prefix, INT_S32 mode)
{
    discard();
    platform_suffix = host_text_to_utf8(suffix ? suffix : "");
    platform_prefix = host_text_to_utf8(prefix ? prefix : "");
    const bool usable = held && held->is_open() && suffix && prefix &&
                        platform_prefix.size() + platform_suffix.size() < FOLDER::NAME_SIZE - 8 &&
                        strlen(prefix) + strlen(suffix) + 9 <= sizeof(temp_name);
    if (usable)
    {
        bool exact = false;
        // A mode of 0 or more is asked for at creation, and exact tells whether the file really
        // got it. Only then is made_mode set, which spares commit a separate change of
        // permissions.
        file_fd = mode >= 0 ? held->create_unnamed_file(INT_U16(mode), &exact)
                            : held->create_unnamed_file();
        unnamed = file_fd >= 0;
        if (exact)
            made_mode = mode;
    }
    if (usable && file_fd < 0)
    {
        // No unnamed files here: a temporary name, as create makes one, without its stream.
        FILE* file = create(suffix, prefix);
        // create has already reported the failure and set errno.
        if (!file)
            return 0;
        // Its second descriptor stays for the writes.
        fclose(file);
    }
    // Reached without a file only if the request was unusable, because a failed fallback has
    // returned above.
    if (file_fd < 0)
    {
        int saved = held && held->is_open() ? errno : open_error;
        errno = saved;
        FOLDER::note_failure(failed_path.c_str());
        set_error_code(SOFT_ERROR_FILE_CREATE, suffix ? suffix : "");
        errno = saved;
        return 0;
    }
    return 1;
}

// Gathers data in pending and writes it out in blocks, so a result of 1 does not mean that the
// data has reached the file; the rest is written by commit.
INT_U8 FOLDER_REPLACEMENT::write(const void* data, size_t size)
{
    // Small files go out in one write; larger ones in writes of this size.
    const size_t chunk = 1024 * 1024;
    if (file_fd < 0)
    {
        errno = EBADF;
        return 0;
    }
    const INT_U8* bytes = static_cast<const INT_U8*>(data);
    while (size > 0)
    {
        // pending is below chunk here, since a full buffer is flushed at the end of each round, so
        // the subtraction cannot wrap. Writing 2.5 MiB into an empty buffer makes two full writes
        // and leaves half a MiB waiting.
        const size_t taken = std::min(size, chunk - pending.size());
        pending.insert(pending.end(), bytes, bytes + taken);
        bytes += taken;
        size -= taken;
        if (pending.size() >= chunk && !flush())
            return 0;
    }
    return 1;
}

bool FOLDER_REPLACEMENT::flush()
{
    const bool ok =
        pending.empty() || host_write_held_file(file_fd, pending.data(), pending.size());
    // Cleared after a failed write too: the data is not tried again, so the replacement should be
    // given up.
    pending.clear();
    return ok;
}

INT_U8 FOLDER_REPLACEMENT::commit(const char* name, INT_S32 mode)
{
    std::string platform_name = host_text_to_utf8(name ? name : "");
    // The order matters: the remaining data and the permissions are in place before the file gets
    // its final name. A negative mode leaves the permissions alone, and one equal to made_mode is
    // already set.
    bool ok = file_fd >= 0 && name && FOLDER::is_plain_name(name) && flush() &&
              (mode < 0 || mode == made_mode || host_set_held_file_mode(file_fd, INT_U16(mode)));
    if (ok && unnamed)
    {
        // A free name is taken directly; an entry standing there is replaced as a temporary
        // file would replace it.
        ok = held->link_new(file_fd, platform_name.c_str());
        // A link cannot replace an existing entry, but a rename can. So when the name is taken,
        // the file first gets a temporary name and is then renamed over the old entry.
        if (!ok && errno == EEXIST &&
            held->link_unique(file_fd, platform_suffix.c_str(), platform_temp,
                              platform_prefix.c_str()))
            ok = held->rename(platform_temp.c_str(), platform_name.c_str());
    }
    else if (ok)
        ok = held->rename(platform_temp.c_str(), platform_name.c_str());
    if (!ok)
    {
        // The system's reason stays for the caller to read.
        int saved = errno;
        // After a failure the written content is discarded, so a new attempt has to start again
        // with create or open_new.
        FOLDER::note_failure((failed_path + "/" + platform_name).c_str());
        set_error_code(SOFT_ERROR_FILE_WRITE, name ? name : "");
        discard();
        errno = saved;
        return 0;
    }
    // Forgetting the temporary name keeps a later discard, including the destructor's, from
    // removing an entry by that name.
    platform_temp.clear();
    temp_name[0] = 0;
    host_close_held_file(file_fd);
    file_fd = -1;
    unnamed = false;
    made_mode = -1;
    return 1;
}

// Gives the permissions of the entry to be replaced, or -1 if it is missing, is a link or has an
// unusable name. The result can go straight to open_new or commit, where a negative mode means
// that none is asked for.
INT_S32 FOLDER_REPLACEMENT::target_mode(const char* name) const
{
    HOST_FILE_INFO info;
    if (!held || !name || !FOLDER::is_plain_name(name) ||
        !held->entry_info(host_text_to_utf8(name).c_str(), info, false) || info.is_link)
        return -1;
    return info.mode;
}

void FOLDER_REPLACEMENT::discard()
{
    // Only a file that has a temporary name must be removed by name; after a commit the name is
    // empty and nothing is removed.
    if (!platform_temp.empty() && held)
        held->remove(platform_temp.c_str());
    platform_temp.clear();
    temp_name[0] = 0;
    pending.clear();
    // A file without a name goes with its descriptor.
    host_close_held_file(file_fd);
    file_fd = -1;
    unnamed = false;
    made_mode = -1;
}
