// Pages as classes (creation hooks, replacement in the history, the current area, trampolines)
// and the logo page (missing file, timing and hand-over, clicks, messages, composed pictures),
// run frame by frame with the fake clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "data_file.h"
#include "folder.h"
#include "image.h"
#include "input.h"
#include "test_env.h"
#include "test_switches.h"
#include "velk_main.h"
#include "window.h"
#include "wm_logo_page.h"
#include "wm_page.h"
#include "wm_page_manager.h"
#include "wm_test_util.h"

using wm_test::PROBE;

namespace {

// Reads one pixel of window 0's back buffer. The pitch is used here as a count of pixels, not
// bytes, and nothing checks the range, so px and py must lie inside the 320 x 240 window.
COLOUR pixel(INT_S16 px, INT_S16 py)
{
    IMAGE* b = get_back_buffer(0);
    return b->pixels[py * b->pitch + px];
}

// Pages hold a reference to one of these rather than a copy, so a test can still read the counts
// after the page has been deleted.
struct COUNTS
{
    int generic = 0, linux_hook = 0, deleted = 0, monitors = 0, deleting = 0;
};

// Overrides only the generic creator.
class GENERIC_PAGE : public WM_PAGE_BASE
{
public:
    explicit GENERIC_PAGE(COUNTS& c) : counts(c) {}
    ~GENERIC_PAGE() override { ++counts.deleted; }
    void create(WM_PAGE_MANAGER&) override
    {
        ++counts.generic;
        add_object(new PROBE(5, 5, 10, 10), 0);
    }
    WM_MESG monitor() override
    {
        ++counts.monitors;
        return WM_MESG_NONE;
    }
    WM_MESG handle(WM_SCREEN_OBJECT*, void* data1, void*) override
    {
        // Returns its first data pointer as the message, so a test chooses the answer and can see
        // it come back through the static handle_callback.
        return (WM_MESG)(intptr_t)data1;
    }
    void objects_deleting() override { ++counts.deleting; }
    COUNTS& counts;
};

// Builds its own layout on this host.
class LINUX_PAGE : public GENERIC_PAGE
{
public:
    using GENERIC_PAGE::GENERIC_PAGE;
    // Does not call the inherited create, so a page of this class counts in linux_hook and leaves
    // generic at 0.
    void create_linux(WM_PAGE_MANAGER&) override { ++counts.linux_hook; }
};

class Pages : public ::testing::Test
{
protected:
    // The window stays open from test to test and is reopened only when its size differs. Input,
    // update regions and focus are static, so they are put back by hand, or one test's state would
    // reach the next.
    void SetUp() override
    {
        if (!is_window_open(0) || get_window_width(0) != 320 || get_window_height(0) != 240)
        {
            close_window(0);
            ASSERT_TRUE(open_window("pages", 320, 240, 0, 0));
        }
        get_back_buffer(0)->clear(COLOUR_BLACK, 1);
        WM_SCREEN_OBJECT::update_regions_sz = 0;
        WM_SCREEN_OBJECT::update_regions_index = -1;
        WM_SCREEN_OBJECT::focal_object = nullptr;
        host_input_release_all_keys();
        KEYBOARD::code = -1;
        MOUSE::x = MOUSE::y = -1;
        MOUSE::buttons = 0;
        // 9000000 ms is a whole second, 9000 s, which the logo timing test counts from.
        host_set_fake_clock(9000000);
        // Two areas, because the test of area -1 needs a second one to switch to.
        manager.reset(new WM_PAGE_MANAGER(2, -1));
    }
    void TearDown() override
    {
        // Members are destroyed in reverse order of declaration, which would take the counters
        // before the manager. Resetting it here deletes the pages while the counters they write to
        // still exist.
        manager.reset();
        WM_SCREEN_OBJECT::modal_screen_objects.clear();
        MOUSE::buttons = 0;
    }
    // One step of the program: the clock moves first, then the manager runs once and sees the new
    // time.
    WM_MESG frame(INT_U32 advance_ms = 0)
    {
        host_advance_fake_clock(advance_ms);
        return manager->monitor(0);
    }
    std::unique_ptr<WM_PAGE_MANAGER> manager;
    // Outlive the page manager, whose destruction deletes the page objects that count into them.
    COUNTS counts, linux_counts, first_counts, second_counts;
};

} // namespace

