// The multi-line text edit box: wrapping at line breaks, spaces and inside long words, the caret's
// line and column, line-wise keys and scrolling at the first and last lines, line feeds, clicks,
// wide characters, and text files read and written back byte for byte.
#include "widgets_test_util.h"

#include <string>

#include <sys/stat.h>

#include "folder.h"
#include "input.h"
#include "os_services.h"
#include "small_disk.h"
#include "test_env.h"
#include "test_switches.h"
#include "wm_text_edit_box.h"

using widgets_test::frame;
using widgets_test::pointer;

namespace {

class TextEditBox : public widgets_test::WIDGET_FIXTURE
{
protected:
    void SetUp() override
    {
        widgets_test::WIDGET_FIXTURE::SetUp();
        KEYBOARD::set_buffer_sz(10);
        KEYBOARD::buffer_index = -1;
        WM_TEXT_EDIT::use_soft_keyboard = 0;
    }
    // Gaps of 2; the width holds a given number of "W" widths.
    WM_TEXT_EDIT_BOX* make(const char* text, INT_S16 h = 60, INT_S16 w = 120)
    {
        WM_TEXT_EDIT_BOX* box =
            new WM_TEXT_EDIT_BOX(10, 10, w, h, 500, text, COLOUR_BLACK, COLOUR_WHITE, -1, -1, -1, 2,
                                 2, 2, 2, nullptr, nullptr, nullptr);
        box->take_focus();
        box->select_anchor = box->select_end = -1;
        return box;
    }
    static std::string line_of(WM_TEXT_EDIT_BOX& box, INT_S16 n)
    {
        const WM_TEXT_EDIT_BOX_LINE* line = box.get_line(n);
        if (line == nullptr)
            return "<none>";
        return std::string(box.text.text).substr((size_t)line->start, (size_t)line->length);
    }
    static void key(WM_TEXT_EDIT_BOX& box, INT_S32 code)
    {
        KEYBOARD::code = code;
        frame(box);
    }
    static INT_S32 space_width()
    {
        return WM_SCREEN_OBJECT::surface->get_string_width(-1, -1, -1, " ");
    }
};

TEST_F(TextEditBox, WrapsAtBreaksSpacesAndInsideLongWords)
{
    IMAGE* s = WM_SCREEN_OBJECT::surface;
    const INT_S32 word = s->get_string_width(-1, -1, -1, "abcd");
    // Room for about two words and a half.
    const INT_S16 w = (INT_S16)(word * 2 + space_width() * 2 + word / 2 + 5);
    WM_TEXT_EDIT_BOX* box = make("abcd abcd abcd\nxy", 80, w);
    ASSERT_EQ(box->get_line_count(), 3);
    EXPECT_EQ(line_of(*box, 0), "abcd abcd ");
    // The spaces at the wrap point are skipped: the next line starts with the word.
    EXPECT_EQ(line_of(*box, 1), "abcd");
    // The break stays at the start of the line it opens.
    EXPECT_EQ(line_of(*box, 2), "\nxy");
    delete box;

    // A word longer than the box breaks at the character that no longer fits.
    WM_TEXT_EDIT_BOX* narrow = make("abcdabcdabcdabcd", 80, (INT_S16)(word + 5));
    ASSERT_GE(narrow->get_line_count(), 3);
    for (INT_S16 n = 0; n < narrow->get_line_count(); ++n)
    {
        const std::string part = line_of(*narrow, n);
        EXPECT_FALSE(part.empty());
        EXPECT_LE(s->get_string_width(-1, -1, -1, part.substr(0, part.size() - 1).c_str()),
                  narrow->width - 4);
    }
    delete narrow;
}

// The lines kept from one frame to the next follow whatever they were wrapped for: the text
// changed without set_buffer, the box's width and its font size.
TEST_F(TextEditBox, TheKeptLinesFollowTextWidthAndFont)
{
    IMAGE* s = WM_SCREEN_OBJECT::surface;
    const INT_S32 word = s->get_string_width(-1, -1, -1, "abcd");
    WM_TEXT_EDIT_BOX* box =
        make("abcd abcd abcd abcd", 80, (INT_S16)(word * 4 + space_width() * 4 + 10));
    ASSERT_EQ(box->get_line_count(), 1);
    box->text = "abcd\nabcd";
    box->update_scrolling();
    EXPECT_EQ(box->get_line_count(), 2);
    box->text = "abcd abcd abcd abcd";
    box->update_scrolling();
    ASSERT_EQ(box->get_line_count(), 1);
    box->width = (INT_S16)(word * 2 + space_width() * 2 + 5);
    box->update_scrolling();
    EXPECT_EQ(box->get_line_count(), 2);
    box->font_x_sz = box->font_y_sz = 24;
    box->update_scrolling();
    EXPECT_GE(box->get_line_count(), 4);
    delete box;
}

TEST_F(TextEditBox, CaretLineAndColumn)
{
    WM_TEXT_EDIT_BOX* box = make("one\ntwo\nthree");
    EXPECT_EQ(box->get_line_count(), 3);
    const struct
    {
        INT_S16 caret;
        INT_U16 line;
        INT_S16 column;
    } cases[] = {{0, 0, 0}, {2, 0, 2}, {3, 0, 3}, {4, 1, 0}, {6, 1, 2}, {13, 2, 5}};
    for (const auto& c : cases)
    {
        box->caret = c.caret;
        box->update_scrolling();
        EXPECT_EQ(box->caret_line, c.line) << c.caret;
        EXPECT_EQ(box->caret_column, c.column) << c.caret;
    }
    delete box;
}

TEST_F(TextEditBox, LineKeysAtTheFirstAndLastLines)
{
    const struct
    {
        INT_S16 start;
        INT_S32 code;
        INT_S16 expected;
    } cases[] = {
        // "one\ntwo\nthree": lines start (as shown) at 0, 4 and 8.
        {1, KEY_UP, 1},     // up on the first line stays
        {10, KEY_DOWN, 10}, // down on the last line stays
        {1, KEY_DOWN, 5},   // the same column one line down
        {12, KEY_UP, 7},    // a column beyond the shorter line: its end
        {6, KEY_HOME, 4},     {5, KEY_END, 7}, {1, KEY_PAGE_DOWN, 8}, // stops at the last line
        {12, KEY_PAGE_UP, 0},                                         // stops at line 0
    };
    for (const auto& c : cases)
    {
        WM_TEXT_EDIT_BOX* box = make("one\ntwo\nthree", 200);
        box->caret = c.start;
        key(*box, c.code);
        EXPECT_EQ(box->caret, c.expected) << c.start << " " << c.code;
        EXPECT_EQ(KEYBOARD::code, -1);
        delete box;
    }
}

TEST_F(TextEditBox, ScrollsByWholeLinesToKeepTheCaretInView)
{
    // Three lines in view, ten lines of text.
    const INT_S16 fh = WM_SCREEN_OBJECT::surface->font_y_sz;
    WM_TEXT_EDIT_BOX* box = make("0\n1\n2\n3\n4\n5\n6\n7\n8\n9", (INT_S16)(3 * fh + 4));
    EXPECT_EQ(box->visible_height, 3 * fh);
    EXPECT_EQ(box->scroll.get_long(box->scroll.max), fh * 11 - 3 * fh);
    box->caret = 0;
    for (int i = 0; i < 4; ++i)
        key(*box, KEY_DOWN);
    EXPECT_EQ(box->caret, 8);
    EXPECT_EQ(box->scroll.get_long(box->scroll.value), 2 * fh);
    key(*box, KEY_UP);
    key(*box, KEY_UP);
    key(*box, KEY_UP);
    EXPECT_EQ(box->scroll.get_long(box->scroll.value), fh);
    // Command-End: the end and the bottom; Command-Home: the start and the top.
    host_input_set_key_down(KEY_CONTROL, 1);
    key(*box, KEY_END);
    EXPECT_EQ(box->caret, box->get_length());
    EXPECT_EQ(box->scroll.get_long(box->scroll.value), box->scroll.get_long(box->scroll.max));
    key(*box, KEY_HOME);
    host_input_set_key_down(KEY_CONTROL, 0);
    EXPECT_EQ(box->caret, 0);
    EXPECT_EQ(box->scroll.get_long(box->scroll.value), 0);
    delete box;
}

TEST_F(TextEditBox, ALineFeedBreaksTheLineAtTheCaret)
{
    WM_TEXT_EDIT_BOX* box = make("abcdef");
    box->caret = 3;
    KEYBOARD::process_text_char(10);
    frame(*box);
    EXPECT_STREQ(box->text.text, "abc\ndef");
    EXPECT_EQ(box->caret, 4);
    EXPECT_EQ(box->get_line_count(), 2);
    // Typing goes on through the single-line box; the box keeps no selection.
    KEYBOARD::process_text_char('X');
    frame(*box);
    EXPECT_STREQ(box->text.text, "abc\nXdef");
    EXPECT_FALSE(box->has_selection());
    delete box;

    // A full box takes no line feed.
    WM_TEXT_EDIT_BOX full(10, 10, 120, 60, 3, "abc", COLOUR_BLACK, COLOUR_WHITE, -1, -1, -1, 2, 2,
                          2, 2, nullptr, nullptr, nullptr);
    full.take_focus();
    KEYBOARD::process_text_char(10);
    frame(full);
    EXPECT_STREQ(full.text.text, "abc");
}

TEST_F(TextEditBox, PastingStripsControlCharacters)
{
    WM_TEXT_EDIT_BOX* box = make("ab\ncd");
    box->caret = 4;
    set_clipboard_text("x\ty\nz\r");
    host_input_set_key_down(KEY_CONTROL, 1);
    KEYBOARD::process_text_char('v');
    frame(*box);
    host_input_set_key_down(KEY_CONTROL, 0);
    EXPECT_STREQ(box->text.text, "ab\ncxyzd");
    EXPECT_EQ(box->caret, 7);
    delete box;
}

TEST_F(TextEditBox, EditingNeverSplitsAWideCharacter)
{
    // "a", U+0101, U+0102, "b".
    WM_TEXT_EDIT_BOX* box = make("a\x01,0101,0102\x01"
                                 "b");
    EXPECT_EQ(box->get_length(), 4);
    box->caret = 2;
    KEYBOARD::process_text_char(10);
    frame(*box);
    EXPECT_EQ(box->get_length(), 5);
    EXPECT_EQ(box->caret, 3);
    // Backspace takes the line break; the text is whole again.
    KEYBOARD::process_text_char(8);
    frame(*box);
    EXPECT_EQ(box->get_length(), 4);
    size_t markers = 0;
    for (const char* p = box->text.text; *p; ++p)
        markers += *p == '\x01';
    EXPECT_EQ(markers % 2, 0u);
    draw(*box);
    delete box;
}

TEST_F(TextEditBox, ClicksPlaceTheCaretOnTheLine)
{
    const INT_S16 fh = WM_SCREEN_OBJECT::surface->font_y_sz;
    WM_TEXT_EDIT_BOX* box = make("one\ntwo\nthree", 200);
    // Left of the second line: its start; far right: its end; below the text: the text's end.
    EXPECT_EQ(box->convert_pos_to_index(13, (INT_S16)(12 + fh + fh / 2)), 4);
    EXPECT_EQ(box->convert_pos_to_index(125, (INT_S16)(12 + fh + fh / 2)), 7);
    EXPECT_EQ(box->convert_pos_to_index(20, (INT_S16)(12 + 8 * fh)), 13);
    pointer(13, (INT_S16)(12 + 2 * fh + 2), 1);
    frame(*box);
    pointer(13, (INT_S16)(12 + 2 * fh + 2), 0);
    frame(*box);
    EXPECT_EQ(box->caret, 8);
    delete box;
}

TEST_F(TextEditBox, TextFilesReadAndWrittenBackByteForByte)
{
    FOLDER folder;
    folder.set("$TEMP", 1);
    const std::string original = "First line\nSecond line, caf\xC3\xA9\n\nLast\n";
    ASSERT_TRUE(velk_test::write_file(folder.get_path_string("box_in.txt"), original));
    WM_TEXT_EDIT_BOX* box = make("");
    ASSERT_EQ(box->read_in_text_file(folder, "box_in.txt", 0), 1);
    EXPECT_EQ(box->get_length(), (INT_S16)(original.size() - 1));
    ASSERT_EQ(box->write_out_text_file(folder, "box_out.txt"), 1);
    std::string written;
    ASSERT_TRUE(velk_test::read_file(folder.get_path_string("box_out.txt"), written));
    EXPECT_EQ(written, original);
    // Appending adds the lines after the text.
    ASSERT_EQ(box->read_in_text_file(folder, "box_in.txt", 1), 1);
    EXPECT_EQ(box->get_length(), (INT_S16)(2 * (original.size() - 1)));
    // An existing file is replaced whole, and no temporary file is left.
    box->set_buffer("short\n");
    ASSERT_EQ(box->write_out_text_file(folder, "box_out.txt"), 1);
    ASSERT_TRUE(velk_test::read_file(folder.get_path_string("box_out.txt"), written));
    EXPECT_EQ(written, "short\n");
    FOLDER_FILE_INFO* list = nullptr;
    INT_S32 count = 0;
    folder.get_dir_list(0, 1, 0, list, count, ".tmp");
    EXPECT_EQ(count, 0);
    FOLDER::free_list(list);
    // A missing file leaves the text alone.
    EXPECT_EQ(box->read_in_text_file(folder, "missing.txt", 0), 0);
    EXPECT_STREQ(box->text.text, "short\n");
    delete box;
}

TEST_F(TextEditBox, AFailedWriteIsReportedAndKeepsTheOldFile)
{
    FOLDER folder;
    folder.set("$TEMP", 1);
    ASSERT_TRUE(folder.move_down("box_full", 1));
    ASSERT_TRUE(velk_test::write_file(folder.get_path_string("kept.txt"), "old\n"));
    WM_TEXT_EDIT_BOX* box = make(std::string(3000, 'n').c_str());
    box->set_buffer_len(20000);
    box->set_buffer(std::string(3000, 'n').c_str());

    // The disk fills while the text is written: the old file stays whole and no temporary file
    // is left behind.
    velk_test::FILE_SIZE_LIMIT limit(512);
    ASSERT_TRUE(limit.ok);
    const INT_U8 saved = box->write_out_text_file(folder, "kept.txt");
    limit.lift();
    EXPECT_EQ(saved, 0);
    std::string kept;
    ASSERT_TRUE(velk_test::read_file(folder.get_path_string("kept.txt"), kept));
    EXPECT_EQ(kept, "old\n");
    FOLDER_FILE_INFO* list = nullptr;
    INT_S32 count = 0;
    folder.get_dir_list(0, 1, 0, list, count);
    EXPECT_EQ(count, 1);
    FOLDER::free_list(list);

    // A folder that no longer exists cannot take the temporary file.
    FOLDER gone;
    gone.set("$TEMP", 1);
    ASSERT_TRUE(gone.move_down("box_gone", 1));
    FOLDER parent;
    parent.set("$TEMP", 1);
    ASSERT_TRUE(parent.remove_directory("box_gone", 1));
    EXPECT_EQ(box->write_out_text_file(gone, "kept.txt"), 0);
    delete box;
}

} // namespace

