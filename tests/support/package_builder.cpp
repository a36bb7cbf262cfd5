// The package builder of the installer tests and the demo.
#include "package_builder.h"

#include "../../installer/install_engine.h"
#include "text_form.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <system_error>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// A text longer than the field loses its end here, and snprintf keeps the last byte for the
// terminator. Nothing is reported, so both write() forms run check() on the description before a
// record goes to disk.
void set_field(char* field, INT_S32 size, const std::string& text)
{
    snprintf(field, size_t(size), "%s", text.c_str());
}

// A text field of the records cuts the text to its own limit, the size its char array had.
template <INT_S32 SIZE>
void set_field(DATABASE_TEXT_FIELD<SIZE>& field, INT_S32, const std::string& text)
{
    field = text.c_str();
}

// Packs bytes under a name, replacing a member of that name.
bool pack_bytes(PACKAGE& package, const std::string& packed_name, const std::string& bytes)
{
    // The member is opened, written and closed before it is looked up, and a failure at the open,
    // the write or the lookup gives false.
    DATA_FILE* file = package.open_data_file(packed_name.c_str(), FILE_MODE_WRITE, 0);
    if (file == nullptr)
        return false;
    // An empty text skips the write but still leaves an opened and closed member, so the result
    // then rests on the lookup below. Otherwise a short write counts as a failure.
    bool written =
        bytes.empty() || file->write_data_block(reinterpret_cast<const INT_U8*>(bytes.data()),
                                                INT_S32(bytes.size())) == INT_S32(bytes.size());
    // The close comes before the lookup and also runs after a failed write, so the member is not
    // left open.
    PACKAGE::close(file);
    return written && package.is_file_packed(packed_name.c_str());
}

// The folder of the file packed last: files come folder by folder, and resolving a folder's
// path asks the file system about every part of it.
struct SOURCE_FOLDER
{
    // The parent path that folder was resolved from. Empty means that folder holds nothing usable
    // yet, and pack_source never looks for an empty parent.
    std::string path;
    FOLDER folder;
};

// Packs a file of the file system as it reads it, block by block.
bool pack_source(PACKAGE& package, const std::string& packed_name, const std::string& source,
                 SOURCE_FOLDER& last)
{
    fs::path path(source);
    // A bare name such as "a.txt" has an empty parent and is taken from the current folder as ".".
    // That also keeps it apart from the empty path of a SOURCE_FOLDER not yet resolved.
    std::string parent = path.parent_path().string();
    if (parent.empty())
        parent = ".";
    if (parent != last.path)
    {
        // The path is cleared before folder is changed and set again only after success. If
        // resolving fails, the next file cannot match the old path and use a folder that no longer
        // belongs to it.
        last.path.clear();
        if (!last.folder.set_from_path_string(parent.c_str()))
            return false;
        last.path = parent;
    }
    FOLDER& folder = last.folder;
    // Only names that convert back to the same bytes are taken, so the folder finds this file.
    std::string name = text_from_utf8(path.filename().string().c_str());
    return package.pack_file(folder, name.c_str(), packed_name.c_str(), 1, nullptr, nullptr) != 0;
}

