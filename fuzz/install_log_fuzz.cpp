// Arbitrary bytes as the install_log.txt of an earlier installation: the readers of its
// "Settings: " line and of its shortcut lines must stay inside their buffers, the location it
// gives must be usable as the engine uses it without making any folder (not the per-user or
// system root it names), and settings that read must write through the log's own writer and
// read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_scratch.h"
#include "install_log.h"

namespace {

// The per-user and system folders a logged location can name by its root.
const char* const ROOTS[] = {"$USERAPP", "$USERDATA", "$USERPREFS", "$USERSAVES",
                             "$SYSAPP",  "$SYSDATA",  "$SYSPREFS"};
const size_t ROOT_COUNT = sizeof ROOTS / sizeof ROOTS[0];

bool root_is_there(const char* root)
{
    FOLDER probe;
    return probe.set(root, 0, nullptr, 0, 1) != 0;
}

// Which roots were there before the first input: only the others can show a folder made.
const bool* roots_there_at_start()
{
    static bool there[ROOT_COUNT];
    static bool taken = false;
    if (!taken)
    {
        taken = true;
        for (size_t i = 0; i < ROOT_COUNT; i++)
            there[i] = root_is_there(ROOTS[i]);
    }
    return there;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_scratch::SCRATCH& s = fuzz_scratch::set_up("install-log-fuzz");
    const bool* there = roots_there_at_start();
    if (size > 64 * 1024)
        return 0;

    // The parser of the line's text on its own.
    std::string text(reinterpret_cast<const char*>(data), size);
    INSTALL_LOG_SETTINGS parsed;
    INSTALL_LOG::parse_settings(text.c_str(), parsed);
    if (std::strlen(parsed.install_location) > size_t(INSTALL_LOG_LOCATION_SZ))
        std::abort();

    if (!fuzz_scratch::write_file(s.box + "/" + INSTALL_LOG_NAME, data, size))
        return 0;
    // The shortcut lines an installation over this one would remove the files of.
    INSTALL_LOG_SHORTCUT line;
    if (INSTALL_LOG::parse_shortcut(text.c_str(), line) && (line.type < 1 || line.type > 3))
        std::abort();
    std::vector<INSTALL_LOG_SHORTCUT> shortcuts;
    INSTALL_LOG::read_shortcuts(s.box_folder, shortcuts, &shortcuts);
    for (const INSTALL_LOG_SHORTCUT& shortcut : shortcuts)
        if (shortcut.type < 1 || shortcut.type > 3)
            std::abort();
    INSTALL_LOG_SETTINGS settings;
    if (!INSTALL_LOG::read_settings(s.box_folder, settings))
        return 0;
    if (std::strlen(settings.install_location) > size_t(INSTALL_LOG_LOCATION_SZ))
        std::abort();
    FOLDER logged;
    INSTALL_LOG::set_location_folder(settings, s.box_folder, logged);
    for (size_t i = 0; i < ROOT_COUNT; i++)
        if (!there[i] && root_is_there(ROOTS[i]))
        {
            std::fprintf(stderr, "fuzz: the location \"%s\" made the folder of %s\n",
                         settings.install_location, ROOTS[i]);
            std::abort();
        }

    // A line break inside the location travels escaped ("\n"): the round trip below checks it.
    {
        INSTALL_LOG log;
        if (!log.create(s.box_folder))
            return 0;
        log.write_header("English", INT_U32(settings.settings_value),
                         settings.use_system_paths != 0, settings.install_location, "");
    }
    INSTALL_LOG_SETTINGS again;
    if (!INSTALL_LOG::read_settings(s.box_folder, again) ||
        again.settings_value != settings.settings_value ||
        (again.use_system_paths != 0) != (settings.use_system_paths != 0) ||
        std::strcmp(again.install_location, settings.install_location) != 0)
    {
        std::fprintf(stderr,
                     "fuzz: the settings line does not read back as written: %d %d \"%s\", then %d "
                     "%d \"%s\"\n",
                     int(settings.settings_value), int(settings.use_system_paths),
                     settings.install_location, int(again.settings_value),
                     int(again.use_system_paths), again.install_location);
        std::abort();
    }
    return 0;
}
