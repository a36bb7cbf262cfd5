// The push button: construction from style sets and colours, the trigger modes, auto-repeat
// timing, Return and hot keys, the tooltip's delay and placement, hover and disabled states, and
// the drawn and skinned looks against reference screenshots.
#include "widgets_test_util.h"

#include "test_switches.h"
#include "wm_button.h"
#include "wm_dialog.h"
#include "wm_page_manager.h"
#include "wm_script.h"
#include "wm_style_set.h"

#include <vector>

using widgets_test::frame;
using widgets_test::pointer;

namespace {

// Fixture that gives the button tests their names. The tests work through shared static state:
// they set a pointer position or a key, then run a frame or call monitor, and the button compares
// that input with what it saw the pass before. One input change per pass is therefore the rule,
// since a press and a release set between two passes would go unseen. Callbacks report through
// plain structs or file-level counters, which are checked after each pass.
class Button : public widgets_test::WIDGET_FIXTURE
{
};

// Shared between a test and count_call through the button's data pointer. The button keeps that
// address, so a CALLS is declared before the manager or button that uses it and is destroyed after
// it.
struct CALLS
{
    int count = 0;
    std::vector<INT_U8> releasing;
    // What count_call returns, so a test can choose the message the button receives from its
    // callback.
    WM_MESG answer = WM_MESG_NONE;
};

// Installed as the button callback. The data must be a CALLS and the object must be a WM_BUTTON,
// since both casts are unchecked.
WM_MESG count_call(WM_SCREEN_OBJECT* object, void* data, void*)
{
    CALLS* calls = static_cast<CALLS*>(data);
    ++calls->count;
    // The flag is copied during the call because it tells which edge fired the callback, and a
    // later pass may change it.
    calls->releasing.push_back(static_cast<WM_BUTTON*>(object)->releasing);
    return calls->answer;
}

WM_BUTTON* make_button(CALLS& calls, INT_U8 trigger)
{
    // The corners are inclusive: 20 to 79 by 20 to 39 makes a button 60 wide and 20 high. Tooltip
    // and pointer positions in the tests below depend on these numbers. The tests add the result
    // to a WM_MANAGER and do not delete it themselves.
    return new WM_BUTTON(20, 20, 79, 39, COLOUR(0xFF808080u), COLOUR_WHITE, "OK",
                         BUTTON_TYPE_NORMAL, 0, 0x000F, count_call, &calls, nullptr, 1, trigger);
}

// A file-level counter, because the creation callback is a plain function and the test passes it
// no data of its own.
int created = 0;
void count_creation(WM_SCREEN_OBJECT*, void*)
{
    ++created;
}

// Builds a button from a style set and checks where each style field ends up, then how the width
// reacts to new text, and last what a style without border flags gives.
TEST_F(Button, StyleSetConstructionMapsTheLook)
{
    WM_STYLE_SET style;
    style.ssf = ssf_draw_border | ssf_indent_border | ssf_left_justify_text;
    style.ssef = ssef_auto_depress | ssef_indent_when_active;
    style.shading_flags = 0x00FF;
    style.bg_colour = COLOUR(0xFF102030u);
    // Left invisible on purpose: the button is expected to fall back to the style's background
    // colour for its active colour.
    style.active_colour = COLOUR_INVISIBLE;
    style.fg_colour = COLOUR(0xFFFFFF00u);
    style.mouse_over_colour = COLOUR(0xFF00FF00u);
    style.border_left_gap = 3;
    // Reset before the callback is installed, and the callback is installed before the button is
    // built, so the count checked below covers exactly one construction.
    created = 0;
    WM_SCREEN_OBJECT::creation_callback = count_creation;

    // A far corner before the near one sizes the button to its text and gaps.
    WM_BUTTON button(10, 10, 0, 0, style, "Install", nullptr, nullptr, nullptr, nullptr,
                     TRIGGER_ON_RELEASE);
    // The border thickness is asked of the button rather than written as a number, so the size
    // checks hold for whatever thickness the shading flags give.
    const INT_S16 thick = button.get_shading_size(SCROBJ_SHADING_DEFAULT);
    const INT_S32 text_width = WM_SCREEN_OBJECT::surface->get_string_width(
        button.font_id, button.font_x_sz, button.font_y_sz, "Install", -1, 0);
    // The 3 is border_left_gap from the style. The thickness enters the width once but the height
    // twice.
    EXPECT_EQ(button.width, text_width + 3 + thick);
    EXPECT_EQ(button.height, button.font_y_sz + 2 * thick);
    // The style's 0x00FF arrives with 0x8000 added. The second button below shows that without the
    // ssf flags the result is 0, although the style still holds 0x00FF.
    EXPECT_EQ(button.shading_flags, 0x80FF);
    EXPECT_TRUE(button.flags & bf_fixed_border);
    EXPECT_TRUE(button.flags & bf_left_justify_text);
    EXPECT_EQ(button.button_type, BUTTON_TYPE_AUTO_DEPRESS);
    EXPECT_EQ(button.active_colour, style.bg_colour);
    EXPECT_EQ(button.text_colour, style.fg_colour);
    EXPECT_EQ(button.mouse_over_colour, style.mouse_over_colour);
    EXPECT_EQ(button.indent_when_active, 1);
    EXPECT_TRUE(button.object_type & WM_OBJECT_TYPE_BUTTON);
    EXPECT_EQ(created, 1);

    // Fitting widens to the text plus gaps plus 1, never narrows.
    const INT_S16 wide = button.width;
    // The result 1 means the text was accepted. The shorter text leaves the width alone, so a
    // button does not shrink when its label changes.
    EXPECT_EQ(button.set_string("A", 1), 1);
    EXPECT_EQ(button.width, wide);
    EXPECT_EQ(button.set_string("Install everything", 1), 1);
    EXPECT_EQ(button.width,
              WM_SCREEN_OBJECT::surface->get_string_width(
                  button.font_id, button.font_x_sz, button.font_y_sz, "Install everything", -1, 0) +
                  3 + thick + 1);
    // A null string is refused with 0 rather than treated as empty text.
    EXPECT_EQ(button.set_string(nullptr, 1), 0);

    // Only the ssf flags are cleared, so the difference in shading comes from them alone.
    style.ssf = 0;
    WM_BUTTON plain(0, 0, 9, 9, style, "", "", nullptr, nullptr, nullptr, TRIGGER_ON_RELEASE);
    EXPECT_EQ(plain.shading_flags, 0);
    // An empty hint text creates no tooltip object, so code that uses hint has to allow for null.
    EXPECT_EQ(plain.hint, nullptr);
}

// Each row: the trigger mode and a pointer script (x, y, buttons) with the callback count expected
// after each frame.
struct TRIGGER_CASE
{
    const char* what;
    // Passed to make_button as the trigger argument.
    INT_U8 mode;
    std::vector<std::vector<int>> steps; // {x, y, buttons, expected calls}
};

// Runs each script against a fresh button and manager. The expected count in every step is a
// running total, so a callback that fires a frame early or twice is caught at the step where it
// happens.
TEST_F(Button, TriggerModes)
{
    // The button spans 20 to 79 across and 20 to 39 down, so x 30 is inside and x 150 is outside,
    // while y 30 is always within its height.
    const int in = 30, out = 150;
    const TRIGGER_CASE cases[] = {
        {"release inside", TRIGGER_ON_RELEASE, {{in, 30, 0, 0}, {in, 30, 1, 0}, {in, 30, 0, 1}}},
        {"release after leaving",
         TRIGGER_ON_RELEASE,
         {{in, 30, 0, 0}, {in, 30, 1, 0}, {out, 30, 1, 0}, {out, 30, 0, 0}, {in, 30, 0, 0}}},
        {"press outside release inside",
         TRIGGER_ON_RELEASE,
         {{out, 30, 1, 0}, {in, 30, 1, 0}, {in, 30, 0, 0}}},
        {"press",
         TRIGGER_ON_PRESS,
         {{in, 30, 0, 0}, {in, 30, 1, 1}, {in, 30, 1, 1}, {in, 30, 0, 1}}},
        {"release outside",
         TRIGGER_ON_RELEASE_OUTSIDE,
         {{in, 30, 0, 0}, {in, 30, 1, 0}, {out, 30, 1, 0}, {out, 30, 0, 1}}},
        {"release outside, released inside",
         TRIGGER_ON_RELEASE_OUTSIDE,
         {{in, 30, 0, 0}, {in, 30, 1, 0}, {in, 30, 0, 0}}},
    };
    for (const TRIGGER_CASE& c : cases)
    {
        // New for every case, so counts start at 0, and declared before root so that it outlives
        // the button holding its address.
        CALLS calls;
        WM_MANAGER root;
        WM_BUTTON* button = make_button(calls, c.mode);
        root.add_object(button, 0);
        int step = 0;
        for (const std::vector<int>& s : c.steps)
        {
            // One frame per step. Most scripts open with the pointer up inside, because a press
            // counts only after the button has seen the pointer released.
            pointer((INT_S16)s[0], (INT_S16)s[1], s[2]);
            frame(root);
            EXPECT_EQ(calls.count, s[3]) << c.what << " step " << step;
            ++step;
        }
        // Of the release scripts only the click inside reaches a count of 1, and its callback must
        // have seen the releasing flag set.
        if (c.mode == TRIGGER_ON_RELEASE && calls.count == 1)
        {
            EXPECT_EQ(calls.releasing[0], 1) << c.what;
        }
    }
}

// Holds the pointer down on a repeating button for a simulated second, records when the first call
// comes, then checks the total and that letting go adds no call.
TEST_F(Button, AutoRepeatBeginsAfterTheThresholdAndEndsWithoutARelease)
{
    CALLS calls;
    WM_MANAGER root;
    WM_BUTTON* button = make_button(calls, TRIGGER_ON_RELEASE | TRIGGER_AUTO_REPEAT);
    root.add_object(button, 0);
    pointer(30, 30, 0);
    frame(root);
    pointer(30, 30, 1);
    frame(root); // the press
    // -1 means no repeat seen yet; it also keeps later passes of the loop from overwriting the
    // first time.
    int first_repeat_ms = -1;
    // Counts 10 ms for each frame, the step by which the fake clock moves here, so elapsed is the
    // time since the press was seen.
    for (int elapsed = 10; elapsed <= 1000; elapsed += 10)
    {
        frame(root);
        if (calls.count == 1 && first_repeat_ms < 0)
            first_repeat_ms = elapsed;
    }
    // More than 300 ms after the press, then every frame more than 30 ms after the last.
    EXPECT_EQ(first_repeat_ms, 310);
    // With frames 10 ms apart, more than 30 ms means a repeat every 40 ms. The first comes at 310
    // and 690 ms remain, so 690 / 40 gives 17 more and 18 in all, the last at 990.
    EXPECT_EQ(calls.count, 1 + (1000 - 310) / 40);
    // The release that follows must not count as a click: the total stays the same although the
    // trigger is TRIGGER_ON_RELEASE, and the button ends up unpressed.
    const int repeats = calls.count;
    pointer(30, 30, 0);
    frame(root);
    EXPECT_EQ(calls.count, repeats);
    EXPECT_EQ(button->pressed, 0);
}

// Takes the same button through four situations: no focus, focus, always_focal and a hot key. The
// counts build up, so each stage adds one call to the one before.
TEST_F(Button, ReturnOnAFocalButtonAndHotKeysAnywhere)
{
    CALLS calls;
    WM_MANAGER root;
    WM_BUTTON* button = make_button(calls, TRIGGER_ON_RELEASE);
    root.add_object(button, 0);
    // Parked outside the button so that the calls can come only from keys.
    pointer(150, 120, 0);

    // Not focal: Return does nothing.
    host_input_set_key_down(KEY_RETURN, 1);
    frame(root);
    host_input_set_key_down(KEY_RETURN, 0);
    frame(root);
    EXPECT_EQ(calls.count, 0);

    WM_SCREEN_OBJECT::focal_object = button;
    host_input_set_key_down(KEY_RETURN, 1);
    frame(root);
    // Key down only presses the button. The callback waits for key up, as it does for a pointer
    // click in this trigger mode.
    EXPECT_EQ(calls.count, 0);
    EXPECT_EQ(button->pressed, 1);
    // A further frame with the key still held must neither fire nor repeat.
    frame(root);
    host_input_set_key_down(KEY_RETURN, 0);
    frame(root);
    EXPECT_EQ(calls.count, 1);
    WM_SCREEN_OBJECT::focal_object = nullptr;

    // always_focal answers Return without focus.
    button->always_focal = 1;
    host_input_set_key_down(KEY_RETURN, 1);
    frame(root);
    host_input_set_key_down(KEY_RETURN, 0);
    frame(root);
    EXPECT_EQ(calls.count, 2);
    // Switched off again so that the next call can be credited to the hot key alone.
    button->always_focal = 0;

    // The button has no focus at this point, so Space works purely because it was registered as
    // the hot key.
    button->set_hotkey(KEY_SPACE);
    host_input_set_key_down(KEY_SPACE, 1);
    frame(root);
    host_input_set_key_down(KEY_SPACE, 0);
    frame(root);
    EXPECT_EQ(calls.count, 3);
}

// Puts two buttons and a plain object under one manager and moves the focus between them, to show
// which button a tapped key reaches.
TEST_F(Button, ReturnPressesTheDefaultButtonUnlessTheFocusAnswersIt)
{
    CALLS default_calls, other_calls;
    WM_MANAGER root;
    WM_BUTTON* default_button = make_button(default_calls, TRIGGER_ON_RELEASE);
    default_button->default_button = 1;
    WM_BUTTON* other = make_button(other_calls, TRIGGER_ON_RELEASE);
    other->move(100, 20);
    // An object that can hold the focus but is no button, so Return has to pass on to the default
    // button.
    wm_test::PROBE* plain = new wm_test::PROBE(0, 100, 10, 10, 1);
    root.add_object(default_button, 0);
    root.add_object(other, 0);
    root.add_object(plain, 0);
    pointer(150, 120, 0);
    // A full key stroke takes two frames: one to see the key go down and one to see it come up,
    // which is when these buttons call back.
    auto tap = [&](INT_U32 key) {
        host_input_set_key_down(key, 1);
        frame(root);
        host_input_set_key_down(key, 0);
        frame(root);
    };

    // Which button a key presses, by what has the focus: a focal button answers Return itself,
    // or with Space alone like a check box's box; anything else leaves Return to the default.
    const struct
    {
        WM_SCREEN_OBJECT* focal;
        INT_U8 other_takes_return;
        INT_U32 key;
        int default_count, other_count;
    } cases[] = {
        {nullptr, 1, KEY_RETURN, 1, 0}, {plain, 1, KEY_RETURN, 1, 0}, {other, 1, KEY_RETURN, 0, 1},
        {other, 0, KEY_RETURN, 1, 0},   {other, 0, KEY_SPACE, 0, 1},  {nullptr, 1, KEY_SPACE, 0, 0},
    };
    for (const auto& c : cases)
    {
        // Both counts are cleared for each row, so the expected numbers are per tap and not
        // running totals.
        default_calls.count = other_calls.count = 0;
        WM_SCREEN_OBJECT::focal_object = c.focal;
        // With this at 0 the focal button leaves Return to the default button but still answers
        // Space.
        other->return_presses = c.other_takes_return;
        tap(c.key);
        // c is a reference into the array, so subtracting the array's start gives the row number
        // for the message.
        EXPECT_EQ(default_calls.count, c.default_count) << "case " << (&c - cases);
        EXPECT_EQ(other_calls.count, c.other_count) << "case " << (&c - cases);
    }
    EXPECT_TRUE(default_button->takes_focus_first());
    EXPECT_FALSE(other->takes_focus_first());
    // The focus pointer is static and outlives root, so it is cleared before the button it may
    // point to is gone.
    WM_SCREEN_OBJECT::focal_object = nullptr;
}

// Calls monitor directly, without a manager, so that the message the button returns can be
// checked, first enabled and then disabled.
TEST_F(Button, CallbackResultsAndDisabledButtons)
{
    CALLS calls;
    WM_BUTTON button(20, 20, 79, 39, COLOUR(0xFF808080u), COLOUR_WHITE, "OK", BUTTON_TYPE_NORMAL, 0,
                     0x000F, count_call, &calls, nullptr, 1, TRIGGER_ON_PRESS);
    // The button must see the pointer up once: a press held from before it was shown is not its.
    pointer(30, 30, 1);
    EXPECT_EQ(button.monitor(), WM_MESG_NONE);
    pointer(30, 30, 0);
    button.monitor();
    pointer(30, 30, 1);
    host_advance_fake_clock(10);
    EXPECT_EQ(button.monitor(), WM_MESG_HANDLED); // 0 from the callback becomes 1
    pointer(30, 30, 0);
    button.monitor();
    // A non-zero answer must come through unchanged, unlike the 0 above, which the button turns
    // into WM_MESG_HANDLED.
    calls.answer = WM_MESG_REBUILD_PAGE;
    pointer(30, 30, 1);
    EXPECT_EQ(button.monitor(), WM_MESG_REBUILD_PAGE);
    pointer(30, 30, 0);
    button.monitor();

    // The pointer leaves while the button is still enabled, so the press after set_enabled enters
    // a disabled button from outside.
    pointer(150, 30, 0);
    button.monitor();
    button.set_enabled(0);
    pointer(30, 30, 1);
    EXPECT_EQ(button.monitor(), WM_MESG_NONE);
    // The two presses made while enabled. The press on the disabled button adds nothing, and the
    // pointer over it does not count as hovering.
    EXPECT_EQ(calls.count, 2);
    EXPECT_EQ(button.hovered, 0);
}

// For this button type, entering stands for the press and leaving for the release. Both trigger
// bits are given, so each crossing calls back, and releasing tells the two apart.
TEST_F(Button, AutoActivateFiresOnEnteringAndLeaving)
{
    CALLS calls;
    WM_BUTTON button(20, 20, 79, 39, COLOUR(0xFF808080u), COLOUR_WHITE, "Sub",
                     BUTTON_TYPE_AUTO_ACTIVATE, 0, 0x000F, count_call, &calls, nullptr, 1,
                     TRIGGER_ON_PRESS | TRIGGER_ON_RELEASE);
    // Establishes that the pointer is outside, so the next pass sees it enter.
    pointer(150, 30, 0);
    button.monitor();
    pointer(30, 30, 0);
    button.monitor();
    EXPECT_EQ(calls.count, 1);
    EXPECT_EQ(calls.releasing.back(), 0);
    pointer(30, 30, 1); // a real click inside does nothing
    EXPECT_EQ(button.monitor(), WM_MESG_NONE);
    pointer(30, 30, 0);
    button.monitor();
    EXPECT_EQ(calls.count, 1);
    pointer(150, 30, 0);
    button.monitor();
    EXPECT_EQ(calls.count, 2);
    EXPECT_EQ(calls.releasing.back(), 1);
}

// Follows one tooltip through its life: the delay, placement at the right edge, following the
// pointer, flipping below at the top edge, closing on a press and removal.
TEST_F(Button, TooltipOpensAfterTheDelayAndStaysOnScreen)
{
    CALLS calls;
    WM_MANAGER root;
    WM_BUTTON* button = new WM_BUTTON(150, 120, 199, 149, COLOUR(0xFF808080u), COLOUR_WHITE, "Go",
                                      BUTTON_TYPE_NORMAL, 0, 0x000F, count_call, &calls, nullptr, 1,
                                      TRIGGER_ON_RELEASE);
    root.add_object(button, 0);
    button->set_hint_text("A long tooltip text");
    ASSERT_NE(button->hint, nullptr);
    // Kept for the checks below, and valid only until the empty hint text near the end removes the
    // object.
    WM_SCRIPT* hint = button->hint;

    pointer(190, 140, 0);
    frame(root);
    // Records the pointer column from the first frame over the button; it goes back to -1 once the
    // pointer has left.
    EXPECT_EQ(button->hint_x, 190);
    EXPECT_FALSE(hint->is_modal_object());
    frame(root, 1000);
    EXPECT_FALSE(hint->is_modal_object()); // one whole second is not enough
    // Together with the frame before, 2100 ms have passed since the pointer arrived without
    // moving.
    frame(root, 1100);
    // Asserted, because the placement checks below mean nothing while the tooltip is closed.
    ASSERT_TRUE(hint->is_modal_object());
    EXPECT_TRUE(hint->visible);
    // Placed just above the button (never over it) at the pointer's column, pulled back inside
    // the window at the right.
    EXPECT_EQ(hint->x, 200 - hint->width);
    // Two pixels separate the tooltip's bottom from the button's top at 120.
    EXPECT_EQ(hint->y, 120 - 2 - hint->height);

    // It follows the pointer's column, staying above the button.
    pointer(160, 135, 0);
    frame(root);
    EXPECT_EQ(hint->y, 120 - 2 - hint->height);
    // The smaller of the pointer's column and the last column that still fits in the 200 wide
    // window. A tooltip 100 wide sits at 100, one 30 wide at 160.
    EXPECT_EQ(hint->x, 200 - hint->width > 160 ? 160 : 200 - hint->width);

    // A button at the window's top edge: the tooltip goes below it, still inside the window.
    button->move(150, 0);
    pointer(160, 10, 0);
    frame(root);
    EXPECT_EQ(hint->y, button->y + button->height + 2);
    EXPECT_LE(hint->x + hint->width, 200);
    // Back to the first position, so that 160, 135 lies inside the button again for the press.
    button->move(150, 120);

    // A press inside closes it and restarts the timing.
    pointer(160, 135, 1);
    frame(root);
    EXPECT_FALSE(hint->is_modal_object());
    pointer(160, 135, 0);
    frame(root);
    // Leaving the button resets the remembered column, so the next visit starts its delay afresh.
    pointer(10, 10, 0);
    frame(root);
    EXPECT_EQ(button->hint_x, -1);

    // An empty hint removes the tooltip.
    button->set_hint_text("");
    EXPECT_EQ(button->hint, nullptr);
}

// A button in a dialog: its tooltip stays inside the dialog's panel, clear of its edge, so that
// it never crosses the panel's border.
TEST_F(Button, TooltipStaysInsideItsDialog)
{
    CALLS calls;
    WM_MANAGER root;
    EFFECT_INFO no_effects = {0, 0, 0, 255};
    WM_DIALOG* dialog = new WM_DIALOG(10, 10, 170, 130, "", nullptr, nullptr, nullptr, &no_effects);
    root.add_object(dialog, 1);
    WM_BUTTON* button =
        new WM_BUTTON(0, 0, 39, 19, COLOUR(0xFF808080u), COLOUR_WHITE, "Go", BUTTON_TYPE_NORMAL, 0,
                      0x000F, count_call, &calls, nullptr, 1, TRIGGER_ON_RELEASE);
    // The button is 40 by 20, so the offsets of 45 and 25 used next leave it 5 pixels from the
    // dialog's right and bottom edges.
    dialog->add_object(button, 1);
    // At the dialog's bottom right, as a wizard's Next is.
    button->move((INT_S16)(dialog->x + dialog->width - 45),
                 (INT_S16)(dialog->y + dialog->height - 25));
    button->set_hint_text("Tip text");
    ASSERT_NE(button->hint, nullptr);
    WM_SCRIPT* hint = button->hint;
    // A precondition of the checks below: with 6 pixels kept clear on each side, a tooltip that is
    // too wide could not satisfy both the left and the right limit.
    ASSERT_LT(hint->width, dialog->width - 12);
    // Only 10 pixels from the dialog's right edge, so a tooltip placed at the pointer's column has
    // to be pulled back to stay inside the panel.
    pointer((INT_S16)(button->x + 35), (INT_S16)(button->y + 10), 0);
    frame(root);
    frame(root);
    EXPECT_NE(button->hint_x, -1) << "the pointer is not over the button at " << button->x << ", "
                                  << button->y;
    frame(root, 1000);
    frame(root, 1100);
    ASSERT_TRUE(hint->is_modal_object());
    EXPECT_GE(hint->x, dialog->x + 6);
    EXPECT_LE(hint->x + hint->width, dialog->x + dialog->width - 6);
    EXPECT_GE(hint->y, dialog->y + 6);
    EXPECT_LE(hint->y + hint->height, button->y - 2) << "over the button";
}

// Runs the same frames without and then with a flash text, watching flash_on.
TEST_F(Button, FlashTextFlashesOnlyWhenNotEmpty)
{
    WM_BUTTON button(0, 0, 49, 19, COLOUR(0xFF808080u), COLOUR_WHITE, "Flash", BUTTON_TYPE_NORMAL,
                     0, 0x000F, nullptr, nullptr, nullptr, 1, TRIGGER_ON_RELEASE);
    for (int i = 0; i < 3; ++i)
    {
        frame(button, 2000);
        EXPECT_EQ(button.flash_on, 0);
    }
    button.flash_text.set(button.flash_text.value, "NOW");
    // Indexed by flash_on itself, which must therefore be 0 or 1. The test needs both states to
    // turn up within four frames, not any particular order.
    INT_U8 seen[2] = {0, 0};
    for (int i = 0; i < 4; ++i)
    {
        frame(button, 2000);
        seen[button.flash_on] = 1;
    }
    EXPECT_TRUE(seen[0] && seen[1]);
}

// Filled by record_drag, one entry in each vector per call, so equal indexes belong to the same
// event.
struct DRAG_LOG
{
    std::vector<INT_S32> events;
    std::vector<WM_SCREEN_OBJECT*> targets;
};

// The data must be a DRAG_LOG. Only the event and its target are kept; the position is ignored.
WM_MESG record_drag(WM_BUTTON*, WM_SCREEN_OBJECT* target, INT_S32, INT_S32, INT_S32 event,
                    void* data, void*)
{
    DRAG_LOG* log = static_cast<DRAG_LOG*>(data);
    log->events.push_back(event);
    log->targets.push_back(target);
    return WM_MESG_NONE;
}

// Compares a click with a real drag on a button that has both a drag callback and an ordinary one,
// to show which of the two each gesture reaches.
TEST_F(Button, DragAndDropReportsItsEvents)
{
    CALLS calls;
    DRAG_LOG log;
    WM_MANAGER root;
    WM_BUTTON* button = make_button(calls, TRIGGER_ON_RELEASE);
    root.add_object(button, 0);
    button->drag_callback = record_drag;
    button->drag_data = &log;
    // A mask of the events wanted; the ones checked below are among them.
    button->drag_events =
        DRAG_START | DRAG_DROPPED_IN_PLACE | DRAG_DROPPED_ON_OBJECT | DRAG_DROPPED_ON_SELF;

    // A plain click reports a drop in place, then its ordinary release.
    pointer(30, 30, 0);
    frame(root);
    pointer(30, 30, 1);
    frame(root);
    pointer(30, 30, 0);
    frame(root);
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0], DRAG_DROPPED_IN_PLACE);
    EXPECT_EQ(calls.count, 1);

    // A real drag: the button draws on top while it moves, and the drop elsewhere disarms it.
    log.events.clear();
    // Pressed at the same point as the click. What makes it a drag is the move to 100, 90 with the
    // button still held.
    pointer(30, 30, 1);
    frame(root);
    pointer(100, 90, 1);
    frame(root);
    EXPECT_EQ(button->dragging, 1);
    EXPECT_TRUE(button->is_modal_object());
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0], DRAG_START);
    draw(*button); // the ghost
    pointer(110, 95, 1);
    frame(root);
    pointer(110, 95, 0);
    frame(root);
    ASSERT_EQ(log.events.size(), 2u);
    // The drop at 110, 95 lies outside the button's own area, so it is reported as a drop
    // elsewhere and not in place.
    EXPECT_EQ(log.events[1], DRAG_DROPPED_ON_OBJECT);
    EXPECT_EQ(button->dragging, 0);
    EXPECT_FALSE(button->is_modal_object());
    // The drag state is back to idle, with -1 as the mark for no drag. The ordinary callback still
    // has only the call from the earlier click.
    EXPECT_EQ(button->drag_x, -1);
    EXPECT_EQ(calls.count, 1);
    EXPECT_EQ(button->visible, 1);
}

