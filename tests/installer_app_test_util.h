// Driving the real installer in a test: the demo package built into the scratch folder, frames run
// one at a time on the fake clock, clicks injected into the pointer state, and screenshots of the
// back buffer.
#ifndef INSTALLER_APP_TEST_UTIL_H
#define INSTALLER_APP_TEST_UTIL_H

#include <gtest/gtest.h>

#include "../demo/demo_artwork.h"
#include "../demo/demo_product.h"
#include "../installer/app_hooks.h"
#include "../installer/database.h"
#include "../installer/install_dialog.h"
#include "../installer/main_page.h"

#include "image.h"
#include "input.h"
#include "package_builder.h"
#include "test_env.h"
#include "test_switches.h"
#include "velk_main.h"
#include "window.h"
#include "wm_button.h"
#include "wm_page_manager.h"
#include "wm_style_set.h"

#include <cstdlib>
#include <functional>
#include <string>

namespace installer_test {

constexpr INT_U32 FRAME_MS = 20;

// The demo's folder (its product description and texts): the source tree's, or the copy named by
// VELK_TEST_DEMO_DIR in a child that runs as another user and may not enter the source tree.
inline std::string demo_source_dir()
{
    const char* copy = std::getenv("VELK_TEST_DEMO_DIR");
    return copy && *copy ? std::string(copy) : std::string(VELK_SOURCE_DIR) + "/demo";
}

// Writes the demo's installer.pkg (with its drawn skin) into an existing folder; adjust, when
// given, changes the description first.
inline void build_demo_package_at(const std::string& dir,
                                  const std::function<void(PACKAGE_BUILDER&)>& adjust = {})
{
    FOLDER out;
    EXPECT_TRUE(out.set_from_path_string(dir.c_str()));
    FOLDER skin(out);
    EXPECT_TRUE(skin.move_down("skin", 1));
    EXPECT_TRUE(write_demo_skin(skin));
    FOLDER::add_custom_path("$DEMOSKIN", skin);

    PACKAGE_BUILDER builder;
    std::string error;
    EXPECT_TRUE(describe_demo_product(builder, demo_source_dir(), error)) << error;
    if (adjust)
        adjust(builder);
    const auto describe = builder.customise;
    builder.customise = [describe](DATABASE& model) {
        describe(model);
        WM_STYLE_SET::cache_flags = 1;
        model.read_in_skin("$DEMOSKIN");
        draw_demo_background(model.background_image, DEMO_WINDOW_WIDTH, DEMO_WINDOW_HEIGHT);
    };
    EXPECT_TRUE(builder.write(out, "installer.pkg"));
}

// The same in a new scratch folder; returns that folder's platform path.
inline std::string build_demo_package(const std::string& name,
                                      const std::function<void(PACKAGE_BUILDER&)>& adjust = {})
{
    const std::string dir = velk_test::make_scratch_subdir(name);
    build_demo_package_at(dir, adjust);
    return dir;
}

// One frame of the application as the host's loop runs it; false once the run has ended.
inline bool frame()
{
    host_advance_fake_clock(FRAME_MS);
    const bool going_on = app_main() != 0 && !window_aborted;
    process_os_events();
    return going_on;
}

inline bool frames(int count)
{
    for (int i = 0; i < count; ++i)
        if (!frame())
            return false;
    return true;
}

// A left click in the middle of an object: hover, press, release, each in its own frame. Returns
// false when the run ended during the click.
inline bool click_at(INT_S16 x, INT_S16 y)
{
    // A click of its own, not the second half of a double click with the one before.
    host_advance_fake_clock(MOUSE::left_click_double_rate);
    MOUSE::x = x;
    MOUSE::y = y;
    MOUSE::buttons = 0;
    if (!frame())
        return false;
    MOUSE::process_mouse_button(1, 1);
    MOUSE::buttons = 1;
    if (!frame())
        return false;
    MOUSE::process_mouse_button(1, 0);
    MOUSE::buttons = 0;
    return frame();
}

// Two clicks in successive frames, as fast as a double click: press, release, press, release.
inline bool double_click_at(INT_S16 x, INT_S16 y)
{
    host_advance_fake_clock(MOUSE::left_click_double_rate);
    MOUSE::x = x;
    MOUSE::y = y;
    MOUSE::buttons = 0;
    if (!frame())
        return false;
    for (int i = 0; i < 2; ++i)
    {
        MOUSE::process_mouse_button(1, 1);
        MOUSE::buttons = 1;
        if (!frame())
            return false;
        MOUSE::process_mouse_button(1, 0);
        MOUSE::buttons = 0;
        if (!frame())
            return false;
    }
    return true;
}

inline bool click(WM_SCREEN_OBJECT* object)
{
    EXPECT_NE(object, nullptr);
    if (object == nullptr)
        return false;
    return click_at((INT_S16)(object->x + object->width / 2),
                    (INT_S16)(object->y + object->height / 2));
}

inline INSTALL_DIALOG* wizard()
{
    return main_screen_dialog();
}

// Saves the back buffer as a PNG: into VELK_SCREENSHOT_DIR when that is set (the README's
// pictures), else into the scratch folder.
inline void screenshot(const std::string& name)
{
    IMAGE* back = get_back_buffer(0);
    ASSERT_NE(back, nullptr);
    const char* wanted = std::getenv("VELK_SCREENSHOT_DIR");
    static const std::string scratch = velk_test::make_scratch_subdir("screenshots");
    const std::string dir = wanted && *wanted ? std::string(wanted) : scratch;
    FOLDER folder;
    ASSERT_TRUE(folder.set_from_path_string(dir.c_str())) << dir;
    IMAGE copy;
    copy = *back;
    DATA_FILE* file = folder.open_data_file((name + ".png").c_str(), FILE_MODE_WRITE, 0);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(copy.save_png(file));
    FOLDER::close(file);
}

} // namespace installer_test

#endif
