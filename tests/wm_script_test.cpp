// Text labels: sizing to the text, gaps, flashing, fitting, owner and hover hooks, drawing; the
// typing label's timing, clicks, restarts and safe cutting of wide runs and colour markup.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data_file.h"
#include "folder.h"
#include "image.h"
#include "input.h"
#include "os_services.h"
#include "test_env.h"
#include "test_switches.h"
#include "wm_script.h"
#include "wm_style_set.h"
#include "wm_test_util.h"

namespace {

class Label : public wm_test::WINDOW_FIXTURE
{
protected:
    // The labels measure and draw text, which needs the fonts. Typing inherits this function, so
    // it runs once more for that suite.
    static void SetUpTestSuite() { IMAGE::startup_font_system(); }

    IMAGE* back() { return get_back_buffer(0); }

    // Opens the clip to the whole back buffer, so that an area left by earlier drawing cannot cut
    // the object. The bounds are inclusive, hence the - 1. For a typing label this call also
    // counts as the drawing it waits for before it starts.
    void draw(WM_SCREEN_OBJECT& object)
    {
        IMAGE* b = back();
        b->set_active_area(0, 0, (INT_S16)(b->width - 1), (INT_S16)(b->height - 1));
        object.draw_object();
    }
};

struct CALLS
{
    int count = 0;
};

// The typing tests use this as their finish callback and count through the user data, which tells
// one finish from two.
WM_MESG count_call(WM_SCREEN_OBJECT*, void* data, void*)
{
    ++static_cast<CALLS*>(data)->count;
    return WM_MESG_CLOSE;
}

} // namespace

// ---- Sizing and gaps --------------------------------------------------------------------------

TEST_F(Label, PositionConstructorFitsItsText)
{
    WM_SCRIPT label(20, 30, "OK", COLOUR_WHITE, COLOUR_BLACK, 1);
    // Measured with -1 for the font and both sizes. The label was given none of them either, so
    // equal widths show that it used the same defaults.
    const INT_S32 text_width = back()->get_string_width(-1, -1, -1, "OK");
    // Without this check, fonts that failed to load could measure 0 and let the width comparison
    // pass on nothing.
    ASSERT_GT(text_width, 0);
    EXPECT_EQ(label.x, 20);
    EXPECT_EQ(label.y, 30);
    EXPECT_EQ(label.width, text_width);
    EXPECT_EQ(label.height, back()->font_y_sz);
    EXPECT_EQ(label.draw_background, 0);
    EXPECT_EQ(label.object_type & WM_OBJECT_TYPE_SCRIPT, WM_OBJECT_TYPE_SCRIPT);
    EXPECT_EQ(label.can_have_focus(), 0);
    EXPECT_STREQ(label.get_string(), "OK");
}

TEST_F(Label, CornersGapsAndSpacings)
{
    WM_STYLE_SET style;
    style.shading_type = SCROBJ_SHADING_DOUBLE; // 2 lines
    style.border_left_gap = 3;
    style.border_top_gap = 5;
    style.font_x_sz = style.font_y_sz = 16;
    // With -1 the spacings follow the gaps: x_spacing becomes the left gap of 3 and y_spacing the
    // top gap of 5.
    style.x_spacing = style.y_spacing = -1;

    // The second corner lies before the first, which asks for a size fitted to the text. The left
    // and top gaps come from the style, while the right and bottom ones, not set there, take the 2
    // lines of the shading.
    WM_SCRIPT fitted(10, 10, 5, 5, style, "Wide text");
    EXPECT_EQ(fitted.left_gap, 3);
    EXPECT_EQ(fitted.right_gap, 2);
    EXPECT_EQ(fitted.top_gap, 5);
    EXPECT_EQ(fitted.bottom_gap, 2);
    EXPECT_EQ(fitted.x_spacing, 3);
    EXPECT_EQ(fitted.y_spacing, 5);
    // The width adds the gaps 3 + 2 to the text; the height is 5 + 2 + 16 = 23.
    EXPECT_EQ(fitted.width, 5 + back()->get_string_width(-1, 16, 16, "Wide text"));
    EXPECT_EQ(fitted.height, 5 + 2 + 16);

    // Corners are inclusive, so equal ones describe a box of one pixel. That is a valid size and
    // is not fitted to the text.
    WM_SCRIPT dot(10, 10, 10, 10, style, "x");
    EXPECT_EQ(dot.width, 1);
    EXPECT_EQ(dot.height, 1);

    // Fitting grows and never shrinks.
    WM_SCRIPT label(0, 0, 99, 19, style, "a");
    label.set_string("a much longer text than the label is wide, surely", 1);
    const INT_S16 grown = label.width;
    // Corners 0 and 99 gave a width of 100, so anything larger comes from the fitting.
    EXPECT_GT(grown, 100);
    label.set_string("b", 1);
    EXPECT_EQ(label.width, grown);
    // The label is handed its own buffer, so set_string must not free or overwrite the old text
    // before it has read the new one.
    label.set_string(label.get_string(), 0);
    EXPECT_STREQ(label.get_string(), "b");
}

