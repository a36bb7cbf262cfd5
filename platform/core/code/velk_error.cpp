// The soft error state, the fatal error and warning tables, and their reporting.
#include "velk_error.h"

#include "host_data_file.h"
#include "os_services.h"
#include "velk_main.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// ---- Tables ------------------------------------------------------------------

static const char MORE_MEMORY[] =
    "Dynamic memory failed to allocate, this is normally due to a lack of free system memory";
static const char MORE_COMMAND_LINE[] = "Check command line options specified";
static const char MORE_PATH[] = "Check that path and filename are correct";
static const char MORE_DEFAULT[] = "Please contact the application's supplier";

// Fatal errors, one row per code: the code, whether the caller's argument is appended, the
// message, and optional further information. find_row takes the first row that matches and stops
// at code -1, so codes must be unique and new rows must go before that last row. A null in the
// last column makes display_message show the text without its question.
const ERROR_TABLE_ROW errors[] = {
    {0x0000, 0, "Main window pointer invalid", "Unable to create main window"},
    {0x0001, 0, "Unable to open screen mode", nullptr},
    {0x0002, 0, "OpenGraphics() not called",
     "A graphics routine was called before the graphics were opened"},
    {0x0003, 0, "COLOUR_INVISIBLE was passed as an invalid argument",
     "Transparent colour was used in an inavlid situation"},
    {0x0004, 0, "No MicroSoft mouse driver installed", MORE_DEFAULT},
    {0x0005, 0, "Two mouse handlers declared", MORE_DEFAULT},
    {0x0006, 0, "Three joystick handlers declared", MORE_DEFAULT},
    {0x0007, 0, "Two keyboard handlers declared", MORE_DEFAULT},
    {0x0008, 0, "Unable to allocate keyboard buffer", nullptr},
    {0x0009, 1, "Unable to open keyboard configuration file", MORE_PATH},
    {0x000A, 0, "Receive buffer ssize supplied to TCPIP::TCPIP() was invalid", nullptr},
    {0x000B, 0, "Unable to allocate dynamic memory for TCP/IP layer", MORE_MEMORY},
    {0x000C, 0, "Path type constant passed to function FOLDER::set() was invalid", nullptr},
    {0x000D, 0,
     "Platform OS ID read from disk in function FOLDER::get_from_data_device() was invalid",
     nullptr},
    {0x000E, 0, "Attempted to read data from a file that was opened for writing", nullptr},
    {0x000F, 0, "Attempted to write to a file that was opened for reading", nullptr},
    {0x0010, 0, "Unable to create swap image", MORE_MEMORY},
    {0x0011, 0, "Unable to allocate dynamic memory for colour mapping array", MORE_MEMORY},
    {0x0012, 0, "The desktop colour depth is not supported", MORE_DEFAULT},
    {0x0013, 1, "Unable to open the window", MORE_DEFAULT},
    {0x0014, 0, "Two sound handlers declared", MORE_DEFAULT},
    {0x0015, 0, "Unable to allocate dynamic memory for data file cache", MORE_MEMORY},
    {0x0020, 0, "Unable to allocate dynamic memory for image", MORE_MEMORY},
    {0x0021, 0, "Unable to startup the font system", nullptr},
    {0x0022, 0, "Unable to load font from disk",
     "The font file was either not found or was corrupt, check all required font files are "
     "present and that they contain valid information"},
    {0x0023, 0, "Unable to allocate dynamic memory for font", MORE_MEMORY},
    {0x0024, 0, "Unable to set the font pixel size", nullptr},
    {0x0025, 0, "Unable to render font glyph", nullptr},
    {0x0026, 1, "Unable to open PCX image file", MORE_PATH},
    {0x0027, 1, "Unable to read PCX header from file", MORE_DEFAULT},
    {0x0028, 0, "Invalid number of sprite images specified", nullptr},
    {0x0029, 0, "Unable to allocate memory for sprite image", nullptr},
    {0x002A, 1, "No PCX palatte found in file", nullptr},
    {0x0030, 0, "Invalid number of stars specified for starfeild", nullptr},
    {0x0031, 0, "Invalid starfield dimentions specifed", nullptr},
    {0x0032, 0, "Unable to allocate memory for starfield", nullptr},
    {0x0040, 1, "Invalid argument format for command line option:", MORE_COMMAND_LINE},
    {0x0041, 1, "No argument for command line option:", MORE_COMMAND_LINE},
    {0x0042, 1, "Unrecognised command line option:", MORE_COMMAND_LINE},
    {0x0050, 0, "Unable to allocate dynamic memory for http", MORE_MEMORY},
    {0x0051, 0, "Unable to open sockets", MORE_DEFAULT},
    {0x0060, 0, "Screen object has invalid size", MORE_DEFAULT},
    {0x0061, 0, "Unable to allocate memory for button title", nullptr},
    {0x0062, 0, "Invalid button size or title", nullptr},
    {0x0063, 0, "Unable to allocate memory for dialog title", nullptr},
    {0x0064, 0, "Invalid dialog size or title", nullptr},
    {0x0065, 0, "Unable to allocate memory for script title", nullptr},
    {0x0066, 0, "Unable to allocate memory for about box close button", nullptr},
    {0x0067, 0, "Unable to allocate memory for about box scripts", nullptr},
    {0x0068, 0, "Unable to allocate memory for keypad data members", nullptr},
    {0x0069, 0, "Invalid area count supplied to page manager",
     "There must be at least one area supplied to the page manager"},
    {0x006A, 0, "Two page managers declared",
     "Page manager is used to control the window manager system and there should be only one "
     "declared"},
    {0x006B, 0, "Unable to allocate memory for page manager areas", nullptr},
    {0x006C, 0, "Two page tool managers declared",
     "Page tool manager is used to control the window manager system and there should be only "
     "one declared"},
    {0x0070, 0, "Srollbar slew values are invalid", nullptr},
    {0x0071, 0, "Scrollbar is not on the drawable screen", nullptr},
    {0x0072, 0, "The scrollbar slew variable pointer is invalid", nullptr},
    {0x0073, 0, "Scrollbar slew variable is of the wrong type",
     "Scrollbar slew varible in not an integer based parameter, must be a INT_S8_TYPE, INT_TYPE, "
     "INT_S16_TYPE or INT_S32_TYPE"},
    {0x0074, 0, "Invalid scrollbar type", nullptr},
    {0x0080, 0, "Invalid dimensions passed to edit box constructor", nullptr},
    {0x0081, 0, "Unable to allocate memory for edit box buffer", nullptr},
    {0x0090, 0, "Unable to allocate memory for text window screen buffer", nullptr},
    {0x0091, 0, "Unable to allocate memory for text window data buffer", MORE_MEMORY},
    {0x0100, 0, "Invalid number of rows passed to list box", nullptr},
    {0x0101, 0, "List box start selection not found in list", nullptr},
    {0x0110, 0, "Invalid dimensions passed to progress bar constructor", nullptr},
    {0x0111, 0, "Unable to allocate memory for progress bar title", nullptr},
    {0x1001, 0, "Invalid player attributes passed to constructor", MORE_DEFAULT},
    {0x1010, 0, "Unable to open dungeon amp config file", MORE_DEFAULT},
    {0x1011, 0, "Unknown token read from dungeon map config file", nullptr},
    {0x1020, 1, "Unable to allocate dynamic memory for table ", MORE_MEMORY},
    {0x1021, 0, "Unable to allocate dynamic memory for fixture", MORE_MEMORY},
    {0x1022, 0, "Unable to allocate dynamic memory for competition", MORE_MEMORY},
    {0x1023, 1, "Invalid race entry found in ", nullptr},
    {0x1024, 1, "Invalid injury area found in ", nullptr},
    {0x1025, 0, "Unable to open competition file", MORE_DEFAULT},
    {-1, 0, nullptr, nullptr}};

