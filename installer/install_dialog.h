// INSTALL_DIALOG, the installer's wizard: one dialog built anew for every wizard state, with its
// Quit, Previous and Forward buttons, the page of the current state and the one callback that
// every control of the wizard, its folder chooser and its confirmations report to.
#ifndef INSTALLER_INSTALL_DIALOG_H
#define INSTALLER_INSTALL_DIALOG_H

#include "install_engine.h"
#include "velk_types.h"
#include "wm_dialog.h"
#include "wm_screen_object.h"

#include <functional>

class WM_BUTTON;
class WM_GRID;
class WM_PROGRESS_BAR;
class WM_SCRIPT;

// What a control asks of the wizard: the first user-data word of every wizard control. The second
// word carries the target state, an index, the dialog or an answer.
enum : INT_S32
{
    INSTALL_ACTION_QUIT = 1,                // open the exit confirmation
    INSTALL_ACTION_SELECT_INSTALLATION = 2, // value: the installation's index
    INSTALL_ACTION_SELECT_LANGUAGE = 3,     // value: the target state; the language index
                                            // travels in the button's right_click_data
    INSTALL_ACTION_SYSTEM_PATHS = 4,        // value: the wizard dialog
    INSTALL_ACTION_CHOOSE_LOCATION = 5,     // value: the dialog (field and "..."), or accepted
                                            // (from the folder chooser)
    INSTALL_ACTION_DESKTOP_SHORTCUT = 6,
    INSTALL_ACTION_MENU_SHORTCUT = 7,
    INSTALL_ACTION_ABOUT = 8,
    INSTALL_ACTION_DESKTOP_SIZE_WARNING = 9, // value: Yes
    INSTALL_ACTION_GO_TO_STATE = 100,        // value: the target state
    INSTALL_ACTION_GO_ON = 101               // close the confirmation and go on
};

class INSTALL_DIALOG : public WM_DIALOG
{
public:
    WM_BUTTON* quit_button = nullptr;        // Quit; About on the last pages
    WM_BUTTON* previous_button = nullptr;    // Previous; Disagree on the licence page
    WM_BUTTON* forward_button = nullptr;     // Forward; Agree, Install or Finish
    WM_PROGRESS_BAR* progress_bar = nullptr; // only on the progress pages
    WM_SCRIPT* status_script = nullptr;      // status line above the bar; progress pages only

    // Controls of the current dialog's choice and options pages; rewritten by every construction
    // that builds those pages, null otherwise.
    static WM_GRID* grid;
    static WM_BUTTON* install_path;   // the location field
    static WM_BUTTON* install_button; // its "..." browse button
    static WM_SCRIPT* location_note;  // under the field: why the folder cannot be used

    // Builds the page of db.state at (x, y); -1 centres.
    INSTALL_DIALOG(INT_S16 x, INT_S16 y);
    ~INSTALL_DIALOG() override;

    // Sets the bar and the status line. A text that begins with "/" is a destination path and is
    // shortened as the data model's show_filenames and show_filepaths say; paths come once a
    // file, so they are drawn and presented at most once a display frame (PROGRESS_DRAW_MS) and
    // the latest one is held until then or until show_progress. Any other text is shown at once.
    void update_progress_bar(INT_S32 percent, const char* text);
    // Draws and presents the bar and the status line now when they hold something not yet shown:
    // the copy pauses (a dialog, an error, its end) or a long step follows.
    void show_progress();
    // The least time between two drawings of a path on the status line: about a display frame.
    static constexpr INT_U32 PROGRESS_DRAW_MS = 16;
    // The install engine has finished: Forward (and About, when the run ends here) become usable.
    void db_done();
    // Gives the keyboard focus to Forward when it is usable, else to the page's first control.
    void focus_default();

    // The wizard's one callback: the first data word is an INSTALL_ACTION_*.
    static WM_MESG callback(WM_SCREEN_OBJECT* object, void* action, void* value);

private:
    INT_S16 content_width = 0;  // W: the content area's width
    INT_S16 content_height = 0; // H: the content area's height
    INT_S16 page_height = 0;    // P: the page area's bottom row
    // The bar and the status line hold what update_progress_bar was last given; these say
    // whether that is on the screen yet and when they were last drawn.
    bool bar_pending = false;
    bool status_pending = false;
    bool progress_drawn = false;
    INT_U32 progress_drawn_ms = 0;

    void build_page();
    // show_progress's drawing; look_at_events asks for the bar's once-a-second look at the
    // window's events, which only the engine's own step may make.
    void draw_progress(bool look_at_events);
    void build_progress_page();
    void build_text_page(INT_S32 lines, const char* packed_name, INT_U8 from_data_folder);
    // The read-me page after an installation that ended with errors: what failed instead of
    // the read-me's thanks.
    void build_failure_page();
    // The progress page's status line grows to hold the failure text above the bar.
    void show_failure_status();
    void build_language_page();
    void build_install_type_page();
    void build_options_page();
    void check_desktop_size();
    void fit_choice_grid(INT_S16 widest, INT_S16 total_height);
    void relabel(WM_BUTTON* button, INT_S16 text, INT_S16 hint, INT_S16 icon);
    void set_forward_from_log_check();
    void place_buttons();
};

// The wizard's answer to the install engine: progress and completion go to the wizard dialog (none
// when it is null), the path and copy errors open as confirmations on the page manager
// (DATABASE::error geometry) whose buttons report to INSTALL_DIALOG::callback.
class WIZARD_ENGINE_UI : public INSTALL_ENGINE_UI
{
public:
    WIZARD_ENGINE_UI(DATABASE& model, INSTALL_DIALOG* wizard) : db(model), dialog(wizard) {}
    bool is_waiting() override;
    void update_progress_bar(INT_S32 percent, const char* text) override;
    void show_progress() override;
    void done() override;
    // Most of a display frame (INSTALL_DIALOG::PROGRESS_DRAW_MS): the bar and the status line
    // still move at the display's rate, and Quit is looked at between two steps.
    INT_U32 copy_ms_per_step() override { return COPY_MS_PER_STEP; }
    static constexpr INT_U32 COPY_MS_PER_STEP = 12;
    void show_path_error(const char* folder, const char* reason) override;
    void show_copy_error(const char* path, const char* folder, const char* reason) override;

private:
    DATABASE& db;
    INSTALL_DIALOG* dialog;
};

// The text of the data model's current language by string index ("" when there is none).
const char* install_text(INT_S16 string_index);

class IMAGE;
// Puts an icon beside a button's label (never over it) and widens the button by the icon and its
// gap. A button already placed in a box grows about its centre; a wizard button keeps its left
// edge, since the wizard places it afterwards. An empty icon changes nothing.
void give_button_icon(WM_BUTTON* button, IMAGE& icon, bool keep_centre);
class WM_CONFIRM;
// A message box (made by make at a width and height) holding message, sized so that the whole
// message shows without scrolling: it starts at the data model's error size and grows, first as
// wide as the window allows less a margin, then as tall. Not yet shown.
WM_CONFIRM* new_message_box(DATABASE& db, const std::function<WM_CONFIRM*(INT_S16, INT_S16)>& make,
                            const char* message);
// Gives the button that Return presses in a page or box the skin's default look
// (DATABASE::default_button_style); nothing where the skin has none.
void give_default_look(WM_BUTTON* button);

// Before an About box opens: its credits name the product being installed (the package's title
// in the current language and the product's version) rather than the installer program.
void name_product_in_credits();

#endif
