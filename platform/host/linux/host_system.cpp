// Linux half of the system services: the monotonic clock (and the fake clock
// of tests), popups through SDL or standard error, the SDL clipboard,
// launching through posix_spawnp, the XDG desktop and menu folders, and the allocator's
// thresholds.
#include "host_system.h"
#include "host_files.h"
#include "host_video.h"

#include <SDL.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <malloc.h>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <spawn.h>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

// ---- Clock -------------------------------------------------------------------

// Both clocks start here, so that timers see a large value from the first frame
// and a 32-bit reading does not wrap for weeks.
static const INT_U64 CLOCK_START_MS = 1000000000ULL;

static bool fake_clock_on = false;
static INT_U64 fake_clock_ms = CLOCK_START_MS;

static INT_U64 monotonic_ms()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (INT_U64)ts.tv_sec * 1000ULL + (INT_U64)ts.tv_nsec / 1000000ULL;
}

INT_U64 host_get_ms_count()
{
    if (fake_clock_on)
        return fake_clock_ms;
    static const INT_U64 first = monotonic_ms();
    return CLOCK_START_MS + (monotonic_ms() - first);
}

void host_write_timing_line(const char* fd_variable, const char* what)
{
    const char* value = fd_variable ? getenv(fd_variable) : nullptr;
    char* end = nullptr;
    const long fd = value && *value ? strtol(value, &end, 10) : -1;
    if (fd < 0 || fd > 0x7FFFFFFF || !end || *end)
        return;
    timespec now, cpu;
    clock_gettime(CLOCK_MONOTONIC, &now);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    char line[160];
    const int length = snprintf(line, sizeof(line), "%s %.3f %.3f\n", what ? what : "",
                                double(now.tv_sec) * 1e3 + double(now.tv_nsec) * 1e-6,
                                double(cpu.tv_sec) * 1e3 + double(cpu.tv_nsec) * 1e-6);
    if (length > 0 && size_t(length) < sizeof(line) && write(int(fd), line, size_t(length)) < 0)
        return; // a watcher that went away is no concern of the run
}

void host_sleep_ms(INT_U64 ms)
{
    if (fake_clock_on)
    {
        fake_clock_ms += ms;
        return;
    }
    timespec ts;
    ts.tv_sec = (time_t)(ms / 1000);
    ts.tv_nsec = (long)(ms % 1000) * 1000000L;
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR)
    {
    }
}

void host_use_fake_clock(INT_U8 on)
{
    fake_clock_on = on != 0;
}
INT_U8 host_is_fake_clock()
{
    return fake_clock_on ? 1 : 0;
}
void host_set_fake_clock(INT_U64 ms)
{
    fake_clock_ms = ms;
}
void host_advance_fake_clock(INT_U64 ms)
{
    fake_clock_ms += ms;
}

void host_local_time_text(INT_S64 when, char* out, size_t out_sz)
{
    if (!out || out_sz == 0)
        return;
    char text[64];
    const time_t seconds = static_cast<time_t>(when);
    if (!ctime_r(&seconds, text))
        text[0] = 0;
    text[std::strcspn(text, "\n")] = 0;
    std::snprintf(out, out_sz, "%s", text);
}

// ---- Popups and console --------------------------------------------------------

// ---- Termination signals -------------------------------------------------------

static volatile sig_atomic_t termination_signal = 0;

static void on_termination_signal(int signal_number)
{
    if (termination_signal)
    {
        // Asked twice: end now, the way the signal would have without us.
        signal(signal_number, SIG_DFL);
        raise(signal_number);
        return;
    }
    termination_signal = signal_number;
}

void host_set_memory_thresholds()
{
    // Without these the allocator maps every block above 128 KiB on its own and unmaps it when
    // freed (and gives back a freed heap top above 128 KiB), so that each such block (a package's
    // buffers, an image file's bytes) costs its page faults again. Up to 4 MiB a block comes from
    // the heap; 8 MiB freed at the top stay for the next; the heap grows 1 MiB beyond what it
    // needs. Larger blocks (a big packed file read whole) are still mapped and given back whole.
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 8 * 1024 * 1024);
    mallopt(M_TOP_PAD, 1024 * 1024);
}

