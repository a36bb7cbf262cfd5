// The file and folder chooser: its layout (prompt line with the path menu, the folder list, the
// Location box, New Folder, Cancel and OK), the rebuild of the list for a folder or for the
// volumes, navigation by rows, menu items and keys, the new-folder prompt and the answer.
#include "wm_file_select.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "host_text.h"
#include "input.h"
#include "wm_button.h"
#include "wm_floating_menu.h"
#include "wm_grid.h"
#include "wm_image.h"
#include "wm_menu.h"
#include "wm_page_manager.h"
#include "wm_script.h"
#include "wm_text_edit.h"
#include "wm_text_edit_dialog.h"

// ---- Constants ---------------------------------------------------------------------------------

IMAGE WM_FILE_SELECT::disk_icon[FILE_SELECT_DISK_ICONS];
// These icons are static, so all choosers share one set of images. Widgets do not draw from them
// directly: add_icon gives each cell its own image through copy_icon.
IMAGE WM_FILE_SELECT::parent_folder_icon;
IMAGE WM_FILE_SELECT::file_icon;
IMAGE WM_FILE_SELECT::folder_icon;

namespace {

// Widget ids of handle_callback.
enum : INT_S32
{
    // The ids travel as the callback's id word, packed by word and read back by number. The
    // new-folder prompt is opened with ID_NEW_FOLDER too, so handle_callback tells the button from
    // the prompt by the object's type, not by the id.
    ID_OK = 1,
    ID_CANCEL = 2,
    ID_NEW_FOLDER = 3,
    ID_UP = 4,
    ID_DRIVE = 5,
    ID_FOLDER = 6,
    ID_FILE = 7,
    ID_LOCATION = 8
};

// ---- Static helpers ----------------------------------------------------------------------------

void* word(INT_S32 value)
{
    // Going through intptr_t widens the value with its sign, so the -1 that stands for the volumes
    // comes back from number as -1.
    return (void*)(intptr_t)value;
}

INT_S32 number(void* value)
{
    return (INT_S32)(intptr_t)value;
}

void set_button_enabled(WM_BUTTON* button, INT_U8 on)
{
    if (button)
        button->set_enabled(on);
}

bool ends_with(const char* text, const char* ending)
{
    // The length test must come before the pointer arithmetic, or a text shorter than the ending
    // would be read before its start. For "report.txt" and ".txt" the lengths are 10 and 4, and
    // the compare starts at offset 6. Case matters, and an empty ending matches any text.
    const size_t n = std::strlen(text), m = std::strlen(ending);
    return n >= m && std::memcmp(text + n - m, ending, m) == 0;
}

// A name the chooser will not make as a folder: empty, "." or "..", or with a separator.
bool is_refused_folder_name(const char* name)
{
    return !FOLDER::is_plain_name(name);
}

void copy_icon(IMAGE& target, IMAGE& source)
{
    // The target is reset to the source's size even when the source is empty; in that case there
    // are no pixels to copy and the target is left without a picture.
    target.reset(source.width, source.height);
    if (source.width > 0)
        target.copy(&source, 0, 0, 0, 0, source.width, source.height, IMAGE_COPY_SOLID);
}

// Gives target the source button's icon with its placement and widens target to hold it beside
// the label; returns the growth.
INT_S16 lend_icon(WM_BUTTON& target, WM_BUTTON& source)
{
    // A target that already has an icon is left as it is, so a second call neither replaces the
    // icon nor widens the button again.
    if (source.icon.width <= 0 || target.icon.width > 0)
        return 0;
    copy_icon(target.icon, source.icon);
    const INT_U32 placement =
        bf_icon_left | bf_icon_right | bf_icon_top | bf_icon_bottom | bf_icon_attach_to_text;
    // Only the placement bits are exchanged; the target's other flags stay as its owner set them.
    target.flags = (target.flags & ~placement) | (source.flags & placement);
    target.icon_x_gap = source.icon_x_gap;
    target.icon_y_gap = source.icon_y_gap;
    // An icon that sits neither left nor right of the label takes no width from it, so the button
    // keeps its size although it now has the icon.
    if (!(source.flags & (bf_icon_left | bf_icon_right)))
        return 0;
    // A gap of zero or less adds nothing. An icon 16 wide with a gap of 4 gives a growth of 20,
    // which the caller uses to move the button back into place.
    const INT_S16 growth =
        (INT_S16)(source.icon.width + (source.icon_x_gap > 0 ? source.icon_x_gap : 0));
    target.resize((INT_S16)(target.width + growth), target.height, 1);
    return growth;
}

// Gives target the source button's skin images and text colours: the prompt's OK looks as the
// chooser's does (the default look where its owner gave it one).
void lend_look(WM_BUTTON& target, WM_BUTTON& source)
{
    for (int i = 0; i < BUTTON_IMAGE_COUNT; ++i)
        target.state_images[i] = source.state_images[i];
    target.text_colour = source.text_colour;
    target.mouse_over_text_colour = source.mouse_over_text_colour;
    target.disabled_text_colour = source.disabled_text_colour;
}

WM_STYLE_SET object_style()
{
    // The style sets must be initialised before the default one is read. The result is returned by
    // value, so the short constructor can alter it without touching the shared default.
    WM_DIALOG::init_style_sets();
    return WM_DIALOG::default_object_style_set;
}

// The width and height of a label's text in its own font (the back buffer's where it has none).
void measure_label(WM_SCRIPT* label, INT_S16& w, INT_S16& h)
{
    IMAGE* s = WM_SCREEN_OBJECT::surface;
    const char* text = label->get_string();
    // Without a surface or a text the width is 0; otherwise one pixel is added to the measured
    // text. The label's own font numbers are passed on as they are.
    w = (INT_S16)(s && text ? s->get_string_width(label->font_id, label->font_x_sz,
                                                  label->font_y_sz, text, -1, 0) +
                                  1
                            : 0);
    // A font height of -1 means that the label has none of its own, so the surface's height is
    // used, or 0 when there is no surface yet.
    h = label->font_y_sz != -1 ? label->font_y_sz : (s ? s->font_y_sz : 0);
}

// Moves the list's top edge down by shift, keeping its bottom edge.
void lower_list(WM_GRID* list, INT_S16 shift)
{
    // A shift as large as the list's height is refused, so the list keeps a positive height.
    if (list == nullptr || shift <= 0 || list->height <= shift)
        return;
    // Moving down and shrinking by the same amount keeps the bottom edge: y 40 and height 200 with
    // a shift of 30 become y 70 and height 170, and both end at 240. The widgets below the list
    // need not move.
    list->move(list->x, (INT_S16)(list->y + shift));
    list->resize(list->width, (INT_S16)(list->height - shift), 1);
    list->request_draw(0);
}

// Lays out the prompt line from the measured texts, which the owner may replace at any time. The
// location label's cell keeps at least its share of the row left of the path menu and grows to
// its text; the prompt takes the rest. When the prompt's text does not fit beside the label it
// gets a line of its own, as tall as its text, above the label and the path menu, and the list
// gives up that height. A line lower than the location label's text grows to it the same way.
void layout_prompt_line(WM_FILE_SELECT& chooser)
{
    // monitor calls this on every pass, so it must settle: once the texts fit, a further call with
    // the same texts changes nothing. It backs out unless both labels and a first row with three
    // objects are present.
    WM_SCRIPT* prompt = chooser.prompt_label;
    WM_SCRIPT* location = chooser.location_label;
    WM_GRID* row = chooser.top_grid;
    if (!prompt || !location || !row || row->rows_sz < 1 || !row->rows[0] ||
        row->rows[0]->objects_sz != 3)
        return;
    WM_GRID_ROW* line = row->rows[0];
    INT_S16 pw, ph, lw, lh;
    measure_label(prompt, pw, ph);
    measure_label(location, lw, lh);
    // Half the New Folder button's height is the same margin that setup uses between the widgets.
    const INT_S16 gap =
        chooser.new_folder_button ? (INT_S16)(chooser.new_folder_button->height / 2) : 0;

    // The shares of the row as built: 8, 3 and 4 fifteenths.
    const INT_S16 total = row->width;
    // For a row 600 wide the path menu gets 160, which leaves 440 for the two labels, and the
    // location label's share is 120.
    const INT_S16 menu_w = (INT_S16)(total * 4 / 15);
    const INT_S16 avail = (INT_S16)(total - menu_w);
    const INT_S16 share = (INT_S16)(total * 3 / 15);
    // The cell is never narrower than its share and never wider than the space left of the path
    // menu, so the prompt's part cannot become negative.
    INT_S16 cell = lw > share ? lw : share;
    if (cell > avail)
        cell = avail;
    // The prompt counts as in the row only while it is the first cell's object. This function does
    // not put it back, so the move below happens once and the list is not lowered again on each
    // pass.
    const bool in_row = line->objects && line->objects[0] == prompt;
    if (in_row && pw > avail - cell)
    {
        // The prompt leaves the row for a line of its own above it.
        row->remove_object(prompt, 0, 0);
        // Once out of the row, the prompt belongs to the dialog itself. It takes the row's old
        // position and full width before the row is moved down.
        chooser.add_object(prompt, 0);
        prompt->visible = 1;
        prompt->move(row->x, row->y);
        prompt->resize(row->width, ph, 1);
        prompt->request_draw(0);
        // The row and the list's top edge go down by the same amount: a prompt 20 high with a gap
        // of 12 gives a shift of 26.
        const INT_S16 shift = (INT_S16)(ph + gap / 2);
        row->move(row->x, (INT_S16)(row->y + shift));
        lower_list(chooser.list, shift);
    }

    INT_S16 ratios[3] = {8, 3, 4};
    // Where the label outgrows its share, the ratios become pixel widths that add up to the row:
    // with a total of 600 and a label 150 wide they are 290, 150 and 160.
    if (lw > share)
    {
        ratios[0] = (INT_S16)(avail - cell);
        ratios[1] = cell;
        ratios[2] = menu_w;
    }
    // The comparison keeps the row from being laid out and redrawn on every pass when its ratios
    // are already right.
    bool same = line->ratios != nullptr;
    for (int i = 0; same && i < 3; ++i)
        same = line->ratios[i] == ratios[i];
    if (!same)
    {
        line->set_layout(row->width, 3, ratios, row->grid_style);
        row->request_draw(0);
    }
    // in_row was read before any move, so the prompt's height counts only if the prompt was in the
    // row when the call began.
    const INT_S16 need = (INT_S16)((in_row && ph > lh) ? ph : lh);
    if (row->height < need)
    {
        // The list gives up exactly what the row gains, so the two do not overlap after the row
        // has grown.
        const INT_S16 grow = (INT_S16)(need - row->height);
        lower_list(chooser.list, grow);
        row->resize(row->width, need, 1);
        row->request_draw(0);
    }
}

} // namespace

