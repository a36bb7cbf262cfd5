// Tests of text on images: measuring, the internal text form and colour markup,
// drawing one line with its effects and reflection, and wrapped text in a box.
#include <gtest/gtest.h>

#include <string>

#include "font.h"
#include "image.h"

namespace {

// Checks text measuring and drawing by rendering into small images in memory and reading the
// pixels back. A test either probes the result through changed_bounds(), count() and at(), or
// draws the same scene with simpler calls into expected and compares the two with same(). WrapTest
// builds on this: box() wraps a text on image, and expect_line() puts one line at a computed place
// in expected. Pixels stay until fresh() wipes them, so a test with several scenes must call it
// between them. Expected positions come from measured widths, so they follow the font's metrics.
const INT_U32 grey = 0xFF808080u;

class TextTest : public ::testing::Test
{
protected:
    // GoogleTest runs this once per suite, not per test. WrapTest inherits it, so the font startup
    // must bear being called again in the same process.
    static void SetUpTestSuite() { IMAGE::startup_font_system(); }

    IMAGE image, expected;

    void SetUp() override
    {
        fresh(image, 240, 120, COLOUR_BLACK);
        fresh(expected, 240, 120, COLOUR_BLACK);
    }

    // The dirty bounds are set to -1, meaning nothing is dirty, after the clear. Whatever reset()
    // and clear() leave there would otherwise count as marked by the text drawn later.
    static void fresh(IMAGE& img, INT_S16 w, INT_S16 h, COLOUR colour)
    {
        img.reset(w, h);
        img.clear(colour, 1);
        img.dirty_x1 = img.dirty_x2 = img.dirty_y1 = img.dirty_y2 = -1;
    }

    // Rows are pitch pixels apart, which need not equal the width. There is no range check, so
    // callers keep x and y inside the image.
    static INT_U32 at(const IMAGE& img, int x, int y)
    {
        return img.pixels[y * img.pitch + x].colour;
    }

    // Loops over the size of a only, so b must be at least as large. Colours must match in all 32
    // bits, alpha included.
    static bool same(const IMAGE& a, const IMAGE& b)
    {
        for (int y = 0; y < a.height; y++)
            for (int x = 0; x < a.width; x++)
                if (at(a, x, y) != at(b, x, y))
                    return false;
        return true;
    }

    // Bounds of the pixels that differ from a colour; false when none do.
    static bool changed_bounds(const IMAGE& img, INT_U32 colour, int& x1, int& y1, int& x2, int& y2)
    {
        // The start values lie outside any image used here, so the first differing pixel replaces
        // all four. With no such pixel x2 stays -1, which gives the false result, and the bounds
        // are then meaningless. Both ends are inclusive.
        x1 = y1 = 1 << 20;
        x2 = y2 = -1;
        for (int y = 0; y < img.height; y++)
            for (int x = 0; x < img.width; x++)
                if (at(img, x, y) != colour)
                {
                    x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x),
                    y2 = std::max(y2, y);
                }
        return x2 >= 0;
    }

    // Counts exact matches only, so the blended pixels at a letter's edge are left out. That is
    // why the tests ask for a minimum and not for a precise number.
    static int count(const IMAGE& img, INT_U32 colour)
    {
        int n = 0;
        for (int y = 0; y < img.height; y++)
            for (int x = 0; x < img.width; x++)
                n += at(img, x, y) == colour;
        return n;
    }

    // Uses the same font slot and sizes as most drawing calls here, so its result can place text
    // in them. A len of -1 measures the whole text.
    INT_S32 width_of(const char* text, INT_S32 len = -1, INT_U8 hex = 0)
    {
        return image.get_string_width(10, 22, 22, text, len, hex);
    }
};

// ---------------------------------------------------------------------------
// Measuring and the text form