// A path as the file system gave it, readable in a message: control bytes, backslashes, quotes
// and, when the path is not UTF-8, every byte above 0x7F are escaped.
std::string printable(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    // Decided once for the whole path: a single malformed sequence makes the high bytes of the
    // valid characters come out as escapes too.
    bool utf8 = utf8_is_valid(path.data(), path.size());
    std::string out;
    // The bytes are taken as unsigned, so that those from 0x80 up pass the range tests below and c
    // >> 4 stays a valid index into hex.
    for (unsigned char c : path)
    {
        if (c == '\\' || c == '"')
        {
            out += '\\';
            out += char(c);
        }
        else if (c == '\t')
        {
            out += "\\t";
        }
        else if (c == '\n')
        {
            out += "\\n";
        }
        else if (c < 0x20 || c == 0x7F || (c >= 0x80 && !utf8))
        {
            // Two digits are written for each byte, the high half first: 0x1B gives hex[1] and
            // hex[11], so "\x1B".
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
        else
        {
            out += char(c);
        }
    }
    return out;
}

// The reason a name from the file system cannot be stored as it stands, or "" when it can:
// its internal form must convert back to the very same bytes and fit a folder entry.
std::string name_problem(const std::string& raw, std::string& internal)
{
    // The converted name is handed back even when a problem is returned; it is fit for use only
    // with an empty result. The UTF-8 test comes first, so that malformed input is reported as
    // such and not as a character that failed the round trip.
    internal = text_from_utf8(raw.data(), raw.size());
    if (!utf8_is_valid(raw.data(), raw.size()))
        return "the name is not valid UTF-8";
    if (text_to_utf8(internal.c_str()) != raw)
        return "the name holds a character the package's text form cannot hold (above U+FFFF "
               "or U+0001)";
    // The length is that of the internal form, which is what gets stored, and it can differ from
    // the length of the name on disk.
    if (internal.size() > PACKAGE_BUILDER::MAX_NAME_BYTES)
        return "the name takes " + std::to_string(internal.size()) +
               " bytes in the package's text form; at most " +
               std::to_string(PACKAGE_BUILDER::MAX_NAME_BYTES) + " fit";
    if (!FOLDER::is_plain_name(internal.c_str()))
        return "the name is not one plain entry name";
    return "";
}

// What a file of size bytes takes in a package: its blocks with their links and its record (the
// name a made-up one of at most 24 bytes).
INT_U64 stored_size(INT_U64 size)
{
    const INT_U64 block = PACKAGE_BUILDER::BLOCK_SIZE;
    // The division rounds up to whole blocks, and each block costs 8 bytes more than its contents.
    // A file of 1 byte takes 1 * 1032 + 44 = 1076 bytes, one of 1025 bytes takes 2 * 1032 + 44 =
    // 2108, and an empty one just the 44.
    return (size + block - 1) / block * (block + 8) + 4 + 24 + 16;
}

std::string join_path(const std::string& folder, const std::string& name)
{
    // An empty folder adds no slash, so a file at the top is "a.txt" and not "/a.txt". The set of
    // destinations relies on this one spelling, since it compares the joined texts byte by byte.
    return folder.empty() ? name : folder + "/" + name;
}

// One walk of add_tree.
struct TREE_WALK
{
    // Refers to the caller's entry, so the installations vector must not grow while the walk runs.
    PACKAGE_BUILDER::INSTALLATION_ENTRY& installation;
    std::vector<PACKAGE_BUILDER::TREE_NOTE>& notes;
    std::set<std::string> destinations; // "folder/name" in the internal form, taken already
    size_t file_count;                  // over all installations
    INT_U64 stored_bytes;               // what the files take in the package, over all of them
    // Set by the first refusal and not reset; add_tree turns it into its result. Entries left out
    // and hard links leave it alone.
    bool refused = false;

    void note(PACKAGE_BUILDER::TREE_NOTE_KIND kind, const std::string& path,
              const std::string& reason)
    {
        notes.push_back(PACKAGE_BUILDER::TREE_NOTE{kind, path, reason});
        if (kind == PACKAGE_BUILDER::TREE_REFUSED)
            refused = true;
    }

    // A regular file with its status (its size and link count as one look gave them).
    void add_file(const fs::path& source, const struct stat& status, const std::string& raw,
                  const std::string& dest_path, const std::string& name)
    {
        // The tests run from the file's own size to the package's totals and then to the
        // destination. Each refusal returns before anything is added, so the list and the totals
        // change only for a file that passed them all.
        const INT_U64 size = INT_U64(status.st_size);
        if (size > PACKAGE_BUILDER::MAX_FILE_BYTES)
        {
            note(PACKAGE_BUILDER::TREE_REFUSED, raw,
                 "the file has " + std::to_string(size) + " bytes; a package holds at most " +
                     std::to_string(PACKAGE_BUILDER::MAX_FILE_BYTES) + " in one file");
            return;
        }
        // Reached only for sizes up to MAX_FILE_BYTES, so the rounding up in stored_size stays far
        // from the end of a 64-bit number.
        const INT_U64 stored = stored_size(size);
        // The file is compared with the room left, and stored_bytes grows only by files that fit.
        // A walk that starts within the limit therefore stays within it.
        if (stored > PACKAGE_BUILDER::MAX_PACKAGE_BYTES - stored_bytes)
        {
            note(PACKAGE_BUILDER::TREE_REFUSED, raw,
                 "the file has " + std::to_string(size) + " bytes; with the files before it " +
                     std::to_string(stored_bytes + stored) +
                     " bytes are stored, and a package holds at most " +
                     std::to_string(PACKAGE_BUILDER::MAX_PACKAGE_BYTES) + " in all");
            return;
        }
        // The limit is the largest signed 16-bit number, because fill() stores the file counts and
        // their total as INT_S16. With 32766 files present one more is taken; with 32767 it is
        // refused.
        if (file_count >= PACKAGE_BUILDER::MAX_FILES)
        {
            note(PACKAGE_BUILDER::TREE_REFUSED, raw,
                 "a package holds at most " + std::to_string(PACKAGE_BUILDER::MAX_FILES) +
                     " files");
            return;
        }
        // The insert both tests and claims the destination. It comes after the other refusals, so
        // a file turned down for its size does not block the name for another one.
        if (!destinations.insert(join_path(dest_path, name)).second)
        {
            note(PACKAGE_BUILDER::TREE_REFUSED, raw,
                 "another file of the installation already goes to the same destination");
            return;
        }
        // Noted only once the file is sure to be taken, so a refused file does not get a second
        // note.
        if (status.st_nlink > 1)
            note(PACKAGE_BUILDER::TREE_HARD_LINK, raw,
                 "a hard link: packed as a file of its own, so it installs as a separate copy");
        // The entry's contents and packed_name stay empty: write_contents() reads the file through
        // source, and get_packed_name() makes up its name from its position. The reference below
        // holds only until the next file is added.
        installation.files.emplace_back();
        PACKAGE_BUILDER::FILE_ENTRY& file = installation.files.back();
        file.src_name = name;
        file.dest_name = name;
        file.dest_path = dest_path;
        file.source = source.string();
        ++file_count;
        stored_bytes += stored;
    }

    // Adds what is below one folder; returns how many files were added.
    size_t walk(const fs::path& folder, const std::string& raw_folder, const std::string& dest_path)
    {
        // The listing uses the calls that report through error instead of throwing. A failed open
        // or step ends the loop, and the test after it refuses the whole folder, so a half-read
        // listing is not packed as if it were complete.
        std::error_code error;
        std::vector<fs::path> entries;
        for (fs::directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error))
            entries.push_back(it->path());
        if (error)
        {
            note(PACKAGE_BUILDER::TREE_REFUSED, raw_folder,
                 "the folder cannot be listed: " + error.message());
            return 0;
        }
        // An empty raw_folder marks the top of the tree. An empty tree therefore gets no note, and
        // add_tree returns true without adding a file.
        if (entries.empty() && !raw_folder.empty())
        {
            note(PACKAGE_BUILDER::TREE_LEFT_OUT, raw_folder,
                 "an empty folder: a package makes folders only for the files in them");
            return 0;
        }
        // All in one folder: their full texts sort as their names do, and far more cheaply than
        // paths compared part by part.
        std::sort(entries.begin(), entries.end(),
                  [](const fs::path& a, const fs::path& b) { return a.native() < b.native(); });
        size_t added = 0;
        for (const fs::path& entry : entries)
        {
            const std::string raw_name = entry.filename().string();
            const std::string raw = join_path(raw_folder, raw_name);
            // One look for the kind, the size and the link count: a large tree asks once a file.
            struct stat status;
            // lstat looks at the entry itself; stat would follow a symbolic link and show its
            // target as a plain file or folder.
            if (::lstat(entry.c_str(), &status) != 0)
            {
                note(PACKAGE_BUILDER::TREE_REFUSED, raw,
                     "cannot be examined: " +
                         std::error_code(errno, std::generic_category()).message());
                continue;
            }
            const bool is_folder = S_ISDIR(status.st_mode);
            // The kind is settled before the name is examined. A link or a socket with a name that
            // cannot be stored is thus left out and not refused, and does not turn the result of
            // add_tree to false.
            if (S_ISLNK(status.st_mode))
            {
                note(PACKAGE_BUILDER::TREE_LEFT_OUT, raw,
                     "a symbolic link: a package carries regular files only");
                continue;
            }
            if (!is_folder && !S_ISREG(status.st_mode))
            {
                note(PACKAGE_BUILDER::TREE_LEFT_OUT, raw,
                     "not a regular file: a package carries regular files only");
                continue;
            }
            std::string name;
            std::string problem = name_problem(raw_name, name);
            // The installer's own rule: a name it would refuse at install time is refused here,
            // before anything is packed.
            const char* refused =
                problem.empty() ? destination_problem(dest_path.c_str(), name.c_str()) : nullptr;
            if (refused)
                problem = refused;
            // Only a folder's path is measured as a whole, because it becomes the dest_path of the
            // files in it. A file's own name is kept in a separate field and was measured by
            // name_problem.
            std::string path = join_path(dest_path, name);
            if (problem.empty() && is_folder && path.size() > PACKAGE_BUILDER::MAX_PATH_BYTES)
                problem = "the folder path takes " + std::to_string(path.size()) +
                          " bytes in the package's text form; at most " +
                          std::to_string(PACKAGE_BUILDER::MAX_PATH_BYTES) + " fit";
            if (!problem.empty())
            {
                // A refused folder is not entered, so this one note has to speak for everything
                // below it.
                if (is_folder)
                    problem += "; nothing below it is packed";
                note(PACKAGE_BUILDER::TREE_REFUSED, raw, problem);
                continue;
            }
            if (is_folder)
            {
                // The two paths grow side by side: raw keeps the bytes of the file system for the
                // notes, path the internal form for the record.
                size_t below = walk(entry, raw, path);
                // A folder that was empty or could not be listed has just noted itself, and its
                // note is the last one. Without this test it would get two. If "a" holds only an
                // empty "a/b", the last note is about "a/b", so "a" still gets its own here.
                if (below == 0 && (notes.empty() || notes.back().path != raw))
                    note(PACKAGE_BUILDER::TREE_LEFT_OUT, raw,
                         "no file below it can be packed, so the folder is not made");
                added += below;
            }
            else
            {
                // add_file returns nothing, so the growth of the list, 0 or 1, tells whether the
                // file was taken.
                size_t before = installation.files.size();
                add_file(entry, status, raw, dest_path, name);
                added += installation.files.size() - before;
            }
        }
        return added;
    }
};

} // namespace

