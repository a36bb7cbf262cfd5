// Builds installer packages in code: a data model described with a few calls (or taken from a
// tree of files on disk), written as "installer.pkg" with its record "database.bin", the packed
// files, the per-language licence, release-notes and read-me texts and the fonts, all through
// the library's own writers.
#ifndef VELK_PACKAGE_BUILDER_H
#define VELK_PACKAGE_BUILDER_H

#include "../../installer/database.h"

#include <functional>
#include <string>
#include <vector>

class PACKAGE_BUILDER
{
public:
    struct FILE_ENTRY
    {
        std::string src_name;
        std::string dest_path; // relative to the installation location
        std::string dest_name;
        std::string system_dest_path;
        std::string platform;
        std::string packed_name; // empty: a name the builder makes up
        std::string contents;
        // A file of the file system (a platform path): packed as it is read, instead of contents.
        std::string source;
        INT_S8 overwrite = OVERWRITE_ALWAYS;
        INT_U8 switch_user = 0;
        bool packed = true; // false: the record names no packed data
    };

    struct SHORTCUT_ENTRY
    {
        INT_U8 type = SHORTCUT_APPLICATION;
        std::string target;
        std::string name;
        std::string menu_group; // empty: a desktop shortcut
        std::string platform;
        std::string target_path; // relative to the installation location
        std::string system_target_path;
        // Passed to the shortcut operations: on this host the extra folder and file name name
        // the shortcut's icon, an extra text of "terminal" marks a console program.
        std::string extra_text;
        std::string extra_path; // relative to the installation location
        std::string system_extra_path;
        std::string extra_filename;
    };

    struct INSTALLATION_ENTRY
    {
        std::string name;
        std::string default_path;
        INT_U8 allow_system_paths = 1;
        std::vector<FILE_ENTRY> files;
        std::vector<SHORTCUT_ENTRY> shortcuts;
    };

    struct LANGUAGE_ENTRY
    {
        std::string strings[DATABASE::LANGUAGE::STRING_COUNT];
        std::vector<std::string> installation_names; // missing ones: the installation's name
        // Empty: the text is not packed.
        std::string licence;
        std::string release_notes;
        std::string readme;
        INT_S16 readme_lines = 200;
        INT_S16 release_notes_lines = 200;
    };

    struct FONT_ENTRY
    {
        INT_S8 index; // built-in font slot; packed under that slot's file name
        FOLDER folder;
        std::string file;
    };

    // What add_tree did not pack as the file system shows it, one note per entry.
    enum TREE_NOTE_KIND
    {
        TREE_REFUSED,  // a name or size the package cannot hold faithfully; nothing is packed
        TREE_LEFT_OUT, // something a package cannot carry: a link, a folder without files
        TREE_HARD_LINK // packed, but as a file of its own: it installs as a separate copy
    };
    struct TREE_NOTE
    {
        TREE_NOTE_KIND kind;
        std::string path; // relative to the tree, the bytes the file system gave
        std::string reason;
        // "refused "path": reason" with every byte of the path that would not print escaped.
        std::string message() const;
    };

    // The limits of what a package holds, as the installer reads it back.
    static constexpr size_t MAX_NAME_BYTES = 255;  // one name, in the internal text form
    static constexpr size_t MAX_PATH_BYTES = 1023; // a destination folder path, likewise
    static constexpr size_t MAX_FILES = 32767;     // files over all installations
    // The contents of one file, and of all files together as they are stored (blocks of
    // BLOCK_SIZE bytes and their links, the records): a package addresses its bytes with signed
    // 32-bit positions.
    static constexpr INT_U64 MAX_FILE_BYTES = 0x7FFFFFFF;
    static constexpr INT_U64 MAX_PACKAGE_BYTES = PACKAGE_MAX_LENGTH;
    static constexpr INT_S32 BLOCK_SIZE = 1024;

    std::vector<INSTALLATION_ENTRY> installations;
    std::vector<LANGUAGE_ENTRY> languages;
    std::vector<FONT_ENTRY> fonts;
    std::string default_language_name;
    // Called last when the model is filled, to set anything else.
    std::function<void(DATABASE&)> customise;

    INSTALLATION_ENTRY& add_installation(const std::string& name, const std::string& default_path);
    FILE_ENTRY& add_file(INSTALLATION_ENTRY& installation, const std::string& dest_path,
                         const std::string& dest_name, const std::string& contents);
    SHORTCUT_ENTRY& add_shortcut(INSTALLATION_ENTRY& installation, INT_U8 type,
                                 const std::string& name, const std::string& target,
                                 const std::string& menu_group = "");
    // Every string starts as its key; the name and the language's title as the given name.
    LANGUAGE_ENTRY& add_language(const std::string& name);
    void add_font(INT_S8 index, const FOLDER& folder, const std::string& file);
    // Adds every regular file below a folder of the file system (a platform path) to the
    // installation, under dest_path (internal form; empty: the installation folder itself), in
    // name order. Names come as the file system gives them (UTF-8) and are stored in the
    // internal text form; a name that cannot be stored faithfully (not valid UTF-8, a character
    // the internal form cannot hold, too long, the same destination as another file), a name the
    // installer would refuse (destination_problem: a control character, a name beginning with
    // "$", install_log.txt at the top) or a file over the count or size limit is refused, so
    // that write() packs every file accepted here; links, empty folders and other entries a package
    // cannot carry are left out. Each goes into notes with its reason. Contents are not read
    // here: write() packs each file as it reads it. True when nothing was refused.
    bool add_tree(INSTALLATION_ENTRY& installation, const std::string& source_dir,
                  const std::string& dest_path, std::vector<TREE_NOTE>& notes);

    // The packed name of a file: its own, or the one the builder makes up.
    static std::string get_packed_name(const FILE_ENTRY& file, size_t installation, size_t index);

    // Clears the model and fills it with what was described.
    void fill(DATABASE& db) const;
    // A description the record cannot hold as it stands (a text longer than its field, too many
    // files): false with the reason. Nothing is ever cut to fit.
    bool check(std::string& problem) const;
    // Writes the package (replacing a file of that name) from a model filled here; false,
    // with the reason in error, when check() finds a problem or the package cannot be written.
    bool write(FOLDER& folder, const char* name = "installer.pkg") const;
    // The same with a model the caller filled (and perhaps changed) itself.
    bool write(FOLDER& folder, const char* name, DATABASE& db) const;

    // Why the last write failed.
    mutable std::string error;

private:
    bool write_contents(PACKAGE& package, const char* name, DATABASE& db) const;
};

#endif
