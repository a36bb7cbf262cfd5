// The flags dialog: check boxes for up to 64 named bits in a one-column grid, OK and Cancel,
// fitted to the names and centred; toggles change the set at once, the answer goes to the owner.
#include "wm_flags_select.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "window.h"
#include "wm_button.h"
#include "wm_check_box.h"
#include "wm_compound_layout.h"
#include "wm_grid.h"
#include "wm_script.h"
#include "wm_text_edit_dialog.h"

// ---- Constants ---------------------------------------------------------------------------------

namespace {

// Passed as each control's data pointer and read back as the callback's second argument, so one
// static function can tell OK, Cancel and a check box apart.
enum : INT_S32
{
    KIND_OK = 1,
    KIND_CANCEL = 2,
    KIND_CHECK_BOX = 3
};

} // namespace

// ---- Public operations -------------------------------------------------------------------------

WM_FLAGS_SELECT::WM_FLAGS_SELECT(WM_CALLBACK action, void* data, WM_STYLE_SET* box_style,
                                 WM_STYLE_SET* bar_style)
    : WM_DIALOG(-1, -1, 200, 100, "Select Flags")
{
    setup(action, data, box_style, bar_style);
}

WM_FLAGS_SELECT::~WM_FLAGS_SELECT()
{
    clear();
}

// Can run again on the same dialog: the buttons and the grid are made once, while they are null,
// and a later run resets the flags, names, style and owner callback.
void WM_FLAGS_SELECT::setup(WM_CALLBACK action, void* data, WM_STYLE_SET* box_style,
                            WM_STYLE_SET* bar_style)
{
    flags = 0;
    // Must come before the counts are zeroed, because clear() uses name_count to free each copied
    // name.
    clear();
    name_count = shown_count = 0;
    // The style is copied by value, so the caller's object need not outlive this call. Without
    // one, the boxes are built from plain colours in create_flag_edits().
    use_check_box_style = box_style != nullptr;
    if (box_style)
        check_box_style = *box_style;
    // The qualified name reaches the owner's callback field; plain "callback" here means this
    // class's static function.
    WM_SCREEN_OBJECT::callback = action;
    user_data = data;
    setup_width = width;

    WM_STYLE_SET& d = dialog_style_set;
    const INT_S16 inner = (INT_S16)(width - horizontal_frame());
    const INT_S16 bw = button_width(), bh = button_height();
    const INT_S16 h =
        (INT_S16)(height - get_title_height() - d.border_bottom_gap - d.cell_bottom_gap - bh);
    // Leaves three equal gaps around two equal buttons. With inner 180 and bw 60 the gap is (180 -
    // 120) / 3 = 20, so OK starts at 20 and Cancel at 2 * 60 / 3 + 60 = 100, which leaves 20 on
    // the right.
    const INT_S16 x_ok = (INT_S16)((inner - 2 * bw) / 3);
    const INT_S16 x_cancel = (INT_S16)(2 * (inner - 2 * bw) / 3 + bw);
    if (ok_button == nullptr)
    {
        ok_button =
            new WM_BUTTON(x_ok, (INT_S16)(h - 11), (INT_S16)(x_ok + bw), (INT_S16)(h - 11 + bh),
                          object_style_set, "OK", nullptr, &WM_FLAGS_SELECT::callback,
                          (void*)(intptr_t)KIND_OK, this, TRIGGER_ON_RELEASE);
        add_object(ok_button, 1);
    }
    if (cancel_button == nullptr)
    {
        cancel_button = new WM_BUTTON(x_cancel, (INT_S16)(h - 11), (INT_S16)(x_cancel + bw),
                                      (INT_S16)(h - 11 + bh), object_style_set, "Cancel", nullptr,
                                      &WM_FLAGS_SELECT::callback, (void*)(intptr_t)KIND_CANCEL,
                                      this, TRIGGER_ON_RELEASE);
        add_object(cancel_button, 1);
    }
    WM_BUTTON::set_box_answers(ok_button, cancel_button);
    if (grid == nullptr)
    {
        WM_STYLE_SET style = wm_plain_grid_style(-1, 1);
        // The grid keeps 10 pixels free on the left and right. The 20 that create_flag_edits()
        // adds to and takes from the width stands for these two margins, so change them together.
        grid = new WM_GRID(10, 10, (INT_S16)(inner - 11), (INT_S16)(h - 21), 1, nullptr, 1, style,
                           style, nullptr, nullptr, nullptr);
        if (bar_style)
            grid->scrollbar_style = *bar_style;
        add_object(grid, 1);
    }
    create_flag_edits();
    object_type |= WM_OBJECT_TYPE_FLAGS_SELECT;
    if (creation_callback)
        creation_callback(this, creation_data);
}

