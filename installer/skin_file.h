// The skin file: the installer's look (style sets, icons, the window manager's dialog and tooltip
// defaults, dialog effects and progress animation rates) as one versionless binary stream, read
// from and written to the data model; and the -s tool that writes one from the skin folder.
// Reading the skin folder itself is DATABASE::read_in_skin, writing DATABASE::write_skin_to_file.
#ifndef INSTALLER_SKIN_FILE_H
#define INSTALLER_SKIN_FILE_H

#include "velk_types.h"

class DATABASE;
class DATA_DEVICE;
class FOLDER;

// The skin folder's icon files, in the order of DATABASE::icons (DATABASE_ICON_COUNT names).
extern const char* const SKIN_ICON_NAMES[];

// The skin folder that the -s tool reads.
constexpr const char* SKIN_TOOL_FOLDER = "$APPDATA/wug";
// The settings file of a skin folder with the dialog effects and progress animation rates.
constexpr const char* SKIN_EFFECTS_FILE = "dialog_effects.cfg";

// Reads a skin stream (no clear first) into the model and the window manager's defaults, then
// gives the file chooser its icons; false at the first failed read, keeping what was read.
bool read_skin_from_file(DATABASE& db, DATA_DEVICE& device);
// The stream that DATABASE::write_skin_to_file writes, on any device.
bool write_skin_to_device(DATABASE& db, DATA_DEVICE& device);

// Copies the executable to out_name in out_folder with the model's skin appended (a skin file:
// header byte, then the stream) and the trailer the host looks for; the copy is made executable.
// False, with no output left, on any failure.
bool append_skin_to_executable(DATABASE& db, FOLDER& exe_folder, const char* exe_name,
                               FOLDER& out_folder, const char* out_name);

// Gives the file chooser its icons from the model's icons 11 to 23.
void give_file_chooser_icons(DATABASE& db);

// The -s tool: reads SKIN_TOOL_FOLDER into the model and writes the skin file the argument names
// (a command-line file name) with the byte-order header, without compression. True on success.
bool run_skin_tool(DATABASE& db, const char* argument);

#endif
