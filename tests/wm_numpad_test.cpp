// The numeric keypad: the range check on OK, entries that do not parse, the sign, the decimal
// point, Back and Clear, the keyboard shortcuts, buttons that act on release, values changed
// elsewhere, the parameter types it takes, and a reference screenshot.
#include "widgets_test_util.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "input.h"
#include "test_switches.h"
#include "wm_button.h"
#include "wm_numpad.h"
#include "wm_script.h"

#include "compound_test_util.h"

using widgets_test::frame;
using widgets_test::pointer;

namespace {

// The pad needs a window larger than the shared 200 x 150 one.
class Numpad : public widgets_test::WIDGET_FIXTURE
{
protected:
    void SetUp() override
    {
        widgets_test::WIDGET_FIXTURE::SetUp();
        widgets_test::reopen_window("wm", 320, 260);
        WM_DIALOG::init_style_sets();
        KEYBOARD::set_buffer_sz(10);
        KEYBOARD::buffer_index = -1;
    }
    void TearDown() override
    {
        close_window(0);
        widgets_test::WIDGET_FIXTURE::TearDown();
    }
    WM_NUMPAD* make(PARAMETER* parameter, WM_CALLBACK action = nullptr, void* data = nullptr)
    {
        WM_NUMPAD* pad =
            new WM_NUMPAD(10, 10, parameter, "Set the level", action, data, COLOUR(0xFF404858u),
                          COLOUR(0xFF203060u), COLOUR_WHITE, COLOUR_WHITE, COLOUR(0xFFFFD040u), 1);
        // The first drawing starts the opening fade; once it is over, the first draw of the pad
        // itself arms it and loads the values.
        compound_test::draw_tree(*pad);
        for (int i = 0; i < 40; ++i)
            frame(*pad, 20);
        compound_test::draw_tree(*pad);
        return pad;
    }
    static WM_MESG press(WM_NUMPAD* pad, INT_S32 id)
    {
        return WM_NUMPAD::numeric_keypad_callback(pad, (void*)(intptr_t)id, pad);
    }
    static WM_MESG press_keys(WM_NUMPAD* pad, const char* keys)
    {
        WM_MESG result = WM_MESG_NONE;
        for (const char* k = keys; *k; ++k)
        {
            const INT_S32 id = *k == 'B' ? 8 : *k == 'C' ? 1 : *k == 'K' ? 10 : *k == 'X' ? 0 : *k;
            result = press(pad, id);
        }
        return result;
    }
    static std::string entry(WM_NUMPAD* pad) { return entry_of(pad->get_display()); }
    static std::string entry_of(const char* shown)
    {
        std::string text = shown ? shown : "";
        const size_t first = text.find_first_not_of(' ');
        return first == std::string::npos ? std::string() : text.substr(first);
    }
};

struct ANSWERS
{
    int count = 0;
    intptr_t last = -1;
};

WM_MESG on_answer(WM_SCREEN_OBJECT*, void* data, void* answer)
{
    ANSWERS* answers = static_cast<ANSWERS*>(data);
    ++answers->count;
    answers->last = (intptr_t)answer;
    return WM_MESG_CLOSE;
}

TEST_F(Numpad, ShowsTheParameterAndItsLimits)
{
    PARAMETER level(42, 0, 100);
    WM_NUMPAD* pad = make(&level);
    EXPECT_TRUE(pad->object_type & WM_OBJECT_TYPE_NUMPAD);
    EXPECT_EQ(pad->armed, 1);
    EXPECT_EQ(pad->fresh, 1);
    EXPECT_EQ(entry(pad), "42");
    EXPECT_STREQ(pad->upper_label->get_string(), "100");
    EXPECT_STREQ(pad->lower_label->get_string(), "0");
    // Each value ends at the same column.
    EXPECT_EQ(pad->upper_label->x + pad->upper_label->width,
              pad->lower_label->x + pad->lower_label->width);
    delete pad;
}

TEST_F(Numpad, EntriesAgainstTheLimits)
{
    const struct
    {
        PARAM_TYPE type;
        const char* keys;
        const char* shown; // after the keys
        int answers;
        double stored;
    } cases[] = {
        // Out of range, then Back, Clear and a value inside.
        {INT_S32_TYPE, "150", "150", 0, 42},
        {INT_S32_TYPE, "150K", "Out Of Range", 0, 42},
        {INT_S32_TYPE, "150KBC99K", "99", 1, 99},
        // The first digit replaces the shown value.
        {INT_S32_TYPE, "7", "7", 0, 42},
        // Back removes the last typed character only.
        {INT_S32_TYPE, "123B", "12", 0, 42},
        {INT_S32_TYPE, "100K", "100", 1, 100},
        // Signs: "12" to "-12" and back; a lone sign or an empty entry does not parse.
        {INT_S32_TYPE, "12-", "-12", 0, 42},
        {INT_S32_TYPE, "12--", "12", 0, 42},
        {INT_S32_TYPE, "5-K", "Out Of Range", 0, 42},
        {INT_S32_TYPE, "1BK", "Out Of Range", 0, 42},
        {INT_S32_TYPE, "C-K", "Out Of Range", 0, 42},
        // Beyond 32 bits is out of range, not wrapped into it.
        {INT_S32_TYPE, "4294967346K", "Out Of Range", 0, 42},
        // The point: nothing for integers, once for floating values.
        {INT_S32_TYPE, "1.5", "15", 0, 42},
        {FLOAT_64_TYPE, "1.5.", "1.5", 0, 42},
        {FLOAT_64_TYPE, "1.5K", "1.5", 1, 1.5},
        {FLOAT_64_TYPE, ".K", "Out Of Range", 0, 42},
        {FLOAT_32_TYPE, "99.5K", "99.5", 1, 99.5},
        {FLOAT_32_TYPE, "100.5K", "Out Of Range", 0, 42},
    };
    for (const auto& c : cases)
    {
        PARAMETER level(42, 0, 100);
        if (c.type != INT_S32_TYPE)
        {
            level.reset_to_type(c.type);
            level.set(level.max, (FLOAT_64)100);
            level.set(level.value, (FLOAT_64)42);
        }
        ANSWERS answers;
        WM_NUMPAD* pad = make(&level, on_answer, &answers);
        press_keys(pad, c.keys);
        if (c.answers == 0)
        {
            EXPECT_EQ(entry(pad), c.shown) << c.keys;
        }
        EXPECT_EQ(answers.count, c.answers) << c.keys;
        if (c.answers)
        {
            EXPECT_EQ(answers.last, 1) << c.keys;
        }
        EXPECT_DOUBLE_EQ(level.get_double(level.value), c.stored) << c.keys;
        delete pad;
    }
}

TEST_F(Numpad, FourteenCharacterWindow)
{
    PARAMETER level(0, -2000000000, 2000000000);
    WM_NUMPAD* pad = make(&level);
    press_keys(pad, "1234567890123456");
    EXPECT_EQ(std::string(pad->get_display()), "34567890123456");
    // Full of digits: the sign has no room.
    press(pad, 45);
    EXPECT_EQ(std::string(pad->get_display()), "34567890123456");
    delete pad;
}

TEST_F(Numpad, KeyboardShortcuts)
{
    PARAMETER level(42, 0, 100);
    ANSWERS answers;
    WM_NUMPAD* pad = make(&level, on_answer, &answers);
    for (char c : std::string("77\b5"))
        KEYBOARD::process_text_char((INT_U8)c), frame(*pad);
    EXPECT_EQ(entry(pad), "75");
    KEYBOARD::process_text_char('-');
    frame(*pad);
    EXPECT_EQ(entry(pad), "-75");
    // Forward Delete clears.
    host_input_set_key_down(KEY_DELETE, 1);
    frame(*pad);
    host_input_set_key_down(KEY_DELETE, 0);
    EXPECT_EQ(entry(pad), "");
    KEYBOARD::process_text_char('8');
    frame(*pad);
    KEYBOARD::process_text_char(10);
    EXPECT_EQ(frame(*pad), WM_MESG_CLOSE);
    EXPECT_EQ(answers.count, 1);
    EXPECT_EQ(level.get_long(level.value), 8);
    // The owner answered "close": Return hides the pad.
    EXPECT_EQ(pad->visible, 0);
    delete pad;

    // Space cancels; without a callback the pad hides itself and answers 2.
    WM_NUMPAD* lone = make(&level);
    host_input_set_key_down(KEY_SPACE, 1);
    EXPECT_EQ(frame(*lone), WM_MESG_CLOSE);
    host_input_set_key_down(KEY_SPACE, 0);
    EXPECT_EQ(lone->visible, 0);
    // Hidden, the next monitor disarms it.
    frame(*lone);
    EXPECT_EQ(lone->armed, 0);
    delete lone;
}

TEST_F(Numpad, AButtonActsOnItsRelease)
{
    PARAMETER level(42, 0, 100);
    WM_NUMPAD* pad = make(&level);
    WM_SCREEN_OBJECT* seven = nullptr;
    for (INT_S16 i = 0; WM_SCREEN_OBJECT* o = pad->content->get_screen_object(i); ++i)
        if ((o->object_type & WM_OBJECT_TYPE_BUTTON) && o->user_data == (void*)(intptr_t)'7')
            seven = o;
    ASSERT_NE(seven, nullptr);
    const INT_S16 cx = (INT_S16)(seven->x + seven->width / 2);
    const INT_S16 cy = (INT_S16)(seven->y + seven->height / 2);
    pointer(cx, cy, 1);
    frame(*pad);
    frame(*pad);
    EXPECT_EQ(entry(pad), "42");
    pointer(cx, cy, 0);
    frame(*pad);
    EXPECT_EQ(entry(pad), "7");
    delete pad;
}

TEST_F(Numpad, AValueChangedElsewhereShowsInTheNextFrame)
{
    PARAMETER level(42, 0, 100);
    WM_NUMPAD* pad = make(&level);
    frame(*pad);
    press_keys(pad, "5");
    EXPECT_EQ(pad->fresh, 0);
    level.set(level.value, (INT_S32)64);
    frame(*pad);
    EXPECT_EQ(entry(pad), "64");
    EXPECT_EQ(pad->fresh, 1);
    delete pad;
}

// OK or Return with nothing typed keeps the value itself, not its rounded text; a value that is
// no number (or outside the limits) is not accepted that way.
TEST_F(Numpad, OkWithoutTypingKeepsTheValue)
{
    const struct
    {
        double value;
        bool by_return; // Return on the keyboard instead of the OK button
        int answers;
    } cases[] = {
        {1.2345, false, 1},
        {1.2345, true, 1},
        {123456789012.5, true, 1},
        {NAN, false, 0},
    };
    for (const auto& c : cases)
    {
        PARAMETER level(0, 0, 0);
        level.reset_to_type(FLOAT_64_TYPE);
        level.set(level.min, (FLOAT_64)-1e15);
        level.set(level.max, (FLOAT_64)1e15);
        level.value.f64 = c.value;
        ANSWERS answers;
        WM_NUMPAD* pad = make(&level, on_answer, &answers);
        frame(*pad);
        if (c.by_return)
        {
            KEYBOARD::process_text_char(10);
            frame(*pad);
        }
        else
            press(pad, 10);
        EXPECT_EQ(answers.count, c.answers) << c.value;
        if (c.answers)
        {
            EXPECT_EQ(level.get_double(level.value), c.value);
        }
        else
        {
            EXPECT_EQ(entry(pad), "Out Of Range") << c.value;
        }
        delete pad;
    }
}

// A value whose text is longer than the display is shown, in the display and the limit labels
// alike, with the significant digits that fit: the number it reads as is the value's.
TEST_F(Numpad, LongValuesFitTheDisplay)
{
    PARAMETER level(0, 0, 0);
    level.reset_to_type(FLOAT_64_TYPE);
    level.set(level.min, (FLOAT_64)-1234567890123456.0);
    level.set(level.max, (FLOAT_64)1e300);
    level.set(level.value, (FLOAT_64)123456789012.5);
    WM_NUMPAD* pad = make(&level);
    frame(*pad);
    const struct
    {
        const char* text;
        double value;
    } shown[] = {
        {pad->get_display(), 123456789012.5},
        {pad->lower_label->get_string(), -1234567890123456.0},
        {pad->upper_label->get_string(), 1e300},
    };
    for (const auto& s : shown)
    {
        const std::string text = entry_of(s.text);
        EXPECT_LE(text.size(), 14u) << text;
        EXPECT_NEAR(std::strtod(text.c_str(), nullptr) / s.value, 1.0, 1e-7) << text;
    }
    delete pad;
}

// Holding Space cancels once, not in every frame; a NaN value does not reset the display in every
// frame, so a number can be typed over it.
TEST_F(Numpad, HeldKeysAndNanValues)
{
    PARAMETER level(0, 0, 0);
    level.reset_to_type(FLOAT_64_TYPE);
    level.set(level.max, (FLOAT_64)100);
    level.value.f64 = NAN;
    int cancels = 0;
    WM_NUMPAD* pad = make(
        &level,
        [](WM_SCREEN_OBJECT*, void* data, void* answer) -> WM_MESG {
            if ((intptr_t)answer == 0)
                ++*static_cast<int*>(data);
            return WM_MESG_NONE; // the owner keeps the pad open
        },
        &cancels);
    for (int press_count = 1; press_count <= 2; ++press_count)
    {
        host_input_set_key_down(KEY_SPACE, 1);
        for (int i = 0; i < 5; ++i)
            frame(*pad);
        host_input_set_key_down(KEY_SPACE, 0);
        frame(*pad);
        EXPECT_EQ(cancels, press_count);
    }
    for (char c : std::string("4.5"))
        KEYBOARD::process_text_char((INT_U8)c), frame(*pad);
    frame(*pad);
    EXPECT_EQ(entry(pad), "4.5");
    press(pad, 10);
    EXPECT_EQ(level.get_double(level.value), 4.5);
    delete pad;
}

TEST_F(Numpad, TakesSignedAndFloatingParametersOnly)
{
    const struct
    {
        PARAM_TYPE type;
        bool taken;
    } cases[] = {
        {INT_S8_TYPE, true},   {INT_U8_TYPE, false},  {INT_S16_TYPE, true},
        {INT_U16_TYPE, false}, {INT_S32_TYPE, true},  {INT_U32_TYPE, false},
        {FLOAT_32_TYPE, true}, {FLOAT_64_TYPE, true}, {STRING_TYPE, false},
    };
    for (const auto& c : cases)
    {
        PARAMETER parameter(1, 0, 10);
        parameter.reset_to_type(c.type);
        WM_NUMPAD* pad = make(&parameter);
        EXPECT_EQ(pad->parameter != nullptr, c.taken) << c.type;
        // Without a parameter input changes nothing.
        EXPECT_EQ(press(pad, '3'), WM_MESG_NONE);
        delete pad;
    }
    // While visible a new parameter is refused.
    PARAMETER first(1, 0, 10), second(2, 0, 10);
    WM_NUMPAD* pad = make(&first);
    pad->set_parameter(&second);
    EXPECT_EQ(pad->parameter, &first);
    pad->visible = 0;
    pad->set_parameter(&second);
    EXPECT_EQ(pad->parameter, &second);
    delete pad;
}

TEST_F(Numpad, Screenshot)
{
    PARAMETER level(42, 0, 100);
    WM_NUMPAD* pad = make(&level);
    press_keys(pad, "12-");
    get_back_buffer(0)->clear(COLOUR_BLACK, 1);
    compound_test::draw_tree(*pad);
    widgets_test::expect_screenshot("numpad", pad->x, pad->y, pad->width, pad->height);
    delete pad;
}

} // namespace
