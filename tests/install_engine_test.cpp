// The install engine against packages made by the package builder: files byte for byte, modes,
// shortcuts and the log line by line, the overwrite rules, hostile names, resource forks, path
// errors, the error counter, the earlier-log check of a patch and the platform filter.
#include "install_dialog.h"
#include "install_engine.h"
#include "link_swapper.h"
#include "os_services.h"
#include "package_builder.h"
#include "small_disk.h"
#include "test_env.h"
#include "window.h"
#include "wm_button.h"
#include "wm_confirm.h"
#include "wm_page_manager.h"
#include "wm_text_win.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Records what the engine reports instead of showing it.
class RECORDING_UI : public INSTALL_ENGINE_UI
{
public:
    std::vector<std::pair<INT_S32, std::string>> progress;
    std::vector<std::string> copy_errors;
    // "folder: reason" of each copy and path error.
    std::vector<std::string> copy_error_failures;
    std::vector<std::string> path_error_failures;
    INT_S32 path_errors = 0;
    INT_S32 done_calls = 0;
    bool waiting = false;

    // What the user sees, in order: "show <text>" each time the engine asks for the latest
    // progress to be on the screen, "copy error <path>", "path error".
    std::vector<std::string> events;

    // What the page gives a step for copying (0: one file a step).
    INT_U32 copy_ms = 0;
    INT_U32 copy_ms_per_step() override { return copy_ms; }

    bool is_waiting() override { return waiting; }
    void update_progress_bar(INT_S32 percent, const char* text) override
    {
        progress.emplace_back(percent, text ? text : "");
    }
    void show_progress() override
    {
        events.push_back("show " + (progress.empty() ? std::string() : progress.back().second));
    }
    void done() override { ++done_calls; }
    void show_path_error(const char* folder, const char* reason) override
    {
        events.push_back("path error");
        ++path_errors;
        path_error_failures.push_back(std::string(folder) + ": " + reason);
    }
    void show_copy_error(const char* path, const char* folder, const char* reason) override
    {
        copy_errors.emplace_back(path);
        events.push_back("copy error " + std::string(path));
        copy_error_failures.push_back(std::string(folder) + ": " + reason);
    }
};

std::string read_text(const std::string& path)
{
    std::string bytes;
    return velk_test::read_file(path, bytes) ? bytes : std::string("<missing>");
}

bool exists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

INT_U32 mode_of(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? INT_U32(info.st_mode & 07777) : 0xFFFFFFFF;
}

using velk_test::lines_of;

class InstallEngineTest : public ::testing::Test
{
protected:
    std::string dir;  // the package's folder
    std::string inst; // the installation folder
    PACKAGE_BUILDER builder;
    PACKAGE_BUILDER::INSTALLATION_ENTRY* installation = nullptr;
    std::unique_ptr<DATABASE> db;
    INSTALL_ENGINE engine;
    RECORDING_UI ui;

    void SetUp() override
    {
        dir = velk_test::make_scratch_subdir(
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        inst = dir + "/inst";
        installation = &builder.add_installation("Main", "$ROOT0" + inst);
        installation->allow_system_paths = 0;
        PACKAGE_BUILDER::LANGUAGE_ENTRY& language = builder.add_language("English");
        language.strings[DATABASE::LANGUAGE::COPY_ERROR_MSG] = "Unable to copy %s";
        builder.default_language_name = "English";
    }

    void TearDown() override
    {
        engine.reset();
        if (db)
            db->finish();
    }

    // Writes the package and loads it into a model in the installing state.
    void load()
    {
        FOLDER folder;
        ASSERT_TRUE(folder.set_from_path_string(dir.c_str()));
        ASSERT_TRUE(builder.write(folder));
        db.reset(new DATABASE);
        builder.fill(*db);
        db->data_folder = folder;
        db->package = new PACKAGE(folder, "installer.pkg", 0, -1, 1, 1);
        ASSERT_NE(db->package->file, nullptr);
        db->state = INSTALLER_STATE_INSTALLING;
    }

    // Runs frames until the engine is done; the number of frames it took.
    INT_S32 run(INT_S32 limit = 100000)
    {
        INT_S32 frames = 0;
        while (frames < limit)
        {
            engine.monitor(*db, &ui);
            ++frames;
            if (engine.halted ||
                (engine.current_step > 0 && engine.current_step == engine.total_steps + 2))
                break;
        }
        return frames;
    }

    std::string log_text(const std::string& folder = "") const
    {
        return read_text(inst + (folder.empty() ? "" : "/" + folder) + "/install_log.txt");
    }
};

} // namespace

TEST_F(InstallEngineTest, InstallsFilesModesShortcutsAndLog)
{
    builder.add_file(*installation, "bin", "app",
                     std::string("\x7f"
                                 "ELF\0binary",
                                 10));
    PACKAGE_BUILDER::FILE_ENTRY& helper = builder.add_file(*installation, "bin", "helper", "suid");
    helper.switch_user = 1;
    PACKAGE_BUILDER::FILE_ENTRY& doc = builder.add_file(*installation, "", "readme.txt", "");
    doc.src_name = "README";
    doc.dest_name = "";
    builder.add_file(*installation, "share/data", "other-os", "x").platform = "windows";
    PACKAGE_BUILDER::SHORTCUT_ENTRY& desktop =
        builder.add_shortcut(*installation, SHORTCUT_APPLICATION, "App", "app");
    desktop.target_path = "bin";
    builder.add_shortcut(*installation, SHORTCUT_APPLICATION, "App Menu", "app", "Games")
        .target_path = "bin";
    builder.add_shortcut(*installation, SHORTCUT_APPLICATION, "Mac only", "app").platform =
        "macosx";
    builder.customise = [](DATABASE& model) {
        model.log_settings_value = 7;
        std::snprintf(model.log.dest_path_from_inst_loc, DATABASE_TEXT_SZ, "%s", "logs");
    };
    load();
    const std::string home = velk_test::scratch_dir() + "/home";
    mkdir(home.c_str(), 0755);
    mkdir((home + "/Desktop").c_str(), 0755);

    // Set-up, four file steps (one passed over), the shortcuts and the completion.
    EXPECT_EQ(run(), 7);
    EXPECT_EQ(ui.done_calls, 1);
    EXPECT_TRUE(ui.copy_errors.empty());
    EXPECT_EQ(engine.error_count, 0);

    EXPECT_EQ(read_text(inst + "/bin/app"), std::string("\x7f"
                                                        "ELF\0binary",
                                                        10));
    EXPECT_EQ(read_text(inst + "/bin/helper"), "suid");
    EXPECT_EQ(read_text(inst + "/README"), "");
    EXPECT_FALSE(exists(inst + "/share"));
    EXPECT_EQ(mode_of(inst + "/bin/app"), 0755u);
    EXPECT_EQ(mode_of(inst + "/bin/helper") & 04755u, 04755u);
    EXPECT_EQ(mode_of(inst + "/README"), 0755u);

    const std::string desktop_entry = home + "/Desktop/App.desktop";
    const std::string menu_entry = home + "/.local/share/applications/App-Menu.desktop";
    EXPECT_NE(read_text(desktop_entry).find("\nExec=" + inst + "/bin/app\nPath=" + inst + "/bin\n"),
              std::string::npos);
    EXPECT_NE(read_text(menu_entry).find("\nCategories=Game;\n"), std::string::npos);
    EXPECT_FALSE(exists(home + "/Desktop/Mac-only.desktop"));

    std::vector<std::string> expected = {
        "Installed Files",
        "---------------",
        "",
        "Language: English",
        "Settings: 7 0 $ROOT0" + inst,
        "",
        "Installed \"" + inst + "/bin/app\"",
        "Installed \"" + inst + "/bin/helper\"",
        "Set user and group id \"" + inst + "/bin/helper\"",
        "Installed \"" + inst + "/README\"",
        "create_desktop_shortcut( 1, \"app\", \"\", \"App\", \"\", \"\", \"" + inst + "/bin\" );",
        "create_os_menu_shortcut( 1, \"app\", \"\", \"App Menu\", \"Games\", \"\", \"\", \"" +
            inst + "/bin\" );",
        "Installation completed without any errors.",
    };
    EXPECT_EQ(lines_of(log_text("logs")), expected);

    // The shortcut lines of the log are the calls that made the entries: the remove operations
    // with the same arguments delete them.
    FOLDER bin;
    ASSERT_TRUE(bin.set_from_path_string((inst + "/bin").c_str()));
    EXPECT_EQ(remove_desktop_shortcut(1, "app", "", "App", nullptr, "", &bin), 0);
    EXPECT_EQ(remove_os_menu_shortcut(1, "app", "", "App Menu", "Games", nullptr, "", &bin), 0);
    EXPECT_FALSE(exists(desktop_entry));
    EXPECT_FALSE(exists(menu_entry));

    // Progress: the set-up's text, then each file's destination at step × 100 / 5.
    ASSERT_GE(ui.progress.size(), 4u);
    EXPECT_EQ(ui.progress[0], std::make_pair(0, std::string("INSTALLING_STRING")));
    EXPECT_EQ(ui.progress[1], std::make_pair(20, inst + "/bin/app"));
    EXPECT_EQ(ui.progress[3], std::make_pair(60, inst + "/README"));
    EXPECT_EQ(ui.progress.back(), std::make_pair(100, std::string("COMPLETE")));

    // Done: nothing further happens until the state changes; leaving resets the engine.
    engine.monitor(*db, &ui);
    EXPECT_EQ(ui.done_calls, 1);
    db->state = INSTALLER_STATE_README;
    engine.monitor(*db, &ui);
    EXPECT_EQ(engine.current_step, 0);
}

