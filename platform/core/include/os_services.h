// Small services of the operating system that portable code calls by name:
// popups, console, the millisecond clock, clipboard, launching, shortcuts and
// the conversions between the library's texts and length-prefixed or UTF-16 texts.
#ifndef VELK_OS_SERVICES_H
#define VELK_OS_SERVICES_H

#include "velk_types.h"

#include <string>
#include <vector>

class FOLDER;

// ---- Messages and console --------------------------------------------------

// Shows a modal popup with the heading and the text (each cut to 254
// characters) and waits for the user; returns 0 when shown. A null text
// returns 1 and a null heading returns 0, both without showing anything.
// While popups go to standard error the call writes one line there and
// returns at once.
INT_S32 display_popup_dialog(const char* heading, const char* text);

// Library switch: popups become lines on standard error that return at once.
// Tests and non-interactive modes set it; it is also in force whenever no
// display can be opened.
void set_popups_to_console(INT_U8 on);
// Whether popups currently go to standard error (the switch, or no display).
INT_U8 are_popups_on_console();

// Writes the text to standard output unchanged.
void write_to_console(const char* text);
// With a source path: "Debug - File: %s Line %d: = ", the text and a newline.
void write_to_console(const char* source_path, INT_S32 line, const char* text);

// ---- Time ------------------------------------------------------------------

// Monotonic milliseconds. It starts at a large non-zero value and does not
// wrap within a run; every timer compares values of this clock.
INT_U32 get_ms_count();
void wait_in_seconds(INT_U32 seconds);
// For timing a run from outside: when the environment variable fd_variable names an open
// descriptor, one line "<what> <monotonic ms> <cpu ms>" goes to it; nothing otherwise.
void write_timing_line(const char* fd_variable, const char* what);
void wait_in_ms(INT_U32 ms);

// ---- Clipboard (text handed over in the internal text form) -----------------

INT_U8 is_text_in_clipboard();
INT_S32 get_clipboard_text_length();
// Copies at most size - 1 bytes and terminates them; 0 (buffer untouched) when there is no text.
INT_U8 get_clipboard_text(char* buffer, INT_S32 size);
// Replaces the clipboard's text; 0 on success. A null text does nothing and returns 0.
INT_S32 set_clipboard_text(const char* text);

// ---- Launching and locating ------------------------------------------------

// Opens the address in the user's preferred handler without waiting; 0 when started.
INT_S32 open_url_in_default_browser(const char* url);
// Opens folder/name with its default application without waiting (the name
// alone when folder is null, the folder alone when name is null); 0 when started.
INT_S32 open_file_with_default_app(FOLDER* folder, const char* name);
// Launches the program name in folder as a separate process, then closes
// every window and ends this process as exit_app does.
[[noreturn]] void run_program(FOLDER& folder, const char* name);
// Sets folder to the running executable's folder and copies its file name
// (at most 255 characters) into name.
void get_running_app(FOLDER& folder, char* name);
// Kept for portable callers; false on this host.
INT_U8 is_macosx();

// ---- Rights ----------------------------------------------------------------

// 1 when the process runs with the superuser's rights, which system-wide folders need.
INT_U8 is_superuser();

// ---- Termination signals -----------------------------------------------------

// A termination signal (SIGINT, SIGTERM or SIGHUP) arrived during the run: work that takes long
// stops between its steps, and the process ends with 128 + the signal.
INT_U8 is_termination_requested();
// The signal number of that request, 0 when none came.
INT_S32 get_termination_signal();

// ---- Failures ----------------------------------------------------------------

// The system's reason for the call that has just failed, for logs and messages.
const char* get_last_error_text();

// ---- A skin appended to the executable -----------------------------------------

// An executable with a skin appended ends with a 16-byte trailer: the 8 bytes "VELKSKN1" and the
// skin's start offset as a 64-bit big-endian integer.
constexpr const char SKIN_TRAILER_MAGIC[9] = "VELKSKN1";
constexpr INT_S32 SKIN_TRAILER_SIZE = 16;
// True, with the offset, when the file at that platform path ends with the trailer and the
// offset lies inside it.
bool find_appended_skin(const char* platform_path, INT_U64& offset);

// ---- Desktop and menu shortcuts --------------------------------------------

enum SHORTCUT_TYPE : INT_U8
{
    SHORTCUT_APPLICATION = 1,
    SHORTCUT_WEBLINK = 2,
    SHORTCUT_TEXTFILE = 3
};

