// COLOUR: colour-space conversions, skin tinting, contrast tests and the colour-string parser.
#include "colour.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "debug_stream.h"
#include "velk_error.h"
#include "velk_string.h"

INT_U8 COLOUR::use_fast_greyscale = 0;
// Effective alphas from this value up to 255 count as solid in blend_over, which then takes the
// upper colour whole instead of mixing it.
INT_U8 COLOUR::alpha_solid_threshold = 250;

namespace {

// A channel value truncated toward zero, of which the low 8 bits count. Values too large for an
// integer (and NaN) give 0 rather than an undefined conversion.
INT_U32 value_to_byte(FLOAT_64 value)
{
    // The range test is negated as a whole because every comparison with NaN is false; testing for
    // "too small or too large" instead would let NaN through to the cast.
    if (!(value > -2147483648.0 && value < 2147483648.0))
        return 0;
    // Going through the signed type keeps negative values defined. Out-of-range values wrap rather
    // than clamp: 256.0 gives 0 and -1.0 gives 255.
    return (INT_U32)(INT_S32)value & 0xFF;
}

// Truncates, so 0.5 becomes 127 (from 127.5), where fraction_to_nearest_byte gives 128.
INT_U32 fraction_to_byte(FLOAT_64 fraction)
{
    return value_to_byte(fraction * 255.0);
}

// A fraction of 0..1 to the nearest of the 256 steps.
INT_U32 fraction_to_nearest_byte(FLOAT_64 fraction)
{
    return value_to_byte(std::floor(fraction * 255.0 + 0.5));
}

// Each argument must already lie in 0..255, since a larger one would spill into the channel above
// it.
INT_U32 pack(INT_U32 a, INT_U32 r, INT_U32 g, INT_U32 b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// One colour blended over another with an effective alpha, as the tri-alpha composition does:
// red, green and blue mixed, the alpha left to the caller.
INT_U32 blend_over(INT_U32 result, INT_U32 colour, INT_U32 alpha)
{
    if (alpha == 0)
        return result;
    if (alpha >= COLOUR::alpha_solid_threshold)
        return colour;
    INT_U32 mixed = result & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8)
    {
        const INT_U32 s = (colour >> shift) & 0xFF, d = (result >> shift) & 0xFF;
        // The shift divides by 256, not 255, so a mixed channel can come out one step low: 255
        // over 255 gives 65025 >> 8 = 254. The early returns keep alpha 0 and solid alphas exact.
        mixed |= (((s * alpha + d * (255 - alpha)) >> 8) & 0xFF) << shift;
    }
    return mixed;
}

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

// Reads `count` two-digit hexadecimal pairs at fixed positions. A pair is read as far as its
// digits go ("1G" is 1); false when the text ends before the last pair or a pair has no digit.
bool read_hex_pairs(const char* text, int count, FLOAT_64* values)
{
    // Checking the full length first lets the loop index every pair without running past the
    // terminator.
    if (strnlen(text, (size_t)count * 2) < (size_t)count * 2)
        return false;
    for (int i = 0; i < count; i++)
    {
        const int high = hex_digit_value(text[i * 2]);
        if (high < 0)
            return false;
        const int low = hex_digit_value(text[i * 2 + 1]);
        values[i] = (low < 0 ? high : high * 16 + low) / 255.0;
    }
    return true;
}

// Reads `count` comma-separated integers, each kept to 16 bits as a short would hold it.
bool read_shorts(const char* text, int count, int* values)
{
    int read = 0;
    if (count == 4)
        read = sscanf(text, "%d,%d,%d,%d", &values[0], &values[1], &values[2], &values[3]);
    else
        read = sscanf(text, "%d,%d,%d,%d,%d", &values[0], &values[1], &values[2], &values[3],
                      &values[4]);
    // sscanf returns the number of values converted, so a short list or a stray character between
    // values fails here, while text after the last value is ignored.
    if (read != count)
        return false;
    for (int i = 0; i < count; i++)
        values[i] = (INT_S16)values[i];
    return true;
}

// Takes a count of 4 or 5 like read_shorts, but leaves the values as written, with no narrowing or
// range check.
bool read_doubles(const char* text, int count, FLOAT_64* values)
{
    int read = 0;
    if (count == 4)
        read = sscanf(text, "%lf,%lf,%lf,%lf", &values[0], &values[1], &values[2], &values[3]);
    else
        read = sscanf(text, "%lf,%lf,%lf,%lf,%lf", &values[0], &values[1], &values[2], &values[3],
                      &values[4]);
    return read == count;
}

} // namespace