TEST_F(InstallEngineTest, ShortcutsOnlyWhereWantedAndAvailable)
{
    builder.add_shortcut(*installation, SHORTCUT_APPLICATION, "Desk", "app");
    builder.add_shortcut(*installation, SHORTCUT_APPLICATION, "Menu", "app", "Games");
    load();
    db->caps.desktop_menu = 0; // a host without a desktop menu
    db->desktop_shortcut = 0;  // and a user who wants no desktop shortcut
    run();
    const std::string home = velk_test::scratch_dir() + "/home";
    EXPECT_FALSE(exists(home + "/Desktop/Desk.desktop"));
    EXPECT_FALSE(exists(home + "/.local/share/applications/Menu.desktop"));
    EXPECT_EQ(log_text().find("create_"), std::string::npos);
}

TEST_F(InstallEngineTest, ShortcutsThatCannotBeMadeAreCountedAndKeepEarlierOnes)
{
    builder.add_file(*installation, "bin", "app", "program");
    // Targets that this installation does not provide.
    builder.add_shortcut(*installation, SHORTCUT_APPLICATION, "Missing", "gone").target_path =
        "bin";
    builder.add_shortcut(*installation, SHORTCUT_APPLICATION, "Nowhere", "app").target_path =
        "../outside";
    // Where an earlier entry is a planted link, and where a working earlier entry stands.
    builder.add_shortcut(*installation, SHORTCUT_APPLICATION, "Planted", "app", "Games")
        .target_path = "bin";
    builder.add_shortcut(*installation, SHORTCUT_APPLICATION, "Earlier", "gone", "Games")
        .target_path = "bin";
    builder.add_shortcut(*installation, SHORTCUT_APPLICATION, "Made", "app", "Games").target_path =
        "bin";
    const std::string menu = velk_test::scratch_dir() + "/home/.local/share/applications";
    const std::string desktop = std::getenv("XDG_DESKTOP_DIR");
    std::filesystem::create_directories(menu);
    std::filesystem::create_directories(desktop);
    const std::string victim = dir + "/victim";
    ASSERT_TRUE(velk_test::write_file(victim, "keep"));
    ASSERT_EQ(symlink(victim.c_str(), (menu + "/Planted.desktop").c_str()), 0);
    ASSERT_TRUE(velk_test::write_file(menu + "/Earlier.desktop", "[Desktop Entry]\nworking\n"));
    builder.languages[0].strings[DATABASE::LANGUAGE::INSTALL_FAILED] = "%d failed; log: %s";
    builder.languages[0].strings[DATABASE::LANGUAGE::SHORTCUTS_FAILED] =
        "all files, %d shortcuts missing; log: %s";
    builder.languages[0].strings[DATABASE::LANGUAGE::FAILED_MORE] = "%d more";
    load();
    db->caps.desktop_icons = db->caps.desktop_menu = 1;
    db->desktop_shortcut = db->menu_shortcut = 1;
    run();

    EXPECT_EQ(engine.error_count, 4);
    EXPECT_TRUE(engine.ended_with_errors);
    EXPECT_FALSE(exists(desktop + "/Missing.desktop"));
    EXPECT_FALSE(exists(desktop + "/Nowhere.desktop"));
    EXPECT_EQ(read_text(victim), "keep");
    EXPECT_EQ(read_text(menu + "/Earlier.desktop"), "[Desktop Entry]\nworking\n");
    EXPECT_NE(read_text(menu + "/Made.desktop").find(inst + "/bin/app"), std::string::npos);
    const std::string log = log_text();
    for (const std::string& line :
         std::vector<std::string>{"Shortcut \"Missing\" not made (its target was not installed)\n",
                                  "Shortcut \"Nowhere\" not made (its folder is not there)\n",
                                  "Shortcut \"Planted\" not made (a file that is not this "
                                  "installation's stands in its place)\n",
                                  "Kept \"" + menu +
                                      "/Planted.desktop\": not a shortcut of this "
                                      "installation\n",
                                  "Shortcut \"Earlier\" not made (its target was not installed)\n",
                                  "Installation completed with 4 errors.\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << log;
    // The last status says so in proportion: every file is there, four shortcuts are not; the
    // first three are named with their reasons, the fourth counted.
    ASSERT_FALSE(ui.progress.empty());
    EXPECT_EQ(ui.progress.back().second,
              "all files, 4 shortcuts missing; log: " + inst + "/install_log.txt\n" + desktop +
                  "/Missing.desktop: its target was not installed\n" + desktop +
                  "/Nowhere.desktop: its folder is not there\n" + menu +
                  "/Planted.desktop: a file that is not this installation's stands in its "
                  "place\n1 more");
    EXPECT_EQ(std::string(install_failed_title(*db, engine)), "SHORTCUTS_FAILED_TITLE");
}

TEST(FailureTextTest, PlaceholdersAreFilledInOrderWithoutFormatting)
{
    const struct
    {
        const char* message;
        std::vector<std::string> values;
        const char* expected;
    } cases[] = {
        {"%d failed, log %s", {"3", "/x/install_log.txt"}, "3 failed, log /x/install_log.txt"},
        {"%s (%s)", {"%n%s", "Permission denied"}, "%n%s (Permission denied)"},
        {"only %d", {"1", "unused"}, "only 1"},
        {"%s and %s", {"one"}, "one and "},
        {"100% sure %x", {}, "100% sure %x"},
        {nullptr, {"a"}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fill_in_message(c.message, c.values), c.expected) << (c.message ? c.message : "");
    EXPECT_EQ(with_failure_line("Text", "/f", "Reason"), "/f: Reason\n\nText");
    EXPECT_EQ(with_failure_line("Text", "", ""), "Text");
}

TEST_F(InstallEngineTest, OverwriteRulesAndFailedCopyKeepEarlierFiles)
{
    builder.add_file(*installation, "", "missing-only", "new").overwrite = OVERWRITE_IF_MISSING;
    builder.add_file(*installation, "", "newer-kept", "new").overwrite = OVERWRITE_IF_OLDER;
    builder.add_file(*installation, "", "older-replaced", "new").overwrite = OVERWRITE_IF_OLDER;
    builder.add_file(*installation, "", "always", "new");
    PACKAGE_BUILDER::FILE_ENTRY& broken = builder.add_file(*installation, "", "broken", "new");
    broken.packed = false;
    load();
    // The record names data the package does not hold.
    db->installations[0].files[4].packed_name = "no-such-member";
    db->time_stamp = 1000000000;
    ASSERT_EQ(mkdir(inst.c_str(), 0755), 0);
    for (const char* name : {"missing-only", "newer-kept", "older-replaced", "always", "broken"})
        ASSERT_TRUE(velk_test::write_file(inst + "/" + name, "old"));
    struct timespec times[2] = {{2000000000, 0}, {2000000000, 0}};
    utimensat(AT_FDCWD, (inst + "/newer-kept").c_str(), times, 0);
    times[0].tv_sec = times[1].tv_sec = 500000000;
    utimensat(AT_FDCWD, (inst + "/older-replaced").c_str(), times, 0);

    run();
    EXPECT_EQ(read_text(inst + "/missing-only"), "old");
    EXPECT_EQ(read_text(inst + "/newer-kept"), "old");
    EXPECT_EQ(read_text(inst + "/older-replaced"), "new");
    EXPECT_EQ(read_text(inst + "/always"), "new");
    EXPECT_EQ(read_text(inst + "/broken"), "old");
    ASSERT_EQ(ui.copy_errors.size(), 1u);
    EXPECT_EQ(ui.copy_errors[0], inst + "/broken");

    std::vector<std::string> lines = lines_of(log_text());
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[6], "Skipped \"" + inst + "/missing-only\"");
    EXPECT_EQ(lines[7], "Skipped \"" + inst + "/newer-kept\"");
    EXPECT_EQ(lines[8], "Installed \"" + inst + "/older-replaced\"");
    EXPECT_EQ(lines[9], "Installed \"" + inst + "/always\"");
    EXPECT_EQ(lines[10],
              "\"" + inst + "/broken\" failed to unpack (no-such-member): not in the package");
    EXPECT_EQ(lines[11], "Installation completed with 1 errors.");
    // No temporary file is left beside the targets.
    EXPECT_EQ(read_text(inst + "/always"), "new");
    FOLDER folder;
    ASSERT_TRUE(folder.set_from_path_string(inst.c_str()));
    FOLDER_FILE_INFO* list = nullptr;
    INT_S32 count = 0;
    folder.get_dir_list(0, 1, 0, list, count);
    FOLDER::free_list(list);
    EXPECT_EQ(count, 6); // five files and the log
}

TEST_F(InstallEngineTest, HostileNamesWriteNothingOutsideAndForksAreSkipped)
{
    const struct
    {
        const char* path;
        const char* name;
    } hostile[] = {{"../../x", "evil1"},
                   {"$ROOT0/tmp/x", "evil2"},
                   {"/tmp/x", "evil3"},
                   {"a/../../b", "evil4"},
                   {"", "../evil5"},
                   {"", "sub/evil6"},
                   {"", ".."}};
    for (const auto& entry : hostile)
        builder.add_file(*installation, entry.path, entry.name, "bad");
    // Parts too long for a folder entry are refused, not cut to fit.
    const std::string long_part(300, 'n');
    builder.add_file(*installation, "", long_part, "long");
    builder.add_file(*installation, long_part, "x", "long");
    builder.add_file(*installation, "", "App..namedfork/rsrc", "fork");
    builder.add_file(*installation, "ok", "fine", "good");
    load();
    run();

    EXPECT_EQ(engine.error_count, 9);
    EXPECT_EQ(ui.copy_errors.size(), 9u);
    EXPECT_EQ(read_text(inst + "/ok/fine"), "good");
    EXPECT_FALSE(exists(inst + "/" + long_part.substr(0, 255)));
    EXPECT_FALSE(exists(dir + "/x"));
    EXPECT_FALSE(exists(dir + "/b"));
    EXPECT_FALSE(exists(dir + "/evil5"));
    EXPECT_FALSE(exists(inst + "/sub"));
    EXPECT_FALSE(exists(inst + "/App..namedfork"));
    EXPECT_FALSE(exists(velk_test::scratch_dir() + "/x"));
    struct stat info;
    EXPECT_NE(stat("/tmp/x/evil2", &info), 0);
    EXPECT_NE(stat("/tmp/x/evil3", &info), 0);

    std::string log = log_text();
    EXPECT_NE(log.find("Skipped \"" + inst + "/App..namedfork/rsrc\""), std::string::npos);
    EXPECT_NE(log.find("failed to unpack"), std::string::npos);
    EXPECT_NE(log.find("Installation completed with 9 errors."), std::string::npos);
}

TEST_F(InstallEngineTest, EscapedNamesOfTheRecordAreJudgedAsTheFileSystemSeesThem)
{
    // Wide runs of the internal text form that turn into "..", "." or "/" once converted.
    const struct
    {
        const char* path;
        const char* name;
    } escaped[] = {{"..\x01", "evil1"},
                   {"\x01,002E,002E\x01", "evil2"},
                   {"..\x01,002F\x01"
                    "out",
                    "evil3"},
                   {"", "..\x01"},
                   {"", "\x01,002E,002E\x01"},
                   {"", "..\x01,002F\x01"
                        "evil6"},
                   {"", "\x01,002E\x01"}};
    for (const auto& entry : escaped)
        builder.add_file(*installation, entry.path, entry.name, "bad");
    builder.add_file(*installation, "ok", "fine", "good");
    // A shortcut whose target folder would be made outside.
    builder.add_shortcut(*installation, SHORTCUT_APPLICATION, "App", "app").target_path =
        "\x01,002E,002E\x01/made-outside";
    load();
    run();

    // Seven refused files, and the shortcut, which is not made and counts as well.
    EXPECT_EQ(engine.error_count, 8);
    EXPECT_EQ(read_text(inst + "/ok/fine"), "good");
    for (const char* outside : {"/evil1", "/evil2", "/out", "/evil6", "/made-outside"})
        EXPECT_FALSE(exists(dir + outside)) << outside;
    EXPECT_FALSE(exists(velk_test::scratch_dir() + "/evil1"));
    // Nothing but the installation's own entries was made.
    std::vector<std::string> names;
    FOLDER folder;
    ASSERT_TRUE(folder.set_from_path_string(dir.c_str()));
    FOLDER_FILE_INFO* list = nullptr;
    INT_S32 count = 0;
    folder.get_dir_list(1, 1, 0, list, count);
    for (INT_S32 i = 0; i < count; ++i)
        names.push_back(list[i].name);
    FOLDER::free_list(list);
    EXPECT_EQ(names, std::vector<std::string>{"inst"});
}

TEST_F(InstallEngineTest, PlantedLinksSendNothingOutside)
{
    builder.add_file(*installation, "data", "packed", "payload");
    builder.add_file(*installation, "data/deeper", "more", "payload");
    builder.add_file(*installation, "", "top", "top");
    load();
    const std::string outside = dir + "/outside";
    ASSERT_EQ(mkdir(outside.c_str(), 0755), 0);
    ASSERT_TRUE(velk_test::write_file(outside + "/precious.txt", "keep me"));
    ASSERT_EQ(mkdir(inst.c_str(), 0755), 0);
    // The log's name and a subfolder are links to places outside.
    ASSERT_EQ(symlink((outside + "/precious.txt").c_str(), (inst + "/install_log.txt").c_str()), 0);
    ASSERT_EQ(symlink(outside.c_str(), (inst + "/data").c_str()), 0);
    run();

    EXPECT_EQ(read_text(outside + "/precious.txt"), "keep me");
    EXPECT_FALSE(exists(outside + "/packed"));
    EXPECT_FALSE(exists(outside + "/deeper"));
    EXPECT_EQ(read_text(inst + "/top"), "top");
    struct stat info;
    ASSERT_EQ(lstat((inst + "/install_log.txt").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(engine.error_count, 2);
    EXPECT_EQ(ui.copy_errors.size(), 2u);
    const std::string log = log_text();
    EXPECT_NE(log.find("\"" + inst +
                       "/data/packed\" failed to unpack (file-0-0): a folder on the "
                       "way is a symbolic link\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Installed \"" + inst + "/top\""), std::string::npos) << log;
}

// The folder a file goes to is swapped for a link to a place outside again and again while the
// files are written: whatever the moment, nothing lands outside, and every file either is
// installed whole where it belongs or is reported as failed.
TEST_F(InstallEngineTest, AFolderSwappedForALinkDuringTheCopySendsNothingOutside)
{
    const int count = 1000;
    for (int i = 0; i < count; ++i)
        builder.add_file(*installation, "data/deeper", "f" + std::to_string(i),
                         "payload " + std::to_string(i));
    load();
    const std::string outside = dir + "/outside";
    ASSERT_EQ(mkdir(outside.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((outside + "/deeper").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(inst.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((inst + "/data").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((inst + "/data/deeper").c_str(), 0755), 0);
    velk_test::LINK_SWAPPER swapper(inst + "/data", outside);
    if (!swapper.ok)
        GTEST_SKIP() << "this file system cannot exchange two names (renameat2)";
    run();
    swapper.finish();

    EXPECT_GT(swapper.swaps.load(), 0);
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(outside))
        found.push_back(entry.path().string());
    EXPECT_EQ(found, std::vector<std::string>{outside + "/deeper"});
    int installed = 0;
    for (int i = 0; i < count; ++i)
    {
        const std::string name = inst + "/data/deeper/f" + std::to_string(i);
        if (exists(name))
        {
            EXPECT_EQ(read_text(name), "payload " + std::to_string(i));
            ++installed;
        }
    }
    EXPECT_EQ(ui.copy_errors.size(), size_t(count - installed));
}

TEST_F(InstallEngineTest, AnInstallationFolderThatIsALinkIsTheChosenPlace)
{
    builder.add_file(*installation, "sub", "f", "x");
    load();
    const std::string real = dir + "/real";
    ASSERT_EQ(mkdir(real.c_str(), 0755), 0);
    ASSERT_EQ(symlink(real.c_str(), inst.c_str()), 0);
    run();
    EXPECT_EQ(engine.error_count, 0);
    EXPECT_EQ(read_text(real + "/sub/f"), "x");
    EXPECT_NE(read_text(real + "/install_log.txt").find("without any errors"), std::string::npos);
}

TEST_F(InstallEngineTest, AFailedCopyNamesItsReason)
{
    builder.add_file(*installation, "", "big", std::string(256 * 1024, 'b'));
    builder.add_file(*installation, "", "small", "s");
    load();
    ASSERT_EQ(mkdir(inst.c_str(), 0755), 0);
    ASSERT_TRUE(velk_test::write_file(inst + "/big", "earlier"));
    // A file-size limit stands in for a full disk: writes beyond it fail with EFBIG.
    velk_test::FILE_SIZE_LIMIT limit(64 * 1024);
    ASSERT_TRUE(limit.ok);
    run();
    limit.lift();

    EXPECT_EQ(engine.error_count, 1);
    EXPECT_EQ(read_text(inst + "/big"), "earlier");
    EXPECT_EQ(read_text(inst + "/small"), "s");
    const std::string log = log_text();
    EXPECT_NE(log.find("\"" + inst + "/big\" failed to unpack (file-0-0): File too large\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("null"), std::string::npos) << log;
}

TEST_F(InstallEngineTest, StaleTemporaryFilesOfAKilledRunAreRemoved)
{
    builder.add_file(*installation, "", "a", "1");
    builder.add_file(*installation, "bin", "b", "2");
    load();
    ASSERT_EQ(mkdir(inst.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((inst + "/bin").c_str(), 0755), 0);
    const struct
    {
        const char* name;
        bool removed;
    } entries[] = {{".velk-extract-0A1B2C3D.tmp", true},
                   {"bin/.velk-extract-DEADBEEF.part", true},
                   // A user's own files of the same shape without the engine's prefix stay.
                   {"20231201.tmp", false},
                   {"bin/DEADBEEF.part", false},
                   {".velk-extract-0A1B2C3.tmp", false},
                   {".velk-extract-0A1B2C3DX.tmp", false},
                   {"notes.tmp", false},
                   {".velk-extract-0A1B2C3D.tmp.keep", false},
                   {"bin/.velk-extract-0A1B2C3G.part", false},
                   // A log left by a killed run is the record of what it installed.
                   {"install_log-0A1B2C3D.txt", false}};
    for (const auto& entry : entries)
        ASSERT_TRUE(velk_test::write_file(inst + "/" + entry.name, "left"));
    // A temporary name planted as a link goes as a link; its target stays.
    const std::string outside = dir + "/outside.txt";
    ASSERT_TRUE(velk_test::write_file(outside, "keep"));
    ASSERT_EQ(symlink(outside.c_str(), (inst + "/.velk-extract-12345678.tmp").c_str()), 0);
    run();

    for (const auto& entry : entries)
        EXPECT_EQ(exists(inst + "/" + entry.name), !entry.removed) << entry.name;
    EXPECT_FALSE(exists(inst + "/.velk-extract-12345678.tmp"));
    EXPECT_EQ(read_text(outside), "keep");
    EXPECT_EQ(read_text(inst + "/bin/b"), "2");
    // Each removal is logged, and only those.
    std::vector<std::string> removals;
    for (const std::string& line : lines_of(log_text()))
        if (line.compare(0, 8, "Removed ") == 0)
            removals.push_back(line);
    const std::vector<std::string> expected = {
        "Removed stale temporary file \"" + inst + "/.velk-extract-0A1B2C3D.tmp\"",
        "Removed stale temporary file \"" + inst + "/.velk-extract-12345678.tmp\"",
        "Removed stale temporary file \"" + inst + "/bin/.velk-extract-DEADBEEF.part\""};
    std::sort(removals.begin(), removals.end());
    EXPECT_EQ(removals, expected) << log_text();
}

TEST_F(InstallEngineTest, AnInterruptedInstallationSaysSoInItsLog)
{
    builder.add_file(*installation, "", "a", "1");
    builder.add_file(*installation, "../x", "b", "2");
    builder.add_file(*installation, "", "c", "3");
    load();
    for (INT_S32 i = 0; i < 3; ++i)
        engine.monitor(*db, &ui);
    engine.interrupt();
    const std::vector<std::string> lines = lines_of(log_text());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Installation interrupted with 1 errors.");
    EXPECT_EQ(engine.current_step, 0);
    EXPECT_FALSE(exists(inst + "/c"));
}

TEST_F(InstallEngineTest, ErrorCounterStopsAtItsLimit)
{
    for (INT_S32 i = 0; i < 300; ++i)
        builder.add_file(*installation, "../out", "f" + std::to_string(i), "");
    load();
    run();
    EXPECT_EQ(engine.error_count, 255);
    EXPECT_NE(log_text().find("Installation completed with 255 errors."), std::string::npos);
}

TEST_F(InstallEngineTest, TheLatestFileIsShownBeforeEveryPauseALongCopyAndTheEnd)
{
    // The progress goes to the screen at a display's rate; the engine asks for the latest name
    // to be shown before a copy error's question, before a long file's copy and when the copy
    // ends.
    builder.add_file(*installation, "", "one", "1");
    builder.add_file(*installation, "", "broken", "2").packed = false;
    builder.add_file(*installation, "", "big",
                     std::string(INSTALL_ENGINE::LONG_FILE_BYTES + 10, 'b'));
    builder.add_file(*installation, "", "small", "3");
    builder.add_file(*installation, "", "last", "4");
    load();
    db->installations[0].files[1].packed_name = "no-such-member";
    run();
    const std::vector<std::string> expected = {
        "show " + inst + "/broken",
        "copy error " + inst + "/broken",
        "show " + inst + "/big",
        "show " + inst + "/last",
    };
    EXPECT_EQ(ui.events, expected);
    // The bar ends full.
    ASSERT_FALSE(ui.progress.empty());
    EXPECT_EQ(ui.progress.back().first, 100);

    // A halt for a path error shows what was reached first.
    ui.events.clear();
    db->state = INSTALLER_STATE_SELECT_OPTIONS;
    engine.monitor(*db, &ui);
    ASSERT_TRUE(velk_test::write_file(dir + "/plain", "file"));
    std::snprintf(db->install_location, DATABASE_PATH_SZ, "$ROOT0%s/plain/inst", dir.c_str());
    db->state = INSTALLER_STATE_INSTALLING;
    run(10);
    ASSERT_EQ(ui.events.size(), 2u);
    EXPECT_EQ(ui.events[0].compare(0, 5, "show "), 0);
    EXPECT_EQ(ui.events[1], "path error");
}

// Given time, a step copies many small files: up to its limit of files, and never past a copy
// error, whose question must be answered before the next file. The page hears of the progress
// once a step, with the step's last file, and before the question with the failing file.
TEST_F(InstallEngineTest, AStepCopiesManyFilesUpToItsLimitOrACopyError)
{
    const INT_S32 count = INSTALL_ENGINE::MOST_FILES_PER_STEP + 10;
    for (INT_S32 i = 0; i < count; ++i)
        builder.add_file(*installation, i % 2 ? "odd" : "", "f" + std::to_string(i),
                         std::to_string(i));
    builder.add_file(*installation, "", "broken", "x");
    builder.add_file(*installation, "", "after", "y");
    load();
    db->installations[0].files[count].packed_name = "no-such-member";
    // A clock that stands still never ends a step: the limit of files does.
    ui.copy_ms = 60000;
    engine.monitor(*db, &ui); // the set-up
    ui.progress.clear();
    engine.monitor(*db, &ui);
    EXPECT_EQ(engine.current_step, 1 + INSTALL_ENGINE::MOST_FILES_PER_STEP);
    const INT_S32 last = INSTALL_ENGINE::MOST_FILES_PER_STEP - 1;
    ASSERT_EQ(ui.progress.size(), 1u);
    EXPECT_EQ(ui.progress[0].second, inst + (last % 2 ? "/odd" : "") + "/f" + std::to_string(last));
    EXPECT_EQ(read_text(inst + "/odd/f" + std::to_string(last)), std::to_string(last));
    EXPECT_FALSE(exists(inst + "/f" + std::to_string(last + 1)));

    // The next step stops at the broken file, shown before its question; the file after it
    // waits for the next step.
    engine.monitor(*db, &ui);
    const std::vector<std::string> expected = {"show " + inst + "/broken",
                                               "copy error " + inst + "/broken"};
    EXPECT_EQ(ui.events, expected);
    EXPECT_EQ(read_text(inst + "/odd/f" + std::to_string(count - 1)), std::to_string(count - 1));
    EXPECT_FALSE(exists(inst + "/after"));
    engine.monitor(*db, &ui);
    EXPECT_EQ(read_text(inst + "/after"), "y");
    run();
    EXPECT_EQ(engine.error_count, 1);
    const std::string log = log_text();
    EXPECT_NE(log.find("Installed \"" + inst + "/f0\"\nInstalled \"" + inst + "/odd/f1\"\n"),
              std::string::npos);
}

// Installed files get their bits whatever the umask: a file made with them already keeps them,
// one the umask took bits from gets them set.
TEST_F(InstallEngineTest, InstalledFilesGetTheirModeWhateverTheUmask)
{
    for (const char* name : {"a", "b", "c", "d"})
        builder.add_file(*installation, "bin", name, name);
    builder.add_file(*installation, "bin", "s", "s").switch_user = true;
    load();
    for (const mode_t mask : {mode_t(022), mode_t(077), mode_t(0)})
    {
        const mode_t saved = umask(mask);
        db->state = INSTALLER_STATE_SELECT_OPTIONS;
        engine.monitor(*db, &ui);
        db->state = INSTALLER_STATE_INSTALLING;
        run();
        umask(saved);
        for (const char* name : {"a", "b", "c", "d"})
            EXPECT_EQ(mode_of(inst + "/bin/" + name), 0755u) << name << " umask " << mask;
        EXPECT_EQ(mode_of(inst + "/bin/s") & 04777u, 04755u) << "umask " << mask;
    }
}

TEST_F(InstallEngineTest, PathErrorsHaltUntilTheStateChanges)
{
    builder.add_file(*installation, "", "f", "x");
    load();
    // The installation folder would have to be made inside a file.
    ASSERT_TRUE(velk_test::write_file(dir + "/plain", "file"));
    std::snprintf(db->install_location, DATABASE_PATH_SZ, "$ROOT0%s/plain/inst", dir.c_str());
    run(10);
    EXPECT_EQ(ui.path_errors, 1);
    ASSERT_EQ(ui.path_error_failures.size(), 1u);
    EXPECT_EQ(ui.path_error_failures[0], dir + "/plain: Not a directory");
    EXPECT_TRUE(engine.halted);
    run(5);
    EXPECT_EQ(ui.path_errors, 1);

    db->state = INSTALLER_STATE_SELECT_OPTIONS;
    engine.monitor(*db, &ui);
    EXPECT_FALSE(engine.halted);
    EXPECT_EQ(engine.current_step, 0);

    // A log folder that leaves the installation folder is a path error too.
    std::snprintf(db->install_location, DATABASE_PATH_SZ, "$ROOT0%s", inst.c_str());
    std::snprintf(db->log.dest_path_from_inst_loc, DATABASE_TEXT_SZ, "%s", "../logs");
    db->state = INSTALLER_STATE_INSTALLING;
    run(10);
    EXPECT_EQ(ui.path_errors, 2);
    EXPECT_FALSE(exists(dir + "/logs"));
}

TEST_F(InstallEngineTest, WaitsWhileAConfirmationIsOpen)
{
    builder.add_file(*installation, "", "a", "1");
    builder.add_file(*installation, "", "b", "2");
    builder.add_file(*installation, "", "c", "3");
    load();
    engine.monitor(*db, &ui);
    EXPECT_EQ(engine.current_step, 1);
    ui.waiting = true;
    for (INT_S32 i = 0; i < 5; ++i)
        engine.monitor(*db, &ui);
    EXPECT_EQ(engine.current_step, 1);
    ui.waiting = false;
    // Three files, the shortcut step and the completion: five frames after the set-up.
    EXPECT_EQ(run(), 5);
}

TEST_F(InstallEngineTest, SystemPathsNeedTheSuperuser)
{
    builder.add_file(*installation, "", "f", "x");
    installation->allow_system_paths = 1;
    load();
    db->caps.system_folders = 1;
    EXPECT_EQ(can_use_system_paths(*db), is_superuser() != 0);
    db->installations[0].allow_system_paths = 0;
    EXPECT_FALSE(can_use_system_paths(*db));

    // Not allowed: the engine installs into the chosen folder whatever the choice said.
    db->use_system_paths = 1;
    run();
    EXPECT_EQ(db->use_system_paths, 0);
    EXPECT_EQ(ui.path_errors, 0);
    EXPECT_EQ(read_text(inst + "/f"), "x");
}

// The logs a run wrote under their own names, not (yet) as install_log.txt.
std::vector<std::string> temporary_logs(const std::string& folder)
{
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().filename().string().compare(0, 12, "install_log-") == 0)
            found.push_back(entry.path().string());
    return found;
}

// Each line is on disk once its step is done; the new log takes the earlier one's name only
// once it records as many files and shortcuts, so a run killed before that leaves the earlier
// log whole, and its own beside it.
TEST_F(InstallEngineTest, TheLogIsOnDiskAsItGoesAndReplacesTheEarlierOneOnlyWhenAsComplete)
{
    for (const char* name : {"a", "b", "c", "d"})
        builder.add_file(*installation, "", name, name);
    load();
    // No earlier log: the header alone is on disk under the log's name after the set-up.
    engine.monitor(*db, &ui);
    EXPECT_EQ(log_text().compare(0, 16, "Installed Files\n"), 0) << log_text();
    EXPECT_NE(log_text().find("\nSettings: "), std::string::npos);
    EXPECT_TRUE(temporary_logs(inst).empty());
    run();
    const std::string earlier = log_text();
    ASSERT_NE(earlier.find("Installation completed without any errors."), std::string::npos);
    engine.reset();

    // The earlier log records four files: the new one stays under its own name until it does.
    db->state = INSTALLER_STATE_SELECT_OPTIONS;
    engine.monitor(*db, &ui);
    db->state = INSTALLER_STATE_INSTALLING;
    engine.monitor(*db, &ui);
    for (int file = 1; file <= 4; ++file)
    {
        ASSERT_EQ(engine.current_step, file);
        const std::vector<std::string> own = temporary_logs(inst);
        ASSERT_EQ(own.size(), 1u) << file;
        const std::vector<std::string> lines = lines_of(read_text(own[0]));
        ASSERT_EQ(lines.size(), 6u + size_t(file - 1)) << read_text(own[0]);
        EXPECT_EQ(lines[0], "Installed Files");
        if (file > 1)
        {
            EXPECT_EQ(lines.back(), "Installed \"" + inst + "/" + char('a' + file - 2) + "\"");
        }
        EXPECT_EQ(log_text(), earlier) << file;
        engine.monitor(*db, &ui);
    }
    // With the fourth file it records as much: it is the log now, its last line on disk.
    EXPECT_TRUE(temporary_logs(inst).empty());
    EXPECT_EQ(lines_of(log_text()).back(), "Installed \"" + inst + "/d\"");
    run();
    EXPECT_EQ(log_text(), earlier);
}

// A full disk: the log that cannot be written is named on the failure page and in its copy error
// with the system's reason, never left as an empty file; an earlier log stays whole.
TEST_F(InstallEngineTest, ALogThatCannotBeWrittenIsNamedWithTheSystemsReason)
{
    builder.add_file(*installation, "", "f", "x");
    builder.languages[0].strings[DATABASE::LANGUAGE::INSTALL_FAILED] =
        "%d files failed. The log is %s";
    load();
    velk_test::SMALL_DISK disk(inst, "size=256k,mode=0755");
    if (!disk.mounted)
        GTEST_SKIP() << disk.problem;
    for (const bool with_earlier : {true, false})
    {
        SCOPED_TRACE(with_earlier ? "over an earlier log" : "first installation");
        const std::string earlier = "Installed Files\n---------------\n\nLanguage: English\n"
                                    "Settings: 0 0 $ROOT0" +
                                    inst + "\n\nInstalled \"" + inst + "/f\"\n";
        std::remove((inst + "/install_log.txt").c_str());
        std::remove((inst + "/filler").c_str());
        if (with_earlier)
        {
            ASSERT_TRUE(velk_test::write_file(inst + "/install_log.txt", earlier));
        }
        ASSERT_TRUE(disk.fill());
        ui = RECORDING_UI();
        engine.reset();
        db->state = INSTALLER_STATE_INSTALLING;
        run();
        const std::string log = inst + "/install_log.txt";
        const std::string reason = "No space left on device";
        EXPECT_EQ(engine.log_file_text, log + " (not written: " + reason + ")");
        ASSERT_FALSE(ui.copy_errors.empty());
        EXPECT_EQ(ui.copy_errors[0], log);
        EXPECT_EQ(ui.copy_error_failures[0], inst + ": " + reason);
        EXPECT_NE(install_failed_text(*db, engine).find(reason), std::string::npos);
        EXPECT_TRUE(engine.ended_with_errors);
        if (with_earlier)
            EXPECT_EQ(read_text(log), earlier);
        else
            EXPECT_FALSE(exists(log)) << "an empty log was left";
        EXPECT_TRUE(temporary_logs(inst).empty());
        db->state = INSTALLER_STATE_SELECT_OPTIONS;
        engine.monitor(*db, &ui);
    }
}

// install_log.txt is outside data: a pipe, a device or a link to /dev/zero planted there is
// neither waited on nor read for ever, by the patch check or by the installation that replaces
// it (the replacement is not written through either).
TEST_F(InstallEngineTest, APlantedLogIsNeitherWaitedOnNorReadForEver)
{
    builder.add_file(*installation, "", "f", "x");
    builder.customise = [](DATABASE& model) { model.patch.do_check = 1; };
    load();
    ASSERT_EQ(mkdir(inst.c_str(), 0755), 0);
    const std::string log = inst + "/install_log.txt";
    // A hang ends the program rather than the test's time.
    alarm(60);
    for (const char* kind : {"pipe", "device", "link to /dev/zero"})
    {
        SCOPED_TRACE(kind);
        std::remove(log.c_str());
        if (std::strcmp(kind, "pipe") == 0)
            ASSERT_EQ(mkfifo(log.c_str(), 0666), 0);
        else if (std::strcmp(kind, "device") == 0)
        {
            if (mknod(log.c_str(), S_IFCHR | 0666, makedev(1, 5)) != 0)
            {
                std::printf("note: a device cannot be made here (%s); that case is not run\n",
                            std::strerror(errno));
                continue;
            }
        }
        else
            ASSERT_EQ(symlink("/dev/zero", log.c_str()), 0);
        EXPECT_FALSE(db->check_for_log());
        engine.reset();
        db->state = INSTALLER_STATE_INSTALLING;
        run();
        EXPECT_EQ(engine.error_count, 0);
        struct stat info;
        ASSERT_EQ(lstat(log.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_NE(read_text(log).find("Installation completed without any errors."),
                  std::string::npos);
        db->state = INSTALLER_STATE_SELECT_OPTIONS;
        engine.monitor(*db, &ui);
    }
    alarm(0);
}

TEST_F(InstallEngineTest, CheckForLogComparesTheEarlierLocation)
{
    builder.add_file(*installation, "", "f", "x");
    builder.customise = [](DATABASE& model) {
        std::snprintf(model.log.dest_path_from_inst_loc, DATABASE_TEXT_SZ, "%s", "logs");
        std::snprintf(model.patch.dest_path_from_inst_loc, DATABASE_TEXT_SZ, "%s", "logs");
        model.patch.do_check = 1;
    };
    load();
    EXPECT_FALSE(db->check_for_log()); // nothing installed yet
    EXPECT_FALSE(exists(inst));        // and the check made no folder
    run();
    engine.reset();
    EXPECT_TRUE(db->check_for_log());

    // The same folder by another path still matches; another folder does not.
    std::snprintf(db->install_location, DATABASE_PATH_SZ, "$ROOT0%s/../inst", inst.c_str());
    EXPECT_TRUE(db->check_for_log());
    ASSERT_EQ(mkdir((dir + "/elsewhere").c_str(), 0755), 0);
    std::snprintf(db->install_location, DATABASE_PATH_SZ, "$ROOT0%s/elsewhere", dir.c_str());
    EXPECT_FALSE(db->check_for_log());

    // A log without its settings line does not count.
    ASSERT_TRUE(velk_test::write_file(inst + "/logs/install_log.txt", "Installed Files\n"));
    std::snprintf(db->install_location, DATABASE_PATH_SZ, "$ROOT0%s", inst.c_str());
    EXPECT_FALSE(db->check_for_log());

    // Nor does one whose location starts from a root the library does not know: that is a
    // location elsewhere, not a fault that ends the program.
    ASSERT_TRUE(velk_test::write_file(inst + "/logs/install_log.txt",
                                      "Installed Files\nSettings: 0 0 $NOSUCHROOT/inst\n"));
    EXPECT_FALSE(db->check_for_log());
}

TEST_F(InstallEngineTest, UnknownRootsInOutsideTextFailSoftly)
{
    builder.add_file(*installation, "", "f", "x");
    builder.customise = [](DATABASE& model) { model.patch.do_check = 1; };
    load();
    run();
    ASSERT_TRUE(db->check_for_log());

    // An earlier log naming a root nobody knows: not the same installation.
    for (const char* unknown : {"$BOGUS/demo", "$HEREZ", "$HEREZ/x"})
    {
        ASSERT_TRUE(velk_test::write_file(inst + "/install_log.txt",
                                          std::string("Settings: 0 0 ") + unknown + "\n"));
        EXPECT_FALSE(db->check_for_log()) << unknown;
    }
    // An installation location naming one: the path error, and the program goes on.
    for (const char* unknown : {"$BOGUS/demo", "$HEREZ"})
    {
        engine.reset();
        std::snprintf(db->install_location, DATABASE_PATH_SZ, "%s", unknown);
        EXPECT_FALSE(db->check_for_log()) << unknown;
        const INT_S32 before = ui.path_errors;
        run(10);
        EXPECT_EQ(ui.path_errors, before + 1) << unknown;
        EXPECT_TRUE(engine.halted);
    }
}

// An installation over an earlier one that is stopped before its shortcuts has replaced the
// earlier log: the earlier shortcuts with files left go into the new log, so that the next run,
// a process of its own, still removes them.
// A web link whose address changed between versions: the earlier file, byte for byte what the
// earlier log's line wrote, is replaced by the new one; a file of the user's under another
// link's name stays, and that shortcut is not made.
TEST_F(InstallEngineTest, AWebLinkOfAnEarlierVersionIsReplacedOnlyAsTheInstallerWroteIt)
{
    builder.add_shortcut(*installation, SHORTCUT_WEBLINK, "Site", "https://new.example/");
    builder.add_shortcut(*installation, SHORTCUT_WEBLINK, "Forum", "https://forum.example/");
    const std::string desktop = std::getenv("XDG_DESKTOP_DIR");
    std::error_code error;
    std::filesystem::create_directories(desktop, error);
    std::filesystem::create_directories(inst, error);
    for (const char* name : {"Site.url", "Forum.url"})
        std::filesystem::remove(desktop + "/" + name, error);
    ASSERT_TRUE(velk_test::write_file(desktop + "/Site.url",
                                      "[InternetShortcut]\nURL=https://old.example/\n"));
    const std::string users = "[InternetShortcut]\nURL=https://old.example/\n# mine\n";
    ASSERT_TRUE(velk_test::write_file(desktop + "/Forum.url", users));
    ASSERT_TRUE(velk_test::write_file(
        inst + "/install_log.txt",
        "Installed Files\n---------------\n\nLanguage: English\n"
        "create_desktop_shortcut( 2, \"https://old.example/\", \"\", \"Site\", \"\", \"\", \"\" "
        ");\n"
        "create_desktop_shortcut( 2, \"https://old.example/\", \"\", \"Forum\", \"\", \"\", "
        "\"\" );\nInstallation completed without any errors.\n"));
    load();
    db->caps.desktop_icons = 1;
    db->desktop_shortcut = 1;
    run();
    EXPECT_EQ(read_text(desktop + "/Site.url"), "[InternetShortcut]\nURL=https://new.example/\n");
    EXPECT_EQ(read_text(desktop + "/Forum.url"), users);
    EXPECT_EQ(engine.error_count, 1);
    EXPECT_EQ(engine.failed_shortcuts, 1);
    const std::string log = log_text();
    EXPECT_NE(log.find("Removed earlier shortcut \"" + desktop + "/Site.url\"\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Kept \"" + desktop + "/Forum.url\": not a shortcut of this installation\n"),
              std::string::npos)
        << log;
    std::filesystem::remove(desktop + "/Site.url", error);
    std::filesystem::remove(desktop + "/Forum.url", error);
}

TEST_F(InstallEngineTest, AStoppedInstallationLeavesTheEarlierShortcutsToTheNextRun)
{
    builder.add_file(*installation, "bin", "app", "program");
    builder.add_file(*installation, "bin", "more", "x");
    builder.add_shortcut(*installation, SHORTCUT_APPLICATION, "App", "app").target_path = "bin";
    const std::string desktop = std::getenv("XDG_DESKTOP_DIR");
    std::error_code error;
    std::filesystem::create_directories(desktop, error);
    std::filesystem::create_directories(inst + "/bin", error);
    ASSERT_TRUE(velk_test::write_file(inst + "/bin/app", "old program"));
    const std::string earlier_line =
        "create_desktop_shortcut( 1, \"app\", \"\", \"Old App\", \"\", \"\", \"" + inst +
        "/bin\" );\n";
    ASSERT_TRUE(velk_test::write_file(inst + "/install_log.txt",
                                      "Installed Files\n---------------\n\nLanguage: English\n" +
                                          earlier_line +
                                          "Installation completed without any errors.\n"));
    ASSERT_EQ(symlink((inst + "/bin/app").c_str(), (desktop + "/Old App").c_str()), 0);
    load();

    // The set-up and one file, then the run is stopped.
    engine.monitor(*db, &ui);
    engine.monitor(*db, &ui);
    ASSERT_EQ(engine.current_step, 2);
    engine.interrupt();
    EXPECT_TRUE(exists(desktop + "/Old App"));
    EXPECT_NE(log_text().find("\nEarlier " + earlier_line), std::string::npos) << log_text();

    INSTALL_ENGINE next;
    for (int i = 0; i < 20 && !(next.current_step > 0 && next.current_step == next.total_steps + 2);
         ++i)
        next.monitor(*db, &ui);
    EXPECT_EQ(next.error_count, 0);
    EXPECT_FALSE(exists(desktop + "/Old App"));
    EXPECT_TRUE(exists(desktop + "/App.desktop"));
    EXPECT_NE(log_text().find("Removed earlier shortcut \"" + desktop + "/Old App\"\n"),
              std::string::npos)
        << log_text();
    next.reset();
}

TEST(InstallLogTest, SettingsLineParsing)
{
    INSTALL_LOG_SETTINGS settings;
    ASSERT_TRUE(INSTALL_LOG::parse_settings("-3 1 $USERAPP/with blanks", settings));
    EXPECT_EQ(settings.settings_value, -3);
    EXPECT_EQ(settings.use_system_paths, 1);
    EXPECT_STREQ(settings.install_location, "$USERAPP/with blanks");
    EXPECT_FALSE(INSTALL_LOG::parse_settings("x 1 loc", settings));

    // A location longer than 1024 characters is read up to 1024.
    std::string long_location(2000, 'a');
    ASSERT_TRUE(INSTALL_LOG::parse_settings(("0 0 " + long_location).c_str(), settings));
    EXPECT_EQ(std::string(settings.install_location), long_location.substr(0, 1024));
    // ... and cut before a wide character that would not fit whole.
    std::string wide = std::string(1020, 'a') + "\x01,20AC,20AC\x01";
    ASSERT_TRUE(INSTALL_LOG::parse_settings(("0 0 " + wide).c_str(), settings));
    EXPECT_EQ(std::string(settings.install_location), std::string(1020, 'a'));
}

// The shortcut lines come back as the arguments that were written, whatever the names hold;
// "null" for a folder (older logs) is none, and other lines are no shortcuts.
// A logged location is text from a file: resolving it makes no folder, neither the per-user or
// system root it names nor a temporary folder.
TEST(InstallLogTest, ALoggedLocationMakesNoFolder)
{
    const std::string dir = velk_test::make_scratch_subdir("logged_location");
    FOLDER base;
    ASSERT_TRUE(base.set_from_path_string(dir.c_str()));
    // The roots as the installation check names them: after the product.
    FOLDER::set_alt_base_path(base, "logged-location-product");
    const char* const roots[] = {"$USERAPP", "$USERDATA", "$USERPREFS", "$USERSAVES",
                                 "$SYSAPP",  "$SYSDATA",  "$SYSPREFS"};
    for (const char* root : roots)
    {
        FOLDER probe;
        EXPECT_FALSE(probe.set(root, 0, nullptr, 0, 1)) << root << " is there before the test";
        INSTALL_LOG_SETTINGS settings;
        EXPECT_TRUE(
            INSTALL_LOG::parse_settings((std::string("0 0 ") + root + "/x").c_str(), settings));
        FOLDER logged;
        EXPECT_FALSE(INSTALL_LOG::set_location_folder(settings, base, logged)) << root;
        EXPECT_FALSE(probe.set(root, 0, nullptr, 0, 1)) << root << " was made";
    }
    INSTALL_LOG_SETTINGS temp;
    ASSERT_TRUE(INSTALL_LOG::parse_settings("0 0 $TEMP/x", temp));
    FOLDER logged;
    EXPECT_FALSE(INSTALL_LOG::set_location_folder(temp, base, logged));
    // A location that is there is found.
    INSTALL_LOG_SETTINGS there;
    ASSERT_TRUE(INSTALL_LOG::parse_settings(("0 0 $ROOT0" + dir).c_str(), there));
    EXPECT_TRUE(INSTALL_LOG::set_location_folder(there, base, logged));
    EXPECT_TRUE(logged == base);
    FOLDER::clear_alt_base_path();
}

TEST(InstallLogTest, ShortcutLinesReadBackAsTheirArguments)
{
    const std::string dir = velk_test::make_scratch_subdir("log-shortcuts");
    FOLDER folder;
    ASSERT_TRUE(folder.set_from_path_string(dir.c_str()));
    {
        INSTALL_LOG log;
        ASSERT_TRUE(log.create(folder));
        log.write_header("English", 0, 0, "$USERDATA", "");
        log.desktop_shortcut(1, "run", "terminal", "My \"Demo\"\n", "/p/share", "i.png", "/p/bin");
        log.menu_shortcut(3, "a\\b.txt", "", "Read", "Games", nullptr, "", "/p/doc");
        log.summary(0);
    }
    std::string text;
    ASSERT_TRUE(velk_test::read_file(dir + "/install_log.txt", text));
    ASSERT_TRUE(velk_test::write_file(
        dir + "/install_log.txt",
        text + "create_desktop_shortcut( 3, \"m.txt\", \"\", \"Old\", \"null\", \"\", \"null\" );\n"
               "create_desktop_shortcut( 1, \"cut\", \"\"\n"));
    std::vector<INSTALL_LOG_SHORTCUT> shortcuts;
    ASSERT_TRUE(INSTALL_LOG::read_shortcuts(folder, shortcuts));
    // Each record as "menu type | target | extra text | name | group | extra folder | extra file
    // | target folder".
    std::vector<std::string> records;
    for (const INSTALL_LOG_SHORTCUT& r : shortcuts)
        records.push_back(std::to_string(r.menu) + " " + std::to_string(r.type) + "|" + r.target +
                          "|" + r.extra_text + "|" + r.name + "|" + r.menu_group + "|" +
                          r.extra_folder + "|" + r.extra_filename + "|" + r.target_folder);
    const std::vector<std::string> expected = {
        "0 1|run|terminal|My \"Demo\"\n||/p/share|i.png|/p/bin",
        "1 3|a\\b.txt||Read|Games|||/p/doc",
        "0 3|m.txt||Old||||",
    };
    EXPECT_EQ(records, expected);
    remove((dir + "/install_log.txt").c_str());
    EXPECT_FALSE(INSTALL_LOG::read_shortcuts(folder, shortcuts));
}

// Whatever a text holds, it stays on its line, and the settings location comes back whole.
TEST(InstallLogTest, TextsAreEscapedOntoOneLine)
{
    const struct
    {
        const char* text;
        const char* escaped;
    } cases[] = {
        {"plain /path", "plain /path"},
        {"a\tb\nc\rd", "a\\tb\\nc\\rd"},
        {"back\\slash \"quoted\"", "back\\\\slash \\\"quoted\\\""},
        {"bell\x07 del\x7f nel\x85", "bell\\x07 del\\x7F nel\\x85"},
        {"caf\xe9 \x01,65E5\x01", "caf\xe9 \x01,65E5\x01"}, // printable characters stay
        {"\x01,000A\x01"
         "Settings: 1 1 /",
         "\\nSettings: 1 1 /"}, // a line feed as a wide run
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(INSTALL_LOG::escape(c.text), c.escaped) << c.text;
        if (c.text[0] != '\x01')
        {
            EXPECT_EQ(INSTALL_LOG::unescape(c.escaped), c.text) << c.text;
        }
    }
    // A location written before texts were escaped keeps a backslash that starts no escape.
    EXPECT_EQ(INSTALL_LOG::unescape("C:\\dir\\x1"), "C:\\dir\\x1");

    INSTALL_LOG_SETTINGS settings;
    const std::string location = "$ROOT0/odd\nname\\with\ttabs";
    ASSERT_TRUE(INSTALL_LOG::parse_settings(
        ("0 0 " + INSTALL_LOG::escape(location.c_str())).c_str(), settings));
    EXPECT_EQ(std::string(settings.install_location), location);
}

TEST(PlatformFilterTest, NamesVersionsAndFilters)
{
    std::unique_ptr<DATABASE> db(new DATABASE);
    db->caps.os_type = 1; // linux
    const struct
    {
        const char* platform;
        INT_S32 os_version;
        bool expected;
    } running[] = {
        {"", 0x101, true},          {"linux", 0x101, true},          {"linux_i86", 0x101, true},
        {"Linux", 0x101, false},    {"windows", 0x101, false},       {"lsb", 0x101, true},
        {"LSB", 0x101, true},       {"msb", 0x101, false},           {"linux:10.4", 0x101, false},
        {"linux:unknown", 0, true}, {"linux:unknown", 0x101, false}, {":linux", 0x101, false},
    };
    for (const auto& entry : running)
    {
        VELK_STRING platform(entry.platform);
        db->caps.os_version = entry.os_version;
        EXPECT_EQ(db->does_platform_match_filter(platform, nullptr) != 0, entry.expected)
            << entry.platform;
    }
    // The version lists as a Mac OS X host would see them.
    db->caps.os_type = 17;
    const struct
    {
        const char* platform;
        INT_S32 os_version;
        bool expected;
    } mac[] = {{"macosx:10.3,10.4", 0x1104, true},
               {"macosx:10.3,10.4", 0x1105, false},
               {"macosx:10", 0x1105, true},
               {"macosx:unknown", 0x1106, true}};
    for (const auto& entry : mac)
    {
        VELK_STRING platform(entry.platform);
        db->caps.os_version = entry.os_version;
        EXPECT_EQ(db->does_platform_match_filter(platform, nullptr) != 0, entry.expected)
            << entry.platform;
    }

    const struct
    {
        const char* platform;
        INT_U8 filter;
        bool expected;
    } filtered[] = {{"lsb", 133, true},   {"lsb", 134, false}, {"msb", 17, true},
                    {"msb", 1, false},    {"win32", 33, true}, {"linux:1.0", 1, true},
                    {"linux", 17, false}, {"", 99, true}};
    for (const auto& entry : filtered)
    {
        VELK_STRING platform(entry.platform);
        INT_U8 filter = entry.filter;
        EXPECT_EQ(db->does_platform_match_filter(platform, &filter) != 0, entry.expected)
            << entry.platform;
    }
}

TEST_F(InstallEngineTest, WizardConfirmationsCarryTheirActions)
{
    load();
    ASSERT_TRUE(is_window_open(0) || open_window("engine", 640, 480, 0, 0));
    db->state = INSTALLER_STATE_INSTALLING;
    db->current_installation = 0;
    WIZARD_ENGINE_UI wizard(*db, nullptr);
    EXPECT_FALSE(wizard.is_waiting());
    const intptr_t previous = db->get_prev_state();

    wizard.show_copy_error("/inst/%s%n", "/inst", "Permission denied");
    WM_SCREEN_OBJECT* top = WM_SCREEN_OBJECT::get_active_modal_object(WM_OBJECT_TYPE_CONFIRM);
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(wizard.is_waiting());
    WM_CONFIRM* copy = static_cast<WM_CONFIRM*>(top);
    ASSERT_NE(copy->button1, nullptr);
    ASSERT_NE(copy->button2, nullptr);
    EXPECT_EQ(reinterpret_cast<intptr_t>(copy->button1->user_data), INSTALL_ACTION_GO_ON);
    EXPECT_EQ(reinterpret_cast<intptr_t>(copy->button2->user_data), INSTALL_ACTION_GO_TO_STATE);
    EXPECT_EQ(reinterpret_cast<intptr_t>(copy->button2->user_data2), previous);
    ASSERT_NE(copy->text_win, nullptr);
    ASSERT_GE(copy->text_win->data_count, 1);
    // The folder and the system's reason come first, on a line of their own.
    ASSERT_GE(copy->text_win->data_count, 3);
    EXPECT_STREQ(copy->text_win->data_lines[0].text, "/inst: Permission denied");
    EXPECT_STREQ(copy->text_win->data_lines[copy->text_win->data_count - 1].text,
                 "Unable to copy /inst/%s%n");
    pm.close_modal_dialogs(1);
    pm.current_area->manager.remove_modal_object(copy, 1, 0);

    wizard.show_path_error("/inst/a", "Read-only file system");
    WM_CONFIRM* path =
        static_cast<WM_CONFIRM*>(WM_SCREEN_OBJECT::get_active_modal_object(WM_OBJECT_TYPE_CONFIRM));
    ASSERT_NE(path, nullptr);
    ASSERT_NE(path->button1, nullptr);
    EXPECT_EQ(path->button2, nullptr);
    EXPECT_EQ(reinterpret_cast<intptr_t>(path->button1->user_data), INSTALL_ACTION_GO_TO_STATE);
    EXPECT_EQ(reinterpret_cast<intptr_t>(path->button1->user_data2), previous);
    ASSERT_NE(path->text_win, nullptr);
    ASSERT_GE(path->text_win->data_count, 1);
    EXPECT_STREQ(path->text_win->data_lines[0].text, "/inst/a: Read-only file system");
    pm.current_area->manager.remove_modal_object(path, 1, 0);
    EXPECT_FALSE(wizard.is_waiting());
}

TEST(CopyErrorTest, MessageTakesThePathWithoutFormatting)
{
    EXPECT_EQ(fill_in_copy_error("Cannot copy %s (%d%n)", "/inst/%s%n"),
              "Cannot copy /inst/%s%n (%d%n)");
    EXPECT_EQ(fill_in_copy_error("No placeholder", "/x"), "No placeholder");
    EXPECT_EQ(fill_in_copy_error(nullptr, "/x"), "");
}

TEST(ContainedPathTest, RelativePathsAndNames)
{
    EXPECT_TRUE(is_contained_relative_path(""));
    EXPECT_TRUE(is_contained_relative_path("bin/tools"));
    EXPECT_TRUE(is_contained_relative_path("a..b/c"));
    EXPECT_FALSE(is_contained_relative_path(".."));
    EXPECT_FALSE(is_contained_relative_path("a/../b"));
    EXPECT_FALSE(is_contained_relative_path("a//.."));
    EXPECT_FALSE(is_contained_relative_path("$ROOT0/tmp"));
    EXPECT_FALSE(is_contained_relative_path("/etc"));
    EXPECT_FALSE(is_contained_relative_path("..\x01/evil"));
}