TEST_F(TextTest, WidthIsTheSumOfAdvancesAndMarkupHasNone)
{
    // Single letters are measured first and the cases are sums of them, so the table holds for any
    // font without kerning between A and B.
    const INT_S32 a = width_of("A"), b = width_of("B");
    ASSERT_GT(a, 0);
    struct Case
    {
        // The literals are split after an escape because a C++ hex escape swallows the hex digits
        // that follow: "\x02255" would be one escape, not a control byte and a number.
        std::string text;
        // Limits the characters measured, with -1 for no limit. A wide character such as ",0041"
        // counts as one, though it takes five bytes.
        INT_S32 len;
        INT_S32 width;
    } const cases[] = {
        {"AB", -1, a + b},
        {"AB", 1, a},
        {"AB", 0, 0},
        {"", -1, 0},
        {"A\x02"
         "255,255,0,0\x02"
         "B",
         -1, a + b},
        {"A\x03"
         "255,0,0,255\x03"
         "B\x02\x02\x03\x03",
         -1, a + b},
        {"\x01,0041\x01", -1, a},
        {"\x01"
         "0041,0042\x01",
         -1, a + b},
        {"\x01,0041,0042", 1, a},
        {"\x01"
         "00G0041\x01",
         -1, a}, // a broken group is skipped up to its stray byte
        {"\x02"
         "255,255",
         -1, 0}, // unterminated markup runs to the end
    };
    for (const Case& c : cases)
        EXPECT_EQ(width_of(c.text.c_str(), c.len), c.width) << c.text;
    // With hex set the whole text is read as four-digit groups without \x01 around them, so "0041"
    // is one A and not four digits.
    EXPECT_EQ(width_of("0041", -1, 1), a);
}

// A -1 for the font and both sizes must give the same width as slot 10 at 22 by 22, the values
// width_of() passes.
TEST_F(TextTest, DefaultsAndFallbackFont)
{
    EXPECT_EQ(image.get_string_width(-1, -1, -1, "Hello"), width_of("Hello"));
    // An empty slot measures with the default font.
    EXPECT_EQ(image.get_string_width(3, 22, 22, "Hello"), width_of("Hello"));
    // A size of 0 does not measure as nothing: the five letters of "Hello" come to 5, one unit per
    // letter.
    EXPECT_EQ(image.get_string_width(10, 0, 22, "Hello"), 5);
    // A null text has width 0 instead of being read.
    EXPECT_EQ(image.get_string_width(10, 22, 22, nullptr), 0);
    EXPECT_GT(width_of("WWW"), width_of("iii"));
    EXPECT_GT(image.get_string_width(10, 40, 40, "Hello"), width_of("Hello"));
}

// ---------------------------------------------------------------------------
// One line

TEST_F(TextTest, LineDrawsInsideItsBoxAndMarksItDirty)
{
    // Background and underline are invisible, so the pixels that differ from black come from the
    // letters alone.
    image.process_and_render_string(20, 30, COLOUR_WHITE, COLOUR_INVISIBLE, COLOUR_INVISIBLE, 10,
                                    22, 22, "Hg", 0);
    int x1, y1, x2, y2;
    ASSERT_TRUE(changed_bounds(image, COLOUR_BLACK, x1, y1, x2, y2));
    EXPECT_GE(x1, 20);
    // x2 is inclusive, so the last column of the advance is 20 + width - 1. The check leaves one
    // pixel of slack.
    EXPECT_LE(x2, 20 + width_of("Hg"));
    EXPECT_GE(y1, 30);
    EXPECT_LE(y2, 30 + 22);
    EXPECT_GT(count(image, COLOUR_WHITE.colour), 10); // full coverage writes the colour whole
    // The dirty rectangle may be larger than the changed pixels but must contain them, or part of
    // the text would be missed by code that copies only what is dirty.
    EXPECT_LE(image.dirty_x1, x1);
    EXPECT_GE(image.dirty_x2, x2);
    EXPECT_LE(image.dirty_y1, y1);
    EXPECT_GE(image.dirty_y2, y2);
}

TEST_F(TextTest, WideRunsAndShortFormsDrawLikeTheirPlainText)
{
    image.process_and_render_string(5, 5, COLOUR_WHITE, COLOUR_INVISIBLE, COLOUR_INVISIBLE, 10, 22,
                                    22,
                                    "\x01,0041,0042\x01"
                                    "C",
                                    0);
    expected.process_and_render_string(5, 5, COLOUR_WHITE, COLOUR_INVISIBLE, COLOUR_INVISIBLE, 10,
                                       22, 22, "ABC", 0);
    EXPECT_TRUE(same(image, expected));

    // Both images still hold the first scene and must be wiped together, or old pixels would hide
    // a difference or cause one.
    fresh(image, 240, 120, COLOUR_BLACK);
    fresh(expected, 240, 120, COLOUR_BLACK);
    // draw_text() formats like printf, giving "42-x". draw_char() names slot 10 and size 22 in
    // full, so matching the short draw_string() also pins that form's default font and size.
    image.draw_text(5, 5, COLOUR_WHITE, COLOUR_INVISIBLE, "%d-%s", 42, "x");
    image.draw_char(100, 5, COLOUR_WHITE, COLOUR_INVISIBLE, COLOUR_INVISIBLE, 10, 22, 22, 'Q', 0);
    expected.draw_string(5, 5, COLOUR_WHITE, COLOUR_INVISIBLE, "42-x");
    expected.draw_string(100, 5, COLOUR_WHITE, COLOUR_INVISIBLE, "Q");
    EXPECT_TRUE(same(image, expected));

    // len counts characters, not markup.
    fresh(image, 240, 120, COLOUR_BLACK);
    fresh(expected, 240, 120, COLOUR_BLACK);
    // The trailing arguments are flags 0 and len 1. The empty \x02 pair uses up none of the len,
    // so A is drawn and B is not.
    image.draw_string(5, 5, COLOUR_WHITE, COLOUR_INVISIBLE,
                      "\x02\x02"
                      "AB",
                      0, 1);
    expected.draw_string(5, 5, COLOUR_WHITE, COLOUR_INVISIBLE, "A");
    EXPECT_TRUE(same(image, expected));
}

