// FOLDER: the library's handle on one directory, named by a "$" root and "/"-separated names,
// with the files, listings and volumes inside it and its 2049-byte stream form.
#ifndef FOLDER_H
#define FOLDER_H

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "data_device.h"
#include "velk_types.h"

class DATA_FILE;
class TEXT_FILE;
class FOLDER;
class DEBUG_STREAM;
class HOST_HELD_FOLDER;

// The "Default Path Trace" channel: the resolved roots at start-up and after every change of
// an alternative path.
extern DEBUG_STREAM default_path_trace;

// How a data or text file is opened. data_file.h and text_file.h include this header, so the
// shared type lives here.
#ifndef VELK_FILE_MODE_DEFINED
#define VELK_FILE_MODE_DEFINED
enum FILE_MODE : INT_S32
{
    FILE_MODE_READ = 0,      // read
    FILE_MODE_WRITE = 1,     // create or truncate, write
    FILE_MODE_READ_WRITE = 2 // read and write at the end (append for text files)
};
#endif

// The host folder kinds behind the system roots.
enum SYSTEM_PATH_TYPES : INT_S32
{
    SYSTEM_PATH_APP = 0,       // "$APP", "$BASE"
    SYSTEM_PATH_USERAPP = 1,   // "$USERAPP"
    SYSTEM_PATH_USERDATA = 2,  // "$USERDATA"
    SYSTEM_PATH_USERPREFS = 3, // "$USERPREFS"
    SYSTEM_PATH_USERSAVES = 4, // "$USERSAVES"
    SYSTEM_PATH_SYSAPP = 5,    // "$SYSAPP"
    SYSTEM_PATH_SYSDATA = 6,   // "$SYSDATA"
    SYSTEM_PATH_SYSPREFS = 7,  // "$SYSPREFS"
    SYSTEM_PATH_TEMP = 8       // "$TEMP"
};

// Name filters of listings; any other value filters as FOLDER_FILTER_ENDS_WITH.
enum FOLDER_FILTER_TYPE : INT_S32
{
    FOLDER_FILTER_ENDS_WITH = 0,
    FOLDER_FILTER_ENDS_WITH_NOCASE = 1,
    FOLDER_FILTER_BEGINS_WITH = 2,
    FOLDER_FILTER_BEGINS_WITH_NOCASE = 3,
    FOLDER_FILTER_CONTAINS = 4,
    FOLDER_FILTER_CONTAINS_NOCASE = 5,
    FOLDER_FILTER_EQUALS = 6,
    FOLDER_FILTER_EQUALS_NOCASE = 7
};

// Icon names of volumes by drive type (indices 0 to 9).
extern const char* folder_disk_icon_filenames[10];

// The attributes of one entry.
struct FOLDER_FILE_SETTINGS
{
    INT_U8 is_folder = 0; // non-zero for a folder
    INT_U8 hidden = 0;    // 1 when the name begins with "."
    INT_U16 mode = 0;     // permission mode bits
    INT_U64 size = 0;     // bytes of data, 64-bit: files pass 4 GiB
    INT_S32 modtime = 0;  // seconds since 1970-01-01 UTC

    // "%.1lf %s" with the unit G, M, k or b; static buffer.
    const char* get_size_string() const;
    // The calendar text of the modification time without its newline; static buffer.
    const char* get_modtime_string() const;
};

// One entry of a listing; the name is valid until the next entry is asked for.
struct FOLDER_CONTENT_ENTRY
{
    FOLDER* folder = nullptr;
    const char* name = nullptr;
    FOLDER_FILE_SETTINGS settings;
};

struct FOLDER_FILE_INFO;

class FOLDER : public DATA_DEVICE_CLIENT
{
public:
    enum
    {
        LOCATION_SIZE = 2048, // the platform area: the absolute path, NUL-terminated
        NAME_SIZE = 256,      // entry names and root names hold at most 255 characters
        STREAM_SIZE = 2049    // the stream form: the platform byte and 2048 bytes of path text
    };
    // Platform byte of the portable stream form.
    static const INT_U8 PORTABLE_PLATFORM_ID = 0xFF;

    // ---- construction ----
    FOLDER(); // "$APP"
    explicit FOLDER(const char* path, INT_U8 create = 0, FOLDER* base = nullptr,
                    INT_U8 local_only = 0);
    ~FOLDER() override = default;
    // Copies take the location text only, not the unused rest of its area.
    FOLDER(const FOLDER& other);
    FOLDER& operator=(const FOLDER& other);

