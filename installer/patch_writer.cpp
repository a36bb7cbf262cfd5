// The -d tool: patch.xml from the differences between an older and a newer installation package.
#include "patch_writer.h"

#include "database.h"
#include "payload.h"

#include "text_form.h"

#include "data_file.h"
#include "os_services.h"
#include "package.h"
#include "text_file.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Bytes compared at a time.
constexpr INT_S32 COMPARE_BLOCK = 1024;

// Progress and problems of the run go out through here, while the text of patch.xml goes through
// PATCH_WRITER::line.
void console(const std::string& text)
{
    write_to_console(text.c_str());
}

std::string yes_no(INT_U8 flag)
{
    return flag ? "yes" : "no";
}

// Names, paths and strings pass through here before they are put between quotes, so that a quote
// or "<" in them cannot end the attribute early.
std::string attr(const char* text)
{
    return diff_files_string_parser(text);
}

// Takes 64 bits so that narrower fields widen without loss. A caller casts to INT_S32 first where
// the value is to be written as signed: the bits 0xFFFFFFFF then come out as -1, not 4294967295.
std::string number(INT_S64 value)
{
    return std::to_string(value);
}

// A package path of the argument: "@" stands for "$".
std::string prepare_path(const std::string& path)
{
    // Just the first character is looked at: "@HERE/old/installer.pkg" becomes
    // "$HERE/old/installer.pkg", and an "@" further on stays as it is.
    if (!path.empty() && path[0] == '@')
        return "$" + path.substr(1);
    return path;
}

// Splits the path into its folder and its leaf name. The loader is given the leaf alone, so
// data_folder has to be set before the call; diff_files later opens patch.xml through the first
// package's data_folder.
bool load_package(DATABASE& db, const std::string& path)
{
    char name[FOLDER::NAME_SIZE] = {0};
    FOLDER folder;
    if (!set_folder_from_file_argument(path.c_str(), folder, name, INT_S32(sizeof(name))))
        return false;
    db.data_folder = folder;
    return db.load_database(name) != 0;
}

// The patch's own log folder below the older installation's.
std::string patch_log_path(const char* log_path)
{
    // An empty folder stays relative: "/patch" would name a folder at the root.
    if (!log_path || !*log_path)
        return "patch";
    // "logs" gives "logs/patch", while a null or empty path gives plain "patch".
    return std::string(log_path) + "/patch";
}

// Either text may be null, which strcmp must not be given. Two nulls count as equal; a null and an
// empty string do not.
bool same_text(const VELK_STRING& a, const VELK_STRING& b)
{
    if (!a.text || !b.text)
        return !a.text && !b.text;
    return std::strcmp(a.text, b.text) == 0;
}

// Decides whether two entries describe the same file. Everything but the packed name has to agree,
// since that name may differ between packages for the same file. An entry whose stamp flag alone
// changed is therefore not a match: the older one is reported as deleted and the newer one as
// added.
bool same_but_packed_name(const DATABASE::FILE& a, const DATABASE::FILE& b)
{
    return std::strcmp(a.src_name, b.src_name) == 0 &&
           std::strcmp(a.src_path_from_xml, b.src_path_from_xml) == 0 &&
           std::strcmp(a.dest_path_from_inst_loc, b.dest_path_from_inst_loc) == 0 &&
           std::strcmp(a.dest_name, b.dest_name) == 0 &&
           std::strcmp(a.system_dest_path_from_inst_loc, b.system_dest_path_from_inst_loc) == 0 &&
           same_text(a.platform, b.platform) && a.stamp == b.stamp &&
           a.switch_user == b.switch_user && a.overwrite == b.overwrite;
}