TEST_F(TextTest, ColourMarkupSetsAndRestoresWithinACall)
{
    const COLOUR fg = COLOUR_WHITE;
    image.process_and_render_string(5, 5, fg, COLOUR_INVISIBLE, COLOUR_INVISIBLE, 10, 30, 30,
                                    "\x02"
                                    "255,255,0,0\x02"
                                    "I\x02\x02"
                                    "I\x03"
                                    "255,0,0,255\x03"
                                    "I",
                                    0);
    EXPECT_GT(count(image, 0xFFFF0000u), 5);
    EXPECT_GT(count(image, fg.colour), 5);
    EXPECT_GT(count(image, 0xFF0000FFu), 5); // the background box of the last letter
    // Missing numbers count as 0, low 8 bits count.
    fresh(image, 240, 120, COLOUR_BLACK);
    // 511 keeps its low byte 255 as alpha, 256 becomes 0 for red, 255 is green and the missing
    // blue is 0, which makes 0xFF00FF00.
    image.process_and_render_string(5, 5, fg, COLOUR_INVISIBLE, COLOUR_INVISIBLE, 10, 30, 30,
                                    "\x02"
                                    "511,256,255\x02"
                                    "I",
                                    0);
    EXPECT_GT(count(image, 0xFF00FF00u), 5);
}

TEST_F(TextTest, UnderlineSitsOnTheBaselineAcrossTheAdvance)
{
    const INT_S32 w = width_of("nn");
    image.process_and_render_string(10, 10, COLOUR_WHITE, COLOUR_INVISIBLE, COLOUR_RED, 10, 22, 22,
                                    "nn", 0);
    // Looks down the text's first column for the first red row. If there is none, row stays -1 and
    // the assertion below stops the test before row is used to read pixels.
    int row = -1;
    for (int y = 0; y < image.height && row < 0; y++)
        if (at(image, 10, y) == COLOUR_RED.colour)
            row = y;
    ASSERT_GT(row, 10);
    EXPECT_LT(row, 10 + 22);
    for (int x = 10; x < 10 + w; x++)
        EXPECT_EQ(at(image, x, row), COLOUR_RED.colour) << x;
    // The line ends exactly with the advance: column 10 + w is the first one past it.
    EXPECT_NE(at(image, 10 + w, row), COLOUR_RED.colour);
}

TEST_F(TextTest, NothingIsDrawnWhenNotDrawableOrWithoutSize)
{
    // This area lies wholly outside the 240 by 120 image, so nothing in the image may be drawn on.
    image.add_rect_to_active_area(300, 300, 400, 400);
    image.draw_string(5, 5, COLOUR_WHITE, COLOUR_BLUE, "Hello");
    // Opens the whole image again, with inclusive bounds. Without this the drawing_enabled check
    // below would pass merely because of the area, and likewise the flag must be set back before
    // the size checks.
    image.set_active_area(0, 0, 239, 119);
    image.drawing_enabled = 0;
    image.draw_string(5, 5, COLOUR_WHITE, COLOUR_BLUE, "Hello");
    image.drawing_enabled = 1;
    // Background and underline have visible colours here, so a box or line drawn without any
    // letters would be noticed too.
    for (INT_S16 size : {0, -5})
        image.process_and_render_string(5, 5, COLOUR_WHITE, COLOUR_BLUE, COLOUR_RED, 10, size, size,
                                        "Hi", 0);
    image.process_and_render_string(5, 5, COLOUR_WHITE, COLOUR_BLUE, COLOUR_RED, 10, 22, 22, "", 0);
    int x1, y1, x2, y2;
    // One check serves the calls above, since the image is not wiped between them and a stray
    // pixel from any would still be there.
    EXPECT_FALSE(changed_bounds(image, COLOUR_BLACK, x1, y1, x2, y2));
    // The smallest size still draws without trouble.
    image.process_and_render_string(5, 5, COLOUR_WHITE, COLOUR_INVISIBLE, COLOUR_INVISIBLE, 10, 1,
                                    1, "Hi", 0);
}