std::string PACKAGE_BUILDER::TREE_NOTE::message() const
{
    // Indexed by kind, so the words must stay in the order of TREE_NOTE_KIND. A new kind needs its
    // word here.
    static const char* const kinds[] = {"refused", "left out", "packed as a copy"};
    return std::string(kinds[kind]) + " \"" + printable(path) + "\": " + reason;
}

// ---------------------------------------------------------------------------------------------
// Describing the model

PACKAGE_BUILDER::INSTALLATION_ENTRY&
PACKAGE_BUILDER::add_installation(const std::string& name, const std::string& default_path)
{
    // The reference returned points into the vector and may dangle after the next
    // add_installation, so finish with one entry before adding another.
    installations.emplace_back();
    installations.back().name = name;
    installations.back().default_path = default_path;
    return installations.back();
}

// Source stays empty, so the data packed is the contents given here. The reference holds until the
// next file is added to the same installation.
PACKAGE_BUILDER::FILE_ENTRY& PACKAGE_BUILDER::add_file(INSTALLATION_ENTRY& installation,
                                                       const std::string& dest_path,
                                                       const std::string& dest_name,
                                                       const std::string& contents)
{
    installation.files.emplace_back();
    FILE_ENTRY& file = installation.files.back();
    file.src_name = dest_name;
    file.dest_path = dest_path;
    file.dest_name = dest_name;
    file.contents = contents;
    return file;
}