TEST_F(Label, StyleSetMapsFlagsAndColours)
{
    WM_STYLE_SET style;
    style.ssf =
        ssf_draw_border | ssf_indent_border | ssf_wrap_text | ssf_shadow_text | ssf_disabled;
    style.shading_flags = 0x0F;
    style.fading_colour = COLOUR_RED;
    style.underline_colour = COLOUR_GREEN;
    WM_SCRIPT label(0, 0, 50, 20, style, "t");
    // The border and disabled bits of the style have no counterpart in flags; the other three are
    // carried over one by one.
    EXPECT_EQ(label.flags, sf_indent_border | sf_wrap_text | sf_shadow_text);
    // The low bits come from the style unchanged. The 0x8000 is added for this label and is absent
    // from the plain one below.
    EXPECT_EQ(label.shading_flags, 0x800F);
    EXPECT_EQ(label.fading_colour.colour, COLOUR_RED.colour);
    EXPECT_EQ(label.underline_colour.colour, COLOUR_GREEN.colour);
    EXPECT_EQ(label.flashing_text_colour.colour, 0u);

    style.ssf = ssf_indent_border | ssf_outstanding_border; // no border drawn at all
    WM_SCRIPT plain(0, 0, 50, 20, style, "t");
    // Without ssf_draw_border the indent and outstanding bits mean nothing and are dropped.
    EXPECT_EQ(plain.flags, 0u);
    EXPECT_EQ(plain.shading_flags, 0x000F);
}

// ---- Per-frame behaviour ----------------------------------------------------------------------

TEST_F(Label, FlashesEveryTwoSecondsOnlyWithAFlashingText)
{
    // Inside a container, as on a page: the container's pass samples the clock and blink phase.
    WM_MANAGER area(1);
    WM_SCRIPT* label =
        new WM_SCRIPT(0, 0, 40, 20, "text", -1, -1, -1, COLOUR_WHITE, COLOUR_BLACK, 1, 0);
    area.add_object(label, 0);
    host_set_fake_clock(1000000); // a whole number of 4000 ms periods: phase off
    area.update(0);
    EXPECT_EQ(label->flashing, 0);
    // The time 1002000 / 2000 = 501 is odd, so the phase is now on and the missing text is the one
    // reason for not flashing.
    host_advance_fake_clock(2000);
    area.update(0);
    EXPECT_EQ(label->flashing, 0); // no flashing text: never

    label->flashing_text.set(label->flashing_text.value, "NEW");
    // No time has passed since the last pass. The phase was on already, so the new text shows at
    // once.
    area.update(0);
    EXPECT_EQ(label->flashing, 1);
    host_advance_fake_clock(1999);
    area.update(0);
    EXPECT_EQ(label->flashing, 1);
    // 1003999 / 2000 still gives 501; this last millisecond makes it 502, which is even, and the
    // label switches back.
    host_advance_fake_clock(1);
    area.update(0);
    EXPECT_EQ(label->flashing, 0);
    host_advance_fake_clock(2000);
    area.update(0);
    EXPECT_EQ(label->flashing, 1);
}