// One FILE element, used for changed, added and (inside an XML comment) deleted files. The
// overwrite value is fixed to "always" whatever the entry's own flag says, and the packed name is
// not written.
std::string file_line(const DATABASE::FILE& file)
{
    return "\t\t<FILE platform=\"" + attr(file.platform.text) + "\" src_name=\"" +
           attr(file.src_name) + "\" dest_name=\"" + attr(file.dest_name) +
           "\" src_path_from_xml=\"" + attr(file.src_path_from_xml) +
           "\" dest_path_from_inst_loc=\"" + attr(file.dest_path_from_inst_loc) +
           "\" system_dest_path_from_inst_loc=\"" + attr(file.system_dest_path_from_inst_loc) +
           "\" stamp=\"" + yes_no(file.stamp) + "\" switch_user=\"" + yes_no(file.switch_user) +
           "\" overwrite=\"always\"/>\n";
}

std::string file_label(const DATABASE::FILE& file)
{
    return std::string(file.src_path_from_xml) + "/" + file.src_name.c_str();
}

// The two open failures are kept apart so that write_installation can tell which package and which
// packed name the problem lies in.
enum COMPARISON
{
    CONTENTS_EQUAL,
    CONTENTS_CHANGED,
    OPEN_FAILED_FIRST,
    OPEN_FAILED_SECOND
};

// Reads both files in step, a block at a time, without asking for their lengths first. Files of
// 2500 and 2600 bytes agree on the counts 1024 and 1024, then return 452 and 552, which makes them
// changed. The caller gets a result only; both files are closed again here.
COMPARISON compare_contents(PACKAGE& first, const char* first_name, PACKAGE& second,
                            const char* second_name)
{
    DATA_FILE* a = first.open_data_file(first_name, FILE_MODE_READ, 0);
    if (!a)
        return OPEN_FAILED_FIRST;
    DATA_FILE* b = second.open_data_file(second_name, FILE_MODE_READ, 0);
    if (!b)
    {
        // The closing at the end of the function is not reached from here, so the first file has
        // to be closed now.
        PACKAGE::close(a);
        return OPEN_FAILED_SECOND;
    }
    a->set_pos(0, 0);
    b->set_pos(0, 0);
    COMPARISON result = CONTENTS_EQUAL;
    INT_U8 block_a[COMPARE_BLOCK], block_b[COMPARE_BLOCK];
    for (;;)
    {
        INT_S32 got_a = a->read_data_block(block_a, COMPARE_BLOCK);
        INT_S32 got_b = b->read_data_block(block_b, COMPARE_BLOCK);
        if (got_a != got_b)
        {
            result = CONTENTS_CHANGED;
            break;
        }
        // The counts are equal at this point, so zero means that both files ended at the same
        // length with no difference found.
        if (got_a <= 0)
            break;
        // Only the bytes just read are compared, as the rest of a block may still hold older data.
        // The count is above zero here, so the cast cannot wrap.
        if (std::memcmp(block_a, block_b, size_t(got_a)) != 0)
        {
            result = CONTENTS_CHANGED;
            break;
        }
    }
    PACKAGE::close(a);
    PACKAGE::close(b);
    return result;
}

// Writes the parts of patch.xml from the older package (first) and the newer one (second). It owns
// none of the three: diff_files keeps both databases alive and closes the text file. The parts
// must be written in the order settings, installations, languages, because write_settings opens
// the root element and diff_files closes it at the end.
class PATCH_WRITER
{
public:
    DATABASE& first;
    DATABASE& second;
    TEXT_FILE* out;

    PATCH_WRITER(DATABASE& a, DATABASE& b, TEXT_FILE* file) : first(a), second(b), out(file) {}

    // Writes the text as it stands: tabs, line feeds and escaping are up to the caller.
    void line(const std::string& text) { *out << text.c_str(); }

    void write_settings();
    bool write_installation(INT_S16 index);
    void write_language(DATABASE::LANGUAGE& language);
};

