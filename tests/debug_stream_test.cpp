// DEBUG_STREAM: configuration files, log files with header, truncation and rolling, outputs,
// the registry, and log names that must stay inside the debug folder.
#include "debug_stream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "config_file.h"
#include "folder.h"
#include "os_services.h"
#include "test_env.h"
#include "velk_error.h"

namespace {

using velk_test::read_file;
using velk_test::write_file;

// Each test resolves $USERPREFS/debug, making it if needed, and keeps its platform path in dir, so
// configs and logs can be written and read directly on disk beside the channel under test. Nothing
// here deletes those files afterwards, which is why the tests use channel names of their own.
class DebugStreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Popup text then arrives on stderr, where ConsoleAndPopupOutputs captures it.
        set_popups_to_console(1);
        FOLDER folder;
        ASSERT_TRUE(folder.set("$USERPREFS/debug", 1, nullptr, 1));
        dir = folder.get_location();
    }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    // The marker keeps a log that was never made apart from one that is empty when a comparison
    // fails.
    std::string contents(const std::string& name) const
    {
        std::string text;
        if (!read_file(path(name), text))
            return "<missing>";
        return text;
    }
    // Has to run before the channel is constructed with 1 as its third argument, because the
    // constructor does the loading.
    void config(const std::string& channel, const std::string& text)
    {
        ASSERT_TRUE(write_file(path(channel + "_release.cfg"), text));
    }
    std::string dir;
};

TEST_F(DebugStreamTest, LoadingStartsFromNothing)
{
    // Asking for a load discards the flags passed in even when there is no config file: they end
    // at 0, and the name and rolling limit take their defaults. With 0 as the third argument, as
    // in the next channel, the passed flags stand.
    DEBUG_STREAM none("No Config Channel", DEBUG_WRITE_TO_CONSOLE, 1);
    EXPECT_EQ(none.flags, 0);
    EXPECT_STREQ(none.filename, "No Config Channel.txt");
    EXPECT_EQ(none.rolling_limit, 100);
    DEBUG_STREAM kept("Unloaded Channel", DEBUG_WRITE_TO_CONSOLE, 0);
    EXPECT_EQ(kept.flags, DEBUG_WRITE_TO_CONSOLE);

    // The disabled key wins over both output keys, so the flags end at 0, while the file name is
    // still taken.
    config("Disabled Channel",
           "filename\nother.txt\ndisabled\n1\nwrite_to_console\n1\nwrite_to_file\n1\n");
    DEBUG_STREAM disabled("Disabled Channel", 0, 1);
    EXPECT_EQ(disabled.flags, 0);
    EXPECT_STREQ(disabled.filename, "other.txt");

    config("Busy Channel",
           "write_to_console\n1\nwrite_to_file\n256\nkeep_file_open\n1\ntrigger_breakpoint\n1\n"
           "file_rolling_backup\n1\nfile_rolling_limit\n3\n");
    DEBUG_STREAM busy("Busy Channel", 0, 1);
    // 256 has no bit in its low byte; the breakpoint key is never loaded.
    EXPECT_EQ(busy.flags,
              DEBUG_WRITE_TO_CONSOLE | DEBUG_KEEP_FILE_OPEN | DEBUG_FILE_ROLLING_BACKUP);
    EXPECT_EQ(busy.rolling_limit, 3);
}

TEST_F(DebugStreamTest, LogNameCannotLeaveTheDebugFolder)
{
    // A climb, an absolute path, a subfolder, the parent itself and no name at all. Each one has
    // to give way to the name derived from the channel.
    const char* unsafe[] = {"../escape.txt", "/tmp/escape.txt", "sub/escape.txt", "..", ""};
    for (const char* name : unsafe)
    {
        config("Unsafe Channel", std::string("filename\n") + name + "\nwrite_to_file\n1\n");
        DEBUG_STREAM channel("Unsafe Channel", 0, 1);
        EXPECT_STREQ(channel.filename, "Unsafe Channel.txt") << name;
    }
    // A "/" in a channel name does not make a path either.
    DEBUG_STREAM slashed("a/../../b", 0, 0);
    // Only the slashes are replaced, each by one underscore. The dots may stay because without a
    // separator they are ordinary characters of one name.
    EXPECT_STREQ(slashed.filename, "a_.._.._b.txt");
    slashed.flags = DEBUG_WRITE_TO_FILE;
    slashed.write_to_stream(nullptr, 0, "inside", 0);
    EXPECT_EQ(contents("a_.._.._b.txt"), "inside");
}