TEST_F(Label, OwnerAndHoverHooks)
{
    wm_test::PROBE owner(0, 0, 10, 10);
    owner.monitor_result = WM_MESG_REBUILD_PAGE;
    WM_SCRIPT hint(50, 50, "hint", COLOUR_WHITE, COLOUR_BLACK, 1);
    hint.owner = &owner;
    // The hint passes its monitor on to the owner and returns the owner's message as its own.
    EXPECT_EQ(hint.monitor(), WM_MESG_REBUILD_PAGE);
    EXPECT_EQ(owner.monitors, 1);

    struct HOVER
    {
        int calls = 0;
        // Starts at a value that is neither 0 nor 1, so the check proves that the callback wrote
        // it.
        INT_U8 last = 9;
    } hover;
    WM_SCRIPT label(10, 10, 60, 30, "x", -1, -1, -1, COLOUR_WHITE, COLOUR_BLACK, 1, 0);
    // The lambda captures nothing and gets its state through hover_data instead.
    label.hover_callback = [](WM_SCRIPT*, INT_U8 inside, void* data, void*) -> WM_MESG {
        auto* h = static_cast<HOVER*>(data);
        ++h->calls;
        h->last = inside;
        return WM_MESG_CLOSE; // ignored
    };
    label.hover_data = &hover;
    MOUSE::x = 20;
    MOUSE::y = 20;
    EXPECT_EQ(label.monitor(), WM_MESG_NONE);
    EXPECT_EQ(hover.calls, 1);
    EXPECT_EQ(hover.last, 1);
    // The pointer is still inside. The callback reports entering and leaving, not each pass in
    // between.
    label.monitor();
    EXPECT_EQ(hover.calls, 1);
    MOUSE::x = 100;
    label.monitor();
    EXPECT_EQ(hover.calls, 2);
    EXPECT_EQ(hover.last, 0);
}

// ---- Drawing ----------------------------------------------------------------------------------

TEST_F(Label, DrawsBackgroundTextAndDarkenedRoundedShape)
{
    back()->clear(COLOUR_BLACK, 1);
    WM_SCRIPT label(10, 10, 109, 39, "Hi", -1, 16, 16, COLOUR_WHITE, COLOUR_BLUE, 1, 0);
    draw(label);
    EXPECT_EQ(wm_test::pixel(11, 11).colour, COLOUR_BLUE.colour);
    EXPECT_EQ(wm_test::pixel(9, 9).colour, COLOUR_BLACK.colour);
    // The corner 109, 39 belongs to the label, so 110, 40 is the first pixel beyond it and must
    // keep the cleared colour.
    EXPECT_EQ(wm_test::pixel(110, 40).colour, COLOUR_BLACK.colour);
    // Counts bright red values, which the white text has and the blue background lacks. The low
    // limit keeps the test free of the exact shape of the letters.
    int light = 0;
    for (int y = 10; y < 40; ++y)
        for (int x = 10; x < 110; ++x)
            light += wm_test::pixel((INT_S16)x, (INT_S16)y).get_red() > 128;
    EXPECT_GT(light, 10); // the text

    // Darkened with all four corners rounded: the corner pixel keeps its colour, the middle darkens.
    back()->clear(0xFFC8C8C8u, 1);
    WM_SCRIPT dark(10, 10, 109, 59, "", -1, 16, 16, COLOUR_WHITE, COLOUR_BLUE, 1,
                   sf_darkened_background);
    dark.shading_flags = 0xF0;
    draw(dark);
    EXPECT_EQ(wm_test::pixel(10, 10).colour, 0xFFC8C8C8u);
    // Each colour channel is halved, from 0xC8 = 200 to 0x64 = 100, with the alpha kept. The
    // label's blue does not appear, because this mode darkens what is already there and does not
    // fill.
    EXPECT_EQ(wm_test::pixel(60, 35).colour, 0xFF646464u);
}