// ---- Public operations -------------------------------------------------------------------------

WM_FILE_SELECT::WM_FILE_SELECT(INT_S16 px, INT_S16 py, INT_S16 w, INT_S16 h,
                               WM_STYLE_SET& menu_style, WM_STYLE_SET& popup_style,
                               WM_STYLE_SET& text_edit_style, WM_STYLE_SET& list_style,
                               WM_STYLE_SET& list_bar_style, INT_U8 is_visible, WM_CALLBACK action,
                               void* data, const char* ok_text, const char* cancel_text,
                               const char* new_folder_text, WM_STYLE_SET* item_style,
                               WM_STYLE_SET* alternate_item_style)
    : WM_DIALOG(px, py, w == -1 ? 500 : w, h == -1 ? 350 : h, "")
{
    // The chooser starts in this folder until set_data assigns another. A width or height of -1
    // was already replaced by 500 or 350 when the base dialog was built.
    folder.set("$APP");
    mark_redraw_area();
    visible = draw_requested = is_visible;
    setup(action, data, menu_style, popup_style, text_edit_style, list_style, list_bar_style,
          ok_text, cancel_text, new_folder_text, item_style, alternate_item_style);
}

WM_FILE_SELECT::WM_FILE_SELECT(INT_S16 px, INT_S16 py, INT_U8 is_visible, WM_CALLBACK action,
                               void* data, const char* ok_text, const char* cancel_text,
                               const char* new_folder_text)
    : WM_DIALOG(px, py, 500, 350, "")
{
    folder.set("$APP");
    mark_redraw_area();
    visible = draw_requested = is_visible;
    // Each style below is a changed copy of this one. The base itself stays unchanged, because it
    // is handed to setup as the style of the list's bar.
    WM_STYLE_SET o = object_style();
    WM_STYLE_SET menu_style = o;
    menu_style.ssf |= ssf_left_justify_text;
    menu_style.ssef |= ssef_down_arrow;
    WM_STYLE_SET popup_style = o;
    popup_style.shading_flags = (INT_U16)(popup_style.shading_flags & ~0x00F0);
    popup_style.ssf |= ssf_draw_border | ssf_outstanding_border;
    WM_STYLE_SET edit = o;
    edit.ssf |= ssf_draw_border | ssf_indent_border;
    edit.shading_type = SCROBJ_SHADING_SINGLE;
    // The copy is taken after the edit style has its border and shading, so the list looks like
    // the Location box apart from the flag bits cleared next.
    WM_STYLE_SET list_style = edit;
    list_style.shading_flags = (INT_U16)(list_style.shading_flags & ~0x00F0);
    setup(action, data, menu_style, popup_style, edit, list_style, o, ok_text, cancel_text,
          new_folder_text, nullptr, nullptr);
}

