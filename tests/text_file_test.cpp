// TEXT_FILE: encodings, line ends, the internal text form, appending and write failures.
#include "text_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "test_env.h"
#include "velk_error.h"

namespace {

using velk_test::make_scratch_subdir;
using velk_test::read_file;
using velk_test::write_file;

// Opens a text file the way FOLDER does: fopen with the stdio mode (append creates a missing
// file first), then the opening protocol.
bool open_text(TEXT_FILE& tf, const std::string& path, FILE_MODE mode, INT_U8 utf16 = 0)
{
    // Creating the file only when it is absent keeps existing content, which the appending tests
    // rely on when they open the same path twice.
    if (mode == FILE_MODE_READ_WRITE && access(path.c_str(), F_OK) != 0)
        write_file(path, "");
    FILE* f = std::fopen(path.c_str(), TEXT_FILE::get_stdio_mode(mode));
    if (!f)
        return false;
    return tf.open_stream(f, mode, utf16, FOLDER(), path.c_str()) == 1;
}

// Gives back what each >> delivers, without line ends. A line longer than buffer_sz allows arrives
// as several entries, so the result can hold more entries than the file has lines. An empty file
// gives an empty vector.
std::vector<std::string> read_lines(const std::string& path, INT_S16 buffer_sz = 1024)
{
    TEXT_FILE tf;
    tf.buffer_sz = buffer_sz;
    std::vector<std::string> lines;
    // A marker entry instead of an empty vector, so that a failed open can't pass for an empty
    // file in a comparison.
    if (!open_text(tf, path, FILE_MODE_READ))
        return {"<open failed>"};
    VELK_STRING line;
    while (tf >> line)
        lines.push_back(line.text ? line.text : "");
    tf.close_stream();
    return lines;
}

// Encodes each UTF-16 unit low byte first, so U+03B1 becomes B1 03. A character beyond U+FFFF is
// already two units in the u16string and comes out as four bytes.
std::string utf16le(const std::u16string& s, bool mark = true)
{
    std::string out = mark ? "\xFF\xFE" : "";
    // The braces build a string of exactly two chars, which keeps the zero high byte of plain
    // letters: 'a' gives 61 00. Going through a C string would stop at that zero.
    for (char16_t u : s)
        out += std::string{static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
    return out;
}

std::string utf16be(const std::u16string& s)
{
    std::string out = "\xFE\xFF";
    for (char16_t u : s)
        out += std::string{static_cast<char>(u >> 8), static_cast<char>(u & 0xFF)};
    return out;
}

// Each test asks for a directory under its own name, so short file names such as "r.txt" need only
// be unique within one test.
class TextFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = make_scratch_subdir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    std::string path(const char* name) const { return dir + "/" + name; }
    std::string dir;
};

// In the internal form a character up to 0xFF is one byte, while higher ones stand in a run: 0x01,
// then a comma and four hex digits per character, then a closing 0x01. For example EF BC 81
// carries the bits 1111 111100 000001, which is U+FF01 and reads as "\x01,FF01\x01". A byte that
// starts no valid sequence, like E9 before 'l', stays as it is.
TEST_F(TextFileTest, ReadsEveryEncodingIntoTheInternalForm)
{
    // Some literals are split in two because a hex escape takes every hex digit after it: "\x01b"
    // would be one character, not 0x01 and 'b'.
    const struct
    {
        const char* what;
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"utf-8 mark", "\xEF\xBB\xBFHi", {"Hi"}},
        {"0xEF without mark", "\xEF\xBC\x81x", {"\x01,FF01\x01x"}},
        {"latin-1 fallback", "H\xE9l", {"H\xE9l"}},
        {"fallback keeps later bytes", "\xC3\xA9 then \xE9\xE9", {"\xE9 then \xE9\xE9"}},
        {"euro sign", "\xE2\x82\xAC", {"\x01,20AC\x01"}},
        {"alpha beta then latin", "\xCE\xB1\xCE\xB2\xC3\xA9", {"\x01,03B1,03B2\x01\xE9"}},
        {"beyond the plane",
         "a\xF0\x9F\x98\x80"
         "b",
         {"a\x01,FFFD\x01"
          "b"}},
        // Overlong forms are taken as their code point, but a raw 0x01 and the overlong forms of
        // 0x00 and 0x01 would put the wide-run marker or a terminator into the text: each reads
        // as U+FFFD.
        {"overlong A", "a\xC1\x81z", {"aAz"}},
        {"overlong euro", "\xF0\x82\x82\xAC", {"\x01,20AC\x01"}},
        {"overlong marker", "a\xC0\x81z", {"a\x01,FFFD\x01z"}},
        {"overlong nul", "a\xC0\x80z", {"a\x01,FFFD\x01z"}},
        {"raw marker",
         "a\x01"
         "b",
         {"a\x01,FFFD\x01"
          "b"}},
        {"lf", "one\ntwo\n", {"one", "two"}},
        {"cr lf", "one\r\ntwo\r\n", {"one", "two"}},
        {"cr", "one\rtwo\r", {"one", "two"}},
        {"cr x lf", "a\rx\nb", {"a", "x", "b"}},
        {"cr lf lf", "a\r\n\nb", {"a", "", "b"}},
        {"utf-16 le", utf16le(u"ab\r\n\u03B1"), {"ab", "\x01,03B1\x01"}},
        {"utf-16 be", utf16be(u"ab\r\n\u03B1"), {"ab", "\x01,03B1\x01"}},
        {"utf-16 pair", utf16le(u"x\U0001F600"), {"x\x01,FFFD\x01"}},
        {"utf-16 odd tail", utf16le(u"ok") + "\x41", {"ok"}},
        {"one byte", "z", {"z"}},
        {"empty", "", {}},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(write_file(path("in.txt"), c.bytes));
        EXPECT_EQ(read_lines(path("in.txt")), c.lines) << c.what;
    }
}