TEST_F(Label, SkinImagesFallBackToTheirUpStateAndMaskClicks)
{
    FOLDER folder;
    ASSERT_TRUE(folder.set_from_path_string(velk_test::make_scratch_subdir("label_skins").c_str()));
    char path[FOLDER::LOCATION_SIZE];
    folder.get(path);
    // The asserts inside leave the lambda and not the test, and they need it to return nothing.
    // The file is closed before a label loads it.
    auto write_png = [&](const char* name, COLOUR colour, bool clear_corner) {
        IMAGE image;
        image.reset(8, 8);
        image.clear(colour, 1);
        if (clear_corner)
            image.pixels[0] = COLOUR_INVISIBLE;
        DATA_FILE* file = folder.open_data_file(name, FILE_MODE_WRITE, 0);
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(image.save_png(file), 1);
        FOLDER::close(file);
    };
    write_png("lbl_up.png", COLOUR_GREEN, true);
    write_png("lbl_flashing.png", COLOUR_RED, false);

    // Corners 10 and 17 make the label 8 x 8, the size of the images, so image pixel 0 lies
    // exactly at 10, 10.
    WM_SCRIPT label(10, 10, 17, 17, "", -1, -1, -1, COLOUR_WHITE, COLOUR_BLACK, 1, 0);
    // There is no plain lbl.png, only the up and flashing states, and loading still succeeds.
    EXPECT_EQ(label.set_images(path, "lbl", nullptr), 1);
    EXPECT_EQ(label.is_graphical(), 1);
    // Looks at pixel 1 because pixel 0 is the corner that was made clear.
    EXPECT_EQ(label.images.mid_mid->pixels[1].colour, COLOUR_GREEN.colour);
    EXPECT_EQ(label.flashing_images.are_images_valid(), 1);
    // The skin's clear corner pixel is not part of the label, unless clicks are not masked.
    EXPECT_EQ(label.is_in_it(10, 10), 0);
    EXPECT_EQ(label.is_in_it(12, 12), 1);
    label.flags |= sf_dont_mask_click;
    EXPECT_EQ(label.is_in_it(10, 10), 1);

    // From a style set's loaded state images: the up box stands in for the missing base box.
    WM_STYLE_SET style;
    // The path and the base name have to be in place before load_runtime_image_cache, which builds
    // the file names from them.
    std::strcpy(style.image_path, path);
    style.set_image_base_string("lbl");
    style.load_runtime_image_cache();
    WM_SCRIPT styled(0, 0, 30, 30, style, "");
    EXPECT_EQ(styled.is_graphical(), 1);
    // Equal pointers show that the label uses the images of the style's cache and does not load
    // its own.
    EXPECT_EQ(styled.images.mid_mid, style.runtime_image_cache[WM_STYLE_STATE_UP]->mid_mid);
    EXPECT_EQ(styled.flashing_images.mid_mid,
              style.runtime_image_cache[WM_STYLE_STATE_FLASHING]->mid_mid);

    EXPECT_EQ(label.set_images(path, "", nullptr), 0);
    // A call that returns 0 also drops the images held before, so the label goes back to being
    // drawn plainly.
    EXPECT_EQ(label.is_graphical(), 0);
}

TEST_F(Label, IconSitsInItsGapOrAgainstTheText)
{
    back()->clear(COLOUR_BLACK, 1);
    WM_SCRIPT label(10, 10, 109, 39, "", -1, 16, 16, COLOUR_WHITE, COLOUR_BLUE, 1,
                    sf_icon_left | sf_left_justify_text);
    label.left_gap = 20;
    // An icon of 6 x 6 starts at 10 + (20 - 6) / 2 = 17 across and 10 + (30 - 6) / 2 = 22 down,
    // and ends at 22 and 27. The checks at 16 and 23 are the columns right beside it.
    label.icon.reset(6, 6);
    label.icon.clear(COLOUR_RED, 1);
    draw(label);
    // Centred in the left gap (x 10 to 30) and across the height (y 10 to 40).
    EXPECT_EQ(wm_test::pixel(17, 22).colour, COLOUR_RED.colour);
    EXPECT_EQ(wm_test::pixel(22, 27).colour, COLOUR_RED.colour);
    EXPECT_EQ(wm_test::pixel(16, 22).colour, COLOUR_BLUE.colour);
    EXPECT_EQ(wm_test::pixel(23, 22).colour, COLOUR_BLUE.colour);

    // Attached to the text: it ends x_spacing before the text, which moves right to make room.
    back()->clear(COLOUR_BLACK, 1);
    label.flags = sf_icon_left | sf_icon_attach_to_text | sf_left_justify_text;
    label.left_gap = 2;
    label.x_spacing = 4;
    // The 0 keeps the label from fitting itself to the text, so the box the positions are worked
    // out from stays the same.
    label.set_string("I", 0);
    draw(label);
    // The text starts at 10 + 2 + (4 + 6); the icon covers 12 to 17.
    EXPECT_EQ(wm_test::pixel(12, 22).colour, COLOUR_RED.colour);
    EXPECT_EQ(wm_test::pixel(17, 22).colour, COLOUR_RED.colour);
    // Columns 18 to 21 are the 4 pixels of x_spacing between icon and text, and show the
    // background.
    EXPECT_EQ(wm_test::pixel(18, 22).colour, COLOUR_BLUE.colour);
}