WM_FILE_SELECT::~WM_FILE_SELECT() = default;

void WM_FILE_SELECT::setup(WM_CALLBACK action, void* data, WM_STYLE_SET& menu_style,
                           WM_STYLE_SET& popup_style, WM_STYLE_SET& text_edit_style,
                           WM_STYLE_SET& list_style, WM_STYLE_SET& list_bar_style,
                           const char* ok_text, const char* cancel_text,
                           const char* new_folder_text, WM_STYLE_SET* item_style,
                           WM_STYLE_SET* alternate_item_style)
{
    // The dialog must have its final size first, because CW and CH below are computed from its
    // width and height and every widget is placed by them.
    wm_fit_dialog_to_window(*this);
    owner_callback = action;
    user_data = data;
    mode = 0;
    show_hidden = 0;
    drive_view = 0;
    my_computer_text = "My Computer";
    new_folder_title = "New Folder";
    new_folder_message = "Enter new folder name";
    // The two %s are filled by show_new_folder_failure, the folder's path first and then the
    // reason. A replacement text must keep that order.
    new_folder_failed_message = "The folder %s cannot be made (%s).";
    rebuild = 0;
    highlighted_row = -1;
    // The style is kept because open_new_folder_prompt needs it later for the prompt's own text
    // box.
    edit_style = text_edit_style;
    new_folder_too = 0;

    FOLDER icons;
    icons.set("$ICONDATA");
    // An icon is loaded only while its width is 0, so later choosers reuse what the first one
    // loaded, and a failed load that leaves the width at 0 is tried again by the next chooser.
    for (int i = 0; i < FILE_SELECT_DISK_ICONS; ++i)
        if (disk_icon[i].width == 0)
            disk_icon[i].load(icons, folder_disk_icon_filenames[i], -1, -1);
    if (parent_folder_icon.width == 0)
        parent_folder_icon.load(icons, "parent_folder", -1, -1);
    if (file_icon.width == 0)
        file_icon.load(icons, "file", -1, -1);
    if (folder_icon.width == 0)
        folder_icon.load(icons, "folder", -1, -1);

    WM_STYLE_SET& d = dialog_style_set;
    // CW and CH are the width and height left inside the borders and the title. The positions
    // below are all counted within them.
    const INT_S16 CW = (INT_S16)(width - d.border_left_gap - d.border_right_gap - d.cell_left_gap -
                                 d.cell_right_gap);
    const INT_S16 CH =
        (INT_S16)(height - get_title_height() - d.border_bottom_gap - d.cell_bottom_gap);

    // This button is made first because half its height is the margin m, and nothing else can be
    // placed before m is known.
    new_folder_button = new WM_BUTTON(
        0, 0, -1, -1, object_style_set, new_folder_text ? new_folder_text : "New Folder", nullptr,
        handle_callback, word(ID_NEW_FOLDER), this, TRIGGER_ON_RELEASE);
    const INT_S16 m = (INT_S16)(new_folder_button->height / 2);
    new_folder_button->move(m, (INT_S16)(CH - 2 * m));
    new_folder_button->allow_focus = 1;
    // Everything above the buttons is stacked upwards from here. With a button height of 24 and CH
    // at 300, m is 12, the buttons stand at 276 and base is 264.
    const INT_S16 base = (INT_S16)(new_folder_button->y - m);

    ok_button = new WM_BUTTON(0, 0, -1, -1, object_style_set, ok_text ? ok_text : "OK", nullptr,
                              handle_callback, word(ID_OK), this, TRIGGER_ON_RELEASE);
    ok_button->move((INT_S16)(CW - ok_button->width - m), (INT_S16)(CH - 2 * m));
    ok_button->allow_focus = 1;
    cancel_button =
        new WM_BUTTON(0, 0, -1, -1, object_style_set, cancel_text ? cancel_text : "Cancel", nullptr,
                      handle_callback, word(ID_CANCEL), this, TRIGGER_ON_RELEASE);
    // Two margins are taken off, one right of OK and one between the buttons. With CW 480, m 12,
    // OK 60 wide and Cancel 80 wide, OK runs from 408 to 468 and Cancel from 316 to 396.
    cancel_button->move((INT_S16)(CW - cancel_button->width - 2 * m - ok_button->width),
                        (INT_S16)(CH - 2 * m));
    cancel_button->allow_focus = 1;
    WM_BUTTON::set_box_answers(ok_button, cancel_button);

    // The menu starts empty. do_rebuild fills its popup and ties each item to handle_callback with
    // ID_UP.
    path_menu = new WM_MENU(0, 0, -1, -1, "", MENU_TYPE_BELOW, menu_style, popup_style, item_style,
                            alternate_item_style, nullptr, nullptr, nullptr, nullptr, nullptr);
    // A Tab stop: Return or Space opens the folders above, the arrow keys and Return choose one.
    path_menu->allow_focus = 1;
    const INT_S16 font_height = surface ? surface->font_y_sz : 0;
    // The top row is as high as the taller of the menu and one line of the surface's font, so a
    // low menu does not clip the labels.
    const INT_S16 mh = path_menu->height > font_height ? path_menu->height : font_height;

    // A style without background, gaps or spacing, so that the cells of the top row share its
    // whole width and the ratios give the real places of the labels.
    WM_STYLE_SET bare;
    bare.bg_colour = COLOUR_INVISIBLE;
    bare.shading_flags = 0x000F;
    bare.scrollbar_slider_width = 25;
    // The top row's labels in the dialog's own font, like the rest of the chooser.
    bare.font_id = d.font_id;
    bare.font_x_sz = d.font_x_sz;
    bare.font_y_sz = d.font_y_sz;
    bare.border_left_gap = bare.border_right_gap = bare.border_top_gap = bare.border_bottom_gap = 0;
    bare.cell_left_gap = bare.cell_right_gap = bare.cell_top_gap = bare.cell_bottom_gap = 0;
    bare.x_spacing = bare.y_spacing = 0;
    bare.ssf = 0;
    top_grid = new WM_GRID(1);
    INT_S16 top_ratios[3] = {8, 3, 4};
    top_grid->setup(m, m, (INT_S16)(CW - m), (INT_S16)(mh + m), 3, top_ratios, bare, bare);
    top_grid->visible_lines = 1;
    // The stored width is lowered by one so that resize is asked for a changed width; the row ends
    // with the width it had after setup.
    top_grid->width = (INT_S16)(top_grid->width - 1);
    top_grid->resize((INT_S16)(top_grid->width + 1), top_grid->height, 1);
    add_object(top_grid, 1);

    const COLOUR text_colour = d.fg_colour;
    prompt_label =
        top_grid->add_script(0, 0, "", text_colour, COLOUR_INVISIBLE, sf_left_justify_text);
    location_label = top_grid->add_script(1, 0, "Location:", text_colour, COLOUR_INVISIBLE, 0);
    // add_script may give no label, hence the test. The labels' gaps are zeroed because
    // layout_prompt_line compares bare text widths with the cells.
    for (WM_SCRIPT* label : {prompt_label, location_label})
        if (label)
        {
            label->left_gap = label->right_gap = label->top_gap = label->bottom_gap = 0;
            if (label->visible)
                label->request_draw(0);
        }
    // If the grid does not take the menu, the dialog does, so path_menu has an owner and stays
    // usable in do_rebuild either way.
    if (top_grid->add_object(2, 0, path_menu) == nullptr)
        add_object(path_menu, 0);

    // The limit on the text's length is the one from which the shorter get_data works out the size
    // of the caller's buffer.
    location_edit = new WM_TEXT_EDIT(0, 0, (INT_S16)(CW - 2 * m), FILE_SELECT_NAME_MAX, "",
                                     edit_style, handle_callback, word(ID_LOCATION), this);
    location_edit->move(m, (INT_S16)(base - m - location_edit->height));
    // Edits are reported under ID_LOCATION, where handle_callback checks again whether OK may be
    // pressed.
    location_edit->report_changes = 1;
    add_object(location_edit, 1);

    // One row height is used for the whole list, so it starts from the top row's height and grows
    // to the tallest of the loaded icons.
    INT_S16 rh = mh;
    for (int i = 0; i < FILE_SELECT_DISK_ICONS; ++i)
        if (disk_icon[i].height > rh)
            rh = disk_icon[i].height;
    for (IMAGE* icon : {&parent_folder_icon, &file_icon, &folder_icon})
        if (icon->height > rh)
            rh = icon->height;

    list = new WM_GRID(list_style.visible);
    // The size and date columns are as wide as their longest texts (a date is never clipped), the
    // icon's as its row; the name takes the rest, or the plain shares where the list is too
    // narrow for that.
    INT_S16 list_ratios[4] = {1, 5, 1, 3};
    // Texts can be measured only with a surface; without one the plain shares of 1, 5, 1 and 3
    // remain.
    if (surface)
    {
        // A column is its widest text plus twice its side gaps, each counted as at least 1, plus
        // 8. A text 60 wide with gaps of 0 needs 60 + 4 + 8 = 72.
        auto column = [&](const char* widest) {
            return (INT_S32)surface->get_string_width(list_style.font_id, list_style.font_x_sz,
                                                      list_style.font_y_sz, widest) +
                   2 * (std::max<INT_S16>(list_style.cell_left_gap, 1) +
                        std::max<INT_S16>(list_style.cell_right_gap, 1)) +
                   8;
        };
        const INT_S32 list_width = CW - 2 * m, icon = rh + 8;
        const INT_S32 size = column("999.9 M"), date = column("Wed Sep 30 23:59:59 2026");
        const INT_S32 name = list_width - icon - size - date;
        // The name must keep at least a third of the list. In a list 456 wide with an icon column
        // of 40, size 72 and date 190, the name gets 154, above the 152 needed, so the measured
        // widths are used. With a date of 200 it would get 144 and the plain shares would stay.
        if (name >= list_width / 3)
        {
            list_ratios[0] = (INT_S16)icon;
            list_ratios[1] = (INT_S16)name;
            list_ratios[2] = (INT_S16)size;
            list_ratios[3] = (INT_S16)date;
        }
    }
    // The list fills the space between the top row and the Location box, with one margin on either
    // side of it.
    list->setup(m, (INT_S16)(mh + 2 * m), (INT_S16)(CW - m),
                (INT_S16)(base - 2 * m - location_edit->height), 4, list_ratios, list_style,
                list_bar_style);
    list->visible_lines = 0;
    // The list is one Tab stop whose rows the arrow keys walk; Return opens the row's folder.
    list->keyboard_navigation = 1;
    list->one_tab_stop = 1;
    // The row's spacing is taken off so that row and spacing together make rh: 32 with a spacing
    // of 2 gives 30. A large spacing cannot push the height below 1.
    list->current_row_height = (INT_S16)(rh - list->grid_style.y_spacing);
    if (list->current_row_height < 1)
        list->current_row_height = 1;
    add_object(list, 1);
    add_object(ok_button, 1);
    add_object(cancel_button, 1);
    add_object(new_folder_button, 1);

    object_type |= WM_OBJECT_TYPE_FILE_SELECT;
    // The creation callback runs last, when all widgets exist and the type bit is set, so it can
    // adjust any part of the chooser.
    if (creation_callback)
        creation_callback(this, creation_data);
}