TEST_F(DebugStreamTest, LogIsNotOpenedThroughASymbolicLink)
{
    std::string outside = velk_test::make_scratch_subdir("outside") + "/target.txt";
    ASSERT_TRUE(write_file(outside, "precious\n"));
    // The link stands at exactly the name the channel will open.
    ASSERT_EQ(symlink(outside.c_str(), path("Linked Channel.txt").c_str()), 0);
    DEBUG_STREAM channel("Linked Channel", 0, 0);
    // Truncation is tried as well because a truncating open through the link would empty the
    // target even if no message followed. The casts give both elements one type, which a braced
    // list in a range-for needs.
    for (INT_U16 truncate : {INT_U16(0), INT_U16(DEBUG_TRUNCATE_FILE_ON_FIRST_WRITE)})
    {
        channel.flags = DEBUG_WRITE_TO_FILE | truncate;
        channel.write_to_stream(nullptr, 0, "overwrite", 1);
    }
    std::string text;
    ASSERT_TRUE(read_file(outside, text));
    EXPECT_EQ(text, "precious\n");
}

TEST_F(DebugStreamTest, FileOutputWithHeaderAndPrefixes)
{
    // This text must be gone afterwards: the header is expected at offset 0.
    ASSERT_TRUE(write_file(path("Header Channel.txt"), "old run\n"));
    DEBUG_STREAM channel("Header Channel", 0, 0);
    channel.flags = DEBUG_WRITE_TO_FILE | DEBUG_TRUNCATE_FILE_ON_FIRST_WRITE |
                    DEBUG_WRITE_FILE_HEADER | DEBUG_WRITE_STREAM_NAME | DEBUG_WRITE_CODE_LOCATION;
    channel.write_to_stream("src/a.cpp", 12, "first", 1);
    // A null file name drops the location prefix although its flag is set and a line number is
    // passed. The run between the \x01 markers names U+03B1, which reaches the file as the UTF-8
    // bytes CE B1.
    channel.write_to_stream(nullptr, 13, "second \x01,03B1\x01", 1);
    std::string text = contents("Header Channel.txt");
    const std::string head =
        "======================================\n> Debug stream: Header Channel\n> Written: ";
    ASSERT_EQ(text.compare(0, head.size(), head), 0) << text;
    // The header ends with an empty line, so the messages start two characters after its first
    // newline. Without that line npos + 2 would wrap to 1 and the comparison below would fail.
    size_t body = text.find("\n\n") + 2;
    EXPECT_EQ(text.substr(body),
              "<Header Channel>: (src/a.cpp,12) first\n<Header Channel>: second \xCE\xB1\n");
    EXPECT_EQ(channel.first_write, 0);
    EXPECT_EQ(channel.write_count, 2);
    // Only the first message of a run truncates and writes the header.
    {
        DEBUG_STREAM again("Header Channel", 0, 0);
        again.flags = DEBUG_WRITE_TO_FILE | DEBUG_KEEP_FILE_OPEN;
        again.write_to_stream(nullptr, 0, "third", 0);
        again.printf("-%d", 4);
        EXPECT_NE(again.file, nullptr); // kept open until the channel goes
    }
    // Cutting at the old length shows that the second channel, which has no truncate flag,
    // appended. Neither call asked for a line end, so "third" and "-4" join up.
    EXPECT_EQ(contents("Header Channel.txt").substr(text.size()), "third-4");
}

TEST_F(DebugStreamTest, RollingMovesTheLogToItsBackup)
{
    // The old backup must be replaced as a whole, not extended.
    ASSERT_TRUE(write_file(path("Rolling Channel.txt.bak"), "stale\n"));
    config("Rolling Channel", "write_to_file\n1\nfile_rolling_backup\n1\nfile_rolling_limit\n3\n");
    DEBUG_STREAM channel("Rolling Channel", 0, 1);
    // With a limit of 3, m1 to m3 fill the log. On m4 the full log becomes the .bak file and a new
    // log starts, so the count is 1 again.
    for (const char* m : {"m1", "m2", "m3", "m4"})
        channel.write_to_stream(nullptr, 0, m, 1);
    EXPECT_EQ(contents("Rolling Channel.txt.bak"), "m1\nm2\nm3\n");
    EXPECT_EQ(contents("Rolling Channel.txt"), "m4\n");
    EXPECT_EQ(channel.write_count, 1);
}

TEST_F(DebugStreamTest, ConsoleAndPopupOutputs)
{
    DEBUG_STREAM channel("Output Channel", 0, 0);
    channel.flags = DEBUG_WRITE_TO_CONSOLE | DEBUG_WRITE_TO_POPUP_DIALOG | DEBUG_WRITE_STREAM_NAME |
                    DEBUG_WRITE_CODE_LOCATION;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    channel.write_to_stream("f.cpp", 3, "hello", 1);
    channel.printf("plain %s", "text");
    // Pushes text still held by stdio down to the descriptor that the capture has redirected.
    std::fflush(stdout);
    std::string out = ::testing::internal::GetCapturedStdout();
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "<Output Channel>: (f.cpp,3) hello\n<Output Channel>: plain text");
    // The popup is titled with the channel and shows the text without the name prefix.
    EXPECT_NE(err.find("Output Channel"), std::string::npos) << err;
    EXPECT_NE(err.find("(f.cpp,3) hello"), std::string::npos) << err;
    EXPECT_EQ(err.find("<Output Channel>"), std::string::npos) << err;
}

