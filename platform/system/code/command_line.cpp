// The program's arguments: the argument file beside the application, the
// library's own --velk options (usage, debug channels, sizes, system report,
// version) and the single-letter option parser applications use.
#include "command_line.h"

#include <cctype>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "debug_stream.h"
#include "folder.h"
#include "host_system.h"
#include "host_text.h"
#include "os_services.h"
#include "platform_caps.h"
#include "text_file.h"
#include "velk_error.h"
#include "velk_main.h"

// The argument file is outside data: more lines than this are ignored.
static const size_t max_argument_lines = 1024;

// Option names are compared without regard to case.
static bool equals_nocase(const char* a, const char* b)
{
    // The casts matter for bytes above 127: where char is signed they would reach tolower as
    // negative numbers, for which it is not defined.
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) !=
            std::tolower(static_cast<unsigned char>(*b)))
            return false;
    // The loop stops at the first end of either text, so the two are equal only when both have
    // ended. "--velk" against "--velk-info" stops with the end of one facing "-" in the other and
    // gives false, which keeps a short option from matching a longer one.
    return *a == *b;
}

static bool starts_with_nocase(const char* text, const char* prefix)
{
    // A text that ends before the prefix does is no match, and the test for its end comes first so
    // that nothing past the terminator is read. An empty prefix matches every text.
    for (; *prefix; ++text, ++prefix)
        if (!*text || std::tolower(static_cast<unsigned char>(*text)) !=
                          std::tolower(static_cast<unsigned char>(*prefix)))
            return false;
    return true;
}

// ---- Printing ------------------------------------------------------------------

// Every printed line fits 1023 characters; a longer argument inside a message is cut.
static void print_out(const char* format, ...) __attribute__((format(printf, 1, 2)));
static void print_out(const char* format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    write_to_console(line);
}

// Errors go to standard error, so that they reach a user who started the
// program from a terminal or a script even while popups are shown.
static void print_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
static void print_error(const char* format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    // The writer adds the line end itself.
    size_t length = std::strlen(line);
    // Only one line end is taken off, so a message ending in two still leaves a blank line after
    // it, and a lone "\n" becomes an empty line. The length is tested first because an empty text
    // has no last character. A message cut to fit has lost its line end and is passed on as it is.
    if (length > 0 && line[length - 1] == '\n')
        line[length - 1] = 0;
    host_write_error_line(line);
}

// Lets print_usage write to either output. The format attribute of the two printing functions is
// not part of this type, so the compiler does not check arguments passed through it against the
// format.
typedef void (*PRINTER)(const char* format, ...);

// Asked for with --velk, the usage is normal output; after an unknown option it goes through
// print_error. Each call must therefore print whole lines, because print_error hands every call on
// as a line of its own.
static void print_usage(PRINTER print, const char* program)
{
    print("usage: %s [--velk | --velk-listdebug | --velk-showdebug=x | --velk-varsz | "
          "--velk-varsz-continue | "
          "--velk-info | --velk-info-continue ]\n\n",
          program ? program : "");
    static const char* const rows[][2] = {
        {"--velk", "show usage and exit"},
        {"--velk-listdebug", "list debug channels"},
        {"--velk-showdebug=x", "show debug channel x (where x is channel number or \"all\")"},
        {"--velk-varsz", "show default var sizes and exit"},
        {"--velk-varsz-continue", "show default var sizes and continue"},
        {"--velk-info", "show system info and exit"},
        {"--velk-info-continue", "show system info and continue"},
        {"--velk-version", "show version info and exit"},
        {"--velk-version-continue", "show version info and continue"}};
    // The names are padded to 24 characters to line up the dashes. The longest,
    // "--velk-version-continue", has 23, so a name of more than 24 would push its description out
    // of the column.
    for (const auto& row : rows)
        print("  %-24s- %s\n", row[0], row[1]);
    print("\n");
    print("NOTE: Command line args can be specified one per line in the file velk_args.txt located "
          "next to the "
          "application file.\n\n");
}

