// The demo installer in a real X server, driven as a keyboard-only user: Xvfb is started here,
// the real executable runs with SDL's X11 driver, and only synthesized X key events (XTest,
// through xdotool) take it from the language page to the finish. Then the installed files are
// checked. Skipped, saying why, where Xvfb or xdotool is missing or no X server starts.
#include <gtest/gtest.h>

#include "test_env.h"
#include "x11_session.h"

namespace {

using namespace velk_x11;

TEST(INSTALLER_X11, KeyboardOnlyInstallationFromStartToFinish)
{
    DEMO_RUN run;
    std::string skip;
    const std::string failure = run.begin("x11-home", skip);
    if (!skip.empty())
        GTEST_SKIP() << skip;
    ASSERT_EQ(failure, "");
    X11_SESSION& x = run.x;
    const std::string& home = run.home;
    const pid_t child = run.child;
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
    // Language, licence (Agree), release notes, type.
    for (const char* step : {"Return", "Return", "Return", "Return"})
        ASSERT_TRUE(x.key(step)) << "the wizard did not react to " << step;
    // Options. Run as root, the first control is "Install for all users": untick it so that the
    // product goes into the scratch home, then back to Install.
    if (geteuid() == 0)
    {
        ASSERT_TRUE(x.key("Tab"));
        ASSERT_TRUE(x.key("space"));
        ASSERT_TRUE(x.key("shift+Tab"));
    }
    ASSERT_TRUE(x.key("Return", 30000)) << "Install was not pressed";
    // The copy runs; Next, then Finish on the read-me page ends the program.
    x.settle(10000);
    ASSERT_TRUE(x.key("Return")) << "no read-me page";
    x.xdotool({"key", "Return"});

    int status = 0;
    ASSERT_TRUE(wait_for_exit(child, 20000, status)) << "the installer did not end";
    run.child = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

    const std::string installed = home + "/.local/share/velk-demo";
    std::string expected, got;
    ASSERT_TRUE(velk_test::read_file(std::string(VELK_SOURCE_DIR) + "/demo/product/bin/velk-demo",
                                     expected));
    ASSERT_TRUE(velk_test::read_file(installed + "/bin/velk-demo", got))
        << "nothing installed under " << installed;
    EXPECT_EQ(got, expected);
    std::string log;
    EXPECT_TRUE(velk_test::read_file(installed + "/install_log.txt", log));
}

} // namespace
