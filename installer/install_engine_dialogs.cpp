// The install engine under the wizard: progress and completion go to the wizard dialog, and the
// path and copy errors open as confirmations that report to the wizard's callback.
#include "install_dialog.h"
#include "install_engine.h"

#include "wm_button.h"
#include "wm_confirm.h"
#include "wm_page_manager.h"
#include "wm_text_win.h"

#include <string>

namespace {

void give_icon(WM_BUTTON* button, IMAGE& icon)
{
    if (button && icon.width > 0 && icon.height > 0)
        button->set_icon(icon);
}

void open_confirmation(DATABASE& db, WM_CONFIRM* confirm, const char* message)
{
    confirm->add_text(message, COLOUR_INVISIBLE, nullptr);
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
    WM_CONFIRM* confirm = new WM_CONFIRM(
        db.error.width, db.error.height, language_text(db, DATABASE::LANGUAGE::PATH_ERROR_TITLE),
        language_text(db, DATABASE::LANGUAGE::PATH_ERROR_BUTTON), nullptr, 1,
        INSTALL_DIALOG::callback, reinterpret_cast<void*>(INT_S64(INSTALL_ACTION_GO_TO_STATE)),
        reinterpret_cast<void*>(INT_S64(db.get_prev_state())), nullptr, nullptr, nullptr,
        db.error.x, db.error.y, 1, 100, nullptr, nullptr, nullptr, nullptr);
    give_icon(confirm->button1, db.icons[3]);
    std::string message =
        with_failure_line(language_text(db, DATABASE::LANGUAGE::PATH_ERROR_MSG), folder, reason);
    open_confirmation(db, confirm, message.c_str());
}

void WIZARD_ENGINE_UI::show_copy_error(const char* path, const char* folder, const char* reason)
{
    WM_CONFIRM* confirm = new WM_CONFIRM(
        db.error.width, db.error.height, language_text(db, DATABASE::LANGUAGE::COPY_ERROR_TITLE),
        language_text(db, DATABASE::LANGUAGE::COPY_ERROR_YES),
        language_text(db, DATABASE::LANGUAGE::COPY_ERROR_NO), 1, INSTALL_DIALOG::callback,
        reinterpret_cast<void*>(INT_S64(INSTALL_ACTION_GO_ON)), nullptr, INSTALL_DIALOG::callback,
        reinterpret_cast<void*>(INT_S64(INSTALL_ACTION_GO_TO_STATE)),
        reinterpret_cast<void*>(INT_S64(db.get_prev_state())), db.error.x, db.error.y, 0, 100,
        nullptr, nullptr, nullptr, nullptr);
    give_icon(confirm->button1, db.icons[2]);
    give_icon(confirm->button2, db.icons[3]);
    std::string message = with_failure_line(
        fill_in_copy_error(language_text(db, DATABASE::LANGUAGE::COPY_ERROR_MSG), path), folder,
        reason);
    open_confirmation(db, confirm, message.c_str());
}

// ---------------------------------------------------------------------------------------------
// The data model's side

void DATABASE::monitor(INSTALL_DIALOG* dialog)
{
    if (!dialog)
    {
        install_engine.monitor(*this, nullptr);
        return;
    }
    WIZARD_ENGINE_UI ui(*this, dialog);
    install_engine.monitor(*this, &ui);
}
