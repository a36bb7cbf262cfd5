// DEBUG_STREAM: named tracing channels that write to the console, a popup and a log file in
// "$USERPREFS/debug", each off until its configuration file "<name>_release.cfg" turns it on.
#ifndef DEBUG_STREAM_H
#define DEBUG_STREAM_H

#include "velk_types.h"

class TEXT_FILE;

// Bits of DEBUG_STREAM::flags.
enum DEBUG_STREAM_FLAGS : INT_U16
{
    DEBUG_WRITE_TO_CONSOLE = 0x0001,
    DEBUG_WRITE_TO_POPUP_DIALOG = 0x0002,
    DEBUG_WRITE_TO_FILE = 0x0004,
    DEBUG_TRUNCATE_FILE_ON_FIRST_WRITE = 0x0008,
    DEBUG_KEEP_FILE_OPEN = 0x0010,
    DEBUG_WRITE_FILE_HEADER = 0x0020,
    DEBUG_WRITE_STREAM_NAME = 0x0040,
    DEBUG_WRITE_CODE_LOCATION = 0x0080,
    DEBUG_TRIGGER_BREAKPOINT = 0x0100, // saved only; nothing acts on it
    DEBUG_FILE_ROLLING_BACKUP = 0x0200,
    DEBUG_SAVE_CONFIG_ON_DESTROY = 0x0400, // set by code only
    DEBUG_WRITE_DATE = 0x0800              // set by code only
};

class DEBUG_STREAM
{
public:
    enum
    {
        NAME_SZ = 256,
        MESSAGE_SZ = 2048
    };

    char name[NAME_SZ];     // channel name: popup title and stem of its file names
    char filename[NAME_SZ]; // log file inside "$USERPREFS/debug"
    INT_U16 flags = 0;
    INT_U8 first_write = 1;    // until the first message reaches the file
    TEXT_FILE* file = nullptr; // the open log, or none
    INT_S16 write_count = 0;   // messages in the current log
    INT_S16 rolling_limit = 100;

    // Registry of every set-up channel, in set-up order (a channel's number is its index). The
    // registry does not own the channels.
    static DEBUG_STREAM** streams;
    static INT_S16 streams_sz;

    // An empty channel outside the registry; setup makes it ready.
    DEBUG_STREAM();
    // The same followed by setup.
    DEBUG_STREAM(const char* stream_name, INT_U16 initial_flags, INT_U8 load_configuration);
    // Saves the configuration when asked to, leaves the registry, closes the log.
    ~DEBUG_STREAM();
    DEBUG_STREAM(const DEBUG_STREAM&) = delete;
    DEBUG_STREAM& operator=(const DEBUG_STREAM&) = delete;

    // Registers the channel, names it ("Debug Stream %p" for a null or empty name), sets the
    // flags and the default log name and loads the configuration when asked.
    void setup(const char* stream_name, INT_U16 initial_flags, INT_U8 load_configuration);
    // Reads "<name>_release.cfg" from "$USERPREFS/debug"; without one the channel is off.
    void load_config();
    // Writes the flags, the log name and the rolling limit to "<name>_release.cfg".
    void save_config();
    // Writes one message to every output the flags turn on.
    void write_to_stream(const char* source_file, INT_S32 line, const char* message,
                         INT_U8 add_newline);
    // Formats (at most 2047 characters) and writes without location or newline.
    void printf(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;

    // The first registered channel of exactly that name, or null.
    static DEBUG_STREAM* find_stream(const char* stream_name);

private:
    void set_default_filename();
    void write_to_log(const char* prefix, const char* message, INT_U8 add_newline);
    void close_log();
};

// The library's own channels: "VELK Platform" (settings-file and file-layer errors) and
// "VELK Modules".
extern DEBUG_STREAM platform_debug_stream;
extern DEBUG_STREAM modules_debug_stream;

#endif
