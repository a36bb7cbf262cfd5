// The install engine: one step per frame in the installing state (set-up with the log header, the
// files that fit a part of a frame, the shortcuts, the completion), the platform filter of files
// and shortcuts, and the check of an earlier installation's log before a patch.
#ifndef INSTALLER_INSTALL_ENGINE_H
#define INSTALLER_INSTALL_ENGINE_H

#include "database.h"
#include "install_log.h"

#include "folder.h"
#include "velk_types.h"
#include "wm_screen_object.h"

#include <map>
#include <set>
#include <string>
#include <vector>

// What the engine asks of the page it runs under: the engine's one way to the wizard. The wizard
// dialog answers through WIZARD_ENGINE_UI (install_dialog.h); tests and tool modes give their
// own or none.
class INSTALL_ENGINE_UI
{
public:
    virtual ~INSTALL_ENGINE_UI() = default;
    // True while the user must answer a confirmation: the engine stands still.
    virtual bool is_waiting() { return false; }
    // Progress in percent and a status text (a destination path begins with "/"). Paths come
    // once a file and may be shown at a display's rate rather than each at once.
    virtual void update_progress_bar(INT_S32 percent, const char* text) = 0;
    // The copy pauses (before a dialog, after the last file) or a long file follows: what
    // update_progress_bar was last given must be on the screen now.
    virtual void show_progress() {}
    // The installation has finished (Forward may be enabled).
    virtual void done() = 0;
    // How long one step may copy files before it hands the frame back: 0 copies one file a
    // step. A page that is drawn and takes input gives a part of a display frame, so that the
    // bar moves and a click on Quit is seen at once while the small files go in many at a time.
    virtual INT_U32 copy_ms_per_step() { return 0; }
    // The installation or log folder cannot be made: the folder that failed and the system's
    // reason.
    virtual void show_path_error(const char* folder, const char* reason) = 0;
    // A file (or the log) at this path could not be written: the folder or file that failed and
    // the system's reason.
    virtual void show_copy_error(const char* path, const char* folder, const char* reason) = 0;
};

class INSTALL_ENGINE
{
public:
    // 0 before the set-up; 1 .. total_steps - 1 the files; total_steps the shortcuts;
    // total_steps + 1 the completion; total_steps + 2 done. 32 bits: an installation of 32767
    // files has 32770 steps.
    INT_S32 current_step = 0;
    INT_S32 total_steps = 0;
    // Failed files and shortcuts of this installation; stops at 255 rather than wrapping.
    INT_U8 error_count = 0;
    // Set at the completion of an installation that ended with errors; kept for the pages after
    // the progress page until the next installation starts.
    bool ended_with_errors = false;
    // install_log.txt as the user finds it; when it could not be written whole, followed by why
    // ("(not written: ...)", "(incomplete: ...)"). Empty before the set-up reached the log.
    std::string log_file_text;
    // Destinations (as the log shows them) that this installation could not write.
    std::set<std::string> failed_targets;
    // What failed, for the pages after: the first few named with the reason, all counted. A
    // failed file (or log) and a missing shortcut are told apart, since an installation that
    // lacks only shortcuts has installed every file.
    struct FAILURE
    {
        std::string what; // a path as the log shows it, or a shortcut's name
        std::string reason;
    };
    static constexpr size_t NAMED_FAILURES = 3;
    std::vector<FAILURE> named_failures;
    INT_S32 failed_files = 0;
    INT_S32 failed_shortcuts = 0;
    // Set when the installation or log folder could not be made: nothing more happens until the
    // state leaves the installing state.
    bool halted = false;
    FOLDER install_folder;      // I: the installation folder
    FOLDER installing_log_path; // folder of install_log.txt
    INSTALL_LOG log;

    // One step; outside the installing state only a reset.
    void monitor(DATABASE& db, INSTALL_ENGINE_UI* ui);
    // Back to step 0 (closes an open log).
    void reset();
    // The run is ending before the installation was complete: "interrupted" and the error count
    // go into the log, then a reset.
    void interrupt();
    // Between the set-up and the completion: an end of the run now leaves it incomplete.
    bool is_installing() const { return current_step >= 1 && current_step <= total_steps + 1; }

    // The frame loop's wait for input while nothing is being installed (the copy runs without).
    static constexpr INT_U32 IDLE_WAIT_MS = 50;

    // A file at least this long takes long enough to copy that its name is shown before it.
    static constexpr INT_U32 LONG_FILE_BYTES = 1024 * 1024;
    // Most files one step copies whatever its time allows: a clock that stands still (a test's)
    // never holds the frame for the whole copy.
    static constexpr INT_S32 MOST_FILES_PER_STEP = 512;

