// The check box: its size from the font, toggling by the box or the label, set_checked without a
// callback, skin images through the activated state, the drawn and skinned looks, Space and Return
// on it, and the choice-of-one group with its arrow keys and its one Tab stop.
#include "widgets_test_util.h"

#include "data_device.h"
#include "image_box.h"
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
    // The tick: the ticked box holds it in its dark text colour inside the bevel, the other box
    // is its plain fill there.
    const INT_S16 thick = on.box->get_shading_size(SCROBJ_SHADING_DEFAULT);
    const INT_S16 x1 = (INT_S16)(on.box->x + thick),
                  x2 = (INT_S16)(on.box->x + on.box->width - 1 - thick);
    const INT_S16 y1 = (INT_S16)(on.box->y + thick),
                  y2 = (INT_S16)(on.box->y + on.box->height - 1 - thick);
    const INT_S16 down = (INT_S16)(off.box->y - on.box->y);
    EXPECT_GE(widgets_test::count_dark(x1, y1, x2, y2), 12) << "no tick in the ticked box";
    EXPECT_EQ(widgets_test::count_colour(x1, (INT_S16)(y1 + down), x2, (INT_S16)(y2 + down),
                                         COLOUR(0xFFE0E0E0u)),
              (x2 - x1 + 1) * (y2 - y1 + 1))
        << "marks in the empty box";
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

void tap(WM_SCREEN_OBJECT& root, INT_U32 key)
{
    KEYBOARD::code = (INT_S32)key;
    host_input_set_key_down(key, 1);
    frame(root);
    host_input_set_key_down(key, 0);
    frame(root);
}

// Space toggles the focused box; Return leaves it alone and presses the default button.
TEST_F(CheckBox, SpaceTogglesAndReturnGoesToTheDefaultButton)
{
    LOG log, default_log;
    WM_MANAGER root;
    WM_CHECK_BOX* check = new WM_CHECK_BOX(4, 4, COLOUR(0xFFE0E0E0u), COLOUR_WHITE, "Shortcut", -1,
                                           -1, -1, log_call, &log, nullptr, 1);
    WM_BUTTON* next = new WM_BUTTON(
        100, 100, 150, 120, COLOUR(0xFF808080u), COLOUR_WHITE, "Next", BUTTON_TYPE_NORMAL, 0,
        0x000F,
        [](WM_SCREEN_OBJECT*, void* data, void*) -> WM_MESG {
            ++static_cast<LOG*>(data)->calls;
            return WM_MESG_NONE;
        },
        &default_log, nullptr, 1, TRIGGER_ON_RELEASE);
    next->default_button = 1;
    root.add_object(check, 0);
    root.add_object(next, 0);
    pointer(190, 140, 0);
    for (WM_BUTTON* part : {check->box, check->label})
    {
        part->take_focus();
        log.calls = default_log.calls = 0;
        tap(root, KEY_SPACE);
        EXPECT_EQ(log.calls, 1);
        tap(root, KEY_RETURN);
        EXPECT_EQ(log.calls, 1) << "Return toggled the check box";
        EXPECT_EQ(default_log.calls, 1) << "Return did not press the default button";
    }
    EXPECT_EQ(check->checked, 0);
    WM_SCREEN_OBJECT::focal_object = nullptr;
}