// The name comes before the target here, the other way round from the fields of SHORTCUT_ENTRY;
// both are strings, so the compiler does not notice a swap.
PACKAGE_BUILDER::SHORTCUT_ENTRY& PACKAGE_BUILDER::add_shortcut(INSTALLATION_ENTRY& installation,
                                                               INT_U8 type, const std::string& name,
                                                               const std::string& target,
                                                               const std::string& menu_group)
{
    installation.shortcuts.emplace_back();
    SHORTCUT_ENTRY& shortcut = installation.shortcuts.back();
    shortcut.type = type;
    shortcut.name = name;
    shortcut.target = target;
    shortcut.menu_group = menu_group;
    return shortcut;
}

PACKAGE_BUILDER::LANGUAGE_ENTRY& PACKAGE_BUILDER::add_language(const std::string& name)
{
    languages.emplace_back();
    LANGUAGE_ENTRY& language = languages.back();
    for (INT_S16 k = 0; k < DATABASE::LANGUAGE::STRING_COUNT; ++k)
        language.strings[k] = DATABASE::LANGUAGE::string_keys[k];
    // Set after the loop, which would otherwise overwrite them with their keys. fill() compares
    // NAME with default_language_name to pick the current language.
    language.strings[DATABASE::LANGUAGE::NAME] = name;
    language.strings[DATABASE::LANGUAGE::LANGUAGE_TITLE] = name;
    return language;
}

