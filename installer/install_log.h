// install_log.txt: the plain-text record of one installation, written line by line by the install
// engine and read back by a later patch installation for the settings the earlier one used.
#ifndef INSTALLER_INSTALL_LOG_H
#define INSTALLER_INSTALL_LOG_H

#include "folder.h"
#include "velk_types.h"

#include <memory>
#include <string>
#include <vector>

class TEXT_FILE;
class FOLDER_REPLACEMENT;

constexpr const char* INSTALL_LOG_NAME = "install_log.txt";
// A log being written is named this, eight hexadecimal digits and ".txt" until it takes the log's
// name; a run killed before that leaves it beside the earlier log.
constexpr const char* INSTALL_LOG_TEMP_PREFIX = "install_log-";
// Most characters a reader takes from a log: a log of the largest installation is far smaller,
// and a file that keeps growing cannot hold the reader.
constexpr INT_S64 INSTALL_LOG_READ_LIMIT = 64 * 1024 * 1024;
// Longest installation location a reader takes from the "Settings: " line.
constexpr INT_S32 INSTALL_LOG_LOCATION_SZ = 1024;

// The "Settings: " line of a log.
struct INSTALL_LOG_SETTINGS
{
    INT_S32 settings_value = 0;
    INT_S16 use_system_paths = 0;
    char install_location[INSTALL_LOG_LOCATION_SZ + 1] = {0};
};

// One shortcut line of a log: the arguments its create operation was given, texts in the
// internal form; a folder that was not there is empty.
struct INSTALL_LOG_SHORTCUT
{
    bool menu = false; // create_os_menu_shortcut rather than create_desktop_shortcut
    INT_U8 type = 0;
    std::string target, extra_text, name, menu_group, extra_folder, extra_filename, target_folder;
};

class INSTALL_LOG
{
public:
    INSTALL_LOG() = default;
    ~INSTALL_LOG();
    INSTALL_LOG(const INSTALL_LOG&) = delete;
    INSTALL_LOG& operator=(const INSTALL_LOG&) = delete;

    // Starts a new log in the folder. It is made exclusively under a name of its own
    // (INSTALL_LOG_TEMP_PREFIX, eight hexadecimal digits, ".txt"), every line reaches the system
    // as it is written, and it replaces install_log.txt (renamed over it, never written through)
    // once its header is written and it holds at least as many records as the log it replaces
    // (earlier_records, from read_shortcuts), or when take_name or close is called. So a run
    // killed at any moment leaves the earlier log as it was, or one that records as much. False,
    // with get_failure, when it cannot be made.
    bool create(FOLDER& folder, INT_S32 earlier_records = 0);
    bool is_open() const { return file != nullptr; }
    // The log becomes install_log.txt now: it records the whole installation from here on.
    void take_name();
    bool has_name() const { return named; }
    // The system's reason when the log could not be made or written whole (a full disk), empty
    // while it is written whole. A log that failed before it took its name is removed, leaving
    // the earlier one; one that failed after ends with the last line that was written.
    const std::string& get_failure() const { return failure; }
    // Ends the log in order: it takes its name, then is closed.
    void close();