// Only the state and the texts are set here. The list is filled on the next pass of monitor,
// through the rebuild flag. An unknown mode is stored, but leaves the folder, the title and the
// widgets as they were.
void WM_FILE_SELECT::set_data(INT_U8 new_mode, FOLDER& start, const char* name, const char* ext)
{
    mode = new_mode;
    extension = ext;
    drive_view = 0;
    rebuild = 1;
    const char* location = name ? name : "";
    // The box is redrawn only when its state really changes and it is on screen.
    auto enable_location = [&](INT_U8 on) {
        if (location_edit->enabled != on)
        {
            location_edit->enabled = on;
            if (location_edit->visible)
                location_edit->request_draw(0);
        }
    };
    switch (mode)
    {
    // The name can come only from set_data or from a click on a file's row, so the Location box is
    // closed to typing and no folder can be made.
    case FILE_SELECT_MODE_EXISTING_FILE:
        folder = start;
        location_edit->set_buffer(location);
        enable_location(0);
        set_button_enabled(new_folder_button, 0);
        set_title("Select a File");
        prompt_label->set_string("Select an exsiting file.", 0);
        break;
    case FILE_SELECT_MODE_NEW_FILE:
        folder = start;
        location_edit->set_buffer(location);
        enable_location(1);
        set_button_enabled(new_folder_button, 1);
        set_title("Select a New File");
        prompt_label->set_string("Select a new or exsiting file.", 0);
        break;
    // The Location text is emptied, since get_data would otherwise go down into a folder of that
    // name.
    case FILE_SELECT_MODE_FOLDER:
        folder = start;
        location_edit->set_buffer("");
        enable_location(0);
        set_button_enabled(new_folder_button, 1);
        set_title("Select a Folder");
        prompt_label->set_string("Select an exsiting folder.", 0);
        break;
    default: break;
    }
}