// Every text is written once in each encoding. The last two rows show what the writer tolerates in
// a run: a missing first comma, lower-case digits, and a text ending before the closing 0x01,
// where the incomplete "03B" produces no output.
TEST_F(TextFileTest, WritesUtf8AndUtf16)
{
    const struct
    {
        const char* text;
        std::string utf8;
        std::string utf16;
    } cases[] = {
        {"\x01,03B1\x01x", "\xCE\xB1x", utf16le(u"\u03B1x")},
        {"a\nb", "a\nb", utf16le(u"a\rb")}, // UTF-16 lines end with CR
        {"caf\xE9", "caf\xC3\xA9", utf16le(u"caf\u00E9")},
        {"\x01"
         "03b1\x01",
         "\xCE\xB1", utf16le(u"\u03B1")},
        {"\x01,03B1,03B", "\xCE\xB1", utf16le(u"\u03B1")}, // ends inside an open run
    };
    for (const auto& c : cases)
    {
        for (INT_U8 wide = 0; wide < 2; ++wide)
        {
            TEXT_FILE tf;
            ASSERT_TRUE(open_text(tf, path("out.txt"), FILE_MODE_WRITE, wide));
            EXPECT_TRUE(tf << c.text);
            // Closing comes before the read because output may still sit in the stdio buffer until
            // then.
            EXPECT_EQ(tf.close_stream(), 1);
            std::string bytes;
            ASSERT_TRUE(read_file(path("out.txt"), bytes));
            EXPECT_EQ(bytes, wide ? c.utf16 : c.utf8) << c.text << " wide " << int(wide);
        }
    }
}

// The UTF-16 pass ends its lines with CR and the UTF-8 pass with LF. The reader takes both, so the
// same list must come back, including the empty line in the middle.
TEST_F(TextFileTest, RoundTripsThroughBothEncodings)
{
    const char* lines[] = {"plain", "caf\xE9 \xFF", "\x01,03B1,03B2\x01 and \x01,20AC\x01", "",
                           "\x01,4E2D,6587\x01"};
    for (INT_U8 wide = 0; wide < 2; ++wide)
    {
        TEXT_FILE tf;
        ASSERT_TRUE(open_text(tf, path("rt.txt"), FILE_MODE_WRITE, wide));
        for (const char* line : lines)
        {
            EXPECT_TRUE(tf << line);
            EXPECT_TRUE(tf << '\n');
        }
        EXPECT_EQ(tf.close_stream(), 1);
        EXPECT_EQ(read_lines(path("rt.txt")),
                  std::vector<std::string>(std::begin(lines), std::end(lines)))
            << "wide " << int(wide);
    }
}

