// The install engine under the wizard: progress and completion go to the wizard dialog, and the
// path and copy errors open as confirmations that report to the wizard's callback.
#include "install_dialog.h"
#include "install_engine.h"

#include "window.h"
#include "wm_button.h"
#include "wm_confirm.h"
#include "wm_page_manager.h"
#include "wm_text_win.h"

#include <algorithm>
#include <string>

// Builds the box at the size in db.error and measures the wrapped message in it. While lines are
// left over, the box is thrown away and built again larger, so make may run several times and must
// do nothing but build. The caller owns the box that is returned.
WM_CONFIRM* new_message_box(DATABASE& db, const std::function<WM_CONFIRM*(INT_S16, INT_S16)>& make,
                            const char* message)
{
    // The box keeps clear of the window's edges by this much.
    const INT_S16 margin = 16;
    // The floor of 1 keeps the size positive in a window narrower than both margins; a window 1024
    // wide gives 992.
    const INT_S16 widest = (INT_S16)std::max<INT_S32>(get_window_width(0) - 2 * margin, 1);
    const INT_S16 tallest = (INT_S16)std::max<INT_S32>(get_window_height(0) - 2 * margin, 1);
    INT_S16 w = db.error.width, h = db.error.height;
    for (;;)
    {
        WM_CONFIRM* box = make(w, h);
        box->add_text(message, COLOUR_INVISIBLE, nullptr);
        WM_TEXT_WIN* text = box->text_win;
        // A box without a text window has nothing to measure and is taken as it is.
        if (text == nullptr || text->screen_count <= text->view_size)
            return box;
        // First wider, which takes fewer lines, then as much taller as the lines left over need.
        INT_S16 next_w = w, next_h = h;
        // The width jumps to its limit in one go, and the lines are counted afresh in the wider
        // box before any height is added. With 12 lines, a view of 8 and a line height of 20, the
        // next box is 80 taller, up to tallest.
        if (w < widest)
            next_w = widest;
        else
            next_h = (INT_S16)std::min<INT_S32>(
                tallest, h + (text->screen_count - text->view_size) * text->get_line_height());
        // Each further round must enlarge the box, and both sizes are bounded, so the loop ends.
        // This also covers a configured size already beyond the limits.
        if (next_w <= w && next_h <= h)
            return box; // the window holds no more: the box scrolls
        delete box;
        w = next_w;
        h = next_h;
    }
}

namespace {

// Takes ownership of confirm: the page's manager receives it, or it is deleted here. Callers
// therefore finish the buttons first and don't touch the box afterwards.
void open_confirmation(DATABASE& db, WM_CONFIRM* confirm)
{
    if (confirm->text_win)
        confirm->text_win->flags = 0;
    confirm->can_drag = db.error.can_drag;
    if (WM_SCREEN_OBJECT::pm && WM_SCREEN_OBJECT::pm->current_area)
        WM_SCREEN_OBJECT::pm->current_area->manager.add_modal_object(confirm, 0);
    else
        delete confirm; // no page to show it on
}

} // namespace

bool WIZARD_ENGINE_UI::is_waiting()
{
    WM_SCREEN_OBJECT* top = WM_SCREEN_OBJECT::get_active_modal_object(0);
    // Only the topmost modal object counts, and any confirmation there holds the engine, not just
    // one opened by this class.
    return top && (top->object_type & WM_OBJECT_TYPE_CONFIRM);
}

void WIZARD_ENGINE_UI::update_progress_bar(INT_S32 percent, const char* text)
{
    if (dialog)
        dialog->update_progress_bar(percent, text ? text : "");
}

void WIZARD_ENGINE_UI::show_progress()
{
    if (dialog)
        dialog->show_progress();
}

void WIZARD_ENGINE_UI::done()
{
    if (dialog)
        dialog->db_done();
}

void WIZARD_ENGINE_UI::show_path_error(const char* folder, const char* reason)
{
    // There is one button, which leads back to the previous state: without its folder the
    // installation cannot go on.
    const std::string message =
        with_failure_line(language_text(db, DATABASE::LANGUAGE::PATH_ERROR_MSG), folder, reason);
    WM_CONFIRM* confirm = new_message_box(
        db,
        [&](INT_S16 w, INT_S16 h) {
            return new WM_CONFIRM(w, h, language_text(db, DATABASE::LANGUAGE::PATH_ERROR_TITLE),
                                  language_text(db, DATABASE::LANGUAGE::PATH_ERROR_BUTTON), nullptr,
                                  1, INSTALL_DIALOG::callback,
                                  reinterpret_cast<void*>(INT_S64(INSTALL_ACTION_GO_TO_STATE)),
                                  reinterpret_cast<void*>(INT_S64(db.get_prev_state())), nullptr,
                                  nullptr, nullptr, db.error.x, db.error.y, 1, 100, nullptr,
                                  nullptr, nullptr, nullptr);
        },
        message.c_str());
    give_button_icon(confirm->button1, db.icons[3], true);
    give_default_look(confirm->button1);
    open_confirmation(db, confirm);
}

void WIZARD_ENGINE_UI::show_copy_error(const char* path, const char* folder, const char* reason)
{
    // The path is filled in before the failure line is put in front; the other way round, a "%s"
    // in a folder name would be the first one found and replaced.
    const std::string message = with_failure_line(
        fill_in_copy_error(language_text(db, DATABASE::LANGUAGE::COPY_ERROR_MSG), path), folder,
        reason);
    WM_CONFIRM* confirm = new_message_box(
        db,
        [&](INT_S16 w, INT_S16 h) {
            // The first button goes on with the installation, the second returns to the previous
            // state. That state is read while the box is built and travels by value inside the
            // pointer argument, so nothing has to be kept alive for the callback.
            return new WM_CONFIRM(w, h, language_text(db, DATABASE::LANGUAGE::COPY_ERROR_TITLE),
                                  language_text(db, DATABASE::LANGUAGE::COPY_ERROR_YES),
                                  language_text(db, DATABASE::LANGUAGE::COPY_ERROR_NO), 1,
                                  INSTALL_DIALOG::callback,
                                  reinterpret_cast<void*>(INT_S64(INSTALL_ACTION_GO_ON)), nullptr,
                                  INSTALL_DIALOG::callback,
                                  reinterpret_cast<void*>(INT_S64(INSTALL_ACTION_GO_TO_STATE)),
                                  reinterpret_cast<void*>(INT_S64(db.get_prev_state())), db.error.x,
                                  db.error.y, 0, 100, nullptr, nullptr, nullptr, nullptr);
        },
        message.c_str());
    give_button_icon(confirm->button1, db.icons[2], true);
    give_default_look(confirm->button1);
    give_button_icon(confirm->button2, db.icons[3], true);
    open_confirmation(db, confirm);
}

// ---------------------------------------------------------------------------------------------
// The data model's side

void DATABASE::monitor(INSTALL_DIALOG* dialog)
{
    if (!dialog)
    {
        // Without a dialog the step still runs, with no page to report to or wait for.
        install_engine.monitor(*this, nullptr);
        return;
    }
    // The adapter lives for this one step. A confirmation may outlast it, since its buttons call
    // INSTALL_DIALOG::callback and hold no pointer to the adapter.
    WIZARD_ENGINE_UI ui(*this, dialog);
    install_engine.monitor(*this, &ui);
}