// Same layout and same end row as errors, but a separate set of codes: 0x0020 is an image
// allocation failure there and a scrollbar warning here. A code must therefore be passed to the
// function for its own table.
const ERROR_TABLE_ROW warnings[] = {
    {0x0000, 1, "DEBUG MESSAGE:", nullptr},
    {0x0001, 1, "Unable to create debug file", nullptr},
    {0x0002, 1, "Unable to open debug file", nullptr},
    {0x0003, 1, "Sound layer was unable to start", nullptr},
    {0x0010, 0, "Too many colour for a 256 Palette",
     "There were more that 256 colours when tring to save an image, all unsaved colours have "
     "been defaulted to palette entry 0"},
    {0x0020, 0, "Scrollbar dimentions are invalid", nullptr},
    {0x0021, 0, "Slider bar width is invalid", nullptr},
    {-1, 0, nullptr, nullptr}};

// One soft error: its code and its text. The text may hold one "%s", which get_error_text replaces
// with the argument; a second one would be shown as it stands.
struct SOFT_ERROR_TEXT
{
    INT_U16 code;
    const char* text;
};

// Needs no end row, since the search runs over the array's own length. Code 0 is the state before
// an error has been set.
static const SOFT_ERROR_TEXT soft_texts[] = {
    {0, "No Error"},
    {256, "Warning: The requested entry was not found in the config file (%s)."},
    {257, "Warning: Found end of config file before it was expected, this may indicate a corrupt "
          "file."},
    {4096,
     "Error: Colour darkening percentage was over 100% or less than -100% which makes no sense."},
    {4097, "Error: A blank or invalid ID arg was requested from the config file."},
    {4098, "Error: Error trying to open the config file %s."},
    {4099, "Error: Trying to read entire config file without supplying a callback function."},
    {4100,
     "Error: Unable to allocate dynamic memory for config file reader. Make sure that you have "
     "enough free memory by closing other running applications."},
    {4101, "Error: Unable to open the package file %s in append mode."},
    {4102, "Error: Unable to open the package file %s in write mode"},
    {4103, "Error: Unable to read from file %s."},
    {4104, "Error: Unable to write to file %s."},
    {4105, "Error: %s does not appear to be a package file."},
    {4106, "Error: %s has unsupported package version."},
    {4107, "Error: Unable to allocate dynamic memory for package system. Make sure that you have "
           "enough free memory by closing other running applications."},
    {4108, "Error: Can not open file %s as it was not found."},
    {4109, "Error: Package file did not open correctly."},
    {4110, "Error: Unable to open file %s for packing."},
    {4111, "Error: Unable to create file %s."},
    {4112, "Error: File %s not found in package."},
    {4113, "Error: File %s is too large for the package."}};