// Hue is a fraction of a full turn. The hue gives each channel a weight, saturation pulls the
// weights towards grey, and lightness then scales the result towards black or white. At 30
// degrees, saturation 1 and lightness 0.5 the weights are 1.5 (cut to 1), 0.5 and 0, which
// truncate to red 255, green 127, blue 0.
void COLOUR::set_ahsl(FLOAT_64 alpha, FLOAT_64 hue, FLOAT_64 saturation, FLOAT_64 lightness,
                      bool round_channels)
{
    if (hue > 1.0)
        hue = 1.0;
    // Hue is clamped, not wrapped: 1.25 has become 1.0, which is red again, and a negative hue is
    // also red.
    const FLOAT_64 degrees = hue < 0.0 ? 0.0 : hue * 360.0;

    if (saturation > 1.0)
        saturation = 1.0;
    // These defaults stand for no saturation: every channel gets the value 1 below and ends up
    // equal to the lightness, a grey. A negative saturation keeps them.
    FLOAT_64 weight_factor = 0.0, base = 1.0;
    if (saturation >= 0.0)
    {
        weight_factor = 2.0 * saturation;
        base = 1.0 - saturation;
    }

    FLOAT_64 level = lightness;
    if (level < 0.0)
        level = 0.0;
    if (level > 1.0)
        level = 1.0;

    FLOAT_64 weight[3]; // red, green, blue
    // Each third of the circle fades one primary into the next while the third channel stays at 0.
    // Weights reach 2 at a primary; cutting them to 1 later keeps a channel full for 60 degrees on
    // either side of its primary.
    if (degrees < 120.0)
    {
        weight[0] = (120.0 - degrees) / 60.0;
        weight[1] = degrees / 60.0;
        weight[2] = 0.0;
    }
    else if (degrees < 240.0)
    {
        weight[0] = 0.0;
        weight[1] = (240.0 - degrees) / 60.0;
        weight[2] = (degrees - 120.0) / 60.0;
    }
    else
    {
        weight[0] = (degrees - 240.0) / 60.0;
        weight[1] = 0.0;
        weight[2] = (360.0 - degrees) / 60.0;
    }

    INT_U32 channel[3];
    for (int i = 0; i < 3; i++)
    {
        FLOAT_64 c = (weight[i] > 1.0 ? 1.0 : weight[i]) * weight_factor + base;
        // Here c lies in 0..2. Both branches give c / 2 at level 0.5, so they join without a step;
        // level 0 gives black and level 1 gives white whatever the hue.
        if (level < 0.5)
            c = c * level;
        else
            c = c * (1.0 - level) + 2.0 * level - 1.0;
        channel[i] = round_channels ? fraction_to_nearest_byte(c) : fraction_to_byte(c);
    }
    colour = pack(round_channels ? fraction_to_nearest_byte(alpha) : fraction_to_byte(alpha),
                  channel[0], channel[1], channel[2]);
}

// The inverse of set_ahsl, with all four results as fractions of 0..1.
void COLOUR::get_ahsl(FLOAT_64& alpha, FLOAT_64& hue, FLOAT_64& saturation,
                      FLOAT_64& lightness) const
{
    alpha = get_alpha() / 255.0;
    const FLOAT_64 r = get_red() / 255.0, g = get_green() / 255.0, b = get_blue() / 255.0;
    const FLOAT_64 max = std::fmax(r, std::fmax(g, b));
    const FLOAT_64 min = std::fmin(r, std::fmin(g, b));
    const FLOAT_64 delta = max - min;

    lightness = (max + min) / 2.0;
    // Pure black and pure white would make the divisors below zero.
    if (lightness <= 0.0 || lightness >= 1.0)
        saturation = 0.0;
    else if (lightness < 0.5)
        saturation = delta / (2.0 * lightness);
    else
        saturation = delta / (2.0 - 2.0 * lightness);

    // A grey has no hue, and the divisions by delta below need it to be above zero.
    if (delta <= 0.0)
    {
        hue = 0.0;
        return;
    }
    // The exact comparisons hold because max is a copy of one of the three channels. The offsets
    // 0, 2 and 4 place red, green and blue in a circle of six parts: pure blue gives 4 / 6, or two
    // thirds of a turn.
    if (max == r)
        hue = (g - b) / delta;
    else if (max == g)
        hue = (b - r) / delta + 2.0;
    else
        hue = (r - g) / delta + 4.0;
    hue /= 6.0;
    // Only the red branch can go negative, when blue exceeds green: magenta gives -1 / 6, which
    // becomes 5 / 6.
    while (hue < 0.0)
        hue += 1.0;
}