void WM_FILE_SELECT::get_data(FOLDER& out_folder, char* name)
{
    // The documented buffer: the Location text's characters, the extension and the terminator.
    // A wide character of the Location text needs more than one byte; the name is then cut at a
    // whole character rather than overrun.
    const INT_S32 size =
        FILE_SELECT_NAME_MAX + (extension.text ? (INT_S32)std::strlen(extension.text) : 0) + 1;
    // This overload cannot know the real size of the caller's buffer; the caller must provide at
    // least the number of bytes computed above.
    get_data(out_folder, name, size);
}

// The answer is put together from the current folder and the Location text according to the mode.
// In an unknown mode neither the folder nor the name is written.
void WM_FILE_SELECT::get_data(FOLDER& out_folder, char* name, INT_S32 name_sz)
{
    const char* location = location_edit->text.text ? location_edit->text.text : "";
    std::string result;
    switch (mode)
    {
    case FILE_SELECT_MODE_EXISTING_FILE:
        out_folder = folder;
        result = location;
        break;
    case FILE_SELECT_MODE_NEW_FILE:
        out_folder = folder;
        result = location;
        // The extension is added only when it is missing: with ".txt", "plan" becomes "plan.txt"
        // and "plan.txt" stays as it is.
        if (extension.text && *extension.text && !ends_with(location, extension.text))
            result += extension.text;
        break;
    case FILE_SELECT_MODE_FOLDER:
        out_folder = folder;
        // The step down is made on the caller's copy, so the chooser's own folder does not move
        // when its answer is read.
        if (*location)
            out_folder.move_down(location, 0);
        result = "";
        break;
    default: return;
    }
    // A null buffer or a size of zero or less skips the name, but the folder has been set by then.
    if (name && name_sz > 0)
        host_text_cut(result.c_str(), name, (size_t)name_sz);
}

// Serves two kinds of caller. The chooser's own widgets pass the chooser as data2, while the
// new-folder prompt passes its answer there, so the prompt must be recognised before data2 is
// cast.
WM_MESG WM_FILE_SELECT::handle_callback(WM_SCREEN_OBJECT* object, void* id, void* data2)
{
    const INT_S32 which = number(id);
    if (object && (object->object_type & WM_OBJECT_TYPE_TEXT_EDIT_DIALOG))
    {
        if (which != ID_NEW_FOLDER)
            return WM_MESG_NONE;
        WM_TEXT_EDIT_DIALOG* prompt = static_cast<WM_TEXT_EDIT_DIALOG*>(object);
        // The link back to the chooser was stored in the prompt by open_new_folder_prompt.
        WM_FILE_SELECT* chooser = static_cast<WM_FILE_SELECT*>(prompt->right_click_data);
        const char* text = prompt->text_edit ? prompt->text_edit->text.text : nullptr;
        // "." and ".." and names with a separator are never made.
        if (chooser && data2 && !is_refused_folder_name(text))
        {
            // Old failure details are dropped first, so that a reason shown afterwards belongs to
            // this attempt.
            FOLDER::clear_last_failure();
            if (!chooser->folder.move_down(text, 1))
            {
                // On failure the prompt stays open with the message, so the user can change the
                // name and try again.
                chooser->show_new_folder_failure(*prompt, text);
                return WM_MESG_NONE;
            }
            chooser->rebuild = 1;
        }
        // Reached after success, after Cancel and for a refused name, so in all three cases the
        // prompt closes.
        prompt->close(1);
        return WM_MESG_NONE;
    }
    WM_FILE_SELECT* chooser = static_cast<WM_FILE_SELECT*>(data2);
    if (chooser == nullptr)
        return WM_MESG_NONE;
    // What the word means depends on the id: levels to climb or -1 for ID_UP, a volume's index for
    // ID_DRIVE, and a row for ID_FOLDER and ID_FILE.
    const INT_S32 d = object ? number(object->right_click_data) : 0;
    switch (which)
    {
    case ID_OK: return chooser->report(1);
    case ID_CANCEL: return chooser->report(0);
    case ID_NEW_FOLDER: chooser->open_new_folder_prompt(); return WM_MESG_NONE;
    case ID_UP:
        // A single level goes through go_up, which also remembers the folder being left so that
        // the focus can return to its row.
        if (d == 1)
        {
            chooser->go_up();
            return WM_MESG_NONE;
        }
        chooser->empty_location_in_mode1();
        // -1 switches to the volumes. Otherwise the loop climbs d levels, so 2 moves up twice and
        // 0, the menu's entry for the current folder, stays in place and only lists it again.
        if (d == -1)
            chooser->drive_view = 1;
        else
            for (INT_S32 i = 0; i < d; ++i)
                chooser->folder.move_up();
        // The rebuild waits for monitor. Doing it here would clear the list or menu that holds the
        // widget whose callback is still running.
        chooser->rebuild = 1;
        return WM_MESG_NONE;
    case ID_DRIVE:
        chooser->empty_location_in_mode1();
        chooser->folder.change_to_drive((INT_S16)d);
        chooser->drive_view = 0;
        chooser->rebuild = 1;
        return WM_MESG_NONE;
    case ID_FOLDER:
        chooser->empty_location_in_mode1();
        // The name is read from the row while the list still shows the old folder; a row without a
        // name leaves the folder unchanged.
        if (const char* name = chooser->row_name((INT_S16)d))
            chooser->folder.move_down(name, 0);
        chooser->rebuild = 1;
        return WM_MESG_NONE;
    case ID_FILE:
    {
        WM_GRID* list = chooser->list;
        if (const char* name = chooser->row_name((INT_S16)d))
            chooser->location_edit->set_buffer(name);
        // Picking a file moves the highlight by hand, without a rebuild. The old index is checked
        // against the present rows before it is used.
        const INT_S16 old = chooser->highlighted_row;
        if (old >= 0 && old < list->rows_sz && list->rows[old]->highlighted)
        {
            list->rows[old]->highlighted = 0;
            list->request_draw(0);
        }
        if (d >= 0 && d < list->rows_sz && !list->rows[d]->highlighted)
        {
            list->rows[d]->highlighted = 1;
            list->request_draw(0);
        }
        chooser->highlighted_row = (INT_S16)d;
        // This must follow the change of the Location text, because the rule looks at that text's
        // length.
        chooser->apply_ok_rule();
        return WM_MESG_NONE;
    }
    // In folder mode OK does not depend on the text, so a change there needs no new check.
    case ID_LOCATION:
        if (chooser->mode == FILE_SELECT_MODE_EXISTING_FILE ||
            chooser->mode == FILE_SELECT_MODE_NEW_FILE)
            chooser->apply_ok_rule();
        return WM_MESG_NONE;
    default: return WM_MESG_NONE;
    }
}

