// The process entry: start-up, the frame loop around the hooks, the quit
// decision during the pump, teardown order and the exits.
#include "test_env.h"

#include "folder.h"
#include "font.h"
#include "host_system.h"
#include "input.h"
#include "os_services.h"
#include "velk_error.h"
#include "velk_main.h"
#include "window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

// This program stands in for an application, so it has a settings record.
VELK_APP_SETTINGS velk_app_settings = {"Entry Test 1.0",
                                       0,
                                       nullptr,
                                       1000,
                                       nullptr,
                                       0,
                                       1,
                                       30,
                                       1,
                                       100,
                                       0,
                                       0,
                                       0,
                                       0,
                                       0,
                                       2,
                                       200,
                                       250,
                                       6,
                                       0,
                                       32};

namespace {

// What the hooks saw, in order.
std::vector<std::string> calls;
int frames = 0;
int stop_after = 1; // the frame hook answers 0 on this frame
void (*on_frame)(int frame) = nullptr;
std::vector<std::string> args;

void construct(INT_S16 argc, char** argv)
{
    calls.push_back("construct");
    args.assign(argv, argv + argc);
}

INT_U8 frame()
{
    ++frames;
    calls.push_back("frame");
    if (on_frame)
        on_frame(frames);
    return frames < stop_after;
}

void destruct()
{
    calls.push_back("destruct");
}
void pm_shutdown()
{
    calls.push_back("pm_destructor");
}

void push_quit()
{
    SDL_Event e = {};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

bool exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

class Entry : public ::testing::Test
{
protected:
    const VELK_APP_HOOKS hooks = {construct, frame, destruct};
    void SetUp() override
    {
        preload_fonts = 0;
        calls.clear();
        args.clear();
        frames = 0;
        stop_after = 1;
        on_frame = nullptr;
        pm_destructor = nullptr;
        set_window_close_handler(nullptr);
        velk_exit_status = 0;
        velk_app_settings.exit_msg = 0;
        process_os_events(); // starts the event queue, so quit events can be pushed
    }
    int run(std::vector<std::string> argv = {"prog"})
    {
        std::vector<char*> v = velk_test::c_strings(argv);
        return velk_run((int)argv.size(), v.data(), hooks);
    }
};

TEST_F(Entry, FrameHookEndingAtOnceSkipsThePumpAndTearsDownInOrder)
{
    pm_destructor = pm_shutdown;
    // The pump clears this flag at its end; it stays raised when no pump ran.
    on_frame = [](int) { events_something_done = 1; };
    EXPECT_EQ(run({"prog", "-a", "x"}), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"construct", "frame", "pm_destructor", "destruct"}));
    EXPECT_EQ(args, (std::vector<std::string>{"prog", "-a", "x"}));
    EXPECT_EQ(events_something_done, 1);
    EXPECT_EQ(window_aborted, 1);
    events_something_done = 0;
}

TEST_F(Entry, QuitAcceptedDuringThePumpGivesExactlyOneMoreFrame)
{
    stop_after = 100;
    set_window_close_handler(wch_exit_on_any_window_close);
    on_frame = [](int n) {
        if (n == 1)
            push_quit();
    };
    run();
    EXPECT_EQ(frames, 2);
}

TEST_F(Entry, TheQuitFlagTakesTheHandlersLatestAnswer)
{
    stop_after = 3;
    // Accepts the first request of the pump and refuses the second.
    static int asked;
    asked = 0;
    set_window_close_handler([](INT_S16) -> INT_U8 { return ++asked == 1; });
    on_frame = [](int n) {
        if (n == 1)
        {
            push_quit();
            push_quit();
        }
    };
    run();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(frames, 3);
}

TEST_F(Entry, QuitWithoutAHandlerKeepsRunning)
{
    stop_after = 3;
    on_frame = [](int n) {
        if (n == 1)
            push_quit();
    };
    run();
    EXPECT_EQ(frames, 3);
}