// Each channel is what its ink and the black ink leave of 255: cyan 0.5 with black 0.5 leaves red
// 63.75, stored as 63. Inputs are not clamped, so those outside 0..1 can wrap in value_to_byte.
void COLOUR::set_acmyk(FLOAT_64 alpha, FLOAT_64 cyan, FLOAT_64 magenta, FLOAT_64 yellow,
                       FLOAT_64 black)
{
    // The products are formed left to right so that the truncation matches the fractions exactly.
    const INT_U32 r = value_to_byte(255.0 * (1.0 - cyan) * (1.0 - black));
    const INT_U32 g = value_to_byte(255.0 * (1.0 - magenta) * (1.0 - black));
    const INT_U32 b = value_to_byte(255.0 * (1.0 - yellow) * (1.0 - black));
    colour = pack(fraction_to_byte(alpha), r, g, b);
}

void COLOUR::get_acmyk(FLOAT_64& alpha, FLOAT_64& cyan, FLOAT_64& magenta, FLOAT_64& yellow,
                       FLOAT_64& black) const
{
    alpha = get_alpha() / 255.0;
    const FLOAT_64 r = 1.0 - get_red() / 255.0;
    const FLOAT_64 g = 1.0 - get_green() / 255.0;
    const FLOAT_64 b = 1.0 - get_blue() / 255.0;
    // Black takes the share common to all three inks, and the rest is rescaled to what black
    // leaves. Red 51, green 0, blue 102 lack 0.8, 1.0 and 0.6, giving black 0.6, cyan 0.5, magenta
    // 1 and yellow 0.
    black = std::fmin(r, std::fmin(g, b));
    if (black >= 1.0)
    {
        // Pure black: no ink but the black one.
        cyan = magenta = yellow = 0.0;
        return;
    }
    cyan = (r - black) / (1.0 - black);
    magenta = (g - black) / (1.0 - black);
    yellow = (b - black) / (1.0 - black);
}

// Tints this colour with the target while following its own brightness; its alpha is kept. With a
// target average of 100 and a target channel of 150, an own average of 50 gives 75, 100 gives 150,
// and 200 gives 150 + 105 * 100 / 155 = 217.
void COLOUR::recolour(COLOUR target)
{
    const int f = (get_red() + get_green() + get_blue()) / 3;
    const int e = (target.get_red() + target.get_green() + target.get_blue()) / 3;
    INT_U32 result = colour & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8)
    {
        const int t = (int)((target.colour >> shift) & 0xFF);
        int c;
        // When f > e, e is below 255, so this divisor cannot be zero; the other branch must test
        // for a black target itself.
        if (f > e)
            c = t + (255 - t) * (f - e) / (255 - e);
        else
            c = e == 0 ? 0 : t * f / e;
        result |= (INT_U32)(c & 0xFF) << shift;
    }
    colour = result;
}

void COLOUR::set_suitable_text_colour(COLOUR& background)
{
    const int sum = background.get_red() + background.get_green() + background.get_blue();
    // 383 is about half of the largest sum, 765. The background's alpha plays no part.
    colour = sum > 383 ? COLOUR_BLACK : COLOUR_WHITE;
}

namespace {

// Undoes the sRGB curve on each channel before weighting, giving 0 for black and 1 for white.
// Alpha is ignored.
FLOAT_64 relative_luminance(COLOUR c)
{
    const auto linear = [](INT_U8 channel) {
        const FLOAT_64 v = channel / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.get_red()) + 0.7152 * linear(c.get_green()) +
           0.0722 * linear(c.get_blue());
}

} // namespace