// Copies the names, so the caller may free its own. A null name hides its bit without shifting the
// later ones: {"A", null, "C"} gives two rows, and "C" in row 1 still toggles bit 2. Bits without
// a row keep the value passed in and come back from get_data().
void WM_FLAGS_SELECT::set_data(INT_U64 new_flags, char** names, INT_S16 count)
{
    // Frees the old names under the old count, so it has to run before name_count changes.
    clear();
    flags = new_flags;
    // A negative count becomes 0 and a large one is cut to the maximum, since each index is later
    // used as a shift into the 64-bit set.
    name_count = (INT_S16)std::min<INT_S32>(std::max<INT_S32>(count, 0), WM_FLAGS_SELECT_MAX_NAMES);
    shown_count = 0;
    if (names && name_count > 0)
    {
        // The trailing () sets every entry to null, so a skipped or failed name reads as a gap and
        // can be passed to delete[] without harm.
        flag_names = new (std::nothrow) char*[name_count]();
        if (flag_names == nullptr)
            name_count = 0;
        for (INT_S16 i = 0; i < name_count; ++i)
        {
            if (names[i] == nullptr)
                continue;
            const size_t length = std::strlen(names[i]);
            flag_names[i] = new (std::nothrow) char[length + 1];
            // A name that cannot be copied is treated like a null one: its bit gets no row and
            // shown_count does not rise.
            if (flag_names[i] == nullptr)
                continue;
            std::memcpy(flag_names[i], names[i], length + 1);
            ++shown_count;
        }
    }
    else
        name_count = 0;
    create_flag_edits();
}

void WM_FLAGS_SELECT::get_data(INT_U64& out) const
{
    out = flags;
}

// Takes both numbers because the row falls behind the bit as soon as an earlier name is null. A
// cell that is empty or holds something other than a check box is left alone.
void WM_FLAGS_SELECT::set_flag_state(INT_S16 bit, INT_S16 row)
{
    if (grid == nullptr || bit < 0 || bit >= WM_FLAGS_SELECT_MAX_NAMES)
        return;
    WM_SCREEN_OBJECT* cell = grid->get_object(0, row);
    if (cell && (cell->object_type & WM_OBJECT_TYPE_CHECK_BOX))
        static_cast<WM_CHECK_BOX*>(cell)->set_checked((flags >> bit) & 1 ? 1 : 0);
}

// Leaves name_count and shown_count as they were; setup() and set_data() give them new values
// straight afterwards.
void WM_FLAGS_SELECT::clear()
{
    if (flag_names)
    {
        for (INT_S16 i = 0; i < name_count; ++i)
            delete[] flag_names[i];
        delete[] flag_names;
        flag_names = nullptr;
    }
    if (grid)
        grid->clear(1);
}

WM_MESG WM_FLAGS_SELECT::callback(WM_SCREEN_OBJECT* object, void* kind, void* dialog)
{
    WM_FLAGS_SELECT* self = static_cast<WM_FLAGS_SELECT*>(dialog);
    if (self == nullptr)
        return WM_MESG_NONE;
    switch ((intptr_t)kind)
    {
    case KIND_OK:
    case KIND_CANCEL:
        // Reports 1 for OK and 0 for Cancel. Cancel does not undo toggles already made in flags,
        // so the owner has to go by the answer before it uses get_data().
        return wm_dialog_report(*self, self->WM_SCREEN_OBJECT::callback,
                                (intptr_t)kind == KIND_OK ? 1 : 0);
    case KIND_CHECK_BOX:
    {
        const INT_S16 bit = (INT_S16)(intptr_t)object->right_click_data;
        if (bit < 0 || bit >= WM_FLAGS_SELECT_MAX_NAMES)
            return WM_MESG_NONE;
        // The 1 is widened before the shift because bit can be above 31. The XOR flips one bit:
        // flags 5 with bit 1 becomes 7, and a second click makes it 5 again.
        self->flags ^= (INT_U64)1 << bit;
        // The mark is set from flags, not from the box's own state, so the two cannot drift apart
        // after a click.
        self->set_flag_state(bit, (INT_S16)(intptr_t)object->right_click_data2);
        return WM_MESG_NONE;
    }
    default: return WM_MESG_NONE;
    }
}

// ---- Private operations ------------------------------------------------------------------------