namespace {

// A file the box cannot take whole is said to be so. A name that opens but cannot be read (a
// folder) fails and keeps the text. A file longer than the box, or holding a character above
// U+FFFF, reads partly, and that text is not written back over it (another name takes it). Line
// ends are written back as the file had them, and a file written over keeps its permission bits.
TEST_F(TextEditBox, FilesTheBoxCannotHoldWholeAreSaidToBeSo)
{
    FOLDER folder;
    folder.set("$TEMP", 1);
    ASSERT_TRUE(folder.move_down("box_partial", 1));
    ASSERT_TRUE(folder.move_down("a_folder", 1));
    ASSERT_TRUE(folder.move_up());
    WM_TEXT_EDIT_BOX* box = make("kept");
    EXPECT_EQ(box->read_in_text_file(folder, "a_folder", 0), teb_read_failed);
    EXPECT_STREQ(box->text.text, "kept");

    std::string long_file;
    for (int i = 0; i < 79; ++i)
        long_file += "123456789\n"; // 790 bytes, the box holds 500 characters
    const struct
    {
        const char* label;
        std::string bytes;
        INT_U8 result;
        INT_S16 length;
    } cases[] = {
        {"longer than the box", long_file, teb_read_partly, 500},
        {"beyond U+FFFF",
         "a\xF0\x9F\x98\x80"
         "b\n",
         teb_read_partly, 4},
        {"CR LF", "one\r\ntwo\r\n\r\nlast\r\n", teb_read_whole, 14},
        {"CR", "one\rtwo\r", teb_read_whole, 8},
        {"LF", "one\ntwo\n", teb_read_whole, 8},
    };
    const std::string in = folder.get_path_string("in.txt");
    for (const auto& c : cases)
    {
        ASSERT_TRUE(velk_test::write_file(in, c.bytes)) << c.label;
        ASSERT_EQ(chmod(in.c_str(), 0600), 0);
        EXPECT_EQ(box->read_in_text_file(folder, "in.txt", 0), c.result) << c.label;
        EXPECT_EQ(box->get_length(), c.length) << c.label;
        std::string back;
        if (c.result == teb_read_partly)
        {
            EXPECT_EQ(box->write_out_text_file(folder, "in.txt"), 0) << c.label;
            ASSERT_TRUE(velk_test::read_file(in, back));
            EXPECT_EQ(back, c.bytes) << c.label;
            EXPECT_EQ(box->write_out_text_file(folder, "other.txt"), 1) << c.label;
            continue;
        }
        ASSERT_EQ(box->write_out_text_file(folder, "in.txt"), 1) << c.label;
        ASSERT_TRUE(velk_test::read_file(in, back));
        EXPECT_EQ(back, c.bytes) << c.label;
        struct stat st;
        ASSERT_EQ(stat(in.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << c.label;
    }
    delete box;
}

// A frame's work follows the lines in view, not the length of the text: a focused box that
// nothing changes wraps nothing, and drawing lays out the lines in the box alone, as many
// characters for a text fifteen times longer as for a short one.
TEST_F(TextEditBox, AFramesWorkFollowsTheLinesInView)
{
    const INT_S16 fh = WM_SCREEN_OBJECT::surface->font_y_sz;
    struct WORK
    {
        INT_U32 idle, drawn;
    };
    auto work_for = [&](int repeats) {
        std::string text;
        for (int i = 0; i < repeats; ++i)
            text += "The quick brown fox jumps over the lazy dog.\n";
        WM_TEXT_EDIT_BOX box(10, 10, 300, (INT_S16)(5 * fh + 4), 30000, text.c_str(), COLOUR_BLACK,
                             COLOUR_WHITE, -1, -1, -1, 2, 2, 2, 2, nullptr, nullptr, nullptr);
        box.take_focus();
        box.select_anchor = box.select_end = -1;
        // The caret and the view in the middle of the text.
        box.caret = (INT_S16)(text.size() / 2);
        box.scroll.set(box.scroll.value, (INT_S32)(repeats / 2) * fh);
        frame(box);
        draw(box);
        WORK work;
        WM_TEXT_EDIT_BOX::characters_laid_out = 0;
        frame(box);
        work.idle = WM_TEXT_EDIT_BOX::characters_laid_out;
        WM_TEXT_EDIT_BOX::characters_laid_out = 0;
        draw(box);
        work.drawn = WM_TEXT_EDIT_BOX::characters_laid_out;
        return work;
    };
    const WORK short_text = work_for(40), long_text = work_for(600);
    EXPECT_EQ(short_text.idle, 0u);
    EXPECT_EQ(long_text.idle, 0u);
    // Six lines of 44 characters cut by the box, and the caret's line measured up to the caret.
    EXPECT_GT(short_text.drawn, 0u);
    EXPECT_LE(short_text.drawn, 8u * 45);
    EXPECT_EQ(long_text.drawn, short_text.drawn);
}

} // namespace
