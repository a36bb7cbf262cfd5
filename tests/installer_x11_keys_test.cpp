// The demo installer in a real X server, every box and list worked from the keyboard through XTest
// keys: the licence scrolled by its keys while Return does not accept it, the installation type
// moved by the arrow keys, the folder chooser and its new-folder prompt closed by Escape, the
// chooser's folder menu and list browsed by arrows, Return and Backspace, and the About box closed
// by Escape and Return, its pixels gone. The installed files show which type and folder were chosen.
#include "x11_session.h"

namespace {

using namespace x11_test;

XWD_PICTURE read_picture(X11_SESSION& x)
{
    XWD_PICTURE picture;
    EXPECT_TRUE(picture.read(x.settle(12000))) << "the window's picture could not be read";
    return picture;
}

bool is_file(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

TEST(INSTALLER_X11_KEYS, EveryBoxAndListFromTheKeyboard)
{
    INSTALLER_IN_X run;
    run.start("x11-keys");
    if (IsSkipped() || HasFatalFailure())
        return;
    X11_SESSION& x = run.x;
    // The folder the chooser will enter: the only folder where it opens (the per-user data
    // folder, above the product's folder that is not made yet).
    const std::string share = run.home + "/.local/share";
    ASSERT_EQ(mkdir((run.home + "/.local").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(share.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((share + "/chosen").c_str(), 0700), 0);

    // Language: on to the licence.
    x.settle(12000);
    ASSERT_TRUE(x.key("Return")) << "no licence page";

    // The licence's text has the focus (marked, since keys were used): Down scrolls it a line,
    // End to its end, where Down does nothing more; Return accepts nothing. Home brings back the
    // page exactly as it came.
    const XWD_PICTURE arrived = read_picture(x);
    ASSERT_TRUE(x.key("Down")) << "Down did not scroll the licence";
    ASSERT_TRUE(x.key("End")) << "End did not scroll the licence";
    const XWD_PICTURE at_end = read_picture(x);
    EXPECT_TRUE(x.quiet_key("Down")) << "End did not reach the licence's end";
    EXPECT_TRUE(x.quiet_key("Return")) << "Return did something on the licence page";
    ASSERT_TRUE(x.key("Home")) << "Home did not scroll the licence back";
    const XWD_PICTURE at_top = read_picture(x);
    ASSERT_EQ(at_top.width, arrived.width);
    ASSERT_EQ(at_top.height, arrived.height);
    EXPECT_EQ(change_between(arrived, at_top).count, 0)
        << "Home did not bring back the licence's first lines";
    // What End changed is the text above the wizard's buttons.
    const PICTURE_CHANGE scrolled = change_between(arrived, at_end);
    EXPECT_GT(scrolled.y2 - scrolled.y1, 100) << "the text did not scroll";
    EXPECT_LT(scrolled.y2, at_end.height - 100) << "more than the licence's text changed";

    // Agree is reached with Shift+Tab (the text is the page's first stop); Return accepts. The
    // release notes go on with Return, Next being the default.
    ASSERT_TRUE(x.key("shift+Tab"));
    ASSERT_TRUE(x.key("Return")) << "Agree did not accept the licence";
    ASSERT_TRUE(x.key("Return")) << "no installation type page";

    // Type: Tab wraps from Next to the chosen type, the group's one stop; Down moves the choice
    // to the minimal installation; Return goes on, pressing Next, not toggling the choice.
    ASSERT_TRUE(x.key("Tab"));
    ASSERT_TRUE(x.key("Down")) << "Down did not move the installation type";
    ASSERT_TRUE(x.key("Return")) << "no options page";

    // Options, Install focused. Tab wraps to the folder button, the first control; as root
    // "Install for all users" comes before it: ticked off first, so that the product goes into
    // the scratch home.
    const bool root = geteuid() == 0;
    if (root)
    {
        // Each key once only: a repeated one could leave the box ticked and install into /opt.
        ASSERT_TRUE(x.key_once("Tab"));
        ASSERT_TRUE(x.key_once("space"));
    }
    auto to_folder_button = [&]() {
        for (int i = root ? 1 : 0; i >= 0; --i)
            ASSERT_TRUE(x.key("Tab"));
    };
    ASSERT_TRUE(x.key("Tab"));
    const XWD_PICTURE options = read_picture(x);
    // The chooser opens on Return; Escape closes it, leaving the page as it was but for the
    // focus, which went back to Install.
    ASSERT_TRUE(x.key("Return")) << "the folder chooser did not open";
    const XWD_PICTURE chooser = read_picture(x);
    const PICTURE_CHANGE chooser_box = change_between(options, chooser);
    ASSERT_TRUE(x.key("Escape")) << "Escape did not close the folder chooser";
    const XWD_PICTURE closed = read_picture(x);
    const PICTURE_CHANGE left_over = change_between(options, closed);
    EXPECT_LT(left_over.count, chooser_box.count / 10) << "the chooser left pixels behind";

    // Again, then Tab, Tab to New folder and Return: the prompt opens; Escape closes it.
    to_folder_button();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(x.key("Return")) << "the folder chooser did not open again";
    const XWD_PICTURE chooser_again = read_picture(x);
    ASSERT_TRUE(x.key("Tab"));
    ASSERT_TRUE(x.key("Tab"));
    ASSERT_TRUE(x.key("Return")) << "the new-folder prompt did not open";
    ASSERT_TRUE(x.key("Escape")) << "Escape did not close the new-folder prompt";

    // OK has the focus again. The folder menu is two stops back: Return opens it, Down enters
    // it at the shown folder, Down again to the folder above it, Return goes there. Tab to the
    // list, at "..": Down to "share", Return goes in, Down to "chosen", Return goes in,
    // Backspace back up (the focus on "chosen" again), Return in once more; Tab to OK and Return
    // chooses the folder. Each step changes what the chooser shows.
    for (const char* step :
         {"shift+Tab", "shift+Tab", "Return", "Down", "Down", "Return", "Tab", "Down", "Return",
          "Down", "Return", "BackSpace", "Return", "Tab", "Return"})
        ASSERT_TRUE(x.key(step)) << "the chooser did not react to " << step;
    const XWD_PICTURE chosen = read_picture(x);
    EXPECT_GT(change_between(chooser_again, chosen).count, 0);

    // Install, the default again; the copy runs; Next.
    ASSERT_TRUE(x.key("Return", 30000)) << "Install was not pressed";
    x.settle(10000);
    ASSERT_TRUE(x.key("Return")) << "no read-me page";

    // Read-me: Shift+Tab from Finish passes the disabled Back to About. Return opens the About
    // box, with the focus on its OK; Escape closes it, and Return closes it the second time. Each
    // time, Shift+Tab from Finish, where the focus went back, shows the page exactly as before.
    ASSERT_TRUE(x.key("shift+Tab"));
    const XWD_PICTURE readme = read_picture(x);
    for (const char* answer : {"Escape", "Return"})
    {
        ASSERT_TRUE(x.key("Return")) << "the About box did not open";
        const XWD_PICTURE about = read_picture(x);
        EXPECT_GT(change_between(readme, about).count, 1000) << "no About box";
        ASSERT_TRUE(x.key(answer)) << answer << " did not close the About box";
        ASSERT_TRUE(x.key("shift+Tab"));
        const XWD_PICTURE after = read_picture(x);
        ASSERT_EQ(after.width, readme.width);
        const PICTURE_CHANGE left = change_between(readme, after);
        EXPECT_EQ(left.count, 0) << "after " << answer << ": " << left.count
                                 << " pixels differ, from " << left.x1 << "," << left.y1 << " to "
                                 << left.x2 << "," << left.y2;
    }
    // Finish.
    ASSERT_TRUE(x.key("Tab"));
    int status = 0;
    ASSERT_TRUE(run.press_to_end("Return", status))
        << "the installer did not end; the window: " << run.home << "/not-ended.xwd";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << run.text();

    // The minimal installation, in the folder chosen.
    const std::string installed = share + "/chosen";
    EXPECT_TRUE(is_file(installed + "/bin/velk-demo")) << "nothing installed in " << installed;
    EXPECT_TRUE(is_file(installed + "/doc/manual.txt"));
    EXPECT_FALSE(is_file(installed + "/data/levels/level1.txt")) << "the full installation";
    EXPECT_FALSE(is_file(share + "/velk-demo/bin/velk-demo")) << "installed in the offered folder";
}

} // namespace
