// The demo installer in a real X server, driven as a keyboard-only user: Xvfb is started here,
// the real executable runs with SDL's X11 driver, and only synthesized X key events (XTest,
// through xdotool) take it from the language page to the finish. Then the installed files are
// checked. Failed, saying why, where Xvfb, xdotool or xwd is missing or no X server starts.
#include "small_disk.h"
#include "x11_session.h"

#include <filesystem>

namespace {

using namespace x11_test;

TEST(INSTALLER_X11, KeyboardOnlyInstallationFromStartToFinish)
{
    INSTALLER_IN_X run;
    run.start("x11");
    if (IsSkipped() || HasFatalFailure())
        return;
    X11_SESSION& x = run.x;
    XWD_PICTURE untouched, marked;
    ASSERT_TRUE(untouched.read(x.settle(12000))) << "the window's picture could not be read";

    // The page starts with the focus on the first language, unmarked while no key was pressed.
    // Tab and Shift+Tab bring the focus back there, now with its mark: a frame in the button's
    // white text colour, and nothing else on the page changes.
    for (const char* step : {"Tab", "shift+Tab"})
        ASSERT_TRUE(x.key(step)) << "the wizard did not react to " << step;
    ASSERT_TRUE(marked.read(x.settle(12000)));
    ASSERT_EQ(marked.width, untouched.width);
    ASSERT_EQ(marked.height, untouched.height);
    const PICTURE_CHANGE mark = change_between(untouched, marked);
    ASSERT_GT(mark.count, 0) << "the focus is not drawn";
    const int frame_width = mark.x2 - mark.x1 + 1, frame_height = mark.y2 - mark.y1 + 1;
    EXPECT_LT(frame_width, marked.width / 3) << "more than the focal button changed";
    EXPECT_LT(frame_height, 60) << "more than the focal button changed";
    EXPECT_EQ(mark.count, 2 * (frame_width + frame_height) - 4) << "the mark is not a frame";
    for (int y = mark.y1; y <= mark.y2; ++y)
        for (int x = mark.x1; x <= mark.x2; ++x)
        {
            const size_t at = size_t(y) * size_t(marked.width) + size_t(x);
            if (marked.pixels[at] != untouched.pixels[at])
            {
                ASSERT_EQ(marked.pixels[at], 0xFFFFFFu) << "at " << x << ", " << y;
            }
        }

    // Shift+Tab from the first language reaches Quit; Return asks whether to quit, with the focus
    // on No, and Escape answers No. The focus starts again at the first language.
    for (const char* step : {"shift+Tab", "Return", "Escape"})
        ASSERT_TRUE(x.key(step)) << "the wizard did not react to " << step;
    // Language; the licence, whose text has the focus, so that Shift+Tab reaches Agree; release
    // notes; type.
    for (const char* step : {"Return", "shift+Tab", "Return", "Return", "Return"})
        ASSERT_TRUE(x.key(step)) << "the wizard did not react to " << step;
    // Options. Run as root, the first control is "Install for all users": untick it so that the
    // product goes into the scratch home, then back to Install.
    if (geteuid() == 0)
    {
        // Each key once only: a repeated one could leave the box ticked and install into /opt.
        ASSERT_TRUE(x.key_once("Tab"));
        ASSERT_TRUE(x.key_once("space"));
        ASSERT_TRUE(x.key_once("shift+Tab"));
    }
    ASSERT_TRUE(x.key("Return", 30000)) << "Install was not pressed";
    // The copy runs; Next, then Finish on the read-me page ends the program.
    x.settle(10000);
    ASSERT_TRUE(x.key("Return")) << "no read-me page";
    int status = 0;
    ASSERT_TRUE(run.press_to_end("Return", status))
        << "the installer did not end; the window: " << run.home << "/not-ended.xwd";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << run.text();

    const std::string installed = run.installed();
    std::string expected, got;
    ASSERT_TRUE(velk_test::read_file(std::string(VELK_SOURCE_DIR) + "/demo/product/bin/velk-demo",
                                     expected));
    ASSERT_TRUE(velk_test::read_file(installed + "/bin/velk-demo", got))
        << "nothing installed under " << installed;
    EXPECT_EQ(got, expected);
    std::string log;
    EXPECT_TRUE(velk_test::read_file(installed + "/install_log.txt", log));
}

// CPU time the process has used so far (user and system), in seconds; -1 when it is gone.
double cpu_seconds_of(pid_t pid)
{
    std::string stat;
    if (!velk_test::read_file("/proc/" + std::to_string(pid) + "/stat", stat))
        return -1;
    // The fields after the command's closing parenthesis: state is the 3rd, utime the 14th and
    // stime the 15th of the whole line.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::vector<std::string> fields;
    size_t at = close + 2;
    while (at < stat.size())
    {
        size_t end = stat.find(' ', at);
        if (end == std::string::npos)
            end = stat.size();
        fields.push_back(stat.substr(at, end - at));
        at = end + 1;
    }
    if (fields.size() < 13)
        return -1;
    return double(std::stoull(fields[11]) + std::stoull(fields[12])) / double(sysconf(_SC_CLK_TCK));
}

// The CPU time the process takes while it sits for five seconds, in seconds.
double cpu_while_waiting(pid_t pid)
{
    const double before = cpu_seconds_of(pid);
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const double after = cpu_seconds_of(pid);
    return before < 0 || after < 0 ? 99 : after - before;
}

// Every box the install engine can show, and the pages it returns to, wait for the user with the
// frame loop's idle wait: a copy error (a real full disk), the options page after its Back, a
// path error (a disk without inodes), the question whether to quit. Measured as the real
// installer's CPU time over five seconds each; a loop that does not wait takes a whole core, an
// idle one about a hundredth of that. The bound is generous for a loaded machine. The installer
// picks the X11 driver itself here, from DISPLAY.
TEST(INSTALLER_X11, EveryBoxWaitsForTheUserWithoutSpinning)
{
    // The per-user data folder is a small disk of its own, to be filled.
    const std::string share = velk_test::make_scratch_subdir("x11-idle-home/.local/share");
    velk_test::SMALL_DISK disk(share, "size=256k,nr_inodes=200");
    if (!disk.mounted)
        GTEST_SKIP() << disk.problem;

    INSTALLER_IN_X run;
    run.start("x11-idle", "");
    if (IsSkipped() || HasFatalFailure())
        return;
    X11_SESSION& x = run.x;
    const pid_t child = run.pid;
    ASSERT_TRUE(run.reach_options()) << run.text();
    x.settle(12000);

    // The disk fills up: Install meets a copy error.
    ASSERT_TRUE(disk.fill());
    ASSERT_TRUE(x.key("Return", 30000)) << "Install was not pressed";
    x.settle(12000);
    struct stat info;
    ASSERT_EQ(stat((share + "/velk-demo").c_str(), &info), 0) << "the installation did not start";
    EXPECT_LT(cpu_while_waiting(child), 0.5) << "the copy error box";

    // Escape presses Back, which returns to the options page.
    ASSERT_TRUE(x.key("Escape")) << "Escape in the copy error box";
    EXPECT_LT(cpu_while_waiting(child), 0.5) << "the options page after the copy error";

    // The disk has no inodes left either: the folder cannot be made.
    std::error_code error;
    std::filesystem::remove_all(share + "/velk-demo", error);
    ASSERT_TRUE(disk.fill(true));
    ASSERT_TRUE(x.key("Return", 30000)) << "Install was not pressed again";
    EXPECT_LT(cpu_while_waiting(child), 0.5) << "the path error box";
    ASSERT_TRUE(x.key("Escape")) << "Escape in the path error box";
    EXPECT_LT(cpu_while_waiting(child), 0.5) << "the options page after the path error";

    // Quit (Shift+Tab from Install passes Back), then the question: a box over the page, which
    // shows dimmed around it (a new page would show its title bar as it was).
    for (const char* step : {"shift+Tab", "shift+Tab"})
        ASSERT_TRUE(x.key(step)) << step;
    XWD_PICTURE page, question;
    ASSERT_TRUE(page.read(x.settle(12000)));
    ASSERT_TRUE(x.key("Return")) << "Quit was not pressed";
    ASSERT_TRUE(question.read(x.settle(12000)));
    ASSERT_EQ(question.width, page.width);
    ASSERT_EQ(question.height, page.height);
    int dimmed = 0;
    for (int at = 0; at < page.width * 20; ++at)
    {
        int off = 0;
        for (int shift : {0, 8, 16})
            off = std::max(off, std::abs(int(question.pixels[size_t(at)] >> shift & 0xFF) -
                                         int(page.pixels[size_t(at)] >> shift & 0xFF) / 2));
        dimmed += off <= 2;
    }
    ASSERT_GT(dimmed, page.width * 19) << "a new page instead of the question";
    EXPECT_LT(cpu_while_waiting(child), 0.5) << "the question whether to quit";
    ASSERT_TRUE(x.key("Escape")) << "the question did not answer";

    kill(child, SIGTERM);
    EXPECT_EQ(run.wait_for_end(20000), 128 + SIGTERM) << run.text();
}

} // namespace
