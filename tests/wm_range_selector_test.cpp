// The range selector: readout templates, the buttons enabled only where they move the value,
// stepping by pointer with auto-repeat, and following changes made to the parameter elsewhere.
#include "widgets_test_util.h"

#include <cstdint>
#include <string>

#include "input.h"
#include "wm_button.h"
#include "wm_grid.h"
#include "wm_range_selector.h"
#include "wm_script.h"

using widgets_test::frame;
using widgets_test::pointer;

namespace {

// The tests pass the address of an int counter as the data pointer, so a call adds one to it; the
// cast is unchecked and relies on that type.
WM_MESG count_change(WM_SCREEN_OBJECT*, void* data, void*)
{
    ++*static_cast<int*>(data);
    return WM_MESG_NONE;
}

class RangeSelector : public widgets_test::WIDGET_FIXTURE
{
protected:
    // The arguments are value, minimum and maximum, so this parameter stands at 3 in the range 1
    // to 7.
    PARAMETER page{3, 1, 7};
    int changes = 0;
    WM_STYLE_SET style;

    // Row 0 of the grid holds the minimum, previous, next and maximum buttons in columns 0, 1, 3
    // and 4. Column 2 is the readout script, so passing 2 here would make the unchecked cast
    // wrong.
    WM_BUTTON* button(WM_RANGE_SELECTOR& s, INT_S16 column)
    {
        return static_cast<WM_BUTTON*>(s.grid->get_object(column, 0));
    }
    std::string readout(WM_RANGE_SELECTOR& s)
    {
        const char* text = static_cast<WM_SCRIPT*>(s.grid->get_object(2, 0))->get_string();
        // A null text is turned into an empty string, because building a std::string from null is
        // undefined.
        return text ? text : "";
    }
    // Gives one digit per button in column order: "0011" means minimum and previous are disabled
    // while next and maximum are enabled.
    std::string enabled(WM_RANGE_SELECTOR& s)
    {
        std::string out;
        for (INT_S16 c : {0, 1, 3, 4})
            out += button(s, c)->enabled ? '1' : '0';
        return out;
    }
    void click(WM_RANGE_SELECTOR& s, INT_S16 column)
    {
        WM_BUTTON* b = button(s, column);
        const INT_S16 cx = (INT_S16)(b->x + b->width / 2), cy = (INT_S16)(b->y + b->height / 2);
        pointer(cx, cy, 0); // the pointer arrives before it presses
        frame(s);
        // Press and release get a frame of their own, so the selector sees the pointer up, down
        // and up again in turn.
        pointer(cx, cy, 1);
        frame(s);
        pointer(cx, cy, 0);
        frame(s);
    }
};

TEST_F(RangeSelector, TemplatesExpandToAnyLength)
{
    // The expected texts use the page at 3 in 1 to 7. "%%" gives one percent sign, a lone "%" at
    // the end is dropped, and an unknown letter stays without its sign, so "%x%" becomes "x".
    struct CASE
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"%l<%c<%u", "1<3<7"},
        {"Page %c of %u", "Page 3 of 7"},
        {"100%% at %c", "100% at 3"},
        {"ends in %", "ends in "},
        {"%x%", "x"},
        {"", ""},
    };
    WM_RANGE_SELECTOR s(0, 0, 199, 19, &page, style, style, style, style, style, count_change,
                        &changes, nullptr, nullptr);
    EXPECT_TRUE(s.object_type & WM_OBJECT_TYPE_RANGE_SELECTOR);
    EXPECT_STREQ(s.readout_template, "%l<%c<%u");
    for (const CASE& k : cases)
    {
        // No frame runs before the readout is read, so the new template has to take effect inside
        // this call.
        s.set_readout_template(k.text);
        EXPECT_EQ(readout(s), k.expected) << k.text;
    }
    // Far beyond any fixed buffer a readout might have had.
    std::string long_template, long_expected;
    for (int i = 0; i < 400; ++i)
    {
        long_template += "%u-";
        long_expected += "7-";
    }
    s.set_readout_template(long_template.c_str());
    EXPECT_EQ(readout(s), long_expected);
    // The minimum is written as a subtraction because 2147483648 does not fit a 32-bit int before
    // the minus is applied.
    EXPECT_EQ(WM_RANGE_SELECTOR::expand_readout("%l|%c|%u", -2147483647 - 1, 0, 2147483647),
              "-2147483648|0|2147483647");
}