// An attached icon on each side, against the text or at the box's edge: where its pixels land.
// The label spans 10..109 x 10..39 with gaps of 2, an empty text (width 0, height 16) and a 6 x 6
// icon 4 pixels from the text.
TEST_F(Label, AttachedIconOnEachSide)
{
    // The gaps leave 12 to 108 across, with the middle at 60. In the first case the empty text
    // moves left by (6 + 4) / 2 = 5 to 55, and the icon starts 4 after it at 59. In the second the
    // 10 rows end above the bottom gap, so they start at 28 and the icon at 28 + 2 = 30. In the
    // third the columns start at 12 and the icon at 14.
    const struct
    {
        INT_U32 flags;
        INT_S16 x1, y1, x2, y2; // the icon's pixels, inclusive
    } cases[] = {
        // Centred text moves left by half of icon and spacing; the icon follows it.
        {sf_icon_right | sf_icon_attach_to_text, 59, 22, 64, 27},
        // At the bottom edge: the icon centred in the last 10 rows of the box.
        {sf_icon_bottom | sf_icon_attach_to_text | sf_icon_at_edge, 57, 30, 62, 35},
        // At the left edge with left-justified text: centred in the first 10 columns.
        {sf_icon_left | sf_icon_attach_to_text | sf_icon_at_edge | sf_left_justify_text, 14, 22, 19,
         27},
        // Above bottom-aligned text, which does not move.
        {sf_icon_top | sf_icon_attach_to_text | sf_bottom_align_text, 57, 11, 62, 16},
    };
    for (const auto& c : cases)
    {
        back()->clear(COLOUR_BLACK, 1);
        WM_SCRIPT label(10, 10, 109, 39, "", -1, 16, 16, COLOUR_WHITE, COLOUR_BLUE, 1, c.flags);
        // Set after the constructor and before drawing, since the positions are worked out from
        // the values the label holds when it is drawn.
        label.left_gap = label.right_gap = label.top_gap = label.bottom_gap = 2;
        label.x_spacing = label.y_spacing = 4;
        label.icon.reset(6, 6);
        label.icon.clear(COLOUR_RED, 1);
        draw(label);
        // The start values are out of reach, so if no red pixel is found they remain and the four
        // checks fail. The scan covers more than the label, so an icon that lands outside it is
        // noticed as well.
        int x1 = 999, y1 = 999, x2 = -1, y2 = -1;
        for (INT_S16 y = 0; y < 60; ++y)
            for (INT_S16 x = 0; x < 130; ++x)
                if (wm_test::pixel(x, y).colour == COLOUR_RED.colour)
                {
                    x1 = x < x1 ? x : x1;
                    y1 = y < y1 ? y : y1;
                    x2 = x > x2 ? x : x2;
                    y2 = y > y2 ? y : y2;
                }
        EXPECT_EQ(x1, c.x1) << std::hex << c.flags;
        EXPECT_EQ(y1, c.y1) << std::hex << c.flags;
        EXPECT_EQ(x2, c.x2) << std::hex << c.flags;
        EXPECT_EQ(y2, c.y2) << std::hex << c.flags;
    }
}

// ---- Typing label -----------------------------------------------------------------------------

namespace {

// Gives the typing tests one style and one counter. Labels made within the same test share the
// counter, so its value is the sum of their finishes.
class Typing : public Label
{
protected:
    WM_STYLE_SET style;
    CALLS calls;