// ---- Page base class --------------------------------------------------------------------------

TEST_F(Pages, GenericCreateRunsUnlessThePlatformHookBuildsThePage)
{
    GENERIC_PAGE* generic = new GENERIC_PAGE(counts);
    generic->setup(0, *manager, 1, 1, 41);
    EXPECT_EQ(generic->pm, manager.get());
    EXPECT_EQ(generic->unique, 41u);
    // The page is only registered so far. This frame creates it and the next one runs its monitor,
    // hence one monitor call after two frames.
    frame();
    EXPECT_EQ(counts.generic, 1);
    EXPECT_EQ(manager->areas[0].manager.get_screen_object(0) != nullptr, true);
    frame();
    EXPECT_EQ(counts.monitors, 1);
    EXPECT_EQ(WM_PAGE_BASE::get_current_page(), generic);
    EXPECT_EQ(
        WM_PAGE_BASE::handle_callback(nullptr, (void*)(intptr_t)WM_MESG_REBUILD_PAGE, nullptr),
        WM_MESG_REBUILD_PAGE);

    LINUX_PAGE* own = new LINUX_PAGE(linux_counts);
    own->setup(0, *manager, 1, 0, 42);
    // Makes the pending change at once, so the counts below are checked without a frame in
    // between.
    manager->change_page(0);
    EXPECT_EQ(linux_counts.linux_hook, 1);
    EXPECT_EQ(linux_counts.generic, 0);
    EXPECT_EQ(counts.deleting, 1); // the page before was told before its objects went
    EXPECT_EQ(counts.deleted, 0);  // stored in the history
    frame();
    EXPECT_EQ(linux_counts.monitors, 0); // registered without its monitor
}

TEST_F(Pages, TheSamePageRegisteredTwiceReplacesItsEntry)
{
    // Each page gets its own counters, so the deletion of the first can be told from anything that
    // happens to the second.
    GENERIC_PAGE* first = new GENERIC_PAGE(first_counts);
    first->setup(0, *manager, 1, 1, 77);
    frame();
    ASSERT_EQ(manager->areas[0].current, 0);
    GENERIC_PAGE* second = new GENERIC_PAGE(second_counts);
    // The same number, 77, makes this the same page: the entry at index 0 is taken over, the count
    // stays 1 and the first object is deleted instead of being kept.
    second->setup(0, *manager, 1, 1, 77);
    manager->change_page(0);
    EXPECT_EQ(manager->areas[0].current, 0);
    EXPECT_EQ(manager->areas[0].count, 1);
    EXPECT_EQ(first_counts.deleted, 1);
    EXPECT_EQ(second_counts.generic, 1);
    EXPECT_EQ(WM_PAGE_BASE::get_current_page(), second);
}

TEST_F(Pages, AreaMinusOneMeansTheCurrentArea)
{
    GENERIC_PAGE* page = new GENERIC_PAGE(counts);
    page->setup(-1, *manager, 1, 0, 5);
    EXPECT_EQ(page->area, -1);
    // Changed after setup, and the probe still lands in area 1: -1 is kept in the page and looked
    // up at each call, not resolved once.
    manager->current_area_index = 1;
    PROBE* probe = new PROBE(0, 0, 5, 5);
    page->add_object(probe, 0);
    EXPECT_EQ(manager->areas[1].manager.get_screen_object(0), probe);
    EXPECT_EQ(page->get_width(), manager->areas[1].manager.get_width());
    page->remove_object(probe, 1, 0);
    EXPECT_EQ(manager->areas[1].manager.get_screen_object(0), nullptr);
    manager->current_area_index = 0;
    frame();
    EXPECT_EQ(counts.generic, 1);
}

TEST(AppOptions, NameAndVersionKeepsItsFirst255Characters)
{
    VELK_APP_SETTINGS settings = {};
    // 300 characters, 45 more than are kept.
    const std::string long_name(300, 'n');
    VELK_APP_OPTIONS::set_app_name_and_version(settings, long_name.c_str());
    ASSERT_NE(settings.app_name, nullptr);
    EXPECT_EQ(std::string(settings.app_name), long_name.substr(0, 255));
    // A shorter name after a long one must leave nothing of the long one behind.
    VELK_APP_OPTIONS::set_app_name_and_version(settings, "Installer 1.14");
    EXPECT_STREQ(settings.app_name, "Installer 1.14");
}

