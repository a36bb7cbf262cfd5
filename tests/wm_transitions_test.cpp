// Page transitions on the back buffer, timed by the fake clock: each ends after its time with the
// new page shown, a time of 0 ends at once, and a partial effect rectangle animates only itself.
#include "wm_test_util.h"

#include <functional>
#include <memory>

#include "os_services.h"

using wm_test::pixel;
using wm_test::PROBE;

namespace {

// Fill that solid_page gives the page it builds. The builder's only argument is the manager, so
// the colour has to reach it through this variable, set before the page is built.
COLOUR page_colour;

// One probe covers the whole test page: its 200 by 150 size takes in the corners sampled later,
// (0, 0) and (199, 149).
void solid_page(WM_PAGE_MANAGER& manager)
{
    PROBE* p = new PROBE(0, 0, 200, 150);
    p->fill = page_colour;
    manager.current_area->manager.add_object(p, 0);
}

class Transition : public wm_test::WINDOW_FIXTURE
{
protected:
    // Leaves the red page on show and a blue one queued for page 0, so a blue pixel later proves
    // that the operation brought in the new page.
    void SetUp() override
    {
        WINDOW_FIXTURE::SetUp();
        manager.reset(new WM_PAGE_MANAGER(1, -1));
        page_colour = COLOUR_RED;
        manager->set_next_page(0, solid_page, nullptr, nullptr, nullptr, 1, 0, nullptr);
        manager->go_to_page(0);
        ASSERT_EQ(pixel(100, 75), COLOUR_RED);
        page_colour = COLOUR_BLUE;
        manager->set_next_page(0, solid_page, nullptr, nullptr, nullptr, 1, 0, nullptr);
    }
    // Undoes SetUp in reverse: the manager goes while the fixture it was created under still
    // stands.
    void TearDown() override
    {
        manager.reset();
        WINDOW_FIXTURE::TearDown();
    }
    std::unique_ptr<WM_PAGE_MANAGER> manager;
};

struct OPERATION
{
    const char* name;
    std::function<void(WM_PAGE_MANAGER&)> run;
};

// Every entry has to finish with the queued page 0 on show, because the loops below check them all
// for the same blue pixels.
const OPERATION operations[] = {
    {"mix", [](WM_PAGE_MANAGER& m) { m.mix_to_page(0); }},
    {"fade in", [](WM_PAGE_MANAGER& m) { m.fade_in_page(0); }},
    {"greyfade in", [](WM_PAGE_MANAGER& m) { m.greyfade_in_page(0); }},
    {"fade out in", [](WM_PAGE_MANAGER& m) { m.fade_out_in_page(0); }},
    {"greyfade out in", [](WM_PAGE_MANAGER& m) { m.greyfade_out_in_page(0); }},
    {"fade out",
     [](WM_PAGE_MANAGER& m) {
         // Fading out only removes the old page and leaves black, so a separate go_to_page brings
         // in the new one.
         m.fade_out_page();
         m.go_to_page(0);
     }},
    {"greyfade out",
     [](WM_PAGE_MANAGER& m) {
         // This fade stops at the old page in greys; the new page again needs its own call.
         m.greyfade_out_page();
         m.go_to_page(0);
     }},
    {"slide over", [](WM_PAGE_MANAGER& m) { m.slide_page(0, 1, 0); }},
    {"slide off", [](WM_PAGE_MANAGER& m) { m.slide_page(0, 2, 1); }},
    {"slide push", [](WM_PAGE_MANAGER& m) { m.slide_page(0, 3, 2); }},
    {"slide random", [](WM_PAGE_MANAGER& m) { m.slide_page(0, 0, 2); }},
};

TEST_F(Transition, EachEndsAfterItsTimeWithTheNewPage)
{
    for (const OPERATION& op : operations)
    {
        // The framework has already run SetUp and will run TearDown after the body, so tearing
        // down first keeps the calls paired and gives each operation a fresh red page with blue
        // queued.
        TearDown();
        SetUp();
        manager->transition_ms = 200;
        const INT_U32 start = get_ms_count();
        op.run(*manager);
        // Unsigned subtraction gives the right interval even if the millisecond count wraps
        // between the two readings.
        const INT_U32 elapsed = get_ms_count() - start;
        EXPECT_GE(elapsed, 200u) << op.name;
        // The upper bound catches an operation that spends the full time on each half: a fade out
        // and in at 200 ms apiece would take 400 and fail.
        EXPECT_LT(elapsed, 400u) << op.name;
        EXPECT_EQ(pixel(100, 75), COLOUR_BLUE) << op.name;
        EXPECT_EQ(pixel(0, 0), COLOUR_BLUE) << op.name;
        EXPECT_EQ(pixel(199, 149), COLOUR_BLUE) << op.name;
        // The setting must read the same afterwards, also for operations that fade in two halves.
        EXPECT_EQ(manager->transition_ms, 200u) << op.name;
    }
}

TEST_F(Transition, ATimeOfZeroShowsTheFinalPictureAtOnce)
{
    for (const OPERATION& op : operations)
    {
        TearDown();
        SetUp();
        manager->transition_ms = 0;
        const INT_U32 start = get_ms_count();
        op.run(*manager);
        // Allows 2 ms for the clock to move during the call itself; no animation step fits a time
        // of 0.
        EXPECT_LE(get_ms_count() - start, 2u) << op.name;
        EXPECT_EQ(pixel(100, 75), COLOUR_BLUE) << op.name;
    }
}

TEST_F(Transition, APartialRectangleAnimatesOnlyItself)
{
    for (const OPERATION& op : operations)
    {
        TearDown();
        SetUp();
        // The bounds are static members, not tied to one manager. The point (120, 70) checked
        // below lies inside them, (10, 10) and (199, 149) outside.
        WM_PAGE_MANAGER::page_effects_x1 = 100;
        WM_PAGE_MANAGER::page_effects_y1 = 50;
        WM_PAGE_MANAGER::page_effects_x2 = 149;
        WM_PAGE_MANAGER::page_effects_y2 = 99;
        manager->transition_ms = 50;
        op.run(*manager);
        // Inside and outside the rectangle the new page shows; nothing is left black or grey.
        EXPECT_EQ(pixel(120, 70), COLOUR_BLUE) << op.name;
        EXPECT_EQ(pixel(10, 10), COLOUR_BLUE) << op.name;
        EXPECT_EQ(pixel(199, 149), COLOUR_BLUE) << op.name;
    }
}

TEST_F(Transition, TheOldPageStaysOutsideTheRectangleDuringAFadeOut)
{
    WM_PAGE_MANAGER::page_effects_x1 = 100;
    WM_PAGE_MANAGER::page_effects_y1 = 50;
    WM_PAGE_MANAGER::page_effects_x2 = 149;
    WM_PAGE_MANAGER::page_effects_y2 = 99;
    manager->transition_ms = 40;
    // No go_to_page follows, so what the fade itself leaves stays visible: black inside the
    // rectangle, the red page around it.
    manager->fade_out_page();
    EXPECT_EQ(pixel(120, 70), COLOUR_BLACK);
    EXPECT_EQ(pixel(10, 10), COLOUR_RED);
    // The rectangle is already black here, so only the outside is checked: a grey fade that
    // spilled over would turn (10, 10) from red to grey.
    manager->greyfade_out_page();
    EXPECT_EQ(pixel(10, 10), COLOUR_RED);
}

TEST_F(Transition, GreyFadeEndsInGreys)
{
    manager->transition_ms = 30;
    manager->greyfade_out_page();
    // The expected value comes from the library's own conversion, so the end of the fade must
    // match it exactly, not just look grey.
    const COLOUR grey = COLOUR::greyed(COLOUR_RED);
    EXPECT_EQ(pixel(100, 75), grey);
}

} // namespace