    // The clock is set before the label is built, so the label's times start from a known value.
    // The caller owns the label and deletes it.
    WM_TYPING_SCRIPT* make(const char* text)
    {
        host_set_fake_clock(5000000);
        WM_TYPING_SCRIPT* label = new WM_TYPING_SCRIPT(0, 0, 150, 30, style, text);
        label->callback = count_call;
        label->user_data = &calls;
        return label;
    }

    // The label may hold no string, and a std::string must not be built from null. The marker also
    // keeps that case apart from an empty text.
    std::string shown(WM_TYPING_SCRIPT& label)
    {
        return label.get_string() ? label.get_string() : "<none>";
    }
};

} // namespace

TEST_F(Typing, TypesOneCharacterPerDelayAndFinishesOnce)
{
    WM_TYPING_SCRIPT* label = make("Hello");
    EXPECT_EQ(shown(*label), "");
    EXPECT_EQ(label->typing_length, 5);
    // No time can make up for a missing draw: the label waits until it has been on screen, so that
    // the first characters are not typed unseen.
    label->update(0);
    EXPECT_EQ(shown(*label), ""); // not drawn yet: nothing starts
    draw(*label);
    struct STEP
    {
        INT_U32 at;
        const char* text;
        int calls;
    };
    // Characters fall due at 0, 21, 41, 61 and 81, and the callback comes one more delay later at
    // 101. The step from 21 to 80 is a single update that has to catch up by two characters. The
    // last step shows that the callback is not repeated.
    const STEP steps[] = {{0, "H", 0},       {20, "H", 0},      {21, "He", 0},
                          {80, "Hell", 0},   {81, "Hello", 0},  {100, "Hello", 0},
                          {101, "Hello", 1}, {5000, "Hello", 1}};
    INT_U32 now = 0;
    for (const STEP& step : steps)
    {
        // The table holds times since the start, while the clock is moved by differences.
        host_advance_fake_clock(step.at - now);
        now = step.at;
        label->update(0);
        EXPECT_EQ(shown(*label), step.text) << step.at;
        EXPECT_EQ(calls.count, step.calls) << step.at;
    }
    // Finishing sets the length back to 0, which marks a label with nothing left to type.
    EXPECT_EQ(label->typing_length, 0);
    delete label;
}

TEST_F(Typing, NewlineDelayAndStartDelay)
{
    WM_TYPING_SCRIPT* label = make("a\nb");
    // Both delays are set before the label is drawn, while typing has not begun.
    label->newline_delay = 500;
    label->start_delay = 100;
    draw(*label);
    label->update(0);
    EXPECT_EQ(shown(*label), "");
    host_advance_fake_clock(100);
    label->update(0);
    EXPECT_EQ(shown(*label), "a");
    // The start delay put the first character at 100, so the newline falls due at 121. The newline
    // delay then replaces the usual one and puts the last character at 121 + 500 = 621.
    host_advance_fake_clock(21);
    label->update(0);
    EXPECT_EQ(shown(*label), "a\n");
    host_advance_fake_clock(499);
    label->update(0);
    EXPECT_EQ(shown(*label), "a\n");
    host_advance_fake_clock(1);
    label->update(0);
    EXPECT_EQ(shown(*label), "a\nb");
    delete label;
}

TEST_F(Typing, ClickShowsEverythingAndLaterClicksDoNothing)
{
    WM_TYPING_SCRIPT* label = make("Click me");
    draw(*label);
    label->update(0);
    MOUSE::x = 5;
    MOUSE::y = 5;
    MOUSE::buttons = 1;
    // The click is handled in monitor: it shows the rest of the text and calls the callback right
    // away, without waiting for the closing delay.
    label->monitor();
    EXPECT_EQ(shown(*label), "Click me");
    EXPECT_EQ(calls.count, 1);
    // The button is still down here, and the finished label must not take that for another click.
    label->monitor();
    label->update(0);
    EXPECT_EQ(calls.count, 1);
    MOUSE::buttons = 0;

    // Outside the label a click changes nothing.
    WM_TYPING_SCRIPT* other = make("Other");
    draw(*other);
    MOUSE::x = 400;
    MOUSE::buttons = 1;
    other->monitor();
    MOUSE::buttons = 0;
    // This label was drawn but not updated, so even its first character is missing.
    EXPECT_EQ(shown(*other), "");
    other->stop_typing();
    EXPECT_EQ(shown(*other), "Other");
    // One finish came from the click on the first label and one from stop_typing on the second.
    EXPECT_EQ(calls.count, 2); // stopping finishes as well
    delete label;
    delete other;
}