void PACKAGE_BUILDER::add_font(INT_S8 index, const FOLDER& folder, const std::string& file)
{
    // Only the description is kept here; the font file is read when the package is written, so it
    // must still be there then.
    fonts.push_back(FONT_ENTRY{index, folder, file});
}

bool PACKAGE_BUILDER::add_tree(INSTALLATION_ENTRY& installation, const std::string& source_dir,
                               const std::string& dest_path, std::vector<TREE_NOTE>& notes)
{
    // The limits hold for the whole package, so the count and the bytes start from the files of
    // every installation and not just the one being filled.
    size_t count = 0;
    INT_U64 stored = 0;
    for (const INSTALLATION_ENTRY& each : installations)
        for (const FILE_ENTRY& file : each.files)
        {
            ++count;
            std::error_code error;
            // A file on disk is measured as it is now. If its size cannot be read it still counts
            // as a file but adds no bytes.
            INT_U64 size = file.source.empty() ? file.contents.size()
                                               : INT_U64(fs::file_size(file.source, error));
            stored += error ? 0 : stored_size(size);
        }
    TREE_WALK walk{installation, notes, {}, count, stored};
    // Only this installation's destinations are taken: two installations may both hold "bin/tool",
    // but one may not hold it twice. A file without a dest_name is entered under its src_name.
    for (const FILE_ENTRY& file : installation.files)
        walk.destinations.insert(
            join_path(file.dest_path, file.dest_name.empty() ? file.src_name : file.dest_name));
    walk.walk(fs::path(source_dir), "", dest_path);
    // A refusal does not stop the walk, so one run reports the problems of the whole tree. The
    // files accepted stay in the installation even when this returns false.
    return !walk.refused;
}

std::string PACKAGE_BUILDER::get_packed_name(const FILE_ENTRY& file, size_t installation,
                                             size_t index)
{
    // Comes first, so a file that is not packed gets an empty name even if a packed_name was set.
    if (!file.packed)
        return "";
    if (!file.packed_name.empty())
        return file.packed_name;
    // Made from the two positions: the fourth file of the first installation is "file-0-3".
    // fill(), check() and write_contents() must pass the same positions, and files must not be
    // inserted or removed between filling a model and writing it, or the record and the members
    // disagree.
    return "file-" + std::to_string(installation) + "-" + std::to_string(index);
}

// ---------------------------------------------------------------------------------------------
// Filling a model

