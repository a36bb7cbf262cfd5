// DEBUG_STREAM: tracing channels configured per channel from "$USERPREFS/debug".
#include "debug_stream.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "config_file.h"
#include "folder.h"
#include "host_data_file.h"
#include "http.h"
#include "input.h"
#include "os_services.h"
#include "text_file.h"
#include "text_utils.h"
#include "translation.h"
#include "velk_error.h"

DEBUG_STREAM** DEBUG_STREAM::streams = nullptr;
INT_S16 DEBUG_STREAM::streams_sz = 0;

// Every channel of the library lives here, so that each program lists and switches on all of
// them whatever parts of the library it links; their order gives the channel numbers.
DEBUG_STREAM platform_debug_stream("VELK Platform", 0, 1);
DEBUG_STREAM modules_debug_stream("VELK Modules", 0, 1);
DEBUG_STREAM debug("Translation Debug", 0, 1);
// The image layer's channel (declared in image.h, a floor above); the font renderer writes its
// failures here too.
DEBUG_STREAM img_debug("Image Class Debug", 0, 1);
DEBUG_STREAM mac_event_loop_debug("Mac Event Loop Debug", 0, 1);
DEBUG_STREAM http_req_trace("HTTP Request Trace", 0, 1);
DEBUG_STREAM default_path_trace("Default Path Trace", 0, 1);

// Channels that write make this folder, and the preferences folder above it, when missing.
static const char debug_folder_path[] = "$USERPREFS/debug";

// The keys of the configuration file with their bits, in the order they are saved.
static const struct
{
    const char* key;
    INT_U16 bit;
} flag_keys[] = {
    {"write_to_console", DEBUG_WRITE_TO_CONSOLE},
    {"write_to_popup_dialog", DEBUG_WRITE_TO_POPUP_DIALOG},
    {"write_to_file", DEBUG_WRITE_TO_FILE},
    {"truncate_file_on_first_write", DEBUG_TRUNCATE_FILE_ON_FIRST_WRITE},
    {"keep_file_open", DEBUG_KEEP_FILE_OPEN},
    {"write_file_header", DEBUG_WRITE_FILE_HEADER},
    {"write_stream_name", DEBUG_WRITE_STREAM_NAME},
    {"write_code_location", DEBUG_WRITE_CODE_LOCATION},
    {"trigger_breakpoint", DEBUG_TRIGGER_BREAKPOINT},
    {"file_rolling_backup", DEBUG_FILE_ROLLING_BACKUP},
};

// "<name><suffix>" as one file name: a "/" in a channel name would reach into other folders.
static std::string file_name_for(const char* stream_name, const char* suffix)
{
    std::string name = std::string(stream_name) + suffix;
    for (char& c : name)
        if (c == '/')
            c = '_';
    return name;
}

static void append(char* buffer, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
static void append(char* buffer, size_t size, const char* format, ...)
{
    size_t used = std::strlen(buffer);
    if (used + 1 >= size)
        return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer + used, size - used, format, args);
    va_end(args);
}

// Tracing never changes the soft error a caller is about to read: the settings and file
// operations below set and clear it, so it is put back as it was.
class SOFT_ERROR_KEEPER
{
public:
    SOFT_ERROR_KEEPER() : code(current_error_code)
    {
        std::memcpy(arg, current_arg_string, sizeof arg);
    }
    ~SOFT_ERROR_KEEPER() { set_error_code(code, arg); }

private:
    INT_U16 code;
    char arg[sizeof current_arg_string];
};

static const char* date_now()
{
    return get_inet_date_string(static_cast<INT_S64>(std::time(nullptr)));
}

// ---- construction ----

DEBUG_STREAM::DEBUG_STREAM()
{
    name[0] = 0;
    filename[0] = 0;
}

DEBUG_STREAM::DEBUG_STREAM(const char* stream_name, INT_U16 initial_flags,
                           INT_U8 load_configuration)
    : DEBUG_STREAM()
{
    setup(stream_name, initial_flags, load_configuration);
}

DEBUG_STREAM::~DEBUG_STREAM()
{
    if (flags & DEBUG_SAVE_CONFIG_ON_DESTROY)
        save_config();
    for (INT_S16 i = 0; i < streams_sz; ++i)
    {
        if (streams[i] != this)
            continue;
        std::memmove(streams + i, streams + i + 1, sizeof(DEBUG_STREAM*) * (streams_sz - i - 1));
        if (--streams_sz == 0)
        {
            std::free(streams);
            streams = nullptr;
        }
        break;
    }
    close_log();
    flags = 0; // a channel traced to during program exit, after its end, stays silent
}

void DEBUG_STREAM::setup(const char* stream_name, INT_U16 initial_flags, INT_U8 load_configuration)
{
    DEBUG_STREAM** grown = nullptr;
    if (streams_sz < 0x7FFF)
        grown = static_cast<DEBUG_STREAM**>(
            std::realloc(streams, sizeof(DEBUG_STREAM*) * (streams_sz + 1)));
    if (grown)
    {
        streams = grown;
        streams[streams_sz++] = this;
    }
    if (stream_name && *stream_name)
    {
        std::snprintf(name, sizeof name, "%s", stream_name);
    }
    else
    {
        std::snprintf(name, sizeof name, "Debug Stream %p", static_cast<void*>(this));
    }
    flags = initial_flags;
    set_default_filename();
    rolling_limit = 100;
    if (load_configuration)
        load_config();
    first_write = 1;
    file = nullptr;
}

void DEBUG_STREAM::set_default_filename()
{
    std::snprintf(filename, sizeof filename, "%s", file_name_for(name, ".txt").c_str());
}