// Checks a tooltip that opens on a press instead of after a delay, together with the callback for
// entering and leaving.
TEST_F(Button, PressTooltipAndHoverCallback)
{
    CALLS calls;
    WM_MANAGER root;
    WM_BUTTON* button = make_button(calls, TRIGGER_ON_RELEASE);
    root.add_object(button, 0);
    button->set_hint_text("Hold");
    button->hint_on_press = 1;
    // Static because a lambda without captures can still use static locals, and only such a lambda
    // converts to a plain function pointer. They are set to 0 separately, since the initial values
    // apply only once.
    static int entered, left;
    entered = left = 0;
    button->hover_callback = [](WM_BUTTON*, INT_U8 over, void*, void*) {
        if (over)
            ++entered;
        else
            ++left;
    };
    pointer(30, 30, 0);
    frame(root);
    EXPECT_EQ(entered, 1);
    EXPECT_FALSE(button->hint->is_modal_object());
    // Hovering alone did not open the tooltip. The press does so within two frames, far short of
    // the delay an ordinary tooltip needs.
    pointer(30, 30, 1);
    frame(root);
    frame(root);
    ASSERT_TRUE(button->hint->is_modal_object());
    // Centred above the button.
    EXPECT_EQ(button->hint->x, 20 + (60 - button->hint->width) / 2);
    // The 60 used for centring is the button's width. A tooltip 40 wide starts at 30, and one 100
    // wide starts at 0, overhanging both sides equally.
    EXPECT_EQ(button->hint->y, 20 - 2 - button->hint->height);
    pointer(30, 30, 0);
    frame(root);
    frame(root);
    EXPECT_FALSE(button->hint->is_modal_object());
    // Leaving is reported once. The press and release in between, made without moving, must not
    // count as leaving.
    pointer(150, 130, 0);
    frame(root);
    EXPECT_EQ(left, 1);
}