TEST_F(Typing, NoDelayShowsTheTextAndSameTextDoesNotRestart)
{
    WM_TYPING_SCRIPT* label = make("Still");
    label->char_delay = 0;
    // The new delay takes effect with this call. With 0 there is nothing to type, so the text is
    // complete at once and the length stays 0.
    label->set_string("Now", 0);
    EXPECT_EQ(shown(*label), "Now");
    EXPECT_EQ(label->typing_length, 0);
    draw(*label);
    host_advance_fake_clock(1000);
    label->update(0);
    // Text shown without typing does not count as finished, even after a drawing and a long wait.
    EXPECT_EQ(calls.count, 0);

    label->char_delay = 20;
    label->set_string("Again", 0);
    EXPECT_EQ(label->typing_length, 5);
    draw(*label);
    host_advance_fake_clock(50);
    label->update(0);
    const std::string part = shown(*label);
    // The 50 ms before this first update count as well: characters were due at 0, 21 and 41, and
    // the next one is due at 61.
    EXPECT_EQ(part, "Aga");
    label->set_string("Again", 0); // the text being typed: no restart
    EXPECT_EQ(shown(*label), part);
    EXPECT_EQ(label->typing_length, 5);
    delete label;
}

TEST_F(Typing, NeverCutsWideRunsOrMarkupAndNeverReadsPastTheEnd)
{
    // The literals are split after some escapes because a hex escape takes in all hex digits that
    // follow: "\x01" directly before b, or "\x02" before 255 or c, would be read as one larger
    // number.
    const std::string text = std::string("a\x01,03B1,03B2\x01") + "b\x02"
                                                                  "255,255,0,0\x02"
                                                                  "c";
    // When the text stops inside a wide run, the closing \x01 is added, so the string stays well
    // formed. Colour markup appears together with the character after it and does not take a step
    // of its own.
    const char* expected[] = {"a", "a\x01,03B1,\x01", "a\x01,03B1,03B2\x01",
                              "a\x01,03B1,03B2\x01"
                              "b",
                              "a\x01,03B1,03B2\x01"
                              "b\x02"
                              "255,255,0,0\x02"
                              "c"};
    WM_TYPING_SCRIPT* label = make(text.c_str());
    // Two plain letters outside the markup, two wide characters and the final c make five; the
    // delimiters and the colour values are not counted.
    EXPECT_EQ(label->typing_length, 5);
    draw(*label);
    for (int i = 0; i < 5; ++i)
    {
        label->update(0);
        EXPECT_EQ(shown(*label), expected[i]) << i;
        // The first gap needs one millisecond more than the delay, the later ones exactly the
        // delay, which gives 21, 41, 61 and 81.
        host_advance_fake_clock(i == 0 ? 21 : 20);
    }
    // A jump far beyond the end must neither type past the text nor finish more than once.
    host_advance_fake_clock(100000000);
    label->update(0);
    EXPECT_EQ(shown(*label), text);
    EXPECT_EQ(calls.count, 1);

    // A text that ends inside an open run or unfinished markup is typed without reading past it.
    WM_TYPING_SCRIPT* broken = make("x\x01,00E9,00");
    draw(*broken);
    host_advance_fake_clock(1000000);
    broken->update(0);
    // The run has no closing byte and its last code is cut short. Once typing is through, the text
    // appears exactly as it was given.
    EXPECT_EQ(shown(*broken), "x\x01,00E9,00");
    WM_TYPING_SCRIPT* markup = make("y\x02"
                                    "1,2");
    draw(*markup);
    markup->update(0);
    // The markup that follows is not closed, and no part of it may show while the label is still
    // typing.
    EXPECT_EQ(shown(*markup), "y");
    host_advance_fake_clock(1000000);
    markup->update(0);
    EXPECT_EQ(shown(*markup), "y\x02"
                              "1,2");
    delete label;
    delete broken;
    delete markup;
}