void* host_allocate_pixels(size_t bytes, bool cleared)
{
    const size_t large_page = (size_t)2 << 20;
    if (bytes < large_page / 4)
        return cleared ? calloc(bytes, 1) : malloc(bytes);
    const size_t rounded = (bytes + large_page - 1) / large_page * large_page;
    void* block = aligned_alloc(large_page, rounded);
    if (block == nullptr)
        return nullptr;
    // Only a wish: without large pages (switched off, or none free) the block is as any other.
    madvise(block, rounded, MADV_HUGEPAGE);
    if (cleared)
        memset(block, 0, bytes);
    return block;
}

void host_free_pixels(void* block)
{
    free(block);
}

void host_catch_termination_signals()
{
    termination_signal = 0;
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = on_termination_signal;
    sigemptyset(&action.sa_mask);
    const int signals[] = {SIGINT, SIGTERM, SIGHUP};
    for (int s : signals)
        sigaction(s, &action, nullptr);
}

INT_U8 host_termination_requested()
{
    return termination_signal != 0;
}

INT_S32 host_termination_signal()
{
    return termination_signal;
}

static bool popups_to_console = false;

void host_set_popups_to_console(INT_U8 on)
{
    popups_to_console = on != 0;
}

static bool env_is(const char* name, const char* value)
{
    const char* v = getenv(name);
    return v && strcmp(v, value) == 0;
}

INT_U8 host_has_display()
{
    if (env_is("VELK_HEADLESS", "1") || env_is("SDL_VIDEODRIVER", "dummy"))
        return 0;
    return host_video_start() ? 1 : 0;
}

INT_U8 host_popups_to_console()
{
    if (popups_to_console)
        return 1;
    return host_has_display() ? 0 : 1;
}

// SDL shows its box in a child process (its own X11 box, or zenity) and waits for that child
// without looking at anything else, so a stop request would wait until the user answers. The
// box is therefore shown from a thread of its own while this thread watches for a stop; a child
// made while a box is on its way dies with the process (the thread that waits for it), and takes
// the ordinary action of the stop signals, so that no box outlives the installer.
static std::atomic<bool> box_on_its_way{false};
static pid_t box_parent = 0;

static void prepare_box_child()
{
    if (!box_on_its_way.load())
        return;
    // Only what is safe in a child of a process with threads.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != box_parent)
        _exit(1); // the installer ended before the line above took effect
    const int signals[] = {SIGINT, SIGTERM, SIGHUP};
    for (int s : signals)
        signal(s, SIG_DFL);
}

struct MESSAGE_BOX_WAIT
{
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
    int result = 1;
};

INT_S32 host_show_message_box(const char* title_utf8, const char* text_utf8)
{
    // A box opened after a stop request would only hold the end up.
    if (host_termination_requested())
        return 1;
    static std::once_flag registered;
    std::call_once(registered, [] { pthread_atfork(nullptr, nullptr, prepare_box_child); });
    box_parent = getpid();
    auto wait = std::make_shared<MESSAGE_BOX_WAIT>();
    box_on_its_way = true;
    std::thread shower([wait, title = std::string(title_utf8 ? title_utf8 : ""),
                        text = std::string(text_utf8 ? text_utf8 : ""),
                        parent = host_get_sdl_window()] {
        const int result = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(),
                                                    text.c_str(), parent) == 0
                               ? 0
                               : 1;
        std::lock_guard<std::mutex> lock(wait->mutex);
        wait->result = result;
        wait->done = true;
        wait->answered.notify_all();
    });
    std::unique_lock<std::mutex> lock(wait->mutex);
    while (!wait->done && !host_termination_requested())
        wait->answered.wait_for(lock, std::chrono::milliseconds(50));
    const bool done = wait->done;
    const int result = wait->result;
    lock.unlock();
    box_on_its_way = false;
    if (!done)
    {
        // Stopped while the box waits: the thread stays in SDL's wait until the process ends,
        // and the box with it. Said as "not shown", so that the text goes to standard error.
        shower.detach();
        return 1;
    }
    shower.join();
    return result;
}

void host_write_error_line(const char* text)
{
    fputs(text, stderr);
    fputc('\n', stderr);
    fflush(stderr);
}

void host_write_stdout(const char* text)
{
    fputs(text, stdout);
    fflush(stdout);
}