TEST_F(Entry, InterruptEndsTheLoopWithoutAskingAndStillTearsDown)
{
    stop_after = 100;
    // The close handler would refuse; a signal does not ask it.
    set_window_close_handler([](INT_S16) -> INT_U8 { return 0; });
    on_frame = [](int n) {
        if (n == 2)
            raise(SIGINT);
    };
    // Interrupted is failed: the shell's status for the signal.
    EXPECT_EQ(run(), 128 + SIGINT);
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(calls.back(), "destruct");
    signal(SIGINT, SIG_DFL);
}

TEST_F(Entry, TeardownClosesTheWindowAndRemovesTheTemporaryFolder)
{
    static std::string temp;
    on_frame = [](int) {
        ASSERT_TRUE(open_window("Entry", 40, 30, 0, 0));
        FOLDER t("$TEMP", 1);
        temp = FOLDER::temp_path;
    };
    velk_exit_status = 3;
    EXPECT_EQ(run(), 3);
    ASSERT_FALSE(temp.empty());
    EXPECT_FALSE(exists(temp));
    EXPECT_STREQ(FOLDER::temp_path, "");
    EXPECT_FALSE(is_window_open(0));
}

TEST_F(Entry, CreditsNoteAtExitIsCutTo254)
{
    velk_app_settings.exit_msg = 1;
    static std::string long_name;
    long_name = "App " + std::string(400, 'n');
    const char* saved = velk_app_settings.app_name;
    velk_app_settings.app_name = long_name.c_str();
    ::testing::internal::CaptureStderr();
    run();
    std::string out = ::testing::internal::GetCapturedStderr();
    velk_app_settings.app_name = saved;
    const std::string title = "V.E.L.K. Development Libraries: ";
    ASSERT_EQ(out.compare(0, title.size(), title), 0) << out;
    EXPECT_EQ(out.size(), title.size() + 254 + 1);
}

// Each exit road leaves no temporary folder behind and a status that tells
// success from failure.
class EntryDeathTest : public Entry
{
protected:
    static std::string tmp_dir() { return std::string(getenv("TMPDIR")); }
    static size_t entries(const std::string& dir)
    {
        std::vector<std::string> names;
        DIR* d = opendir(dir.c_str());
        size_t n = 0;
        if (!d)
            return 0;
        while (dirent* e = readdir(d))
        {
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                ++n;
        }
        closedir(d);
        return n;
    }
};

TEST_F(EntryDeathTest, ExitsRemoveTheTemporaryFolder)
{
    size_t before = entries(tmp_dir());
    EXPECT_EXIT(
        {
            FOLDER t("$TEMP", 1);
            exit_app("bye");
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(entries(tmp_dir()), before);
    EXPECT_EXIT(
        {
            FOLDER t("$TEMP", 1);
            display_error(ERROR_FONT_LOAD, nullptr);
        },
        ::testing::ExitedWithCode(1), "ERROR: 0022:");
    EXPECT_EQ(entries(tmp_dir()), before);
    EXPECT_EXIT(exit_app_status(nullptr, 0), ::testing::ExitedWithCode(0), "");
}

// Exit handlers run only when the switch asks for the ordinary exit; a leak checker works
// from one, so a test of a whole run turns it on.
std::string exit_marker;
void mark_exit_handler_ran()
{
    if (FILE* f = fopen(exit_marker.c_str(), "w"))
        fclose(f);
}

TEST_F(EntryDeathTest, OrdinaryExitSwitchRunsTheExitHandlers)
{
    // The child is a fork, so it writes into this process's scratch folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    for (bool ordinary : {false, true})
    {
        exit_marker =
            velk_test::make_scratch_subdir(ordinary ? "ordinary-exit" : "immediate-exit") + "/ran";
        EXPECT_EXIT(
            {
                std::atexit(mark_exit_handler_ran);
                host_set_ordinary_exit(ordinary);
                exit_app_status(nullptr, 3);
            },
            ::testing::ExitedWithCode(3), "");
        struct stat info;
        EXPECT_EQ(stat(exit_marker.c_str(), &info) == 0, ordinary) << ordinary;
    }
}

} // namespace