// Opens the INSTALLER element and leaves it open for the installations and languages. The values
// come from the older package, except for the installer clients and a skin path that the older one
// lacks.
void PATCH_WRITER::write_settings()
{
    DATABASE& d = first;
    line("<INSTALLER show_frame_rate=\"" + yes_no(d.show_frame_rate) + "\" show_filenames=\"" +
         yes_no(d.show_filenames) + "\" show_filepaths=\"" + yes_no(d.show_filepaths) +
         "\" file_cache_sz=\"" + number(d.file_cache_sz) + "\"  default_language_name=\"" +
         attr(d.default_language_name) + "\">\n");
    line("\n");
    line("\t<APPLICATION version=\"" + attr(d.application.version) + "\" build_number=\"" +
         number(INT_S32(d.application.build_number)) + "\" app_string=\"" +
         attr(d.application.app_string) + "\"/>\n");
    line("\t<WINDOW width=\"" + number(d.window.width) + "\" height=\"" + number(d.window.height) +
         "\" fullscreen=\"" + yes_no(d.window.fullscreen) + "\" show_bg_title=\"" +
         yes_no(d.window.show_bg_title) + "\"/>\n");
    line("\t<DIALOG x=\"" + number(d.dialog.x) + "\" y=\"" + number(d.dialog.y) + "\" width=\"" +
         number(d.dialog.width) + "\" height=\"" + number(d.dialog.height) + "\" button_gap=\"" +
         number(d.dialog.button_gap) + "\" can_drag=\"" + yes_no(d.dialog.can_drag) + "\"/>\n");
    line("\t<EXIT x=\"" + number(d.exit.x) + "\" y=\"" + number(d.exit.y) + "\" width=\"" +
         number(d.exit.width) + "\" height=\"" + number(d.exit.height) + "\" can_drag=\"" +
         yes_no(d.exit.can_drag) + "\"/>\n");
    line("\t<ERROR x=\"" + number(d.error.x) + "\" y=\"" + number(d.error.y) + "\" width=\"" +
         number(d.error.width) + "\" height=\"" + number(d.error.height) + "\" can_drag=\"" +
         yes_no(d.error.can_drag) + "\"/>\n");
    line("\t<FILE_SELECT x=\"" + number(d.file_select.x) + "\" y=\"" + number(d.file_select.y) +
         "\" width=\"" + number(d.file_select.width) + "\" height=\"" +
         number(d.file_select.height) + "\" new_folder_too=\"" +
         yes_no(d.file_select.new_folder_too) + "\" can_drag=\"" + yes_no(d.file_select.can_drag) +
         "\"/>\n");
    line("\t<ABOUT x=\"" + number(d.about.x) + "\" y=\"" + number(d.about.y) + "\" width=\"" +
         number(d.about.width) + "\" height=\"" + number(d.about.height) + "\" can_drag=\"" +
         yes_no(d.about.can_drag) + "\"/>\n");
    line("\t<BACKGROUND path=\"" + attr(d.background.path) + "\" filename=\"" +
         attr(d.background.filename) + "\" speed=\"" + number(INT_S32(d.background.speed)) +
         "\" width=\"" + number(d.background.width) + "\" height=\"" + number(d.background.height) +
         "\" start_offset_ms=\"" + number(d.background.start_offset_ms) + "\"/>\n");
    line("\t<SKIN path=\"" + attr(d.skin_path[0] ? d.skin_path : second.skin_path) + "\"/>\n");
    line("\t<LOG dest_path_from_inst_loc=\"" +
         attr(patch_log_path(d.log.dest_path_from_inst_loc).c_str()) +
         "\" system_dest_path_from_inst_loc=\"" +
         attr(patch_log_path(d.log.system_dest_path_from_inst_loc).c_str()) + "\"/>\n");
    // Here the older installation's log folder goes in without "/patch": with a log path of
    // "logs", LOG says "logs/patch" and PATCH says "logs".
    line("\t<PATCH dest_path_from_inst_loc=\"" + attr(d.log.dest_path_from_inst_loc) +
         "\" system_dest_path_from_inst_loc=\"" + attr(d.log.system_dest_path_from_inst_loc) +
         "\" do_check=\"yes\"/>\n");
    line("\t<CHECK_DESKTOP_SIZE width=\"" + number(d.check_desktop_size.width) + "\" height=\"" +
         number(d.check_desktop_size.height) + "\"/>\n");
    // The clients are taken from the newer package, so their paths are asked for with that
    // package's data folder.
    for (INT_S16 i = 0; i < second.client_count; ++i)
    {
        DATABASE::INSTALLER_CLIENT& client = *second.clients[i];
        char path[FOLDER::LOCATION_SIZE];
        client.path.get(path, &second.data_folder);
        line("\t<INSTALLER_CLIENT path=\"" + attr(path) + "\" filename=\"" +
             attr(client.filename.text) + "\" destname=\"" + attr(client.destname.text) +
             "\" platform=\"" + attr(client.platform.text) + "\" compress_data=\"" +
             yes_no(client.compress_data) + "\"/>\n");
    }
    line("\n");
}