// ---- Soft error state ----------------------------------------------------------

INT_U16 current_error_code = 0;
// A copy of the argument, cut to 1023 characters, so the caller's string need not outlive
// set_error_code.
char current_arg_string[1024] = "";

// Shared by the texts that have an argument filled in. Such a result lasts until the next one is
// built, while the other texts are returned as constants.
static char error_text_buffer[1024];

// Replaces the previous soft error, so the latest one is kept; nothing is displayed. Passing code
// 0 returns the state to "No Error". The argument must not point into current_arg_string, because
// snprintf may not copy between overlapping buffers.
void set_error_code(INT_U16 code, const char* arg)
{
    current_error_code = code;
    // A null argument is stored as an empty string, which keeps an argument from an earlier error
    // out of this one's text.
    snprintf(current_arg_string, sizeof current_arg_string, "%s", arg ? arg : "");
}

// Looks the code up and puts the argument in place of "%s". Code 4108 with "a.cfg" gives "Error:
// Can not open file a.cfg as it was not found." The result belongs to this module and must not be
// freed.
const char* get_error_text(INT_U16 code, const char* arg)
{
    for (const SOFT_ERROR_TEXT& row : soft_texts)
    {
        if (row.code != code)
            continue;
        // Texts without a place for the argument come back unchanged, and the argument is ignored.
        const char* hole = strstr(row.text, "%s");
        if (!hole)
            return row.text;
        // Filled by hand: the texts hold a literal "%" besides the one hole.
        snprintf(error_text_buffer, sizeof error_text_buffer, "%.*s%s%s", (int)(hole - row.text),
                 row.text, arg ? arg : "", hole + 2);
        return error_text_buffer;
    }
    return "Unknown Error Code";
}

// Describes the error last stored by set_error_code, with the argument stored beside it. Reading
// it does not clear the state.
const char* get_error_text()
{
    return get_error_text(current_error_code, current_arg_string);
}

// ---- Reporting -----------------------------------------------------------------

static const char MORE_INFO_QUESTION[] = "\n\nDo you require more information?";

// Shows a popup, with a question added when the row has further information. The text is put
// together on the heap, so its length is not limited by a fixed buffer.
void display_message(const char* title, const char* message, const char* more_info)
{
    if (!more_info)
    {
        display_popup_dialog(title, message);
        return;
    }
    // sizeof counts the question's terminator, so the sum is the exact size for the message, the
    // question and the final zero.
    size_t length = strlen(message ? message : "") + sizeof MORE_INFO_QUESTION;
    char* text = static_cast<char*>(malloc(length));
    // Without memory the message is still shown, just without the question. This matters because
    // the error being reported may itself be a lack of memory.
    if (!text)
    {
        display_popup_dialog(title, message);
        return;
    }
    snprintf(text, length, "%s%s", message ? message : "", MORE_INFO_QUESTION);
    display_popup_dialog(title, text);
    // Freed as soon as the dialog call returns, so display_popup_dialog must not hold on to the
    // pointer.
    free(text);
}