void PACKAGE_BUILDER::fill(DATABASE& db) const
{
    db.clear();
    set_field(db.default_language_name, DATABASE_TEXT_SZ, default_language_name);

    // An array is allocated only when there is something to put in it; otherwise the pointer and
    // the count stay as clear() left them. The same holds for the files, shortcuts and languages
    // below.
    if (!installations.empty())
    {
        db.installations = new DATABASE::INSTALLATION[installations.size()];
        db.installation_count = INT_S16(installations.size());
    }
    for (size_t i = 0; i < installations.size(); ++i)
    {
        const INSTALLATION_ENTRY& described = installations[i];
        DATABASE::INSTALLATION& installation = db.installations[i];
        set_field(installation.name, DATABASE_TEXT_SZ, described.name);
        set_field(installation.default_path, DATABASE_TEXT_SZ, described.default_path);
        installation.allow_system_paths = described.allow_system_paths;
        if (!described.files.empty())
        {
            installation.files = new DATABASE::FILE[described.files.size()];
            installation.file_count = INT_S16(described.files.size());
        }
        for (size_t j = 0; j < described.files.size(); ++j)
        {
            const FILE_ENTRY& from = described.files[j];
            DATABASE::FILE& file = installation.files[j];
            set_field(file.src_name, DATABASE_TEXT_SZ, from.src_name);
            set_field(file.dest_path_from_inst_loc, DATABASE_TEXT_SZ, from.dest_path);
            set_field(file.dest_name, DATABASE_TEXT_SZ, from.dest_name);
            set_field(file.system_dest_path_from_inst_loc, DATABASE_TEXT_SZ, from.system_dest_path);
            file.platform = from.platform.c_str();
            file.overwrite = from.overwrite;
            file.switch_user = from.switch_user;
            set_field(file.packed_name, DATABASE_PACKED_NAME_SZ, get_packed_name(from, i, j));
        }
        if (!described.shortcuts.empty())
        {
            installation.shortcuts = new DATABASE::SHORTCUT[described.shortcuts.size()];
            installation.shortcut_count = INT_S16(described.shortcuts.size());
        }
        for (size_t j = 0; j < described.shortcuts.size(); ++j)
        {
            const SHORTCUT_ENTRY& from = described.shortcuts[j];
            DATABASE::SHORTCUT& shortcut = installation.shortcuts[j];
            shortcut.type = from.type;
            set_field(shortcut.target, DATABASE_TEXT_SZ, from.target);
            set_field(shortcut.name, DATABASE_TEXT_SZ, from.name);
            set_field(shortcut.menu_group, DATABASE_TEXT_SZ, from.menu_group);
            shortcut.platform = from.platform.c_str();
            set_field(shortcut.target_path_from_inst_loc, DATABASE_TEXT_SZ, from.target_path);
            set_field(shortcut.system_target_path_from_inst_loc, DATABASE_TEXT_SZ,
                      from.system_target_path);
            set_field(shortcut.extra_text, DATABASE_TEXT_SZ, from.extra_text);
            set_field(shortcut.extra_path_from_inst_loc, DATABASE_TEXT_SZ, from.extra_path);
            set_field(shortcut.system_extra_path_from_inst_loc, DATABASE_TEXT_SZ,
                      from.system_extra_path);
            set_field(shortcut.extra_filename, DATABASE_TEXT_SZ, from.extra_filename);
        }
        // The sum over the installations has to fit an INT_S16 as well, which is why check()
        // limits the files of all installations together and not each list alone.
        db.total_files = INT_S16(db.total_files + installation.file_count);
    }

    if (!languages.empty())
    {
        db.languages = new DATABASE::LANGUAGE[languages.size()];
        db.language_count = INT_S16(languages.size());
    }
    for (size_t l = 0; l < languages.size(); ++l)
    {
        const LANGUAGE_ENTRY& described = languages[l];
        DATABASE::LANGUAGE& language = db.languages[l];
        for (INT_S16 k = 0; k < DATABASE::LANGUAGE::STRING_COUNT; ++k)
            set_field(language.strings[k], DATABASE_TEXT_SZ, described.strings[k]);
        // Uses the installation count set above, so the installations must be filled before the
        // languages.
        if (db.installation_count > 0)
        {
            language.installation_names = new DATABASE_TEXT[db.installation_count];
            language.installation_name_count = db.installation_count;
            // Each installation gets a name in each language. With two installations and one
            // translated name, the second falls back on its own name from the description.
            for (INT_S16 i = 0; i < db.installation_count; ++i)
                set_field(language.installation_names[i], DATABASE_TEXT_SZ,
                          size_t(i) < described.installation_names.size()
                              ? described.installation_names[i]
                              : installations[i].name);
        }
        language.readme.lines = described.readme_lines;
        language.release_notes.lines = described.release_notes_lines;
        // If several languages carry the default name the last one wins; if none does,
        // current_language stays as clear() left it.
        if (described.strings[DATABASE::LANGUAGE::NAME] == default_language_name)
            db.current_language = INT_S16(l);
    }

    // The first installation supplies the starting location. This runs before customise, which can
    // still replace it.
    if (!installations.empty())
        set_field(db.install_location, DATABASE_PATH_SZ, installations[0].default_path);
    if (customise)
        customise(db);
}

// ---------------------------------------------------------------------------------------------
// Writing the package

