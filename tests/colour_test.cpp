// COLOUR: conversions both ways, tinting, contrast tests, darkening and colour strings.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ios>
#include <vector>

#include "colour.h"
#include "debug_stream.h"
#include "velk_error.h"

namespace {

// Components are fractions from 0 to 1, the hue being a fraction of a full turn. set_ahsl runs
// here without its rounding argument, so a channel is cut down to a whole number: 0.5 * 255 =
// 127.5 becomes 0x7F.
COLOUR ahsl(double a, double h, double s, double l)
{
    COLOUR c;
    c.set_ahsl(a, h, s, l);
    return c;
}

// The colour holds start before the text is read, so a text that set_from_string rejects shows up
// as start coming back untouched.
COLOUR parsed(const char* text, INT_U32 start = 0x12345678u)
{
    COLOUR c(start);
    c.set_from_string(text);
    return c;
}

TEST(Colour, AhslKnownValues)
{
    EXPECT_EQ(0xFFFF0000u, (INT_U32)ahsl(1, 0, 1, 0.5));
    EXPECT_EQ(0xFF7F7F7Fu, (INT_U32)ahsl(1, 0, 0, 0.5));
    EXPECT_EQ(0xFFFF0000u, (INT_U32)ahsl(1, 1, 1, 0.5)); // 360 degrees is red again
    EXPECT_EQ(0xFF00FF00u, (INT_U32)ahsl(1, 1.0 / 3, 1, 0.5));
    EXPECT_EQ(0xFF0000FFu, (INT_U32)ahsl(1, 2.0 / 3, 1, 0.5));
    EXPECT_EQ(0xFF000000u, (INT_U32)ahsl(1, 0.3, 1, -2)); // lightness clamped to 0
    EXPECT_EQ(0xFFFFFFFFu, (INT_U32)ahsl(1, 0.3, 1, 7));  // and to 1
    // Alpha 0 must not wipe the other channels: red stays 0xFF although the colour is invisible.
    EXPECT_EQ(0x00FF0000u, (INT_U32)ahsl(0, 0, 1, 0.5));

    double a, h, s, l;
    // A grey has no hue of its own, so hue and saturation must come back as plain zeros rather
    // than the result of a division by a zero channel spread.
    COLOUR_BLACK.get_ahsl(a, h, s, l);
    EXPECT_EQ(0.0, h);
    EXPECT_EQ(0.0, s);
    EXPECT_EQ(0.0, l);
    COLOUR_WHITE.get_ahsl(a, h, s, l);
    EXPECT_EQ(1.0, l);
    EXPECT_EQ(0.0, s);
    EXPECT_EQ(1.0, a);
    COLOUR(0xFF0000FFu).get_ahsl(a, h, s, l);
    EXPECT_DOUBLE_EQ(2.0 / 3, h);
    COLOUR(0xFFFF00FFu).get_ahsl(a, h, s, l); // magenta: the negative hue wraps
    // Red and blue tie as the largest channel; measured from red the hue is (0 - 1) / 6 = -1/6,
    // and adding a full turn gives 5/6.
    EXPECT_DOUBLE_EQ(5.0 / 6, h);
}

TEST(Colour, AhslRoundTripKeepsEveryChannelWithinOne)
{
    const INT_U32 samples[] = {0xFFFF8000u, 0x800066CCu, 0xFF240A5Du, 0x10C0C0C0u,
                               0xFF808000u, 0xE0123456u, 0xFFFEFDFCu, 0xFF010203u};
    for (INT_U32 v : samples)
    {
        double a, h, s, l;
        COLOUR(v).get_ahsl(a, h, s, l);
        const COLOUR back = ahsl(a, h, s, l);
        // Shifts 0, 8, 16 and 24 pick blue, green, red and alpha in turn, so alpha is held to the
        // same tolerance as the colour channels.
        for (int shift = 0; shift <= 24; shift += 8)
        {
            const int before = (v >> shift) & 0xFF, after = (back >> shift) & 0xFF;
            // Without rounding, a channel that comes back as 127.999 is cut to 127, hence the
            // allowed difference of one.
            EXPECT_LE(std::abs(before - after), 1) << std::hex << v << " shift " << shift;
        }
    }
}

// Rounded channels bring back exactly what get_ahsl read, for every grey and every colour of a
// coarse grid of the cube (edges 0x00 and 0xFF included), at several alphas.
TEST(Colour, AhslRoundTripWithRoundedChannelsIsExact)
{
    std::vector<INT_U32> values;
    // Multiplying by 0x010101 copies the one byte into red, green and blue. These 256 greys and
    // the 3 * 9 * 9 * 9 = 2187 grid colours make 2443 values.
    for (INT_U32 g = 0; g <= 255; g++)
        values.push_back(0xFF000000u | g * 0x010101u);
    const INT_U32 steps[] = {0x00, 0x01, 0x21, 0x60, 0x7F, 0x80, 0xC0, 0xFE, 0xFF};
    for (INT_U32 alpha : {0x00u, 0x80u, 0xFFu})
        for (INT_U32 r : steps)
            for (INT_U32 g : steps)
                for (INT_U32 b : steps)
                    values.push_back(alpha << 24 | r << 16 | g << 8 | b);
    for (INT_U32 v : values)
    {
        double a, h, s, l;
        COLOUR(v).get_ahsl(a, h, s, l);
        COLOUR back;
        // The last argument turns rounding on; it is what allows an exact comparison here where
        // the previous test has to accept a difference of one.
        back.set_ahsl(a, h, s, l, true);
        // ASSERT stops at the first wrong value, so a broken conversion does not print thousands
        // of failures.
        ASSERT_EQ(v, (INT_U32)back) << std::hex << v;
    }
}

TEST(Colour, AcmykBothWays)
{
    COLOUR c;
    c.set_acmyk(1, 0, 0, 0, 1);
    EXPECT_EQ(0xFF000000u, (INT_U32)c);
    c.set_acmyk(1, 0, 0, 0, 0);
    EXPECT_EQ(0xFFFFFFFFu, (INT_U32)c);
    // Full cyan removes all red, no magenta leaves green whole, and half yellow leaves blue at
    // 127.5, cut to 0x7F; alpha 0.5 is cut the same way.
    c.set_acmyk(0.5, 1, 0, 0.5, 0);
    EXPECT_EQ(0x7F00FF7Fu, (INT_U32)c);

    double a, cy, m, y, k;
    // With k = 1 the usual formula for the other inks divides by 1 - k = 0, so black has to be
    // handled apart and give zeros. The last sample below takes the same path through the round
    // trip.
    COLOUR_BLACK.get_acmyk(a, cy, m, y, k);
    EXPECT_EQ(1.0, k);
    EXPECT_EQ(0.0, cy);
    EXPECT_EQ(0.0, m);
    EXPECT_EQ(0.0, y);
    const INT_U32 samples[] = {0xFFFF8000u, 0x800066CCu, 0xFF240A5Du, 0xFFFFFFFFu, 0x00000000u};
    for (INT_U32 v : samples)
    {
        COLOUR(v).get_acmyk(a, cy, m, y, k);
        c.set_acmyk(a, cy, m, y, k);
        for (int shift = 0; shift <= 24; shift += 8)
        {
            const int before = (v >> shift) & 0xFF, after = (c >> shift) & 0xFF;
            EXPECT_LE(std::abs(before - after), 1) << std::hex << v;
        }
    }
}

TEST(Colour, Recolour)
{
    COLOUR c = COLOUR_BLACK;
    // Black has mean f = 0, so each channel of the target is scaled by 0 / 85 and the result stays
    // black whatever the tint.
    c.recolour(COLOUR_RED);
    EXPECT_EQ(0xFF000000u, (INT_U32)c);
    c = COLOUR_WHITE;
    // White has mean 255, the far end of the move towards white, so nothing of the target's red
    // remains.
    c.recolour(COLOUR_RED);
    EXPECT_EQ(0xFFFFFFFFu, (INT_U32)c);
    // Mean 85 towards red (mean 85): equal brightness gives the target's channels, own alpha.
    c = 0x80555555u;
    c.recolour(COLOUR_RED);
    EXPECT_EQ(0x80FF0000u, (INT_U32)c);
    // Darker than the target: each target channel scaled by f / e.
    c = 0xFF2A2A2Au;                    // f = 42
    c.recolour(0xFF00FF00u);            // e = 85
    EXPECT_EQ(0xFF007E00u, (INT_U32)c); // 255 * 42 / 85 = 126
    // Brighter than the target: each channel moves from the target towards white.
    c = 0xFF101010u;
    // With a target mean of 0, scaling by f / e would divide by zero; the brighter branch moves
    // 16/255 of the way from 0 to 255, which is 16 again.
    c.recolour(COLOUR_BLACK); // f = 16, e = 0
    EXPECT_EQ(0xFF101010u, (INT_U32)c);
}

TEST(Colour, SuitableTextColourThreshold)
{
    // 127 + 127 + 129 = 383 is the last sum that gets white text; 384, which is 3 * 128, is the
    // first that gets black. The pair pins the boundary exactly.
    COLOUR text, bg(0xFF7F7F81u); // channel sum 383
    text.set_suitable_text_colour(bg);
    EXPECT_EQ((INT_U32)COLOUR_WHITE, (INT_U32)text);
    bg = 0x00808080u; // 384
    text.set_suitable_text_colour(bg);
    EXPECT_EQ((INT_U32)COLOUR_BLACK, (INT_U32)text);
}

TEST(Colour, ContrastingShadeAndConflict)
{
    COLOUR shade = ahsl(1, 0, 1, 0.5), c(0x80000000u);
    // The new lightness is the shade's plus the distance, 0.5 + 0.25 = 0.75. The tolerance covers
    // the loss from storing channels as bytes.
    c.set_contrasting_shade(shade, 0.25);
    double a, h, s, l;
    c.get_ahsl(a, h, s, l);
    EXPECT_NEAR(0.75, l, 0.01);
    // The shade is opaque, so 0x80 shows that the colour keeps its own alpha and takes only the
    // shade's colour.
    EXPECT_EQ(0x80u, c.get_alpha());
    shade = ahsl(1, 0, 1, 0.9);
    // 0.9 + 0.25 would pass 1, so the distance is subtracted instead: 0.9 - 0.25 = 0.65.
    c.set_contrasting_shade(shade, 0.25); // too light to go up: goes down
    c.get_ahsl(a, h, s, l);
    EXPECT_NEAR(0.65, l, 0.01);

    COLOUR x = ahsl(1, 0.5, 0.5, 0.5), y = ahsl(1, 0.55, 0.5, 0.55);
    const INT_U32 before = x;
    // With 1 as the second argument the call only answers whether the two colours are too close;
    // with 0 it also changes x. Here x drops to a lightness of 0.35, widening its distance from y
    // from 0.05 to 0.2.
    EXPECT_TRUE(x.resolve_conflict(y, 1));
    EXPECT_EQ(before, (INT_U32)x);
    EXPECT_TRUE(x.resolve_conflict(y, 0));
    x.get_ahsl(a, h, s, l);
    EXPECT_NEAR(0.35, l, 0.01);
    // Saturation and lightness equal those of x, so the hue difference of 0.3 alone is enough for
    // no conflict.
    COLOUR far = ahsl(1, 0.8, 0.5, 0.5);
    x = ahsl(1, 0.5, 0.5, 0.5);
    EXPECT_FALSE(x.resolve_conflict(far, 0));
}

TEST(Colour, TrialphaComposition)
{
    struct CASE
    {
        // The mask's red, green and blue bytes are the weights of c1, c2 and c3. The mask's own
        // alpha counts for nothing: the second case has alpha 0xFF but no weights, and gives a
        // fully transparent result.
        INT_U32 mask, c1, c2, c3, expected;
    } cases[] = {
        {0x00FF0000u, 0xFF112233u, 0xFF445566u, 0xFF778899u, 0xFF112233u},
        {0xFF000000u, 0xFF112233u, 0xFF445566u, 0xFF778899u, 0x00000000u},
        {0x0000FF00u, 0xFF112233u, 0xFF445566u, 0x00778899u, 0xFF445566u},
        {0x000000FFu, 0x00112233u, 0x80445566u, 0xFF778899u, 0xFF778899u},
        {0x00000080u, 0x00000000u, 0x00000000u, 0xFF778899u, 0x80778899u},
        // c1 half-weighted, c2 blended over at effective alpha 128: red (255 * 127) >> 8, blue
        // (255 * 128) >> 8; the alpha sum 128 + 128 is capped.
        {0x00808000u, 0xFFFF0000u, 0xFF0000FFu, 0u, 0xFF7E007Fu},
        // Red weight but c1 invisible: falls to c2.
        {0x00FF8000u, 0x00FFFFFFu, 0xFF445566u, 0u, 0x80445566u},
    };
    for (const CASE& k : cases)
    {
        // The colour goes in as the mask and comes out as the composed colour, so the mask is lost
        // and each case needs a fresh one.
        COLOUR p(k.mask);
        p.set_trialpha_colour(k.c1, k.c2, k.c3);
        EXPECT_EQ(k.expected, (INT_U32)p) << std::hex << k.mask;
    }
}

TEST(Colour, DarkenAndGrey)
{
    COLOUR c(0x80406080u);
    c.darken(100);
    EXPECT_EQ(0x80000000u, (INT_U32)c);
    c = 0x80406090u;
    // A negative percentage lightens: -100 doubles each channel, and 0x90 doubled is 0x120, which
    // is capped at 0xFF instead of spilling into the next channel.
    c.darken(-100);
    EXPECT_EQ(0x8080C0FFu, (INT_U32)c);
    c = 0xFF646464u;
    // 100 * (100 - 30) / 100 = 70, which is 0x46.
    c.darken(30);
    EXPECT_EQ(0xFF464646u, (INT_U32)c);

    // Clearing the code first makes sure that the 4096 below comes from darken(101), which must
    // leave the colour alone. The valid call after it must set the code back to 0.
    set_error_code(0, "");
    c = 0x80406080u;
    c.darken(101);
    EXPECT_EQ(0x80406080u, (INT_U32)c);
    EXPECT_EQ(4096, current_error_code);
    c.darken(10);
    EXPECT_EQ(0, current_error_code);

    c = 0x7F0A141Eu; // 10, 20, 30
    c.make_grey();
    EXPECT_EQ(0x7F121212u, (INT_U32)c); // (300 + 1180 + 330) / 100 = 18
    // The switch is static and affects every later make_grey in the process, so it goes back to 0
    // before the check. The fast form gives 20 (0x14), the mean of 10, 20 and 30, against 18 for
    // the weighted sum.
    COLOUR::use_fast_greyscale = 1;
    c = 0x7F0A141Eu;
    c.make_grey();
    COLOUR::use_fast_greyscale = 0;
    EXPECT_EQ(0x7F141414u, (INT_U32)c);
}

TEST(Colour, DarkeningOutOfRangeIsTracedWhenThePlatformChannelIsOn)
{
    // The debug channel is global, so its flags are saved here and put back before the test ends;
    // otherwise later tests would run with tracing changed.
    const INT_U16 saved = platform_debug_stream.flags;
    platform_debug_stream.flags = DEBUG_WRITE_TO_CONSOLE | DEBUG_WRITE_CODE_LOCATION;
    testing::internal::CaptureStdout();
    COLOUR c(0xFF808080u);
    c.darken(-101);
    // Ending the capture before any check lets failure messages reach the real console.
    const std::string out = testing::internal::GetCapturedStdout();
    platform_debug_stream.flags = saved;
    EXPECT_NE(std::string::npos, out.find("platform/graphics/include/colour")) << out;
    EXPECT_NE(std::string::npos, out.find("Colour darkening percentage")) << out;

    // With no flags set, an equally invalid percentage must print nothing at all.
    platform_debug_stream.flags = 0;
    testing::internal::CaptureStdout();
    c.darken(120);
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    platform_debug_stream.flags = saved;
}

TEST(Colour, StringForms)
{
    struct CASE
    {
        // The first character picks the number form: # hexadecimal digits, % percentages, & values
        // of which the low byte is kept (256 gives 0, 511 gives 0xFF), @ fractions. Alpha comes
        // first in the lists. A hexadecimal number is read as a value, not as shorthand, so #F00
        // is 0x000F00; up to six digits it is made opaque, while with seven or eight the top
        // digits are the alpha.
        const char* text;
        INT_U32 expected;
    } cases[] = {
        {"#FF8000", 0xFFFF8000u},
        {"#80FF8000", 0x80FF8000u},
        {"#F00", 0xFF000F00u},
        {"#12345678", 0x12345678u},
        {"#123456", 0xFF123456u},
        {"#1234567", 0x01234567u},
        {"#  00ff00", 0xFF00FF00u},
        {"%100,100,0,0", 0xFFFF0000u},
        {"%50,0,100,0", 0x7F00FF00u},
        {"&255,0,128,0", 0xFF008000u},
        {"&256,511,1,2", 0x00FF0102u},
        {"@1,0,0,1", 0xFF0000FFu},
        {"@0.5,1,0.5,0", 0x7FFF7F00u},
        {"#AHSLFF00FF80", ahsl(1, 0, 1, 128 / 255.0)},
        {"#ahsl FF00FF80", ahsl(1, 0, 1, 128 / 255.0)},
        {"#AHSL80554020", ahsl(128 / 255.0, 0x55 / 255.0, 0x40 / 255.0, 0x20 / 255.0)},
        {"%AHSL100,0,100,50", 0xFFFF0000u},
        {"&AHSL 255,0,255,128", ahsl(1, 0, 1, 128 / 255.0)},
        {"@AHSL1,0,1,0.5", 0xFFFF0000u},
        {"@AHSL0.5,0.25,0.75,0.3", ahsl(0.5, 0.25, 0.75, 0.3)},
        {"#ACMYKFF00000000", 0xFFFFFFFFu},
        {"#ACMYKFF000000FF", 0xFF000000u},
        {"%ACMYK100,100,0,0,0", 0xFF00FFFFu},
        {"&ACMYK255,0,255,0,0", 0xFFFF00FFu},
        {"@ACMYK1,0,0,1,0", 0xFFFFFF00u},
    };
    for (const CASE& k : cases)
        EXPECT_EQ(k.expected, (INT_U32)parsed(k.text)) << k.text;

    // Style-set files write "#%08X", which reads back exactly.
    for (INT_U32 v : {0x00000000u, 0x0000ABCDu, 0xDEADBEEFu, 0xFF000000u})
    {
        char text[16];
        // The zero padding matters: always writing eight digits keeps an alpha of 0, whereas
        // 0x0000ABCD written as #ABCD would read back opaque.
        snprintf(text, sizeof text, "#%08X", v);
        EXPECT_EQ(v, (INT_U32)parsed(text, 0x11111111u)) << text;
    }
}

TEST(Colour, StringsThatChangeNothing)
{
    // Reading is all or nothing: a missing component, a hexadecimal form one digit short or a bad
    // digit must leave even the channels already read unapplied.
    const char* texts[] = {
        nullptr,      "",       "FF0000",       "!FF0000",       "#",
        "#  ",        "#xyz",   "#AHSL",        "#AHSLFF00FF8",  "#ACMYKFF000000F",
        "%100,100,0", "&255,0", "@1,0,0",       "%ACMYK1,2,3,4", "@AHSL1,0,1",
        "%AHSL",      "&ACMYK", "#AHSLZZ00FF80"};
    for (const char* t : texts)
        EXPECT_EQ(0x12345678u, (INT_U32)parsed(t)) << (t ? t : "(null)");
}

TEST(Colour, StringsAreNotReadPastTheirEnd)
{
    // Texts that end where more could follow: those cut short change nothing, a short hexadecimal
    // number is an opaque colour. Each is read from a heap copy of exactly its length, so the
    // sanitizer build also sees any read past its end (the normal build checks the results only).
    const struct
    {
        const char* text;
        INT_U32 expected;
    } cases[] = {{"#AHSLFF", 1}, {"#ACMYK00", 1}, {"%1,", 1},
                 {"@0.5", 1},    {"&AHSL1", 1},   {"#ABC", 0xFF000ABCu}};
    for (const auto& k : cases)
    {
        // The extra byte is the terminator, which makes it the last byte of the allocation;
        // reading one further is outside the block.
        const size_t n = strlen(k.text) + 1;
        char* copy = new char[n];
        memcpy(copy, k.text, n);
        // 1 is the start value, so an expected 1 in the table means that the text changed nothing.
        COLOUR c(1);
        c.set_from_string(copy);
        delete[] copy;
        EXPECT_EQ(k.expected, (INT_U32)c) << k.text;
    }
}

TEST(Colour, NamedColours)
{
    EXPECT_EQ(0xFF240A5Du, (INT_U32)COLOUR_MIDNIGHT_BLUE);
    EXPECT_EQ(0xE0FF8000u, (INT_U32)COLOUR_FADED_ORANGE);
    EXPECT_EQ((INT_U32)COLOUR_DARK_GREY & 0x00FFFFFFu,
              (INT_U32)COLOUR_FADED_DARK_GREY & 0x00FFFFFFu);
    EXPECT_FALSE(COLOUR_INVISIBLE.is_visible());
    // Visibility depends on alpha alone: the smallest alpha, 1, is visible even on black, and
    // white with alpha 0 is not.
    EXPECT_TRUE(COLOUR(0x01000000u).is_visible());
    EXPECT_FALSE(COLOUR(0x00FFFFFFu).is_visible());
    EXPECT_EQ(250, COLOUR::alpha_solid_threshold);
    // A colour must stay exactly its 32-bit value; an added data member or virtual function would
    // fail here.
    EXPECT_EQ(4u, sizeof(COLOUR));
}

TEST(Colour, ContrastRatioAndMutedText)
{
    // The ratio is (1 + 0.05) / (0 + 0.05) = 21 for white against black, the largest possible;
    // equal colours give 1, the smallest.
    EXPECT_NEAR(21.0, COLOUR::contrast_ratio(COLOUR_BLACK, COLOUR_WHITE), 0.01);
    EXPECT_NEAR(1.0, COLOUR::contrast_ratio(COLOUR_GREY, COLOUR_GREY), 1e-9);
    EXPECT_NEAR(COLOUR::contrast_ratio(COLOUR_RED, COLOUR_WHITE),
                COLOUR::contrast_ratio(COLOUR_WHITE, COLOUR_RED), 1e-9);
    // Faded, yet readable: lighter than the text, never below 4.5:1 on the background.
    static const struct
    {
        INT_U32 text, background;
    } cases[] = {{0xFF000000u, 0xFFFFFFFFu},
                 {0xFF1E2B3Cu, 0xFFFFFFFFu},
                 {0xFFFFFFFFu, 0xFF000000u},
                 {0xFF000000u, 0xFFDADFE6u}};
    for (const auto& c : cases)
    {
        const COLOUR muted = COLOUR::muted_text(COLOUR(c.text), COLOUR(c.background));
        EXPECT_GE(COLOUR::contrast_ratio(muted, COLOUR(c.background)), 4.5) << std::hex << c.text;
        // The lower bound alone would pass if the text came back unchanged, so this also demands
        // that the contrast really dropped.
        EXPECT_LT(COLOUR::contrast_ratio(muted, COLOUR(c.background)),
                  COLOUR::contrast_ratio(COLOUR(c.text), COLOUR(c.background)));
    }
    // Text already fainter than that is left as it is.
    EXPECT_EQ(0xFFE7E7E7u, (INT_U32)COLOUR::muted_text(COLOUR(0xFFE7E7E7u), COLOUR_WHITE));
}

} // namespace
