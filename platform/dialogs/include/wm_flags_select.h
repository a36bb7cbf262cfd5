// WM_FLAGS_SELECT, the dialog that edits up to 64 named flags: one check box per name in a
// scrolling one-column grid (ten rows show, a scroll bar beyond), OK and Cancel; it sizes itself
// to its check boxes and centres itself in its window.
#ifndef WM_FLAGS_SELECT_H
#define WM_FLAGS_SELECT_H

#include "velk_types.h"
#include "wm_dialog.h"
#include "wm_style_set.h"

class WM_BUTTON;
class WM_GRID;

// ---- Constants ---------------------------------------------------------------------------------

enum
{
    WM_FLAGS_SELECT_MAX_NAMES = 64,
    WM_FLAGS_SELECT_VISIBLE_ROWS = 10
};

// ---- Types -------------------------------------------------------------------------------------

class WM_FLAGS_SELECT : public WM_DIALOG
{
public:
    INT_U64 flags = 0;
    WM_BUTTON* ok_button = nullptr; // children of the content
    WM_BUTTON* cancel_button = nullptr;
    WM_GRID* grid = nullptr;
    char** flag_names = nullptr; // owned copies; a null entry has no check box
    INT_S16 name_count = 0;
    INT_S16 shown_count = 0;
    WM_STYLE_SET check_box_style;
    INT_U8 use_check_box_style = 0;

    // The dialog centred, 200 by 100, titled "Select Flags", in the default style sets and
    // effects, then setup with the callback, its data word, the check-box style (null: drawn in
    // the dialog's colours) and the grid's scrollbar style (null: the grid's own).
    WM_FLAGS_SELECT(WM_CALLBACK action, void* data, WM_STYLE_SET* box_style,
                    WM_STYLE_SET* bar_style);
    ~WM_FLAGS_SELECT() override;

    void setup(WM_CALLBACK action, void* data, WM_STYLE_SET* box_style, WM_STYLE_SET* bar_style);
    // Flags, names (copied) and their count (at most 64); rebuilds the check boxes.
    void set_data(INT_U64 new_flags, char** names, INT_S16 count);
    void get_data(INT_U64& out) const;
    void set_flag_state(INT_S16 bit, INT_S16 row);
    void clear();
    // The children's callback, called as (object, kind, dialog): 1 OK, 2 Cancel, 3 a check box.
    static WM_MESG callback(WM_SCREEN_OBJECT* object, void* kind, void* dialog);

private:
    INT_S16 setup_width = 0; // the width the names' layout starts from on every run
    void create_flag_edits();
    INT_S16 horizontal_frame();
    INT_S16 button_width();
    INT_S16 button_height();
    void place_buttons();
};

#endif
