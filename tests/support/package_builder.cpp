// The package builder of the installer tests and the demo.
#include "package_builder.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

void set_field(char* field, INT_S32 size, const std::string& text)
{
    snprintf(field, size_t(size), "%s", text.c_str());
}

// Packs bytes under a name, replacing a member of that name.
bool pack_bytes(PACKAGE& package, const std::string& packed_name, const std::string& bytes)
{
    DATA_FILE* file = package.open_data_file(packed_name.c_str(), FILE_MODE_WRITE, 0);
    if (file == nullptr)
        return false;
    bool written = bytes.empty() ||
                   file->write_data_block(reinterpret_cast<const INT_U8*>(bytes.data()),
                                          INT_S32(bytes.size())) == INT_S32(bytes.size());
    PACKAGE::close(file);
    return written && package.is_file_packed(packed_name.c_str());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Describing the model

PACKAGE_BUILDER::INSTALLATION_SPEC& PACKAGE_BUILDER::add_installation(const std::string& name,
                                                                      const std::string& default_path)
{
    installations.emplace_back();
    installations.back().name = name;
    installations.back().default_path = default_path;
    return installations.back();
}

PACKAGE_BUILDER::FILE_SPEC& PACKAGE_BUILDER::add_file(INSTALLATION_SPEC& installation,
                                                      const std::string& dest_path,
                                                      const std::string& dest_name,
                                                      const std::string& contents)
{
    installation.files.emplace_back();
    FILE_SPEC& file = installation.files.back();
    file.src_name = dest_name;
    file.dest_path = dest_path;
    file.dest_name = dest_name;
    file.contents = contents;
    return file;
}

PACKAGE_BUILDER::SHORTCUT_SPEC& PACKAGE_BUILDER::add_shortcut(INSTALLATION_SPEC& installation,
                                                              INT_U8 type, const std::string& name,
                                                              const std::string& target,
                                                              const std::string& menu_group)
{
    installation.shortcuts.emplace_back();
    SHORTCUT_SPEC& shortcut = installation.shortcuts.back();
    shortcut.type = type;
    shortcut.name = name;
    shortcut.target = target;
    shortcut.menu_group = menu_group;
    return shortcut;
}

PACKAGE_BUILDER::LANGUAGE_SPEC& PACKAGE_BUILDER::add_language(const std::string& name)
{
    languages.emplace_back();
    LANGUAGE_SPEC& language = languages.back();
    for (INT_S16 k = 0; k < DATABASE::LANGUAGE::STRING_COUNT; ++k)
        language.strings[k] = DATABASE::LANGUAGE::string_keys[k];
    language.strings[DATABASE::LANGUAGE::NAME] = name;
    language.strings[DATABASE::LANGUAGE::LANGUAGE_TITLE] = name;
    return language;
}

void PACKAGE_BUILDER::add_font(INT_S8 index, const FOLDER& folder, const std::string& file)
{
    fonts.push_back(FONT_SPEC{index, folder, file});
}

std::string PACKAGE_BUILDER::get_packed_name(const FILE_SPEC& file, size_t installation,
                                             size_t index)
{
    if (!file.packed)
        return "";
    if (!file.packed_name.empty())
        return file.packed_name;
    return "file-" + std::to_string(installation) + "-" + std::to_string(index);
}

// ---------------------------------------------------------------------------------------------
// Filling a model

void PACKAGE_BUILDER::fill(DATABASE& db) const
{
    db.clear();
    set_field(db.default_language_name, DATABASE_TEXT_SZ, default_language_name);

    if (!installations.empty())
    {
        db.installations = new DATABASE::INSTALLATION[installations.size()];
        db.installation_count = INT_S16(installations.size());
    }
    for (size_t i = 0; i < installations.size(); ++i)
    {
        const INSTALLATION_SPEC& spec = installations[i];
        DATABASE::INSTALLATION& installation = db.installations[i];
        set_field(installation.name, DATABASE_TEXT_SZ, spec.name);
        set_field(installation.default_path, DATABASE_TEXT_SZ, spec.default_path);
        installation.allow_system_paths = spec.allow_system_paths;
        if (!spec.files.empty())
        {
            installation.files = new DATABASE::FILE[spec.files.size()];
            installation.file_count = INT_S16(spec.files.size());
        }
        for (size_t j = 0; j < spec.files.size(); ++j)
        {
            const FILE_SPEC& from = spec.files[j];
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
        if (!spec.shortcuts.empty())
        {
            installation.shortcuts = new DATABASE::SHORTCUT[spec.shortcuts.size()];
            installation.shortcut_count = INT_S16(spec.shortcuts.size());
        }
        for (size_t j = 0; j < spec.shortcuts.size(); ++j)
        {
            const SHORTCUT_SPEC& from = spec.shortcuts[j];
            DATABASE::SHORTCUT& shortcut = installation.shortcuts[j];
            shortcut.type = from.type;
            set_field(shortcut.target, DATABASE_TEXT_SZ, from.target);
            set_field(shortcut.name, DATABASE_TEXT_SZ, from.name);
            set_field(shortcut.menu_group, DATABASE_TEXT_SZ, from.menu_group);
            shortcut.platform = from.platform.c_str();
            set_field(shortcut.target_path_from_inst_loc, DATABASE_TEXT_SZ, from.target_path);
            set_field(shortcut.system_target_path_from_inst_loc, DATABASE_TEXT_SZ,
                      from.system_target_path);
        }
        db.total_files = INT_S16(db.total_files + installation.file_count);
    }

    if (!languages.empty())
    {
        db.languages = new DATABASE::LANGUAGE[languages.size()];
        db.language_count = INT_S16(languages.size());
    }
    for (size_t l = 0; l < languages.size(); ++l)
    {
        const LANGUAGE_SPEC& spec = languages[l];
        DATABASE::LANGUAGE& language = db.languages[l];
        for (INT_S16 k = 0; k < DATABASE::LANGUAGE::STRING_COUNT; ++k)
            set_field(language.strings[k], DATABASE_TEXT_SZ, spec.strings[k]);
        if (db.installation_count > 0)
        {
            language.installation_names = new char[db.installation_count][DATABASE_TEXT_SZ];
            language.installation_name_count = db.installation_count;
            for (INT_S16 i = 0; i < db.installation_count; ++i)
                set_field(language.installation_names[i], DATABASE_TEXT_SZ,
                          size_t(i) < spec.installation_names.size() ? spec.installation_names[i]
                                                                     : installations[i].name);
        }
        language.readme.lines = spec.readme_lines;
        language.release_notes.lines = spec.release_notes_lines;
        if (spec.strings[DATABASE::LANGUAGE::NAME] == default_language_name)
            db.current_language = INT_S16(l);
    }

    if (!installations.empty())
        set_field(db.install_location, DATABASE_PATH_SZ, installations[0].default_path);
    if (customise)
        customise(db);
}

// ---------------------------------------------------------------------------------------------
// Writing the package

bool PACKAGE_BUILDER::write(FOLDER& folder, const char* name) const
{
    std::unique_ptr<DATABASE> db(new DATABASE);
    fill(*db);
    return write(folder, name, *db);
}

bool PACKAGE_BUILDER::write(FOLDER& folder, const char* name, DATABASE& db) const
{
    if (folder.file_exists(name))
        folder.remove(name);
    PACKAGE package(folder, name, 1, 1024, 0, 0);
    if (package.file == nullptr)
        return false;

    DATA_FILE* record = package.open_data_file("database.bin", FILE_MODE_WRITE, -1);
    if (record == nullptr)
        return false;
    bool ok = db.put_to_data_device(*record);
    PACKAGE::close(record);
    ok = ok && package.is_file_packed("database.bin");

    for (size_t i = 0; ok && i < installations.size(); ++i)
        for (size_t j = 0; ok && j < installations[i].files.size(); ++j)
        {
            const FILE_SPEC& file = installations[i].files[j];
            if (file.packed)
                ok = pack_bytes(package, get_packed_name(file, i, j), file.contents);
        }

    char member[64];
    for (size_t l = 0; ok && l < languages.size(); ++l)
    {
        const LANGUAGE_SPEC& language = languages[l];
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
            snprintf(member, sizeof(member), "%s-%d", text.stem, int(l));
            ok = ok && pack_bytes(package, member, text.text);
        }
    }

    for (const FONT_SPEC& font : fonts)
    {
        const char* packed = IMAGE::get_font_info_filename(font.index);
        if (!ok || packed == nullptr)
            return false;
        FOLDER source = font.folder;
        ok = package.pack_file(source, font.file.c_str(), packed, 1, nullptr, nullptr) != 0;
    }
    return ok;
}
