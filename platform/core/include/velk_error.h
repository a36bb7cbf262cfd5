// Soft error codes with their argument text, and the fatal error and warning
// tables with the operations that report them.
#ifndef VELK_ERROR_H
#define VELK_ERROR_H

#include "velk_types.h"

// Codes of the fatal error table (`errors`). Shown as four hexadecimal digits.
enum ERROR_TYPE : INT_S32
{
    ERROR_MAIN_WINDOW_INVALID = 0x0000,
    ERROR_SCREEN_MODE = 0x0001,
    ERROR_GRAPHICS_NOT_OPEN = 0x0002,
    ERROR_INVISIBLE_COLOUR = 0x0003,
    ERROR_NO_MOUSE_DRIVER = 0x0004,
    ERROR_TWO_MOUSE_HANDLERS = 0x0005,
    ERROR_THREE_JOYSTICK_HANDLERS = 0x0006,
    ERROR_TWO_KEYBOARD_HANDLERS = 0x0007,
    ERROR_KEYBOARD_BUFFER = 0x0008,
    ERROR_KEYBOARD_CONFIG = 0x0009,
    ERROR_TCPIP_BUFFER_SIZE = 0x000A,
    ERROR_TCPIP_MEMORY = 0x000B,
    ERROR_FOLDER_PATH_TYPE = 0x000C,
    ERROR_FOLDER_PLATFORM_ID = 0x000D,
    ERROR_READ_FROM_WRITE_FILE = 0x000E,
    ERROR_WRITE_TO_READ_FILE = 0x000F,
    ERROR_SWAP_IMAGE = 0x0010,
    ERROR_COLOUR_MAP_MEMORY = 0x0011,
    ERROR_DESKTOP_DEPTH = 0x0012,
    ERROR_OPEN_WINDOW = 0x0013,
    ERROR_TWO_SOUND_HANDLERS = 0x0014,
    ERROR_DATA_FILE_CACHE_MEMORY = 0x0015,
    ERROR_IMAGE_MEMORY = 0x0020,
    ERROR_FONT_STARTUP = 0x0021,
    ERROR_FONT_LOAD = 0x0022,
    ERROR_FONT_MEMORY = 0x0023,
    ERROR_FONT_PIXEL_SIZE = 0x0024,
    ERROR_FONT_GLYPH = 0x0025,
    ERROR_PCX_OPEN = 0x0026,
    ERROR_PCX_HEADER = 0x0027,
    ERROR_SPRITE_COUNT = 0x0028,
    ERROR_SPRITE_MEMORY = 0x0029,
    ERROR_PCX_PALETTE = 0x002A,
    ERROR_STARFIELD_COUNT = 0x0030,
    ERROR_STARFIELD_SIZE = 0x0031,
    ERROR_STARFIELD_MEMORY = 0x0032,
    ERROR_COMMAND_LINE_FORMAT = 0x0040,
    ERROR_COMMAND_LINE_NO_ARG = 0x0041,
    ERROR_COMMAND_LINE_UNKNOWN = 0x0042,
    ERROR_HTTP_MEMORY = 0x0050,
    ERROR_SOCKETS = 0x0051,
    ERROR_SCREEN_OBJECT_SIZE = 0x0060,
    ERROR_BUTTON_TITLE_MEMORY = 0x0061,
    ERROR_BUTTON_SIZE = 0x0062,
    ERROR_DIALOG_TITLE_MEMORY = 0x0063,
    ERROR_DIALOG_SIZE = 0x0064,
    ERROR_SCRIPT_TITLE_MEMORY = 0x0065,
    ERROR_ABOUT_BUTTON_MEMORY = 0x0066,
    ERROR_ABOUT_SCRIPTS_MEMORY = 0x0067,
    ERROR_KEYPAD_MEMORY = 0x0068,
    ERROR_PAGE_MANAGER_AREAS = 0x0069,
    ERROR_TWO_PAGE_MANAGERS = 0x006A,
    ERROR_PAGE_MANAGER_AREA_MEMORY = 0x006B,
    ERROR_TWO_PAGE_TOOL_MANAGERS = 0x006C,
    ERROR_SCROLLBAR_SLEW = 0x0070,
    ERROR_SCROLLBAR_OFF_SCREEN = 0x0071,
    ERROR_SCROLLBAR_SLEW_POINTER = 0x0072,
    ERROR_SCROLLBAR_SLEW_TYPE = 0x0073,
    ERROR_SCROLLBAR_TYPE = 0x0074,
    ERROR_EDIT_BOX_SIZE = 0x0080,
    ERROR_EDIT_BOX_MEMORY = 0x0081,
    ERROR_TEXT_WIN_SCREEN_MEMORY = 0x0090,
    ERROR_TEXT_WIN_DATA_MEMORY = 0x0091,
    ERROR_LIST_BOX_ROWS = 0x0100,
    ERROR_LIST_BOX_SELECTION = 0x0101,
    ERROR_PROGRESS_BAR_SIZE = 0x0110,
    ERROR_PROGRESS_BAR_TITLE_MEMORY = 0x0111,
    ERROR_PLAYER_ATTRIBUTES = 0x1001,
    ERROR_DUNGEON_CONFIG_OPEN = 0x1010,
    ERROR_DUNGEON_CONFIG_TOKEN = 0x1011,
    ERROR_TABLE_MEMORY = 0x1020,
    ERROR_FIXTURE_MEMORY = 0x1021,
    ERROR_COMPETITION_MEMORY = 0x1022,
    ERROR_RACE_ENTRY = 0x1023,
    ERROR_INJURY_AREA = 0x1024,
    ERROR_COMPETITION_FILE = 0x1025
};