    // ---- walking: 1 on success, the location unchanged on failure ----
    // With refuse_link, a name that is a symbolic link is not entered (a walk that must stay
    // inside the folder it starts from). The folder then remembers where that walk began, and
    // whatever writes into it later (create_unique_file, a move within it, remove,
    // set_file_permissions, FOLDER_REPLACEMENT) or looks into it (file_exists,
    // get_file_settings, the contents lists) opens the names below that start one by one
    // through descriptors, never following a link: a folder on the way swapped for a link after
    // the walk makes the write or the look fail instead of sending it elsewhere. Setting the folder anew or
    // a walk that follows links forgets the start.
    INT_U8 move_down(const char* name, INT_U8 create = 0, INT_U8 refuse_link = 0);
    // Keeps the folder open by its descriptor (below a walk refusing links, reached as the writes
    // reach it) for the files written and looked at in it from now on through that descriptor,
    // by this FOLDER and its copies, until the location changes: a folder whose files are
    // installed one after another is then opened once, not once a file, and a folder on the way
    // swapped for a link afterwards sends nothing elsewhere either. At most KEPT_OPEN_LIMIT
    // folders are kept open at once; beyond that, and where the folder cannot be opened, every
    // write opens it as before. 1 when it is kept.
    INT_U8 keep_open();
    static constexpr int KEPT_OPEN_LIMIT = 256;
    // 1 when the entry name in this folder is a symbolic link itself (it is not followed).
    INT_U8 is_symbolic_link(const char* name) const;
    INT_U8 move_up();
    INT_U8 change_to_drive(INT_S16 drive);
    INT_S16 get_current_drive();

    // ---- paths and roots ----
    // Sets the folder from a library path ("$ROOT/name/..", or ".." walked from here).
    INT_U8 set(const char* path, INT_U8 create = 0, FOLDER* base = nullptr, INT_U8 create_root = 0,
               INT_U8 no_fallback = 0, INT_U8 local_only = 0);
    INT_U8 goto_preset_folder(const char* root, INT_U8 create = 0, FOLDER* base = nullptr,
                              INT_U8 no_fallback = 0, INT_U8 local_only = 0);
    INT_U8 get_system_folder(SYSTEM_PATH_TYPES kind, const char* app_name = nullptr,
                             INT_U8 create = 0);
    // A file name given on a command line: a text beginning with "$" is a library path, an
    // absolute path stands as it is, anything else is relative to the working directory. Walks
    // like set (stopping at the last folder); leaf receives the text after the last "/" when
    // given (leaf_sz bytes, terminated).
    INT_U8 set_from_command_line(const char* argument, char* leaf = nullptr, INT_S32 leaf_sz = 0);

    // The platform path a library path names, as a use that makes its missing folders would
    // reach it, without making anything; false for a path without a known root or one that
    // cannot be named.
    static bool name_path(const char* path, std::string& platform_path);
    // Whether the folder at a platform path could take new files: it is there and may be
    // written, or the nearest folder above it may be, so the missing levels could be made.
    // Nothing is made or written; a refusal is noted as a failure (the folder that refuses and
    // the system's reason).
    static bool could_take_files(const char* platform_path);

    // Is the text a root name this library resolves ("$APP", "$ROOT2", a custom path...)?
    static INT_U8 is_known_root(const char* root);
    // Whether a path read from outside data can be set without ending the program: it does not
    // begin with "$", or the root before its first "/" is known. A reader of such a path asks
    // this first and fails softly; setting an unknown root is a fault of the code.
    static bool has_known_root(const char* path);
    // Whether a root-relative folder path names one of the application's data folders ("$DATA"
    // and where it resolves, "$APP", "$APPDATA", "$BASE", "$INSTDATA", "$FONTDATA", "$ICONDATA")
    // and stays inside it: the only folders from which files named by outside data (a layout's
    // resources, the skin images of a style set read from a record) are opened.
    static bool is_data_folder_path(const char* path);

    // ---- Name rules: every reader of outside names (packages, archives, records, the file
    // chooser) asks these. A name is judged in the form the file system will see, the internal
    // text form converted to UTF-8, since a wide run can turn into "." or "/" there.
    // One entry name: not empty, not "." or "..", no "/" and no NUL.
    static bool is_plain_name(const char* name);
    // A relative path that stays inside its folder: one or more "/"-separated plain names (no
    // empty, "." or ".." part, so no leading or trailing "/"), not beginning with "$" (a root).
    static bool is_contained_path(const char* path);
    // A text holding a control character (U+0000 to U+001F or U+007F to U+009F), judged by its
    // characters like the two above, so a wide run spelling a line feed counts. A name with one
    // would split a line of a log or a listing; the install engine refuses such names.
    static bool has_control_character(const char* text);