void WM_FLAGS_SELECT::create_flag_edits()
{
    if (grid == nullptr)
        return;
    WM_STYLE_SET& d = dialog_style_set;
    WM_STYLE_SET& g = grid->grid_style;
    const INT_S16 frame = horizontal_frame();
    const INT_S16 grid_x_gaps = WM_GRID::calc_x_border_gap_from_style_set(g);
    const INT_S16 grid_y_gaps = WM_GRID::calc_y_border_gap_from_style_set(g);

    // Every run starts from the width the dialog had when it was set up, so a second run over
    // the same names gives the same size (the scroll bar's width is not added twice).
    INT_S32 w = setup_width - frame - 20 - grid_x_gaps;
    INT_S16 rh = 0;
    INT_S16 row = 0;
    for (INT_S16 i = 0; flag_names && i < name_count; ++i)
    {
        if (flag_names[i] == nullptr)
            continue;
        WM_CHECK_BOX* box;
        if (use_check_box_style)
            box = new WM_CHECK_BOX(0, 0, check_box_style, flag_names[i], &WM_FLAGS_SELECT::callback,
                                   (void*)(intptr_t)KIND_CHECK_BOX, this);
        else
            box = new WM_CHECK_BOX(0, 0, COLOUR_INVISIBLE, d.fg_colour, flag_names[i], -1, -1, -1,
                                   &WM_FLAGS_SELECT::callback, (void*)(intptr_t)KIND_CHECK_BOX,
                                   this, 1);
        // The two right-click fields carry the bit and the grid row to callback(), whose data
        // arguments are already taken by the kind and the dialog.
        box->right_click_data = (void*)(intptr_t)i;
        box->right_click_data2 = (void*)(intptr_t)row;
        box->set_checked((flags >> i) & 1 ? 1 : 0);
        w = std::max<INT_S32>(w, box->width);
        // The first box sets the height for all rows, and the same value sizes the dialog and the
        // grid below.
        if (rh == 0)
            rh = box->height;
        grid->set_current_row_height(rh);
        grid->add_object(0, row, box);
        ++row;
    }
    if (shown_count > WM_FLAGS_SELECT_VISIBLE_ROWS)
        w += g.grid_scrollbar_width;
    INT_S32 gw = grid_x_gaps + w;
    INT_S32 dw = gw + frame + 20;
    const INT_S32 rows_shown = std::min<INT_S32>(shown_count, WM_FLAGS_SELECT_VISIBLE_ROWS);
    const INT_S32 dh = get_title_height() + d.border_bottom_gap + d.cell_bottom_gap +
                       button_height() + rows_shown * rh + grid_y_gaps + 29;
    WM_STYLE_SET& t = title_style_set;
    const char* title_text = get_title();
    const INT_S32 tw = wm_style_gap(t.border_left_gap, t) + wm_style_gap(t.border_right_gap, t) +
                       wm_style_text_width(t, title_text) + frame;
    // The title needs more room than the rows, so the dialog takes the title's width and the grid
    // gets what is left after the frame and margins.
    if (dw < tw)
    {
        gw = tw - frame - 20;
        dw = tw;
    }
    // Never narrower than now: a width the owner gave the dialog after building it, or the one
    // longer names gave it before, stays when the names get shorter.
    if (dw < width)
    {
        gw = width - frame - 20;
        dw = width;
    }
    // Keeps the width within INT_S16 before the casts below.
    dw = std::min<INT_S32>(dw, 32767);
    // With the size unchanged the dialog is not centred again, so it stays where it is on screen.
    if (dw == width && dh == height)
        return;
    resize((INT_S16)dw, (INT_S16)dh, 0);
    const INT_S16 rest_x = get_x(), rest_y = get_y();
    const INT_S16 window = get_window_id_from_pos(rest_x < 0 ? 0 : rest_x, rest_y < 0 ? 0 : rest_y);
    move((INT_S16)((get_window_width(window) - dw) / 2),
         (INT_S16)((get_window_height(window) - dh) / 2));
    // Has to follow resize() and move(), because the button positions come from the dialog's new
    // size and the content's new place.
    place_buttons();
    // With no rows the grid is still given a height of 20.
    grid->resize((INT_S16)gw, (INT_S16)std::max<INT_S32>(20, rows_shown * rh + grid_y_gaps), 1);
}

INT_S16 WM_FLAGS_SELECT::horizontal_frame()
{
    WM_STYLE_SET& d = dialog_style_set;
    return (INT_S16)(d.border_left_gap + d.border_right_gap + d.cell_left_gap + d.cell_right_gap);
}

// Both buttons use the width of "Cancel", the longer caption, so the spacing sums can treat them
// as equal.
INT_S16 WM_FLAGS_SELECT::button_width()
{
    WM_STYLE_SET& o = object_style_set;
    return (INT_S16)(wm_style_text_width(o, "Cancel") + wm_style_x_gaps(o));
}

INT_S16 WM_FLAGS_SELECT::button_height()
{
    return wm_style_line_height(object_style_set);
}

// The buttons sit on the content's bottom edge, spread evenly across its width.
void WM_FLAGS_SELECT::place_buttons()
{
    WM_STYLE_SET& d = dialog_style_set;
    const INT_S16 inner = (INT_S16)(width - horizontal_frame());
    const INT_S16 bw = button_width();
    // These are absolute positions, unlike the content-relative ones in setup(); the dialog's own
    // corner stands in when there is no content object.
    const INT_S16 cx = content ? content->x : x, cy = content ? content->y : y;
    const INT_S16 bottom =
        (INT_S16)(cy + height - get_title_height() - d.border_bottom_gap - d.cell_bottom_gap);
    if (ok_button)
        ok_button->move((INT_S16)(cx + (inner - 2 * bw) / 3),
                        (INT_S16)(bottom - ok_button->height));
    if (cancel_button)
        cancel_button->move((INT_S16)(cx + 2 * (inner - 2 * bw) / 3 + bw),
                            (INT_S16)(bottom - cancel_button->height));
}