TEST_F(DebugStreamTest, RegistryKeepsSetUpOrder)
{
    // Global channels such as the platform one are registered already, so positions are checked
    // relative to this count.
    INT_S16 before = DEBUG_STREAM::streams_sz;
    ASSERT_EQ(DEBUG_STREAM::find_stream("VELK Platform"), &platform_debug_stream);
    ASSERT_EQ(DEBUG_STREAM::find_stream("VELK Modules"), &modules_debug_stream);
    auto* a = new DEBUG_STREAM("Registry A", 0, 0);
    auto* unnamed = new DEBUG_STREAM("", 0, 0);
    auto* c = new DEBUG_STREAM("Registry C", 0, 0);
    // A channel without a name is called after its own address, which no other living channel can
    // share. Looking up the empty name does not find it.
    char expected[64];
    std::snprintf(expected, sizeof expected, "Debug Stream %p", static_cast<void*>(unnamed));
    EXPECT_STREQ(unnamed->name, expected);
    EXPECT_EQ(DEBUG_STREAM::find_stream(expected), unnamed);
    EXPECT_EQ(DEBUG_STREAM::find_stream(""), nullptr);
    EXPECT_EQ(DEBUG_STREAM::find_stream("registry a"), nullptr);
    EXPECT_EQ(DEBUG_STREAM::streams[before + 1], unnamed);
    // Removing the first of the three closes the gap by shifting: A, unnamed, C becomes unnamed,
    // C. Moving the last entry into the hole would break the set-up order.
    delete a;
    EXPECT_EQ(DEBUG_STREAM::streams_sz, before + 2);
    EXPECT_EQ(DEBUG_STREAM::streams[before], unnamed);
    EXPECT_EQ(DEBUG_STREAM::streams[before + 1], c);
    delete unnamed;
    delete c;
    EXPECT_EQ(DEBUG_STREAM::streams_sz, before);
}

TEST_F(DebugStreamTest, SavedConfigurationLoadsBack)
{
    {
        // The inner scope matters: the config is written when the channel is destroyed, and only
        // then can it be read.
        DEBUG_STREAM channel("Saved Channel", 0, 0);
        channel.flags = DEBUG_WRITE_TO_FILE | DEBUG_WRITE_DATE | DEBUG_TRIGGER_BREAKPOINT |
                        DEBUG_SAVE_CONFIG_ON_DESTROY;
        channel.rolling_limit = 7;
        std::snprintf(channel.filename, sizeof channel.filename, "saved.log");
    }
    std::string text = contents("Saved Channel_release.cfg");
    EXPECT_EQ(text.find("filename\n\tsaved.log\ndisabled\n\t0\nwrite_to_console\n\t0\n"), 0u)
        << text;
    EXPECT_NE(
        text.find("trigger_breakpoint\n\t1\nfile_rolling_backup\n\t0\nfile_rolling_limit\n\t7\n"),
        std::string::npos)
        << text;
    DEBUG_STREAM loaded("Saved Channel", 0, 1);
    // Only the file flag comes back. The breakpoint entry is saved as 1 but not loaded, and the
    // date and save-on-destroy flags do not return either.
    EXPECT_EQ(loaded.flags, DEBUG_WRITE_TO_FILE);
    EXPECT_STREQ(loaded.filename, "saved.log");
    EXPECT_EQ(loaded.rolling_limit, 7);
}

TEST_F(DebugStreamTest, SettingsErrorsAreTracedOnThePlatformChannel)
{
    // The platform channel is global, so its flags are put back once the failing read has been
    // traced.
    INT_U16 saved = platform_debug_stream.flags;
    platform_debug_stream.flags = DEBUG_WRITE_TO_FILE | DEBUG_WRITE_CODE_LOCATION;
    FOLDER folder;
    ASSERT_TRUE(folder.set_from_path_string(dir.c_str()));
    CONFIG_FILE config("nothing.cfg", 0);
    char value[CONFIG_FILE::VALUE_SZ];
    EXPECT_FALSE(config.read(folder, "key", value));
    platform_debug_stream.flags = saved;
    EXPECT_EQ(current_error_code, SOFT_ERROR_CONFIG_OPEN); // tracing left the error alone
    std::string log = contents("VELK Platform.txt");
    EXPECT_NE(log.find("(platform/system/code/config_file,"), std::string::npos) << log;
    EXPECT_NE(log.find("Error: Error trying to open the config file nothing.cfg."),
              std::string::npos)
        << log;
}

} // namespace
