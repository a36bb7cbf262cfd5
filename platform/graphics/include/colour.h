// COLOUR: the library's one colour type, a packed 32-bit ARGB value (B, G, R, A in memory), with the
// named colours, the colour-space conversions, skin tinting and the colour-string parser.
#ifndef COLOUR_H
#define COLOUR_H

#include "velk_types.h"

class COLOUR
{
public:
    // Alpha in bits 24..31, red 16..23, green 8..15, blue 0..7. Visible when above 0xFFFFFF.
    INT_U32 colour;

    // Grey formula of make_grey: 0 weighs 30/59/11, 1 takes the plain mean.
    static INT_U8 use_fast_greyscale;
    // Every blend of the library treats an alpha at or above this as opaque: the colour replaces
    // the pixel instead of being mixed into it.
    static INT_U8 alpha_solid_threshold;

    constexpr COLOUR() : colour(0) {}
    constexpr COLOUR(INT_U32 value) : colour(value) {}
    constexpr operator INT_U32() const { return colour; }

    constexpr INT_U8 get_alpha() const { return (INT_U8)(colour >> 24); }
    constexpr INT_U8 get_red() const { return (INT_U8)(colour >> 16); }
    constexpr INT_U8 get_green() const { return (INT_U8)(colour >> 8); }
    constexpr INT_U8 get_blue() const { return (INT_U8)colour; }
    constexpr bool is_visible() const { return colour > 0xFFFFFFu; }

    // Fractions normally 0..1 (hue 1 is 360 degrees). Every setter overwrites the whole colour.
    // Channels are truncated to whole steps, as skins are tinted; with round_channels each goes to
    // the nearest step, so that what get_ahsl read comes back unchanged.
    void set_ahsl(FLOAT_64 alpha, FLOAT_64 hue, FLOAT_64 saturation, FLOAT_64 lightness,
                  bool round_channels = false);
    void get_ahsl(FLOAT_64& alpha, FLOAT_64& hue, FLOAT_64& saturation, FLOAT_64& lightness) const;
    void set_acmyk(FLOAT_64 alpha, FLOAT_64 cyan, FLOAT_64 magenta, FLOAT_64 yellow,
                   FLOAT_64 black);
    // Pure black answers cyan, magenta and yellow 0.
    void get_acmyk(FLOAT_64& alpha, FLOAT_64& cyan, FLOAT_64& magenta, FLOAT_64& yellow,
                   FLOAT_64& black) const;

    // Tints towards the target, keeping this colour's brightness and alpha.
    void recolour(COLOUR target);
    // Becomes white or black, whichever reads on the background.
    void set_suitable_text_colour(COLOUR& background);
    // Becomes the shade with its lightness moved by the amount (away from the nearer end).
    void set_contrasting_shade(COLOUR& shade, FLOAT_64 amount);
    // The contrast ratio of two opaque colours by their relative luminance (1 to 21).
    static FLOAT_64 contrast_ratio(COLOUR a, COLOUR b);
    // The text colour faded towards the background as far as still reads (a contrast of 4.5:1),
    // for disabled text and placeholders; the text colour itself when it is already fainter.
    static COLOUR muted_text(COLOUR text, COLOUR background);
    // True when the two colours are too alike; unless test_only, this colour's lightness then
    // moves away from the other's.
    bool resolve_conflict(COLOUR& other, INT_U8 test_only);
    // Treats this colour as a tri-alpha mask pixel (red, green, blue weigh c1, c2, c3) and replaces
    // it by the composition of the three colours.
    void set_trialpha_colour(COLOUR c1, COLOUR c2, COLOUR c3);
    // Parses "#...", "%...", "&..." and "@..." colour texts; a null or unrecognised text, or one
    // too short for its form, leaves the colour unchanged.
    void set_from_string(const char* text);
    // Writes the current soft error text with the caller's place to the platform debug channel
    // when that channel is active.
    static void write_error_to_debug_stream(const char* source_file, long line);

    // Darkens (brightens when negative) each of red, green and blue by a percentage, alpha kept;
    // outside -100..100 the colour is left alone and soft error 4096 is set.
    void darken(INT_S8 percent)
    {
        if (percent < -100 || percent > 100)
        {
            report_bad_darken();
            return;
        }
        colour = darkened(colour, percent);
        clear_soft_error();
    }

    // Sets red, green and blue to the grey value, alpha kept.
    void make_grey() { colour = greyed(colour); }