bool PACKAGE_BUILDER::check(std::string& problem) const
{
    // Each text must fit its field with the terminator.
    auto fits = [&problem](const std::string& text, INT_S32 size, const std::string& what) {
        // The size counts the terminator: a field of 16 bytes takes a text of 15 and refuses one
        // of 16. The problem text is touched only on failure, and the callers stop at the first
        // one, so it names the earliest misfit.
        if (text.size() < size_t(size))
            return true;
        problem = what + " takes " + std::to_string(text.size()) + " bytes; at most " +
                  std::to_string(size - 1) + " fit";
        return false;
    };
    bool ok = fits(default_language_name, DATABASE_TEXT_SZ, "the default language name");
    size_t count = 0;
    for (size_t i = 0; ok && i < installations.size(); ++i)
    {
        const INSTALLATION_ENTRY& installation = installations[i];
        const std::string where = "installation \"" + installation.name + "\"";
        ok = fits(installation.name, DATABASE_TEXT_SZ, "the name of " + where) &&
             fits(installation.default_path, DATABASE_TEXT_SZ, "the default path of " + where);
        count += installation.files.size();
        for (size_t j = 0; ok && j < installation.files.size(); ++j)
        {
            const FILE_ENTRY& file = installation.files[j];
            // Kept in a named variable because the table below holds references; a temporary bound
            // there directly would be easy to leave dangling. The made-up name is measured like a
            // given one.
            const std::string packed = get_packed_name(file, i, j);
            const struct
            {
                const std::string& text;
                INT_S32 size;
                const char* field;
            } fields[] = {{file.src_name, DATABASE_TEXT_SZ, "the source name of "},
                          {file.dest_path, DATABASE_TEXT_SZ, "the folder path of "},
                          {file.dest_name, DATABASE_TEXT_SZ, "the name of "},
                          {file.system_dest_path, DATABASE_TEXT_SZ, "the system path of "},
                          {packed, DATABASE_PACKED_NAME_SZ, "the packed name of "}};
            // The file is described only for a text that does not fit: made for every file of a
            // large tree, the description cost more than the whole check.
            for (const auto& field : fields)
                if (ok && field.text.size() >= size_t(field.size))
                    ok = fits(field.text, field.size,
                              field.field + ("file " + std::to_string(j) + " (\"" + file.dest_path +
                                             "/" + file.dest_name + "\") of " + where));
        }
        for (size_t j = 0; ok && j < installation.shortcuts.size(); ++j)
        {
            const SHORTCUT_ENTRY& shortcut = installation.shortcuts[j];
            const std::string what = "shortcut " + std::to_string(j) + " of " + where;
            for (const std::string* text :
                 {&shortcut.target, &shortcut.name, &shortcut.menu_group, &shortcut.target_path,
                  &shortcut.system_target_path, &shortcut.extra_text, &shortcut.extra_path,
                  &shortcut.system_extra_path, &shortcut.extra_filename})
                ok = ok && fits(*text, DATABASE_TEXT_SZ, "a text of " + what);
        }
    }
    if (ok && count > MAX_FILES)
    {
        problem =
            std::to_string(count) + " files; a package holds at most " + std::to_string(MAX_FILES);
        ok = false;
    }
    // Only the strings that go into record fields are measured. The licence, release notes and
    // read-me are packed as members of their own and have no field to fit.
    for (size_t l = 0; ok && l < languages.size(); ++l)
    {
        const LANGUAGE_ENTRY& language = languages[l];
        const std::string what = "a text of language " + std::to_string(l);
        for (INT_S16 k = 0; ok && k < DATABASE::LANGUAGE::STRING_COUNT; ++k)
            ok = fits(language.strings[k], DATABASE_TEXT_SZ, what);
        for (const std::string& text : language.installation_names)
            ok = ok && fits(text, DATABASE_TEXT_SZ, what);
    }
    return ok;
}

bool PACKAGE_BUILDER::write(FOLDER& folder, const char* name) const
{
    error.clear();
    // Checked before fill(), which would cut a long text without a word. The other write() checks
    // again, since callers can also enter there directly.
    if (!check(error))
        return false;
    std::unique_ptr<DATABASE> db(new DATABASE);
    fill(*db);
    return write(folder, name, *db);
}

