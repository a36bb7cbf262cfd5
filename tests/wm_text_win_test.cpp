// The text window: line breaks, wrapping (also of characters wider than the area), long texts
// that keep their beginning, recolouring, its scroll bar, marking and copying, tagged-line
// clicks, the scroll keys of a focused window and its focus mark, and the drawn and skinned looks.
#include "widgets_test_util.h"

#include "folder.h"
#include "random.h"
#include "text_file.h"
#include "wm_scrollbar.h"
#include "wm_style_set.h"
#include "wm_text_win.h"

#include <cstring>
#include <string>

using widgets_test::frame;
using widgets_test::pointer;

namespace {

// Adds nothing to the shared fixture; the separate type only gives the tests below their suite
// name.
class TextWin : public widgets_test::WIDGET_FIXTURE
{
};

// The corners are inclusive, so 0 to 99 gives a window 100 pixels wide. The window comes from new:
// a test deletes it itself unless it has passed it to a WM_MANAGER with add_object. The lines
// argument does not cap what is stored, as tests below put 40 lines into a window made with 10.
WM_TEXT_WIN* make_window(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S32 lines,
                         INT_U8 markable = 0, WM_CALLBACK callback = nullptr, void* data = nullptr)
{
    WM_TEXT_WIN* window =
        new WM_TEXT_WIN(x1, y1, x2, y2, 2, lines, 12, COLOUR(0xFFA0A0A0u), COLOUR(0xFF404040u),
                        COLOUR_WHITE, markable, 1, callback, data, nullptr);
    // With the text aligned to the top, the first display line starts at y + top_gap. The mouse
    // tests work out their rows from that; DrawnLook takes the flag off again to see the other
    // placement.
    window->flags |= twf_top_align_text;
    return window;
}

// A display line points into the stored text and is not terminated where it wraps, so its length
// has to bound the copy. Reading text as a C string would run on into the following display lines.
std::string screen_text(WM_TEXT_WIN& window, INT_S32 slot)
{
    const WM_TEXT_WIN_SCREEN_LINE& line = window.screen_lines[slot];
    return std::string(line.text, (size_t)line.length);
}

// Pixels left for text once both gaps, 2 more pixels and the bar's button width are taken off. The
// bar counts only while it exists, so call this after adding the lines, when it may have appeared
// and narrowed the area.
INT_S32 available_width(WM_TEXT_WIN& window)
{
    return window.width - window.left_gap - window.right_gap - 2 -
           (window.scrollbar ? window.scrollbar_style.scrollbar_button_width : 0);
}

// Measures with the window's own font and sizes, which makes the result comparable with
// available_width.
INT_S32 text_width(WM_TEXT_WIN& window, const std::string& text)
{
    return WM_SCREEN_OBJECT::surface->get_string_width(window.font_id, window.font_x_sz,
                                                       window.font_y_sz, text.c_str(), -1, 0);
}

TEST_F(TextWin, LineBreaks)
{
    // A break at the very end opens one more, empty line: "one\r\n\r\ntwo\r\n" is stored as "one",
    // "", "two" and "", which makes 4.
    const struct
    {
        const char* text;
        int lines;
    } cases[] = {
        {"one", 1},      {"one\ntwo", 2},   {"one\r\ntwo", 2}, // CR LF is one break
        {"one\rtwo", 2}, {"one\n\ntwo", 3}, {"one\r\n\r\ntwo\r\n", 4},
    };
    for (const auto& c : cases)
    {
        WM_TEXT_WIN* window = make_window(0, 0, 190, 140, 50);
        EXPECT_EQ(window->add_line(c.text, nullptr, COLOUR_BLACK, 0, 1), 1);
        EXPECT_EQ(window->data_count, c.lines) << c.text;
        // Each stored line is a string of its own with its break characters removed, so neither a
        // CR nor an LF may be left after "one".
        EXPECT_STREQ(window->data_lines[0].text, "one");
        delete window;
    }
}

TEST_F(TextWin, WrappingAlwaysEnds)
{
    // 300 characters without spaces in a window about 100 pixels wide.
    WM_TEXT_WIN* window = make_window(0, 0, 99, 140, 50);
    const std::string long_word(300, 'm');
    window->add_line(long_word.c_str(), "", COLOUR_BLACK, 0, 1);
    INT_S32 total = 0;
    for (INT_S32 slot = 0; slot < window->screen_count; ++slot)
    {
        const std::string piece = screen_text(*window, slot);
        // A piece must be strictly narrower than the area, not equal to it. The width is taken
        // after the text was added, so if a scroll bar came up meanwhile, lines wrapped before
        // that must have been wrapped again.
        EXPECT_LT(text_width(*window, piece), available_width(*window)) << slot;
        total += (INT_S32)piece.size();
    }
    // No spaces means nothing may be dropped at a break, so the pieces add up to exactly the
    // characters put in.
    EXPECT_EQ(total, 300);
    EXPECT_GT(window->screen_count, 5);
    delete window;

    // Two words too wide for one line break at the space, which is dropped.
    window = make_window(0, 0, 99, 140, 50);
    window->add_line("Installation finished successfully", "", COLOUR_BLACK, 0, 1);
    ASSERT_GE(window->screen_count, 2);
    EXPECT_EQ(screen_text(*window, 0).back() != ' ', true);
    EXPECT_EQ(screen_text(*window, 1)[0] != ' ', true);
    delete window;

    // A path has no spaces: it breaks after a "/", each line ending with one, never inside a
    // folder's name; a space later on the line still wins.
    window = make_window(0, 0, 149, 140, 50);
    const std::string path = "/tmp/velk-test-rZx2LF/user2/home/.local/share/velk-demo/bin";
    window->add_line((path + ": Permission denied").c_str(), "", COLOUR_BLACK, 0, 1);
    ASSERT_GE(window->screen_count, 3);
    std::string joined;
    for (INT_S32 slot = 0; slot < window->screen_count; ++slot)
    {
        const std::string piece = screen_text(*window, slot);
        // The path has 59 characters. A piece that ends before the 59th lies wholly inside it and
        // must end with a "/"; the one that reaches the end of the path may break at a space
        // instead.
        if (joined.size() + piece.size() < path.size())
        {
            EXPECT_EQ(piece.back(), '/') << piece;
        }
        // Puts back the space that a break after the path has dropped, except after the last
        // piece. On the right-hand side joined still has its length from before this piece, so the
        // sum is the position where the piece ends.
        joined +=
            piece + (slot + 1 < window->screen_count && joined.size() + piece.size() >= path.size()
                         ? " "
                         : "");
    }
    EXPECT_EQ(joined, path + ": Permission denied");
    delete window;

    // The "/" that begins a path stays with its first name: no line ends with " /", even where
    // the line has room for "The log is /t" but not for "The log is /tmp/".
    window = make_window(0, 0, 149, 140, 50);
    // An empty window gives the fixed part of the width, to which the text's width is added. As a
    // piece must be narrower than the area, "The log is /tm" just fails to fit and "The log is /t"
    // still does, which is the tempting place to break.
    const INT_S32 room =
        window->width - available_width(*window) + text_width(*window, "The log is /tm");
    delete window;
    window = make_window(0, 0, (INT_S16)(room - 1), 140, 50);
    window->add_line(("The log is " + path).c_str(), "", COLOUR_BLACK, 0, 1);
    for (INT_S32 slot = 0; slot < window->screen_count; ++slot)
    {
        const std::string piece = screen_text(*window, slot);
        // For pieces of one or two characters the start is 0, because size() - 2 is unsigned and
        // would wrap round for a single character. A lone "/" cannot match the two-character
        // ending, hence the second check.
        EXPECT_NE(piece.substr(piece.size() > 2 ? piece.size() - 2 : 0), " /") << piece;
        EXPECT_NE(piece, "/");
    }
    delete window;

    // Characters wider than the whole area: one per line, and the wrapping ends.
    window = make_window(0, 0, 19, 140, 50);
    // Of 20 pixels, 8 + 8 for the gaps and 2 more are taken, leaving 2, less than a "W" needs. The
    // gaps are set after construction, so the display lines are rebuilt before any text comes in.
    window->left_gap = window->right_gap = 8;
    window->rebuild_screen();
    window->add_line("WWW", "", COLOUR_BLACK, 0, 1);
    EXPECT_EQ(window->screen_count, 3);
    EXPECT_EQ(screen_text(*window, 2), "W");
    delete window;
}

TEST_F(TextWin, ALongTextKeepsItsBeginning)
{
    WM_TEXT_WIN* window = make_window(0, 0, 190, 140, 200);
    // Set before the text is added, so that the view stays at the first line instead of following
    // the newest one.
    window->show_from_top = 1;
    std::string licence;
    for (int i = 1; i <= 3000; ++i)
        licence += "Licence line " + std::to_string(i) +
                   " with words enough to wrap once in this narrow window\r\n";
    window->add_line(licence.c_str(), nullptr, COLOUR_BLACK, 0, 1);
    EXPECT_EQ(window->data_count, 3001); // the text ends with a break: one empty line
    ASSERT_NE(window->scrollbar, nullptr);
    // Each of the 3000 lines wraps at least once and the empty one at the end adds another: 2 *
    // 3000 + 1 = 6001 or more.
    EXPECT_GT(window->screen_count, 6000);
    // Shown from its first line, and every line is still there.
    const INT_S32 first = window->get_first_line();
    EXPECT_EQ(first, 0);
    // Compares the pointers, not the characters: the first display line must refer to the stored
    // text itself.
    EXPECT_EQ(window->screen_lines[first].text, window->data_lines[0].text);
    EXPECT_EQ(screen_text(*window, first).rfind("Licence line 1", 0), 0u);
    EXPECT_STREQ(window->data_lines[2999].text,
                 "Licence line 3000 with words enough to wrap once in this narrow window");
    // The scroll position counts display lines back from the newest, so standing at the first line
    // means standing at the maximum.
    EXPECT_EQ(window->scroll_pos.get_long(window->scroll_pos.value),
              window->scroll_pos.get_long(window->scroll_pos.max));
    delete window;

    // Without show_from_top the view follows the newest line.
    window = make_window(0, 0, 190, 140, 10);
    for (int i = 1; i <= 40; ++i)
        window->add_line(("Line " + std::to_string(i)).c_str(), nullptr, COLOUR_BLACK, 0, 1);
    EXPECT_EQ(window->data_count, 40);
    // view_size is the offset from the first line in view to the last one, so the view holds
    // view_size + 1 lines.
    EXPECT_EQ(screen_text(*window, window->get_first_line() + window->view_size), "Line 40");
    delete window;

    // A full window that may not scroll refuses further lines but keeps them stored.
    window = make_window(0, 0, 190, 40, 10);
    // Starts at 1 so that the 0 expected below can only have come from add_line.
    INT_U8 last = 1;
    for (int i = 1; i <= 10; ++i)
        last = window->add_line("x", nullptr, COLOUR_BLACK, 0, 0);
    EXPECT_EQ(last, 0);
    EXPECT_EQ(window->scrollbar, nullptr);
    EXPECT_EQ(window->data_count, 10);
    delete window;
}

TEST_F(TextWin, RecolouringTakesEveryLine)
{
    const COLOUR recoloured(0xFF12AB34u);
    for (const INT_U8 visible : {1, 0})
    {
        WM_TEXT_WIN* window = make_window(0, 0, 90, 140, 50);
        window->add_line("red", "tag", COLOUR(0xFFFF0000u), 0, 1);
        window->add_line("a long green line that wraps over several display lines of the window",
                         nullptr, COLOUR(0xFF00FF00u), 0, 1);
        window->add_line("blue", nullptr, COLOUR_BLUE, 0, 1);
        // Makes sure the long line really wrapped; otherwise the loop over the display lines would
        // not reach any continuation lines.
        ASSERT_GT(window->screen_count, window->data_count);
        window->visible = visible;
        // Adding the lines may already have asked for a redraw, so the request is cleared to see
        // only what recolour_lines does.
        window->draw_requested = 0;
        window->recolour_lines(recoloured);
        for (INT_S32 i = 0; i < window->data_count; ++i)
            EXPECT_EQ(window->data_lines[i].colour, recoloured) << "data line " << i;
        for (INT_S32 i = 0; i < window->screen_count; ++i)
            EXPECT_EQ(window->screen_lines[i].colour, recoloured) << "display line " << i;
        EXPECT_EQ(window->draw_requested, visible) << "a redraw only when visible";
        // The display lines built again from the stored ones keep the colour; a new line has its own.
        window->rebuild_screen();
        for (INT_S32 i = 0; i < window->screen_count; ++i)
            EXPECT_EQ(window->screen_lines[i].colour, recoloured) << "rebuilt line " << i;
        window->add_line("new", nullptr, COLOUR_WHITE, 0, 1);
        EXPECT_EQ(window->data_lines[window->data_count - 1].colour, COLOUR_WHITE);
        EXPECT_EQ(window->screen_lines[window->screen_count - 1].colour, COLOUR_WHITE);
        delete window;
    }
}

TEST_F(TextWin, TextFilesAddEveryLine)
{
    FOLDER folder;
    ASSERT_TRUE(folder.set("$TEMP", 1));
    // Mixes both kinds of break and holds an empty line: "first", "second", "" and "fourth" make
    // 4, with "fourth" at index 3.
    ASSERT_TRUE(
        velk_test::write_file(folder.get_path_string("notes.txt"), "first\r\nsecond\n\nfourth"));
    WM_TEXT_WIN* window = make_window(0, 0, 190, 140, 5);
    EXPECT_EQ(window->add_text_file(folder, "notes.txt", COLOUR_BLACK), 1);
    EXPECT_EQ(window->data_count, 4);
    EXPECT_STREQ(window->data_lines[3].text, "fourth");
    EXPECT_EQ(window->add_text_file(folder, "missing.txt", COLOUR_BLACK), 0);
    delete window;
}

struct TAG_LOG
{
    int calls = 0;
    std::string tag;
};

// Copies the tag while the call runs, because the window sets clicked_tag back to null afterwards.
// The result it returns comes out of the frame that saw the release.
WM_MESG tag_call(WM_SCREEN_OBJECT* object, void* data, void*)
{
    TAG_LOG* log = static_cast<TAG_LOG*>(data);
    ++log->calls;
    log->tag = static_cast<WM_TEXT_WIN*>(object)->clicked_tag;
    return WM_MESG_HANDLED;
}

TEST_F(TextWin, MarkingAndCopying)
{
    WM_MANAGER root;
    WM_TEXT_WIN* window = make_window(10, 10, 190, 140, 20, 1);
    root.add_object(window, 0);
    window->add_line("abcdefgh", nullptr, COLOUR_BLACK, 0, 1);
    window->add_line("ijklmnop", nullptr, COLOUR_BLACK, 0, 1);
    const INT_S16 line_height = window->get_line_height();
    // Gives an x one pixel inside the character at index: the width of the text before it, plus 1.
    // Without the extra pixel the point would lie right on the border between two characters.
    auto char_x = [&](const char* text, int index) {
        return (
            INT_S16)(window->x + window->left_gap +
                     WM_SCREEN_OBJECT::surface->get_string_width(
                         window->font_id, window->font_x_sz, window->font_y_sz, text, index, 0) +
                     1);
    };
    const INT_S16 row0 = (INT_S16)(window->y + window->top_gap + line_height / 2);
    const INT_S16 row1 = (INT_S16)(row0 + line_height);

    // The first frame with the button down sets the anchor and the second moves the other end. The
    // marking is checked while the button is still held, so it must follow the drag and not wait
    // for the release.
    pointer(char_x("abcdefgh", 2), row0, 1);
    frame(*window);
    pointer(char_x("ijklmnop", 1), row1, 1);
    frame(*window);
    EXPECT_EQ(window->mark_start_line, 0);
    EXPECT_EQ(window->mark_start_char, 2);
    EXPECT_EQ(window->mark_end_line, 1);
    EXPECT_EQ(window->mark_end_char, 1);
    pointer(char_x("ijklmnop", 1), row1, 0);
    frame(*window);
    char copy[64];
    window->get_marked_section(copy, sizeof copy);
    // Both ends are included: "c" to "h" from the first line, "i" and "j" from the second. A space
    // follows the part taken from each line, the last one too.
    EXPECT_STREQ(copy, "cdefgh ij ");
    char small[5];
    // Five bytes hold four characters and the terminator, so the copy is cut to fit and still
    // ended.
    window->get_marked_section(small, sizeof small);
    EXPECT_STREQ(small, "cdef");
    draw(*window);

    // A drag back above its start marks from the pointer to the anchor.
    pointer(char_x("ijklmnop", 3), row1, 1);
    frame(*window);
    pointer(char_x("abcdefgh", 5), row0, 1);
    frame(*window);
    // The marking is kept in text order whichever way the drag went, so the start is the pointer's
    // place here and the end is the anchor.
    EXPECT_EQ(window->mark_start_line, 0);
    EXPECT_EQ(window->mark_start_char, 5);
    EXPECT_EQ(window->mark_end_line, 1);
    EXPECT_EQ(window->mark_end_char, 3);
    pointer(char_x("abcdefgh", 5), row0, 0);
    frame(*window);

    // A click at one point clears the marking.
    pointer(char_x("abcdefgh", 1), row0, 1);
    frame(*window);
    pointer(char_x("abcdefgh", 1), row0, 0);
    frame(*window);
    // A start line of -1 stands for no marking. The buffer still holds the earlier copy, so the
    // empty result shows that get_marked_section writes a terminator even then.
    EXPECT_EQ(window->mark_start_line, -1);
    window->get_marked_section(copy, sizeof copy);
    EXPECT_STREQ(copy, "");
}

TEST_F(TextWin, TaggedLineClicks)
{
    TAG_LOG log;
    WM_MANAGER root;
    WM_TEXT_WIN* window = make_window(10, 10, 190, 140, 20, 0, tag_call, &log);
    root.add_object(window, 0);
    window->add_line("plain line", nullptr, COLOUR_BLACK, 0, 1);
    window->add_line("tagged line", "home", COLOUR_BLACK, 0, 1);
    const INT_S16 line_height = window->get_line_height();
    const INT_S16 row0 = (INT_S16)(window->y + window->top_gap + line_height / 2);
    const INT_S16 row1 = (INT_S16)(row0 + line_height);

    pointer(40, row0, 1);
    frame(*window);
    pointer(40, row0, 0);
    // A line added without a tag takes the press and release without calling back, and the frame
    // reports nothing handled.
    EXPECT_EQ(frame(*window), WM_MESG_NONE);
    EXPECT_EQ(log.calls, 0);

    pointer(40, row1, 1);
    frame(*window);
    pointer(40, row1, 0);
    EXPECT_EQ(frame(*window), WM_MESG_HANDLED);
    EXPECT_EQ(log.calls, 1);
    EXPECT_EQ(log.tag, "home");
    EXPECT_EQ(window->clicked_tag, nullptr);

    // The right button fires on its release too.
    pointer(40, row1, 2);
    frame(*window);
    pointer(40, row1, 0);
    frame(*window);
    EXPECT_EQ(log.calls, 2);

    // A release outside ends the press: coming back later is no click.
    pointer(40, row1, 1);
    frame(*window);
    // This point is beyond the corner at 190, 140. The window has to notice the release there and
    // drop left_pressed, or the next frame over the line with no button down would look like the
    // end of a click.
    pointer(195, 145, 0);
    frame(*window);
    pointer(40, row1, 0);
    frame(*window);
    frame(*window);
    EXPECT_EQ(log.calls, 2);
    EXPECT_EQ(window->left_pressed, 0);
}

TEST_F(TextWin, ScrollBarFollowsTheWheel)
{
    WM_MANAGER root;
    WM_TEXT_WIN* window = make_window(10, 10, 190, 80, 20);
    root.add_object(window, 0);
    for (int i = 1; i <= 30; ++i)
        window->add_line(("Line " + std::to_string(i)).c_str(), nullptr, COLOUR_BLACK, 0, 1);
    ASSERT_NE(window->scrollbar, nullptr);
    const INT_S32 newest_first = window->get_first_line();
    // The newest scroll bar holds the wheel focus.
    EXPECT_EQ(WM_SCREEN_OBJECT::mouse_wheel_focus, window->scrollbar);
    pointer(100, 40, 0);
    MOUSE::wheel_pos = 2;
    frame(root);
    // Two wheel steps move two display lines toward older text: the position rises from 0 to 2 and
    // the first line in view falls by the same 2.
    EXPECT_EQ(window->scroll_pos.get_long(window->scroll_pos.value), 2);
    EXPECT_EQ(window->get_first_line(), newest_first - 2);

    // Clearing removes the bar, and the wheel focus goes with it.
    window->clear();
    EXPECT_EQ(window->scrollbar, nullptr);
    EXPECT_EQ(window->data_count, 0);
    // The wheel focus is static and shared by all screen objects, so it must not go on pointing at
    // a bar that has been removed.
    EXPECT_EQ(WM_SCREEN_OBJECT::mouse_wheel_focus, nullptr);
}

// A window that may take the focus is scrolled by the keys while it has it, from the top of a text
// shown from its top: the first line in view after each key.
TEST_F(TextWin, TheFocusedWindowScrollsWithTheKeys)
{
    WM_MANAGER root;
    WM_TEXT_WIN* window = make_window(10, 10, 190, 80, 40);
    window->show_from_top = 1;
    root.add_object(window, 0);
    for (int i = 1; i <= 30; ++i)
        window->add_line(("Line " + std::to_string(i)).c_str(), nullptr, COLOUR_BLACK, 0, 1);
    ASSERT_NE(window->scrollbar, nullptr);
    EXPECT_FALSE(window->can_have_focus()) << "a Tab stop unless asked";
    window->allow_focus = 1;
    EXPECT_TRUE(window->can_have_focus());
    pointer(300, 300, 0);
    // One frame sees the key down and the next sees it up, so each tap counts once and leaves no
    // key held for the following one.
    auto tap = [&](INT_U32 key) {
        KEYBOARD::code = (INT_S32)key;
        host_input_set_key_down(key, 1);
        frame(root);
        host_input_set_key_down(key, 0);
        frame(root);
    };

    const INT_S32 page = window->view_size;
    const INT_S32 last_top = 30 - (window->view_size + 1);
    ASSERT_GT(page, 2);
    ASSERT_EQ(window->get_first_line(), 0);
    tap(KEY_DOWN);
    EXPECT_EQ(window->get_first_line(), 0) << "scrolled without the focus";
    // Without the focus the window must also leave the key code alone, so that another object can
    // still use it; once focused it sets the code to -1.
    EXPECT_EQ(KEYBOARD::code, KEY_DOWN);
    window->take_focus();
    // Each step starts where the one before ended. The second KEY_DOWN and the last KEY_UP check
    // that the view stops at either end.
    const struct
    {
        INT_U32 key;
        INT_S32 first;
    } steps[] = {
        {KEY_DOWN, 1},        {KEY_PAGE_DOWN, 1 + page},      {KEY_UP, page}, {KEY_END, last_top},
        {KEY_DOWN, last_top}, {KEY_PAGE_UP, last_top - page}, {KEY_HOME, 0},  {KEY_UP, 0}};
    for (const auto& step : steps)
    {
        tap(step.key);
        EXPECT_EQ(window->get_first_line(), step.first) << "after key " << step.key;
        EXPECT_EQ(KEYBOARD::code, -1);
    }
    // A key code left over from before the key went up scrolls nothing.
    KEYBOARD::code = KEY_END;
    frame(root);
    EXPECT_EQ(window->get_first_line(), 0);
    KEYBOARD::code = -1;

    // The focus mark: a frame in the text colour inside the border, shown once a key was used.
    IMAGE* back = WM_SCREEN_OBJECT::surface;
    auto draw_window = [&]() {
        back->clear(COLOUR(0xFF405060u), 1);
        window->draw_object();
    };
    WM_SCREEN_OBJECT::focus_mark_shown = 0;
    draw_window();
    // One pixel inside the shaded border, where the mark's frame runs. The point is taken at the
    // middle of the upper edge and, below, at the mirrored row of the lower edge.
    const INT_S16 inset = (INT_S16)(window->get_shading_size(SCROBJ_SHADING_DEFAULT) + 1);
    const INT_S16 mx = (INT_S16)(window->x + window->width / 2);
    const INT_S16 my = (INT_S16)(window->y + inset);
    EXPECT_NE(wm_test::pixel(mx, my).colour, COLOUR_BLACK.colour);
    WM_SCREEN_OBJECT::focus_mark_shown = 1;
    draw_window();
    EXPECT_EQ(wm_test::pixel(mx, my).colour, COLOUR_BLACK.colour);
    EXPECT_EQ(wm_test::pixel(mx, (INT_S16)(window->y + window->height - 1 - inset)).colour,
              COLOUR_BLACK.colour);
    WM_SCREEN_OBJECT::focus_mark_shown = 0;
    // The focus is static and would outlast this window, so it is cleared before the test ends.
    WM_SCREEN_OBJECT::focal_object = nullptr;
}

TEST_F(TextWin, MarkingScrollsTowardOlderLinesInTheTopBand)
{
    WM_TEXT_WIN* window = make_window(10, 10, 190, 80, 20, 1);
    for (int i = 1; i <= 12; ++i)
        window->add_line(("Line " + std::to_string(i)).c_str(), nullptr, COLOUR_BLACK, 0, 1);
    ASSERT_NE(window->scrollbar, nullptr);
    const INT_S32 top = window->scroll_pos.get_long(window->scroll_pos.max);
    const INT_S16 line_height = window->get_line_height();
    // The press is made lower down, so the anchor is set before the pointer enters the band that
    // scrolls.
    pointer(40, 50, 1);
    frame(*window);
    const INT_S16 band = (INT_S16)(window->y + window->top_gap + line_height / 2);
    // Each frame in the band scrolls by one line and the three extra passes check the stop at the
    // oldest. With a maximum of 3 the positions are 1, 2, 3, 3, 3, 3.
    for (int pass = 1; pass <= top + 3; ++pass)
    {
        pointer(41, band, 1);
        frame(*window);
        EXPECT_EQ(window->scroll_pos.get_long(window->scroll_pos.value), pass < top ? pass : top);
    }
    pointer(41, band, 0);
    frame(*window);
    EXPECT_NE(window->mark_start_line, -1);
    delete window;
}

TEST_F(TextWin, OddTextsWrapAndDraw)
{
    std::string random_bytes;
    RANDOM_SESSION session;
    session.set_random_index(7);
    for (int i = 0; i < 4000; ++i)
        random_bytes += (char)session.get_random_number(1, 256);
    // The byte 1 opens and closes a run of wide characters written as hex numbers after commas.
    // The cases cover a closed run, one that is never closed and markers with nothing between
    // them.
    const std::string cases[] = {
        "\x01,0041,0042\x01 wide run then text",
        "\x01,0041 unterminated wide run that goes on and on and on and on",
        "\x01\x01\x01",
        std::string(5000, 'W'),
        "tabs\tand\tspaces          everywhere                                  end",
        random_bytes,
    };
    for (const std::string& text : cases)
    {
        WM_TEXT_WIN* window = make_window(0, 0, 60, 140, 10, 1);
        window->add_line(text.c_str(), "tag", COLOUR_BLACK, 0, 1);
        INT_S32 shown = 0;
        for (INT_S32 slot = 0; slot < window->screen_count; ++slot)
        {
            // Every display line of a non-empty stored line shows at least one character.
            if (window->screen_lines[slot].text[0])
            {
                EXPECT_GT(window->screen_lines[slot].length, 0);
            }
            shown += window->screen_lines[slot].length;
        }
        // Not an equality, because breaks and the spaces dropped in wrapping are not shown; a
        // larger sum would mean characters shown twice.
        EXPECT_LE(shown, (INT_S32)text.size());
        draw(*window);
        delete window;
    }
}

TEST_F(TextWin, DrawnLook)
{
    IMAGE* back = WM_SCREEN_OBJECT::surface;
    back->clear(COLOUR(0xFF305070u), 1);
    WM_TEXT_WIN* window = make_window(4, 4, 150, 90, 20, 1);
    window->flags &= (INT_U16)~twf_top_align_text;
    window->bg_colour = COLOUR(0xFFF0F0E0u);
    for (int i = 1; i <= 12; ++i)
        window->add_line(("Line number " + std::to_string(i)).c_str(), nullptr,
                         i % 2 ? COLOUR_BLACK : COLOUR(0xFF0000C0u), 0, 1);
    WM_TEXT_WIN* few = make_window(154, 4, 195, 90, 20);
    few->bg_colour = COLOUR(0xFFE0E0F0u);
    few->flags &= (INT_U16)~twf_top_align_text;
    few->add_line("One", nullptr, COLOUR_BLACK, 0, 1);
    few->add_line("Two", nullptr, COLOUR_BLACK, 0, 1);
    // Sets the marking directly, without a drag: from index 2 of the second line in view to index
    // 3 of the line below it.
    window->mark_start_line = window->get_first_line() + 1;
    window->mark_start_char = 2;
    window->mark_end_line = window->mark_start_line + 1;
    window->mark_end_char = 3;
    draw(*window);
    // The bar is a screen object of its own and is drawn separately; it exists because twelve
    // lines are more than the window can show.
    draw(*window->scrollbar);
    draw(*few);
    // Two lines in a window that does not align them to its top stand in its middle.
    const std::pair<int, int> rows = widgets_test::rows_with_colour(154, 4, 195, 90, COLOUR_BLACK);
    ASSERT_GE(rows.first, 4);
    // Compares the space above the text with the space below it. Rows 30 to 63, for example, leave
    // 26 and 27 pixels, within the 3 allowed for rounding and the shape of the letters.
    EXPECT_NEAR(rows.first - 4, 90 - rows.second, 3) << rows.first << ".." << rows.second;
    widgets_test::expect_screenshot("text_win_drawn", 0, 0, 196, 94);
    delete window;
    delete few;
}

TEST_F(TextWin, SkinnedLook)
{
    widgets_test::write_skin_image("tw", 16, 16, COLOUR(0xFF202830u), COLOUR(0xFF8090A0u));
    IMAGE* back = WM_SCREEN_OBJECT::surface;
    back->clear(COLOUR_BLACK, 1);
    WM_STYLE_SET style, bar_style;
    style.fg_colour = COLOUR_WHITE;
    std::strcpy(style.image_path, widgets_test::skin_root_path());
    style.set_image_base_string("tw");
    // Here 120 and 60 are the width and height, not the far corner as in make_window, so the
    // window ends at 123, 63, as the checks below expect.
    WM_TEXT_WIN window(4, 4, 120, 60, style, bar_style, 20, 0, nullptr, nullptr, nullptr);
    // Without a loaded skin the window would take its drawn look, and the colour checks below
    // would say nothing about the skin.
    ASSERT_TRUE(window.is_graphical());
    window.add_line("Skinned text window", nullptr, COLOUR_WHITE, 0, 1);
    window.add_line("second line", nullptr, COLOUR(0xFFFFD000u), 0, 1);
    draw(window);
    // The skin's fill behind the text, the white line above the yellow one.
    EXPECT_EQ(wm_test::pixel(12, 56).colour & 0xFFFFFFu, 0x202830u);
    const std::pair<int, int> white = widgets_test::rows_with_colour(4, 4, 123, 63, COLOUR_WHITE);
    const std::pair<int, int> yellow =
        widgets_test::rows_with_colour(4, 4, 123, 63, COLOUR(0xFFFFD000u));
    ASSERT_GE(white.first, 0);
    EXPECT_GT(yellow.first, white.second);
    widgets_test::expect_screenshot("text_win_skinned", 0, 0, 124, 64);
}

} // namespace