TEST_F(TextTest, DrawingIsClippedToTheActiveArea)
{
    // The area is 11 by 11 pixels, bounds included, and the text starts left of and above it.
    // Letters, background, underline, shadow and reflection must each be cut to it.
    image.set_active_area(30, 10, 40, 20);
    image.process_and_render_string(25, 0, COLOUR_WHITE, COLOUR_BLUE, COLOUR_RED, 10, 30, 30,
                                    "WWWW", IMAGE_TEXT_SHADOW | IMAGE_TEXT_REFLECT);
    int x1, y1, x2, y2;
    // Something must have been drawn, or the bounds below would say nothing about clipping.
    ASSERT_TRUE(changed_bounds(image, COLOUR_BLACK, x1, y1, x2, y2));
    EXPECT_GE(x1, 30);
    EXPECT_LE(x2, 40);
    EXPECT_GE(y1, 10);
    EXPECT_LE(y2, 20);
    // Text running off the image's edges is clipped as well.
    image.set_active_area(0, 0, 239, 119);
    // No pixels are checked from here on: it is enough that drawing returns. At y 100 and size 40
    // the text reaches row 140 of an image with 120 rows, and the next call starts at negative
    // coordinates.
    image.process_and_render_string(200, 100, COLOUR_WHITE, COLOUR_BLUE, COLOUR_RED, 10, 40, 40,
                                    "WWWW", IMAGE_TEXT_REFLECT);
    image.process_and_render_string(-30, -20, COLOUR_WHITE, COLOUR_BLUE, COLOUR_RED, 10, 40, 40,
                                    "WWWW", IMAGE_TEXT_CHISELED | IMAGE_TEXT_REFLECT);
}

// ---------------------------------------------------------------------------
// Effects

TEST_F(TextTest, ShadowDrawsOffsetBlackUnderTheText)
{
    // The ground is white because a black shadow would not show on the usual black.
    fresh(image, 240, 120, COLOUR_WHITE);
    image.process_and_render_string(10, 10, COLOUR_BLUE, COLOUR_INVISIBLE, COLOUR_INVISIBLE, 10, 30,
                                    30, "I", IMAGE_TEXT_SHADOW);
    // Black at alpha 50 over white, where the shadow shows beside the letter.
    const INT_U32 shadow = 0xFF000000u | 0xCCCCCCu; // (255 * 205) >> 8 = 204
    int blue = count(image, COLOUR_BLUE.colour), shaded = count(image, shadow);
    EXPECT_GT(blue, 10);
    EXPECT_GT(shaded, 5);
    int x1, y1, x2, y2;
    changed_bounds(image, COLOUR_WHITE.colour, x1, y1, x2, y2);
    // The lowest right corner belongs to the shadow: grey, not the text colour.
    const INT_U32 corner = at(image, x2, y2);
    // Blue text blended over white keeps blue at 255 while red falls, so equal channels mean no
    // text colour. Untouched white has equal channels too, which the next check rules out.
    EXPECT_EQ((corner >> 16) & 0xFF, corner & 0xFF);
    EXPECT_LT(corner & 0xFF, 0xFFu);
}

TEST_F(TextTest, InsetPassDependsOnTheTextLightness)
{
    struct Case
    {
        COLOUR fg;
        int dx; // where the extra pass lies, relative to the text
        bool darker;
    } const cases[] = {{COLOUR_WHITE, -1, true}, {COLOUR_BLACK, 1, false}};
    for (const Case& c : cases)
    {
        // A middle grey leaves room for the extra pass to show as either darker or lighter than
        // the ground.
        fresh(image, 240, 120, COLOUR(grey));
        image.process_and_render_string(10, 10, c.fg, COLOUR_BLUE, COLOUR_INVISIBLE, 10, 30, 30,
                                        "I", IMAGE_TEXT_INSET);
        int x1, y1, x2, y2;
        ASSERT_TRUE(changed_bounds(image, grey, x1, y1, x2, y2));
        EXPECT_EQ(count(image, COLOUR_BLUE.colour), 0) << "the caller's background is not drawn";
        // Takes the corner on the side where the extra pass sticks out: top left for white text,
        // bottom right for black. The text itself, one pixel away, does not reach it.
        const INT_U32 edge = at(image, c.dx < 0 ? x1 : x2, c.dx < 0 ? y1 : y2) & 0xFF;
        EXPECT_EQ(edge < 0x80, c.darker);
        EXPECT_NE(edge, c.fg.colour & 0xFF);
    }
}