// The order of the arguments does not matter. The result runs from 1 for equal luminance to 21 for
// black with white (1.05 / 0.05), and the added 0.05 keeps the divisor above zero.
FLOAT_64 COLOUR::contrast_ratio(COLOUR a, COLOUR b)
{
    const FLOAT_64 la = relative_luminance(a), lb = relative_luminance(b);
    return la > lb ? (la + 0.05) / (lb + 0.05) : (lb + 0.05) / (la + 0.05);
}

COLOUR COLOUR::muted_text(COLOUR text, COLOUR background)
{
    const FLOAT_64 readable = 4.5;
    // Text with no contrast to spare is returned as it is, since mixing in the background would
    // only lower it.
    if (contrast_ratio(text, background) <= readable)
        return text;
    // The lightest mix (in steps of 1/32) that still reads.
    COLOUR best = text;
    // Stops short of 32, which would be the background itself. If even the first step falls below
    // the limit, the original text colour is returned.
    for (int step = 1; step < 32; ++step)
    {
        INT_U32 mixed = 0xFF000000u;
        for (int shift = 0; shift <= 16; shift += 8)
        {
            const int t = (int)((text >> shift) & 0xFF), b = (int)((background >> shift) & 0xFF);
            // Signed arithmetic lets the mix move either way. Black text on white at step 8 gives
            // 255 * 8 / 32 = 63 per channel.
            mixed |= (INT_U32)(t + (b - t) * step / 32) << shift;
        }
        if (contrast_ratio(COLOUR(mixed), background) < readable)
            break;
        best = COLOUR(mixed);
    }
    return best;
}

void COLOUR::set_contrasting_shade(COLOUR& shade, FLOAT_64 amount)
{
    FLOAT_64 a, h, s, l;
    shade.get_ahsl(a, h, s, l);
    if (amount >= 0.0)
        l = l <= 1.0 - amount ? l + amount : l - amount;
    else
        l = l >= -amount ? l + amount : l - amount;
    set_ahsl(get_alpha() / 255.0, h, s, l);
}

// Two colours conflict when hue, saturation and lightness each differ by less than 0.2. The return
// value reports the conflict found on entry, even after it has been resolved.
bool COLOUR::resolve_conflict(COLOUR& other, INT_U8 test_only)
{
    FLOAT_64 a, h, s, l, other_a, other_h, other_s, other_l;
    get_ahsl(a, h, s, l);
    other.get_ahsl(other_a, other_h, other_s, other_l);
    if (std::fabs(h - other_h) >= 0.2 || std::fabs(s - other_s) >= 0.2 ||
        std::fabs(l - other_l) >= 0.2)
        return false;
    // Only this colour's lightness changes, to 0.2 from the other's on the side with more room:
    // 0.6 leads to 0.4, and 0.5 to 0.7.
    if (!test_only)
        set_ahsl(a, h, s, other_l > 0.5 ? other_l - 0.2 : other_l + 0.2);
    return true;
}

void COLOUR::set_trialpha_colour(COLOUR c1, COLOUR c2, COLOUR c3)
{
    // This colour's own red, green and blue are the coverages of c1, c2 and c3. They are read
    // first because the result overwrites them.
    const INT_U32 r = get_red(), g = get_green(), b = get_blue();
    INT_U32 result, alpha_sum;

    // The first visible colour with coverage becomes the base, and later ones are blended over it
    // in order. Coverage 255, 0, 0 with an opaque c1 gives c1 unchanged.
    if (r != 0 && c1.is_visible())
    {
        result = c1;
        alpha_sum = c1.get_alpha() * r / 255;
        if (c2.is_visible())
        {
            result = blend_over(result, c2, c2.get_alpha() * g / 255);
            alpha_sum += g;
        }
        if (c3.is_visible())
        {
            result = blend_over(result, c3, c3.get_alpha() * b / 255);
            alpha_sum += b;
        }
    }
    else if (g != 0 && c2.is_visible())
    {
        result = c2;
        alpha_sum = c2.get_alpha() * g / 255;
        if (c3.is_visible())
        {
            result = blend_over(result, c3, c3.get_alpha() * b / 255);
            alpha_sum += b;
        }
    }
    else if (b != 0 && c3.is_visible())
    {
        result = c3;
        alpha_sum = c3.get_alpha() * b / 255;
    }
    else
    {
        colour = COLOUR_INVISIBLE;
        return;
    }
    // Several coverages can add up to more than 255, which would overflow the alpha byte in the
    // shift below.
    if (alpha_sum > 255)
        alpha_sum = 255;
    // The alpha carried by the result belongs to one of the inputs, so it is replaced by the
    // accumulated one.
    colour = (result & 0x00FFFFFFu) | (alpha_sum << 24);
}