// Adds one row for an entry and returns 1, or returns 0 when the entry is skipped. do_rebuild
// calls it for each entry that belongs to its current pass.
INT_U8 WM_FILE_SELECT::file_list_callback(FOLDER_CONTENT_ENTRY* entry, void* data)
{
    WM_FILE_SELECT* chooser = static_cast<WM_FILE_SELECT*>(data);
    if (entry == nullptr || chooser == nullptr || entry->name == nullptr)
        return 0;
    const INT_S16 r = chooser->next_row;
    if (entry->settings.is_folder)
    {
        chooser->add_icon(0, r, folder_icon, ID_FOLDER, r);
    }
    else
    {
        const char* ext = chooser->extension.text;
        // Files without the wanted ending are skipped before anything is added, so they leave no
        // empty row. Folders are not filtered, because the user must be able to walk through them.
        if (ext && *ext && !ends_with(entry->name, ext))
            return 0;
        chooser->add_icon(0, r, file_icon, ID_FILE, r);
    }
    const INT_S32 id = entry->settings.is_folder ? ID_FOLDER : ID_FILE;
    // The cells of a row carry the same id and row number, so a click on the icon, name, size or
    // date has the same effect.
    chooser->add_text_cell(1, r, entry->name, id, r);
    // A folder's size on disk says nothing to the user: folders show none.
    chooser->add_text_cell(2, r, entry->settings.is_folder ? "" : entry->settings.get_size_string(),
                           id, r);
    chooser->add_text_cell(3, r, entry->settings.get_modtime_string(), id, r);
    if (!entry->settings.is_folder)
    {
        // A file whose name equals the Location text is highlighted, so a name given to set_data
        // or picked earlier shows as chosen after a rebuild.
        const char* location = chooser->location_edit->text.text;
        if (location && std::strcmp(entry->name, location) == 0 && r < chooser->list->rows_sz)
        {
            if (!chooser->list->rows[r]->highlighted)
            {
                chooser->list->rows[r]->highlighted = 1;
                chooser->list->request_draw(0);
            }
            chooser->highlighted_row = r;
        }
    }
    // The row counter moves on only for entries that were added, which keeps the rows without
    // gaps.
    chooser->next_row = (INT_S16)(r + 1);
    return 1;
}

// The keys come first, so that a Backspace which asks for a rebuild is carried out in the same
// pass. The prompt line is laid out after the rebuild, and a handled key ends the pass before the
// dialog's own monitor runs.
WM_MESG WM_FILE_SELECT::monitor()
{
    const WM_MESG keys = follow_list_keys();
    if (rebuild)
    {
        // The flag is cleared before the work, so a request raised during the rebuild is kept for
        // the next pass.
        rebuild = 0;
        do_rebuild();
    }
    layout_prompt_line(*this);
    if (keys != WM_MESG_NONE)
        return keys;
    return WM_DIALOG::monitor();
}

// ---- Private operations ------------------------------------------------------------------------

// One folder up, as the ".." row does; from the top of a volume to the volumes.
void WM_FILE_SELECT::go_up()
{
    // Nothing lies above the volumes.
    if (drive_view)
        return;
    empty_location_in_mode1();
    // The name has to be taken before move_up changes the folder. focus_list_row looks for it in
    // the parent's list.
    left_folder = folder.get_directory_name();
    if (!folder.move_up())
    {
        // The list of volumes is not searched for a folder's name, so the memory is emptied and
        // the focus falls to the first row.
        left_folder = "";
        drive_view = 1;
    }
    rebuild = 1;
}

// Backspace goes up a folder, unless the focus is in a text box, where it edits. Only a key
// that is down counts, so that a Backspace typed into the new-folder prompt does not act here
// once the prompt has closed.
WM_MESG WM_FILE_SELECT::follow_list_keys()
{
    if (KEYBOARD::code != KEY_BACKSPACE || !KEYBOARD::get_key_value(KEY_BACKSPACE) || !visible ||
        (focal_object && (focal_object->object_type & WM_OBJECT_TYPE_TEXT_EDIT)))
        return WM_MESG_NONE;
    KEYBOARD::get_code();
    go_up();
    // Any answer other than WM_MESG_NONE makes monitor return before the base dialog's monitor.
    return WM_MESG_HANDLED;
}

// After a rebuild that took the focused row away, the focus goes to the row of the folder just
// left, else to the first row.
void WM_FILE_SELECT::focus_list_row()
{
    INT_S16 row = 0;
    const char* left = left_folder.text ? left_folder.text : "";
    // The search starts at row 1, since row 0 is the ".." row, which also serves as the result
    // when nothing matches. An empty name skips the search altogether.
    for (INT_S16 r = 1; *left && r < list->rows_sz; ++r)
        if (const char* name = row_name(r))
            if (std::strcmp(name, left) == 0)
            {
                row = r;
                break;
            }
    // Column 1 holds the names, the only cells that add_text_cell lets take the focus.
    list->give_child_object_focus(1, row);
}