TEST_F(TextTest, ChiselledChangesLightnessWithoutTheTextColour)
{
    fresh(image, 240, 120, COLOUR(grey));
    image.process_and_render_string(10, 10, COLOUR_RED, COLOUR_INVISIBLE, COLOUR_INVISIBLE, 10, 30,
                                    30, "I", IMAGE_TEXT_CHISELED);
    int lighter = 0, darker = 0;
    for (int y = 0; y < image.height; y++)
        for (int x = 0; x < image.width; x++)
        {
            const INT_U32 p = at(image, x, y);
            // Red text would lift the red channel above blue, so equal channels show that only
            // lightness changed.
            EXPECT_EQ((p >> 16) & 0xFF, p & 0xFF) << "stays grey at " << x << "," << y;
            EXPECT_EQ(p >> 24, 0xFFu);
            // The ground is 0x80, so a pixel counts only when it moved by 3 or more. Small
            // rounding differences are neither lighter nor darker.
            lighter += (p & 0xFF) > 0x82;
            darker += (p & 0xFF) < 0x7E;
        }
    EXPECT_GT(lighter, 5);
    EXPECT_GT(darker, 5);
}

TEST_F(TextTest, ReflectionStartsBelowTheDescentAndFades)
{
    const INT_S16 y = 10, size = 30;
    // The glyph is fetched at size - 1, here 29, while the positions below are worked out from the
    // full size of 30.
    const IMAGE_FONT_GLYPH* glyph = get_font_glyph(10, 'H', size - 1, size - 1);
    ASSERT_NE(glyph, nullptr);
    // Scales the descender to pixels, dropping the fraction towards zero. With a descender of -434
    // and a face height of 2048, -434 * 30 / 2048 gives -6.
    const int d = glyph->face_descender * size / glyph->face_height;
    ASSERT_LT(d, 0);
    // q is the glyph's first row and q + h - 1 its last. With d = -6, top = 21 and 21 rows, q = 10
    // + 30 - 6 - 21 - 1 = 12 and the last row is 32.
    const int q = y + size + d - glyph->top - 1, h = glyph->rows;
    // The final 1 turns the reflection on; len is -1 for the whole text and hex is 0.
    image.render_string(10, y, COLOUR_WHITE, COLOUR_INVISIBLE, COLOUR_INVISIBLE, 0, 10, size, size,
                        "H", -1, 0, 1);
    auto row_lit = [&](int row) {
        for (int x = 0; x < image.width; x++)
            if (at(image, x, row) != COLOUR_BLACK.colour)
                return true;
        return false;
    };
    // "H" does not reach the descent: its copy is lower by twice the descent.
    const int gap = 1 - 2 * d;
    EXPECT_TRUE(row_lit(q + h - 1));
    // With d = -6 the gap is 13, so rows 33 to 45 must stay black and the copy starts at row 46.
    for (int row = q + h; row < q + h + gap; row++)
        EXPECT_FALSE(row_lit(row)) << row;
    EXPECT_TRUE(row_lit(q + h + gap));
    // The first mirrored row is the glyph's last row at a third of its alpha.
    for (int x = 0; x < image.width; x++)
    {
        const INT_U32 src = at(image, x, q + h - 1) & 0xFF, copy = at(image, x, q + h + gap) & 0xFF;
        // Only fully covered pixels are compared, as their result is exact: (255 * 85) >> 8 = 84.
        // Partly covered ones are blended and rounded on the way.
        if (src == 0xFF)
        {
            EXPECT_EQ(copy, (255u * 85) >> 8) << x;
        }
    }
}

// ---------------------------------------------------------------------------
// Wrapped text in a box

class WrapTest : public TextTest
{
protected:
    // Draws what one laid-out line should look like into the expected image.
    void expect_line(INT_S16 x, INT_S16 y, const char* text, INT_S32 len, const char* tail,
                     INT_S16 flags = 0, INT_U8 hex = 0)
    {
        // Draws through the one-line call, so wrapped output is judged against plain line drawing.
        // len cuts the text by characters, letting callers pass a pointer into a longer word.
        expected.process_and_render_string(x, y, COLOUR_WHITE, COLOUR_INVISIBLE, COLOUR_INVISIBLE,
                                           10, 22, 22, text, flags, len, hex);
        // The tail, a hyphen or an ellipsis, starts where the first len characters end. A null
        // tail means the line has none.
        if (tail)
            expected.process_and_render_string(
                (INT_S16)(x + image.get_string_width(10, 22, 22, text, len, hex)), y, COLOUR_WHITE,
                COLOUR_INVISIBLE, COLOUR_INVISIBLE, 10, 22, 22, tail, flags, -1, 0);
    }
    // x2 and y2 belong to the box, so a width of w needs x2 = x1 + w - 1. The line height is 22,
    // which is why expected lines lie 22 rows apart.
    void box(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, const char* text, INT_S16 flags)
    {
        image.draw_string(x1, y1, x2, y2, COLOUR_WHITE, COLOUR_INVISIBLE, COLOUR_INVISIBLE, 10, 22,
                          22, text, flags);
    }
};