// ---- Clipboard -----------------------------------------------------------------

INT_U8 host_clipboard_has_text()
{
    if (!host_video_start())
        return 0;
    return SDL_HasClipboardText() ? 1 : 0;
}

char* host_clipboard_get_text()
{
    if (!host_video_start() || !SDL_HasClipboardText())
        return nullptr;
    char* text = SDL_GetClipboardText();
    if (text && !*text)
    {
        SDL_free(text);
        return nullptr;
    }
    return text;
}

void host_free_text(char* text)
{
    if (text)
        SDL_free(text);
}

INT_S32 host_clipboard_set_text(const char* text_utf8)
{
    if (!host_video_start())
        return 1;
    return SDL_SetClipboardText(text_utf8) == 0 ? 0 : 1;
}

// ---- Launching -----------------------------------------------------------------

// Children are not waited for; the finished ones are reaped at the next launch
// so they do not linger as zombies.
static pid_t launched[16];
static int launched_count = 0;

static void reap_finished_children()
{
    int kept = 0;
    for (int i = 0; i < launched_count; ++i)
    {
        if (waitpid(launched[i], nullptr, WNOHANG) == 0)
            launched[kept++] = launched[i];
    }
    launched_count = kept;
}

static INT_S32 spawn(const char* file, char* const argv[])
{
    reap_finished_children();
    pid_t pid;
    int rc = posix_spawnp(&pid, file, nullptr, nullptr, argv, environ);
    if (rc != 0)
        return rc;
    if (launched_count < (int)(sizeof launched / sizeof launched[0]))
        launched[launched_count++] = pid;
    return 0;
}

INT_S32 host_open_with_default(const char* url_or_path)
{
    // xdg-open takes a leading "-" as an option of its own.
    if (!url_or_path || !*url_or_path || url_or_path[0] == '-')
        return EINVAL;
    char opener[] = "xdg-open";
    char* argv[] = {opener, const_cast<char*>(url_or_path), nullptr};
    return spawn(opener, argv);
}

INT_S32 host_launch_program(const char* path, char* const argv[])
{
    if (!path || !*path)
        return EINVAL;
    return spawn(path, argv);
}

// ---- Desktop and menu folders --------------------------------------------------

static bool copy_out(const std::string& s, char* buffer, size_t size)
{
    if (s.empty() || s.size() >= size)
        return false;
    memcpy(buffer, s.c_str(), s.size() + 1);
    return true;
}

// The value of XDG_DESKTOP_DIR in user-dirs.dirs: a quoted path, absolute or
// "$HOME/...". Empty when the file or the line is missing or malformed.
static std::string desktop_dir_from_user_dirs(const std::string& home)
{
    const char* config = host_get_env("XDG_CONFIG_HOME");
    std::string file =
        (config && config[0] == '/' ? std::string(config) : home + "/.config") + "/user-dirs.dirs";
    FILE* f = fopen(file.c_str(), "r");
    if (!f)
        return std::string();
    std::string result;
    char line[4096];
    while (fgets(line, sizeof line, f))
    {
        const char* p = line;
        while (*p == ' ' || *p == '\t')
            ++p;
        static const char key[] = "XDG_DESKTOP_DIR=\"";
        if (strncmp(p, key, sizeof key - 1) != 0)
            continue;
        p += sizeof key - 1;
        const char* end = strchr(p, '"');
        if (!end)
            break;
        std::string value(p, end);
        if (value.compare(0, 6, "$HOME/") == 0)
            result = home + value.substr(5);
        else if (value == "$HOME")
            result = home;
        else if (!value.empty() && value[0] == '/')
            result = value;
        break;
    }
    fclose(f);
    return result;
}

bool host_get_desktop_dir(char* buffer, size_t size)
{
    const char* env = host_get_env("XDG_DESKTOP_DIR");
    if (env && env[0] == '/')
        return copy_out(env, buffer, size);
    std::string home;
    if (!host_home_folder(home))
        return false;
    std::string dir = desktop_dir_from_user_dirs(home);
    if (dir.empty())
        dir = home + "/Desktop";
    return copy_out(dir, buffer, size);
}