// Codes of the warning table (`warnings`).
enum WARNING_TYPE : INT_S32
{
    WARNING_DEBUG_MESSAGE = 0x0000,
    WARNING_DEBUG_FILE_CREATE = 0x0001,
    WARNING_DEBUG_FILE_OPEN = 0x0002,
    WARNING_SOUND_START = 0x0003,
    WARNING_PALETTE_COLOURS = 0x0010,
    WARNING_SCROLLBAR_SIZE = 0x0020,
    WARNING_SLIDER_WIDTH = 0x0021
};

// Soft error codes (set with set_error_code, read back as text with get_error_text).
enum SOFT_ERROR_CODE : INT_U16
{
    SOFT_ERROR_NONE = 0,
    SOFT_ERROR_CONFIG_ENTRY_NOT_FOUND = 256,
    SOFT_ERROR_CONFIG_EARLY_END = 257,
    SOFT_ERROR_COLOUR_DARKEN_RANGE = 4096,
    SOFT_ERROR_CONFIG_BAD_ID = 4097,
    SOFT_ERROR_CONFIG_OPEN = 4098,
    SOFT_ERROR_CONFIG_NO_CALLBACK = 4099,
    SOFT_ERROR_CONFIG_MEMORY = 4100,
    SOFT_ERROR_PACKAGE_APPEND = 4101,
    SOFT_ERROR_PACKAGE_WRITE = 4102,
    SOFT_ERROR_FILE_READ = 4103,
    SOFT_ERROR_FILE_WRITE = 4104,
    SOFT_ERROR_NOT_A_PACKAGE = 4105,
    SOFT_ERROR_PACKAGE_VERSION = 4106,
    SOFT_ERROR_PACKAGE_MEMORY = 4107,
    SOFT_ERROR_FILE_NOT_FOUND = 4108,
    SOFT_ERROR_PACKAGE_NOT_OPEN = 4109,
    SOFT_ERROR_PACK_OPEN = 4110,
    SOFT_ERROR_FILE_CREATE = 4111,
    SOFT_ERROR_NOT_IN_PACKAGE = 4112,
    SOFT_ERROR_PACK_TOO_LARGE = 4113
};

// One row of the fatal error or warning table; a table ends with code -1.
struct ERROR_TABLE_ROW
{
    INT_S32 code;
    INT_U8 append_arg; // the caller's argument is appended to the message
    const char* message;
    const char* more_info; // null when the row has none
};

extern const ERROR_TABLE_ROW errors[];
extern const ERROR_TABLE_ROW warnings[];

// Soft error state: the current code (0 = none) and a copy of its argument.
extern INT_U16 current_error_code;
extern char current_arg_string[1024];

// Stores the code and a copy of the argument (empty when null), cut to 1023 characters.
void set_error_code(INT_U16 code, const char* arg);

// The text of a soft code with "%s" filled by the argument (empty when null).
// The result lives in a static buffer overwritten by the next call.
const char* get_error_text(INT_U16 code, const char* arg);
// The text of current_error_code with current_arg_string.
const char* get_error_text();

// Shows a popup; with a more-info text the message ends with the question
// whether the user wants more information.
void display_message(const char* title, const char* message, const char* more_info);

// Reports a code of the fatal table (on standard error and in a popup) and
// ends the process with a failure status (1); never returns.
[[noreturn]] void display_error(INT_S32 code, const char* arg = nullptr);
// The same ending with the given status (a command-line error ends with 2).
[[noreturn]] void display_error(INT_S32 code, const char* arg, int exit_status);

// Reports a code of the warning table and returns.
void display_warning(INT_S32 code, const char* arg = nullptr);

// Appends one line to a plain log file: "debug.txt" in the working folder when
// file_name is null (emptied by the first such call of the run).
void write_to_file(const char* source_file, long line, const char* text,
                   const char* file_name = nullptr);

#endif