TEST_F(WrapTest, LongWordIsHyphenatedWithALetterMovingOn)
{
    // Twenty letters of one width in a box six letters wide: four letters and a
    // hyphen per line, since a line takes letters while they stay below the width.
    const INT_S32 n = width_of("n"), hyphen = width_of("-");
    // Four letters and the hyphen must stay below six letter widths, or the line would have to
    // give up another letter.
    ASSERT_LT(hyphen, 2 * n);
    // The box is exactly 6 * n wide. Five letters stay below that and a sixth would equal it, so
    // five are taken and the fifth then moves on to make room for the hyphen.
    const INT_S16 x1 = 10, y1 = 0, x2 = (INT_S16)(x1 + 6 * n - 1), y2 = 119;
    const char* word = "nnnnnnnnnnnnnnnnnnnn";
    box(x1, y1, x2, y2, word, IMAGE_TEXT_TOP_ALIGN);
    for (int j = 0; j < 5; j++)
    {
        // The letters are centred first and a hyphenated line then shifts left by half the hyphen.
        // With n = 11 and hyphen = 7, x2 is 75, hyphenated lines start at 10 + 11 - 3 = 18 and the
        // last at 21. Joining the two divisions could move a line by a pixel.
        const INT_S16 x = (INT_S16)(x1 + (x2 - x1 - 4 * n + 1) / 2 - (j < 4 ? hyphen / 2 : 0));
        expect_line(x, (INT_S16)(y1 + 22 * j), word + 4 * j, 4, j < 4 ? "-" : nullptr);
    }
    EXPECT_TRUE(same(image, expected));
}

TEST_F(WrapTest, RightJustifiedHyphensEndAtTheRightEdge)
{
    const INT_S32 n = width_of("n"), hyphen = width_of("-");
    const INT_S16 x1 = 10, x2 = (INT_S16)(x1 + 6 * n - 1);
    const INT_S16 flags = IMAGE_TEXT_TOP_ALIGN | IMAGE_TEXT_RIGHT_JUSTIFY;
    box(x1, 0, x2, 119, "nnnnnnnn", flags);
    // Right-justified lines are measured back from x2 itself, without the + 1 used for centring.
    // With n = 11 and hyphen = 7 this line starts at 75 - 44 - 7 = 24.
    expect_line((INT_S16)(x2 - 4 * n - hyphen), 0, "nnnn", 4, "-", flags);
    expect_line((INT_S16)(x2 - 4 * n), 22, "nnnn", 4, nullptr, flags);
    EXPECT_TRUE(same(image, expected));
}

TEST_F(WrapTest, WordsBreakAtBlanksAndHyphensAndNewlines)
{
    const INT_S16 flags = IMAGE_TEXT_TOP_ALIGN | IMAGE_TEXT_LEFT_JUSTIFY;
    // A line breaks at the last blank before the character that does not fit,
    // so the blank after "two" must fit for "two" to stay on the first line.
    const INT_S32 room = width_of("one two ") + 1;
    // room is one more than the measured text because a line must stay below the box width, not
    // equal it. The hyphen in "three-four" stays at the end of its line, and the newline ends a
    // line that still had room.
    box(0, 0, (INT_S16)(room - 1), 119, "one two three-four\nfive", flags);
    const INT_S32 three = width_of("three-");
    ASSERT_LE(three, room);
    expect_line(0, 0, "one two", -1, nullptr, flags);
    expect_line(0, 22, "three-", -1, nullptr, flags);
    expect_line(0, 44, "four", -1, nullptr, flags);
    expect_line(0, 66, "five", -1, nullptr, flags);
    EXPECT_TRUE(same(image, expected));
}

