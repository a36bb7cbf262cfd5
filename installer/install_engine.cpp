// The install engine: one step per frame (set-up, files, shortcuts, completion), the
// platform filter and the check of an earlier installation's log.
#include "install_engine.h"

#include "input.h"
#include "os_services.h"
#include "package.h"
#include "text_form.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <tuple>

INSTALL_ENGINE install_engine;

namespace {

const char* const PACKAGE_NAME = "installer.pkg";
// A resource fork's name on the system the package was made for; Linux has no forks.
const char* const RESOURCE_FORK_SUFFIX = "..namedfork/rsrc";

bool has_text(const char* text)
{
    return text && *text;
}

bool is_resource_fork(const char* name)
{
    size_t len = std::strlen(name), suffix = std::strlen(RESOURCE_FORK_SUFFIX);
    return len > 16 && std::strcmp(name + len - suffix, RESOURCE_FORK_SUFFIX) == 0;
}

// A platform path of the host (UTF-8) in the library's text form, for the log and the status.
std::string display_path(const char* platform_path)
{
    return text_from_utf8(platform_path);
}

// Every "/"-separated part of a relative path fits a folder entry name, which a walk would cut
// to fit instead of refusing.
bool parts_fit_entry_names(const char* path)
{
    for (const char* p = path ? path : ""; *p;)
    {
        size_t len = std::strcspn(p, "/");
        if (len >= size_t(FOLDER::NAME_SIZE))
            return false;
        p += len;
        if (*p == '/')
            ++p;
    }
    return true;
}

// Whether a part of a relative path begins with "$", the library's mark of a root folder.
bool has_root_part(const char* path)
{
    for (const char* p = path ? path : ""; *p; p += std::strcspn(p, "/"))
    {
        while (*p == '/')
            ++p;
        if (*p == '$')
            return true;
    }
    return false;
}

// Folder path and name joined as the log and the status line show them.
std::string join_display(const std::string& folder, const char* name)
{
    std::string path = folder;
    if (path.empty() || path.back() != '/')
        path += "/";
    return path + name;
}

DATABASE::INSTALLATION* current_installation(DATABASE& db)
{
    if (!db.installations || db.current_installation < 0 ||
        db.current_installation >= db.installation_count)
        return nullptr;
    return &db.installations[db.current_installation];
}

// The system variant of a path when it is given and system paths are in use, else the normal one.
const char* choose_path(DATABASE& db, const char* system_path, const char* path)
{
    return has_text(system_path) && db.use_system_paths ? system_path : path;
}

// Whether the file at a relative path inside the folder is there.
bool is_installed_file(const FOLDER& folder, const char* path)
{
    if (!has_text(path) || !FOLDER::is_contained_path(path))
        return false;
    std::string relative = path;
    size_t slash = relative.rfind('/');
    FOLDER holder = folder;
    if (slash != std::string::npos &&
        !set_folder_inside(holder, folder, relative.substr(0, slash).c_str(), 0))
        return false;
    return holder.file_exists(relative.c_str() + (slash == std::string::npos ? 0 : slash + 1));
}

// Whether the shortcut is made on this system with the user's choices.
bool is_wanted_shortcut(DATABASE& db, DATABASE::SHORTCUT& shortcut)
{
    if (!db.does_platform_match_filter(shortcut.platform, nullptr))
        return false;
    return has_text(shortcut.menu_group) ? db.menu_shortcut && db.caps.desktop_menu
                                         : db.desktop_shortcut && db.caps.desktop_icons;
}

// The entries (platform paths) the current installation's shortcuts are to be made as.
std::vector<std::string> wanted_entries(DATABASE& db)
{
    std::vector<std::string> entries;
    DATABASE::INSTALLATION* installation = current_installation(db);
    for (INT_S16 i = 0; installation && i < installation->shortcut_count; ++i)
    {
        DATABASE::SHORTCUT& shortcut = installation->shortcuts[i];
        std::vector<std::string> places =
            is_wanted_shortcut(db, shortcut)
                ? shortcut_file_paths(has_text(shortcut.menu_group), shortcut.type, shortcut.target,
                                      shortcut.name, nullptr)
                : std::vector<std::string>();
        if (!places.empty())
            entries.push_back(places[0]);
    }
    return entries;
}

// The files an earlier installation's shortcut (as its log line names it) left outside the
// installation folder inside that are still the installer's: removed, or with look_only only
// listed; those at the paths in keep are passed over.
std::vector<SHORTCUT_FILE> earlier_shortcut_files(const INSTALL_LOG_SHORTCUT& shortcut,
                                                  FOLDER& inside,
                                                  const std::vector<std::string>& keep,
                                                  bool look_only = false)
{
    std::vector<SHORTCUT_FILE> files;
    remove_shortcut_files(shortcut.menu, shortcut.type, shortcut.target.c_str(),
                          shortcut.name.c_str(), shortcut.target_folder.c_str(),
                          shortcut.extra_folder.c_str(), shortcut.extra_filename.c_str(), &inside,
                          keep, files, look_only);
    return files;
}

// The package's progress while a file is copied, called before each block is written: a long
// file's name is put on the screen once, before its copy goes on.
struct LONG_COPY
{
    INSTALL_ENGINE_UI* ui;
    bool shown;
    // The file's progress, handed to the page before it is shown when the engine still holds it.
    INT_S32 percent;
    const std::string* text;
    bool* pending;
};

void show_before_long_file(PACKAGE*, INT_S32, INT_S32 total, void* data)
{
    LONG_COPY* copy = static_cast<LONG_COPY*>(data);
    if (!copy->shown && INT_U32(total) >= INSTALL_ENGINE::LONG_FILE_BYTES)
    {
        copy->shown = true;
        if (*copy->pending)
        {
            *copy->pending = false;
            copy->ui->update_progress_bar(copy->percent, copy->text->c_str());
        }
        copy->ui->show_progress();
    }
}

// A test aid, never set in use: VELK_TEST_COPY_DELAY_MS makes every file's copy take that many
// milliseconds longer, as on slow media, so that tests can act in the middle of a copy. The wait
// ends early on a stop request, as a real copy does. Read for each file, so that a test's child
// process can set it for itself.
void wait_as_slow_media_for_tests()
{
    const char* text = std::getenv("VELK_TEST_COPY_DELAY_MS");
    if (!text)
        return;
    const long value = std::strtol(text, nullptr, 10);
    const INT_U32 delay_ms = INT_U32(value > 0 && value <= 60000 ? value : 0);
    // Counted in sleeps rather than read from the clock, which a test may hold still.
    for (INT_U32 waited = 0; waited < delay_ms && !is_termination_requested(); waited += 10)
        wait_in_ms(10);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Paths inside the installation folder

const char* destination_problem(const char* path, const char* name, const char* log_path)
{
    if (has_root_part(path) || has_root_part(name))
        return "a name beginning with \"$\" stands for a root folder";
    if (!is_contained_relative_path(path))
        return "the folder path would leave the installation folder";
    if (FOLDER::has_control_character(path) || FOLDER::has_control_character(name))
        return "the name holds a control character (a tab, a line feed, ...)";
    if (!FOLDER::is_plain_name(name))
        return "the name would leave its folder";
    if (!parts_fit_entry_names(path) || !parts_fit_entry_names(name))
        return "a name is longer than 255 bytes";
    if (text_to_utf8(name) == INSTALL_LOG_NAME &&
        std::string(has_text(path) ? path : "") == (has_text(log_path) ? log_path : ""))
        return "the installation's own log has that name";
    return nullptr;
}

bool is_contained_relative_path(const char* path)
{
    return !has_text(path) || FOLDER::is_contained_path(path);
}

bool set_folder_inside(FOLDER& folder, const FOLDER& base, const char* path, INT_U8 create,
                       std::string* reason)
{
    if (!is_contained_relative_path(path))
    {
        if (reason)
            *reason = "the path would leave the installation folder";
        return false;
    }
    // One level at a time from the base, never through a symbolic link: a folder planted as a
    // link inside the installation folder cannot send a file outside it.
    FOLDER walker = base;
    std::string rest = has_text(path) ? path : "";
    while (!rest.empty())
    {
        size_t slash = rest.find('/');
        std::string part = rest.substr(0, slash);
        rest = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
        if (!walker.move_down(part.c_str(), create, 1))
        {
            // The system's reason first: the look at the link below sets its own.
            const std::string error = get_last_error_text();
            if (reason)
                *reason = walker.is_symbolic_link(part.c_str())
                              ? "a folder on the way is a symbolic link"
                              : error;
            return false;
        }
    }
    // The walk only goes down, but make sure of it before anything is written there.
    std::string inside = base.get_location();
    std::string reached = walker.get_location();
    if (reached != inside)
    {
        if (inside.back() != '/')
            inside += "/";
        if (reached.compare(0, inside.size(), inside) != 0)
            return false;
    }
    folder = walker;
    return true;
}

const char* language_text(DATABASE& db, INT_S16 id)
{
    if (db.current_language < 0 || db.current_language >= db.language_count || !db.languages ||
        id < 0 || id >= DATABASE::LANGUAGE::STRING_COUNT)
        return "";
    return db.languages[db.current_language].strings[id];
}

std::string fill_in_copy_error(const char* message, const char* path)
{
    std::string text = message ? message : "";
    size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, path ? path : "");
    return text;
}

std::string fill_in_message(const char* message, const std::vector<std::string>& values)
{
    std::string text;
    size_t next = 0;
    for (const char* p = message ? message : ""; *p; ++p)
    {
        if (p[0] == '%' && (p[1] == 's' || p[1] == 'd'))
        {
            if (next < values.size())
                text += values[next];
            ++next;
            ++p;
        }
        else
        {
            text += *p;
        }
    }
    return text;
}

std::string with_failure_line(const std::string& message, const char* folder, const char* reason)
{
    if (!has_text(folder) && !has_text(reason))
        return message;
    // First, so that the box shows it without scrolling.
    std::string text = has_text(folder) ? folder : "?";
    if (has_text(reason))
    {
        text += ": ";
        text += reason;
    }
    return text + "\n\n" + message;
}

// Whether every file was installed and only shortcuts are missing.
static bool lacks_only_shortcuts(const INSTALL_ENGINE& engine)
{
    return engine.failed_files == 0 && engine.failed_shortcuts > 0;
}

const char* install_failed_title(DATABASE& db, const INSTALL_ENGINE& engine)
{
    const bool shortcuts = lacks_only_shortcuts(engine);
    const char* title = language_text(db, shortcuts ? DATABASE::LANGUAGE::SHORTCUTS_FAILED_TITLE
                                                    : DATABASE::LANGUAGE::INSTALL_FAILED_TITLE);
    if (has_text(title))
        return title;
    return shortcuts ? "Installed without all shortcuts" : "Installation failed";
}

std::string install_failed_text(DATABASE& db, const INSTALL_ENGINE& engine)
{
    const bool shortcuts = lacks_only_shortcuts(engine);
    const char* message = language_text(db, shortcuts ? DATABASE::LANGUAGE::SHORTCUTS_FAILED
                                                      : DATABASE::LANGUAGE::INSTALL_FAILED);
    if (!has_text(message))
        message = shortcuts ? "Every file was installed, but not every shortcut (missing: %d). "
                              "The log is %s"
                            : "The installation failed: %d files or shortcuts could not be "
                              "installed. The log is %s";
    const INT_S32 count = shortcuts ? engine.failed_shortcuts : INT_S32(engine.error_count);
    const std::string& log_file = engine.log_file_text;
    std::string text =
        fill_in_message(message, {std::to_string(count), log_file.empty() ? "-" : log_file});
    for (const INSTALL_ENGINE::FAILURE& failure : engine.named_failures)
        text += "\n" + failure.what + (failure.reason.empty() ? "" : ": " + failure.reason);
    const INT_S32 unnamed =
        engine.failed_files + engine.failed_shortcuts - INT_S32(engine.named_failures.size());
    if (unnamed > 0)
    {
        const char* more = language_text(db, DATABASE::LANGUAGE::FAILED_MORE);
        text += "\n" +
                fill_in_message(has_text(more) ? more : "and %d more", {std::to_string(unnamed)});
    }
    return text;
}

bool can_use_system_paths(DATABASE& db)
{
    DATABASE::INSTALLATION* installation = current_installation(db);
    return db.caps.system_folders && installation && installation->allow_system_paths &&
           is_superuser();
}

bool resolve_install_folder(DATABASE& db, FOLDER& folder, INT_U8 create)
{
    // The location comes from the package or the user: an unknown root is a folder that cannot
    // be set, never the end of the program.
    if (!db.use_system_paths && !FOLDER::has_known_root(db.install_location))
        return false;
    folder.set("$app");
    FOLDER::set_alt_base_path(folder, db.application.app_string);
    // A look-up (create clear) makes nothing, not even the root folder.
    INT_U8 ok;
    if (db.use_system_paths)
        ok = folder.set("$SYSAPP", create, nullptr, create, 1, 0);
    else
        ok = folder.set(db.install_location, create, nullptr, create, 0, 0);
    FOLDER::set_alt_base_path(folder, db.application.app_string);
    return ok != 0;
}

// ---------------------------------------------------------------------------------------------
// The engine

void INSTALL_ENGINE::reset()
{
    // The set-up made "$APP" stand for the installation folder until the completion.
    FOLDER::clear_alt_base_path();
    log.close();
    current_step = 0;
    halted = false;
    progress_pending = false;
    reached_folders.clear(); // and with them the folders held open
    // Back on the pages, the frame loop waits for the user again.
    set_max_idle_ms(IDLE_WAIT_MS);
}

void INSTALL_ENGINE::remove_stale_temporary_files(FOLDER& folder)
{
    // Once per folder and run: a run killed part-way leaves its temporary files beside their
    // targets. Only names of the extraction's own form (its prefix, never a user's own
    // "20231201.tmp") are touched, links removed as links, and each removal is logged.
    if (!cleaned_folders.insert(folder.get_location()).second)
        return;
    FOLDER_FILE_INFO* list = nullptr;
    INT_S32 count = 0;
    folder.get_dir_list(0, 1, 0, list, count);
    const std::string folder_text = display_path(folder.get_path_string());
    for (INT_S32 i = 0; i < count && list; ++i)
        if (PACKAGE::is_extraction_temp_name(list[i].name) && folder.remove(list[i].name))
            log.stale_file_removed(join_display(folder_text, list[i].name).c_str());
    FOLDER::free_list(list);
}

void INSTALL_ENGINE::interrupt()
{
    if (is_installing() && log.is_open())
        log.interrupted(error_count);
    reset();
}

void INSTALL_ENGINE::count_error()
{
    if (error_count < 255)
        ++error_count;
}

void INSTALL_ENGINE::report_log_failure(INSTALL_ENGINE_UI* ui)
{
    const std::string reason = log.get_failure();
    if (reason.empty() || log_failure_reported)
        return;
    log_failure_reported = true;
    log_file_text =
        log_path_text + (log.has_name() ? " (incomplete: " : " (not written: ") + reason + ")";
    // The box names the log's folder with this reason, whatever failed before.
    FOLDER::clear_last_failure();
    FOLDER::note_failure(installing_log_path.get_path_string(), reason.c_str());
    report_copy_error(ui, log_path_text, INSTALL_LOG_NAME,
                      display_path(installing_log_path.get_path_string()), reason.c_str());
}

void INSTALL_ENGINE::note_failure(bool shortcut, const std::string& what, const char* reason)
{
    count_error();
    ++(shortcut ? failed_shortcuts : failed_files);
    if (named_failures.size() < NAMED_FAILURES)
        named_failures.push_back({what, has_text(reason) ? reason : ""});
}

void INSTALL_ENGINE::shortcut_failed(const char* name, const std::string& entry, const char* reason)
{
    note_failure(true, entry.empty() ? std::string(name ? name : "") : display_path(entry.c_str()),
                 reason);
    log.shortcut_not_made(name, reason);
}

void INSTALL_ENGINE::report_copy_error(INSTALL_ENGINE_UI* ui, const std::string& target,
                                       const char* packed_name, const std::string& folder_text,
                                       const char* reason)
{
    // The engine's own reason is the one that fits this file (a write that failed on a full
    // disk notes no folder); the folder's failure note stands in where the engine has none.
    const std::string shown_reason = has_text(reason) ? reason : FOLDER::get_failure_reason();
    note_failure(false, target, shown_reason.c_str());
    failed_targets.insert(target);
    log.failed(target.c_str(), packed_name, reason);
    if (!ui)
        return;
    hand_over_progress(ui);
    ui->show_progress();
    const char* failed = FOLDER::get_failed_path();
    ui->show_copy_error(target.c_str(), has_text(failed) ? failed : folder_text.c_str(),
                        shown_reason.c_str());
}

void INSTALL_ENGINE::monitor(DATABASE& db, INSTALL_ENGINE_UI* ui)
{
    // While a box waits for the user's answer, or the engine stands still after a path error,
    // the frame loop waits for input as it does on every other page; the copy goes on without
    // that wait.
    if (ui && ui->is_waiting())
    {
        set_max_idle_ms(IDLE_WAIT_MS);
        return;
    }
    if (db.state != INSTALLER_STATE_INSTALLING)
    {
        if (current_step != 0 || halted)
            reset();
        return;
    }
    if (halted)
    {
        set_max_idle_ms(IDLE_WAIT_MS);
        return;
    }
    if (current_step <= total_steps + 1)
        set_max_idle_ms(0);

    if (current_step == 0)
    {
        set_up(db, ui);
    }
    else if (current_step < total_steps)
    {
        install_files(db, ui);
    }
    else if (current_step == total_steps)
    {
        // The copy has ended: the last file's name and the bar are on the screen, and the log
        // records the whole installation's files.
        if (ui)
            ui->show_progress();
        log.take_name();
        make_shortcuts(db, ui);
        ++current_step;
        report_log_failure(ui);
    }
    else if (current_step == total_steps + 1)
    {
        complete(db, ui);
    }
}

void INSTALL_ENGINE::set_up(DATABASE& db, INSTALL_ENGINE_UI* ui)
{
    set_max_idle_ms(0);
    error_count = 0;
    ended_with_errors = false;
    log_file_text.clear();
    log_path_text.clear();
    log_failure_reported = false;
    failed_targets.clear();
    named_failures.clear();
    failed_files = 0;
    failed_shortcuts = 0;
    cleaned_folders.clear();
    reached_folders.clear();
    if (!can_use_system_paths(db))
        db.use_system_paths = 0;
    DATABASE::INSTALLATION* installation = current_installation(db);
    total_steps = (installation ? INT_S32(installation->file_count) : 0) + 1;

    if (!db.package)
    {
        // Read-only, and never made: a missing package is not an empty one.
        PACKAGE* package = new PACKAGE(db.data_folder, PACKAGE_NAME, 0, -1, 0, 1);
        if (!package->file)
        {
            // Tried again next frame.
            delete package;
            return;
        }
        db.package = package;
    }

    current_step = 1;
    if (ui)
        ui->update_progress_bar(0, language_text(db, DATABASE::LANGUAGE::INSTALLING_STRING));

    FOLDER::clear_last_failure();
    if (!resolve_install_folder(db, install_folder, 1))
    {
        halted = true;
        if (ui)
        {
            const char* failed = FOLDER::get_failed_path();
            // A location whose root this library does not know is shown as it stands.
            const char* location = FOLDER::has_known_root(db.install_location)
                                       ? FOLDER::get_path_string_from_custom(db.install_location)
                                       : db.install_location;
            ui->show_progress();
            ui->show_path_error(has_text(failed) ? failed : location, FOLDER::get_failure_reason());
        }
        return;
    }
    const char* log_path =
        choose_path(db, db.log.system_dest_path_from_inst_loc, db.log.dest_path_from_inst_loc);
    FOLDER::clear_last_failure();
    std::string log_folder_reason;
    if (!set_folder_inside(installing_log_path, install_folder, log_path, 1, &log_folder_reason))
    {
        halted = true;
        if (ui)
        {
            const char* failed = FOLDER::get_failed_path();
            std::string folder = has_text(failed)
                                     ? std::string(failed)
                                     : join_display(display_path(install_folder.get_path_string()),
                                                    has_text(log_path) ? log_path : "");
            ui->show_progress();
            ui->show_path_error(folder.c_str(), has_text(FOLDER::get_failure_reason())
                                                    ? FOLDER::get_failure_reason()
                                                    : log_folder_reason.c_str());
        }
        return;
    }
    log_path_text = display_path(installing_log_path.get_path_string(INSTALL_LOG_NAME));
    log_file_text = log_path_text;
    read_earlier_shortcuts();
    FOLDER::clear_last_failure();
    if (log.create(installing_log_path, earlier_records))
        log.write_header(language_text(db, DATABASE::LANGUAGE::NAME), db.log_settings_value,
                         db.use_system_paths ? 1 : 0, db.install_location, db.desktop_size_message);
    if (!log.is_open())
    {
        // Without a log the installation goes on, but it did not end as asked.
        report_log_failure(ui);
        return;
    }
    // The earlier log is gone now: the earlier shortcuts with files left to remove go into this
    // one, so that a run stopped before the shortcuts leaves them to the next.
    if (db.patch.do_check)
        return;
    std::vector<std::string> entries = wanted_entries(db);
    for (const INSTALL_LOG_SHORTCUT& shortcut : earlier_shortcuts)
    {
        bool left = false;
        for (const SHORTCUT_FILE& file :
             earlier_shortcut_files(shortcut, install_folder, entries, true))
            left = left || file.fate == SHORTCUT_FILE_REMOVED;
        if (left)
            log.earlier_shortcut(shortcut);
    }
}

void INSTALL_ENGINE::note_progress(INT_S32 percent, const std::string& text)
{
    progress_percent = percent;
    progress_text = text;
    progress_pending = true;
}

void INSTALL_ENGINE::hand_over_progress(INSTALL_ENGINE_UI* ui)
{
    if (!progress_pending || !ui)
        return;
    progress_pending = false;
    ui->update_progress_bar(progress_percent, progress_text.c_str());
}

void INSTALL_ENGINE::install_files(DATABASE& db, INSTALL_ENGINE_UI* ui)
{
    // Small files take far less than a frame each: a step copies as many as fit its time, and
    // stops early at whatever needs the frame loop (a copy error's question, a stop request).
    const INT_U32 budget_ms = ui ? ui->copy_ms_per_step() : 0;
    const INT_U32 start_ms = budget_ms ? get_ms_count() : 0;
    const INT_S32 failed_before = failed_files;
    DATABASE::INSTALLATION* installation = current_installation(db);
    for (INT_S32 files = 1;; ++files)
    {
        if (installation && current_step - 1 < installation->file_count)
            install_file(db, installation->files[current_step - 1], ui);
        ++current_step;
        report_log_failure(ui);
        if (current_step >= total_steps || budget_ms == 0 || files >= MOST_FILES_PER_STEP ||
            failed_files != failed_before || is_termination_requested() ||
            INT_U32(get_ms_count() - start_ms) >= budget_ms || (ui && ui->is_waiting()))
            break;
    }
    hand_over_progress(ui);
}

void INSTALL_ENGINE::install_file(DATABASE& db, DATABASE::FILE& file, INSTALL_ENGINE_UI* ui)
{
    if (!has_text(file.packed_name) || !db.does_platform_match_filter(file.platform, nullptr))
        return;
    const char* path =
        choose_path(db, file.system_dest_path_from_inst_loc, file.dest_path_from_inst_loc);
    const char* name = has_text(file.dest_name) ? file.dest_name : file.src_name;

    // Where the file would go, as the status line and the log show it even when it cannot go
    // there.
    const char* log_path =
        choose_path(db, db.log.system_dest_path_from_inst_loc, db.log.dest_path_from_inst_loc);
    const char* problem = destination_problem(path, name, log_path);
    std::string reason = problem ? problem : "";
    bool contained = problem == nullptr;
    REACHED_FOLDER* reached = nullptr;
    if (contained)
    {
        const std::string key = has_text(path) ? path : "";
        auto known = reached_folders.find(key);
        if (known == reached_folders.end())
        {
            REACHED_FOLDER walked;
            if (set_folder_inside(walked.folder, install_folder, path, 1, &reason))
            {
                // Held open while the installation's files go in: not reopened for each file.
                walked.folder.keep_open();
                walked.text = display_path(walked.folder.get_path_string());
                known = reached_folders.emplace(key, std::move(walked)).first;
            }
        }
        if (known != reached_folders.end())
            reached = &known->second;
    }
    const bool folder_made = reached != nullptr;
    FOLDER folder = folder_made ? reached->folder : FOLDER();
    // The installation's own log is never replaced by a file of the product, nor where another
    // spelling of the log's folder leads to it.
    bool is_log =
        folder_made && text_to_utf8(name) == INSTALL_LOG_NAME && folder == installing_log_path;
    if (is_log)
        reason = "the installation's own log has that name";
    std::string folder_text =
        folder_made ? reached->text : display_path(install_folder.get_path_string());
    if (!folder_made && has_text(path))
        folder_text = join_display(folder_text, path);
    std::string target = join_display(folder_text, name);

    if (ui)
        note_progress(INT_S32(INT_S64(current_step) * 100 / total_steps), target);

    if (is_resource_fork(name))
    {
        log.skipped(target.c_str());
        return;
    }
    if (!folder_made || is_log)
    {
        report_copy_error(ui, target, file.packed_name, folder_text, reason.c_str());
        return;
    }

    bool extract = true;
    if (file.overwrite == OVERWRITE_IF_MISSING)
    {
        extract = !folder.file_exists(name);
    }
    else if (file.overwrite == OVERWRITE_IF_OLDER && folder.file_exists(name))
    {
        FOLDER_FILE_SETTINGS settings;
        extract = !folder.get_file_settings(name, settings) ||
                  INT_S64(settings.modtime) < INT_S64(db.time_stamp);
    }
    if (!extract)
    {
        log.skipped(target.c_str());
        return;
    }

    // The package writes a temporary name beside the target, gives it its permission bits and
    // renames it over the target only when complete, so a failed extraction leaves an earlier
    // file as it was. The folder reached above is held open from the installation folder down
    // for all of it: a folder on the way swapped for a link meanwhile sends nothing elsewhere.
    if (!reached->cleaned)
    {
        remove_stale_temporary_files(folder);
        reached->cleaned = true;
    }
    INT_U16 mode = INSTALLED_MODE | (file.switch_user ? SWITCH_USER_MODE : 0);
    FOLDER::clear_last_failure();
    LONG_COPY long_copy = {ui, false, progress_percent, &progress_text, &progress_pending};
    wait_as_slow_media_for_tests();
    bool extracted = db.package && db.package->extract_file(folder, name, file.packed_name,
                                                            ui ? show_before_long_file : nullptr,
                                                            &long_copy, INT_S32(mode));
    // Stopped by a signal: no question is asked, the run ends and its log says so.
    if (!extracted && is_termination_requested())
        return;
    if (!db.package)
        reason = "the package is not open";
    else if (!extracted)
        reason = db.package->get_failure_reason();
    else
        reason.clear();
    if (!reason.empty())
    {
        report_copy_error(ui, target, file.packed_name, folder_text, reason.c_str());
        return;
    }
    log.installed(target.c_str());
    if (file.switch_user)
        log.switched_user(target.c_str());
}

void INSTALL_ENGINE::make_shortcuts(DATABASE& db, INSTALL_ENGINE_UI* ui)
{
    DATABASE::INSTALLATION* installation = current_installation(db);
    if (!installation)
        return;
    // The files this installation made or, where it could not, left as they were.
    std::vector<std::string> keep;
    for (INT_S16 i = 0; i < installation->shortcut_count; ++i)
    {
        DATABASE::SHORTCUT& shortcut = installation->shortcuts[i];
        if (!is_wanted_shortcut(db, shortcut))
            continue;
        bool desktop = !has_text(shortcut.menu_group);
        if (ui)
            ui->update_progress_bar(
                100, language_text(db, desktop ? DATABASE::LANGUAGE::INSTALLING_DESKTOP_SHORTCUT
                                               : DATABASE::LANGUAGE::INSTALLING_MENU_SHORTCUT));

        FOLDER target_folder, extra_folder;
        const char* target_path = choose_path(db, shortcut.system_target_path_from_inst_loc,
                                              shortcut.target_path_from_inst_loc);
        const char* extra_path = choose_path(db, shortcut.system_extra_path_from_inst_loc,
                                             shortcut.extra_path_from_inst_loc);
        bool has_target = has_text(target_path) &&
                          set_folder_inside(target_folder, install_folder, target_path, 1);
        bool has_extra =
            has_text(extra_path) && set_folder_inside(extra_folder, install_folder, extra_path, 1);
        std::string target_text =
            has_target ? display_path(target_folder.get_path_string()) : std::string();
        std::string extra_text =
            has_extra ? display_path(extra_folder.get_path_string()) : std::string();
        const char* shown_name = has_text(shortcut.name) ? shortcut.name : shortcut.target;
        std::vector<std::string> places =
            shortcut_file_paths(!desktop, shortcut.type, shortcut.target, shortcut.name,
                                has_target ? target_text.c_str() : nullptr);

        // A shortcut to a file of the installation is made only when that file is there and
        // this installation did not fail to write it: a working shortcut of an earlier
        // installation is never replaced by one that leads nowhere.
        if (shortcut.type != SHORTCUT_WEBLINK)
        {
            const char* missing = nullptr;
            if (has_text(target_path) && !has_target)
                missing = "its folder is not there";
            else if (has_target &&
                     (!is_installed_file(target_folder, shortcut.target) ||
                      failed_targets.count(join_display(target_text, shortcut.target)) != 0))
                missing = "its target was not installed";
            if (missing)
            {
                shortcut_failed(shown_name, places.empty() ? "" : places[0], missing);
                keep.insert(keep.end(), places.begin(), places.end());
                continue;
            }
        }

        // A web link's file is the installer's only as written, so the earlier version's file
        // with another address would otherwise stand in the way.
        if (shortcut.type == SHORTCUT_WEBLINK && !places.empty())
            remove_earlier_shortcut_at(places[0]);
        INT_S32 result;
        if (desktop)
            result = create_desktop_shortcut(
                shortcut.type, shortcut.target, shortcut.extra_text, shortcut.name,
                has_extra ? &extra_folder : nullptr, shortcut.extra_filename,
                has_target ? &target_folder : nullptr, &install_folder);
        else
            result = create_os_menu_shortcut(
                shortcut.type, shortcut.target, shortcut.extra_text, shortcut.name,
                shortcut.menu_group, has_extra ? &extra_folder : nullptr, shortcut.extra_filename,
                has_target ? &target_folder : nullptr, &install_folder);
        if (result == EEXIST && !places.empty())
        {
            // A file of the user's stands where the entry goes: it stays, and the user asked for
            // a shortcut and did not get it.
            shortcut_failed(shown_name, places[0],
                            "a file that is not this installation's stands in its place");
            log.earlier_shortcut_kept(display_path(places[0].c_str()).c_str());
            keep.insert(keep.end(), places.begin(), places.end());
            continue;
        }
        if (result != 0)
        {
            // A refused name, a link planted where the shortcut goes, a folder that cannot be
            // written: the user asked for a shortcut and did not get it.
            shortcut_failed(shown_name, places.empty() ? "" : places[0],
                            get_system_error_text(result));
            keep.insert(keep.end(), places.begin(), places.end());
            continue;
        }
        if (!places.empty())
            keep.push_back(places[0]);
        if (desktop)
            log.desktop_shortcut(shortcut.type, shortcut.target, shortcut.extra_text, shortcut.name,
                                 has_extra ? extra_text.c_str() : nullptr, shortcut.extra_filename,
                                 has_target ? target_text.c_str() : nullptr);
        else
            log.menu_shortcut(shortcut.type, shortcut.target, shortcut.extra_text, shortcut.name,
                              shortcut.menu_group, has_extra ? extra_text.c_str() : nullptr,
                              shortcut.extra_filename, has_target ? target_text.c_str() : nullptr);
    }
    // A patch carries no shortcuts: those of the installation it patches stay.
    if (!db.patch.do_check)
        remove_earlier_shortcuts(keep);
}

void INSTALL_ENGINE::read_earlier_shortcuts()
{
    std::string folder = installing_log_path.get_location();
    if (folder != earlier_log_folder)
        earlier_shortcuts.clear();
    earlier_log_folder = folder;
    std::vector<INSTALL_LOG_SHORTCUT> found;
    INSTALL_LOG::read_shortcuts(installing_log_path, found, &found, &earlier_records);
    for (const INSTALL_LOG_SHORTCUT& shortcut : found)
    {
        auto fields = [](const INSTALL_LOG_SHORTCUT& s) {
            return std::tie(s.menu, s.type, s.target, s.name, s.target_folder);
        };
        bool known = false;
        for (const INSTALL_LOG_SHORTCUT& earlier : earlier_shortcuts)
            known = known || fields(earlier) == fields(shortcut);
        if (!known)
            earlier_shortcuts.push_back(shortcut);
    }
}

void INSTALL_ENGINE::remove_earlier_shortcuts(const std::vector<std::string>& keep)
{
    for (const INSTALL_LOG_SHORTCUT& shortcut : earlier_shortcuts)
    {
        for (const SHORTCUT_FILE& file : earlier_shortcut_files(shortcut, install_folder, keep))
        {
            std::string path = display_path(file.path.c_str());
            if (file.fate == SHORTCUT_FILE_REMOVED)
                log.earlier_shortcut_removed(path.c_str());
            else if (file.fate == SHORTCUT_FILE_NOT_OURS)
                log.earlier_shortcut_kept(path.c_str());
            else
                log.earlier_shortcut_not_removed(path.c_str(), get_system_error_text(file.error));
        }
    }
    earlier_shortcuts.clear();
    earlier_log_folder.clear();
}

void INSTALL_ENGINE::remove_earlier_shortcut_at(const std::string& place)
{
    for (const INSTALL_LOG_SHORTCUT& shortcut : earlier_shortcuts)
    {
        std::vector<std::string> paths =
            shortcut_file_paths(shortcut.menu, shortcut.type, shortcut.target.c_str(),
                                shortcut.name.c_str(), shortcut.target_folder.c_str());
        if (paths.empty() || paths[0] != place)
            continue;
        // Its other files wait for the removal after the shortcuts, as every earlier file does.
        paths.erase(paths.begin());
        for (const SHORTCUT_FILE& file : earlier_shortcut_files(shortcut, install_folder, paths))
            if (file.fate == SHORTCUT_FILE_REMOVED)
                log.earlier_shortcut_removed(display_path(file.path.c_str()).c_str());
    }
}

void INSTALL_ENGINE::complete(DATABASE& db, INSTALL_ENGINE_UI* ui)
{
    FOLDER::clear_alt_base_path();
    log.summary(error_count);
    log.close();
    report_log_failure(ui);
    ended_with_errors = error_count > 0;
    if (ui)
    {
        ui->done();
        if (ended_with_errors)
            ui->update_progress_bar(100, install_failed_text(db, *this).c_str());
        else
            ui->update_progress_bar(100, language_text(db, DATABASE::LANGUAGE::COMPLETE));
    }
    ++current_step;
    set_max_idle_ms(IDLE_WAIT_MS);
}

// ---------------------------------------------------------------------------------------------
// The data model's side

INT_U8 DATABASE::does_platform_match_filter(VELK_STRING& platform, INT_U8* filter)
{
    const char* text = platform.text;
    if (!has_text(text))
        return 1;

    // The name is the text before the first ":" (all of it when the ":" leads or is missing).
    std::string all = text;
    size_t colon = all.find(':');
    bool has_versions = colon != std::string::npos && colon != 0;
    std::string name = has_versions ? all.substr(0, colon) : all;
    std::string versions = has_versions ? all.substr(colon + 1) : std::string();
    static const struct
    {
        const char* from;
        const char* to;
    } renames[] = {{"linux_i86", "linux"}, {"win32", "windows"}};
    for (const auto& rename : renames)
    {
        size_t at = name.find(rename.from);
        if (at != std::string::npos)
            name.replace(at, std::strlen(rename.from), rename.to);
    }

    if (filter)
    {
        if (strcasecmp(name.c_str(), "lsb") == 0)
        {
            static const INT_U8 little_endian_codes[] = {1, 17, 33, 129, 130, 131, 132, 133};
            for (INT_U8 code : little_endian_codes)
                if (*filter == code)
                    return 1;
            return 0;
        }
        if (strcasecmp(name.c_str(), "msb") == 0)
            return *filter == 17;
        return name == get_platform_string(*filter);
    }

    if (strcasecmp(name.c_str(), "lsb") == 0)
        return 1;
    if (strcasecmp(name.c_str(), "msb") == 0)
        return 0;
    if (name != get_platform_string(caps.os_type))
        return 0;
    if (!has_versions)
        return 1;

    static const char* const mac_versions[] = {"10.0", "10.1", "10.2", "10.3", "10.4", "10.5"};
    size_t start = 0;
    while (start <= versions.size())
    {
        size_t end = versions.find(',', start);
        if (end == std::string::npos)
            end = versions.size();
        std::string item = versions.substr(start, end - start);
        for (INT_S32 i = 0; i < 6; ++i)
            if (strncasecmp(item.c_str(), mac_versions[i], item.size()) == 0 && item.size() <= 4 &&
                caps.os_version == 0x1100 + i)
                return 1;
        if (strncasecmp(item.c_str(), "unknown", item.size()) == 0 && item.size() <= 7 &&
            (caps.os_version == 0 || caps.os_version == 0x1106 || caps.os_version == 0x2999))
            return 1;
        start = end + 1;
    }
    return 0;
}

INT_U8 DATABASE::check_for_log()
{
    // Nothing is created here: a folder that does not exist holds no log either.
    bool system_paths = use_system_paths && can_use_system_paths(*this);
    INT_U8 saved = use_system_paths;
    use_system_paths = system_paths ? 1 : 0;
    FOLDER install_folder;
    bool resolved = resolve_install_folder(*this, install_folder, 0);
    use_system_paths = saved;
    if (!resolved)
    {
        FOLDER::clear_alt_base_path();
        return 0;
    }

    bool system_log = has_text(patch.system_dest_path_from_inst_loc) && system_paths;
    FOLDER log_folder;
    if (!set_folder_inside(
            log_folder, install_folder,
            system_log ? patch.system_dest_path_from_inst_loc : patch.dest_path_from_inst_loc, 0))
        log_folder = install_folder;
    FOLDER::clear_alt_base_path();

    INSTALL_LOG_SETTINGS settings;
    if (!INSTALL_LOG::read_settings(log_folder, settings))
        return 0;
    if (settings.use_system_paths)
        return system_log ? 1 : 0;
    if (system_log)
        return 0;

    FOLDER::set_alt_base_path(install_folder, application.app_string);
    FOLDER logged, chosen;
    bool same = FOLDER::has_known_root(install_location) &&
                INSTALL_LOG::set_location_folder(settings, install_folder, logged) &&
                chosen.set(install_location, 0, &install_folder, 1, 0, 0) && logged == chosen;
    FOLDER::clear_alt_base_path();
    return same ? 1 : 0;
}
