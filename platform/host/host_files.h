// Files, folders and volumes of the operating system. Paths here are platform paths: absolute
// byte strings as the system stores them (UTF-8 by convention). Only FOLDER calls these.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "velk_types.h"

// What the system knows of one entry.
struct HOST_FILE_INFO
{
    bool is_folder = false;
    bool is_link = false; // the entry itself is a symbolic link (only without following)
    INT_U16 mode = 0;     // permission bits (07777)
    INT_U64 size = 0;
    INT_S64 modtime = 0; // seconds since 1970-01-01 UTC
    INT_U64 device = 0;
    INT_U64 inode = 0;
};

// Attributes of the entry at path; follow_links decides whether a symbolic link is followed.
// False when there is no such entry.
bool host_file_info(const char* path, HOST_FILE_INFO& info, bool follow_links = true);
bool host_is_folder(const char* path);
bool host_entry_exists(const char* path); // any entry, a dangling link included
// Up to limit bytes from the start of the regular file at path; false for anything else (a link,
// which is not followed, a folder, a pipe, which never blocks the reader) or when it cannot be
// read.
bool host_read_file_start(const char* path, size_t limit, std::string& bytes);
// The text a symbolic link holds (where it points, as written); false when path is no link.
bool host_read_link(const char* path, std::string& target);
// Both paths denote the same entry (device and inode, links followed).
bool host_same_entry(const char* a, const char* b);

// The absolute path of the running executable (/proc/self/exe).
bool host_executable_path(std::string& path);
// The process's working directory.
bool host_working_folder(std::string& path);
// An environment variable, null when unset or empty.
const char* host_get_env(const char* name);
// The user's home folder ($HOME, else the password database).
bool host_home_folder(std::string& path);
// The canonical absolute form of an existing path (links and ".." resolved).
bool host_real_path(const char* path, std::string& out);

// Makes one folder level with the mode (the umask applies); true when it exists afterwards.
bool host_make_folder(const char* path, INT_U16 mode);
// Whether the folder at path could take new files, judged without making or writing anything:
// it is there and this process may write and enter it, or it is missing and the nearest folder
// above it that is there may be written (so that the missing levels could be made). False with
// the path that refuses (the folder, or the first level that would have to be made) and the
// system's error number.
bool host_folder_could_take_files(const char* path, std::string& refused, int& error);
// Makes a fresh private folder (0700) named prefix plus six random characters inside parent.
bool host_make_temp_folder(const char* parent, const char* prefix, std::string& made);

// The names in a folder, "." and ".." left out, in the system's order. False when the folder
// cannot be read.
bool host_list_folder(const char* path, std::vector<std::string>& names);

// Opens a file with a stdio mode.
FILE* host_open_file(const char* path, const char* mode);
// Creates a new empty file in folder for writing, named by eight random hexadecimal digits and
// the suffix, and gives that name. The creation is exclusive: an existing entry, a symbolic link
// included, is never opened or followed; a name that is taken is passed over for another. The
// permission bits are those of a file fopen makes (0666 less the umask). Null on failure.
FILE* host_create_unique_file(const char* folder, const char* suffix, std::string& name);
// Removes a file, a symbolic link or an empty folder.
bool host_remove_entry(const char* path);
// Removes a folder with everything in it. Symbolic links are removed as links, never followed,
// and the walk never leaves the tree (no entry is reached through a link). A path that is a link
// or a file is removed as such.
bool host_remove_tree(const char* path);
// Copies a file's data and permission bits: written to a temporary name beside the target, then
// renamed over it, so a failed copy leaves an earlier target intact.
bool host_copy_file(const char* from, const char* to);
// Copies a folder tree (or a single file) to a target path that must not exist yet. Symbolic
// links inside the tree are copied as links, never followed. Refused when the target lies inside
// the source.
bool host_copy_tree(const char* from, const char* to);
// A folder held open by its descriptor, reached from a base folder one name at a time with
// openat and O_NOFOLLOW (missing folders made with mkdirat on the way, mode 0777 less the umask).
// The base itself may be a symbolic link, a place the user chose; no name below it is followed.
// Whatever is renamed or planted on the way later, every call below works in the folder that was
// opened, so a folder swapped for a link between two steps redirects nothing.
class HOST_HELD_FOLDER
{
public:
    HOST_HELD_FOLDER() = default;
    ~HOST_HELD_FOLDER();
    HOST_HELD_FOLDER(const HOST_HELD_FOLDER&) = delete;
    HOST_HELD_FOLDER& operator=(const HOST_HELD_FOLDER&) = delete;