bool host_get_menu_dir(char* buffer, size_t size)
{
    const char* data = host_get_env("XDG_DATA_HOME");
    std::string dir;
    if (data && data[0] == '/')
    {
        dir = data;
    }
    else
    {
        std::string home;
        if (!host_home_folder(home))
            return false;
        dir = home + "/.local/share";
    }
    return copy_out(dir + "/applications", buffer, size);
}

bool host_is_plain_file_name(const char* name)
{
    if (!name || !*name || strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
        return false;
    return strchr(name, '/') == nullptr;
}

bool host_is_contained_path(const char* path)
{
    if (!path || !*path)
        return false;
    for (const char* p = path;;)
    {
        size_t len = strcspn(p, "/");
        if (len == 0 || (len == 1 && p[0] == '.') || (len == 2 && p[0] == '.' && p[1] == '.'))
            return false;
        p += len;
        if (!*p)
            return true;
        ++p;
    }
}

static bool make_dirs(const std::string& dir)
{
    for (size_t i = 1; i <= dir.size(); ++i)
    {
        if (i == dir.size() || dir[i] == '/')
        {
            std::string part = dir.substr(0, i);
            if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
                return false;
        }
    }
    struct stat st;
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

INT_S32 host_make_symlink(const char* dir, const char* name, const char* target)
{
    if (!dir || !target || !host_is_plain_file_name(name))
        return EINVAL;
    std::string path = std::string(dir) + "/" + name;
    if (symlink(target, path.c_str()) == 0)
        return 0;
    if (errno != EEXIST)
        return errno;
    // An earlier link of the same name (a reinstallation) is replaced in one step: the new
    // link is made under a fresh name beside it and renamed over it. Anything that is not a
    // link is left alone.
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return EEXIST;
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        char suffix[32];
        snprintf(suffix, sizeof suffix, ".link-%08x", (unsigned)rand());
        std::string temp = path + suffix;
        if (symlink(target, temp.c_str()) != 0)
        {
            if (errno == EEXIST)
                continue;
            return errno;
        }
        if (rename(temp.c_str(), path.c_str()) == 0)
            return 0;
        int error = errno;
        unlink(temp.c_str());
        return error;
    }
    return EEXIST;
}

INT_S32 host_write_small_file(const char* dir, const char* name, const char* bytes, size_t length,
                              INT_U32 mode, INT_U8 create_dir)
{
    if (!dir || !host_is_plain_file_name(name))
        return EINVAL;
    if (create_dir && !make_dirs(dir))
        return errno ? errno : EIO;
    std::string path = std::string(dir) + "/" + name;
    // Something other than a file under the name (a planted link, a folder) is left alone and
    // reported: it is never written through nor silently replaced.
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return S_ISLNK(st.st_mode) ? ELOOP : EISDIR;
    // The bytes go to a fresh name beside the file and replace it only when all are written, so a
    // full disk leaves an earlier file as it was.
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt)
    {
        char suffix[32];
        snprintf(suffix, sizeof suffix, ".new-%08x", (unsigned)rand());
        temp = path + suffix;
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, (mode_t)mode);
        if (fd < 0 && errno != EEXIST)
            return errno;
    }
    if (fd < 0)
        return EEXIST;
    size_t done = 0;
    int error = 0;
    while (done < length && !error)
    {
        ssize_t n = write(fd, bytes + done, length - done);
        if (n < 0)
        {
            if (errno != EINTR)
                error = errno;
            continue;
        }
        done += (size_t)n;
    }
    if (close(fd) != 0 && !error)
        error = errno;
    if (!error && rename(temp.c_str(), path.c_str()) != 0)
        error = errno;
    if (error)
        unlink(temp.c_str());
    return error;
}

INT_S32 host_remove_named_entry(const char* dir, const char* name)
{
    if (!dir || !host_is_plain_file_name(name))
        return EINVAL;
    std::string path = std::string(dir) + "/" + name;
    return unlink(path.c_str()) == 0 ? 0 : errno;
}

// ---- Process end -------------------------------------------------------------------

static bool ordinary_exit = false;

void host_set_ordinary_exit(bool on)
{
    ordinary_exit = on;
}

void host_exit(int status)
{
    // Every open output stream (logs included) is flushed; static destructors do
    // not run, since the program may be ending from a half-built state.
    fflush(nullptr);
    if (ordinary_exit)
        std::exit(status);
    _exit(status);
}
