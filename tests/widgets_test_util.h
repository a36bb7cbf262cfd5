// Shared pieces of the widget tests: frames driven by the fake clock and injected pointer and
// keys, skin images written into the per-run temporary folder, and screenshot comparison with
// reference PNGs in tests/data/reference.
#ifndef WIDGETS_TEST_UTIL_H
#define WIDGETS_TEST_UTIL_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "data_device.h"
#include "folder.h"
#include "image.h"
#include "image_cache.h"
#include "screenshot.h"
#include "test_env.h"
#include "test_switches.h"
#include "wm_style_set.h"
#include "wm_test_util.h"

namespace widgets_test {

// One frame: the clock moves on, then the update and monitor passes run over the root.
inline WM_MESG frame(WM_SCREEN_OBJECT& root, INT_U32 advance_ms = 10)
{
    host_advance_fake_clock(advance_ms);
    root.update(0);
    return root.monitor();
}

inline void pointer(INT_S16 px, INT_S16 py, INT_S32 buttons)
{
    MOUSE::x = px;
    MOUSE::y = py;
    MOUSE::buttons = buttons;
}

// The per-run temporary folder's skin subfolder, as a root path and as a system path.
inline const char* skin_root_path()
{
    return "$TEMP/widgets_skin";
}

inline std::string skin_system_path(const char* name)
{
    FOLDER folder;
    folder.set(skin_root_path(), 1);
    return folder.get_path_string(name);
}

inline bool save_png(IMAGE& image, const std::string& path)
{
    MEMORY_DATA_DEVICE device;
    if (!image.save_png(&device))
        return false;
    return velk_test::write_file(
        path, std::string((const char*)device.get_data(), (size_t)device.get_length()));
}

// A plain skin image of one colour with a darker frame, written as "<name>.png" in the skin
// folder.
inline void write_skin_image(const char* name, INT_S16 w, INT_S16 h, COLOUR fill, COLOUR frame)
{
    IMAGE image;
    image.reset(w, h);
    image.clear(fill, 1);
    image.draw_rect(0, 0, (INT_S16)(w - 1), (INT_S16)(h - 1), frame, 1, 15);
    ASSERT_TRUE(save_png(image, skin_system_path((std::string(name) + ".png").c_str())));
}

// The rectangle of the back buffer compared with tests/data/reference/<stem>.png: every
// channel within the tolerance. A missing reference is written when VELK_WRITE_REFERENCES is set
// (and the test says so); otherwise the candidate goes to the scratch folder and the test skips.
inline void expect_reference_shot(const std::string& stem, INT_S16 x1, INT_S16 y1, INT_S16 w,
                                  INT_S16 h, int tolerance = 24)
{
    IMAGE* back = WM_SCREEN_OBJECT::surface;
    IMAGE shot;
    shot.reset(w, h);
    shot.get(x1, y1, back, IMAGE_COPY_SOLID);
    const std::string reference = std::string(VELK_TEST_DATA_DIR) + "/reference/" + stem + ".png";
    std::string bytes;
    if (!velk_test::read_file(reference, bytes))
    {
        const char* write = std::getenv("VELK_WRITE_REFERENCES");
        if (write && write[0] == '1')
        {
            ASSERT_TRUE(save_png(shot, reference));
            std::printf("generated reference %s\n", reference.c_str());
            return;
        }
        const std::string candidate = velk_test::scratch_dir() + "/" + stem + ".png";
        save_png(shot, candidate);
        GTEST_SKIP() << "no reference " << reference << "; candidate in " << candidate;
    }
    MEMORY_DATA_DEVICE device((const INT_U8*)bytes.data(), (INT_S32)bytes.size());
    IMAGE expected;
    ASSERT_EQ(expected.load_png(&device), 1);
    ASSERT_EQ(expected.width, w);
    ASSERT_EQ(expected.height, h);
    const int differing = velk_test::count_differing_pixels(shot, expected, tolerance);
    // A few pixels may differ with the font renderer's version.
    EXPECT_LE(differing, w * h / 100) << stem;
}

inline void expect_screenshot(const char* name, INT_S16 x1, INT_S16 y1, INT_S16 w, INT_S16 h,
                              int tolerance = 24)
{
    expect_reference_shot(std::string("widgets_") + name, x1, y1, w, h, tolerance);
}

// Window 0 open, fonts started, a clean image cache, no style-cache loading.
class WIDGET_FIXTURE : public wm_test::WINDOW_FIXTURE
{
protected:
    static void SetUpTestSuite() { IMAGE::startup_font_system(); }
    void SetUp() override
    {
        wm_test::WINDOW_FIXTURE::SetUp();
        WM_SCREEN_OBJECT::surface = get_back_buffer(0);
        IMAGE* back = WM_SCREEN_OBJECT::surface;
        back->set_active_area(0, 0, (INT_S16)(back->width - 1), (INT_S16)(back->height - 1));
        // Widgets take the back buffer's font size when theirs is -1: small enough that the
        // screenshots show several rows.
        back->font_x_sz = back->font_y_sz = 12;
        WM_SCREEN_OBJECT::creation_callback = nullptr;
        WM_SCREEN_OBJECT::action_sound = nullptr;
        WM_SCREEN_OBJECT::pm = nullptr;
    }
    // Draws one object straight onto the back buffer with the whole buffer as the clip.
    static void draw(WM_SCREEN_OBJECT& object)
    {
        IMAGE* back = WM_SCREEN_OBJECT::surface;
        back->set_active_area(0, 0, (INT_S16)(back->width - 1), (INT_S16)(back->height - 1));
        object.draw_object();
    }
};

} // namespace widgets_test

#endif