// ---- The library's options ----------------------------------------------------------

static const char* app_name()
{
    // Missing settings or a null name give an empty text, so callers can pass the result straight
    // to a %s.
    return &velk_app_settings && velk_app_settings.app_name ? velk_app_settings.app_name : "";
}

static int app_bits()
{
    // Without settings, or with bits left at 0, the width comes from the pointer size of the
    // running program: 8 bytes give 64.
    return &velk_app_settings && velk_app_settings.bits ? velk_app_settings.bits
                                                        : static_cast<int>(sizeof(void*) * 8);
}

static void list_debug_channels()
{
    print_out("ID   Name\n--------------------\n\n");
    // The number printed is the index into the stream table, the same number that
    // --velk-showdebug= takes.
    for (INT_S16 i = 0; i < DEBUG_STREAM::streams_sz; ++i)
        print_out("%2d   %s\n", i, DEBUG_STREAM::streams[i]->name);
    print_out("\n");
}

// Returns false when the channel does not exist.
static bool show_debug_channel(const char* which)
{
    if (equals_nocase(which, "all"))
    {
        print_out("Enabling all %d debug channels\n", DEBUG_STREAM::streams_sz);
        // The flag is added with "or", so whatever other flags a channel has stay set.
        for (INT_S16 i = 0; i < DEBUG_STREAM::streams_sz; ++i)
            DEBUG_STREAM::streams[i]->flags |= DEBUG_WRITE_TO_CONSOLE;
        return true;
    }
    INT_S16 number = static_cast<INT_S16>(std::atoi(which));
    print_out("Enabling debug channel %d\n", number);
    // Valid numbers run from 0 to streams_sz - 1. The test must come before the table is indexed,
    // since the number is whatever the user typed.
    if (number >= 0 && number < DEBUG_STREAM::streams_sz)
    {
        DEBUG_STREAM::streams[number]->flags |= DEBUG_WRITE_TO_CONSOLE;
        return true;
    }
    print_error("ERROR: Stream %d was not found\n\n", number);
    // The caller turns this result into the failing exit status; nothing has been enabled at this
    // point.
    return false;
}

static void print_sizes()
{
    print_out("Standard Varible Sizes\n--------------------\n\n");
    struct SIZE_ROW
    {
        const char* name;
        int bytes;
    };
    // The sizes are compile-time constants that fit an int, so the braces accept them without a
    // narrowing error. A size known only at run time would need a cast here.
    const SIZE_ROW rows[] = {{"INT_S8", sizeof(INT_S8)},         {"INT_U8", sizeof(INT_U8)},
                             {"INT_S16", sizeof(INT_S16)},       {"INT_U16", sizeof(INT_U16)},
                             {"INT_S32", sizeof(INT_S32)},       {"INT_U32", sizeof(INT_U32)},
                             {"INT_S64", sizeof(INT_S64)},       {"INT_U64", sizeof(INT_U64)},
                             {"FLOAT_32", sizeof(FLOAT_32)},     {"FLOAT_64", sizeof(FLOAT_64)},
                             {"PTR_INT_CAST", sizeof(intptr_t)}, {"PTR", sizeof(void*)},
                             {"size_t", sizeof(size_t)}};
    for (const SIZE_ROW& row : rows)
        print_out("%s = %d bytes (%d bits)\n", row.name, row.bytes, row.bytes * 8);
    print_out("\n");
}

static const char* yes_no(int flag)
{
    return flag ? "Yes" : "No";
}
static const char* enabled(int flag)
{
    return flag ? "Enabled" : "Disabled";
}
static const char* supported(int flag)
{
    return flag ? "Supported" : "Unsupported";
}

