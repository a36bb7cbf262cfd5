// The page manager's frame, driven one frame at a time with the fake clock and injected input:
// the first page, every WM_MESG action, modal capture, focus keys and upkeep, the page monitor
// delay, resizes, the injected pointer and the pointer shape.
#include "wm_test_util.h"

#include <memory>

#include "os_services.h"
#include "test_switches.h"

using wm_test::pixel;
using wm_test::PROBE;

namespace {

int setups[2];
int page_monitor_calls[2];
int next_page_setups;
WM_MESG page_monitor_result[2];
WM_MESG actor_result; // what the page's actor answers in its next monitor pass

void register_next_page();

// The page's widget: answers actor_result once; a page change registers the next page first.
class ACTOR : public PROBE
{
public:
    ACTOR() : PROBE(10, 10, 30, 20, 1) { fill = COLOUR_RED; }
    WM_MESG monitor() override
    {
        PROBE::monitor();
        const WM_MESG r = actor_result;
        actor_result = WM_MESG_NONE;
        if (r >= WM_MESG_GO_TO_PAGE && r <= WM_MESG_SLIDE_PUSH_DOWN)
            register_next_page();
        return r;
    }
};

void area0_setup(WM_PAGE_MANAGER& manager)
{
    ++setups[0];
    manager.current_area->manager.add_object(new ACTOR, 0);
}

void area1_setup(WM_PAGE_MANAGER& manager)
{
    ++setups[1];
    PROBE* p = new PROBE(150, 100, 20, 20, 1);
    p->fill = COLOUR_GREEN;
    manager.current_area->manager.add_object(p, 0);
}

WM_MESG area0_monitor()
{
    ++page_monitor_calls[0];
    return page_monitor_result[0];
}

WM_MESG area1_monitor()
{
    ++page_monitor_calls[1];
    return page_monitor_result[1];
}

void next_setup(WM_PAGE_MANAGER& manager)
{
    ++next_page_setups;
    PROBE* p = new PROBE(10, 10, 30, 20, 1);
    p->fill = COLOUR_WHITE;
    manager.current_area->manager.add_object(p, 0);
}

void register_next_page()
{
    WM_SCREEN_OBJECT::pm->set_next_page(0, next_setup, nullptr, nullptr, nullptr, 1, 0, nullptr);
}

class Frame : public wm_test::WINDOW_FIXTURE
{
protected:
    void SetUp() override
    {
        WINDOW_FIXTURE::SetUp();
        setups[0] = setups[1] = 0;
        page_monitor_calls[0] = page_monitor_calls[1] = 0;
        page_monitor_result[0] = page_monitor_result[1] = WM_MESG_NONE;
        next_page_setups = 0;
        actor_result = WM_MESG_NONE;
        WM_PAGE_MANAGER::monitor_mouse_cursor = 1;
        manager.reset();
        manager.reset(new WM_PAGE_MANAGER(2, -1));
        manager->areas[1].manager.x = 100;
        manager->areas[1].manager.y = 50;
        manager->areas[1].manager.width = 100;
        manager->areas[1].manager.height = 100;
        manager->areas[0].manager.width = 100;
        manager->set_next_page(0, area0_setup, nullptr, nullptr, area0_monitor, 1, 0, nullptr);
        manager->set_next_page(1, area1_setup, nullptr, nullptr, area1_monitor, 1, 0, nullptr);
        first_frame = manager->monitor(0);
    }
    void TearDown() override
    {
        manager.reset();
        WINDOW_FIXTURE::TearDown();
    }
    WM_MESG frame() { return manager->monitor(0); }
    ACTOR* actor() { return static_cast<ACTOR*>(manager->areas[0].manager.get_screen_object(0)); }
    // A hidden modal dialog and a hidden plain modal object, to see which actions drop them.
    void add_hidden_modals(int* dialog_deleted, int* plain_deleted)
    {
        PROBE* dialog = new PROBE(0, 0, 10, 10, 0, 0);
        dialog->object_type = WM_OBJECT_TYPE_DIALOG;
        dialog->deleted = dialog_deleted;
        PROBE* plain = new PROBE(0, 0, 10, 10, 0, 0);
        plain->deleted = plain_deleted;
        manager->areas[0].manager.add_modal_object(plain, 0);
        manager->areas[0].manager.add_modal_object(dialog, 0);
    }
    std::unique_ptr<WM_PAGE_MANAGER> manager;
    WM_MESG first_frame = 0;
};

TEST_F(Frame, TheFirstPagesAppearInTheFirstFrame)
{
    EXPECT_EQ(first_frame, WM_MESG_GO_TO_PAGE);
    EXPECT_EQ(setups[0], 1);
    EXPECT_EQ(setups[1], 1);
    EXPECT_EQ(pixel(20, 20), COLOUR_RED);
    EXPECT_EQ(pixel(160, 110), COLOUR_GREEN);
    // The focus upkeep found the first focusable object.
    EXPECT_EQ(frame(), WM_MESG_NONE);
    EXPECT_EQ(WM_SCREEN_OBJECT::focal_object, actor());
    EXPECT_EQ(page_monitor_calls[0], 1);
    EXPECT_EQ(page_monitor_calls[1], 1);

    // With blit set the frame presents the dirty rectangle of its redraw.
    actor()->fill = COLOUR_YELLOW;
    actor()->request_draw(0);
    manager->monitor(1);
    EXPECT_EQ(pixel(20, 20), COLOUR_YELLOW);
    EXPECT_EQ(get_back_buffer(0)->dirty_x1, -1);
}

TEST_F(Frame, EveryMessageActsAsItShould)
{
    struct CASE
    {
        WM_MESG value;
        WM_MESG result;
        int rebuilt0, rebuilt1; // extra setups of the two areas
        bool dialog_gone, plain_gone;
        bool page_changed;
    };
    const CASE cases[] = {
        {WM_MESG_NONE, 0, 0, 0, false, false, false},
        {WM_MESG_HANDLED, 1, 0, 0, false, false, false},
        {WM_MESG_CLOSE, 2, 0, 0, false, false, false},
        {WM_MESG_CLOSE_MODAL_DIALOGS, 3, 0, 0, true, false, false},
        {WM_MESG_DELETE_MODAL, 4, 0, 0, false, false, false},
        {WM_MESG_REBUILD_PAGE, 0, 1, 0, false, false, false},
        {WM_MESG_REBUILD_ALL_PAGES, 0, 1, 1, false, false, false},
        {WM_MESG_REBUILD_PAGE_CLEAR_MODALS, 0, 1, 0, true, true, false},
        {WM_MESG_REBUILD_ALL_CLEAR_MODALS, 0, 1, 1, true, true, false},
        {WM_MESG_CLEAR_MODALS, 0, 0, 0, true, true, false},
        {WM_MESG_GO_TO_PAGE, 10, 0, 0, false, false, true},
        {WM_MESG_MIX_TO_PAGE, 11, 0, 0, false, false, true},
        {WM_MESG_FADE_IN_PAGE, 12, 0, 0, false, false, true},
        {WM_MESG_GREYFADE_IN_PAGE, 13, 0, 0, false, false, true},
        {WM_MESG_FADE_OUT_IN_PAGE, 14, 0, 0, false, false, true},
        {WM_MESG_GREYFADE_OUT_IN_PAGE, 15, 0, 0, false, false, true},
        {WM_MESG_FADE_OUT_PAGE, 16, 0, 0, false, false, true},
        {WM_MESG_GREYFADE_OUT_PAGE, 17, 0, 0, false, false, true},
        {WM_MESG_SLIDE_OVER_RANDOM, 18, 0, 0, false, false, true},
        {WM_MESG_SLIDE_OVER_LEFT, 19, 0, 0, false, false, true},
        {WM_MESG_SLIDE_OFF_UP, 26, 0, 0, false, false, true},
        {WM_MESG_SLIDE_PUSH_DOWN, 32, 0, 0, false, false, true},
        {WM_MESG_CLOSE_REBUILD_PAGE, 0, 1, 0, true, true, false},
        {WM_MESG_REBUILD_PAGE_CLOSE_DIALOGS, 0, 1, 0, true, true, false},
        {WM_MESG_CLOSE_REBUILD_ALL, 0, 1, 1, true, true, false},
        {WM_MESG_REBUILD_ALL_CLOSE_DIALOGS, 0, 1, 1, true, true, false},
        {WM_MESG_EXIT, -1, 0, 0, false, false, false},
        {37, 37, 0, 0, false, false, false},
    };
    int dialog_deleted = 0, plain_deleted = 0; // outlive the objects that count into them
    for (const CASE& c : cases)
    {
        TearDown();
        SetUp();
        manager->transition_ms = 30;
        dialog_deleted = plain_deleted = 0;
        add_hidden_modals(&dialog_deleted, &plain_deleted);
        actor_result = c.value;
        const INT_U32 before = get_ms_count();
        EXPECT_EQ(frame(), c.result) << "value " << c.value;
        EXPECT_EQ(setups[0], 1 + c.rebuilt0) << "value " << c.value;
        EXPECT_EQ(setups[1], 1 + c.rebuilt1) << "value " << c.value;
        EXPECT_EQ(dialog_deleted == 1, c.dialog_gone) << "value " << c.value;
        EXPECT_EQ(plain_deleted == 1, c.plain_gone) << "value " << c.value;
        EXPECT_EQ(next_page_setups == 1, c.page_changed) << "value " << c.value;
        manager->areas[0].manager.clear_objects(1, 0, 0);
        if (c.page_changed)
        {
            EXPECT_EQ(pixel(20, 20), COLOUR_WHITE) << "value " << c.value;
            EXPECT_EQ(pixel(160, 110), COLOUR_GREEN) << "value " << c.value; // the other area
            // Transitions take their time by the clock, then the frame goes on.
            if (c.value > WM_MESG_GO_TO_PAGE)
            {
                EXPECT_GE(get_ms_count() - before, 15u) << "value " << c.value;
            }
        }
    }
}

TEST_F(Frame, AVisibleModalObjectTakesTheInput)
{
    frame();
    PROBE* dialog = new PROBE(20, 20, 60, 60, 1);
    PROBE* button = new PROBE(30, 30, 10, 10, 1);
    dialog->add_object(button, 0);
    manager->areas[1].manager.add_modal_object(dialog, 0);
    const int actor_monitors = actor()->monitors;
    page_monitor_calls[0] = page_monitor_calls[1] = 0;
    frame();
    EXPECT_EQ(dialog->monitors, 1);
    EXPECT_EQ(actor()->monitors, actor_monitors);
    EXPECT_EQ(page_monitor_calls[0], 0);
    EXPECT_EQ(page_monitor_calls[1], 1); // the dialog's own area
    // The focus moved into the dialog because the page's focal object was not monitored.
    EXPECT_EQ(WM_SCREEN_OBJECT::focal_object, dialog);

    // Tab stays inside the dialog.
    KEYBOARD::code = KEY_TAB;
    frame();
    EXPECT_EQ(WM_SCREEN_OBJECT::focal_object, button);
    EXPECT_EQ(KEYBOARD::code, -1);
    KEYBOARD::code = KEY_TAB;
    frame();
    EXPECT_EQ(WM_SCREEN_OBJECT::focal_object, dialog);

    // A modal object in no area blocks all monitoring.
    PROBE* blocker = new PROBE(0, 0, 10, 10);
    WM_SCREEN_OBJECT loose; // area -1
    loose.add_modal_object(blocker, 0);
    frame();
    EXPECT_EQ(blocker->monitors, 0);
    EXPECT_EQ(dialog->monitors, 3);

    // A modal object that asks to be deleted is.
    loose.remove_modal_object(blocker, 1, 0);
    dialog->monitor_result = WM_MESG_DELETE_MODAL;
    frame();
    EXPECT_EQ(WM_SCREEN_OBJECT::get_active_modal_object_count(), 0);
}

TEST_F(Frame, ModalPassAnswerOfOneStopsMonitoring)
{
    PROBE* opening = new PROBE(20, 20, 60, 60);
    opening->update_result = WM_MESG_HANDLED;
    manager->areas[0].manager.add_modal_object(opening, 0);
    EXPECT_EQ(frame(), WM_MESG_HANDLED);
    EXPECT_EQ(opening->monitors, 0);
    EXPECT_EQ(page_monitor_calls[0] + page_monitor_calls[1], 0);
    // From an area's update a 1 is the same as 0.
    opening->update_result = WM_MESG_NONE;
    actor()->update_result = WM_MESG_HANDLED;
    EXPECT_EQ(frame(), WM_MESG_NONE);
    EXPECT_EQ(opening->monitors, 1);
}

TEST_F(Frame, TabMovesTheFocusAndIsConsumed)
{
    frame();
    PROBE* second = new PROBE(50, 10, 10, 10, 1);
    manager->areas[0].manager.add_object(second, 0);
    WM_SCREEN_OBJECT* first = actor();
    WM_SCREEN_OBJECT* other_area = manager->areas[1].manager.get_screen_object(0);
    ASSERT_EQ(WM_SCREEN_OBJECT::focal_object, first);

    struct STEP
    {
        bool shift, control;
        WM_SCREEN_OBJECT* expected;
    };
    const STEP steps[] = {
        {false, false, second}, // next object
        {false, true, first},   // an area move starts with the focal object's own area
        {false, false, second},    {false, false, other_area}, // on into the next area
        {false, false, first},                                 // wrap-around
        {true, false, other_area},                             // previous wraps back
        {true, false, second},     {true, true, first},
    };
    for (const STEP& s : steps)
    {
        host_input_set_key_down(KEY_SHIFT, s.shift);
        host_input_set_key_down(KEY_CONTROL, s.control);
        KEYBOARD::code = KEY_TAB;
        frame();
        EXPECT_EQ(KEYBOARD::code, -1);
        EXPECT_EQ(WM_SCREEN_OBJECT::focal_object, s.expected)
            << "shift " << s.shift << " control " << s.control;
    }
}

TEST_F(Frame, TheFocusMarkFollowsTheDeviceLastUsed)
{
    frame();
    ACTOR* focal = actor();
    ASSERT_EQ(WM_SCREEN_OBJECT::focal_object, focal);
    EXPECT_EQ(WM_SCREEN_OBJECT::focus_mark_shown, 0) << "no key was pressed yet";

    // A key shows the mark and draws the focal object again; a pointer press hides it. A key
    // that nobody takes stays waiting and does not bring the mark back after the press.
    struct STEP
    {
        INT_S32 key;
        INT_U8 left;
        INT_U8 shown;
        bool redrawn;
    };
    const STEP steps[] = {
        {KEY_SPACE, 0, 1, true},  {KEY_SPACE, 0, 1, false}, // the same key still waiting
        {KEY_SPACE, 1, 0, true},  {KEY_SPACE, 1, 0, false}, // held
        {KEY_SPACE, 0, 0, false},                           // released, the old key still waiting
        {KEY_TAB, 0, 1, true},
    };
    for (const STEP& s : steps)
    {
        KEYBOARD::code = s.key;
        MOUSE::process_mouse_button(1, s.left);
        const int draws = focal->draws;
        frame();
        EXPECT_EQ(WM_SCREEN_OBJECT::focus_mark_shown, s.shown)
            << "key " << s.key << " left " << (int)s.left;
        if (WM_SCREEN_OBJECT::focal_object == focal)
        {
            EXPECT_EQ(focal->draws > draws, s.redrawn) << "key " << s.key;
        }
    }
    MOUSE::process_mouse_button(1, 0);
    KEYBOARD::code = -1;
}

TEST_F(Frame, FocusUpkeepMovesOrDropsALostFocus)
{
    frame();
    WM_MANAGER& area0 = manager->areas[0].manager;
    ACTOR* focal = actor();
    focal->not_owned = 1;
    area0.remove_object(focal, 1, 0); // handed back, not deleted
    frame();
    EXPECT_EQ(WM_SCREEN_OBJECT::focal_object, manager->areas[1].manager.get_screen_object(0));
    delete focal;

    WM_SCREEN_OBJECT* last = manager->areas[1].manager.get_screen_object(0);
    last->not_owned = 1;
    manager->areas[1].manager.remove_object(last, 1, 0);
    frame();
    EXPECT_EQ(WM_SCREEN_OBJECT::focal_object, nullptr);
    delete last;
}

TEST_F(Frame, PageMonitorsWaitForTheirDelay)
{
    WM_PAGE_MANAGER::monitor_delay_ms = 100;
    const int actor_monitors = actor()->monitors;
    page_monitor_calls[0] = 0;
    for (int i = 0; i < 10; ++i)
    {
        frame();
        host_advance_fake_clock(25);
    }
    EXPECT_EQ(actor()->monitors, actor_monitors + 10);
    EXPECT_GE(page_monitor_calls[0], 2);
    EXPECT_LE(page_monitor_calls[0], 3);
}

TEST_F(Frame, AResizedWindowRebuildsEveryPageOnce)
{
    frame();
    create_back_buffer(180, 140);
    frame();
    EXPECT_EQ(setups[0], 2);
    EXPECT_EQ(setups[1], 2);
    EXPECT_EQ(manager->known_window_width, 180);
    frame();
    EXPECT_EQ(setups[0], 2);
    close_window(0); // the fixture opens it again at its own size
}

// Reads the pointer the frame gives the widgets, and asks for a pointer shape.
class POINTER_PROBE : public PROBE
{
public:
    POINTER_PROBE() : PROBE(0, 0, 5, 5) {}
    INT_S16 seen_x = -9, seen_y = -9;
    INT_S32 seen_buttons = -9;
    INT_U8 wanted_cursor = 0;
    WM_MESG monitor() override
    {
        seen_x = MOUSE::x;
        seen_y = MOUSE::y;
        seen_buttons = MOUSE::buttons;
        pm->cursor = wanted_cursor;
        return PROBE::monitor();
    }
};

TEST_F(Frame, InjectedPointerLastsOneFrame)
{
    POINTER_PROBE* probe = new POINTER_PROBE;
    manager->areas[0].manager.add_object(probe, 0);
    MOUSE::x = 7;
    MOUSE::y = 8;
    manager->injected_x = 25;
    manager->injected_y = 20;
    manager->injected_button = 1;
    frame();
    EXPECT_EQ(probe->seen_x, 25);
    EXPECT_EQ(probe->seen_y, 20);
    EXPECT_EQ(probe->seen_buttons & 1, 1);
    EXPECT_EQ(MOUSE::x, 7);
    EXPECT_EQ(MOUSE::y, 8);
    EXPECT_EQ(MOUSE::buttons & 1, 0);
}

TEST_F(Frame, PointerShapeFollowsTheWidgets)
{
    POINTER_PROBE* probe = new POINTER_PROBE;
    manager->areas[0].manager.add_object(probe, 0);
    struct CASE
    {
        INT_U8 wanted;
        INT_S8 shown;
    };
    for (const CASE& c : {CASE{5, 5}, CASE{255, 5}, CASE{9, 5}, CASE{1, 1}, CASE{0, 0}})
    {
        probe->wanted_cursor = c.wanted;
        frame();
        EXPECT_EQ(MOUSE::current_cursor, c.shown) << (int)c.wanted;
    }
}

// A dialog that closes itself with its effect when the page manager asks.
class CLOSING_DIALOG : public PROBE, public WM_DIALOG_CLOSING
{
public:
    int close_calls = 0;
    INT_U8 skip = 9;
    CLOSING_DIALOG() : PROBE(0, 0, 10, 10, 0, 0) { object_type = WM_OBJECT_TYPE_DIALOG; }
    void close_from_page_manager(INT_U8 skip_effects) override
    {
        ++close_calls;
        skip = skip_effects;
    }
};

TEST_F(Frame, DialogsAreAskedToCloseThemselves)
{
    CLOSING_DIALOG* dialog = new CLOSING_DIALOG;
    PROBE* plain = new PROBE(0, 0, 10, 10, 0, 0);
    manager->areas[0].manager.add_modal_object(dialog, 0);
    manager->areas[0].manager.add_modal_object(plain, 0);
    manager->close_modal_dialogs(1);
    EXPECT_EQ(dialog->close_calls, 1);
    EXPECT_EQ(dialog->skip, 1);
    actor_result = WM_MESG_CLOSE_MODAL_DIALOGS;
    frame();
    EXPECT_EQ(dialog->close_calls, 2);
    EXPECT_EQ(dialog->skip, 0);
    EXPECT_EQ(WM_SCREEN_OBJECT::modal_screen_objects.count, 2); // closing is the dialog's own
    manager->areas[0].manager.clear_objects(1, 0, 0);
}

} // namespace