TEST_F(TextFileTest, SingleCharactersAndBytes)
{
    TEXT_FILE out;
    ASSERT_TRUE(open_text(out, path("c.txt"), FILE_MODE_WRITE));
    EXPECT_TRUE(out << static_cast<char>(0xE9));
    EXPECT_TRUE(out.write_char(0x20AC));
    EXPECT_TRUE(out.write_char(0x1F600));
    // 0x1C1 splits into 7 and 1 (upper five bits and lower six), giving C7 81.
    EXPECT_TRUE(out.write_char(0x1C1)); // two bytes
    // -1 & 0x7F is 0x7F, written as a single byte.
    EXPECT_TRUE(out.write_char(-1));    // low 7 bits
    out.close_stream();
    std::string bytes;
    ASSERT_TRUE(read_file(path("c.txt"), bytes));
    EXPECT_EQ(bytes, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xC7\x81\x7F");

    ASSERT_TRUE(write_file(path("c.txt"), "a\r\nb\rc\xE2\x82\xAC"));
    TEXT_FILE in;
    ASSERT_TRUE(open_text(in, path("c.txt"), FILE_MODE_READ));
    std::string got;
    char c;
    while (in >> c)
        got.push_back(c);
    // CR LF and a lone CR each arrive as one '\n'. The euro sign 0x20AC leaves only 0xAC, since a
    // char can't hold a run.
    EXPECT_EQ(got, "a\nb\nc\xAC"); // code points above 0xFF are cut to their low byte
    in.close_stream();
}

// Nine bytes leave room for 8 characters and the terminator. A run with one wide character takes
// 7, so it doesn't fit after "abcdef" and moves to the next piece. A second character in the run
// would need 5 more, so it too starts a new piece, where 'g' fills the eighth place.
TEST_F(TextFileTest, FullBufferSplitsALineWithoutLosingCharacters)
{
    ASSERT_TRUE(write_file(path("long.txt"), "abcdef\xCE\xB1\xCE\xB2gh\nnext\n"));
    TEXT_FILE tf;
    ASSERT_TRUE(open_text(tf, path("long.txt"), FILE_MODE_READ));
    char buf[9];
    std::vector<std::string> parts;
    // The second argument 1 asks for one line per call, and 0 for the whole text. In line mode the
    // line end is not stored, so a caller can't tell a split line from a finished one by the
    // buffer alone.
    while (tf._read_file(buf, 1, sizeof buf))
        parts.push_back(buf);
    tf.close_stream();
    // Each piece fits 8 bytes with its run closed; nothing is dropped.
    EXPECT_EQ(parts,
              (std::vector<std::string>{"abcdef", "\x01,03B1\x01", "\x01,03B2\x01g", "h", "next"}));
    // A buffer too small for any wide character drops them rather than stall.
    EXPECT_EQ(read_lines(path("long.txt"), 4),
              (std::vector<std::string>{"abc", "def", "gh", "nex", "t"}));
}

TEST_F(TextFileTest, WholeFileReadKeepsLineEndsAsLf)
{
    ASSERT_TRUE(write_file(path("all.txt"), "one\r\ntwo\rthree\n"));
    TEXT_FILE tf;
    ASSERT_TRUE(open_text(tf, path("all.txt"), FILE_MODE_READ));
    char buf[64];
    EXPECT_TRUE(tf._read_file(buf, 0, sizeof buf));
    EXPECT_STREQ(buf, "one\ntwo\nthree\n");
    // Once the text is used up the call reports false, which is what ends a reading loop.
    EXPECT_FALSE(tf._read_file(buf, 0, sizeof buf));
    tf.close_stream();
}

TEST_F(TextFileTest, AppendingKeepsTheFilesEncoding)
{
    TEXT_FILE tf;
    // A big-endian file is refused; an empty file asked for UTF-16 gets the mark.
    ASSERT_TRUE(write_file(path("be.txt"), utf16be(u"x")));
    EXPECT_FALSE(open_text(tf, path("be.txt"), FILE_MODE_READ_WRITE));
    // A refused open leaves the object without a file, and the same object can be opened again, as
    // the next step does.
    EXPECT_EQ(tf.file, nullptr);
    // The file doesn't exist yet, so open_text first creates it empty; with no content to decide
    // the encoding, the argument does.
    ASSERT_TRUE(open_text(tf, path("new16.txt"), FILE_MODE_READ_WRITE, 1));
    EXPECT_TRUE(tf.utf16);
    EXPECT_TRUE(tf << "a");
    tf.close_stream();
    std::string bytes;
    ASSERT_TRUE(read_file(path("new16.txt"), bytes));
    EXPECT_EQ(bytes, utf16le(u"a"));
    // A little-endian file is appended to in UTF-16, an 8-bit file in UTF-8.
    ASSERT_TRUE(open_text(tf, path("new16.txt"), FILE_MODE_READ_WRITE, 0));
    EXPECT_TRUE(tf << "\x01,03B1\x01");
    tf.close_stream();
    ASSERT_TRUE(read_file(path("new16.txt"), bytes));
    // One mark only: appending must not write a second one in the middle of the text.
    EXPECT_EQ(bytes, utf16le(u"a\u03B1"));
    ASSERT_TRUE(write_file(path("eight.txt"), "old\n"));
    // Here the argument asks for UTF-16, but the existing unmarked content wins; mixing the two
    // would make the file unreadable.
    ASSERT_TRUE(open_text(tf, path("eight.txt"), FILE_MODE_READ_WRITE, 1));
    EXPECT_FALSE(tf.utf16);
    EXPECT_TRUE(tf << "n\xE9w\n");
    tf.close_stream();
    ASSERT_TRUE(read_file(path("eight.txt"), bytes));
    EXPECT_EQ(bytes, "old\nn\xC3\xA9w\n");
}

TEST_F(TextFileTest, PrintfCutsLongOutput)
{
    TEXT_FILE tf;
    ASSERT_TRUE(open_text(tf, path("p.txt"), FILE_MODE_WRITE));
    std::string big(2000, 'x');
    // The formatted text would be 2002 characters. Only the first 1022 reach the file, the "|5" at
    // the end is lost, and the call still returns true, so a caller gets no sign of the cut.
    EXPECT_TRUE(tf.printf("%s|%d", big.c_str(), 5));
    tf.close_stream();
    std::string bytes;
    ASSERT_TRUE(read_file(path("p.txt"), bytes));
    EXPECT_EQ(bytes, std::string(1022, 'x'));
}

TEST_F(TextFileTest, WrongModeAndClosedFilesFail)
{
    TEXT_FILE tf;
    char buf[8];
    VELK_STRING line;
    char c;
    EXPECT_FALSE(tf << "x");
    EXPECT_FALSE(tf >> line);
    EXPECT_FALSE(tf >> c);
    EXPECT_FALSE(tf._read_file(buf, 1, sizeof buf));
    EXPECT_EQ(tf.read_char(), -1);
    // Closing an object that was never opened counts as success.
    EXPECT_EQ(tf.close_stream(), 1);
    ASSERT_TRUE(write_file(path("r.txt"), "abc"));
    ASSERT_TRUE(open_text(tf, path("r.txt"), FILE_MODE_READ));
    EXPECT_FALSE(tf << "x");
    EXPECT_FALSE(tf.write_char('x'));
    EXPECT_FALSE(tf << static_cast<const char*>(nullptr));
    tf.close_stream();
    ASSERT_TRUE(open_text(tf, path("w.txt"), FILE_MODE_WRITE));
    EXPECT_FALSE(tf >> line);
    // This file is open for writing, so the false comes from the null pointer and not from the
    // mode, unlike the same check on the file opened for reading.
    EXPECT_FALSE(tf << static_cast<const char*>(nullptr));
    tf.close_stream();
    EXPECT_FALSE(open_text(tf, path("missing.txt"), FILE_MODE_READ));
}

TEST_F(TextFileTest, OpenedAndClosedThroughAFolder)
{
    FOLDER folder;
    ASSERT_TRUE(folder.set_from_path_string(dir.c_str()));
    TEXT_FILE* tf = folder.open_text_file("log.txt", FILE_MODE_READ_WRITE, 1);
    ASSERT_NE(tf, nullptr);
    EXPECT_TRUE(tf->printf("%d\n", 42));
    // close takes the caller's pointer and sets it to null, so the pointer can't be used
    // afterwards by mistake.
    FOLDER::close(tf);
    EXPECT_EQ(tf, nullptr);
    // read_lines detects the encoding itself, so this compares the text and not the bytes on disk.
    EXPECT_EQ(read_lines(path("log.txt")), std::vector<std::string>{"42"});
}

TEST_F(TextFileTest, FullDiskShowsAtClosing)
{
    // /dev/full opens normally but fails each write with "no space left".
    FILE* f = std::fopen("/dev/full", "wb");
    if (!f)
        GTEST_SKIP() << "this system has no /dev/full (a container may leave it out): the "
                        "write to a full device is not checked here";
    TEXT_FILE tf;
    ASSERT_EQ(tf.open_stream(f, FILE_MODE_WRITE, 0, FOLDER(), "full.txt"), 1);
    // Clears the shared error state, so the code checked below must come from this write or close.
    set_error_code(0, nullptr);
    // The result is not checked: so short a text normally waits in the stdio buffer, and the
    // failure appears only when closing flushes it.
    tf << "a little text";
    EXPECT_EQ(tf.close_stream(), 0);
    EXPECT_EQ(current_error_code, SOFT_ERROR_FILE_WRITE);
    // The error names the file by the path string given to open_stream, not by the device really
    // opened.
    EXPECT_STREQ(current_arg_string, "full.txt");
}

} // namespace
