// The ticker and the vidiprinter: line splitting and the line limit, cycles, the joined text with
// its separator, scrolling by the millisecond clock, pause and resume, zero durations, typing out
// and holding lines, and clicks.
#include "widgets_test_util.h"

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
    ticker.update(0);
    EXPECT_EQ(cycles_ended, 1);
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