// Installations are paired by position, so the index must be valid in both packages; diff_files
// compares the counts first. False means a difference that a patch cannot express or a file that
// could not be compared, and the INSTALLATION element is then left open.
bool PATCH_WRITER::write_installation(INT_S16 index)
{
    DATABASE::INSTALLATION& a = first.installations[index];
    DATABASE::INSTALLATION& b = second.installations[index];
    console("Installation (" + number(index) + ")\n");
    line("\t<INSTALLATION name=\"" + attr(a.name) + "\" allow_system_paths=\"" +
         yes_no(a.allow_system_paths) + "\" default_path=\"" + attr(a.default_path) + "\">\n");
    line("\n");

    // The first difference of these stops the tool.
    const struct
    {
        const char* field;
        const char* text_a;
        const char* text_b;
    } names[] = {{"name", a.name, b.name}, {"default_path", a.default_path, b.default_path}};
    for (const auto& field : names)
    {
        if (std::strcmp(field.text_a, field.text_b) != 0)
        {
            console(std::string("\tInstallation ") + field.field +
                    " changed - not supported by patching system\n");
            return false;
        }
    }
    if (a.allow_system_paths != b.allow_system_paths)
    {
        console("\tInstallation allow_system_paths changed - not supported by patching system\n");
        return false;
    }
    // None of these four values is written to patch.xml, so a change in one of them could not
    // reach the patch and is refused instead.
    const struct
    {
        const char* field;
        const char* text_a;
        const char* text_b;
    } uninstaller[] = {{"uninstaller_name", a.uninstaller_name, b.uninstaller_name},
                       {"uninstaller_filename", a.uninstaller_filename, b.uninstaller_filename},
                       {"uninstaller_path", a.uninstaller_path, b.uninstaller_path},
                       {"uninstaller_syspath", a.uninstaller_syspath, b.uninstaller_syspath}};
    for (const auto& field : uninstaller)
    {
        if (std::strcmp(field.text_a, field.text_b) != 0)
        {
            console(std::string("\tInstallation ") + field.field +
                    " changed - not supported by patching system\n");
            return false;
        }
    }
    console("\tShortcuts are ignored by patching system\n");

    // One flag for each file of the newer package, set once an older entry has been paired with
    // it. Those still unset after the pairing are the candidates for added files.
    std::vector<bool> matched;
    try
    {
        // A negative count becomes an empty list; cast directly, -1 would turn into an enormous
        // size.
        matched.assign(size_t(b.file_count > 0 ? b.file_count : 0), false);
    }
    catch (const std::bad_alloc&)
    {
        console("\tUnable to create flags array\n");
        return false;
    }

    // Each older file searches the newer list until it is paired. Unchanged files leave no line in
    // patch.xml.
    for (INT_S16 i = 0; i < a.file_count; ++i)
    {
        DATABASE::FILE& file_a = a.files[i];
        bool found = false;
        for (INT_S16 k = 0; k < b.file_count && !found; ++k)
        {
            DATABASE::FILE& file_b = b.files[k];
            if (!same_but_packed_name(file_a, file_b))
                continue;
            // An earlier older entry has already taken this one, so the older package lists the
            // same file twice. A repeat in the newer package alone does not end here: the first is
            // paired and the second is written as added.
            if (matched[size_t(k)])
            {
                console("\t\tFound same file twice! (" + file_label(file_a) + ")\n");
                return false;
            }
            // Without a packed name there are no contents to compare, so neither side is marked as
            // paired. The older entry is not reported as deleted, but a newer one that has a
            // packed name is later written as added.
            if (!file_a.packed_name[0])
            {
                console("\t\tWarning: blank packed name in d1 (" + file_label(file_a) + ")\n");
                continue;
            }
            // The newer entry stays unpaired and is skipped by the loop for added files, so the
            // older one ends up reported as deleted unless a later entry matches.
            if (!file_b.packed_name[0])
            {
                console("\t\tWarning: blank packed name in d2 (" + file_label(file_b) + ")\n");
                continue;
            }
            COMPARISON result = compare_contents(*first.package, file_a.packed_name,
                                                 *second.package, file_b.packed_name);
            if (result == OPEN_FAILED_FIRST)
            {
                console(std::string("\t\tUnable to open file in db1 (") +
                        file_a.packed_name.c_str() + ")\n");
                return false;
            }
            if (result == OPEN_FAILED_SECOND)
            {
                console(std::string("\t\tUnable to open file in db2 (") +
                        file_b.packed_name.c_str() + ")\n");
                return false;
            }
            // The line can be made from either entry: the fields it shows are among those that
            // same_but_packed_name found equal.
            if (result == CONTENTS_CHANGED)
            {
                line(file_line(file_a));
                console("\t\tFile changed - " + file_label(file_a) + "\n");
            }
            // Set for equal contents too, or an unchanged file would be listed as added below.
            matched[size_t(k)] = true;
            found = true;
        }
        // The element goes inside an XML comment, so that a reader of patch.xml passes over it
        // while a person can still see which file is gone.
        if (!found && file_a.packed_name[0])
        {
            line("\t\t<!-- Deleted files not supported\n");
            line(file_line(file_a));
            line("\t\t-->\n");
            console("\t\tFile deleted - " + file_label(file_a) + "\n");
        }
    }
    for (INT_S16 k = 0; k < b.file_count; ++k)
    {
        DATABASE::FILE& file_b = b.files[k];
        if (matched[size_t(k)] || !file_b.packed_name[0])
            continue;
        line(file_line(file_b));
        console("\t\tFile added - " + file_label(file_b) + "\n");
    }
    line("\n");
    line("\t</INSTALLATION>\n");
    line("\n");
    return true;
}

