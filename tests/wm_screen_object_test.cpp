// The screen object tree: ownership of children and modal objects, hit tests, geometry, focus,
// the update and monitor passes with modal capture, right clicks, and what deletion clears.
#include "wm_test_util.h"

#include "os_services.h"
#include "test_switches.h"
#include "wm_style_set.h"

#include <vector>

using wm_test::PROBE;

namespace {

// The fixture adds nothing of its own and serves to give these tests a suite name. Much of what
// they check lives in static members of WM_SCREEN_OBJECT and MOUSE, so a test that leaves a
// pointer or a button set there can affect the next one.
class ScreenObject : public wm_test::WINDOW_FIXTURE
{
};

// Stands in for a right click handler and counts through its data pointer. The 77 is an arbitrary
// value that the right click test looks for in the result of monitor, to show that the callback's
// answer is passed on.
WM_MESG count_call(WM_SCREEN_OBJECT*, void* counter, void*)
{
    ++*static_cast<int*>(counter);
    return 77;
}

TEST_F(ScreenObject, ChildrenAreOwnedUnlessMarkedNotOwned)
{
    WM_MANAGER parent;
    parent.x = 10;
    parent.y = 20;
    parent.area = 3;
    int deleted = 0;
    PROBE* owned = new PROBE(5, 5, 10, 10);
    // The counter is a local that the probe reaches through a pointer, so it has to outlive the
    // probe.
    owned->deleted = &deleted;
    PROBE kept(1, 2, 10, 10);
    // This probe is on the stack, so the parent must not delete it when it is removed.
    kept.not_owned = 1;

    // With 1 as the second argument the position is relative to the parent, so 5, 5 becomes 10 + 5
    // = 15 and 20 + 5 = 25. The next call passes 0 and leaves the position at 1, 2.
    parent.add_object(owned, 1);
    parent.add_object(&kept, 0);
    EXPECT_EQ(owned->x, 15);
    EXPECT_EQ(owned->y, 25);
    EXPECT_EQ(owned->area, 3);
    EXPECT_EQ(parent.get_screen_object(0), owned);
    EXPECT_EQ(parent.get_screen_object(1), &kept);
    // An index past the last child or below zero gives null, so callers can probe without checking
    // the count first.
    EXPECT_EQ(parent.get_screen_object(2), nullptr);
    EXPECT_EQ(parent.get_screen_object(-1), nullptr);

    // A not-owned child is hidden and handed back with area 0 instead of being deleted.
    parent.remove_object(&kept, 1, 1);
    EXPECT_FALSE(kept.visible);
    EXPECT_EQ(kept.area, 0);
    // The last argument of the removal subtracts the parent's position, giving -9. It does so
    // although this child was added without the matching offset.
    EXPECT_EQ(kept.x, 1 - 10);
    EXPECT_EQ(parent.children.count, 1);

    parent.remove_object(&kept, 1, 0); // no longer a child: ignored
    parent.remove_object(nullptr, 1, 0);
    parent.remove_object(owned, 1, 0);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(parent.children.count, 0);
}

TEST_F(ScreenObject, ModalObjectsTakeTheAreaBelowTheirParent)
{
    WM_MANAGER container;
    container.area = 1;
    PROBE* low = new PROBE(0, 0, 10, 10);
    PROBE* high = new PROBE(0, 0, 10, 10);
    // The final 0 makes this probe invisible. It is added last, so it sits above the others in the
    // modal list.
    PROBE* hidden_top = new PROBE(0, 0, 10, 10, 0, 0);
    high->object_type = WM_OBJECT_TYPE_DIALOG | WM_OBJECT_TYPE_CONFIRM;
    container.add_modal_object(low, 0);
    container.add_modal_object(high, 0);
    container.add_modal_object(hidden_top, 0);

    // Area 1 turns into -3, which fits -2 - area. The same sum turns -3 back into 1 when the
    // object is removed further down.
    EXPECT_EQ(low->area, -3);
    EXPECT_TRUE(low->is_modal_object());
    EXPECT_FALSE(container.is_modal_object());
    // The hidden object is in the list but does not count as active, so there are two and not
    // three.
    EXPECT_EQ(WM_SCREEN_OBJECT::get_active_modal_object_count(), 2);
    EXPECT_EQ(WM_SCREEN_OBJECT::get_active_modal_object_area(), -3);
    EXPECT_EQ(WM_SCREEN_OBJECT::get_active_modal_object(0), high);
    // A type matches when its bit is among those of the object: high carries two type bits and is
    // found by one of them. The 0 in the call above asks for no type and gives the topmost visible
    // object.
    EXPECT_EQ(WM_SCREEN_OBJECT::get_active_modal_object(WM_OBJECT_TYPE_DIALOG), high);
    EXPECT_EQ(WM_SCREEN_OBJECT::get_active_modal_object(WM_OBJECT_TYPE_GRID), nullptr);

    // Only the topmost visible modal object is monitored; the hidden one above it is skipped.
    container.monitor();
    EXPECT_EQ(high->monitors, 1);
    EXPECT_EQ(low->monitors, 0);
    EXPECT_EQ(hidden_top->monitors, 0);

    // Removing without deleting hands it back to the area below the parent's modal level.
    container.area = -3;
    container.remove_modal_object(high, 0, 0);
    EXPECT_EQ(high->area, 1);
    EXPECT_FALSE(high->is_modal_object());
    // The removal passed 0 for deleting, so the object belongs to the test again.
    delete high;
    container.clear_objects(1, 0, 0);
    EXPECT_EQ(WM_SCREEN_OBJECT::modal_screen_objects.count, 0);
}

TEST_F(ScreenObject, ModalThatAsksToBeDeletedLeavesAndTheWalkGoesOn)
{
    WM_MANAGER container;
    container.area = 0;
    int deleted = 0;
    PROBE* first = new PROBE(0, 0, 10, 10);
    PROBE* second = new PROBE(0, 0, 10, 10);
    // The probe hands this message back from update, which is how a modal object asks its
    // container to remove and delete it.
    first->update_result = WM_MESG_DELETE_MODAL;
    first->deleted = &deleted;
    container.add_modal_object(first, 0);
    container.add_modal_object(second, 0);

    // The container consumes the message, so its own caller sees WM_MESG_NONE. The list shrinks
    // during the walk, yet the second object must still get exactly one update.
    EXPECT_EQ(container.update(1), WM_MESG_NONE);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(second->updates, 1);
    EXPECT_EQ(WM_SCREEN_OBJECT::modal_screen_objects.count, 1);

    // The same request has to work from the monitor pass as well.
    second->monitor_result = WM_MESG_DELETE_MODAL;
    EXPECT_EQ(container.monitor(), WM_MESG_NONE);
    EXPECT_EQ(WM_SCREEN_OBJECT::modal_screen_objects.count, 0);
}

TEST_F(ScreenObject, ClearingChildrenAlsoTakesThemOutOfTheModalList)
{
    WM_MANAGER container;
    int deleted = 0;
    PROBE* both = new PROBE(0, 0, 10, 10);
    both->deleted = &deleted;
    container.add_object(both, 0);
    // One object is now in both the child list and the static modal list. Clearing the children
    // must delete it once and drop the modal entry too, or later passes would follow a dangling
    // pointer.
    container.add_modal_object(both, 0);
    container.clear_objects(0, 0, 1);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(WM_SCREEN_OBJECT::modal_screen_objects.count, 0);
}

TEST_F(ScreenObject, HitTestsFindTheTopmostVisibleChild)
{
    WM_MANAGER parent;
    parent.width = 50;
    parent.height = 50;
    PROBE* under = new PROBE(10, 10, 20, 20);
    PROBE* over = new PROBE(15, 15, 20, 20);
    PROBE* outside = new PROBE(60, 60, 10, 10); // sticks out of its parent
    // Added last and as large as the parent, this probe would win each hit inside it if invisible
    // objects were not skipped.
    PROBE* hidden = new PROBE(0, 0, 50, 50, 0, 0);
    parent.add_object(under, 0);
    parent.add_object(over, 0);
    parent.add_object(outside, 0);
    parent.add_object(hidden, 0);

    // The point 20, 20 lies in both overlapping probes and the one added later wins; 12, 12 lies
    // before the second one's corner at 15, 15.
    EXPECT_EQ(parent.find_object_at_pos(20, 20), over);
    EXPECT_EQ(parent.find_object_at_pos(12, 12), under);
    EXPECT_EQ(parent.find_object_at_pos(65, 65), outside);
    EXPECT_EQ(parent.find_object_at_pos(2, 2), &parent);
    EXPECT_EQ(parent.find_object_at_pos(100, 100), nullptr);
    EXPECT_TRUE(parent.is_in_child(65, 65));
    // is_in_me tests the object's own 50 x 50 rectangle, while is_in_child also finds a child that
    // sticks out of it.
    EXPECT_FALSE(parent.is_in_me(65, 65));
    parent.hide(0, 0);
    EXPECT_EQ(parent.find_object_at_pos(20, 20), nullptr);
}

TEST_F(ScreenObject, MoveAndResizeCarryTheChildren)
{
    WM_SCREEN_OBJECT parent;
    parent.width = parent.height = 40;
    PROBE* child = new PROBE(5, 5, 10, 10);
    parent.add_object(child, 0);
    parent.move(20, 30);
    EXPECT_EQ(child->x, 25);
    EXPECT_EQ(child->y, 35);
    // The child grows by as much as the parent: 50 - 40 = 10 makes its width 20, and 45 - 40 = 5
    // makes its height 15.
    parent.resize(50, 45, 1);
    EXPECT_EQ(child->width, 20);
    EXPECT_EQ(child->height, 15);

    parent.fixed_size = 1;
    // Reset first, so that a region marked by the refused resize would show up in the count.
    WM_SCREEN_OBJECT::update_regions_sz = 0;
    parent.resize(10, 10, 1);
    EXPECT_EQ(parent.width, 50);
    EXPECT_EQ(WM_SCREEN_OBJECT::update_regions_sz, 0); // nothing marked either

    WM_MANAGER container;
    container.fixed_size = 1;
    container.resize(30, 20, 0);
    EXPECT_EQ(container.width, 30);
    WM_MANAGER whole;
    EXPECT_EQ(whole.get_width(), 200); // a stored 0 takes the window's size
    EXPECT_EQ(whole.get_height(), 150);
}

// One focus callback: whom it was called for, and what focal_object held at that moment. The
// second value shows whether the pointer was switched before or after the call.
struct FOCUS_LOG
{
    WM_SCREEN_OBJECT* object;
    WM_SCREEN_OBJECT* focal_at_call;
};
// Shared by the tests that use log_focus, so each of them clears it first. Entries stand in call
// order.
std::vector<FOCUS_LOG> focus_log;

void log_focus(WM_SCREEN_OBJECT* object, void*)
{
    focus_log.push_back({object, WM_SCREEN_OBJECT::focal_object});
}

TEST_F(ScreenObject, TakingFocusTellsTheLoserAndTheGainer)
{
    focus_log.clear();
    PROBE a(0, 0, 10, 10, 1), b(20, 0, 10, 10, 1), closed(40, 0, 10, 10, 0);
    a.focus_callback = b.focus_callback = log_focus;
    a.take_focus();
    b.take_focus();
    EXPECT_EQ(WM_SCREEN_OBJECT::focal_object, &b);
    // The three entries are a gaining the focus, a losing it and b gaining it.
    ASSERT_EQ(focus_log.size(), 3u);
    EXPECT_EQ(focus_log[1].object, &a); // the loser, which sees the new focal object
    EXPECT_EQ(focus_log[1].focal_at_call, &b);
    EXPECT_EQ(focus_log[2].object, &b);

    closed.take_focus(); // allow_focus 0
    EXPECT_EQ(WM_SCREEN_OBJECT::focal_object, &b);
    // Hiding the focal object does not take the focus away from it, as the check below shows.
    b.hide(0, 0);
    a.hide(0, 0);
    a.take_focus(); // hidden
    EXPECT_EQ(WM_SCREEN_OBJECT::focal_object, &b);
    // The probes are locals and this pointer is static, so it is dropped before they go out of
    // scope.
    WM_SCREEN_OBJECT::focal_object = nullptr;
}

TEST_F(ScreenObject, DeletionClearsEveryGlobalPointerToTheObject)
{
    focus_log.clear();
    WM_MANAGER container;
    PROBE* gone = new PROBE(0, 0, 10, 10, 1);
    gone->focus_callback = log_focus;
    gone->take_focus();
    WM_SCREEN_OBJECT::mouse_wheel_focus = gone;
    WM_SCREEN_OBJECT::right_mouse_object = gone;
    container.add_modal_object(gone, 0);
    // Deleted directly and not through the container, so the destructor itself has to find and
    // clear these pointers and the modal entry.
    delete gone;
    EXPECT_EQ(WM_SCREEN_OBJECT::focal_object, nullptr);
    EXPECT_EQ(WM_SCREEN_OBJECT::mouse_wheel_focus, nullptr);
    EXPECT_EQ(WM_SCREEN_OBJECT::right_mouse_object, nullptr);
    EXPECT_EQ(WM_SCREEN_OBJECT::modal_screen_objects.count, 0);
    ASSERT_EQ(focus_log.size(), 2u); // gained, then lost when deleted
    // The pointer is already null when the callback hears of the loss, so the callback cannot
    // reach the dying object through it.
    EXPECT_EQ(focus_log[1].focal_at_call, nullptr);
}

TEST_F(ScreenObject, RightClickFollowsItsMode)
{
    struct CASE
    {
        int mode;
        int calls_after_press;
        int calls_after_release_inside;
    };
    // Mode 0 calls on the press, mode 1 on the release and mode 2 on both. The counts add up over
    // one click, so mode 2 goes from 1 to 2.
    const CASE cases[] = {{0, 1, 1}, {1, 0, 1}, {2, 1, 2}};
    for (const CASE& c : cases)
    {
        int calls = 0;
        PROBE target(10, 10, 20, 20, 1);
        target.right_click_callback = count_call;
        target.right_click_data = &calls;
        target.right_click_mode = c.mode;

        MOUSE::x = MOUSE::y = 15;
        MOUSE::buttons = 2;
        const WM_MESG pressed = target.monitor();
        EXPECT_EQ(calls, c.calls_after_press) << "mode " << c.mode;
        EXPECT_EQ(pressed, c.calls_after_press ? 77 : 0);
        // The press is remembered in mode 1 too, where nothing has been called yet; the release
        // needs it to know where the click began.
        EXPECT_EQ(WM_SCREEN_OBJECT::right_mouse_object, &target);
        EXPECT_EQ(WM_SCREEN_OBJECT::focal_object, &target);
        MOUSE::buttons = 0;
        target.monitor();
        EXPECT_EQ(calls, c.calls_after_release_inside) << "mode " << c.mode;
        EXPECT_EQ(WM_SCREEN_OBJECT::right_mouse_object, nullptr);

        // Pressed inside, released outside: only the press calls.
        calls = 0;
        MOUSE::buttons = 2;
        target.monitor();
        MOUSE::x = MOUSE::y = 100;
        MOUSE::buttons = 0;
        target.monitor();
        EXPECT_EQ(calls, c.mode == 1 ? 0 : 1) << "mode " << c.mode;
        // A press outside does nothing.
        MOUSE::buttons = 2;
        target.monitor();
        EXPECT_EQ(WM_SCREEN_OBJECT::right_mouse_object, nullptr);
        MOUSE::buttons = 0;
    }
}

TEST_F(ScreenObject, ReturnWithControlIsTheKeyboardRightClick)
{
    int calls = 0;
    PROBE target(10, 10, 20, 20, 1);
    target.right_click_callback = count_call;
    target.right_click_data = &calls;
    // Mode 1 calls on the release, so the single call counted below can come from nothing but
    // letting go of Return.
    target.right_click_mode = 1;
    target.take_focus();
    // The pointer is far outside the target, so the focus alone ties the keys to it.
    MOUSE::x = MOUSE::y = 150;

    host_input_set_key_down(KEY_CONTROL, 1);
    host_input_set_key_down(KEY_RETURN, 1);
    target.monitor();
    EXPECT_EQ(WM_SCREEN_OBJECT::right_mouse_object, &target);
    EXPECT_TRUE(target.return_key_down);
    host_input_set_key_down(KEY_RETURN, 0); // released with Control still held: the release
    target.monitor();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(target.return_key_down);

    // Control released before Return: the mouse state counts again.
    host_input_set_key_down(KEY_RETURN, 1);
    host_input_set_key_down(KEY_CONTROL, 0);
    // Both keys changed since the last monitor, so this pass sees Return down without Control. The
    // object still notes the key as down, but no right click begins.
    target.monitor();
    EXPECT_EQ(WM_SCREEN_OBJECT::right_mouse_object, nullptr);
    EXPECT_TRUE(target.return_key_down);
    WM_SCREEN_OBJECT::focal_object = nullptr;
}

TEST_F(ScreenObject, UpdateSamplesTheClockOncePerPass)
{
    host_set_fake_clock(1000250);
    WM_SCREEN_OBJECT root;
    PROBE* child = new PROBE(0, 0, 5, 5);
    root.add_object(child, 0);
    root.update(0);
    EXPECT_EQ(WM_SCREEN_OBJECT::now_ms, get_ms_count());
    const INT_U32 now = WM_SCREEN_OBJECT::now_ms;
    // The second period is not twice the first, so the periods cannot be had by shifting a single
    // value.
    static const INT_U32 periods[8] = {50, 125, 250, 500, 1000, 2000, 4000, 8000};
    // A flag is the parity of the time divided by its period. At 1000250, 1000250 / 50 = 20005 is
    // odd and sets bit 0, while 1000250 / 125 = 8002 is even and clears bit 1.
    for (int bit = 0; bit < 8; ++bit)
        EXPECT_EQ((WM_SCREEN_OBJECT::flashing_flags >> bit) & 1, (now / periods[bit]) & 1) << bit;
    EXPECT_EQ(child->updates, 1);
}

} // namespace

namespace {

// These statics are shared by the whole test program, so the values hold as long as tests that ran
// before put back what they changed.
TEST(ScreenObjectStatics, StartValues)
{
    // Comparing addresses shows that the member is the shared cache itself and not a copy.
    EXPECT_EQ(&WM_SCREEN_OBJECT::image_cache, &wm_image_cache());
    EXPECT_EQ(WM_SCREEN_OBJECT::return_key, (INT_U32)KEY_RETURN);
    EXPECT_EQ(WM_SCREEN_OBJECT::system_default_shading_type, SCROBJ_SHADING_DOUBLE);
    EXPECT_EQ(WM_SCREEN_OBJECT::object_effects_delay, 200);
    EXPECT_EQ(WM_SCREEN_OBJECT::outline_colour, COLOUR_YELLOW);
    WM_SCREEN_OBJECT object(0, nullptr, nullptr, nullptr);
    EXPECT_FALSE(object.visible);
    EXPECT_FALSE(object.draw_requested);
    EXPECT_EQ(object.area, -1);
    EXPECT_EQ(object.right_click_mode, 2);
    EXPECT_EQ(WM_SCREEN_OBJECT::surface, get_back_buffer(0));
}

} // namespace