// The first part describes the application's settings and is left out when there are none; the
// second part describes the machine and is printed in either case.
static void print_system_report()
{
    print_out("Running a %dbit application\n\n", app_bits());
    if (&velk_app_settings)
    {
        const VELK_APP_SETTINGS& s = velk_app_settings;
        static const char* const touch_modes[] = {"Mouse Only", "4 Cursor Keys + Mouse Wheel",
                                                  "2 Cursor Keys + Mouse Wheel"};
        print_out("App:                     %s\n", app_name());
        print_out("Build:                   %s %s\n", velk_build_date ? velk_build_date : "",
                  velk_build_time ? velk_build_time : "");
        print_out("Exit Msg:                %s\n", enabled(s.exit_msg));
        print_out("Linux Icon:              %s\n", s.linux_icon ? "Custom" : "Default");
        print_out("PSP Splash Time:         %d\n", static_cast<int>(s.psp_splash_time));
        print_out("PSP Splash Imgs:         %s\n", s.psp_splash_images ? "Present" : "Absent");
        print_out("PSP flash_leds:          %s\n", yes_no(s.psp_flash_leds));
        print_out("GP2X Joystick:           %d\n", s.gp2x_joystick);
        print_out("GP2X Mouse Rate:         %d\n", s.gp2x_mouse_rate);
        print_out("GP2X Display Type:       %d\n", s.gp2x_display_type);
        print_out("Windows IconID:          %d\n", s.windows_icon_id);
        print_out("NDS Console:             %s\n", yes_no(s.nds_console));
        print_out("NDS Memory Chk:          %s\n", enabled(s.nds_memory_check));
        print_out("NDS Rotated:             %s\n", yes_no(s.nds_rotated));
        print_out("MacOS Show About:        %s\n", yes_no(s.macos_show_about));
        print_out("MacOS Show Preferences:  %s\n", yes_no(s.macos_show_preferences));
        // The range test guards the table of three names: a mode outside 0 to 2 prints an empty
        // value instead of reading past the table.
        print_out("Touch Mode:              %s\n",
                  s.touch_mode >= 0 && s.touch_mode <= 2 ? touch_modes[s.touch_mode] : "");
        print_out("Touch Decision Delay:    %d\n", static_cast<int>(s.touch_decision_delay));
        print_out("Touch Drag Delay:        %d\n", static_cast<int>(s.touch_drag_delay));
        print_out("Touch Mouse Wheel Step:  %d\n", static_cast<int>(s.touch_mouse_wheel_step));
        print_out("Touch Gesture Area Set:  %s\n", yes_no(s.touch_gesture_area_set));
        print_out("\n");
    }

    // Everything starts at zero, so a pointer that get_system_info does not fill is null and is
    // caught by the tests on os_build, cpu_mhz and disk_free_mb below.
    PLATFORM_CAPS caps = {};
    caps.get_system_info();
    print_out("Computer Name:           %s\n", caps.computer_name);
    print_out("OS:                      %s\n", PLATFORM_CAPS::get_os_type_string(caps.os_type));
    print_out("OS Version:              %s\n",
              PLATFORM_CAPS::get_os_version_string(caps.os_version));
    print_out("OS Build:                %s\n", caps.os_build ? caps.os_build : "");
    print_out("Desktop Icons:           %s\n", supported(caps.desktop_icons));
    print_out("Desktop Menu:            %s\n", supported(caps.desktop_menu));
    print_out("CPUs:                    %d\n", static_cast<int>(caps.cpus));
    print_out("CPU Type:                %s\n", PLATFORM_CAPS::get_cpu_type_string(caps.cpu_type));
    // The array pointer is part of the loop condition, so without speeds no line is printed, even
    // when the number of CPUs is known.
    for (INT_S32 i = 0; caps.cpu_mhz && i < caps.cpus; ++i)
        print_out("CPU %d Speed:             %d\n", static_cast<int>(i),
                  static_cast<int>(caps.cpu_mhz[i]));
    print_out("Byte Order:              %s\n",
              PLATFORM_CAPS::get_byteorder_type_string(caps.byte_order));
    print_out("Phy Mem:                 %dMb\n", static_cast<int>(caps.phy_mem_mb));
    print_out("Virt Mem:                %dMb\n", static_cast<int>(caps.virt_mem_mb));
    print_out("Free Phy Mem:            %dMb\n", static_cast<int>(caps.free_phy_mem_mb));
    print_out("Free Virt Mem:           %dMb\n", static_cast<int>(caps.free_virt_mem_mb));
    print_out("System Folders:          %s\n", supported(caps.system_folders));
    print_out("Disks:                   %d\n", caps.disks);
    // Used only to ask for the drive names in the loop below.
    FOLDER app_folder("$APP");
    for (INT_S16 i = 0; caps.disk_free_mb && i < caps.disks; ++i)
    {
        const char* drive = app_folder.get_drive_name(i);
        print_out("Disk %d Free:           %dMb (%s)\n", i, static_cast<int>(caps.disk_free_mb[i]),
                  drive ? drive : "");
    }
    print_out("Fullscreen:              %s\n", supported(caps.fullscreen_supported));
    print_out("Windowed:                %s\n", supported(caps.windowed_supported));
    print_out("Optional Window Borders: %s\n", supported(caps.optional_borders));
    print_out("Window Positioning       %s\n", supported(caps.window_positioning));
    print_out("Hostame:                %s\n", caps.host_name);
    print_out("IP:                     %s\n", caps.ip_address);
    print_out("Hardware Keyboard:      %s\n", supported(caps.hardware_keyboard));
    print_out("Mouse:                  %s\n", supported(caps.mouse_present));
    print_out("Mouse Buttons:          %d\n", caps.mouse_buttons);
    print_out("Joystick:               %s\n", supported(caps.joystick));
    print_out("Joystick1:              %s\n",
              caps.joystick1_connected ? "Connected" : "Disconnected");
    print_out("Multiple Windows:       %s\n", supported(caps.multiple_windows));
    print_out("Speaking Text:          %s\n", supported(caps.speaking_text));
    print_out("Disable Logout:         %s\n", supported(caps.disable_logout_supported));
    print_out("\n");
    // This has to stay after the last line that prints from caps, whose texts and arrays are read
    // right up to here.
    caps.clear();
}