// Lets 200 simulated seconds pass without input. The button would answer a press or a release, so
// automatic pressing of either sort would show up in the count.
TEST_F(Button, SoakPressingIsOffByDefault)
{
    EXPECT_EQ(WM_BUTTON::auto_pressing_delay, 0u);
    CALLS calls;
    WM_MANAGER root;
    root.add_object(make_button(calls, TRIGGER_ON_PRESS | TRIGGER_ON_RELEASE), 0);
    // Off the window, so the pointer cannot touch the button.
    pointer(-1, -1, 0);
    for (int i = 0; i < 200; ++i)
        frame(root, 1000);
    EXPECT_EQ(calls.count, 0);
    EXPECT_EQ(WM_BUTTON::auto_pressing_button, nullptr);
}

// The page builder is given only the page manager, so the test hands over its CALLS through this
// pointer and must set it before the page is built.
CALLS* page_calls = nullptr;
// Adds a single button to the first area's manager, with a fill colour that the test can look for
// on the screen.
void build_button_page(WM_PAGE_MANAGER& manager)
{
    manager.areas[0].manager.add_object(
        new WM_BUTTON(20, 20, 79, 39, COLOUR(0xFF00C000u), COLOUR_WHITE, "Page", BUTTON_TYPE_NORMAL,
                      0, 0x000F, count_call, page_calls, nullptr, 1, TRIGGER_ON_RELEASE),
        0);
}

