// The check box: its size from the font, toggling by the box or the label, set_checked without a
// callback, skin images through the activated state, and the drawn and skinned looks.
#include "widgets_test_util.h"

#include "wm_button.h"
#include "wm_check_box.h"
#include "wm_style_set.h"

#include <algorithm>
#include <cstring>
#include <vector>

using widgets_test::frame;
using widgets_test::pointer;

namespace {

class CheckBox : public widgets_test::WIDGET_FIXTURE
{
};

struct LOG
{
    int calls = 0;
    void* data = nullptr;
    INT_U8 checked_seen = 0;
};

WM_MESG log_call(WM_SCREEN_OBJECT* object, void* data, void* data2)
{
    LOG* log = static_cast<LOG*>(data);
    ++log->calls;
    log->data = data2;
    log->checked_seen = static_cast<WM_CHECK_BOX*>(object)->checked;
    return WM_MESG_NONE;
}

void click(WM_SCREEN_OBJECT& root, INT_S16 px, INT_S16 py, INT_S16 release_x, INT_S16 release_y)
{
    pointer(px, py, 0);
    frame(root);
    pointer(px, py, 1);
    frame(root);
    pointer(release_x, release_y, 1);
    frame(root);
    pointer(release_x, release_y, 0);
    frame(root);
}

TEST_F(CheckBox, SizedFromTheFontAndToggledByEitherPart)
{
    WM_STYLE_SET style;
    style.fg_colour = COLOUR_WHITE;
    style.bg_colour = COLOUR(0xFF404040u);
    LOG log;
    int marker = 0;
    WM_MANAGER root;
    WM_CHECK_BOX* check =
        new WM_CHECK_BOX(10, 10, style, "Desktop shortcut", log_call, &log, &marker);
    root.add_object(check, 0);
    const INT_S16 thick = check->get_shading_size(SCROBJ_SHADING_DEFAULT);
    EXPECT_EQ(check->label_gap, 6);
    EXPECT_EQ(check->box->x, 11);
    EXPECT_EQ(check->box->width, 12 + 2 * thick - 3);
    // The label has room for the descenders (a quarter of the font's size) under the box's
    // height; the box sits in the middle.
    EXPECT_EQ(check->height, 12 + 2 * thick + 3);
    EXPECT_EQ(check->box->y, 10 + 1 + 1);
    EXPECT_EQ(check->label->x, 10 + 6 + check->box->width);
    EXPECT_EQ(check->width, check->label->width + 6 + check->box->width);
    EXPECT_TRUE(check->object_type & WM_OBJECT_TYPE_CHECK_BOX);
    EXPECT_EQ(check->find_object_at_pos(check->label->x + 2, 15), check);

    // The box.
    click(root, 14, 14, 14, 14);
    EXPECT_EQ(check->checked, 1);
    EXPECT_EQ(log.calls, 1);
    EXPECT_EQ(log.checked_seen, 1);
    EXPECT_EQ(log.data, &marker);
    EXPECT_STREQ(check->box->text, "X");
    EXPECT_EQ(check->box->activated, 1);
    // The label.
    click(root, (INT_S16)(check->label->x + 5), 15, (INT_S16)(check->label->x + 5), 15);
    EXPECT_EQ(check->checked, 0);
    EXPECT_EQ(log.calls, 2);
    EXPECT_STREQ(check->box->text, " ");
    // Pressed inside, released outside: nothing.
    click(root, 14, 14, 190, 140);
    EXPECT_EQ(check->checked, 0);
    EXPECT_EQ(log.calls, 2);

    check->set_checked(1);
    EXPECT_EQ(log.calls, 2);
    EXPECT_STREQ(check->box->text, "X");
}

TEST_F(CheckBox, ExplicitCornersAndResize)
{
    WM_STYLE_SET style;
    WM_CHECK_BOX check(10, 10, 109, 29, style, "Option", nullptr, nullptr, nullptr);
    EXPECT_EQ(check.box->width, 20 - 3);
    EXPECT_EQ(check.label->width, 100 - 20 - check.label_gap);
    check.resize(120, 16, 1);
    EXPECT_EQ(check.box->width, 14);
    EXPECT_EQ(check.label->x, 10 + 16 + check.label_gap);
    EXPECT_EQ(check.label->width, 120 - 16 - check.label_gap);
}

TEST_F(CheckBox, DrawnLook)
{
    IMAGE* back = WM_SCREEN_OBJECT::surface;
    back->clear(COLOUR(0xFF405060u), 1);
    WM_CHECK_BOX on(4, 4, COLOUR(0xFFE0E0E0u), COLOUR_BLACK, "Checked", -1, -1, -1, nullptr,
                    nullptr, nullptr, 1);
    on.set_checked(1);
    WM_CHECK_BOX off(4, 30, COLOUR(0xFFE0E0E0u), COLOUR_WHITE, "Not checked", -1, -1, -1, nullptr,
                     nullptr, nullptr, 1);
    off.set_checked(0);
    for (WM_CHECK_BOX* check : {&on, &off})
    {
        draw(*check->box);
        draw(*check->label);
    }
    widgets_test::expect_screenshot("check_box_drawn", 0, 0, 120, 54);
}

// The box takes the focus, and its label marks it with a frame around the text; the small box
// keeps its look. Focus changes and the mark appearing draw the label again.
TEST_F(CheckBox, TheLabelMarksTheFocusOfTheBox)
{
    IMAGE* back = WM_SCREEN_OBJECT::surface;
    back->clear(COLOUR(0xFF405060u), 1);
    // Descenders (p, y, g): the frame passes under them, not through them.
    WM_CHECK_BOX check(4, 4, COLOUR(0xFFE0E0E0u), COLOUR_WHITE, "Shortcut typing", 10, 13, 13,
                       nullptr, nullptr, nullptr, 1);
    auto snapshot = [&](WM_SCREEN_OBJECT& part) {
        std::vector<COLOUR> out;
        for (INT_S16 py = part.y; py < part.y + part.height; ++py)
            for (INT_S16 px = part.x; px < part.x + part.width; ++px)
                out.push_back(wm_test::pixel(px, py));
        return out;
    };
    auto draw_both = [&]() {
        back->clear(COLOUR(0xFF405060u), 1);
        draw(*check.box);
        draw(*check.label);
    };
    draw_both();
    const std::vector<COLOUR> box_plain = snapshot(*check.box);
    const std::vector<COLOUR> label_plain = snapshot(*check.label);

    check.box->take_focus();
    ASSERT_EQ(WM_SCREEN_OBJECT::focal_object, check.box);
    check.label->draw_requested = 0;
    WM_SCREEN_OBJECT::show_focus_mark(1);
    EXPECT_TRUE(check.label->draw_requested) << "the label is not drawn again";
    draw_both();
    EXPECT_EQ(snapshot(*check.box), box_plain);
    const std::vector<COLOUR> label_marked = snapshot(*check.label);
    ASSERT_NE(label_marked, label_plain);
    int ink_top = check.label->height, ink_bottom = -1, frame_top = check.label->height,
        frame_bottom = -1;
    for (size_t i = 0; i < label_marked.size(); ++i)
    {
        const int row = int(i / size_t(check.label->width));
        if (label_plain[i] != COLOUR(0xFF405060u))
        {
            ink_top = std::min(ink_top, row);
            ink_bottom = std::max(ink_bottom, row);
        }
        if (label_marked[i] != label_plain[i])
        {
            ASSERT_EQ(label_marked[i], COLOUR_WHITE) << "at " << i;
            frame_top = std::min(frame_top, row);
            frame_bottom = std::max(frame_bottom, row);
        }
    }
    // A clear row at least between the text and the frame, above and below the descenders.
    EXPECT_LT(frame_top, ink_top - 1) << "the frame touches the text's top";
    EXPECT_GT(frame_bottom, ink_bottom + 2) << "the frame touches the descenders";

    check.label->draw_requested = 0;
    WM_SCREEN_OBJECT::show_focus_mark(0);
    EXPECT_TRUE(check.label->draw_requested);
    draw_both();
    EXPECT_EQ(snapshot(*check.label), label_plain);
    WM_SCREEN_OBJECT::focal_object = nullptr;
}

TEST_F(CheckBox, SkinnedBoxShowsActiveImagesWhileChecked)
{
    widgets_test::write_skin_image("cb_up", 12, 12, COLOUR(0xFFD0D0D0u), COLOUR(0xFF404040u));
    widgets_test::write_skin_image("cb_down", 12, 12, COLOUR(0xFFA0A0A0u), COLOUR(0xFF404040u));
    widgets_test::write_skin_image("cb_active_up", 12, 12, COLOUR(0xFF30C030u),
                                   COLOUR(0xFF105010u));
    IMAGE* back = WM_SCREEN_OBJECT::surface;
    back->clear(COLOUR_BLACK, 1);
    WM_STYLE_SET style;
    style.fg_colour = COLOUR_WHITE;
    std::strcpy(style.image_path, widgets_test::skin_root_path());
    style.set_image_base_string("cb");
    WM_CHECK_BOX on(4, 4, style, "Skinned on", nullptr, nullptr, nullptr);
    WM_CHECK_BOX off(4, 30, style, "Skinned off", nullptr, nullptr, nullptr);
    ASSERT_TRUE(on.box->is_graphical());
    on.set_checked(1);
    on.box->monitor(); // the state callback refreshes activated
    EXPECT_EQ(on.box->activated, 1);
    EXPECT_STREQ(on.box->text, "");
    for (WM_CHECK_BOX* check : {&on, &off})
    {
        draw(*check->box);
        draw(*check->label);
    }
    widgets_test::expect_screenshot("check_box_skinned", 0, 0, 120, 54);
}

} // namespace

namespace {

// A grid row taller than the check box: the box grows with the row, the label keeps its font size
// and is centred on the row's height.
TEST_F(CheckBox, FittedToATallerRowKeepsTheLabelFont)
{
    IMAGE* back = WM_SCREEN_OBJECT::surface;
    back->clear(COLOUR(0xFF405060u), 1);
    WM_STYLE_SET style;
    style.fg_colour = COLOUR_WHITE;
    style.bg_colour = COLOUR(0xFFE0E0E0u);
    style.font_x_sz = style.font_y_sz = 12;
    WM_CHECK_BOX check(4, 4, style, "Tall row", nullptr, nullptr, nullptr);
    const INT_S16 label_width = check.label->width;
    check.set_checked(1);
    check.resize(check.width, 40, 1);
    EXPECT_EQ(check.label->font_y_sz, 12);
    EXPECT_EQ(check.label->height, 40);
    EXPECT_GE(check.label->width, label_width);
    draw(*check.box);
    draw(*check.label);
    widgets_test::expect_screenshot("check_box_tall_row", 0, 0, 140, 48);
}

} // namespace