// Joined check boxes are a choice of one: choosing one clears the others, a click on the chosen
// one keeps it, the arrow keys move the focus and the choice round the group past a disabled
// member, and only the chosen member is a Tab stop.
TEST_F(CheckBox, AGroupIsAChoiceOfOneWalkedWithTheArrowKeys)
{
    WM_STYLE_SET style;
    style.fg_colour = COLOUR_WHITE;
    style.bg_colour = COLOUR(0xFF404040u);
    LOG log;
    WM_MANAGER root;
    WM_CHECK_BOX* boxes[4];
    for (int i = 0; i < 4; ++i)
    {
        boxes[i] = new WM_CHECK_BOX(10, (INT_S16)(10 + 30 * i), style, "Choice", log_call, &log,
                                    (void*)(intptr_t)i);
        root.add_object(boxes[i], 0);
        if (i > 0)
            boxes[i]->join_group(boxes[0]);
    }
    auto chosen = [&]() {
        int which = -1, count = 0;
        for (int i = 0; i < 4; ++i)
            if (boxes[i]->checked)
            {
                which = i;
                ++count;
            }
        return count == 1 ? which : -count;
    };
    auto stops = [&]() {
        std::vector<int> out;
        for (int i = 0; i < 4; ++i)
            if (boxes[i]->box->can_have_focus() || boxes[i]->can_have_focus())
                out.push_back(i);
        return out;
    };
    EXPECT_EQ(stops(), (std::vector<int>{0, 1, 2, 3})) << "nothing chosen: every member a stop";
    boxes[1]->set_checked(1);
    EXPECT_EQ(chosen(), 1);
    EXPECT_EQ(stops(), std::vector<int>{1});
    EXPECT_EQ(log.calls, 0);

    // A click on the chosen one keeps it and reports nothing; a click on another moves it.
    const INT_S16 bx = (INT_S16)(boxes[1]->box->x + 2), by = (INT_S16)(boxes[1]->box->y + 2);
    click(root, bx, by, bx, by);
    EXPECT_EQ(chosen(), 1);
    EXPECT_EQ(log.calls, 0);
    const INT_S16 lx = (INT_S16)(boxes[3]->label->x + 2), ly = (INT_S16)(boxes[3]->label->y + 2);
    click(root, lx, ly, lx, ly);
    EXPECT_EQ(chosen(), 3);
    EXPECT_EQ(log.calls, 1);
    EXPECT_EQ(stops(), std::vector<int>{3});

    // Arrows from member 3, member 2 disabled: Down wraps to 0, Right to 1, Down skips 2 to 3,
    // Up and Left back; each step reports the new choice and takes the focus with it.
    boxes[2]->box->set_enabled(0);
    boxes[3]->box->take_focus();
    pointer(300, 300, 0);
    const struct
    {
        INT_U32 key;
        int to;
    } steps[] = {{KEY_DOWN, 0}, {KEY_RIGHT, 1}, {KEY_DOWN, 3}, {KEY_UP, 1}, {KEY_LEFT, 0}};
    for (const auto& step : steps)
    {
        const int before = log.calls;
        tap(root, step.key);
        EXPECT_EQ(chosen(), step.to);
        EXPECT_EQ(WM_SCREEN_OBJECT::focal_object, boxes[step.to]->box);
        EXPECT_EQ(log.calls, before + 1);
        EXPECT_EQ(log.data, (void*)(intptr_t)step.to);
        EXPECT_EQ(KEYBOARD::code, -1) << "the arrow was not taken";
    }
    // A key code left over from earlier (the key no longer down) moves nothing.
    KEYBOARD::code = KEY_DOWN;
    frame(root);
    EXPECT_EQ(chosen(), 0);
    // An arrow on an independent check box is not taken.
    WM_CHECK_BOX* alone = new WM_CHECK_BOX(100, 10, style, "Alone", nullptr, nullptr, nullptr);
    root.add_object(alone, 0);
    alone->box->take_focus();
    tap(root, KEY_DOWN);
    EXPECT_EQ(KEYBOARD::code, KEY_DOWN);
    KEYBOARD::code = -1;

    // Leaving: the group closes over the gap; the last one alone is a plain check box again.
    boxes[0]->leave_group();
    EXPECT_EQ(boxes[0]->group_next, nullptr);
    EXPECT_EQ(boxes[1]->group_next, boxes[2]);
    EXPECT_EQ(boxes[3]->group_next, boxes[1]);
    root.remove_object(boxes[1], 1, 0);
    root.remove_object(boxes[2], 1, 0);
    EXPECT_EQ(boxes[3]->group_next, nullptr);
    EXPECT_TRUE(boxes[3]->box->allow_focus);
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
    // The ticked box shows the active image's fill; the other is the sunken well its drawn look
    // is too, the down image.
    const INT_S16 cx = (INT_S16)(on.box->x + on.box->width / 2);
    EXPECT_EQ(wm_test::pixel(cx, (INT_S16)(on.box->y + on.box->height / 2)).colour & 0xFFFFFFu,
              0x30C030u);
    EXPECT_EQ(wm_test::pixel(cx, (INT_S16)(off.box->y + off.box->height / 2)).colour & 0xFFFFFFu,
              0xA0A0A0u);
    widgets_test::expect_screenshot("check_box_skinned", 0, 0, 120, 54);
}

// A style set whose skin images a reader of outside data refused (their folder is not one of the
// application's data folders) lends a check box its look without them, though the files are there;
// its copies, and a fresh load of its images, open nothing either. The same style set written by
// hand opens them by path, so the files would show.
TEST_F(CheckBox, StyleSetWithRefusedImagesOpensNoneByPath)
{
    // A folder of its own, which no other test has put into the shared image cache.
    FOLDER skin;
    ASSERT_TRUE(skin.set("$TEMP/refused_skin", 1)); // not a data folder
    IMAGE state;
    state.reset(12, 12);
    state.clear(COLOUR(0xFFD0D0D0u), 1);
    for (const char* name : {"rf_up.png", "rf_down.png"})
        ASSERT_TRUE(widgets_test::save_png(state, skin.get_path_string(name)));
    WM_STYLE_SET style;
    std::strcpy(style.image_path, "$TEMP/refused_skin");
    style.set_image_base_string("rf");

    const INT_U8 images_on = WM_STYLE_SET::cache_ibox_data;
    WM_STYLE_SET::cache_ibox_data = 1;
    MEMORY_DATA_DEVICE written;
    ASSERT_TRUE(style.put_to_data_device(written));
    MEMORY_DATA_DEVICE input(written.get_data(), written.get_length());
    WM_STYLE_SET read;
    ASSERT_TRUE(read.get_confined_from_data_device(input, "Check box test"));
    EXPECT_TRUE(read.images_refused);
    EXPECT_STREQ(read.image_path, style.image_path) << "the names are kept";
    EXPECT_STREQ(read.image_filename, "rf");
    WM_STYLE_SET copy(read);
    read.load_runtime_image_cache();
    for (WM_STYLE_SET* refused : {&read, &copy})
    {
        for (const IMAGE_BOX* box : refused->runtime_image_cache)
            EXPECT_EQ(box, nullptr);
        WM_CHECK_BOX check(4, 4, *refused, "Refused", nullptr, nullptr, nullptr);
        EXPECT_FALSE(check.box->is_graphical());
    }
    WM_STYLE_SET::cache_ibox_data = images_on;

    WM_CHECK_BOX plain(4, 4, style, "Plain", nullptr, nullptr, nullptr);
    EXPECT_TRUE(plain.box->is_graphical()) << "the planted images open by path";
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
    // The label's text sits in the middle of the row's 40 pixels.
    const std::pair<int, int> text = widgets_test::rows_with_colour(
        check.label->x, 4, (INT_S16)(check.label->x + label_width), 43, COLOUR_WHITE);
    ASSERT_GE(text.first, 4) << "no label text";
    EXPECT_NEAR(text.first - 4, 43 - text.second, 2) << text.first << ".." << text.second;
    widgets_test::expect_screenshot("check_box_tall_row", 0, 0, 140, 48);
}

} // namespace
