// The colour dialog: its start state, swatches, the plane and the level bar under the pointer,
// typed values in every box (clamped, and safe however long), the hex forms, the translucent
// preview, OK and Cancel, and a reference screenshot.
#include "widgets_test_util.h"

#include <cstdio>
#include <ios>
#include <string>

#include "input.h"
#include "test_switches.h"
#include "wm_button.h"
#include "wm_colour_select.h"
#include "wm_image.h"
#include "wm_text_edit.h"

#include "compound_test_util.h"

using compound_test::ANSWERS;
using compound_test::on_answer;
using widgets_test::frame;
using widgets_test::pointer;

namespace {

class ColourSelect : public widgets_test::WIDGET_FIXTURE
{
protected:
    ANSWERS answers;

    void SetUp() override
    {
        widgets_test::WIDGET_FIXTURE::SetUp();
        WM_DIALOG::init_style_sets();
        KEYBOARD::set_buffer_sz(10);
        KEYBOARD::buffer_index = -1;
        // Room for the whole dialog.
        widgets_test::reopen_window("wm", 460, 420);
    }
    static void settle(WM_SCREEN_OBJECT& dialog)
    {
        for (int i = 0; i < 80; ++i)
            frame(dialog, 20);
    }
    static void click_at(WM_SCREEN_OBJECT& root, INT_S16 px, INT_S16 py)
    {
        pointer(px, py, 0);
        frame(root);
        pointer(px, py, 1);
        frame(root);
        pointer(px, py, 0);
        frame(root);
    }
    static void click(WM_SCREEN_OBJECT& root, WM_SCREEN_OBJECT& target)
    {
        click_at(root, (INT_S16)(target.x + target.width / 2),
                 (INT_S16)(target.y + target.height / 2));
    }
    // Types a text into an emptied box and presses Return.
    static void enter(WM_COLOUR_SELECT& dialog, WM_TEXT_EDIT* box, const char* text)
    {
        // The box that loses the focus reports once more and the dialog rewrites every box.
        box->take_focus();
        frame(dialog);
        box->set_buffer("");
        for (const char* p = text; *p; ++p)
        {
            KEYBOARD::process_text_char((INT_U8)*p);
            frame(dialog);
        }
        host_input_set_key_down(KEY_RETURN, 1);
        KEYBOARD::code = KEY_RETURN;
        frame(dialog);
        host_input_set_key_down(KEY_RETURN, 0);
        frame(dialog);
    }
    static std::string text_of(WM_TEXT_EDIT* box) { return box->text.text ? box->text.text : ""; }
    static COLOUR colour_of(WM_COLOUR_SELECT& dialog)
    {
        COLOUR c;
        dialog.get_data(c);
        return c;
    }
    static COLOUR preview_pixel(WM_COLOUR_SELECT& dialog, INT_S16 px, INT_S16 py)
    {
        IMAGE& image = dialog.preview_image->image;
        return image.pixels[py * image.pitch + px];
    }
};

TEST_F(ColourSelect, StartsOpaqueBlackAndFitsItsChildren)
{
    WM_COLOUR_SELECT dialog(-1, -1, 0, on_answer, &answers);
    EXPECT_TRUE(dialog.object_type & WM_OBJECT_TYPE_COLOUR_SELECT);
    EXPECT_STREQ(dialog.get_title(), "Select a Colour");
    EXPECT_EQ(dialog.width, 439);
    EXPECT_EQ(text_of(dialog.hex_edit), "#FF000000");
    EXPECT_EQ(text_of(dialog.alpha_edit), "255");
    EXPECT_EQ(text_of(dialog.red_edit), "0");
    EXPECT_EQ(colour_of(dialog).colour, 0xFF000000u);
    const INT_S16 pw = dialog.preview_image->image.width;
    const INT_S16 ph = dialog.preview_image->image.height;
    for (INT_S16 py : {(INT_S16)0, (INT_S16)(ph / 2)})
        for (INT_S16 px : {(INT_S16)0, (INT_S16)(pw / 4), (INT_S16)(pw - 1)})
            EXPECT_EQ(preview_pixel(dialog, px, py).colour, 0xFF000000u);
    // The OK button is the lowest child; the dialog ends just below it, centred vertically.
    settle(dialog);
    EXPECT_LE(dialog.ok_button->y + dialog.ok_button->height, dialog.y + dialog.height);
    EXPECT_GT(dialog.ok_button->y + dialog.ok_button->height, dialog.y + dialog.height - 20);
    EXPECT_EQ(dialog.get_y(), (get_window_height(0) - dialog.height) / 2);
}

TEST_F(ColourSelect, StyleSetFormTakesTheGivenStyles)
{
    WM_STYLE_SET labels, boxes, slider;
    labels.fg_colour = COLOUR_YELLOW;
    boxes.fg_colour = COLOUR_RED;
    boxes.ssf = ssf_draw_border;
    slider.ssef = ssef_sb_horizontal;
    WM_COLOUR_SELECT dialog(5, -1, labels, boxes, slider, on_answer, &answers);
    EXPECT_EQ(dialog.get_x(), 5);
    EXPECT_EQ(dialog.red_edit->text_colour.colour, COLOUR_RED.colour);
    EXPECT_EQ(text_of(dialog.hex_edit), "#FF000000");
    EXPECT_EQ(dialog.user_data, &answers);
}

TEST_F(ColourSelect, TypedValuesAreReadSafelyAndClamped)
{
    WM_COLOUR_SELECT dialog(-1, -1, 0, on_answer, &answers);
    settle(dialog);
    struct CASE
    {
        WM_TEXT_EDIT* WM_COLOUR_SELECT::*box;
        const char* typed;
        INT_U32 start;     // set before typing
        INT_U32 expected;  // the colour after Return
        const char* shown; // the box's text after the redraw
    } cases[] = {
        {&WM_COLOUR_SELECT::red_edit, "300", 0xFF000000u, 0xFFFF0000u, "255"},
        {&WM_COLOUR_SELECT::red_edit, "-5", 0xFF204060u, 0xFF004060u, "0"},
        {&WM_COLOUR_SELECT::green_edit, "128", 0x80000000u, 0x80008000u, "128"}, // alpha kept
        {&WM_COLOUR_SELECT::blue_edit, "x1", 0xFF102030u, 0xFF102030u, "48"},    // no number
        {&WM_COLOUR_SELECT::alpha_edit, "300", 0x10FF0000u, 0xFFFF0000u, "255"},
        {&WM_COLOUR_SELECT::alpha_edit, "-5", 0xFFFF0000u, 0x00FF0000u, "0"},
        {&WM_COLOUR_SELECT::level_edit, "255", 0xFFFF0000u, 0xFFFFFFFFu, "255"},
        {&WM_COLOUR_SELECT::level_edit, "64", 0xFFFF0000u, 0xFF800000u, "64"}, // saturation 255
        {&WM_COLOUR_SELECT::saturation_edit, "0", 0xFFFF0000u, 0xFF808080u, "0"},
        {&WM_COLOUR_SELECT::hex_edit, "#80FF0000", 0xFF000000u, 0x80FF0000u, "#80FF0000"},
        {&WM_COLOUR_SELECT::hex_edit, "#00FF00", 0x40000000u, 0xFF00FF00u, "#FF00FF00"},
        {&WM_COLOUR_SELECT::hex_edit, "junk", 0xFFFF0000u, 0xFFFF0000u, "#FFFF0000"},
    };
    for (const CASE& k : cases)
    {
        dialog.set_data(COLOUR(k.start));
        WM_TEXT_EDIT* box = dialog.*k.box;
        enter(dialog, box, k.typed);
        const COLOUR got = colour_of(dialog);
        // The conversion through hue, saturation and level may move a channel by one.
        for (int shift = 0; shift < 32; shift += 8)
            EXPECT_NEAR((int)((got.colour >> shift) & 0xFF), (int)((k.expected >> shift) & 0xFF), 1)
                << k.typed << " shift " << shift;
        EXPECT_EQ(text_of(box), k.shown) << k.typed;
    }
    EXPECT_EQ(answers.count, 0);
}

// The hue, saturation and level boxes each show their own part of a colour set from outside;
// the three differ here (worked out by hand from the channels 33, 96, 192), so no box can show
// another's.
TEST_F(ColourSelect, EachBoxShowsItsOwnPartOfTheColour)
{
    WM_COLOUR_SELECT dialog(-1, -1, 0, on_answer, &answers);
    settle(dialog);
    dialog.set_data(COLOUR(0xFF2160C0u));
    frame(dialog);
    const struct
    {
        WM_TEXT_EDIT* WM_COLOUR_SELECT::*box;
        const char* shown;
    } cases[] = {
        {&WM_COLOUR_SELECT::hue_edit, "153"},        // (4 + (33 - 96) / 159) / 6 of 255
        {&WM_COLOUR_SELECT::saturation_edit, "180"}, // 159 / 225 of 255
        {&WM_COLOUR_SELECT::level_edit, "113"},      // 225 / 2, rounded
        {&WM_COLOUR_SELECT::alpha_edit, "255"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text_of(dialog.*c.box), c.shown) << c.shown;
}

// A colour set from outside and passed through the hue, saturation and level boxes without an
// edit (each box given back the number it shows, as when the user tabs through them) comes back
// unchanged: the boxes show rounded steps, and a box left at its number keeps the finer value.
TEST_F(ColourSelect, AColourPassedThroughTheBoxesUneditedComesBackUnchanged)
{
    WM_COLOUR_SELECT dialog(-1, -1, 0, on_answer, &answers);
    settle(dialog);
    const INT_U32 colours[] = {
        0xFF2160C0u, 0xFF000000u, 0xFFFFFFFFu, 0xFF808080u, 0xFF7F7F7Fu, 0xFF010101u,
        0xFFFEFEFEu, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFF00FFFFu,
        0xFFFF00FFu, 0xFF01FE00u, 0xFF00FF01u, 0xFFFF0001u, 0xC02080E0u, 0x80123456u,
        0x01FEDCBAu, 0x00000000u, 0xFF0A0B0Cu, 0xFFF5F6F7u,
    };
    for (INT_U32 value : colours)
    {
        dialog.set_data(COLOUR(value));
        EXPECT_EQ(colour_of(dialog).colour, value) << std::hex << value;
        for (WM_TEXT_EDIT* box : {dialog.hue_edit, dialog.saturation_edit, dialog.level_edit})
        {
            const std::string shown = text_of(box);
            enter(dialog, box, shown.c_str());
            EXPECT_EQ(text_of(box), shown) << std::hex << value;
        }
        EXPECT_EQ(colour_of(dialog).colour, value) << std::hex << value;
        char hex[16];
        std::snprintf(hex, sizeof hex, "#%08X", (unsigned)value);
        EXPECT_EQ(text_of(dialog.hex_edit), hex);
    }
    // A typed level or saturation goes to the nearest channel value: level 64 of full red is
    // 128 / 255, a saturation of 0 at level 0.5 is the grey 127.5, shown as 128.
    dialog.set_data(COLOUR(0xFFFF0000u));
    enter(dialog, dialog.level_edit, "64");
    EXPECT_EQ(colour_of(dialog).colour, 0xFF800000u);
    dialog.set_data(COLOUR(0xFFFF0000u));
    enter(dialog, dialog.saturation_edit, "0");
    EXPECT_EQ(colour_of(dialog).colour, 0xFF808080u);
    EXPECT_EQ(answers.count, 0);
}

TEST_F(ColourSelect, AHueBeyondOneIsKeptAndShownAgain)
{
    WM_COLOUR_SELECT dialog(-1, -1, 0, on_answer, &answers);
    settle(dialog);
    dialog.set_data(COLOUR_GREEN);
    enter(dialog, dialog.hue_edit, "510");
    EXPECT_DOUBLE_EQ(dialog.hue, 2.0);
    EXPECT_EQ(text_of(dialog.hue_edit), "510");
    COLOUR at_one;
    at_one.set_ahsl(1.0, 1.0, dialog.saturation, dialog.level, true);
    EXPECT_EQ(colour_of(dialog).colour, at_one.colour);
    // A number far beyond 16 bits from a longer box is held to the 16-bit range.
    WM_STYLE_SET style;
    WM_TEXT_EDIT wide(0, 0, 100, 12, "4000000000", style, nullptr, nullptr, nullptr);
    WM_COLOUR_SELECT::callback(&wide, (void*)6, &dialog);
    EXPECT_DOUBLE_EQ(dialog.hue, 32767 / 255.0);
    wide.set_buffer("-99999");
    WM_COLOUR_SELECT::callback(&wide, (void*)10, &dialog);
    EXPECT_DOUBLE_EQ(dialog.level, -32768 / 255.0);
}

TEST_F(ColourSelect, SwatchesPlaneAndLevelBarUnderThePointer)
{
    WM_COLOUR_SELECT dialog(-1, -1, 0, on_answer, &answers);
    settle(dialog);
    dialog.set_data(COLOUR(0x40123456u));
    // The red swatch is the second of the third row; it fires on press and on release.
    WM_SCREEN_OBJECT* swatch = dialog.content->get_screen_object(9);
    ASSERT_NE(swatch, nullptr);
    click(dialog, *swatch);
    EXPECT_EQ(colour_of(dialog).colour, 0xFFFF0000u);
    EXPECT_EQ(text_of(dialog.alpha_edit), "255");
    EXPECT_EQ(answers.count, 0);

    // A press on the plane's middle: hue and saturation one half.
    WM_IMAGE* plane = dialog.hs_image;
    click(dialog, *plane);
    EXPECT_NEAR(dialog.hue, 0.5, 0.02);
    EXPECT_NEAR(dialog.saturation, 0.5, 0.02);
    // Holding and dragging follows the pointer every frame.
    pointer((INT_S16)(plane->x + 20), (INT_S16)(plane->y + 20), 1);
    frame(dialog);
    const FLOAT_64 first = dialog.hue;
    pointer((INT_S16)(plane->x + 120), (INT_S16)(plane->y + 20), 1);
    frame(dialog);
    EXPECT_GT(dialog.hue, first + 0.4);
    pointer((INT_S16)(plane->x + 120), (INT_S16)(plane->y + 20), 0);
    frame(dialog);
    // A press on the plane's very edge changes nothing.
    const FLOAT_64 hue = dialog.hue, saturation = dialog.saturation;
    click_at(dialog, plane->x, (INT_S16)(plane->y + 50));
    EXPECT_EQ(dialog.hue, hue);
    EXPECT_EQ(dialog.saturation, saturation);

    click_at(dialog, (INT_S16)(dialog.level_image->x + 10),
             (INT_S16)(dialog.level_image->y + dialog.level_image->height - 3));
    EXPECT_GT(dialog.level, 0.95);
    EXPECT_EQ(dialog.hue, hue);
}

TEST_F(ColourSelect, TranslucentPreviewShowsTheBandsThrough)
{
    WM_COLOUR_SELECT dialog(-1, -1, 0, on_answer, &answers);
    dialog.set_data(COLOUR(0x80FF0000u));
    const INT_S16 w = dialog.preview_image->image.width, h = dialog.preview_image->image.height;
    const COLOUR on_band = preview_pixel(dialog, (INT_S16)(w / 2), 1);
    const COLOUR off_band = preview_pixel(dialog, (INT_S16)(w / 2 + 5), 1);
    EXPECT_NE(on_band.colour, off_band.colour);
    EXPECT_GT(off_band.get_red(), on_band.get_red()); // red over white against red over grey
    EXPECT_GT(off_band.get_green(), 0x60);            // the white shows through
    (void)h;
}

TEST_F(ColourSelect, OkAndCancelReportAndLeaveTheDialogOpen)
{
    WM_COLOUR_SELECT dialog(-1, -1, 0, on_answer, &answers);
    settle(dialog);
    click(dialog, *dialog.cancel_button);
    EXPECT_EQ(answers.count, 1);
    EXPECT_EQ(answers.last, (void*)0);
    EXPECT_EQ(dialog.user_data2, (void*)0);
    click(dialog, *dialog.ok_button);
    EXPECT_EQ(answers.count, 2);
    EXPECT_EQ(answers.last, (void*)1);
    EXPECT_TRUE(dialog.visible);
}

TEST_F(ColourSelect, Screenshot)
{
    WM_COLOUR_SELECT dialog(-1, -1, 0, on_answer, &answers);
    dialog.set_data(COLOUR(0xC02080E0u));
    // The first drawing starts the opening fade; the second shows the settled dialog.
    compound_test::draw_tree(dialog);
    settle(dialog);
    get_back_buffer(0)->clear(COLOUR_BLACK, 1);
    compound_test::draw_tree(dialog);
    // The preview strip under the spectrum shows the colour set, blue above green above red.
    const INT_S16 px = (INT_S16)(dialog.x + 195), py1 = (INT_S16)(dialog.y + 208);
    EXPECT_EQ(widgets_test::count_pixels(px, py1, (INT_S16)(px + 5), (INT_S16)(py1 + 11),
                                         [](COLOUR c) {
                                             return c.get_blue() > c.get_green() &&
                                                    c.get_green() > c.get_red();
                                         }),
              6 * 12);
    compound_test::expect_screenshot("colour_select", dialog.x, dialog.y, dialog.width,
                                     dialog.height);
}

} // namespace