    // Mode bits every installed file gets, and those a switch_user file adds.
    static constexpr INT_U16 INSTALLED_MODE = 0755;
    static constexpr INT_U16 SWITCH_USER_MODE = 06000;

private:
    void set_up(DATABASE& db, INSTALL_ENGINE_UI* ui);
    // The file steps that fit this step's time (copy_ms_per_step), at least one.
    void install_files(DATABASE& db, INSTALL_ENGINE_UI* ui);
    void install_file(DATABASE& db, DATABASE::FILE& file, INSTALL_ENGINE_UI* ui);
    // The progress of the latest file, handed to the page once a step (and before anything
    // that makes the page show it): a step of many files would otherwise set the status line
    // once a file for nothing.
    INT_S32 progress_percent = 0;
    std::string progress_text;
    bool progress_pending = false;
    void note_progress(INT_S32 percent, const std::string& text);
    void hand_over_progress(INSTALL_ENGINE_UI* ui);
    void make_shortcuts(DATABASE& db, INSTALL_ENGINE_UI* ui);
    // Reads the shortcuts the log in installing_log_path records before it is replaced.
    void read_earlier_shortcuts();
    // Removes the earlier installation's shortcut files that this one did not make again (the
    // paths in keep), each only while it is still the installer's; logs what it found.
    void remove_earlier_shortcuts(const std::vector<std::string>& keep);
    // Removes what an earlier shortcut left at the place (a platform path) where a new one is to
    // go, only while it is provably that shortcut's file: a web link whose address changed is
    // then replaced, not kept as a file of the user's.
    void remove_earlier_shortcut_at(const std::string& place);
    void complete(DATABASE& db, INSTALL_ENGINE_UI* ui);
    // A log that could not be made or written whole: once an installation, counted, named with
    // the system's reason in log_file_text and shown as the log's copy error.
    void report_log_failure(INSTALL_ENGINE_UI* ui);
    bool log_failure_reported = false;
    std::string log_path_text; // install_log.txt's path as the user reads it
    void count_error();
    // Counts a failure and names it while fewer than NAMED_FAILURES are named.
    void note_failure(bool shortcut, const std::string& what, const char* reason);
    // A shortcut that was not made: counted, logged with the reason, named for the pages after.
    void shortcut_failed(const char* name, const std::string& entry, const char* reason);
    // Reports a failed write: counted, logged, and the copy error with the failure that FOLDER
    // noted.
    void report_copy_error(INSTALL_ENGINE_UI* ui, const std::string& target,
                           const char* packed_name, const std::string& folder_text,
                           const char* reason = nullptr);
    void remove_stale_temporary_files(FOLDER& folder);
    // Folders (platform paths) whose stale temporary files this installation has removed.
    std::set<std::string> cleaned_folders;
    // The shortcuts the earlier log in earlier_log_folder recorded. Kept over a restart of the
    // installation in this run, since the first start has replaced that log.
    std::vector<INSTALL_LOG_SHORTCUT> earlier_shortcuts;
    std::string earlier_log_folder;
    // The files and shortcuts the log this installation replaces records.
    INT_S32 earlier_records = 0;
    // The destination folders this installation has reached, by the record's folder text, with
    // the folder as the log and the status line show it: the walk down from the installation
    // folder is made once a folder, not once a file.
    struct REACHED_FOLDER
    {
        FOLDER folder;
        std::string text;
        bool cleaned = false; // its stale temporary files removed
    };
    std::map<std::string, REACHED_FOLDER> reached_folders;
};

// The engine of the run, driven by DATABASE::monitor.
extern INSTALL_ENGINE install_engine;

// ---- Paths inside the installation folder ----

// True when a folder text from the package names a place at or below the folder it is relative
// to (FOLDER::is_contained_path); empty is the folder itself.
bool is_contained_relative_path(const char* path);
// Why a destination folder (relative to the installation folder) and name from a package cannot
// be installed as they stand, or null when they can: a part beginning with "$" (a root), a
// folder path that leaves the installation, a control character (it would split a line of the
// log), a name that is not one plain entry name or longer than an entry name, or the log's own
// name in the log's folder (log_path, relative like path). Texts in the internal form. The
// package builder refuses the same names before it packs them.
const char* destination_problem(const char* path, const char* name, const char* log_path = "");
// Sets folder to path relative to base (missing folders made when create is set); false, with
// folder unchanged, when the path would leave base or cannot be reached.
// A folder on the way that is a symbolic link is not entered, so nothing reaches outside through
// a planted link. reason, when given, receives why it failed.
bool set_folder_inside(FOLDER& folder, const FOLDER& base, const char* path, INT_U8 create,
                       std::string* reason = nullptr);

// Resolves the installation folder I of the data model as the engine does ("$SYSAPP" with system
// paths, else install_location), leaving "$APP" standing for it; false when it cannot be set.
// The caller ends the stand-in with FOLDER::clear_alt_base_path().
bool resolve_install_folder(DATABASE& db, FOLDER& folder, INT_U8 create);

// A text of the model's current language by string index; "" when there is none.
const char* language_text(DATABASE& db, INT_S16 id);

// The copy error's message with its first "%s" replaced by the path. The message comes from the
// package and is never used as a format.
std::string fill_in_copy_error(const char* message, const char* path);
// A message of the package with its "%s" and "%d" placeholders replaced by the values in order
// (a placeholder without a value becomes empty). Never used as a format.
std::string fill_in_message(const char* message, const std::vector<std::string>& values);
// A confirmation's message after a line with the folder and the system's reason.
std::string with_failure_line(const std::string& message, const char* folder, const char* reason);

// What the user reads after an installation that ended with errors, in the current language
// (English for a package that lacks the texts), in proportion to what failed: "failed" when a
// file (or the log) is missing, a text saying that every file was installed when only shortcuts
// are. The text names the first failures with their reasons, one a line after the message, and
// counts the rest.
const char* install_failed_title(DATABASE& db, const INSTALL_ENGINE& engine);
std::string install_failed_text(DATABASE& db, const INSTALL_ENGINE& engine);

// Whether this process may use the system-wide folders: the capability, the installation's
// permission and the superuser's rights.
bool can_use_system_paths(DATABASE& db);

#endif