// OK is off while the volumes are shown. In a folder, the file modes also need a Location text,
// while folder mode accepts the folder as it stands.
void WM_FILE_SELECT::apply_ok_rule()
{
    switch (mode)
    {
    case FILE_SELECT_MODE_EXISTING_FILE:
    case FILE_SELECT_MODE_NEW_FILE:
        set_button_enabled(ok_button, !drive_view && location_edit->get_length() > 0);
        break;
    case FILE_SELECT_MODE_FOLDER: set_button_enabled(ok_button, !drive_view); break;
    default: break;
    }
}

void WM_FILE_SELECT::add_icon(INT_S16 column, INT_S16 row, IMAGE& icon, INT_S32 id,
                              INT_S32 data_word)
{
    WM_IMAGE* widget =
        new WM_IMAGE(0, 0, 0, 0, 1, handle_callback, word(id), this, TRIGGER_ON_RELEASE);
    // The cell gets its own copy of the picture, because the source is shared by all choosers.
    copy_icon(widget->image, icon);
    widget->image.keep_aspect = 1;
    widget->right_click_data = word(data_word);
    // A widget that the grid does not take has no owner, so it is deleted here.
    if (list->add_object(column, row, widget) == nullptr)
        delete widget;
}

void WM_FILE_SELECT::add_text_cell(INT_S16 column, INT_S16 row, const char* text, INT_S32 id,
                                   INT_S32 data_word)
{
    if (WM_BUTTON* button = list->add_button(column, row, text, dialog_style_set.fg_colour,
                                             COLOUR_INVISIBLE, bf_left_justify_text,
                                             handle_callback, word(id), this, TRIGGER_ON_RELEASE))
    {
        // handle_callback reads this word back as d.
        button->right_click_data = word(data_word);
        // The name is the row's focus stop.
        button->allow_focus = column == 1;
    }
}

// Fills the path menu and the list from the present state, either the volumes or one folder. The
// order matters: the focus is noted before the rows go, and the scroll range, the focus and the OK
// button are settled once the new rows exist.
void WM_FILE_SELECT::do_rebuild()
{
    INT_S16 focus_column, focus_row;
    // This has to be asked before list->clear takes away the focused cell.
    const bool focus_in_list = list->find_focal_child_object(focus_column, focus_row, 1);
    WM_FLOATING_MENU* popup = path_menu->popup;
    if (drive_view)
    {
        set_button_enabled(new_folder_button, 0);
        if (popup)
            popup->clear();
        path_menu->position_popup();
        path_menu->set_string(my_computer_text.text, 0);
        if (popup)
            if (WM_BUTTON* item =
                    popup->add_button(my_computer_text.text, handle_callback, word(ID_UP), this, 0))
                item->right_click_data = word(-1);
        path_menu->position_popup();
        // Clearing removes the highlighted row, so its index is reset at once and cannot point at
        // a new row.
        list->clear(1);
        highlighted_row = -1;
        const INT_S16 drives = FOLDER::get_drive_count();
        for (INT_S16 i = 0; i < drives; ++i)
        {
            // A type outside the table, or one whose icon did not load, falls back to the first
            // disk icon.
            const INT_S16 type = folder.get_drive_type(i);
            IMAGE& icon = type >= 0 && type < FILE_SELECT_DISK_ICONS && disk_icon[type].width
                              ? disk_icon[type]
                              : disk_icon[0];
            add_icon(0, i, icon, ID_DRIVE, i);
            const char* name = folder.get_drive_name(i);
            add_text_cell(1, i, name ? name : "", ID_DRIVE, i);
        }
    }
    else
    {
        set_button_enabled(new_folder_button, mode != FILE_SELECT_MODE_EXISTING_FILE);
        if (popup)
            popup->clear();
        path_menu->position_popup();
        // The walker climbs in place of the chooser's folder, which must stay where it is while
        // the menu is filled.
        FOLDER walker;
        walker.set("$APP");
        walker = folder;
        path_menu->set_string(walker.get_directory_name(), 0);
        // Each menu item carries its distance from the current folder. For a folder two below the
        // top the items get 0, 1 and 2, move_up then fails and levels ends at 3.
        INT_S32 levels = 0;
        do
        {
            if (popup)
                if (WM_BUTTON* item = popup->add_button(walker.get_directory_name(),
                                                        handle_callback, word(ID_UP), this, 0))
                    item->right_click_data = word(levels);
            path_menu->position_popup();
            ++levels;
        } while (walker.move_up());
        if (popup)
            if (WM_BUTTON* item =
                    popup->add_button(my_computer_text.text, handle_callback, word(ID_UP), this, 0))
                item->right_click_data = word(-1);
        path_menu->position_popup();
        list->clear(1);
        highlighted_row = -1;
        next_row = 0;
        // levels is 1 only when the folder is already the top of its volume; the ".." row then
        // leads to the volumes with -1, and otherwise one level up.
        const INT_S32 up_level = levels == 1 ? -1 : 1;
        add_icon(0, 0, parent_folder_icon, ID_UP, up_level);
        add_text_cell(1, 0, "..", ID_UP, up_level);
        next_row = 1;

        // The folder is listed twice, so that folders stand above files while each group keeps the
        // listing's order. Folder mode stops after the first pass.
        for (int pass = 0; pass < 2; ++pass)
        {
            if (pass == 1 && mode == FILE_SELECT_MODE_FOLDER)
                break;
            void* listing =
                folder.start_contents_list(nullptr, show_hidden, FOLDER_FILTER_ENDS_WITH, 0);
            // A folder that cannot be listed still shows its ".." row, so the user can leave it.
            if (listing == nullptr)
                continue;
            FOLDER_CONTENT_ENTRY entry;
            // The first pass takes only folders and the second only files; the other entries are
            // passed over.
            while (FOLDER::get_contents_list_entry(listing, entry))
                if ((entry.settings.is_folder != 0) == (pass == 0))
                    file_list_callback(&entry, this);
            // Every listing that was opened is stopped here, once per pass.
            FOLDER::stop_contents_list(listing);
        }
    }
    if (list->rows_sz > 0)
    {
        // The scroll position is kept, and the range becomes the part of the rows that does not
        // fit: a last row ending at 500, border gaps of 2 and 2 and a list height of 300 give 204.
        list->scroll.set(list->scroll.value,
                         (INT_S32)(list->rows[list->rows_sz - 1]->bottom +
                                   list->grid_style.border_top_gap +
                                   list->grid_style.border_bottom_gap - list->height));
        if (list->visible)
            list->check_scrolling();
    }
    // The focus is moved only if it was in the list before, so a rebuild does not take it from a
    // button or the Location box.
    if (focus_in_list)
        focus_list_row();
    // Forgotten after one use, so a later rebuild reached another way does not look for an old
    // name.
    left_folder = "";
    apply_ok_rule();
}