    // Opens base, then each "/"-separated name of below (empty: the base itself). False with
    // errno set on failure, ELOOP when a name on the way is a symbolic link; failed (when given)
    // receives the platform path that could not be opened or made.
    bool open(const char* base, const char* below, bool create, std::string* failed = nullptr);
    bool is_open() const { return fd >= 0; }
    void close();

    // A new empty file for writing, named by the prefix, eight random hexadecimal digits and the
    // suffix, as host_create_unique_file makes one, created exclusively in this folder.
    FILE* create_unique_file(const char* suffix, std::string& name, const char* prefix = "");
    // A regular file of this folder opened for reading ("rb"). A symbolic link at the name is not
    // followed and a pipe, a device or a folder is refused (errno EINVAL) without being opened, so
    // nothing planted there can make the reader wait or read for ever. Null with errno on failure.
    FILE* open_regular_file(const char* name);
    // A new file without a name, open for writing, in this folder (O_TMPFILE): it takes one with
    // link_new or link_unique, and a process that ends before then leaves nothing behind. -1 with
    // errno set where the file system makes no such files or /proc is missing (the name is given
    // through /proc/self/fd); the caller then uses a temporary name instead. It is made with the
    // permission bits mode less the umask; exact, when given, is set when its bits are known to
    // be mode itself (the umask takes none of them and no default access list of the folder
    // decides them instead), so that they need not be set again.
    int create_unnamed_file(INT_U16 mode = 0666, bool* exact = nullptr);
    // Gives the unnamed file file_fd the name, which must be free: an entry standing there (a
    // symbolic link included, never followed) fails with EEXIST.
    bool link_new(int file_fd, const char* name);
    // Gives it a free name of the prefix, eight random hexadecimal digits and the suffix, as
    // create_unique_file makes one, and returns it in name.
    bool link_unique(int file_fd, const char* suffix, std::string& name, const char* prefix = "");
    // Renames an entry of this folder to another name in it, replacing what stands there.
    bool rename(const char* from, const char* to);
    // Removes a file, a symbolic link (as a link) or an empty folder of this folder.
    bool remove(const char* name);
    // Sets the permission bits of an entry; a symbolic link at the name is refused, not followed.
    bool set_mode(const char* name, INT_U16 mode);
    // Is the entry there (a dangling link included)?
    bool has_entry(const char* name);
    // Attributes of an entry of this folder, as host_file_info gives them for a path: only a
    // link at the name itself is followed when follow_links asks for it.
    bool entry_info(const char* name, HOST_FILE_INFO& info, bool follow_links = true);
    // The names in this folder ("." and ".." left out), as host_list_folder gives them.
    bool list(std::vector<std::string>& names);

private:
    int fd = -1;
    // Files made here without a name, and whether the bits they are made with are the ones asked
    // for (-1 not looked at yet: a folder that gets one file is not worth the look).
    int unnamed_files = 0;
    int umask_bits = -1;
    bool has_default_acl = true;
};

// Another descriptor of the file behind an open stream, valid after the stream is closed (-1 on
// failure); host_set_held_file_mode sets its permission bits and host_close_held_file closes it.
int host_hold_stream_file(FILE* file);
bool host_set_held_file_mode(int file_fd, INT_U16 mode);
// Writes all size bytes to the descriptor; false with errno set when the system takes fewer.
bool host_write_held_file(int file_fd, const void* data, size_t size);
void host_close_held_file(int file_fd);

// Renames an entry; across file systems (EXDEV) it copies and then removes the source.
bool host_move(const char* from, const char* to);
// Sets the permission bits (chmod).
bool host_set_mode(const char* path, INT_U16 mode);

// The mount points of the mounted file systems that hold user data, from /proc/self/mounts: "/"
// first, then the others in mount order, without the system's own pseudo file systems.
void host_list_volumes(std::vector<std::string>& mount_points);

// A short text for the last failed host call (errno), for soft error arguments.
const char* host_last_error_text();
// The system's text for an error number that a host call returned.
const char* host_error_number_text(INT_S32 code);
