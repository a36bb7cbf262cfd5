// The demo product: what the demo installer installs (a small program, data files, a manual, a
// desktop shortcut and a menu entry), its two installation types and its two languages with their
// licence, release notes and read-me. Shared by the demo's build step and the installer tests.
#ifndef DEMO_PRODUCT_H
#define DEMO_PRODUCT_H

#include "package_builder.h"

#include <string>

// The name under which the installation's per-user folders are resolved ("$USERDATA" becomes
// ~/.local/share/velk-demo while installing).
constexpr const char* DEMO_APP_STRING = "velk-demo";
// The installation folder of both installation types.
constexpr const char* DEMO_DEFAULT_PATH = "$USERDATA";
constexpr INT_S16 DEMO_WINDOW_WIDTH = 640;
constexpr INT_S16 DEMO_WINDOW_HEIGHT = 480;
constexpr INT_S16 DEMO_DIALOG_WIDTH = 500;
constexpr INT_S16 DEMO_DIALOG_HEIGHT = 360;

// Describes the demo in the builder from the files of the demo folder (its "product" and "texts"
// sub-folders, given as a platform path). False, with a reason, when a file cannot be read.
bool describe_demo_product(PACKAGE_BUILDER& builder, const std::string& demo_dir,
                           std::string& error);

// The bytes of the demo's one binary data file (a colour table), made in code.
std::string demo_palette_bytes();

#endif