    // Every writer below does nothing while the log is closed. Texts are never used as formats,
    // and each is written escaped, so that one line stays one entry whatever a name holds.
    void write_header(const char* language_name, INT_U32 settings_value, INT_U8 use_system_paths,
                      const char* install_location, const char* desktop_size_message);
    void installed(const char* path);
    void skipped(const char* path);
    // reason: why, as the system or the package put it (left out when empty).
    void failed(const char* path, const char* packed_name, const char* reason = nullptr);
    // The run was stopped (a termination signal) before the installation was complete.
    void interrupted(INT_U8 error_count);
    // A temporary file that an earlier, killed run left beside its target was removed.
    void stale_file_removed(const char* path);
    // The file got the set-user-id and set-group-id bits.
    void switched_user(const char* path);
    // Folder paths are null for none (an empty text in the line).
    void desktop_shortcut(INT_U8 type, const char* target, const char* extra_text, const char* name,
                          const char* extra_folder, const char* extra_filename,
                          const char* target_folder);
    void menu_shortcut(INT_U8 type, const char* target, const char* extra_text, const char* name,
                       const char* menu_group, const char* extra_folder, const char* extra_filename,
                       const char* target_folder);
    // An earlier installation's shortcut this one is to remove, written at the start so that a
    // run stopped before that still knows of it: "Earlier " and the line that made it.
    void earlier_shortcut(const INSTALL_LOG_SHORTCUT& shortcut);
    // A shortcut file of an earlier installation (a platform path in the internal form) that
    // was removed, left alone as it is no longer the installer's, or could not be removed.
    void earlier_shortcut_removed(const char* path);
    void earlier_shortcut_kept(const char* path);
    void earlier_shortcut_not_removed(const char* path, const char* reason);
    // A shortcut that was not made, and why (the system's reason, or that its target is
    // missing).
    void shortcut_not_made(const char* name, const char* reason);
    void summary(INT_U8 error_count);

    // Reads the "Settings: " line of install_log.txt in the folder (read as read_shortcuts reads
    // it); false when there is no log or no such line.
    static bool read_settings(FOLDER& folder, INSTALL_LOG_SETTINGS& settings);
    // Parses the text after "Settings: " ("%d %hd" and the rest of the line, unescaped, up to
    // 1024 characters); false when the two numbers are missing.
    static bool parse_settings(const char* text, INSTALL_LOG_SETTINGS& settings);
    // Parses one line (without its line end) that records a shortcut as desktop_shortcut or
    // menu_shortcut wrote it; false for any other line. A folder written "null" (older logs)
    // is none.
    static bool parse_shortcut(const char* line, INSTALL_LOG_SHORTCUT& shortcut);
    // Appends the shortcuts install_log.txt in the folder records as made; false when there is
    // no log. earlier, when given, receives the earlier installation's shortcuts the log's own
    // installation had still to remove when it was stopped (none once it completed); records,
    // when given, the number of files and shortcuts the log records (installed, skipped, made
    // or left to remove). The log is outside data: only a regular file is read, a link at its
    // name is not followed, at most INSTALL_LOG_READ_LIMIT characters, and a stop request ends
    // the reading.
    static bool read_shortcuts(FOLDER& folder, std::vector<INSTALL_LOG_SHORTCUT>& shortcuts,
                               std::vector<INSTALL_LOG_SHORTCUT>* earlier = nullptr,
                               INT_S32* records = nullptr);
    // The folder of the logged installation location, walked from base as the engine compares
    // it; false when the location does not name a folder. A root the library does not know
    // ("$NOSUCH/...") is such a location, not an error that ends the program.
    static bool set_location_folder(const INSTALL_LOG_SETTINGS& settings, FOLDER& base,
                                    FOLDER& folder);

    // A text (internal form) as a piece of a log line: a backslash and a quote are preceded by a
    // backslash; a tab, a line feed and a carriage return become "\t", "\n" and "\r"; every other
    // control character (U+0000 to U+001F, U+007F to U+009F) becomes "\x" and two hexadecimal
    // digits. The characters are judged, so a wide run spelling a line feed is escaped too.
    static std::string escape(const char* text);
    // The reverse; a backslash that begins none of these escapes stands for itself.
    static std::string unescape(const char* text);

private:
    TEXT_FILE* file = nullptr;
    // Holds the log's folder and its temporary name until the log takes its name.
    std::unique_ptr<FOLDER_REPLACEMENT> replacement;
    bool named = false;
    bool header_written = false;
    INT_S32 records = 0;
    INT_S32 records_to_match = 0;
    std::string failure;
    // The line that records the shortcut's create call.
    static std::string shortcut_line(const INSTALL_LOG_SHORTCUT& shortcut);
    // Writes a line (record: it records a file or a shortcut) and hands it to the system.
    void write(const char* text, bool record = false);
    // Writes before, the path quoted and escaped, and after, as one line.
    void write_path_line(const char* before, const char* path, const char* after,
                         bool record = false);
    std::string line;
    void fail(const char* reason);
};

#endif
