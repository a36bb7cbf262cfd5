// Screenshot comparison for the tests that check drawing against reference PNGs in
// tests/data/reference: the one rule for how far a picture may differ from its reference, and
// what a run does when a reference is missing or is being written.
#ifndef VELK_TEST_SCREENSHOT_H
#define VELK_TEST_SCREENSHOT_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <sstream>
#include <string>

#include "data_device.h"
#include "image.h"
#include "test_env.h"

namespace velk_test {

// The number of pixels where the red, green or blue channel of two pictures of the same size
// differs by more than tolerance; alpha is not compared.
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

// How many pixels of a picture with text may differ from its reference. Everything the raster
// draws by itself (fills, lines, frames, images) is exact and compared exactly; only glyph edges
// may come out a little otherwise with another FreeType. The budget stays below the smallest fault
// the comparison must see: a check box's tick is some 29 pixels, a button's one-pixel left border
// 22, and a picture moved by one pixel differs along every edge.
constexpr int TEXT_PIXEL_BUDGET = 6;

inline bool save_png_file(IMAGE& image, const std::string& path)
{
    MEMORY_DATA_DEVICE device;
    if (!image.save_png(&device))
        return false;
    return write_file(path,
                      std::string((const char*)device.get_data(), (size_t)device.get_length()));
}

// Where two pictures of the same size differ (every channel exact): their count, the box around
// them and the first few, for the failure message.
inline std::string describe_differences(const IMAGE& shot, const IMAGE& expected, int& count)
{
    count = 0;
    int left = shot.width, top = shot.height, right = -1, bottom = -1;
    std::ostringstream first;
    for (int row = 0; row < shot.height; ++row)
        for (int column = 0; column < shot.width; ++column)
        {
            const INT_U32 got = shot.pixels[row * shot.pitch + column].colour & 0xFFFFFFu;
            const INT_U32 want = expected.pixels[row * expected.pitch + column].colour & 0xFFFFFFu;
            if (got == want)
                continue;
            if (count++ < 5)
                first << " (" << column << "," << row << ") " << std::hex << std::setfill('0')
                      << std::setw(6) << got << " not " << std::setw(6) << want << std::dec;
            left = std::min(left, column);
            right = std::max(right, column);
            top = std::min(top, row);
            bottom = std::max(bottom, row);
        }
    std::ostringstream text;
    text << count << " pixels differ";
    if (count > 0)
        text << " within (" << left << "," << top << ")-(" << right << "," << bottom
             << "), first:" << first.str();
    return text.str();
}

// Compares shot with tests/data/reference/<stem>.png: at most budget pixels may differ, every
// channel exactly (budget 0 for pictures without text, TEXT_PIXEL_BUDGET where text is drawn).
//
// A missing reference fails the test. With VELK_WRITE_REFERENCES=1 a reference that is missing or
// no longer matches is written from this build, and the test still fails, saying which file it
// wrote: a run that writes references can never pass as green, so a picture nobody has looked at
// cannot slip in as a passing check. Look at the new picture, commit it, and run again.
inline void expect_matches_reference(IMAGE& shot, const std::string& stem, int budget)
{
    const std::string reference = std::string(VELK_TEST_DATA_DIR) + "/reference/" + stem + ".png";
    const char* write = std::getenv("VELK_WRITE_REFERENCES");
    const bool writing = write && write[0] == '1';
    auto write_reference = [&](const std::string& why) {
        ASSERT_TRUE(save_png_file(shot, reference)) << reference;
        ADD_FAILURE() << why << "; wrote " << reference
                      << " from this build: look at it, commit it and run again without "
                         "VELK_WRITE_REFERENCES";
    };
    const std::string candidate = scratch_dir() + "/" + stem + ".png";
    std::string bytes;
    if (!read_file(reference, bytes))
    {
        if (writing)
            return write_reference("no reference");
        save_png_file(shot, candidate);
        FAIL() << "no reference " << reference << "; this build's picture is " << candidate
               << " (kept with VELK_KEEP_SCRATCH=1); VELK_WRITE_REFERENCES=1 writes it";
    }
    MEMORY_DATA_DEVICE device((const INT_U8*)bytes.data(), (INT_S32)bytes.size());
    IMAGE expected;
    ASSERT_EQ(expected.load_png(&device), 1) << reference;
    if (expected.width != shot.width || expected.height != shot.height)
    {
        if (writing)
            return write_reference("the reference has another size");
        FAIL() << reference << " is " << expected.width << "x" << expected.height
               << ", the picture " << shot.width << "x" << shot.height;
    }
    int differing = 0;
    const std::string where = describe_differences(shot, expected, differing);
    if (differing <= budget)
        return;
    if (writing)
        return write_reference(where);
    save_png_file(shot, candidate);
    ADD_FAILURE() << stem << ": " << where << " (at most " << budget
                  << " may); this build's picture is " << candidate
                  << " (kept with VELK_KEEP_SCRATCH=1)";
}

} // namespace velk_test

#endif
