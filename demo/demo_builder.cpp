// The demo's build step: draws the skin, builds installer.pkg from the demo product with the
// package builder of the tests, and writes the self-contained demo installer (the installer with
// the package appended as its payload).
//
//   demo_builder <demo folder> <output folder> <installer executable> <font folder>
//
// Folders and files are named as on any command line (relative to the working directory or
// absolute). Writes <output>/skin, <output>/installer.pkg and <output>/velk-demo-installer.
#include "demo_artwork.h"
#include "demo_product.h"

#include "../installer/database.h"
#include "../installer/payload.h"

#include "folder.h"
#include "image.h"
#include "os_services.h"
#include "package_builder.h"
#include "wm_style_set.h"

#include <cstdio>
#include <cstring>
#include <string>

static const char* const SKIN_ROOT = "$DEMOSKIN";

static int fail(const std::string& message)
{
    fprintf(stderr, "demo_builder: %s\n", message.c_str());
    return 1;
}

// A folder named on the command line; it must exist.
static bool folder_from_argument(FOLDER& folder, const char* argument)
{
    return folder.set_from_command_line(argument) != 0;
}

// The folder and name of a file named on the command line.
static bool file_from_argument(FOLDER& folder, const char* argument, char* leaf, INT_S32 leaf_sz)
{
    const char* slash = strrchr(argument, '/');
    snprintf(leaf, (size_t)leaf_sz, "%s", slash ? slash + 1 : argument);
    std::string path = slash ? std::string(argument, (size_t)(slash - argument)) : ".";
    if (path.empty())
        path = "/";
    // A library path walks from its root; any other is a path of the file system, relative to
    // the working directory unless it is absolute.
    if (path[0] == '$')
        return folder.set_from_command_line(path.c_str()) != 0;
    return folder.set_from_path_string(path.c_str()) != 0;
}

int main(int argc, char** argv)
{
    if (argc != 5)
        return fail("usage: demo_builder <demo folder> <output folder> <installer> <font folder>");
    set_popups_to_console(1);
    IMAGE::startup_font_system();

    FOLDER out, fonts, exe_folder;
    char exe_name[FOLDER::NAME_SIZE];
    if (!folder_from_argument(out, argv[2]))
        return fail(std::string("no output folder ") + argv[2]);
    if (!folder_from_argument(fonts, argv[4]))
        return fail(std::string("no font folder ") + argv[4]);
    if (!file_from_argument(exe_folder, argv[3], exe_name, (INT_S32)sizeof(exe_name)))
        return fail(std::string("no installer ") + argv[3]);

    // The skin folder, drawn anew each build.
    out.remove_directory("skin", 1);
    FOLDER skin(out);
    if (!skin.move_down("skin", 1) || !write_demo_skin(skin))
        return fail("the skin cannot be written");
    FOLDER::add_custom_path(SKIN_ROOT, skin);

    PACKAGE_BUILDER builder;
    std::string error;
    if (!describe_demo_product(builder, argv[1], error))
        return fail(error);
    for (INT_S8 slot = 0; slot < 23; ++slot)
    {
        const char* file = IMAGE::get_font_info_filename(slot);
        if (file && *file && fonts.file_exists(file))
            builder.add_font(slot, fonts, file);
    }
    const auto describe = builder.customise;
    builder.customise = [describe](DATABASE& model) {
        if (describe)
            describe(model);
        WM_STYLE_SET::cache_flags = 1;
        model.read_in_skin(SKIN_ROOT);
        draw_demo_background(model.background_image, DEMO_WINDOW_WIDTH, DEMO_WINDOW_HEIGHT);
    };
    if (!builder.write(out, "installer.pkg"))
        return fail("installer.pkg cannot be written: " + builder.error);

    PAYLOAD_HEADER header;
    header.custom = 1;
    draw_demo_splash(header.splash);
    header.bar_x = DEMO_SPLASH_BAR_X;
    header.bar_y = DEMO_SPLASH_BAR_Y;
    header.bar_width = DEMO_SPLASH_BAR_WIDTH;
    header.bar_height = DEMO_SPLASH_BAR_HEIGHT;
    // The installing page's bar in flat colours (its images are not unpacked yet): the green
    // bar on a light track, without bevels.
    header.bar_style.bg_colour = COLOUR(0xFFE6EBF1u);
    header.bar_style.fg_colour = COLOUR(0xFFFFFFFFu);
    header.bar_style.active_colour = COLOUR(0xFF2E9E52u);
    header.bar_style.highlight_colour = COLOUR(0xFF2E9E52u);
    header.bar_style.shading_type = SCROBJ_SHADING_NONE;
    header.bar_style.ssf = 0;
    header.bar_style.ssef = ssef_pb_no_shading;
    header.bar_style.border_left_gap = header.bar_style.border_right_gap = 0;
    header.bar_style.border_top_gap = header.bar_style.border_bottom_gap = 0;
    if (!append_payload_to_executable(exe_folder, exe_name, out, "installer.pkg", out,
                                      "velk-demo-installer", header))
        return fail("the self-contained installer cannot be written");
    printf("demo_builder: wrote %s\n", out.get_path_string("velk-demo-installer"));
    IMAGE::shutdown_font_system();
    return 0;
}