TEST_F(WrapTest, PathsBreakAfterAFoldersSlashNeverAtAHyphenOfAName)
{
    const INT_S16 flags = IMAGE_TEXT_TOP_ALIGN | IMAGE_TEXT_LEFT_JUSTIFY;
    // Room for "log /tmp/velk-" but not "log /tmp/velk-demo/": the line breaks after "/tmp/",
    // and "velk-demo/" moves on whole.
    const INT_S32 room = width_of("log /tmp/velk-d");
    // The hyphen of "velk-" would fit on the first line, so this shows it is passed over as a
    // break, unlike the one in "three-four".
    box(0, 0, (INT_S16)(room - 1), 119, "log /tmp/velk-demo/x.txt", flags);
    ASSERT_LE(width_of("velk-demo/x.txt"), room + width_of("x"));
    expect_line(0, 0, "log /tmp/", -1, nullptr, flags);
    expect_line(0, 22, "velk-demo/", -1, nullptr, flags);
    expect_line(0, 44, "x.txt", -1, nullptr, flags);
    EXPECT_TRUE(same(image, expected));

    // The "/" that begins a path stays with its first name: the line breaks at the blank.
    fresh(image, 240, 120, COLOUR_BLACK);
    fresh(expected, 240, 120, COLOUR_BLACK);
    // The box has room past the "/" that follows the blank, so a break after that slash was
    // possible and must be refused.
    const INT_S32 narrow = width_of("log /tm");
    box(0, 0, (INT_S16)(narrow - 1), 119, "log /tmp/x", flags);
    expect_line(0, 0, "log", -1, nullptr, flags);
    expect_line(0, 22, "/tmp/x", -1, nullptr, flags);
    EXPECT_TRUE(same(image, expected));
}

TEST_F(WrapTest, LeadingNewlineKeepsAnEmptyFirstLine)
{
    const INT_S16 flags = IMAGE_TEXT_TOP_ALIGN | IMAGE_TEXT_LEFT_JUSTIFY;
    // The newline at the start uses up row 0 without drawing anything, so only the second line is
    // expected.
    box(0, 0, 239, 119, "\nabc", flags);
    expect_line(0, 22, "abc", -1, nullptr, flags);
    EXPECT_TRUE(same(image, expected));
    // Centred vertically, two lines count.
    fresh(image, 240, 120, COLOUR_BLACK);
    fresh(expected, 240, 120, COLOUR_BLACK);
    box(0, 0, 239, 119, "\nabc", IMAGE_TEXT_LEFT_JUSTIFY);
    // Two lines take 44 rows, so the block starts at (119 - 44 + 1) / 2 = 38 and "abc" at 60. If
    // the empty line did not count, "abc" would start at 49.
    expect_line(0, (INT_S16)((119 - 44 + 1) / 2 + 22), "abc", -1, nullptr);
    EXPECT_TRUE(same(image, expected));
}

TEST_F(WrapTest, OneLineBoxEndsWithAnEllipsisUnlessTheRestFits)
{
    const INT_S16 flags = IMAGE_TEXT_TOP_ALIGN | IMAGE_TEXT_LEFT_JUSTIFY;
    const INT_S32 n = width_of("n"), dots = width_of("...");
    // The extra half letter keeps the box width away from the exact point where one more letter
    // would fit.
    const INT_S16 x2 = (INT_S16)(5 * n + dots + n / 2);
    box(0, 0, x2, 21, "nnnnnnnnnnnn", flags);
    // Letters join while a letter and "..." still fit in the box.
    int k = 0;
    // With n = 11 and dots = 18, x2 is 78: five letters need 73 of the 79 columns and six would
    // need 84, so k ends at 5.
    while ((k + 1) * n + dots <= x2 + 1)
        k++;
    expect_line(0, 0, "nnnnnnnnnnnn", k, "...", flags);
    EXPECT_TRUE(same(image, expected));

    // The whole rest fits: drawn whole, no ellipsis.
    fresh(image, 240, 120, COLOUR_BLACK);
    fresh(expected, 240, 120, COLOUR_BLACK);
    const INT_S32 all = width_of("nnnnnnn");
    // The box is exactly as wide as the text. On this last line that still fits, while a line
    // being wrapped must stay below the width.
    box(0, 0, (INT_S16)(all - 1), 21, "nnnnnnn", flags);
    expect_line(0, 0, "nnnnnnn", -1, nullptr, flags);
    EXPECT_TRUE(same(image, expected));
}

