// The -d tool: compares an older and a newer installation package and writes patch.xml, an
// installation description that lists the changed and added files and points the patch's log
// and its check for an earlier installation at the older installation's log folder.
#ifndef INSTALLER_PATCH_WRITER_H
#define INSTALLER_PATCH_WRITER_H

#include "velk_types.h"

#include <string>

constexpr const char* PATCH_FILE_NAME = "patch.xml";

// An attribute value for patch.xml in the internal text form: "&", "<", ">" and '"' as entities,
// a tab, a line feed and a carriage return as "&#x9;", "&#xA;" and "&#xD;", however the text
// spells them.
std::string diff_files_string_parser(const char* text);

// Runs the tool on an argument "first=second" (two package paths; a leading "@" stands for "$",
// a path without a root is relative to "$HERE"). Progress and problems go to the console.
// True when patch.xml was written completely.
bool diff_files(const char* argument);

#endif