TEST_F(RangeSelector, ButtonsAreEnabledOnlyWhereTheyMoveTheValue)
{
    struct CASE
    {
        INT_S32 minimum, current, maximum;
        const char* enabled;
        // The targets are not limited to the parameter's range: at 1 in 1 to 7 the previous target
        // is 0, held by a button that is disabled. They do stop at the 32-bit ends.
        INT_S32 previous, next; // the targets of "<" and ">"
    } cases[] = {
        {1, 1, 7, "0011", 0, 2},
        {1, 4, 7, "1111", 3, 5},
        {1, 7, 7, "1100", 6, 8},
        {5, 5, 5, "0000", 4, 6},
        // No step runs past the ends of the 32-bit range.
        {INT32_MIN, INT32_MIN, 0, "0011", INT32_MIN, INT32_MIN + 1},
        {0, INT32_MAX, INT32_MAX, "1100", INT32_MAX - 1, INT32_MAX},
    };
    for (const CASE& k : cases)
    {
        PARAMETER p(k.current, k.minimum, k.maximum);
        WM_RANGE_SELECTOR s(0, 0, 199, 19, &p, COLOUR_GREY, COLOUR_BLACK, count_change, &changes,
                            nullptr, nullptr);
        EXPECT_EQ(enabled(s), k.enabled) << k.current;
        const INT_S32 targets[4] = {k.minimum, k.previous, k.next, k.maximum};
        const INT_S16 columns[4] = {0, 1, 3, 4};
        for (int i = 0; i < 4; ++i)
        {
            // The button carries its target as a pointer-sized value, so it is converted through
            // intptr_t before being narrowed to 32 bits.
            EXPECT_EQ((INT_S32)(intptr_t)button(s, columns[i])->user_data2, targets[i])
                << k.current << " column " << columns[i];
        }
    }
}

TEST_F(RangeSelector, ClicksStepTheValueAndReport)
{
    PARAMETER p(2, 1, 7);
    WM_RANGE_SELECTOR s(0, 0, 199, 19, &p, style, style, style, style, style, count_change,
                        &changes, nullptr, nullptr);
    frame(s);
    // The rows share one selector, and each starts where the last one ended: the value goes 2, 1,
    // 7, 7, 1, 2. Reordering them changes the expected results.
    struct CASE
    {
        INT_S16 column;
        INT_S32 value;
        const char* enabled;
        const char* readout;
    } cases[] = {
        {1, 1, "0011", "1<1<7"},                          // "<" at minimum + 1 reaches the minimum
        {4, 7, "1100", "1<7<7"}, {3, 7, "1100", "1<7<7"}, // disabled: nothing
        {0, 1, "0011", "1<1<7"}, {3, 2, "1111", "1<2<7"},
    };
    int expected_changes = 0;
    for (const CASE& k : cases)
    {
        // This has to be read before the click, since a click can disable its own button: going to
        // the maximum from 1 turns column 4 off.
        const bool moves = button(s, k.column)->enabled;
        click(s, k.column);
        if (moves)
            ++expected_changes;
        EXPECT_EQ(p.get_long(p.value), k.value) << k.column;
        EXPECT_EQ(enabled(s), k.enabled) << k.column;
        EXPECT_EQ(readout(s), k.readout) << k.column;
        EXPECT_EQ(changes, expected_changes) << k.column;
    }
}

TEST_F(RangeSelector, HoldingNextRepeatsUntilTheMaximumDisablesIt)
{
    PARAMETER p(1, 1, 6);
    WM_RANGE_SELECTOR s(0, 0, 199, 19, &p, COLOUR_GREY, COLOUR_BLACK, count_change, &changes,
                        nullptr, nullptr);
    frame(s);
    WM_BUTTON* next = button(s, 3);
    pointer((INT_S16)(next->x + 2), (INT_S16)(next->y + 2), 1);
    // The pointer stays down throughout, so further steps come from auto-repeat. The limit of 400
    // frames ends the loop if the value stops short of 6.
    for (int i = 0; i < 400 && p.get_long(p.value) < 6; ++i)
        frame(s, 20);
    EXPECT_EQ(p.get_long(p.value), 6);
    // Going from 1 to 6 takes five steps, and each is reported once.
    EXPECT_EQ(changes, 5);
    EXPECT_FALSE(next->enabled);
    // The button is still held after it was disabled; these frames show that repeating has
    // stopped, with no extra step or callback.
    for (int i = 0; i < 50; ++i)
        frame(s, 20);
    pointer(0, 0, 0);
    frame(s);
    EXPECT_EQ(p.get_long(p.value), 6);
    EXPECT_EQ(changes, 5);
}

TEST_F(RangeSelector, ChangesMadeElsewhereShowNextFrameWithoutACallback)
{
    PARAMETER p(3, 1, 7);
    WM_RANGE_SELECTOR s(0, 0, 199, 19, &p, style, style, style, style, style, count_change,
                        &changes, nullptr, nullptr);
    s.set_readout_template("Page %c of %u");
    // The limits alone change: a table whose page count rises.
    p.set(p.max, (INT_S32)9);
    // The parameter was written directly, so the readout keeps the old maximum until a frame runs.
    EXPECT_EQ(readout(s), "Page 3 of 7");
    frame(s);
    EXPECT_EQ(readout(s), "Page 3 of 9");
    p.set(p.min, (INT_S32)3);
    frame(s);
    // The minimum has risen to the current value 3, which leaves nothing below it to move to.
    EXPECT_EQ(enabled(s), "0011");
    p.set(p.min, (INT_S32)1);
    p.set(p.value, (INT_S32)9);
    frame(s);
    EXPECT_EQ(readout(s), "Page 9 of 9");
    EXPECT_EQ(enabled(s), "1100");
    p.set(p.value, (INT_S32)2);
    frame(s);
    EXPECT_EQ(readout(s), "Page 2 of 9");
    EXPECT_EQ(enabled(s), "1111");
    // The parameter was changed five times from outside, and none of those changes reached the
    // callback.
    EXPECT_EQ(changes, 0);
}

} // namespace
