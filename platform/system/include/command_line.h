// The program's arguments: the library's own --velk options and the argument
// file beside the application, and a small single-letter option parser.
#ifndef VELK_COMMAND_LINE_H
#define VELK_COMMAND_LINE_H

#include "velk_types.h"

// Builds the vector the application sees: the process's arguments plus the
// lines of "velk_args.txt" in the application folder, without "-psn_0..."
// arguments and with the --velk options consumed. Called again with 0 and a
// null vector it only releases what the previous call built.
void handle_command_line_args(int argc, char** argv, int& new_argc, char**& new_argv);

// Parser state: the next argument to examine, whether errors are reported, and
// the current option's argument.
extern INT_S16 options_ind;
extern INT_U8 options_err;
extern char* options_arg;

// Returns the next option letter, '?' for an error, or -1 when no option
// remains. A letter followed by ':' in `letters` takes an argument.
INT_S16 get_options(INT_S16 argc, char** argv, const char* letters);

// The build's date and time texts ("Jan  2 2026", "03:04:05"), shown by the
// version and system reports and the credits. The build stamps every program
// with them; an application that defines them itself keeps its own.
extern const char* velk_build_date;
extern const char* velk_build_time;

#endif