void WM_FILE_SELECT::open_new_folder_prompt()
{
    WM_TEXT_EDIT_DIALOG* prompt;
    // With new_folder_too set, the prompt covers the chooser's own rectangle; otherwise the -1
    // values leave place and size to the prompt.
    if (new_folder_too)
        prompt = new WM_TEXT_EDIT_DIALOG(x, y, width, height, edit_style, 1, handle_callback,
                                         word(ID_NEW_FOLDER), ok_button->text, cancel_button->text,
                                         new_folder_title.text, FILE_SELECT_NAME_MAX);
    else
        prompt = new WM_TEXT_EDIT_DIALOG(-1, -1, -1, -1, edit_style, 1, handle_callback,
                                         word(ID_NEW_FOLDER), ok_button->text, cancel_button->text,
                                         new_folder_title.text, FILE_SELECT_NAME_MAX);
    // handle_callback finds the chooser through this pointer when the prompt answers.
    prompt->right_click_data = this;
    // The prompt goes to the current page area's manager where there is one, and otherwise becomes
    // a modal object of the chooser itself.
    if (pm && pm->current_area)
        pm->current_area->manager.add_modal_object(prompt, 0);
    else
        add_modal_object(prompt, 0);
    // The prompt's buttons take the chooser's icons where they sit and grow by them, so that
    // icon and label each keep their own space; OK keeps its right edge, Cancel its gap to OK.
    if (prompt->ok_button && prompt->cancel_button)
    {
        lend_look(*prompt->ok_button, *ok_button);
        lend_look(*prompt->cancel_button, *cancel_button);
        const INT_S16 ok_growth = lend_icon(*prompt->ok_button, *ok_button);
        const INT_S16 cancel_growth = lend_icon(*prompt->cancel_button, *cancel_button);
        prompt->ok_button->move((INT_S16)(prompt->ok_button->x - ok_growth), prompt->ok_button->y);
        // Cancel makes room for both growths: if each button grows by 20, OK moves left by 20 and
        // Cancel by 40, so the gap between them is unchanged.
        prompt->cancel_button->move((INT_S16)(prompt->cancel_button->x - ok_growth - cancel_growth),
                                    prompt->cancel_button->y);
        if (prompt->visible)
            prompt->request_draw(0);
    }
    prompt->prompt_label->set_string(new_folder_message.text, 0);
    prompt->set_title(new_folder_title.text);
    // The filter is set on the text box, but handle_callback still checks the whole name before a
    // folder is made.
    prompt->text_edit->filter = text_edit_filename_filter;
}

// Must run straight after the failed move_down, since the reason and the path are read from
// FOLDER's record of its last failure.
void WM_FILE_SELECT::show_new_folder_failure(WM_TEXT_EDIT_DIALOG& prompt, const char* name)
{
    const char* reason =
        *FOLDER::get_failure_reason() ? FOLDER::get_failure_reason() : "cannot be made";
    const char* failed = FOLDER::get_failed_path();
    // Where no failed path was recorded, the path is built from the chooser's folder and the typed
    // name.
    const std::string path = *failed ? failed : folder.get_path_string(name);
    // The two %s of the message, in their order.
    std::string message;
    const char* values[2] = {path.c_str(), reason};
    // The text is filled in by hand, so its placeholders need not match the values: a third %s
    // becomes empty and any other percent sign is copied as it stands.
    int next = 0;
    for (const char* p = new_folder_failed_message.text ? new_folder_failed_message.text : ""; *p;
         ++p)
        if (p[0] == '%' && p[1] == 's')
        {
            message += next < 2 ? values[next] : "";
            ++next;
            // This skips the percent sign, and the loop's own step then skips the s.
            ++p;
        }
        else
            message += *p;
    // Room for three wrapped lines, growing upwards from where the one-line prompt stood.
    WM_SCRIPT* label = prompt.prompt_label;
    if (label == nullptr)
        return;
    // Four pixels are added to the font's height for each line: a font 16 high gives lines of 20
    // and a label of 60. Without a font height the label's present height counts as one line.
    const INT_S16 line = (INT_S16)(label->font_y_sz > 0 ? label->font_y_sz + 4 : label->height);
    const INT_S16 wanted = (INT_S16)(3 * line);
    // A label that is already tall enough is left alone, so a second failure does not move it
    // again.
    if (label->height < wanted)
    {
        const INT_S16 bottom = (INT_S16)(label->y + label->height);
        label->resize(label->width, wanted, 1);
        // The bottom edge is kept: a label at y 80 and 20 high ends at 100, so at 60 high it
        // starts at 40. It is not moved above the prompt's own top.
        label->move(label->x, (INT_S16)std::max<INT_S32>(prompt.y, bottom - wanted));
    }
    label->set_string(message.c_str(), 0);
    prompt.request_draw(0);
}

WM_MESG WM_FILE_SELECT::report(INT_U8 result)
{
    return wm_dialog_report(*this, owner_callback, result);
}

void WM_FILE_SELECT::empty_location_in_mode1()
{
    // Only for an existing file does moving to another folder drop the name, since it was picked
    // in the old one. In new-file mode the typed name is kept while the user looks for a place.
    if (mode == FILE_SELECT_MODE_EXISTING_FILE)
        location_edit->set_buffer("");
}

// Returns the text held by the row's name button, not a copy, so it must be used before the list
// is cleared. The result is null for a row without such a button.
const char* WM_FILE_SELECT::row_name(INT_S16 row)
{
    WM_SCREEN_OBJECT* cell = list->get_object(1, row);
    // The type is checked before the cast, because a grid cell can hold other kinds of widget.
    if (cell == nullptr || !(cell->object_type & WM_OBJECT_TYPE_BUTTON))
        return nullptr;
    return static_cast<WM_BUTTON*>(cell)->text;
}
