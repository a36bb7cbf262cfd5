// The ticker and the vidiprinter: line splitting and the line limit, cycles, the joined text with
// its separator, scrolling by the millisecond clock, pause and resume, zero durations, typing out
// and holding lines, and clicks.
#include "widgets_test_util.h"

#include <cstdint>
#include <string>

#include "test_switches.h"
#include "wm_ticker.h"

namespace {

class Ticker : public widgets_test::WIDGET_FIXTURE
{
protected:
    // 100 pixels wide; a text needs speed ms to cross it.
    void make(WM_TICKER& ticker, INT_S16 speed, INT_S16 maximum = 0)
    {
        ticker.setup(10, 10, 109, 29, speed, maximum, COLOUR_WHITE, -1, -1, -1, 0,
                     TICKER_CALLBACK_TYPE_ON_PRESS);
    }
    static INT_S32 pixels(const std::string& text)
    {
        return WM_SCREEN_OBJECT::surface->get_string_width(-1, -1, -1, text.c_str());
    }
    // The ticker drawn alone on a cleared back buffer, as an image of its rectangle.
    static void shoot(WM_TICKER& ticker, IMAGE& shot)
    {
        IMAGE* back = WM_SCREEN_OBJECT::surface;
        back->clear(COLOUR_BLACK, 1);
        draw(ticker);
        shot.reset(ticker.width, ticker.height);
        shot.get(ticker.x, ticker.y, back, IMAGE_COPY_SOLID);
    }
    static std::string line_text(WM_TICKER& ticker, INT_S32 i)
    {
        return static_cast<WM_TICKER_LINE*>(ticker.lines.items[i])->text;
    }
    // Runs frames of 10 ms until the current line changes (at most limit frames).
    static int frames_until_next(WM_TICKER& ticker, int limit = 1000)
    {
        const INT_S16 line = ticker.current_line;
        const INT_U32 start = ticker.start_time;
        for (int i = 1; i <= limit; ++i)
        {
            host_advance_fake_clock(10);
            ticker.update(0);
            if (ticker.current_line != line || ticker.start_time != start)
                return i;
        }
        return -1;
    }
};

int ticker_clicks = 0;
WM_MESG count_ticker_click(WM_SCREEN_OBJECT* object, void*, void*)
{
    WM_TICKER* ticker = static_cast<WM_TICKER*>(object);
    EXPECT_EQ(ticker->click_x, 5);
    ++ticker_clicks;
    return WM_MESG_HANDLED;
}

int cycles_ended = 0;
void count_cycle(void*)
{
    ++cycles_ended;
}

TEST_F(Ticker, AddLineSplitsAtLineBreaks)
{
    WM_TICKER ticker;
    make(ticker, 1000);
    EXPECT_TRUE(ticker.object_type & WM_OBJECT_TYPE_TICKER);
    EXPECT_EQ(ticker.add_line("one\ntwo\r\nthree", nullptr, 0, -1), 3);
    ASSERT_EQ(ticker.lines.count, 4);
    // "\r\n" gives an empty part, kept as its own line.
    const char* expected[] = {"one", "two", "", "three"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(line_text(ticker, i), expected[i]);
    EXPECT_EQ(ticker.add_line("plain", nullptr, 0, -1), 4);
}

TEST_F(Ticker, MaxLinesDropsTheOldestLineNotKept)
{
    const struct
    {
        INT_U8 keep[3];
        const char* left[3];
    } cases[] = {
        {{0, 0, 0}, {"b", "c", "d"}},
        {{1, 0, 0}, {"a", "c", "d"}},
        {{1, 1, 1}, {"b", "c", "d"}}, // all kept: the first goes
    };
    for (const auto& c : cases)
    {
        WM_TICKER ticker;
        make(ticker, 1000, 3);
        ticker.add_line("a", nullptr, c.keep[0], -1);
        ticker.add_line("b", nullptr, c.keep[1], -1);
        ticker.add_line("c", nullptr, c.keep[2], -1);
        EXPECT_EQ(ticker.add_line("d", nullptr, 0, -1), 2);
        ASSERT_EQ(ticker.lines.count, 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(line_text(ticker, i), c.left[i]);
    }
}

TEST_F(Ticker, LinesScrollAcrossAndEndTheirCycles)
{
    WM_TICKER ticker;
    make(ticker, 1000);
    ticker.end_of_cycle_callback = count_cycle;
    cycles_ended = 0;
    ticker.add_line("Once", nullptr, 0, 0);
    ticker.add_line("Always", nullptr, 0, -1);
    EXPECT_EQ(ticker.update(0), 1);
    EXPECT_EQ(ticker.current_line, 0);
    EXPECT_EQ(ticker.text_x, 110);
    const INT_U32 duration = ticker.duration;
    EXPECT_EQ(duration, (INT_U32)(1000 * (100 + ticker.text_width) / 100));
    // Half way the text has travelled half its path.
    host_advance_fake_clock(duration / 2);
    EXPECT_EQ(ticker.update(0), 1);
    EXPECT_NEAR(ticker.text_x, 110 - (100 + ticker.text_width) / 2, 1);
    host_advance_fake_clock(duration / 2 + 1);
    ticker.update(0);
    EXPECT_EQ(ticker.current_line, 1);
    EXPECT_EQ(cycles_ended, 0);
    // The end of the lines ends the cycle: the line with cycles 0 is gone.
    frames_until_next(ticker);
    EXPECT_EQ(cycles_ended, 1);
    ASSERT_EQ(ticker.lines.count, 1);
    EXPECT_EQ(line_text(ticker, 0), "Always");
    EXPECT_EQ(ticker.current_line, 0);
    frames_until_next(ticker);
    EXPECT_EQ(cycles_ended, 2);
    EXPECT_EQ(ticker.lines.count, 1);
}

TEST_F(Ticker, PauseAndResumeContinueFromTheSamePlace)
{
    WM_TICKER ticker;
    make(ticker, 1000);
    ticker.add_line("News", nullptr, 0, -1);
    ticker.update(0);
    host_advance_fake_clock(300);
    ticker.update(0);
    const INT_S16 before = ticker.text_x;
    ticker.set_paused(1);
    host_advance_fake_clock(2000);
    EXPECT_EQ(ticker.update(0), 0);
    EXPECT_EQ(ticker.text_x, before);
    ticker.set_paused(0);
    ticker.update(0);
    EXPECT_EQ(ticker.text_x, before);
    host_advance_fake_clock(100);
    ticker.update(0);
    EXPECT_LT(ticker.text_x, before);
}

TEST_F(Ticker, ASeparatorJoinsTheLinesAndEveryPassEndsACycle)
{
    WM_TICKER ticker;
    make(ticker, 1000);
    ticker.callback = count_ticker_click;
    ticker.add_line("a", nullptr, 0, 1);
    ticker.add_line("b", nullptr, 0, -1);
    ticker.set_seperator_text(" * ");
    ASSERT_NE(ticker.overall_text, nullptr);
    EXPECT_STREQ(ticker.overall_text, " * a * b * ");
    EXPECT_STREQ(ticker.get_current_text(), " * a * b * ");
    cycles_ended = 0;
    ticker.end_of_cycle_callback = count_cycle;
    // Starting the first pass ends no cycle.
    ticker.update(0);
    EXPECT_EQ(cycles_ended, 0);
    frames_until_next(ticker);
    EXPECT_EQ(cycles_ended, 1);
    EXPECT_STREQ(ticker.overall_text, " * a * b * ");
    frames_until_next(ticker);
    EXPECT_EQ(cycles_ended, 2);
    // "a" had one more cycle and is gone after the second pass.
    EXPECT_STREQ(ticker.overall_text, " * b * ");
    // Clicks are ignored in this mode.
    ticker_clicks = 0;
    widgets_test::pointer(15, 15, 1);
    ticker.monitor();
    EXPECT_EQ(ticker_clicks, 0);
    ticker.set_seperator_text(nullptr);
    EXPECT_EQ(ticker.overall_text, nullptr);
}

// With a separator, a line added with no cycles to spare passes once before it goes; dropping a
// line for the limit neither restarts the pass nor ends a cycle, and what shows stays in place
// when the dropped line had passed already.
TEST_F(Ticker, ASeparatorPassSurvivesLinesComingAndGoing)
{
    WM_TICKER once;
    make(once, 1000);
    once.set_seperator_text(" * ");
    once.add_line("Flash", nullptr, 0, 0);
    once.update(0);
    EXPECT_STREQ(once.get_current_text(), " * Flash * ");
    EXPECT_EQ(once.lines.count, 1);
    frames_until_next(once);
    EXPECT_EQ(once.lines.count, 0);

    // One pixel per millisecond, so the pass's time and place agree exactly.
    WM_TICKER ticker;
    make(ticker, 100, 2);
    ticker.set_seperator_text(" * ");
    ticker.add_line("first", nullptr, 0, -1);
    ticker.add_line("second, longer than the ticker is wide", nullptr, 0, -1);
    cycles_ended = 0;
    ticker.end_of_cycle_callback = count_cycle;
    ticker.update(0);
    // "first" with its separators has passed the left edge, "second" fills the ticker.
    host_advance_fake_clock((INT_U32)(100 + pixels(" * first * ") + 20));
    ticker.update(0);
    IMAGE before, after;
    shoot(ticker, before);
    const INT_U32 start = ticker.start_time;
    ticker.add_line("third", nullptr, 0, -1);
    EXPECT_STREQ(ticker.overall_text, " * second, longer than the ticker is wide * third * ");
    ticker.update(0);
    EXPECT_EQ(cycles_ended, 0);
    EXPECT_NE(ticker.start_time, start);
    shoot(ticker, after);
    EXPECT_EQ(velk_test::count_differing_pixels(before, after, 0), 0);
}

// A joined text wider than 16-bit coordinates runs to its end: its last characters come into view
// and are drawn where a short text would be.
TEST_F(Ticker, AJoinedTextWiderThan32767PixelsShowsInFull)
{
    WM_TICKER ticker;
    make(ticker, 100); // one pixel per millisecond
    const std::string tail = std::string(30, 'M') + "0123456789";
    std::string line = std::string(5000, 'M') + tail;
    ticker.add_line(line.c_str(), nullptr, 0, -1);
    ticker.set_seperator_text(" | ");
    ticker.update(0);
    const INT_S32 whole = pixels(ticker.overall_text);
    ASSERT_GT(whole, 32767);
    EXPECT_EQ(ticker.duration, (INT_U32)(100 + whole));
    // The text ends 50 pixels into the ticker.
    host_advance_fake_clock((INT_U32)(whole + 50));
    ticker.update(0);
    EXPECT_EQ(ticker.text_x, INT16_MIN);
    IMAGE shot;
    shoot(ticker, shot);

    IMAGE* back = WM_SCREEN_OBJECT::surface;
    back->clear(COLOUR_BLACK, 1);
    back->set_active_area(10, 10, 109, 29);
    const std::string end = tail + " | ";
    back->process_and_render_string((INT_S16)(60 - pixels(end)), (INT_S16)(10 + (20 - 12) / 2),
                                    COLOUR_WHITE, COLOUR_INVISIBLE, COLOUR_INVISIBLE, -1, -1, -1,
                                    end.c_str(), 0);
    IMAGE expected;
    expected.reset(100, 20);
    expected.get(10, 10, back, IMAGE_COPY_SOLID);
    EXPECT_EQ(velk_test::count_differing_pixels(shot, expected, 0), 0);
    IMAGE empty;
    empty.reset(100, 20);
    empty.clear(COLOUR_BLACK, 1);
    EXPECT_GT(velk_test::count_differing_pixels(shot, empty, 0), 50);
}

// Clearing or destroying a ticker with a separator frees its joined text (LeakSanitizer sees the
// destroyed one).
TEST_F(Ticker, ClearingFreesTheJoinedText)
{
    WM_TICKER ticker;
    make(ticker, 1000);
    ticker.add_line("a", nullptr, 0, -1);
    ticker.set_seperator_text(" * ");
    ASSERT_NE(ticker.overall_text, nullptr);
    ticker.clear();
    EXPECT_EQ(ticker.overall_text, nullptr);
    EXPECT_EQ(ticker.get_current_text(), nullptr);
    WM_TICKER* destroyed = new WM_TICKER;
    make(*destroyed, 1000);
    destroyed->set_seperator_text(" * ");
    destroyed->add_line("b", nullptr, 0, -1);
    delete destroyed;
}

TEST_F(Ticker, ZeroSpeedShowsTheTextAtOnce)
{
    WM_TICKER ticker;
    make(ticker, 0);
    ticker.add_line("Still", nullptr, 0, -1);
    EXPECT_EQ(ticker.update(0), 1);
    EXPECT_EQ(ticker.duration, 0u);
    EXPECT_EQ(ticker.text_x, 10);
    for (int i = 0; i < 3; ++i)
    {
        host_advance_fake_clock(10);
        ticker.update(0);
        EXPECT_EQ(ticker.text_x, 10);
    }
    draw(ticker);
}

TEST_F(Ticker, ClicksFollowTheCallbackType)
{
    WM_TICKER ticker;
    ticker.callback = count_ticker_click;
    ticker.setup(10, 10, 109, 29, 1000, 0, COLOUR_WHITE, -1, -1, -1, 0,
                 TICKER_CALLBACK_TYPE_ON_PRESS_AND_RELEASE);
    ticker_clicks = 0;
    widgets_test::pointer(15, 15, 1);
    EXPECT_EQ(ticker.monitor(), WM_MESG_HANDLED);
    ticker.monitor();
    widgets_test::pointer(15, 15, 0);
    ticker.monitor();
    EXPECT_EQ(ticker_clicks, 2);
    EXPECT_EQ(ticker.click_x, -1);
}

TEST_F(Ticker, DeleteLineKeepsTheCurrentLine)
{
    WM_TICKER ticker;
    make(ticker, 1000);
    for (const char* t : {"a", "b", "c"})
        ticker.add_line(t, nullptr, 0, -1);
    ticker.current_line = 2;
    ticker.delete_line(0);
    EXPECT_EQ(ticker.current_line, 1);
    ticker.delete_line(1);
    EXPECT_EQ(ticker.current_line, -1);
    ticker.delete_line(7);
    EXPECT_EQ(ticker.lines.count, 1);
    ticker.delete_line(0);
    EXPECT_EQ(ticker.lines.count, 0);
    EXPECT_EQ(ticker.start_time, 0u);
    EXPECT_EQ(ticker.update(0), 0);
}

TEST_F(Ticker, VidiprinterTypesALineAndHoldsIt)
{
    WM_VIDIPRINTER printer;
    printer.vidiprinter_setup(10, 10, 109, 29, 100, 500, 0, COLOUR_WHITE, -1, -1, -1, 0,
                              TICKER_CALLBACK_TYPE_ON_PRESS, 0);
    EXPECT_TRUE(printer.object_type & WM_OBJECT_TYPE_VIDIPRINTER);
    EXPECT_TRUE(printer.object_type & WM_OBJECT_TYPE_TICKER);
    printer.add_line("Goal!", nullptr, 0, -1);
    printer.add_line("", nullptr, 0, -1);
    EXPECT_EQ(printer.update(0), 1);
    EXPECT_EQ(printer.current_line, 0);
    EXPECT_EQ(printer.typed_length, 0);
    EXPECT_EQ(printer.held_char, 'G');
    EXPECT_EQ(printer.duration, 500u);
    std::string shown;
    for (int step = 1; step <= 5; ++step)
    {
        host_advance_fake_clock(100);
        printer.update(0);
        EXPECT_EQ(printer.typed_length, step);
        shown = std::string("Goal!").substr(0, (size_t)step);
        EXPECT_EQ(printer.typed_text, shown);
    }
    // The line text itself is never cut.
    EXPECT_EQ(line_text(printer, 0), "Goal!");
    // Held for 500 ms, then the (empty) next line, which shows at once without dividing by 0.
    host_advance_fake_clock(400);
    printer.update(0);
    EXPECT_EQ(printer.current_line, 0);
    host_advance_fake_clock(200);
    printer.update(0);
    EXPECT_EQ(printer.current_line, 1);
    EXPECT_EQ(printer.duration, 0u);
    host_advance_fake_clock(10);
    printer.update(0);
    EXPECT_EQ(printer.typed_text, "");
    draw(printer);
    // After the hold the first line comes back.
    host_advance_fake_clock(600);
    printer.update(0);
    EXPECT_EQ(printer.current_line, 0);
}

TEST_F(Ticker, VidiprinterNeverSplitsAWideCharacter)
{
    WM_VIDIPRINTER printer;
    printer.vidiprinter_setup(10, 10, 109, 29, 100, 0, 0, COLOUR_WHITE, -1, -1, -1, 0,
                              TICKER_CALLBACK_TYPE_ON_PRESS, 1);
    // "a", then the wide characters U+0101 and U+0102, then "b".
    printer.add_line("a\x01,0101,0102\x01"
                     "b",
                     nullptr, 0, -1);
    printer.update(0);
    EXPECT_EQ(printer.text_width, 4);
    for (INT_S16 step = 1; step <= 4; ++step)
    {
        host_advance_fake_clock(100);
        printer.update(0);
        EXPECT_EQ(printer.typed_length, step);
        // Every shown part is a whole text: any open run is closed.
        size_t markers = 0;
        for (char c : printer.typed_text)
            markers += c == '\x01';
        EXPECT_EQ(markers % 2, 0u) << printer.typed_text;
    }
}

} // namespace