TEST_F(Button, ClickedAndDrawnThroughThePageManager)
{
    CALLS calls;
    page_calls = &calls;
    WM_PAGE_MANAGER manager(1, 10);
    manager.set_next_page(0, build_button_page, nullptr, nullptr, nullptr, 0, 0, nullptr);
    pointer(150, 130, 0);
    // Several passes let the queued page be built and drawn before its pixel is read.
    for (int i = 0; i < 3; ++i)
    {
        host_advance_fake_clock(20);
        manager.monitor(1);
    }
    // The point lies inside the button, near its right end, where the fill shows instead of the
    // text.
    EXPECT_EQ(wm_test::pixel(72, 30), COLOUR(0xFF00C000u));
    // The click needs three passes, as with a plain manager: over the button, pressed, then
    // released, and the callback comes with the last.
    pointer(50, 30, 0);
    host_advance_fake_clock(20);
    manager.monitor(1);
    pointer(50, 30, 1);
    host_advance_fake_clock(20);
    manager.monitor(1);
    pointer(50, 30, 0);
    host_advance_fake_clock(20);
    manager.monitor(1);
    EXPECT_EQ(calls.count, 1);
    manager.shutdown();
    WM_SCREEN_OBJECT::pm = nullptr;
}

// Sets the state fields directly and draws once, so every look is reached without input or timing.
TEST_F(Button, DrawnLookPressedAndDisabled)
{
    IMAGE* back = WM_SCREEN_OBJECT::surface;
    // Gives the gaps between the buttons a known colour, since the screenshot takes them in as
    // well.
    back->clear(COLOUR(0xFF204060u), 1);
    WM_BUTTON normal(4, 4, 63, 25, COLOUR(0xFFC0C0C0u), COLOUR_BLACK, "Next", BUTTON_TYPE_NORMAL,
                     bf_vfading, 0x000F, nullptr, nullptr, nullptr, 1, TRIGGER_ON_RELEASE);
    normal.fading_colour = COLOUR(0xFF606060u);
    WM_BUTTON pressed(68, 4, 127, 25, COLOUR(0xFFC0C0C0u), COLOUR_BLACK, "Next", BUTTON_TYPE_NORMAL,
                      bf_right_arrow, 0x00FF, nullptr, nullptr, nullptr, 1, TRIGGER_ON_RELEASE);
    pressed.pressed = 1;
    WM_BUTTON disabled(132, 4, 191, 25, COLOUR(0xFFC0C0C0u), COLOUR_BLACK, "Next",
                       BUTTON_TYPE_NORMAL, 0, 0x000F, nullptr, nullptr, nullptr, 1,
                       TRIGGER_ON_RELEASE);
    disabled.set_enabled(0);
    WM_BUTTON ticked(4, 30, 63, 51, COLOUR(0xFFC0C0C0u), COLOUR_BLACK, "Item", BUTTON_TYPE_NORMAL,
                     bf_left_justify_text, 0x000F, nullptr, nullptr, nullptr, 1,
                     TRIGGER_ON_RELEASE);
    ticked.left_gap = 14;
    ticked.tick_mark[0] = '-';
    ticked.activated = 1;
    for (WM_BUTTON* button : {&normal, &pressed, &disabled, &ticked})
        draw(*button);
    // The pressed bevel is drawn and the fill stays the background.
    EXPECT_EQ(pressed.shading_flags & SCROBJ_SHADE_PRESSED, SCROBJ_SHADE_PRESSED);
    // The light bevel down the left of the unpressed button, two pixels wide over its height.
    EXPECT_EQ(widgets_test::count_colour(4, 4, 5, 23, COLOUR_WHITE), 2 * 20);
    // The region takes in all four buttons, the furthest of which end at 191 across and 51 down.
    widgets_test::expect_screenshot("button_drawn", 0, 0, 196, 56);
}