static void print_version()
{
    print_out("%s (%d bit) %s %s\n", app_name(), app_bits(), velk_build_date ? velk_build_date : "",
              velk_build_time ? velk_build_time : "");
    print_out("\n");
}

// The exit status of a wrong command line, whether a --velk option or one of the
// application's own options that get_options reports.
static const int command_line_error_status = 2;

// An informational option that ends the program: all went well.
[[noreturn]] static void end_ok()
{
    // Both ending functions promise the compiler that they do not return, so exit_app_status must
    // not come back; the option handler below relies on this and has no return after calling them.
    exit_app_status(nullptr, 0);
}
// A wrong option: the usage went to standard error and the program fails.
[[noreturn]] static void end_failed()
{
    exit_app_status(nullptr, command_line_error_status);
}

// Comes back to the caller only for options that let the program go on: an existing debug channel
// and the "-continue" forms. Every other text starting with "--velk" ends the program here, with
// status 0 for a known informational option and 2 for a wrong one.
static void handle_library_option(const char* option, const char* program)
{
    static const char show_debug[] = "--velk-showdebug=";
    if (equals_nocase(option, "--velk"))
    {
        print_usage(print_out, program);
        end_ok();
    }
    if (equals_nocase(option, "--velk-listdebug"))
    {
        list_debug_channels();
        end_ok();
    }
    if (starts_with_nocase(option, show_debug))
    {
        // sizeof counts the terminator, hence the minus one: the prefix has 17 characters, sizeof
        // gives 18, and "--velk-showdebug=3" leaves "3".
        if (!show_debug_channel(option + sizeof(show_debug) - 1))
            end_failed();
        return;
    }
    if (equals_nocase(option, "--velk-varsz") || equals_nocase(option, "--velk-varsz-continue"))
    {
        // Both forms print the same; the second comparison only decides whether the program ends
        // afterwards. The information and version options work the same way.
        print_sizes();
        if (equals_nocase(option, "--velk-varsz"))
            end_ok();
        return;
    }
    if (equals_nocase(option, "--velk-info") || equals_nocase(option, "--velk-info-continue"))
    {
        print_system_report();
        if (equals_nocase(option, "--velk-info"))
            end_ok();
        return;
    }
    if (equals_nocase(option, "--velk-version") || equals_nocase(option, "--velk-version-continue"))
    {
        print_version();
        if (equals_nocase(option, "--velk-version"))
            end_ok();
        return;
    }
    print_error("ERROR: Command line option \"%s\" is not known\n\n", option);
    print_usage(print_error, program);
    end_failed();
}