// ---- Logo page --------------------------------------------------------------------------------

namespace {

int next_calls;

// Besides filling the page, this function's address identifies it: the tests compare it with the
// setup stored in next_page and in the history.
void first_page_setup(WM_PAGE_MANAGER& pm)
{
    PROBE* p = new PROBE(0, 0, 20, 20);
    p->fill = COLOUR_GREEN;
    pm.current_area->manager.add_object(p, 0);
}

// The hand-over callback given to wm_logo_page. It only queues the first page for area 0; the
// change itself follows from the returned message.
WM_MESG first_pages()
{
    ++next_calls;
    WM_SCREEN_OBJECT::pm->set_next_page(0, first_page_setup, nullptr, nullptr, nullptr, 1, 0,
                                        nullptr);
    return WM_MESG_GO_TO_PAGE;
}

class Logo : public Pages
{
protected:
    static void SetUpTestSuite() { IMAGE::startup_font_system(); }

    FOLDER folder;

    void SetUp() override
    {
        Pages::SetUp();
        next_calls = 0;
        // A plain reset(new ...) would construct the new manager while the old one still lives, so
        // the old one goes first.
        manager.reset();
        manager.reset(new WM_PAGE_MANAGER(1, -1));
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        ASSERT_TRUE(folder.set_from_path_string(
            velk_test::make_scratch_subdir(std::string("logo_") + info->name()).c_str()));
        IMAGE picture;
        picture.reset(40, 30);
        picture.clear(COLOUR_RED, 1);
        DATA_FILE* file = folder.open_data_file("logo.png", FILE_MODE_WRITE, 0);
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(picture.save_png(file), 1);
        // Closed before any test runs, so the logo page opens a finished file.
        FOLDER::close(file);
        // The message is set by a free function and not by the page, so each test starts from this
        // one, not from what an earlier test left.
        wm_logo_set_message(0, 0, "", COLOUR_WHITE, -1, -1, -1);
    }
    bool first_page_shown() { return manager->areas[0].history[0].setup == first_page_setup; }
};

} // namespace

TEST_F(Logo, MissingFileGoesStraightToTheFirstPages)
{
    EXPECT_EQ(wm_logo_page(*manager, folder, "no_such_logo.png", first_pages, 3, 0, 0, 0),
              WM_MESG_GO_TO_PAGE);
    EXPECT_EQ(next_calls, 1);
    // No frame has run, so the first page is still pending here and not yet in the history.
    EXPECT_EQ(manager->areas[0].next_page.setup, first_page_setup);
}

TEST_F(Logo, ShowsForItsSecondsThenHandsOver)
{
    ASSERT_EQ(wm_logo_page(*manager, folder, "logo.png", first_pages, 2, 0, 400, 0), WM_MESG_NONE);
    EXPECT_EQ(manager->areas[0].next_page.setup, wm_logo_page_setup);
    frame();
    // The logo lies centred in the window background.
    EXPECT_EQ(pixel(160, 120).colour, COLOUR_RED.colour);
    // The 40 x 30 picture starts at (320 - 40) / 2 = 140 and (240 - 30) / 2 = 105, so this pixel
    // is just outside its corner and the next one just inside.
    EXPECT_EQ(pixel(139, 104).colour, COLOUR_BLACK.colour);
    EXPECT_EQ(pixel(140, 105).colour, COLOUR_RED.colour);
    // The clock stands at 9000 s: the logo expires at 9002 and ends in the first frame of 9003.
    for (int ms = 0; ms < 2999; ms += 500)
    {
        // Six frames, the first without an advance, take the clock to 9002.5 s. The 499 ms and 1
        // ms steps below then stop just before 9003 s and exactly on it.
        frame(ms == 0 ? 0 : 500);
        EXPECT_EQ(next_calls, 0);
    }
    frame(499);
    EXPECT_EQ(next_calls, 0);
    frame(1);
    EXPECT_EQ(next_calls, 1);
    EXPECT_EQ(manager->transition_ms, 400u);
    EXPECT_TRUE(first_page_shown());
}

