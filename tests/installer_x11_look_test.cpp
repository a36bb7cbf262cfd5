// The demo installer's look in a real X server, checked on the window's own pixels: a box dims
// the whole page behind it, no light line runs along the window's bottom, the button that Return
// presses wears its own look, the disabled folder field stays readable, and an error box's
// buttons keep their icons beside their labels. Driven with XTest keys (through xdotool);
// failed, saying why, where Xvfb, xdotool or xwd is missing or no X server starts.
#include "x11_session.h"

#include <cmath>
#include <fstream>

namespace {

using namespace x11_test;

uint32_t pixel(const XWD_PICTURE& p, int x, int y)
{
    return p.pixels[size_t(y) * size_t(p.width) + size_t(x)];
}

int channel(uint32_t rgb, int shift)
{
    return int(rgb >> shift & 0xFF);
}

// Whether after is before dimmed to half, each channel within the rounding of a blend.
bool dimmed(uint32_t before, uint32_t after)
{
    for (int shift : {0, 8, 16})
        if (std::abs(channel(after, shift) - channel(before, shift) / 2) > 2)
            return false;
    return true;
}

// The contrast ratio of two colours as the web's accessibility rules define it (1 to 21).
double contrast(uint32_t a, uint32_t b)
{
    auto luminance = [](uint32_t rgb) {
        double sum = 0;
        const double weights[3] = {0.0722, 0.7152, 0.2126}; // blue, green, red
        for (int k = 0; k < 3; ++k)
        {
            const double c = channel(rgb, 8 * k) / 255.0;
            sum += weights[k] * (c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
        }
        return sum;
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The default look's blue fill (it runs from #4A8BE8 down to #2862C4), unlike anything else
// that a box or the dimmed page shows.
bool default_blue(uint32_t rgb)
{
    const int r = channel(rgb, 16), g = channel(rgb, 8), b = channel(rgb, 0);
    return b >= 180 && r <= 90 && g >= 85 && g <= 150;
}

// The ordinary buttons' slate fill (#62748C down to #4A5B72).
bool slate(uint32_t rgb)
{
    const int r = channel(rgb, 16), g = channel(rgb, 8), b = channel(rgb, 0);
    return r >= 70 && r <= 102 && g >= 87 && g <= 120 && b >= 110 && b <= 145 && b - r >= 35 &&
           b - r <= 45;
}

struct BOX
{
    int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
    bool empty() const { return x2 < x1; }
    void add(int x, int y)
    {
        if (empty())
        {
            x1 = x2 = x;
            y1 = y2 = y;
            return;
        }
        x1 = std::min(x1, x);
        x2 = std::max(x2, x);
        y1 = std::min(y1, y);
        y2 = std::max(y2, y);
    }
};

// Keeps the window's picture beside the test's output, for a look at a failure.
void keep(const std::string& name, const std::string& dump)
{
    velk_test::write_file(velk_test::scratch_dir() + "/" + name + ".xwd", dump);
}

TEST(INSTALLER_X11_LOOK, ABoxDimsTheWholePageBehindItAndMarksItsDefaultButton)
{
    INSTALLER_IN_X run;
    run.start("look-box");
    if (IsSkipped() || HasFatalFailure())
        return;
    // Shift+Tab from the first language reaches Quit, whose question opens over the page.
    XWD_PICTURE page, boxed;
    ASSERT_TRUE(run.x.key("shift+Tab"));
    ASSERT_TRUE(run.picture(page));
    // No light line runs across the window a few pixels above its bottom edge: no row near the
    // bottom is lighter than the rows on both sides of it along the window's width.
    for (int y = page.height - 6; y < page.height - 1; ++y)
    {
        int lighter = 0;
        auto sum = [](uint32_t c) { return channel(c, 0) + channel(c, 8) + channel(c, 16); };
        for (int x = 0; x < page.width; ++x)
            lighter += sum(pixel(page, x, y)) >= sum(pixel(page, x, y - 1)) + 6 &&
                       sum(pixel(page, x, y)) >= sum(pixel(page, x, y + 1)) + 6;
        EXPECT_LT(lighter, page.width / 20) << "a light line in row " << y;
    }
    ASSERT_TRUE(run.x.key("Return")) << "the question did not open";
    ASSERT_TRUE(run.picture(boxed));
    ASSERT_EQ(boxed.width, page.width);
    ASSERT_EQ(boxed.height, page.height);

    // Where the picture is not the page dimmed to half is the box, and it is a rectangle well
    // inside the window: everything around it, the page's text beside and under its edges
    // included, is dimmed, so that no line of the page runs on at full strength past the box.
    BOX box;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
            if (!dimmed(pixel(page, x, y), pixel(boxed, x, y)))
                box.add(x, y);
    ASSERT_FALSE(box.empty()) << "no box opened";
    EXPECT_GT(box.x1, 0);
    EXPECT_GT(box.y1, 0);
    EXPECT_LT(box.x2, page.width - 1);
    EXPECT_LT(box.y2, page.height - 1);
    EXPECT_LT((box.x2 - box.x1 + 1) * (box.y2 - box.y1 + 1), page.width * page.height / 2)
        << "the page is not dimmed around the box";

    // The box's answer that Return gives (No) is blue, the other (Yes) slate.
    int blue = 0, grey_blue = 0;
    for (int y = box.y1; y <= box.y2; ++y)
        for (int x = box.x1; x <= box.x2; ++x)
        {
            blue += default_blue(pixel(boxed, x, y));
            grey_blue += slate(pixel(boxed, x, y));
        }
    EXPECT_GT(blue, 300) << "no button of the box wears the default look";
    EXPECT_GT(grey_blue, 300) << "the box's other button is not in the ordinary look";
    if (HasFailure())
        keep("look-box", run.x.picture());
}

// On the options page, run as root: the field that stands for the system-wide folder is
// disabled, and its text still meets 4.5:1 on the field.
TEST(INSTALLER_X11_LOOK, TheDisabledFolderFieldIsReadable)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root is offered the system-wide folder";
    INSTALLER_IN_X run;
    run.start("look-field");
    if (IsSkipped() || HasFatalFailure())
        return;
    // Language; the licence, whose text has the focus, so that Shift+Tab reaches Agree; release
    // notes; type; then Tab from Install onto "Install for all users", which is ticked: the field
    // shows its note, disabled. Space unticks it, sent once: a second one would tick it again.
    for (const char* step : {"Return", "shift+Tab", "Return", "Return", "Return"})
        ASSERT_TRUE(run.x.key(step)) << "the wizard did not react to " << step;
    ASSERT_TRUE(run.x.key_once("Tab"));
    XWD_PICTURE disabled, enabled;
    ASSERT_TRUE(run.picture(disabled));
    ASSERT_TRUE(run.x.key_once("space"));
    ASSERT_TRUE(run.picture(enabled));

    // What changed falls into bands of rows: the tick, and the field with its "..." button
    // (the most pixels). The field's note begins at the band's first changed column.
    std::vector<int> per_row(size_t(disabled.height), 0);
    for (int y = 0; y < disabled.height; ++y)
        for (int x = 0; x < disabled.width; ++x)
            per_row[size_t(y)] += pixel(disabled, x, y) != pixel(enabled, x, y);
    int best_top = -1, best_bottom = -1, best_count = 0;
    for (int y = 0; y < disabled.height;)
    {
        if (per_row[size_t(y)] == 0)
        {
            ++y;
            continue;
        }
        int top = y, count = 0;
        while (y < disabled.height && per_row[size_t(y)] > 0)
            count += per_row[size_t(y++)];
        if (count > best_count)
            best_top = top, best_bottom = y - 1, best_count = count;
    }
    ASSERT_GT(best_count, 0) << "unticking changed nothing";
    int left = disabled.width;
    for (int y = best_top; y <= best_bottom; ++y)
        for (int x = 0; x < disabled.width; ++x)
            if (pixel(disabled, x, y) != pixel(enabled, x, y))
                left = std::min(left, x);
    // The note's first words, well inside the field: its darkest ink against the field.
    uint32_t ink = 0xFFFFFF, field = 0;
    for (int y = best_top; y <= best_bottom; ++y)
        for (int x = left; x < std::min(disabled.width, left + 100); ++x)
        {
            const uint32_t p = pixel(disabled, x, y);
            auto sum = [](uint32_t c) { return channel(c, 0) + channel(c, 8) + channel(c, 16); };
            if (pixel(enabled, x, y) != p && sum(p) < sum(ink))
                ink = p;
            if (sum(p) > sum(field))
                field = p;
        }
    EXPECT_GE(contrast(ink, field), 4.5)
        << std::hex << "ink " << ink << " on " << field << std::dec << ", rows " << best_top
        << " to " << best_bottom << " from column " << left;
    if (HasFailure())
        keep("look-field", run.x.picture());
}

// A file that cannot be installed opens the copy-error box: its default button (Go on) shows
// its icon beside its label, with space between them, never over it.
TEST(INSTALLER_X11_LOOK, ErrorBoxButtonsKeepTheirIconsBesideTheirLabels)
{
    INSTALLER_IN_X run;
    run.start("look-error");
    if (IsSkipped() || HasFatalFailure())
        return;
    // A file where the product's "bin" folder goes: its files cannot be written, even by root.
    const std::string product = run.installed();
    ASSERT_EQ(system(("mkdir -p '" + product + "'").c_str()), 0);
    ASSERT_TRUE(velk_test::write_file(product + "/bin", "in the way"));

    ASSERT_TRUE(run.press_install()) << "Install was not pressed";
    XWD_PICTURE boxed;
    ASSERT_TRUE(run.picture(boxed));

    // The blue button, and in it the columns that hold white ink: the icon's, a gap, then the
    // label's.
    BOX button;
    for (int y = 0; y < boxed.height; ++y)
        for (int x = 0; x < boxed.width; ++x)
            if (default_blue(pixel(boxed, x, y)))
                button.add(x, y);
    ASSERT_FALSE(button.empty()) << "no default button on the screen";
    ASSERT_LT(button.x2 - button.x1, 200) << "more than one button is blue";
    // Within its rounded edge, which shows the box's white at its corners.
    const int inset = (button.y2 - button.y1) / 4;
    button.x1 += 3;
    button.x2 -= 3;
    std::vector<bool> inked;
    for (int x = button.x1; x <= button.x2; ++x)
    {
        bool any = false;
        for (int y = button.y1 + inset; y <= button.y2 - inset; ++y)
        {
            const uint32_t p = pixel(boxed, x, y);
            any = any || (channel(p, 0) > 225 && channel(p, 8) > 225 && channel(p, 16) > 225);
        }
        inked.push_back(any);
    }
    std::vector<std::pair<int, int>> runs; // first column, width
    for (size_t i = 0; i < inked.size();)
    {
        if (!inked[i])
        {
            ++i;
            continue;
        }
        const size_t first = i;
        while (i < inked.size() && inked[i])
            ++i;
        runs.push_back({int(first), int(i - first)});
    }
    ASSERT_GE(runs.size(), 2u) << "no icon and label";
    // The tick icon is 16 pixels wide with its strokes from its 3rd to its 14th column.
    EXPECT_GE(runs[0].second, 8) << "the first ink is not the icon";
    EXPECT_LE(runs[0].second, 16) << "the icon runs into the label";
    EXPECT_GE(runs[1].first - (runs[0].first + runs[0].second), 3)
        << "no space between the icon and the label";
    // The label's ink stays clear of the button's ends.
    EXPECT_GE(runs[0].first, 4);
    EXPECT_LE(runs.back().first + runs.back().second, int(inked.size()) - 4);
    if (HasFailure())
        keep("look-error", run.x.picture());
}

// The way to the options page in a language: English is the first on the language page, German
// the next (Tab reaches it); then as reach_options goes on.
bool reach_options_in(DEMO_INSTALLER_RUN& run, bool german)
{
    if (german && !run.x.key("Tab"))
        return false;
    for (const char* step : {"Return", "shift+Tab", "Return", "Return", "Return"})
        if (!run.x.key(step))
            return false;
    return true;
}

// A stretch of rows, [first, last].
struct SPAN
{
    int first = 0, last = -1;
    int doubled_centre() const { return first + last; }
};

// The runs of consecutive rows in which column x differs from the panel's colour, between top
// and bottom.
std::vector<SPAN> runs_down(const XWD_PICTURE& p, int x, int top, int bottom, uint32_t panel)
{
    std::vector<SPAN> runs;
    for (int y = top; y <= bottom; ++y)
    {
        if (pixel(p, x, y) == panel)
            continue;
        if (runs.empty() || runs.back().last != y - 1)
            runs.push_back({y, y});
        else
            runs.back().last = y;
    }
    return runs;
}

// On the options page, run as root (the extra "Install for all users" row) in English and in
// German: the marks of the check boxes start in the folder field's column, both questions start
// in one column, and the rows are evenly spaced: from a question to its first control, and from
// one control to the next, the same distance, measured on the window's pixels.
TEST(INSTALLER_X11_LOOK, TheOptionsPageRowsAreEvenAndItsColumnsAligned)
{
    for (const bool german : {false, true})
    {
        SCOPED_TRACE(german ? "German" : "English");
        INSTALLER_IN_X run;
        run.start(german ? "look-rows-de" : "look-rows");
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(reach_options_in(run, german));
        XWD_PICTURE page;
        const std::string shown = run.x.settle(12000);
        ASSERT_TRUE(page.read(shown));
        // A failure below keeps the picture it measured.
        struct KEEP_ON_FAILURE
        {
            const char* name;
            const std::string& dump;
            ~KEEP_ON_FAILURE()
            {
                if (::testing::Test::HasFailure())
                    keep(name, dump);
            }
        } keep_on_failure{german ? "look-rows-de" : "look-rows", shown};
        // The panel's colour is that of the most pixels in the window's middle; the folder field
        // is the longest run of other pixels along a row, its top edge.
        const uint32_t panel = pixel(page, page.width / 2, page.height / 2 - 60);
        int field_x = -1, field_y = -1, longest = 0;
        for (int y = 0; y < page.height; ++y)
            for (int x = 0; x < page.width;)
            {
                if (pixel(page, x, y) == panel)
                {
                    ++x;
                    continue;
                }
                const int from = x;
                while (x < page.width && pixel(page, x, y) != panel)
                    ++x;
                // Only a run with the panel on both sides: not the window's own background.
                if (from > 0 && x < page.width && x - from > longest)
                    longest = x - from, field_x = from, field_y = y;
            }
        ASSERT_GT(longest, 150) << "no folder field";
        // Down the field's first column: the marks of the check boxes and the field itself, each
        // starting there, with the panel just left of them.
        const std::vector<SPAN> found = runs_down(page, field_x, field_y - 100,
                                                  std::min(page.height - 1, field_y + 170), panel);
        std::vector<SPAN> controls;
        for (const SPAN& s : found)
            if (s.last - s.first >= 9)
                controls.push_back(s);
        // Before the field the "all users" box, after it the two shortcut boxes.
        std::string listed;
        for (const SPAN& s : found)
            listed += " " + std::to_string(s.first) + "-" + std::to_string(s.last);
        ASSERT_EQ(controls.size(), 4u) << "not the four controls in column " << field_x
                                       << " (field row " << field_y << "), runs:" << listed;
        for (const SPAN& s : controls)
            for (int y = s.first; y <= s.last; ++y)
                EXPECT_EQ(pixel(page, field_x - 1, y), panel)
                    << "a control starts left of the field's column in row " << y;
        const int mark = controls[0].last - controls[0].first;
        for (size_t k : {size_t(2), size_t(3)})
            EXPECT_EQ(controls[k].last - controls[k].first, mark) << "marks of unequal size";

        // The questions: ink left of the field's column, each starting with a "W" ("Where",
        // "Which", "Wohin", "Welche"), whose rows are measured on its first few columns.
        int panel_left = 0;
        while (panel_left < field_x && pixel(page, panel_left, field_y) != panel)
            ++panel_left;
        int question_x = page.width;
        for (int y = field_y - 80; y < field_y + 170; ++y)
            for (int x = panel_left + 1; x < field_x - 10; ++x)
                if (pixel(page, x, y) != panel)
                    question_x = std::min(question_x, x);
        ASSERT_LT(question_x, field_x);
        std::vector<SPAN> questions;
        for (int y = field_y - 80; y < field_y + 170; ++y)
        {
            bool ink = false;
            for (int x = question_x; x < question_x + 8; ++x)
                ink = ink || pixel(page, x, y) != panel;
            if (!ink)
                continue;
            if (questions.empty() || questions.back().last != y - 1)
                questions.push_back({y, y});
            else
                questions.back().last = y;
        }
        std::string rows_seen;
        for (const SPAN& q : questions)
            rows_seen += " " + std::to_string(q.first) + "-" + std::to_string(q.last);
        ASSERT_EQ(questions.size(), 2u)
            << "not the two questions, from column " << question_x << ":" << rows_seen;
        // Both questions start in the same column.
        for (const SPAN& q : questions)
        {
            int left = page.width;
            for (int y = q.first; y <= q.last; ++y)
                for (int x = question_x - 4; x < question_x + 8; ++x)
                    if (pixel(page, x, y) != panel)
                        left = std::min(left, x);
            EXPECT_EQ(left, question_x) << "the questions start in different columns";
        }
        // The distances, doubled so that half pixels count: question to "all users", "all
        // users" to the field; question to the desktop box, desktop box to menu box.
        const int pitch = controls[1].doubled_centre() - controls[0].doubled_centre();
        EXPECT_EQ(controls[3].doubled_centre() - controls[2].doubled_centre(), pitch);
        const int after_question = controls[0].doubled_centre() - questions[0].doubled_centre();
        EXPECT_EQ(controls[2].doubled_centre() - questions[1].doubled_centre(), after_question);
        EXPECT_LE(std::abs(after_question - pitch), 4)
            << "a question is not as far from its first control as one control from the next";
        if (HasFailure())
        {
            for (const SPAN& s : controls)
                ADD_FAILURE() << "control rows " << s.first << " to " << s.last;
            for (const SPAN& q : questions)
                ADD_FAILURE() << "question rows " << q.first << " to " << q.last;
            keep(german ? "look-rows-de" : "look-rows", run.x.picture());
        }
    }
}

// A second box over a box: the new-folder prompt over the folder chooser. The page behind them
// stays dimmed once, exactly as behind the chooser alone, and the chooser under the prompt is
// dimmed at most once.
TEST(INSTALLER_X11_LOOK, ASecondBoxDimsThePageNoFurther)
{
    INSTALLER_IN_X run;
    run.start("look-two-boxes");
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(run.reach_options());
    // From Install to the folder's "..." (past "Install for all users" as root).
    for (int i = geteuid() == 0 ? 2 : 1; i > 0; --i)
        ASSERT_TRUE(run.x.key("Tab"));
    XWD_PICTURE page, one, two;
    ASSERT_TRUE(run.picture(page));
    ASSERT_TRUE(run.x.key("Return")) << "the folder chooser did not open";
    // Tab, Tab to New folder.
    ASSERT_TRUE(run.x.key("Tab"));
    ASSERT_TRUE(run.x.key("Tab"));
    ASSERT_TRUE(run.picture(one));
    ASSERT_TRUE(run.x.key("Return")) << "the new-folder prompt did not open";
    ASSERT_TRUE(run.picture(two));
    ASSERT_EQ(one.width, page.width);
    ASSERT_EQ(two.width, page.width);

    // The chooser: where the picture with it is not the page dimmed.
    BOX chooser, prompt;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
            if (!dimmed(pixel(page, x, y), pixel(one, x, y)))
                chooser.add(x, y);
    ASSERT_FALSE(chooser.empty()) << "no chooser";
    // Dimmed twice: each channel at a quarter, where that differs from a half.
    auto dimmed_twice = [](uint32_t before, uint32_t after) {
        for (int shift : {0, 8, 16})
            if (std::abs(channel(after, shift) - channel(before, shift) / 4) > 2)
                return false;
        return !dimmed(before, after);
    };
    // The prompt: where the picture is neither the chooser as it was nor that dimmed, once or
    // twice.
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
        {
            const uint32_t a = pixel(one, x, y), b = pixel(two, x, y);
            if (a != b && !dimmed(a, b) && !dimmed_twice(a, b))
                prompt.add(x, y);
        }
    ASSERT_FALSE(prompt.empty()) << "no prompt";
    int page_changed = 0, chooser_darker = 0, outside = 0;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
        {
            const bool in_prompt =
                x >= prompt.x1 && x <= prompt.x2 && y >= prompt.y1 && y <= prompt.y2;
            const bool in_chooser =
                x >= chooser.x1 && x <= chooser.x2 && y >= chooser.y1 && y <= chooser.y2;
            if (in_prompt)
                continue;
            if (!in_chooser)
            {
                ++outside;
                page_changed += pixel(two, x, y) != pixel(one, x, y);
            }
            else
                chooser_darker += dimmed_twice(pixel(one, x, y), pixel(two, x, y));
        }
    ASSERT_GT(outside, 1000) << "the chooser leaves no page in sight";
    EXPECT_EQ(page_changed, 0) << "the page behind two boxes is not as behind one";
    EXPECT_EQ(chooser_darker, 0) << "the chooser under the prompt is dimmed more than once";
    if (HasFailure())
        keep("look-two-boxes", run.x.picture());
}

} // namespace
