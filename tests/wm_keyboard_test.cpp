// The on-screen keyboard: the British layout's rows and spacers, the first selected key, keys that
// reach KEYBOARD one frame after the tap, the Shift, Caps and Ext layers with Latin-1 accents, the
// special keys, the physical arrows moving the highlight, the Enter keys' state and the compact
// layout.
#include "widgets_test_util.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "input.h"
#include "test_switches.h"
#include "wm_button.h"
#include "wm_grid.h"
#include "wm_keyboard.h"

using widgets_test::frame;
using widgets_test::pointer;

namespace {

class Keyboard : public widgets_test::WIDGET_FIXTURE
{
protected:
    WM_STYLE_SET keys;

    void SetUp() override
    {
        widgets_test::WIDGET_FIXTURE::SetUp();
        keys.bg_colour = COLOUR(0xFF505860u);
        keys.fg_colour = COLOUR_WHITE;
        KEYBOARD::set_buffer_sz(10);
        KEYBOARD::buffer_index = -1;
    }
    WM_KEYBOARD* make(const WMK_KEY_MAPPING* layout = &wkbm_english_british_default,
                      INT_U8 trigger = TRIGGER_ON_PRESS)
    {
        WM_KEYBOARD* keyboard = new WM_KEYBOARD(0, 20, 199, 139, keys, layout, trigger, 0, 0);
        // A button counts only presses that begin after it has seen the pointer up.
        pointer(0, 0, 0);
        frame(*keyboard);
        return keyboard;
    }
    // Presses and releases a key, one frame each; returns what KEYBOARD held after the press
    // frame (nothing is expected there yet).
    static std::string tap(WM_KEYBOARD& keyboard, INT_S16 row, INT_S16 column)
    {
        WM_BUTTON* key = keyboard.get_key(row, column);
        EXPECT_NE(key, nullptr);
        if (key == nullptr)
            return "";
        const INT_S16 cx = (INT_S16)(key->x + key->width / 2);
        const INT_S16 cy = (INT_S16)(key->y + key->height / 2);
        pointer(cx, cy, 1);
        frame(keyboard);
        const std::string early = typed();
        pointer(cx, cy, 0);
        frame(keyboard);
        frame(keyboard);
        return early;
    }
    // Takes every typed character from KEYBOARD.
    static std::string typed()
    {
        std::string out;
        while (KEYBOARD::buffer_index >= 0)
            out += KEYBOARD::get_char();
        return out;
    }
};

TEST_F(Keyboard, BritishLayoutRowsSpacersAndTheSelectedEnterKey)
{
    WM_KEYBOARD* keyboard = make();
    EXPECT_TRUE(keyboard->object_type & WM_OBJECT_TYPE_KEYBOARD);
    const INT_S16 counts[5] = {14, 15, 13, 14, 7};
    for (INT_S16 r = 0; r < 5; ++r)
        EXPECT_EQ(keyboard->key_grid->get_row_cell_count(r), counts[r]) << r;
    // The spacers are never shown.
    const struct
    {
        INT_S16 row, column;
    } spacers[] = {{1, 14}, {3, 13}, {4, 1}, {4, 3}};
    for (const auto& s : spacers)
        EXPECT_EQ(keyboard->get_key(s.row, s.column)->visible, 0) << s.row << "," << s.column;
    EXPECT_STREQ(keyboard->get_key(2, 12)->text, "Enter");
    EXPECT_STREQ(keyboard->get_key(4, 2)->text, "Space");
    EXPECT_STREQ(keyboard->get_key(0, 13)->text, "<-");
    EXPECT_STREQ(keyboard->get_key(1, 1)->text, "q");
    // The first selected key is the Enter key, shown highlighted.
    EXPECT_EQ(keyboard->selected_row, 2);
    EXPECT_EQ(keyboard->selected_column, 12);
    EXPECT_EQ(keyboard->get_key(2, 12)->always_focal, 1);
    // Keys share the row by their widths: Backspace is twice a digit key.
    EXPECT_NEAR(keyboard->get_key(0, 13)->width, 2 * keyboard->get_key(0, 1)->width, 3);
    delete keyboard;
}

TEST_F(Keyboard, LayersTypeTheirCharactersOneFrameAfterTheTap)
{
    // Key positions: "a" row 2 column 1, "b" row 3 column 5, "q" row 1 column 1, "2" row 0
    // column 2; Shift row 3 column 0, Caps row 2 column 0, Ext row 4 column 0.
    const struct
    {
        const char* what;
        std::vector<std::pair<INT_S16, INT_S16>> taps;
        const char* expected;
    } cases[] = {
        {"plain", {{2, 1}, {3, 5}}, "ab"},
        {"shift latches for one character", {{3, 0}, {2, 1}, {3, 5}}, "Ab"},
        {"caps", {{2, 0}, {2, 1}, {3, 5}}, "AB"},
        {"caps with shift gives small letters", {{2, 0}, {3, 0}, {2, 1}, {3, 5}}, "aB"},
        {"shifted digits", {{3, 0}, {0, 2}, {3, 0}, {0, 3}}, "\"\xA3"},
        {"ext", {{4, 0}, {1, 1}, {2, 1}}, "\xE0\xEA"},
        {"ext with caps", {{4, 0}, {2, 0}, {1, 1}, {3, 4}}, "\xC0\xD8"},
        {"space", {{4, 2}}, " "},
    };
    for (const auto& c : cases)
    {
        WM_KEYBOARD* keyboard = make();
        std::string got;
        for (const auto& t : c.taps)
        {
            EXPECT_EQ(tap(*keyboard, t.first, t.second), "") << c.what;
            got += typed();
        }
        EXPECT_EQ(got, c.expected) << c.what;
        delete keyboard;
    }
}

TEST_F(Keyboard, QuickTapsInSuccessiveFramesAreAllTyped)
{
    // Each key pressed in one frame and released in the next, the frame of the injection.
    WM_KEYBOARD* keyboard = make();
    for (INT_S16 column : {1, 2, 3})
    {
        WM_BUTTON* key = keyboard->get_key(1, column);
        pointer((INT_S16)(key->x + 2), (INT_S16)(key->y + 2), 1);
        frame(*keyboard);
        pointer((INT_S16)(key->x + 2), (INT_S16)(key->y + 2), 0);
        frame(*keyboard);
    }
    EXPECT_EQ(typed(), "qwe");
    delete keyboard;
}

TEST_F(Keyboard, SpecialKeysFeedTheirCodes)
{
    const struct
    {
        INT_S16 row, column;
        INT_S32 code;
        const char* chars;
    } cases[] = {
        {0, 13, KEY_BACKSPACE, "\b"}, {1, 0, -1, "\t"}, // Tab: the character only, so the focus stays
        {4, 4, KEY_LEFT, ""},         {4, 5, KEY_DOWN, ""}, {4, 6, KEY_RIGHT, ""},
        {3, 12, KEY_UP, ""},
    };
    for (const auto& c : cases)
    {
        WM_KEYBOARD* keyboard = make();
        WM_BUTTON* key = keyboard->get_key(c.row, c.column);
        pointer((INT_S16)(key->x + 2), (INT_S16)(key->y + 2), 1);
        frame(*keyboard);
        EXPECT_EQ(KEYBOARD::code, -1);
        // The injection frame: the code stands for whatever is monitored after the keyboard.
        keyboard->monitor();
        EXPECT_EQ(KEYBOARD::code, c.code) << c.row << "," << c.column;
        EXPECT_EQ(typed(), c.chars) << c.row << "," << c.column;
        KEYBOARD::code = -1;
        pointer(0, 0, 0);
        frame(*keyboard);
        delete keyboard;
    }
    // Enter acts on its release.
    WM_KEYBOARD* keyboard = make();
    WM_BUTTON* enter = keyboard->get_key(2, 12);
    pointer((INT_S16)(enter->x + 2), (INT_S16)(enter->y + 2), 1);
    frame(*keyboard);
    frame(*keyboard);
    EXPECT_EQ(typed(), "");
    pointer((INT_S16)(enter->x + 2), (INT_S16)(enter->y + 2), 0);
    frame(*keyboard);
    keyboard->monitor();
    EXPECT_EQ(KEYBOARD::code, KEY_RETURN);
    EXPECT_EQ(typed(), "\n");
    KEYBOARD::code = -1;
    delete keyboard;
}

TEST_F(Keyboard, PhysicalArrowsMoveTheHighlight)
{
    WM_KEYBOARD* keyboard = make();
    const struct
    {
        INT_S32 code;
        INT_S16 row, column;
    } moves[] = {
        {KEY_LEFT, 2, 11},
        {KEY_UP, 1, 11},
        {KEY_RIGHT, 1, 12},
        {KEY_DOWN, 2, 12},
        // From the bottom row's spacer-free keys: down at the last row stays.
        {KEY_DOWN, 3, 12},
        {KEY_DOWN, 3, 12},
    };
    for (const auto& m : moves)
    {
        KEYBOARD::code = m.code;
        frame(*keyboard);
        EXPECT_EQ(KEYBOARD::code, -1);
        EXPECT_EQ(keyboard->selected_row, m.row);
        EXPECT_EQ(keyboard->selected_column, m.column);
    }
    int highlighted = 0;
    for (INT_S16 r = 0; r < 5; ++r)
        for (INT_S16 c = 0; c < 15; ++c)
            if (WM_BUTTON* key = keyboard->get_key(r, c))
                highlighted += key->always_focal;
    EXPECT_EQ(highlighted, 1);
    delete keyboard;
}

TEST_F(Keyboard, EnterKeysCanBeDisabled)
{
    WM_KEYBOARD* keyboard = make();
    EXPECT_EQ(keyboard->get_enter_enabled(), 1);
    keyboard->set_enter_enabled(0);
    EXPECT_EQ(keyboard->get_enter_enabled(), 0);
    EXPECT_EQ(keyboard->get_key(2, 12)->enabled, 0);
    keyboard->set_enter_enabled(1);
    EXPECT_EQ(keyboard->get_enter_enabled(), 1);
    delete keyboard;
}

TEST_F(Keyboard, CompactLayout)
{
    WM_KEYBOARD* keyboard = make(&wkbm_compact_default);
    const INT_S16 counts[4] = {10, 11, 9, 3};
    for (INT_S16 r = 0; r < 4; ++r)
        EXPECT_EQ(keyboard->key_grid->get_row_cell_count(r), counts[r]) << r;
    EXPECT_EQ(keyboard->get_key(1, 0)->visible, 0);
    EXPECT_STREQ(keyboard->get_key(3, 2)->text, "return");
    EXPECT_EQ(tap(*keyboard, 3, 0), ""); // the digits layer
    tap(*keyboard, 0, 0);
    EXPECT_EQ(typed(), "1");
    delete keyboard;
}

} // namespace