TEST_F(Logo, ALeftClickEndsItAtTheNextFrame)
{
    // With 30 seconds to run, only the click can end the logo within these few frames.
    ASSERT_EQ(wm_logo_page(*manager, folder, "logo.png", first_pages, 30, 0, 0, 1), WM_MESG_NONE);
    frame();
    // Scaled to the window: the whole window is red.
    EXPECT_EQ(pixel(0, 0).colour, COLOUR_RED.colour);
    EXPECT_EQ(pixel(319, 239).colour, COLOUR_RED.colour);
    frame(10);
    frame(10);
    MOUSE::buttons = 1;
    // The frame that sees the button down does not hand over yet; the one after it does.
    frame(10);
    MOUSE::buttons = 0;
    EXPECT_EQ(next_calls, 0);
    frame(10);
    EXPECT_EQ(next_calls, 1);
}

TEST_F(Logo, MessageIsCutAndCentred)
{
    wm_logo_set_message(-1, -1, "A message that is far too long for the logo", COLOUR_WHITE, -1, -1,
                        20);
    ASSERT_EQ(wm_logo_page(*manager, folder, "logo.png", first_pages, 30, 0, 0, 0), WM_MESG_NONE);
    frame();
    // 24 characters, centred in the window.
    const INT_S32 width =
        get_back_buffer(0)->get_string_width(-1, -1, 20, "A message that is far to");
    // Starts as an empty range. If no pixel is lit, lit_right stays -1 and the check after the
    // loop fails instead of comparing nonsense.
    int lit_left = 320, lit_right = -1;
    for (int y = 110; y < 130; ++y)
        for (int x = 0; x < 320; ++x)
            if (pixel((INT_S16)x, (INT_S16)y).get_green() > 200)
            {
                lit_left = std::min(lit_left, x);
                lit_right = std::max(lit_right, x);
            }
    ASSERT_GE(lit_right, 0);
    EXPECT_NEAR(lit_left, (320 - width) / 2, 3);
    EXPECT_LE(lit_right, (320 + width) / 2 + 1);
}

TEST_F(Logo, ComposedPicturePlacesItsElements)
{
    IMAGE* window_background = manager->get_background(0);
    // Blue appears in neither element, so a blue pixel shows where the window's own background is
    // left.
    window_background->clear(COLOUR_BLUE, 1);
    LOGO_IMAGE elements[2];
    elements[0].image.reset(20, 10);
    elements[0].image.clear(COLOUR_RED, 1);
    elements[0].flags = LOGO_IMAGE_RIGHT | LOGO_IMAGE_BOTTOM;
    elements[0].margin = 10;
    elements[1].image.reset(8, 8);
    elements[1].image.clear(0x80FFFFFFu, 1);
    elements[1].flags = LOGO_IMAGE_LEFT;
    elements[1].fill_colour = COLOUR_YELLOW;
    ASSERT_EQ(wm_logo_page(*manager, elements, 2, COLOUR_INVISIBLE, first_pages, 30, 0, 0),
              WM_MESG_NONE);
    frame();
    // Right and bottom edges 11 pixels from the window's.
    EXPECT_EQ(pixel(319 - 11, 239 - 11).colour, COLOUR_RED.colour);
    EXPECT_EQ(pixel(319 - 10, 239 - 11).colour, COLOUR_BLUE.colour);
    EXPECT_EQ(pixel(319 - 11, 239 - 10).colour, COLOUR_BLUE.colour);
    // The element's top left corner: 20 x 10 pixels ending at (308, 228) start at (289, 219).
    EXPECT_EQ(pixel(319 - 30, 239 - 20).colour, COLOUR_RED.colour);
    // A transparent background keeps the window's own around the elements.
    EXPECT_EQ(pixel(100, 20).colour, COLOUR_BLUE.colour);
    // The second element, over its fill colour, centred vertically at the left edge.
    EXPECT_EQ(pixel(0, 116).get_blue(), 0xFF * 128 / 256 + 0); // white at half over yellow
    // 254 and not 255: each half gives 255 * 128 / 256 = 127 after truncation, and the two add up.
    // Row 116 is the element's first, (240 - 8) / 2.
    EXPECT_EQ(pixel(0, 116).get_red(), 254);
}
