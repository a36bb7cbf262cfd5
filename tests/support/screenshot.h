// Screenshot comparison for the tests that check drawing against reference PNGs: the one rule
// for how far two pictures may differ.
#ifndef VELK_TEST_SCREENSHOT_H
#define VELK_TEST_SCREENSHOT_H

#include "image.h"

namespace velk_test {

// The number of pixels where the red, green or blue channel of two pictures of the same size
// differs by more than tolerance; alpha is not compared. Glyph edges may shift a little with
// another font rasteriser, so callers accept a small share of such pixels.
inline int count_differing_pixels(const IMAGE& a, const IMAGE& b, int tolerance)
{
    int differing = 0;
    for (int row = 0; row < a.height && row < b.height; ++row)
        for (int column = 0; column < a.width && column < b.width; ++column)
        {
            const INT_U32 pa = a.pixels[row * a.pitch + column].colour;
            const INT_U32 pb = b.pixels[row * b.pitch + column].colour;
            for (int shift = 0; shift < 24; shift += 8)
            {
                const int d = (int)((pa >> shift) & 0xFF) - (int)((pb >> shift) & 0xFF);
                if (d > tolerance || d < -tolerance)
                {
                    ++differing;
                    break;
                }
            }
        }
    return differing;
}

} // namespace velk_test

#endif