// ---- handle_command_line_args ----------------------------------------------------

// The texts the last vector points into (process arguments in the internal
// text form, then the argument file's lines), and the vector itself.
static std::vector<std::string> arg_lines;
// Both are static because the caller keeps using new_argv after the call. The next call to
// handle_command_line_args empties them, which ends the life of a vector handed out earlier.
static std::vector<char*> internal_argv;

// Appends to the process arguments already in the list. A folder or file that cannot be opened
// simply adds nothing, as the file is optional.
static void read_argument_file(std::vector<std::string>& lines)
{
    FOLDER app_folder;
    if (!app_folder.set("$app"))
        return;
    TEXT_FILE* file = app_folder.open_text_file("velk_args.txt", FILE_MODE_READ);
    if (!file)
        return;
    VELK_STRING line;
    size_t added = 0;
    // The count is tested before reading, so nothing more is read once the limit is reached. Blank
    // lines do not count towards it.
    while (added < max_argument_lines && *file >> line)
    {
        const char* text = line.get_string();
        // A blank line (a last line end, an empty line between arguments) is no argument.
        if (text && *text)
        {
            lines.push_back(text);
            ++added;
        }
    }
    FOLDER::close(file);
}

void handle_command_line_args(int argc, char** argv, int& new_argc, char**& new_argv)
{
    // The pointers go before the strings they point into, so the vector at no time holds pointers
    // to freed text.
    internal_argv.clear();
    internal_argv.shrink_to_fit();
    arg_lines.clear();
    arg_lines.shrink_to_fit();
    // Without an argument vector, new_argc and new_argv keep the values the caller gave them, and
    // the argument file is not read.
    if (!argv)
        return;
    if (argc < 0)
        argc = 0;

    // Arguments arrive as UTF-8 and the library works in its internal text form.
    std::vector<std::string> texts;
    // A null entry becomes an empty argument, so the ones after it keep their positions.
    for (int i = 0; i < argc; ++i)
        texts.push_back(host_text_from_utf8(argv[i] ? argv[i] : ""));
    // The file's lines follow the process arguments, so options typed by the user are handled
    // first. If one of those ends the program, the options in the file are never acted on.
    read_argument_file(texts);
    arg_lines.swap(texts); // no more growth: pointers into the strings stay valid

    // The usage names the program by the first process argument.
    std::string program_copy = argc > 0 ? arg_lines[0] : std::string();
    // Room for every argument and the closing null entry.
    internal_argv.reserve(arg_lines.size() + 1);
    // Library options are acted on in order and dropped; the rest keep their order. For example,
    // "app --velk-varsz-continue -x" prints the sizes and leaves the application "app" and "-x", a
    // new_argc of 2.
    for (std::string& argument : arg_lines)
    {
        const char* text = argument.c_str();
        // Only the start is compared, as the number itself follows it, and here case does count.
        if (std::strncmp(text, "-psn_0", 6) == 0)
            continue; // the platform's process serial number
        if (!starts_with_nocase(text, "--velk"))
        {
            internal_argv.push_back(&argument[0]);
            continue;
        }
        handle_library_option(text, program_copy.c_str());
    }
    // Taken before the null entry is added, so the count leaves it out.
    new_argc = static_cast<int>(internal_argv.size());
    internal_argv.push_back(nullptr); // the vector ends with a null entry, as argv does
    // Read only after the last push_back, since a vector that grows may move its array.
    new_argv = internal_argv.data();
}