// The record is written from db, but the files, texts and fonts come from the builder's own
// description. The packed names in db must stay those of get_packed_name() if the record is to
// lead to its data.
bool PACKAGE_BUILDER::write(FOLDER& folder, const char* name, DATABASE& db) const
{
    error.clear();
    if (!check(error))
        return false;
    // The package is written under a fresh name and takes its own only when it is complete, so
    // a failure leaves no package that lacks contents, and an earlier one as it was.
    char temp[FOLDER::NAME_SIZE];
    if (!folder.get_unique_name(temp, INT_S16(sizeof(temp)), ".pkg-part"))
    {
        error = std::string("the package ") + name + " cannot be created";
        return false;
    }
    bool ok = false;
    {
        // Preloaded: each packed name is looked up in memory instead of along the chain on disk.
        PACKAGE package(folder, temp, 1, BLOCK_SIZE, 1, 0);
        if (package.file == nullptr)
        {
            error = std::string("the package ") + name + " cannot be created";
            folder.remove(temp);
            return false;
        }
        // The inner block ends the life of the PACKAGE object before the file is renamed or
        // removed below.
        ok = write_contents(package, name, db);
    }
    // Source and target are the same folder, so only the name changes. Until this succeeds, an
    // earlier package stays under its own name.
    if (ok && !folder.move(temp, folder, name))
    {
        error = std::string("the package ") + name + " cannot be written";
        ok = false;
    }
    if (!ok)
        folder.remove(temp);
    return ok;
}

bool PACKAGE_BUILDER::write_contents(PACKAGE& package, const char* name, DATABASE& db) const
{
    DATA_FILE* record = package.open_data_file("database.bin", FILE_MODE_WRITE, -1);
    if (record == nullptr)
        return false;
    // The record is closed even when writing it failed, and looked up only after the close, as in
    // pack_bytes.
    bool ok = db.put_to_data_device(*record);
    PACKAGE::close(record);
    ok = ok && package.is_file_packed("database.bin");

    // Shared by all installations, so a run of files from one folder resolves its path once.
    // add_tree lists the files of a folder in order; a mixed order would still work but resolve
    // more often.
    SOURCE_FOLDER last_folder;
    for (size_t i = 0; ok && i < installations.size(); ++i)
        for (size_t j = 0; ok && j < installations[i].files.size(); ++j)
        {
            const FILE_ENTRY& file = installations[i].files[j];
            if (!file.packed)
                continue;
            ok = file.source.empty()
                     ? pack_bytes(package, get_packed_name(file, i, j), file.contents)
                     : pack_source(package, get_packed_name(file, i, j), file.source, last_folder);
            if (!ok)
            {
                // A file from disk is named by its platform path, which is already in the file
                // system's form. One made from contents has only its dest_name, which must first
                // be converted from the internal form.
                error = "\"" +
                        printable(file.source.empty() ? text_to_utf8(file.dest_name.c_str())
                                                      : file.source) +
                        "\" cannot be packed";
                if (*package.get_failure_reason())
                    error += std::string(": ") + package.get_failure_reason();
            }
        }

    char member[64];
    for (size_t l = 0; ok && l < languages.size(); ++l)
    {
        const LANGUAGE_ENTRY& language = languages[l];
        const struct
        {
            const char* stem;
            const std::string& text;
        } texts[] = {{"licence", language.licence},
                     {"release_notes", language.release_notes},
                     {"readme", language.readme}};
        for (const auto& text : texts)
        {
            if (text.text.empty())
                continue;
            // The number is the language's position, the same as in db.languages, so the first
            // language has "licence-0", "release_notes-0" and "readme-0".
            snprintf(member, sizeof(member), "%s-%d", text.stem, int(l));
            ok = ok && pack_bytes(package, member, text.text);
        }
    }

    for (const FONT_ENTRY& font : fonts)
    {
        const char* packed = IMAGE::get_font_info_filename(font.index);
        if (!ok || packed == nullptr)
            return false;
        // The method is const and so is the font seen here, so pack_file is given a copy of the
        // folder and the description stays as it was.
        FOLDER source = font.folder;
        ok = package.pack_file(source, font.file.c_str(), packed, 1, nullptr, nullptr) != 0;
    }
    // The preloaded records reach the disk here, so that a failed write shows in the result.
    if (ok)
    {
        package.save_preloaded_file();
        // Until this point success may only mean that data reached memory, so the result of the
        // flush becomes the result of the whole write.
        ok = package.file->flush_cache();
    }
    // The general message is used only when no step has left its own, so the name of a file that
    // failed and its reason are kept.
    if (!ok && error.empty())
        error = std::string("the package ") + name + " cannot be written";
    return ok;
}