// Works on a language of the older package, as diff_files passes them. Installation names are
// likewise the older package's.
void PATCH_WRITER::write_language(DATABASE::LANGUAGE& language)
{
    line("\t<LANGUAGE name=\"" + attr(language.strings[DATABASE::LANGUAGE::NAME]) + "\">\n");
    line("\n");
    // Index 0 is left out; the language's own name is in the opening tag.
    for (INT_S16 k = 1; k < DATABASE::LANGUAGE::STRING_COUNT; ++k)
        line(std::string("\t\t<") + DATABASE::LANGUAGE::string_keys[k] + " string=\"" +
             attr(language.strings[k]) + "\"/>\n");
    line("\n");
    for (INT_S16 i = 0; i < first.installation_count; ++i)
    {
        // The list of display names may be absent or shorter than the list of installations. With
        // three installations and two names, the third gets an empty string.
        const char* display = language.installation_names && i < language.installation_name_count
                                  ? language.installation_names[i]
                                  : "";
        line("\t\t<INSTALLATION name=\"" + attr(first.installations[i].name) + "\" string=\"" +
             attr(display) + "\"/>\n");
    }
    line("\n");
    line("\t\t<LICENCE path=\"" + attr(language.licence.path) + "\" filename=\"" +
         attr(language.licence.filename) + "\"/>\n");
    line("\t\t<README path=\"" + attr(language.readme.path) + "\" filename=\"" +
         attr(language.readme.filename) + "\" lines=\"" + number(language.readme.lines) + "\"/>\n");
    line("\t\t<RELEASE_NOTES path=\"" + attr(language.release_notes.path) + "\" filename=\"" +
         attr(language.release_notes.filename) + "\" lines=\"" +
         number(language.release_notes.lines) + "\"/>\n");
    line("\n");
    line("\t</LANGUAGE>\n");
    line("\n");
}

} // namespace