// ---- get_options -------------------------------------------------------------------

INT_S16 options_ind = 1;
// Set to 0, wrong options are no longer shown through display_error; get_options still returns "?"
// for them.
INT_U8 options_err = 1;
// After an option with a value this is the value, otherwise the text of the argument itself, for
// instance "-a" or the option that was wrong.
char* options_arg = nullptr;
// Set when an argument has been dealt with. The step to the next one waits until the following
// call, so that between calls options_ind still points at the option, or at its value, just
// returned.
static INT_U8 current_option_done = 0;

// Returns the next option letter, "?" for a wrong option, or -1 at the end; a ":" after a letter
// in letters means that it takes a value. With "ab:" and the arguments "app -a -b 5", the first
// call returns "a" with options_ind at 1. The second returns "b" with options_ind at 3 and
// options_arg at "5". The third moves to 4, finds nothing more and returns -1.
INT_S16 get_options(INT_S16 argc, char** argv, const char* letters)
{
    if (!argv || !letters)
        return '?';
    if (current_option_done)
    {
        current_option_done = 0;
        ++options_ind;
    }
    // Plain words and null entries between options are passed over, not reported.
    while (options_ind < argc && (!argv[options_ind] || argv[options_ind][0] != '-'))
        ++options_ind;
    if (options_ind >= argc || options_ind < 0)
        return -1;

    char* argument = argv[options_ind];
    options_arg = argument;
    // Returns without marking the argument as done, so options_ind stays on it and a further call
    // gives -1 again.
    if (argument[1] == '-')
        return -1; // "--" and long options end the single-letter ones

    INT_S16 result;
    // An option is exactly a dash and one letter. Joined letters such as "-ab", a value attached
    // as in "-n5", and a lone "-" are all format errors.
    if (std::strlen(argument) != 2)
    {
        if (options_err)
            display_error(ERROR_COMMAND_LINE_FORMAT, argument, command_line_error_status);
        result = '?';
    }
    else
    {
        const char* found = nullptr;
        for (const char* p = letters; *p; ++p)
        {
            // The colon is only a marker in letters, so "-:" must not match it. Case counts here,
            // unlike in the --velk options.
            if (*p != ':' && *p == argument[1])
            {
                found = p;
                break;
            }
        }
        if (!found)
        {
            if (options_err)
                display_error(ERROR_COMMAND_LINE_UNKNOWN, argument, command_line_error_status);
            result = '?';
        }
        else if (found[1] == ':')
        {
            // The value is the next argument. It may not start with a dash, so a negative number
            // such as "-5" is taken as a missing value.
            ++options_ind;
            if (options_ind < argc && argv[options_ind] && argv[options_ind][0] != '-')
            {
                options_arg = argv[options_ind];
                // Going through unsigned char keeps the result positive: a letter with the byte
                // value 255 would otherwise come out as -1 where char is signed and look like the
                // end of the options.
                result = static_cast<unsigned char>(*found);
            }
            else
            {
                if (options_err)
                    display_error(ERROR_COMMAND_LINE_NO_ARG, argument, command_line_error_status);
                result = '?';
            }
        }
        else
        {
            result = static_cast<unsigned char>(*found);
        }
    }
    // Set for wrong options as well, so that the next call moves past them instead of reporting
    // the same one again.
    current_option_done = 1;
    return result;
}