DEBUG_STREAM* DEBUG_STREAM::find_stream(const char* stream_name)
{
    if (!stream_name)
        return nullptr;
    for (INT_S16 i = 0; i < streams_sz; ++i)
        if (std::strcmp(streams[i]->name, stream_name) == 0)
            return streams[i];
    return nullptr;
}

// ---- configuration ----

void DEBUG_STREAM::load_config()
{
    SOFT_ERROR_KEEPER keep;
    flags = 0;
    set_default_filename();
    FOLDER folder;
    if (!folder.set(debug_folder_path, 0))
        return;
    CONFIG_FILE config(file_name_for(name, "_release.cfg").c_str(), 1);
    if (!config.exists(folder))
        return;
    char text[CONFIG_FILE::VALUE_SZ];
    // The log name is taken only as a plain name inside the debug folder.
    if (config.read(folder, "filename", text) && FOLDER::is_plain_name(text) &&
        std::strlen(text) < sizeof filename)
        std::strcpy(filename, text);
    INT_U32 value = 0;
    if (config.read(folder, "disabled", value, 0) && value)
        return;
    for (const auto& entry : flag_keys)
    {
        if (entry.bit == DEBUG_TRIGGER_BREAKPOINT)
            continue; // saved, never loaded
        value = 0;
        if (config.read(folder, entry.key, value, 0) && (value & 0xFF))
            flags |= entry.bit;
    }
    value = 0;
    if (config.read(folder, "file_rolling_limit", value, 0))
        rolling_limit = static_cast<INT_S16>(value & 0xFFFF);
    else
        rolling_limit = 100;
}

void DEBUG_STREAM::save_config()
{
    SOFT_ERROR_KEEPER keep;
    FOLDER folder;
    if (!folder.set(debug_folder_path, 1, nullptr, 1))
        return;
    CONFIG_FILE config(file_name_for(name, "_release.cfg").c_str(), 1);
    config.write(folder, "filename", filename);
    config.write(folder, "disabled", static_cast<INT_U32>(flags == 0), 0);
    for (const auto& entry : flag_keys)
        config.write(folder, entry.key, static_cast<INT_U32>((flags & entry.bit) != 0), 0);
    config.write(folder, "file_rolling_limit",
                 static_cast<INT_U32>(static_cast<INT_S32>(rolling_limit)), 0);
}

// ---- writing ----

void DEBUG_STREAM::close_log()
{
    if (file)
        FOLDER::close(file);
}

void DEBUG_STREAM::write_to_log(const char* prefix, const char* message, INT_U8 add_newline)
{
    SOFT_ERROR_KEEPER keep;
    FOLDER folder;
    if (!folder.set(debug_folder_path, 1, nullptr, 1) || !FOLDER::is_plain_name(filename))
        return;
    if ((flags & DEBUG_FILE_ROLLING_BACKUP) && write_count >= rolling_limit)
    {
        close_log();
        std::string backup = std::string(filename) + ".bak";
        folder.remove(backup.c_str());
        folder.move(filename, folder, backup.c_str());
        write_count = 0;
    }
    if (!file)
    {
        bool truncate = first_write && (flags & DEBUG_TRUNCATE_FILE_ON_FIRST_WRITE);
        // The log is never opened through a symbolic link: a link planted in the debug folder
        // must not redirect the writes to another file.
        std::string path = folder.get_platform_specfic_full_path(filename);
        FILE* stdio_file = host_open_file_nofollow(path.c_str(), truncate ? "wb" : "a+b");
        if (!stdio_file)
            return;
        TEXT_FILE* log = new TEXT_FILE();
        if (!log->open_stream(stdio_file, truncate ? FILE_MODE_WRITE : FILE_MODE_READ_WRITE, 0,
                              folder, filename))
        {
            delete log;
            return;
        }
        file = log;
    }
    if (first_write && (flags & DEBUG_WRITE_FILE_HEADER))
    {
        *file << "======================================\n";
        *file << "> Debug stream: ";
        *file << name;
        *file << "\n";
        *file << "> Written: ";
        *file << date_now();
        *file << "\n\n";
    }
    *file << prefix;
    *file << message;
    if (add_newline)
        *file << "\n";
    ++write_count;
    if (!(flags & DEBUG_KEEP_FILE_OPEN))
        close_log();
    first_write = 0;
}

void DEBUG_STREAM::write_to_stream(const char* source_file, INT_S32 line, const char* message,
                                   INT_U8 add_newline)
{
    if (!message)
        message = "";
    char prefix[MESSAGE_SZ] = "";
    if (flags & DEBUG_WRITE_STREAM_NAME)
        append(prefix, sizeof prefix, "<%s>: ", name);
    size_t name_part = std::strlen(prefix);
    if (flags & DEBUG_WRITE_DATE)
        append(prefix, sizeof prefix, "%s ", date_now());
    if ((flags & DEBUG_WRITE_CODE_LOCATION) && source_file)
        append(prefix, sizeof prefix, "(%s,%d) ", source_file, static_cast<int>(line));

    if (flags & DEBUG_WRITE_TO_CONSOLE)
    {
        write_to_console(prefix);
        write_to_console(message);
        if (add_newline)
            write_to_console("\n");
    }
    if (flags & DEBUG_WRITE_TO_FILE)
        write_to_log(prefix, message, add_newline);
    if (flags & DEBUG_WRITE_TO_POPUP_DIALOG)
    {
        append(prefix, sizeof prefix, "%s", message);
        display_popup_dialog(name, prefix + name_part);
    }
}

void DEBUG_STREAM::printf(const char* format, ...)
{
    if (!format)
        return;
    char buffer[MESSAGE_SZ];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    write_to_stream(nullptr, 0, buffer, 0);
}