    // The arithmetic of darken for a percentage already known to lie in -100..100, without the
    // soft error bookkeeping; for raster loops.
    static INT_U32 darkened(INT_U32 value, int percent)
    {
        const int factor = 100 - percent;
        INT_U32 result = value & 0xFF000000u;
        for (int shift = 0; shift <= 16; shift += 8)
        {
            int channel = (int)((value >> shift) & 0xFF) * factor / 100;
            if (channel > 255)
                channel = 255;
            result |= (INT_U32)channel << shift;
        }
        return result;
    }

    static INT_U32 greyed(INT_U32 value)
    {
        const INT_U32 r = (value >> 16) & 0xFF, g = (value >> 8) & 0xFF, b = value & 0xFF;
        const INT_U32 grey =
            use_fast_greyscale ? (r + g + b) / 3 : (30 * r + 59 * g + 11 * b) / 100;
        return (value & 0xFF000000u) | (grey << 16) | (grey << 8) | grey;
    }

private:
    static void report_bad_darken();
    static void clear_soft_error();
};

// The named colours.
constexpr COLOUR COLOUR_ORANGE(0xFFFF8000u);
constexpr COLOUR COLOUR_VELK_BLUE(0xFF0066CCu);
constexpr COLOUR COLOUR_WHITE(0xFFFFFFFFu);
constexpr COLOUR COLOUR_MAGENTA(0xFFFF00FFu);
constexpr COLOUR COLOUR_BLUE(0xFF0000FFu);
constexpr COLOUR COLOUR_CYAN(0xFF00FFFFu);
constexpr COLOUR COLOUR_GREEN(0xFF00FF00u);
constexpr COLOUR COLOUR_YELLOW(0xFFFFFF00u);
constexpr COLOUR COLOUR_RED(0xFFFF0000u);
constexpr COLOUR COLOUR_GREY(0xFFC0C0C0u);
constexpr COLOUR COLOUR_PURPLE(0xFF800080u);
constexpr COLOUR COLOUR_DARK_BLUE(0xFF000080u);
constexpr COLOUR COLOUR_DARK_CYAN(0xFF008080u);
constexpr COLOUR COLOUR_DARK_GREEN(0xFF008000u);
constexpr COLOUR COLOUR_DARK_YELLOW(0xFF808000u);
constexpr COLOUR COLOUR_DARK_RED(0xFF800000u);
constexpr COLOUR COLOUR_DARK_GREY(0xFF808080u);
constexpr COLOUR COLOUR_BLACK(0xFF000000u);
constexpr COLOUR COLOUR_MIDNIGHT_BLUE(0xFF240A5Du);
constexpr COLOUR COLOUR_INVISIBLE(0x00000000u);

// The faded colours: the plain ones at alpha 0xE0.
constexpr COLOUR COLOUR_FADED_ORANGE(0xE0FF8000u);
constexpr COLOUR COLOUR_FADED_VELK_BLUE(0xE00066CCu);
constexpr COLOUR COLOUR_FADED_WHITE(0xE0FFFFFFu);
constexpr COLOUR COLOUR_FADED_MAGENTA(0xE0FF00FFu);
constexpr COLOUR COLOUR_FADED_BLUE(0xE00000FFu);
constexpr COLOUR COLOUR_FADED_CYAN(0xE000FFFFu);
constexpr COLOUR COLOUR_FADED_GREEN(0xE000FF00u);
constexpr COLOUR COLOUR_FADED_YELLOW(0xE0FFFF00u);
constexpr COLOUR COLOUR_FADED_RED(0xE0FF0000u);
constexpr COLOUR COLOUR_FADED_GREY(0xE0C0C0C0u);
constexpr COLOUR COLOUR_FADED_PURPLE(0xE0800080u);
constexpr COLOUR COLOUR_FADED_DARK_BLUE(0xE0000080u);
constexpr COLOUR COLOUR_FADED_DARK_CYAN(0xE0008080u);
constexpr COLOUR COLOUR_FADED_DARK_GREEN(0xE0008000u);
constexpr COLOUR COLOUR_FADED_DARK_YELLOW(0xE0808000u);
constexpr COLOUR COLOUR_FADED_DARK_RED(0xE0800000u);
constexpr COLOUR COLOUR_FADED_DARK_GREY(0xE0808080u);
constexpr COLOUR COLOUR_FADED_BLACK(0xE0000000u);

#endif