// Searches either table from the top. The end row is tested before its code is compared, so asking
// for -1 gives null like any unknown code, and callers must be ready for that.
static const ERROR_TABLE_ROW* find_row(const ERROR_TABLE_ROW* table, INT_S32 code)
{
    for (; table->code != -1; ++table)
    {
        if (table->code == code)
            return table;
    }
    return nullptr;
}

// Formats a row as "<prefix>: %04X:\n<message> [argument]" into text (1024 bytes).
static void compose(char* text, size_t size, const char* prefix, const ERROR_TABLE_ROW* row,
                    const char* arg)
{
    // The argument appears if the row asks for it and the caller supplied one; otherwise an empty
    // text stands there. Code 0x0040 with "-x" gives "ERROR: 0040:", then on the next line
    // "Invalid argument format for command line option: -x". Text beyond size is cut off.
    snprintf(text, size, "%s: %04X:\n%s %s", prefix, (unsigned)row->code, row->message,
             row->append_arg && arg ? arg : "");
}

// Uses exit status 1, for callers with no status of their own.
void display_error(INT_S32 code, const char* arg)
{
    display_error(code, arg, 1);
}

// Reports a fatal error and then asks the application to end with the given status. The order
// matters: the text goes to standard error first, then to the popup, and the exit request comes
// last.
void display_error(INT_S32 code, const char* arg, int exit_status)
{
    char text[1024];
    const ERROR_TABLE_ROW* row = find_row(errors, code);
    // An unknown code still gets a general text and takes the same path to the exit.
    if (row)
        compose(text, sizeof text, "ERROR", row, arg);
    else
        snprintf(text, sizeof text, "ERROR: Undefined error encountered");
    // Always on standard error, so an unattended run leaves the reason behind;
    // the popup follows only when popups are not themselves going there.
    fprintf(stderr, "%s\n", text);
    // Flushed before the popup opens, so the reason is already out while the dialog waits or if
    // the program ends there.
    fflush(stderr);
    if (!are_popups_on_console())
        display_message("Error", text, row ? row->more_info : nullptr);
    // Comes last because the report has to be complete before the application is asked to end.
    exit_app_status("Application was unable to continue", exit_status);
}

// Unlike display_error, this returns to its caller and does not write to standard error itself;
// the dialog is the one way out for the text. write_to_file uses it for its own failures.
void display_warning(INT_S32 code, const char* arg)
{
    char text[1024];
    const ERROR_TABLE_ROW* row = find_row(warnings, code);
    if (row)
        compose(text, sizeof text, "WARNING", row, arg);
    else
        snprintf(text, sizeof text, "WARNING: Undefined warning encountered");
    display_message("Warning", text, row ? row->more_info : nullptr);
}

// ---- Plain log file ----------------------------------------------------------------

static bool debug_file_started = false;

// Adds one line to a log. Without a file name it goes to debug.txt, which the first successful
// call of a run starts afresh and later calls extend. Named files are opened for appending from
// the first call on. The file is opened and closed within each call, so a line is handed over
// before the caller continues.
void write_to_file(const char* source_file, long line, const char* text, const char* file_name)
{
    FILE* f;
    if (!file_name && !debug_file_started)
    {
        // Mode "w" discards what an earlier run left in the file.
        f = host_open_file_nofollow("debug.txt", "w");
        if (!f)
        {
            display_warning(WARNING_DEBUG_FILE_CREATE, "debug.txt");
            return;
        }
        // Set after the file has been opened, so a failed creation is tried again in the same way
        // on the next call.
        debug_file_started = true;
    }
    else
    {
        // The name is kept in a variable so that a failure names the file that was meant.
        const char* name = file_name ? file_name : "debug.txt";
        f = host_open_file_nofollow(name, "a");
        if (!f)
        {
            display_warning(WARNING_DEBUG_FILE_OPEN, name);
            return;
        }
    }
    // Without a source file the line holds the bare text. The text is passed as an argument, not
    // as the format, so percent signs in it are printed as they are.
    if (source_file)
        fprintf(f, "Debug - File: %s Line %d: = %s\n", source_file, (int)line, text ? text : "");
    else
        fprintf(f, "%s\n", text ? text : "");
    fclose(f);
}