    static void add_custom_path(const char* name, const FOLDER& folder);
    static void remove_custom_path(const char* name);

    static void set_alt_base_path(const FOLDER& folder, const char* app_name);
    static void clear_alt_base_path();
    static void get_alt_base_path(FOLDER& folder, char* app_name, INT_U16 app_name_sz);
    static void set_alt_icon_path(const FOLDER& folder);
    static void clear_alt_icon_path();
    static void get_alt_icon_path(FOLDER& folder);

    static void write_default_path_trace();

    // The application's name in the safe file-name form used for its folders.
    static const char* get_app_name();

    // ---- the last failure: the folder or file that could not be made or written and the
    // system's reason for it, both in the internal text form; empty texts when nothing failed
    // since clear_last_failure.
    static const char* get_failed_path();
    static const char* get_failure_reason();
    static void clear_last_failure();
    // Remembers a platform path with the system's reason for the call that has just failed (or
    // the reason given).
    static void note_failure(const char* platform_path, const char* reason = nullptr);

    // ---- the per-run temporary folder ----
    // Platform path of the "$TEMP" folder once made, empty before.
    static char temp_path[LOCATION_SIZE];
    // Removes the per-run temporary folder with everything in it and empties temp_path. Safe to
    // call more than once; the process entry, exit_app and fatal errors call it.
    static void remove_temp_folder();

    // ---- path texts ----
    // Platform path of the folder, "/" and the name appended when given; static buffer shared
    // with get_platform_specfic_full_path.
    const char* get_path_string(const char* name = nullptr) const;
    const char* get_platform_specfic_full_path(const char* name = nullptr) const;
    // Sets the folder to the directory a platform path names, or to the folder that holds the
    // file it names; 0 and unchanged when nothing exists there.
    INT_U8 set_from_path_string(const char* path);
    // 1 when the location denotes an existing directory.
    static INT_U8 validate_path(const char* location);
    // The folder's own name ("/" for the file system root); static buffer.
    const char* get_directory_name() const;
    // Same directory (device and inode).
    INT_U8 operator==(const FOLDER& other) const;
    INT_U8 operator!=(const FOLDER& other) const { return !(*this == other); }
    // Root-relative path (no reference) or the "$HERE" path from the reference; buffer of
    // LOCATION_SIZE bytes.
    void get(char* buffer, FOLDER* reference = nullptr);
    void calc_relative_path(char* buffer, FOLDER& walker);
    void get_path_to(FOLDER& other, char* buffer);
    // Platform path of a library path without walking the disk; static buffer.
    static const char* get_path_string_from_custom(const char* path, const char* name = nullptr);

    // ---- stream form (2049 bytes) ----
    bool get_from_data_device(DATA_DEVICE& device) override;
    bool put_to_data_device(DATA_DEVICE& device) override;

    // ---- files ----
    // Entry names are names inside this folder in the internal text form, cut to 255
    // characters; a name with a ".." part or a leading "/" is refused. Operations that write
    // report a failure with their result and the soft error code (4104, 4108 or 4111).
    // A stdio file; a write mode ("w", "a", "r+") creates a missing file first.
    FILE* open_file(const char* name, const char* mode);
    static void close_file(FILE* file);
    INT_U8 open_text_file(const char* name, FILE_MODE mode, INT_U8 utf16, TEXT_FILE* text_file);
    TEXT_FILE* open_text_file(const char* name, FILE_MODE mode, INT_U8 utf16 = 0);
    // A file others may have put in this folder, opened for reading as text only when it is a
    // regular file: a symbolic link at the name is not followed, and a pipe or a device there is
    // neither opened nor waited on. Below a walk refusing links it is opened in the folder that
    // walk reached. Null otherwise.
    TEXT_FILE* open_regular_text_file(const char* name);
    static void close(TEXT_FILE*& text_file);
    INT_U8 open_data_file(const char* name, FILE_MODE mode, char byte_order, DATA_FILE* data_file,
                          INT_U8 compressed = 0);
    DATA_FILE* open_data_file(const char* name, FILE_MODE mode, char byte_order,
                              INT_U8 compressed = 0);
    static void close(DATA_FILE*& data_file);