TEST_F(WrapTest, MarkupColourStaysOnItsLineAndWideRunsCarryOver)
{
    const INT_S16 flags = IMAGE_TEXT_TOP_ALIGN | IMAGE_TEXT_LEFT_JUSTIFY;
    const INT_S32 room = width_of("AAAA ") + 1;
    box(0, 0, (INT_S16)(room - 1), 119,
        "\x02"
        "255,255,0,0\x02"
        "AAAA AAAA",
        flags);
    int red_rows_low = 0;
    // Rows 22 to 43 hold the second line. It must show no red, as the colour set on the first line
    // is not carried over.
    for (int y = 22; y < 44; y++)
        for (int x = 0; x < 240; x++)
            red_rows_low += at(image, x, y) == 0xFFFF0000u;
    EXPECT_EQ(red_rows_low, 0);
    EXPECT_GT(count(image, 0xFFFF0000u), 5);

    fresh(image, 240, 120, COLOUR_BLACK);
    // 0020 is the blank where the run breaks. The second line begins inside the run, with its
    // opening \x01 on the line before, and must still be read as wide characters.
    box(0, 0, (INT_S16)(room - 1), 119, "\x01,0041,0041,0041,0041,0020,0041,0041\x01", flags);
    expect_line(0, 0, "AAAA", -1, nullptr, flags);
    expect_line(0, 22, "AA", -1, nullptr, flags);
    EXPECT_TRUE(same(image, expected));
}

TEST_F(WrapTest, DegenerateBoxesAndSizes)
{
    // Zero-sized and inverted boxes, a line height of -1 and glyphs wider than
    // the box neither hang nor divide by zero.
    box(50, 50, 50, 50, "hello world", 0);
    box(60, 60, 40, 40, "hello world", 0);
    box(0, 0, 3, 119, "WWWW WWWW", IMAGE_TEXT_TOP_ALIGN);
    // The boxes above may have drawn something; wiping the image makes the last check speak only
    // for the line height of -1 and the empty text.
    fresh(image, 240, 120, COLOUR_BLACK);
    image.draw_string(0, 0, 239, 119, COLOUR_WHITE, COLOUR_INVISIBLE, COLOUR_INVISIBLE, 10, 22, -1,
                      "hello", 0);
    image.draw_string(0, 0, 239, 119, COLOUR_WHITE, COLOUR_INVISIBLE, COLOUR_INVISIBLE, 10, 22, 22,
                      "", 0);
    int x1, y1, x2, y2;
    EXPECT_FALSE(changed_bounds(image, COLOUR_BLACK, x1, y1, x2, y2));
}

// Texts come from files and layouts: any bytes at all must measure, draw and
// wrap without reading past their end or hanging.
TEST_F(WrapTest, ArbitraryBytesAreSafe)
{
    // Control bytes and commas are repeated to make markup more frequent, often broken or
    // unterminated. The closing zero is kept out by the - 1 below, so a text never ends early.
    const char alphabet[] = "\x01\x01\x02\x03,,,0123456789abcdefABCDEF- \t\nxyzW\xe9\xff";
    // A fixed seed gives the same sequence on each run, so a failing text can be reproduced.
    unsigned seed = 12345;
    // Unsigned arithmetic wraps without harm, and the shift drops the low bits, which repeat after
    // short periods in this kind of generator.
    auto next = [&seed]() { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int round = 0; round < 400; round++)
    {
        std::string text;
        const unsigned n = next() % 48;
        for (unsigned k = 0; k < n; k++)
            text += alphabet[next() % (sizeof alphabet - 1)];
        const INT_U8 hex = next() & 1;
        // Measured again with wide letters after the text's end: a measure that went on past
        // the end would grow. (A read past the end that changes nothing is seen by the sanitizer
        // build only.)
        const INT_S32 width = image.get_string_width(10, 14, 14, text.c_str(), -1, hex);
        // The zero is added as a counted string, since appending a literal would stop at it. The
        // letters behind it are wide enough to show in the width if they were read.
        const std::string padded = text + std::string(1, '\0') + "WWWWWWWW";
        EXPECT_EQ(image.get_string_width(10, 14, 14, padded.c_str(), -1, hex), width) << text;
        if (text.empty())
        {
            EXPECT_EQ(width, 0);
        }
        // Visible background and underline, together with the reflection, send the random text
        // through those drawing steps as well.
        image.render_string(3, 3, COLOUR_WHITE, COLOUR_BLUE, COLOUR_RED, 0, 10, 14, 14,
                            text.c_str(), -1, hex, 1);
        // The box spans at most columns 5 to 124 and rows 5 to 64, and can be a single pixel. C++
        // does not fix the order in which the three next() calls run, so box and flags may differ
        // between compilers, but the seed afterwards does not.
        image.draw_string(5, 5, (INT_S16)(5 + next() % 120), (INT_S16)(5 + next() % 60),
                          COLOUR_WHITE, COLOUR_INVISIBLE, COLOUR_INVISIBLE, 10, 14, 14,
                          text.c_str(), (INT_S16)(next() & 0xFF));
    }
}

} // namespace