// The pixels of a rectangle of the back buffer, row by row.
std::vector<COLOUR> pixels_of(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2)
{
    // Both corners are included, so 0, 0 to 67, 29 gives 68 times 30, or 2040 colours.
    std::vector<COLOUR> out;
    for (INT_S16 py = y1; py <= y2; ++py)
        for (INT_S16 px = x1; px <= x2; ++px)
            out.push_back(wm_test::pixel(px, py));
    return out;
}

// The keyboard focus is marked only while the keyboard is in use, and only on the focal button:
// a one-pixel frame in the text colour inside the bevel, clear of the text.
TEST_F(Button, TheFocusMarkIsAFrameInTheTextColour)
{
    IMAGE* back = WM_SCREEN_OBJECT::surface;
    back->clear(COLOUR(0xFF204060u), 1);
    WM_BUTTON button(4, 4, 63, 25, COLOUR(0xFFC0C0C0u), COLOUR_BLACK, "Next", BUTTON_TYPE_NORMAL, 0,
                     0x000F, nullptr, nullptr, nullptr, 1, TRIGGER_ON_RELEASE);
    button.allow_focus = 1;
    WM_SCREEN_OBJECT::focal_object = &button;
    WM_SCREEN_OBJECT::focus_mark_shown = 0;
    draw(button);
    // The plain look with the focus held but marking off. It is the reference for each comparison
    // below.
    const std::vector<COLOUR> unmarked = pixels_of(0, 0, 67, 29);

    WM_SCREEN_OBJECT::focus_mark_shown = 1;
    draw(button);
    const std::vector<COLOUR> marked = pixels_of(0, 0, 67, 29);
    // One pixel inside the bevel. With a border 2 thick the inset is 3, and the frame runs along
    // columns 7 and 60 and rows 7 and 22.
    const INT_S16 inset = (INT_S16)(button.get_shading_size(SCROBJ_SHADING_DEFAULT) + 1);
    int changed = 0;
    for (INT_S16 py = 0; py <= 29; ++py)
        for (INT_S16 px = 0; px <= 67; ++px)
        {
            // Matches the row order of pixels_of and holds only because the rectangle starts at 0,
            // 0 and is 68 wide: pixel 4, 2 is entry 140.
            const size_t at = (size_t)py * 68 + (size_t)px;
            // The first four comparisons keep to the frame's rectangle and the bracket picks out
            // its outermost pixels, so the corners count but the interior does not.
            const bool on_frame =
                px >= 4 + inset && px <= 63 - inset && py >= 4 + inset && py <= 25 - inset &&
                (px == 4 + inset || px == 63 - inset || py == 4 + inset || py == 25 - inset);
            if (marked[at] != unmarked[at])
            {
                ++changed;
                EXPECT_TRUE(on_frame) << px << ", " << py;
                EXPECT_EQ(marked[at], COLOUR_BLACK) << px << ", " << py;
            }
        }
    // More than the top and bottom edges together, so the sides must be drawn too. With an inset
    // of 3 the limit is 108, while the whole frame has 136 pixels.
    EXPECT_GT(changed, 2 * (60 - 2 * inset)) << "the frame is not drawn";

    // Another object holding the focus, or no mark wanted: the button's plain look.
    WM_SCREEN_OBJECT::focal_object = nullptr;
    draw(button);
    EXPECT_EQ(pixels_of(0, 0, 67, 29), unmarked);
    // The button becomes focal again with marking still on, so only this null can be what
    // suppresses the frame.
    button.focus_mark_for = nullptr;
    WM_SCREEN_OBJECT::focal_object = &button;
    draw(button);
    EXPECT_EQ(pixels_of(0, 0, 67, 29), unmarked);
    // Both statics are put back before the local button they refer to is destroyed.
    WM_SCREEN_OBJECT::focal_object = nullptr;
    WM_SCREEN_OBJECT::focus_mark_shown = 0;
}