    INT_U8 file_exists(const char* name, INT_U8 skip = 0);
    INT_U8 get_file_settings(const char* name, FOLDER_FILE_SETTINGS& settings);
    INT_U8 set_file_permissions(const char* name, INT_U16 mode);
    // A file, a link or an empty folder.
    INT_U8 remove(const char* name);
    // Across file systems a move copies and then removes the source.
    INT_U8 move(const char* name, FOLDER& target, const char* new_name = nullptr);
    // A file or a whole tree; an entry of the target name is replaced. Links inside a tree are
    // copied as links.
    INT_U8 copy(const char* name, FOLDER& target, const char* new_name = nullptr);
    // Recursive removal and emptying never follow a link: a link is removed as a link.
    INT_U8 remove_directory(const char* name, INT_U8 recursive);
    INT_U8 remove_directory_contents(const char* name); // null: this folder
    INT_U8 get_unique_name(char* buffer, INT_S16 buffer_sz, const char* suffix);
    // Creates a new empty file under a free name (eight random hexadecimal digits and the
    // suffix) and opens it for writing ("wb"); the name goes to buffer. The creation is
    // exclusive, so the name is unique without looking first and nothing that already exists is
    // opened, a symbolic link included. Null, with the soft error 4111, on failure.
    FILE* create_unique_file(char* buffer, INT_S16 buffer_sz, const char* suffix);

    // ---- listings (sorted by name) ----
    // Returns the listing handle, or null when the folder cannot be listed.
    void* start_contents_list(const char* filter, INT_U8 show_hidden,
                              FOLDER_FILTER_TYPE filter_type, INT_U8 filter_folders);
    static INT_U8 get_contents_list_entry(void* list, FOLDER_CONTENT_ENTRY& entry);
    static void stop_contents_list(void* list);
    // Builds (or, with append, extends) an array of records of folders (1) or files (0). The
    // array is released with free_list only.
    void get_dir_list(INT_U8 folders, INT_U8 show_hidden, INT_U8 append, FOLDER_FILE_INFO*& list,
                      INT_S32& count, const char* filter = nullptr,
                      FOLDER_FILTER_TYPE filter_type = FOLDER_FILTER_ENDS_WITH,
                      INT_S32 start_size = 10, INT_S32 grow_size = 5);
    static void free_list(FOLDER_FILE_INFO*& list);

    // ---- volumes ($ROOT0 is "/", $ROOT1 and up the further mounted user file systems) ----
    static INT_S16 get_drive_count();
    const char* get_drive_name(INT_S16 drive); // static buffer, null for no such volume
    INT_S16 get_drive_type(INT_S16 drive);     // always 0 ("disk")

    // The platform area (absolute path); read-only access for the file classes and tests.
    const char* get_location() const { return location; }

private:
    char location[LOCATION_SIZE];
    // Length of the part of the location where a walk refusing links began (0: none).
    INT_U16 held_from = 0;
    friend class FOLDER_REPLACEMENT;
    // Opens this folder (and the folders of a name's "/"-separated parts before its last) by
    // descriptor: from the start of a walk refusing links name by name, else the location as it
    // stands. The last name's platform form goes to leaf. False with errno set on failure.
    bool hold(HOST_HELD_FOLDER& held, const char* name, std::string& leaf) const;
    // The same as a handle to share: the kept one (keep_open) for a name without "/", else one
    // opened now. Null with errno set on failure.
    std::shared_ptr<HOST_HELD_FOLDER> held_folder(const char* name, std::string& leaf) const;
    std::shared_ptr<HOST_HELD_FOLDER> kept;
    INT_U8 move_down_held(const char* text, INT_U8 create);

    // The folder member of a data or text file that is not open yet: "$APP" as far as it is
    // already known, without asking the disk again whether it exists. Opening replaces it, and
    // every file object made would otherwise pay for that look-up.
    struct UNCHECKED_APP
    {
    };
    explicit FOLDER(UNCHECKED_APP);
    friend class DATA_FILE;
    friend class TEXT_FILE;

