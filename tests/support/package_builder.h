// Builds installer packages in code: a data model described with a few calls, written as
// "installer.pkg" with its record "database.bin", the packed files, the per-language licence,
// release-notes and read-me texts and the fonts, all through the library's own writers.
#ifndef VELK_PACKAGE_BUILDER_H
#define VELK_PACKAGE_BUILDER_H

#include "../../installer/database.h"

#include <functional>
#include <string>
#include <vector>

class PACKAGE_BUILDER
{
public:
    struct FILE_SPEC
    {
        std::string src_name;
        std::string dest_path;         // relative to the installation location
        std::string dest_name;
        std::string system_dest_path;
        std::string platform;
        std::string packed_name;       // empty: a name the builder makes up
        std::string contents;
        INT_S8 overwrite = OVERWRITE_ALWAYS;
        INT_U8 switch_user = 0;
        bool packed = true;            // false: the record names no packed data
    };

    struct SHORTCUT_SPEC
    {
        INT_U8 type = SHORTCUT_APPLICATION;
        std::string target;
        std::string name;
        std::string menu_group;        // empty: a desktop shortcut
        std::string platform;
        std::string target_path;       // relative to the installation location
        std::string system_target_path;
    };

    struct INSTALLATION_SPEC
    {
        std::string name;
        std::string default_path;
        INT_U8 allow_system_paths = 1;
        std::vector<FILE_SPEC> files;
        std::vector<SHORTCUT_SPEC> shortcuts;
    };

    struct LANGUAGE_SPEC
    {
        std::string strings[DATABASE::LANGUAGE::STRING_COUNT];
        std::vector<std::string> installation_names;  // missing ones: the installation's name
        // Empty: the text is not packed.
        std::string licence;
        std::string release_notes;
        std::string readme;
        INT_S16 readme_lines = 200;
        INT_S16 release_notes_lines = 200;
    };

    struct FONT_SPEC
    {
        INT_S8 index;     // built-in font slot; packed under that slot's file name
        FOLDER folder;
        std::string file;
    };

    std::vector<INSTALLATION_SPEC> installations;
    std::vector<LANGUAGE_SPEC> languages;
    std::vector<FONT_SPEC> fonts;
    std::string default_language_name;
    // Called last when the model is filled, to set anything else.
    std::function<void(DATABASE&)> customise;

    INSTALLATION_SPEC& add_installation(const std::string& name, const std::string& default_path);
    FILE_SPEC& add_file(INSTALLATION_SPEC& installation, const std::string& dest_path,
                        const std::string& dest_name, const std::string& contents);
    SHORTCUT_SPEC& add_shortcut(INSTALLATION_SPEC& installation, INT_U8 type,
                                const std::string& name, const std::string& target,
                                const std::string& menu_group = "");
    // Every string starts as its key; the name and the language's title as the given name.
    LANGUAGE_SPEC& add_language(const std::string& name);
    void add_font(INT_S8 index, const FOLDER& folder, const std::string& file);

    // The packed name of a file: its own, or the one the builder makes up.
    static std::string get_packed_name(const FILE_SPEC& file, size_t installation, size_t index);

    // Clears the model and fills it with what was described.
    void fill(DATABASE& db) const;
    // Writes the package (replacing a file of that name) from a model filled here.
    bool write(FOLDER& folder, const char* name = "installer.pkg") const;
    // The same with a model the caller filled (and perhaps changed) itself.
    bool write(FOLDER& folder, const char* name, DATABASE& db) const;
};

#endif