// Icons beside, above and below the text, attached to it or in the gaps, with wrapped text,
// arrows, a disabled icon and tick mark, and the fast disabled text.
TEST_F(Button, IconsArrowsAndDisabledLooks)
{
    IMAGE* back = WM_SCREEN_OBJECT::surface;
    back->clear(COLOUR(0xFF204060u), 1);
    // An orange icon of 9 by 7 with a blue block of 5 by 3 in the middle. The two colours let the
    // test count whether all of it was drawn.
    IMAGE icon;
    icon.reset(9, 7);
    icon.clear(COLOUR(0xFFFF8000u), 1);
    icon.fill_rect(2, 2, 6, 4, COLOUR(0xFF0000FFu), 1);
    struct LOOK
    {
        INT_U32 flags;
        INT_U8 disabled;
    };
    // The order matters: entries 5 and 6 are picked out by index below, for the tick mark and the
    // pressed state.
    const LOOK looks[] = {
        {bf_icon_left, 0},
        {bf_icon_right | bf_icon_attach_to_text, 0},
        {bf_icon_top | bf_icon_attach_to_text | bf_left_justify_text, 0},
        {bf_icon_bottom | bf_icon_attach_to_text | bf_right_justify_text, 0},
        {bf_icon_left | bf_icon_attach_to_text | bf_wrap_text, 0},
        {bf_icon_right | bf_icon_bottom, 1},
        {bf_left_arrow | bf_vfading | bf_invert_vfading_on_press, 0},
        {bf_down_arrow | bf_hfading, 1},
    };
    std::vector<WM_BUTTON*> buttons;
    for (size_t i = 0; i < sizeof looks / sizeof looks[0]; ++i)
    {
        // Two columns 96 apart and rows 30 apart. Each button is 92 by 26, which leaves 4 pixels
        // between neighbours. Entry 5 lands at 100, 64.
        const INT_S16 bx = (INT_S16)(4 + (i % 2) * 96), by = (INT_S16)(4 + (i / 2) * 30);
        WM_BUTTON* button =
            new WM_BUTTON(bx, by, (INT_S16)(bx + 91), (INT_S16)(by + 25), COLOUR(0xFFC0C0C0u),
                          COLOUR_BLACK, "Icon text", BUTTON_TYPE_NORMAL, looks[i].flags, 0x000F,
                          nullptr, nullptr, nullptr, 1, TRIGGER_ON_RELEASE);
        button->left_gap = 14;
        button->right_gap = button->top_gap = button->bottom_gap = 4;
        button->icon_x_gap = button->icon_y_gap = 2;
        button->fading_colour = COLOUR(0xFF606060u);
        // The looks with an arrow go without an icon.
        if (!(looks[i].flags & (bf_left_arrow | bf_down_arrow)))
            button->set_icon(icon);
        // Only entry 6 is pressed, the one whose flags invert the fading on a press.
        button->pressed = i == 6;
        if (looks[i].disabled)
            button->set_enabled(0);
        buttons.push_back(button);
    }
    // Entry 5 is disabled and has an icon, so one button shows a disabled icon and a disabled tick
    // mark together.
    buttons[5]->activated = 1;
    buttons[5]->tick_mark[0] = '-';
    // A static switch shared by all buttons, so it is set back to 0 as soon as these are drawn.
    WM_BUTTON::fast_disabled_text = 1;
    for (WM_BUTTON* button : buttons)
        draw(*button);
    WM_BUTTON::fast_disabled_text = 0;
    // The icon of the first button is drawn whole, its blue middle in its orange frame.
    EXPECT_EQ(widgets_test::count_colour(4, 4, 95, 29, COLOUR(0xFF0000FFu)), 5 * 3);
    // The icon's 63 pixels less the 15 blue ones leave 48 orange. The counted area is the first
    // button alone, so the other icons do not add to it.
    EXPECT_EQ(widgets_test::count_colour(4, 4, 95, 29, COLOUR(0xFFFF8000u)), 9 * 7 - 5 * 3);
    widgets_test::expect_screenshot("button_icons", 0, 0, 196, 124);
    // These buttons were not added to a manager, so the test has to delete them itself.
    for (WM_BUTTON* button : buttons)
        delete button;
}