// The first character picks the number format: '#' hexadecimal, '%' percentages, '&' integers on a
// scale of 255, '@' fractions. An optional AHSL or ACMYK follows in either case; without it the
// values are alpha, red, green, blue. Text that cannot be read leaves the colour unchanged.
void COLOUR::set_from_string(const char* text)
{
    if (text == nullptr)
        return;
    const char notation = text[0];
    if (notation != '#' && notation != '%' && notation != '&' && notation != '@')
        return;

    const char* p = text + 1;
    int keyword = 0; // 0 none, 1 AHSL, 2 ACMYK
    // Neither keyword can be mistaken for plain hexadecimal digits, as H and M are not among them.
    if (strncasecmp(p, "AHSL", 4) == 0)
    {
        keyword = 1;
        p += 4;
    }
    else if (strncasecmp(p, "ACMYK", 5) == 0)
    {
        keyword = 2;
        p += 5;
    }
    while (is_blank(*p))
        p++;

    const int count = keyword == 2 ? 5 : 4;
    FLOAT_64 f[5];

    if (notation == '#')
    {
        if (keyword != 0)
        {
            if (!read_hex_pairs(p, count, f))
                return;
        }
        else
        {
            INT_U32 value = 0;
            const char* digit = p;
            // Reading ends at the first character that is not a hexadecimal digit; past eight
            // digits the earliest are shifted out.
            while (hex_digit_value(*digit) >= 0)
                value = (value << 4) | (INT_U32)hex_digit_value(*digit++);
            if (digit == p)
                return;
            // Up to six characters name only red, green and blue: such colours are opaque.
            if (strnlen(p, 7) <= 6)
                value |= 0xFF000000u;
            colour = value;
            return;
        }
    }
    else if (notation == '@')
    {
        if (!read_doubles(p, count, f))
            return;
        if (keyword == 0)
        {
            colour = pack(fraction_to_byte(f[0]), fraction_to_byte(f[1]), fraction_to_byte(f[2]),
                          fraction_to_byte(f[3]));
            return;
        }
    }
    else
    {
        int v[5];
        if (!read_shorts(p, count, v))
            return;
        if (keyword == 0)
        {
            INT_U32 channel[4];
            // Integer division truncates, so 50% gives 127. Values out of range wrap: 200% gives
            // 510, stored as 254.
            for (int i = 0; i < 4; i++)
                channel[i] = (INT_U32)(notation == '%' ? v[i] * 255 / 100 : v[i]) & 0xFF;
            colour = pack(channel[0], channel[1], channel[2], channel[3]);
            return;
        }
        // With '&' even the hue is on a scale of 255, not in degrees.
        const FLOAT_64 scale = notation == '%' ? 100.0 : 255.0;
        for (int i = 0; i < count; i++)
            f[i] = v[i] / scale;
    }

    // Only the keyword forms get here; every plain form has already stored its colour and
    // returned.
    if (keyword == 1)
        set_ahsl(f[0], f[1], f[2], f[3]);
    else
        set_acmyk(f[0], f[1], f[2], f[3], f[4]);
}

void COLOUR::write_error_to_debug_stream(const char* source_file, long line)
{
    if (platform_debug_stream.flags == 0)
        return;
    platform_debug_stream.write_to_stream(source_file, (INT_S32)line, get_error_text(), 1);
}

void COLOUR::report_bad_darken()
{
    // The error is set before the write, which takes its text from get_error_text.
    set_error_code(SOFT_ERROR_COLOUR_DARKEN_RANGE, "");
    write_error_to_debug_stream("platform/graphics/include/colour", 184);
}

void COLOUR::clear_soft_error()
{
    set_error_code(SOFT_ERROR_NONE, "");
}