// A desktop shortcut to target (inside target_folder when given): for a program or a file an
// executable desktop entry "<name>.desktop" on the user's desktop (the program by its absolute
// path, run in its own folder; a file opened through its URL), for a web link "<name>.url".
// With a null name the shortcut takes the target's last component. In the entry's file name
// every space and other reserved character becomes "-". extra_folder and extra_filename name
// the shortcut's icon file (used when it is there); an extra_text of "terminal" marks a console
// program. What stands at the file's name already is replaced only when it is provably the
// installer's own file of this shortcut: an entry whose Exec, Path or file URL leads into the
// installation folder inside (the target's own folder when none is given), a web link byte for
// byte the one about to be written. Anything else there (a file of the user's, a link, a pipe)
// is kept and the shortcut not made: EEXIST. 0 on success.
INT_S32 create_desktop_shortcut(INT_U8 type, const char* target, const char* extra_text,
                                const char* name, FOLDER* extra_folder, const char* extra_filename,
                                FOLDER* target_folder, FOLDER* inside = nullptr);
INT_S32 remove_desktop_shortcut(INT_U8 type, const char* target, const char* extra_text,
                                const char* name, FOLDER* extra_folder, const char* extra_filename,
                                FOLDER* target_folder);
// A desktop entry in the user's applications menu folder, named and written as the desktop's,
// with the menu group's registered categories ("Utility" for a group that names none);
// 0 on success.
//
// The remove operations delete what the create operations with the same arguments made, and
// what earlier versions made with them: a symbolic link on the desktop named after the
// shortcut, a menu entry whose file name kept its spaces. A file is deleted only while it is
// still the installer's: a link into the target's folder, a desktop entry that runs or opens a
// file there, a web link byte for byte what the create operation writes for these arguments.
// Without a target (or with an empty URL) nothing is the installer's. 0 also when nothing is
// there any more (the user deleted the shortcut or the desktop); EEXIST when a file of the
// user's stands at the entry's name (it stays).
INT_S32 create_os_menu_shortcut(INT_U8 type, const char* target, const char* extra_text,
                                const char* name, const char* menu_group, FOLDER* extra_folder,
                                const char* extra_filename, FOLDER* target_folder,
                                FOLDER* inside = nullptr);
INT_S32 remove_os_menu_shortcut(INT_U8 type, const char* target, const char* extra_text,
                                const char* name, const char* menu_group, FOLDER* extra_folder,
                                const char* extra_filename, FOLDER* target_folder);
// What became of one file of a shortcut that was to be removed.
enum SHORTCUT_FILE_FATE : INT_U8
{
    SHORTCUT_FILE_REMOVED = 0,
    SHORTCUT_FILE_NOT_OURS = 1,   // no longer what the installer made: left alone
    SHORTCUT_FILE_NOT_REMOVED = 2 // the system refused (error)
};
struct SHORTCUT_FILE
{
    std::string path; // platform path
    SHORTCUT_FILE_FATE fate;
    INT_S32 error;
};
// The platform paths where a desktop (menu) shortcut made with these arguments may lie, the
// entry of this version first, then the earlier forms; empty when the arguments make none.
// target_folder is the target folder's path as text (empty or null for none), as an install
// log records it.
std::vector<std::string> shortcut_file_paths(bool menu, INT_U8 type, const char* target,
                                             const char* name, const char* target_folder);
// Removes the files of a shortcut an earlier installation into the folder inside made, as the
// remove operations do, except that its target and the files' targets must lie in inside, and
// the paths in keep are passed over. The folders are texts as the install log records them
// (empty for none). One SHORTCUT_FILE for each file found there; what is gone already is not
// listed. With look_only nothing is removed; the list says what would be. 0, or EINVAL for
// arguments that make no shortcut.
INT_S32 remove_shortcut_files(bool menu, INT_U8 type, const char* target, const char* name,
                              const char* target_folder, const char* extra_folder,
                              const char* extra_filename, FOLDER* inside,
                              const std::vector<std::string>& keep,
                              std::vector<SHORTCUT_FILE>& files, bool look_only = false);
// The system's text for an error number the shortcut operations return (static buffer).
const char* get_system_error_text(INT_S32 code);

// ---- Services other hosts offer; empty here ---------------------------------

INT_U8 speak_text(const char* text);
INT_U8 is_text_speaking();
void stop_text_speaking();
void disable_logout(const char* reason);

// ---- Text conversions ------------------------------------------------------

// Length-prefixed copies hold at most 254 characters.
INT_U8* C_TO_P_STR_BUFFER(const char* text, INT_U8* destination);
INT_U8* C_TO_P_STR(const char* text);   // static buffer
char* P_TO_C_STR(const INT_U8* source); // static buffer
char* P_TO_C_STR_BUFFER(const INT_U8* source, char* destination);
// count > 0 copies that many units, count < 0 up to the first 0 unit; each
// unit becomes its low byte. At most 255 units fit the static buffer.
char* UTF16_TO_C_STR(const INT_U16* source, INT_S16 count);
char* UTF16_TO_C_STR_BUFFER(const INT_U16* source, INT_S16 count, char* destination);

#endif