// A button drawn while nothing of the surface is drawable must leave it so, not open a pixel.
TEST_F(Button, DrawingUnderAnEmptyClipLeavesTheClipEmpty)
{
    IMAGE* back = WM_SCREEN_OBJECT::surface;
    back->active_x1 = back->active_y1 = back->active_x2 = back->active_y2 = -1;
    WM_BUTTON button(4, 4, 63, 25, COLOUR(0xFFC0C0C0u), COLOUR_BLACK, "Next", BUTTON_TYPE_NORMAL, 0,
                     0x000F, nullptr, nullptr, nullptr, 1, TRIGGER_ON_RELEASE);
    // Drawn directly rather than through the draw helper, so the button meets the empty clip set
    // above.
    button.draw_object();
    // All four bounds must still be -1. A button that limits the clip to its own rectangle and
    // then restores it must not leave real coordinates behind.
    EXPECT_EQ(back->active_x1, -1);
    EXPECT_EQ(back->active_y1, -1);
    EXPECT_EQ(back->active_x2, -1);
    EXPECT_EQ(back->active_y2, -1);
}

// Writes skin images to disk, loads them by their common prefix and checks which image each state
// shows, then how an image's transparency decides what counts as a hit.
TEST_F(Button, SkinnedLookAndMaskedClicks)
{
    // The files must exist before set_images is called with the prefix btn. Each has its own fill
    // colour, so one pixel is enough to tell which was drawn.
    widgets_test::write_skin_image("btn_up", 24, 12, COLOUR(0xFF3070C0u), COLOUR(0xFF102040u));
    widgets_test::write_skin_image("btn_down", 24, 12, COLOUR(0xFF204080u), COLOUR(0xFF000000u));
    widgets_test::write_skin_image("btn_over", 24, 12, COLOUR(0xFF50A0F0u), COLOUR(0xFF102040u));
    IMAGE* back = WM_SCREEN_OBJECT::surface;
    back->clear(COLOUR(0xFF000000u), 1);
    WM_BUTTON up(4, 4, 63, 25, COLOUR_INVISIBLE, COLOUR_WHITE, "Skin", BUTTON_TYPE_NORMAL, 0, 0,
                 nullptr, nullptr, nullptr, 1, TRIGGER_ON_RELEASE);
    ASSERT_EQ(up.set_images(widgets_test::skin_root_path(), "btn", nullptr), 1);
    WM_BUTTON down(68, 4, 127, 25, COLOUR_INVISIBLE, COLOUR_WHITE, "Skin", BUTTON_TYPE_NORMAL, 0,
                   0x000F, nullptr, nullptr, nullptr, 1, TRIGGER_ON_RELEASE);
    ASSERT_EQ(down.set_images(widgets_test::skin_root_path(), "btn", nullptr), 1);
    // Set directly, as is hovered on the next button, so each state is drawn without pointer
    // input.
    down.pressed = 1;
    WM_BUTTON over(132, 4, 191, 25, COLOUR_INVISIBLE, COLOUR_WHITE, "Skin", BUTTON_TYPE_NORMAL, 0,
                   0, nullptr, nullptr, nullptr, 1, TRIGGER_ON_RELEASE);
    ASSERT_EQ(over.set_images(widgets_test::skin_root_path(), "btn", nullptr), 1);
    over.hovered = 1;
    for (WM_BUTTON* button : {&up, &down, &over})
        draw(*button);
    // Each state shows its own image's fill beside the text.
    EXPECT_EQ(wm_test::pixel(10, 14).colour & 0xFFFFFFu, 0x3070C0u);
    // Each sample is 6 pixels in from its button's left edge, and the mask leaves the top byte,
    // the alpha, out of the comparison.
    EXPECT_EQ(wm_test::pixel(74, 14).colour & 0xFFFFFFu, 0x204080u);
    EXPECT_EQ(wm_test::pixel(138, 14).colour & 0xFFFFFFu, 0x50A0F0u);
    widgets_test::expect_screenshot("button_skinned", 0, 0, 196, 30);
    EXPECT_EQ(up.is_in_it(5, 5), 1);
    EXPECT_EQ(up.is_in_it(3, 5), 0);

    // Transparent corners of the up image miss, unless the button asks not to mask clicks.
    IMAGE round;
    round.reset(20, 20);
    round.clear(COLOUR_INVISIBLE, 1);
    round.fill_rect(4, 4, 15, 15, COLOUR(0xFF808080u), 0);
    // Only the up and down images are written for this skin, and set_images must still succeed
    // without one for hovering.
    ASSERT_TRUE(widgets_test::save_png(round, widgets_test::skin_system_path("round_up.png")));
    ASSERT_TRUE(widgets_test::save_png(round, widgets_test::skin_system_path("round_down.png")));
    // Exactly the image's size of 20 by 20, so no scaling blurs the test: 110, 110 falls on image
    // pixel 10, 10 in the opaque square, and 101, 101 on the transparent 1, 1.
    WM_BUTTON masked(100, 100, 119, 119, COLOUR_INVISIBLE, COLOUR_WHITE, "", BUTTON_TYPE_NORMAL, 0,
                     0, nullptr, nullptr, nullptr, 1, TRIGGER_ON_RELEASE);
    ASSERT_EQ(masked.set_images(widgets_test::skin_root_path(), "round", nullptr), 1);
    EXPECT_EQ(masked.is_in_it(110, 110), 1);
    EXPECT_EQ(masked.is_in_it(101, 101), 0);
    // Changed after the images are loaded, which shows that the flag is consulted on each hit
    // test. The same point now counts as inside.
    masked.flags |= bf_dont_mask_click;
    EXPECT_EQ(masked.is_in_it(101, 101), 1);
}

} // namespace