// Rebuilds the text character by character, replacing the special ones: a<b becomes a&lt;b. The
// result is still in the internal form, which the text file converts when it is written.
std::string diff_files_string_parser(const char* text)
{
    // Judged by characters, not bytes: a wide run of the internal form can spell a quote or a
    // line feed, which the text file writes out as that very character.
    std::string escaped;
    // Carried between text_append and text_close_run: whether the text built so far ends inside an
    // open wide run.
    bool in_run = false;
    TEXT_WALKER walker(text);
    for (INT_S32 c = walker.next(); c >= 0; c = walker.next())
    {
        const char* entity = nullptr;
        switch (c)
        {
        case '&': entity = "&amp;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        case '"': entity = "&quot;"; break;
        // An XML reader turns these into blanks inside an attribute unless they are references.
        case '\t': entity = "&#x9;"; break;
        case '\n': entity = "&#xA;"; break;
        case '\r': entity = "&#xD;"; break;
        default: break;
        }
        if (entity)
        {
            // An entity is spelled in plain characters, which would be taken as part of the run if
            // one were still open.
            text_close_run(escaped, in_run);
            escaped += entity;
        }
        else
        {
            text_append(escaped, INT_U32(c), in_run);
        }
    }
    // Callers put a closing quote straight after the result, so it must not end inside a run.
    text_close_run(escaped, in_run);
    return escaped;
}

// Loads both packages before it opens patch.xml, so a bad argument or a package that does not load
// leaves an existing patch.xml untouched.
bool diff_files(const char* argument)
{
    console("Creating File Differences\n-------------------------\n\n");
    if (!argument || !*argument)
    {
        console("Files not supplied\n");
        return false;
    }
    std::string text = argument;
    // The first "=" divides the argument, so the older package's path cannot contain one, while
    // the newer one's can.
    size_t equals = text.find('=');
    if (equals == std::string::npos)
    {
        console("Second file was not supplied\n");
        return false;
    }
    std::string first_path = prepare_path(text.substr(0, equals));
    std::string second_path = prepare_path(text.substr(equals + 1));

    std::unique_ptr<DATABASE> first(new DATABASE);
    std::unique_ptr<DATABASE> second(new DATABASE);
    if (!load_package(*first, first_path))
    {
        console("Failed to load first database\n");
        return false;
    }
    console("First database (" + first_path + ") was loaded ok...\n");
    if (!load_package(*second, second_path))
    {
        console("Failed to load second database\n");
        return false;
    }
    console("Second database (" + second_path + ") was loaded ok...\n");

    // The patch description is put beside the older package, in the folder that load_package set.
    TEXT_FILE* out = first->data_folder.open_text_file(PATCH_FILE_NAME, FILE_MODE_WRITE);
    if (!out)
    {
        console("Failed to open patch file\n");
        return false;
    }
    PATCH_WRITER writer(*first, *second, out);
    writer.write_settings();
    bool ok = true;
    // write_installation uses one index for both packages, so it may run only when the counts
    // agree.
    if (first->installation_count != second->installation_count)
    {
        console("Unable to patch, differences are too big (install_sz differ)\n");
        ok = false;
    }
    for (INT_S16 i = 0; ok && i < first->installation_count; ++i)
        ok = writer.write_installation(i);
    if (ok)
    {
        for (INT_S16 i = 0; i < first->language_count; ++i)
            writer.write_language(first->languages[i]);
        writer.line("</INSTALLER>\n");
    }
    // Reached after success and refusal alike. After a refusal the file holds what was written up
    // to that point, without the closing INSTALLER tag, and the false result tells the caller so.
    FOLDER::close(out);
    if (ok)
        console("\nDone\n-------------------------\n");
    return ok;
}
