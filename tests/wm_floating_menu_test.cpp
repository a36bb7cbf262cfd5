// The popup menu's separators: a three-pixel line row in the grid's background colour that takes
// a row of its own without changing the parity of the items' styles, and leaves the row height
// of the following items as it was.
#include "widgets_test_util.h"

#include "input.h"
#include "wm_button.h"
#include "wm_dialog.h"
#include "wm_floating_menu.h"
#include "wm_grid.h"
#include "wm_script.h"
#include "wm_shading.h"

#include <cstring>

namespace {

class FloatingMenu : public widgets_test::WIDGET_FIXTURE
{
protected:
    WM_STYLE_SET dialog_style, title_style, item_style, alternate_style;

    void SetUp() override
    {
        widgets_test::WIDGET_FIXTURE::SetUp();
        WM_DIALOG::init_style_sets();
        KEYBOARD::set_buffer_sz(10);
        item_style.bg_colour = COLOUR(0xFF404040u);
        alternate_style.bg_colour = COLOUR(0xFF505050u);
    }
};

WM_MESG nothing(WM_SCREEN_OBJECT*, void*, void*)
{
    return WM_MESG_NONE;
}

TEST_F(FloatingMenu, SeparatorIsAThinLineRowOfItsOwn)
{
    WM_FLOATING_MENU popup(10, 10, nullptr, dialog_style, title_style, item_style, &alternate_style,
                           0, 1, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(popup.grid, nullptr);
    ASSERT_NE(popup.add_button("One", nothing, nullptr, nullptr, 0), nullptr);
    const INT_S16 item_height = popup.grid->current_row_height;

    WM_SCREEN_OBJECT* line = popup.add_seperator();
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->object_type & WM_OBJECT_TYPE_SCRIPT);
    WM_SCRIPT* label = static_cast<WM_SCRIPT*>(line);
    EXPECT_EQ(popup.grid->get_object(0, 1), line);
    EXPECT_EQ(popup.grid->rows[1]->height, 3);
    EXPECT_EQ(label->text_colour, popup.grid_style.bg_colour);
    EXPECT_EQ(label->background_colour, popup.grid_style.bg_colour);
    EXPECT_EQ(label->shading_type, SCROBJ_SHADING_SINGLE);
    EXPECT_EQ(label->shading_flags, 0xFF);
    EXPECT_EQ(popup.item_count, 2);
    EXPECT_EQ(popup.parity, 1); // separators do not count for the styles
    EXPECT_EQ(popup.grid->current_row_height, item_height);
    EXPECT_EQ(popup.get_button(1), nullptr);

    // An item asked to come after a separator: the separator first, then the item in the
    // alternate style (one item before it), at the items' row height.
    WM_BUTTON* two = popup.add_button("Two", nothing, nullptr, nullptr, 1);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(popup.item_count, 4);
    EXPECT_EQ(popup.parity, 2);
    EXPECT_EQ(popup.get_button(3), two);
    EXPECT_EQ(popup.grid->rows[2]->height, 3);
    EXPECT_EQ(popup.grid->rows[3]->height, popup.grid->rows[0]->height);
    EXPECT_EQ(two->bg_colour, alternate_style.bg_colour);
    EXPECT_EQ(popup.get_button(0)->bg_colour, item_style.bg_colour);
}

TEST_F(FloatingMenu, SkinnedSeparatorIsAsHighAsItsImages)
{
    // A separator style with a skin: the row is as high as the middle slices of its images.
    widgets_test::write_skin_image("sep", 24, 6, COLOUR(0xFF808080u), COLOUR(0xFF404040u));
    WM_STYLE_SET separator;
    std::strcpy(separator.image_path, widgets_test::skin_root_path());
    separator.set_image_base_string("sep");
    WM_FLOATING_MENU popup(10, 10, nullptr, dialog_style, title_style, item_style, &alternate_style,
                           0, 1, &separator, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(popup.add_button("One", nothing, nullptr, nullptr, 1), nullptr);
    ASSERT_EQ(popup.item_count, 2);
    WM_SCRIPT* label = static_cast<WM_SCRIPT*>(popup.grid->get_object(0, 0));
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->images.are_images_valid());
    EXPECT_EQ(popup.grid->rows[0]->height, 6);
    EXPECT_EQ(popup.parity, 1);

    // Without images the row takes the grid style's least row height.
    WM_STYLE_SET bare;
    WM_FLOATING_MENU plain(10, 10, nullptr, dialog_style, title_style, item_style, &alternate_style,
                           0, 1, &bare, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(plain.add_seperator(), nullptr);
    EXPECT_EQ(plain.grid->rows[0]->height,
              WM_GRID::calc_min_row_height(plain.grid->grid_style, nullptr));
}

} // namespace