    void set_location(const char* platform_path);
    // The path trace's view of a root: resolved as a use that makes the folder would resolve it,
    // without fallbacks, naming a folder that does not exist yet instead of making it.
    INT_U8 name_root(const char* root, INT_U8 local_only);
    // "$APP": the alternative base path when one is set, else the executable's folder, which
    // checked is made sure to exist (the application ends when it does not).
    void enter_app_folder(bool checked);
    INT_U8 set_walk(const char* rest, INT_U8 create);
    INT_U8 goto_data_child(const char* leaf, INT_U8 create, INT_U8 search_up);
    INT_U8 goto_leaf_search(const char* leaf);
    INT_U8 resolve_system_root(SYSTEM_PATH_TYPES kind, INT_U8 create, INT_U8 no_fallback,
                               INT_U8 local_only);
    static void write_path_trace_heading(const char* heading);
};

// A file written whole under a fresh name beside its target and put in the target's place only
// when complete, so a failed write leaves an earlier file as it was. The folder is opened once
// (or taken from a folder kept open), and the creation (exclusive: nothing planted at the name is
// followed), the permission bits (set on the written file itself, before it takes the name), the
// rename and the removal of a file that is not put in place all go through that one handle: a
// folder on the way swapped for a symbolic link between the steps redirects nothing. A folder
// reached by a walk refusing links is opened from where that walk began, name by name, without
// following a link.
class FOLDER_REPLACEMENT
{
public:
    explicit FOLDER_REPLACEMENT(const FOLDER& folder);
    // A file that was not put in place is removed.
    ~FOLDER_REPLACEMENT();
    FOLDER_REPLACEMENT(const FOLDER_REPLACEMENT&) = delete;
    FOLDER_REPLACEMENT& operator=(const FOLDER_REPLACEMENT&) = delete;

    // Creates the temporary file (the prefix, eight random hexadecimal digits and the suffix)
    // open for writing ("wb"); the caller writes and closes the stream. Null, with the soft error
    // 4111 and the failure noted, when the folder cannot be opened or the file made.
    FILE* create(const char* suffix, const char* prefix = "");
    // Opens the new file for write, without a name where the file system makes such files: it
    // takes its name only at commit, and a run killed before then leaves nothing behind. Where it
    // cannot, under a temporary name as create makes one; the prefix and suffix also name the
    // temporary entry through which commit replaces a file standing at the name. mode, when not
    // -1, is the permission bits commit will be given: a file without a name is made with them
    // (nobody can open it before it has a name), and commit then sets them only where the
    // umask or the folder changed them. 0 on failure, as create.
    INT_U8 open_new(const char* suffix, const char* prefix = "", INT_S32 mode = -1);
    // Appends bytes to the file of open_new; they reach it in large writes, at the latest at
    // commit. 0 with the system's reason on failure.
    INT_U8 write(const void* data, size_t size);
    // Hands the bytes written so far to the system now (commit does it too): a full disk shows
    // here. false with the system's reason on failure.
    bool flush();
    // The temporary file's name in the internal text form (empty before create, and for a file
    // without a name).
    const char* get_temp_name() const { return temp_name; }
    // Sets the permission bits of the written file and puts it in place under the plain name:
    // a file without a name takes a name that is free directly, and replaces an entry standing
    // there through a temporary name and a rename; a temporary file is renamed over the name.
    // mode -1 keeps the bits the file was made with. 0 (soft error 4104, the failure noted) on
    // failure, the file then removed.
    INT_U8 commit(const char* name, INT_S32 mode = -1);
    // The permission bits of the file standing at the plain name in the held folder, for a
    // replacement that keeps them; -1 when there is none there (a symbolic link at the name is
    // not followed and counts as none).
    INT_S32 target_mode(const char* name) const;
    // Removes the temporary file now.
    void discard();

private:
    std::shared_ptr<HOST_HELD_FOLDER> held;
    int file_fd = -1;
    bool unnamed = false;   // file_fd is a file without a name yet
    INT_S32 made_mode = -1; // the permission bits file_fd is known to have, -1 unknown
    int open_error = 0;     // why the folder could not be opened
    std::string platform_temp;
    std::string platform_prefix; // for the temporary name an unnamed file may need
    std::string platform_suffix;
    std::string failed_path;     // the folder as the failure notes show it
    std::vector<INT_U8> pending; // bytes written but not yet handed to the system
    char temp_name[FOLDER::NAME_SIZE] = {0};
};

// One record of get_dir_list.
struct FOLDER_FILE_INFO
{
    FOLDER folder; // the listed folder
    char name[FOLDER::NAME_SIZE];
    INT_U8 is_folder = 0;
    INT_U8 hidden = 0;
    INT_U8 read_only = 0; // the owner's write bit is clear
    INT_U64 size = 0;
    INT_S32 modtime = 0;
};

#endif
