// The installer's wizard dialog: the page of each wizard state, the progress display the install
// engine drives, and the one callback behind every wizard control.
#include "install_dialog.h"

#include "app_hooks.h"
#include "database.h"
#include "install_engine.h"

#include "colour.h"
#include "command_line.h"
#include "folder.h"
#include "image.h"
#include "input.h"
#include "os_services.h"
#include "package.h"
#include "window.h"
#include "wm_about.h"
#include "wm_button.h"
#include "wm_check_box.h"
#include "wm_confirm.h"
#include "wm_file_select.h"
#include "wm_grid.h"
#include "wm_page.h"
#include "wm_page_manager.h"
#include "wm_progress_bar.h"
#include "wm_script.h"
#include "wm_style_set.h"
#include "wm_text_edit.h"
#include "wm_text_win.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

// ---- Constants ---------------------------------------------------------------------------------

// Icon indexes of the data model's skin.
enum : INT_S16
{
    ICON_FORWARD = 0,
    ICON_PREVIOUS = 1,
    ICON_YES = 2,
    ICON_NO = 3,
    ICON_QUIT = 4,
    ICON_ABOUT = 5,
    ICON_FINISH = 6,
    ICON_AGREE = 7,
    ICON_DISAGREE = 8,
    ICON_INSTALL = 9,
    ICON_NEW_FOLDER = 10,
    ICON_NONE = -1
};

// Line capacity of the packing log's text window: room for two lines per file, within what the
// text window's 16-bit line count can hold.
constexpr INT_S32 PACK_LOG_MAX_LINES = 32766;
constexpr INT_S32 PACK_LOG_MIN_LINES = 250;
constexpr INT_S32 LICENCE_LINES = 250;
constexpr INT_S32 CONFIRM_LINES = 100;
constexpr INT_S16 OPTIONS_ROWS = 8;

// The wizard opens and closes without effects: each state is a new dialog in the same place.
static EFFECT_INFO no_effects = {0, 0, 0, 255};

typedef DATABASE::LANGUAGE LANG;

WM_GRID* INSTALL_DIALOG::grid = nullptr;
// The dialog whose page the three statics point into.
static INSTALL_DIALOG* statics_owner = nullptr;
WM_BUTTON* INSTALL_DIALOG::install_path = nullptr;
WM_BUTTON* INSTALL_DIALOG::install_button = nullptr;
WM_SCRIPT* INSTALL_DIALOG::location_note = nullptr;

// ---- Static helpers ----------------------------------------------------------------------------

const char* install_text(INT_S16 string_index)
{
    if (db.languages == nullptr || db.current_language < 0 ||
        db.current_language >= db.language_count || string_index < 0 ||
        string_index >= LANG::STRING_COUNT)
        return "";
    return db.languages[db.current_language].strings[string_index];
}

static void* word(intptr_t value)
{
    return reinterpret_cast<void*>(value);
}

static intptr_t value_of(void* data)
{
    return reinterpret_cast<intptr_t>(data);
}

static bool icon_present(INT_S16 index)
{
    return index >= 0 && index < DATABASE_ICON_COUNT && db.icons[index].width > 0 &&
           db.icons[index].height > 0;
}

static void give_icon(WM_BUTTON* button, INT_S16 index, bool keep_centre = false)
{
    if (icon_present(index))
        give_button_icon(button, db.icons[index], keep_centre);
}

// Why the chosen location cannot be used: the system's reason (the folder is the field's text),
// and the whole message naming both; empty while it can be used. Set by location_text().
static std::string location_problem;
static std::string location_problem_message;

// The location field's text: the chosen folder as a platform path, or the system-paths note.
// The folder is resolved as the engine will resolve it (the product's own name standing in for
// the installer's in the per-user folders), without making anything: nothing is made on disk
// before Install. A folder that could not be made or written is the location problem: its path
// is still the text, for the folder chooser.
static const char* location_text()
{
    location_problem.clear();
    location_problem_message.clear();
    if (db.use_system_paths && can_use_system_paths(db))
        return install_text(LANG::SELECT_OPTIONS_SYSPATHS_SELECTED);
    static char text[FOLDER::LOCATION_SIZE];
    FOLDER app("$app");
    FOLDER::set_alt_base_path(app, db.application.app_string);
    FOLDER::clear_last_failure();
    bool usable = true;
    std::string platform_path;
    if (!FOLDER::has_known_root(db.install_location))
    {
        // A root that this library does not know names no folder on this system.
        snprintf(text, sizeof(text), "%s", db.install_location);
        usable = false;
    }
    else if (FOLDER::name_path(db.install_location, platform_path))
    {
        snprintf(text, sizeof(text), "%s", platform_path.c_str());
        usable = FOLDER::could_take_files(platform_path.c_str());
    }
    else
    {
        usable = false;
        const char* failed = FOLDER::get_failed_path();
        snprintf(text, sizeof(text), "%s",
                 *failed ? failed : FOLDER::get_path_string_from_custom(db.install_location));
    }
    if (!usable)
    {
        const char* failed = FOLDER::get_failed_path();
        if (*failed)
            snprintf(text, sizeof(text), "%s", failed);
        const char* reason =
            *FOLDER::get_failure_reason() ? FOLDER::get_failure_reason() : "cannot be found";
        location_problem = reason;
        const char* message = install_text(LANG::SELECT_OPTIONS_LOCATION_FAILED);
        if (!*message)
            message = "The folder %s cannot be used (%s). Please choose another folder.";
        location_problem_message = fill_in_message(message, {text, reason});
    }
    FOLDER::clear_alt_base_path();
    return text;
}

// Tells the user why the location cannot be used; its one button closes it and leaves the user
// on the options page to choose another folder.
static void show_location_problem();

// The folder as the field can show it: a path wider than the field loses its first folders
// behind "..." (cut at a "/", so never inside a character), keeping the folder's own name in
// sight; the whole path is then the field's tooltip.
static std::string fitted_path(WM_BUTTON* field, const char* path)
{
    std::string shown = path;
    IMAGE* s = WM_SCREEN_OBJECT::surface;
    if (s == nullptr)
        return shown;
    const INT_S32 room = field->width - std::max<INT_S16>(field->left_gap, 0) -
                         std::max<INT_S16>(field->right_gap, 0) - 4;
    const std::string whole = path;
    size_t from = 0;
    while (s->get_string_width(field->font_id, field->font_x_sz, field->font_y_sz, shown.c_str()) >
           room)
    {
        const size_t slash = whole.find('/', from + 1);
        if (slash == std::string::npos)
            break;
        from = slash;
        shown = "..." + whole.substr(from);
    }
    return shown;
}

// Shows the chosen location on the options page: the folder in its field and, when it cannot
// be used, the reason on the line under it, where it stays readable after the box that said so
// is closed.
static void show_location()
{
    const char* text = location_text();
    if (WM_BUTTON* field = INSTALL_DIALOG::install_path)
    {
        const std::string shown = fitted_path(field, text);
        field->set_string(shown.c_str(), 0);
        field->set_hint_text(shown == text ? nullptr : text);
    }
    if (WM_SCRIPT* location_note = INSTALL_DIALOG::location_note)
    {
        location_note->set_string(location_problem.c_str(), 0);
    }
}

static WM_SCREEN_OBJECT* modal_parent()
{
    if (WM_SCREEN_OBJECT::pm && WM_SCREEN_OBJECT::pm->current_area)
        return &WM_SCREEN_OBJECT::pm->current_area->manager;
    return nullptr;
}

static void add_modal(WM_SCREEN_OBJECT* object)
{
    WM_SCREEN_OBJECT* parent = modal_parent();
    if (parent)
        parent->add_modal_object(object, 0);
    else
        delete object;
}

// Forward of a patch installation is usable only once the earlier installation's log confirms
// the chosen location.
static void check_forward_against_log(INSTALL_DIALOG* dialog)
{
    if (dialog == nullptr || dialog->forward_button == nullptr)
        return;
    // A location that cannot be made offers no Install: the user chooses another folder or quits.
    const bool usable =
        location_problem.empty() || (db.use_system_paths && can_use_system_paths(db));
    if (db.patch.do_check)
        dialog->forward_button->set_enabled(usable && db.check_for_log() ? 1 : 0);
    else if (!usable)
        dialog->forward_button->set_enabled(0);
    else
        dialog->forward_button->set_enabled(1);
}

void give_button_icon(WM_BUTTON* button, IMAGE& icon, bool keep_centre)
{
    if (button == nullptr || icon.width <= 0 || icon.height <= 0)
        return;
    const bool had_icon = button->icon.width > 0;
    button->set_icon(icon);
    button->flags |= bf_icon_left | bf_icon_attach_to_text;
    if (had_icon)
        return;
    const INT_S16 gap = (INT_S16)std::max<INT_S16>(button->icon_x_gap, 0);
    const INT_S16 growth = (INT_S16)(icon.width + gap);
    button->resize((INT_S16)(button->width + growth), button->height, 1);
    if (keep_centre)
        button->move((INT_S16)(button->x - growth / 2), button->y);
}

void give_default_look(WM_BUTTON* button)
{
    WM_STYLE_SET& style = db.default_button_style;
    if (button == nullptr || style.image_filename == nullptr || style.image_filename[0] == 0)
        return;
    button->set_images(style.image_path, style.image_filename, &style);
    button->text_colour = style.fg_colour;
    if (style.mouse_over_text_colour.is_visible())
        button->mouse_over_text_colour = style.mouse_over_text_colour;
    if (style.disabled_text_colour.is_visible())
        button->disabled_text_colour = style.disabled_text_colour;
    if (button->visible)
        button->request_draw();
}

// ---- Construction ------------------------------------------------------------------------------

INSTALL_DIALOG::INSTALL_DIALOG(INT_S16 px, INT_S16 py)
    : WM_DIALOG(px, py, db.dialog.width, db.dialog.height, "", nullptr, nullptr, nullptr,
                &no_effects)
{
    const WM_STYLE_SET& d = dialog_style_set;
    content_width = (INT_S16)(width - d.border_left_gap - d.border_right_gap - d.cell_left_gap -
                              d.cell_right_gap);
    content_height =
        (INT_S16)(height - get_title_height() - d.border_bottom_gap - d.cell_bottom_gap);

    mark_redraw_area();
    visible = 1;
    request_draw(1);
    can_drag = db.dialog.can_drag;
    progress_bar = nullptr;
    status_script = nullptr;

    quit_button = new WM_BUTTON(0, 0, -1, -1, object_style_set, install_text(LANG::QUIT),
                                install_text(LANG::QUIT_HINT), callback, word(INSTALL_ACTION_QUIT),
                                word(0), TRIGGER_ON_PRESS | TRIGGER_ON_RELEASE);
    quit_button->move(0, (INT_S16)(content_height - quit_button->height));
    give_icon(quit_button, ICON_QUIT);

    forward_button =
        new WM_BUTTON(0, 0, -1, -1, object_style_set, install_text(LANG::FORWARD),
                      install_text(LANG::FORWARD_HINT), callback, word(INSTALL_ACTION_GO_TO_STATE),
                      word(0), TRIGGER_ON_PRESS | TRIGGER_ON_RELEASE);
    give_icon(forward_button, ICON_FORWARD);
    previous_button =
        new WM_BUTTON(0, 0, -1, -1, object_style_set, install_text(LANG::PREVIOUS),
                      install_text(LANG::PREVIOUS_HINT), callback, word(INSTALL_ACTION_GO_TO_STATE),
                      word(0), TRIGGER_ON_PRESS | TRIGGER_ON_RELEASE);
    give_icon(previous_button, ICON_PREVIOUS);

    page_height = (INT_S16)(content_height - forward_button->height - db.dialog.button_gap);
    build_page();
    // Added after the page's controls and from left to right, so that Tab walks the page from
    // top to bottom and then Quit, Back and Next.
    for (WM_BUTTON* button : {quit_button, previous_button, forward_button})
    {
        button->allow_focus = 1;
        add_object(button, 1);
    }
    // Return goes on from every page but the licence, where the text has the focus and only a
    // deliberate move to Agree accepts it.
    forward_button->default_button = db.state != INSTALLER_STATE_LICENCE;
    // The default look marks the button that Return presses, so Agree goes without it.
    if (forward_button->default_button)
        give_default_look(forward_button);
    place_buttons();
    focus_default();
}

void INSTALL_DIALOG::focus_default()
{
    // Return goes on to the next page unless the user moves the focus; without a default button
    // the page's first control has it.
    if (forward_button->default_button && forward_button->can_have_focus())
    {
        forward_button->take_focus();
        return;
    }
    INT_U8 found = 0;
    WM_SCREEN_OBJECT *first = nullptr, *last = nullptr, *prev = nullptr, *next = nullptr;
    if (pm)
        pm->find_focal_objects(this, found, first, last, prev, next);
    if (first)
        first->take_focus();
}

INSTALL_DIALOG::~INSTALL_DIALOG()
{
    // The page's controls go with the content; the statics must not point at them any more.
    if (statics_owner == this)
    {
        statics_owner = nullptr;
        grid = nullptr;
        install_path = nullptr;
        install_button = nullptr;
        location_note = nullptr;
    }
}

void INSTALL_DIALOG::place_buttons()
{
    const INT_S16 cx = content ? content->x : 0;
    const INT_S16 cy = content ? content->y : 0;
    const INT_S16 row_y = (INT_S16)(cy + content_height - quit_button->height);
    forward_button->move((INT_S16)(cx + content_width - forward_button->width), row_y);
    previous_button->move((INT_S16)(cx + content_width - db.dialog.button_gap -
                                    forward_button->width - previous_button->width),
                          row_y);
}

void INSTALL_DIALOG::relabel(WM_BUTTON* button, INT_S16 text, INT_S16 hint, INT_S16 icon)
{
    const char* label = install_text(text);
    button->set_string(label, 0);
    button->resize(object_style_set.get_object_width(*surface, label), button->height, 1);
    button->set_hint_text(install_text(hint));
    button->icon.reset(0, 0);
    give_icon(button, icon);
}

static void set_target(WM_BUTTON* button, INT_S32 state)
{
    button->user_data2 = word(state);
}

void INSTALL_DIALOG::build_page()
{
    statics_owner = this;
    grid = nullptr;
    install_path = nullptr;
    install_button = nullptr;
    location_note = nullptr;
    const char* title_text = nullptr;

    switch (db.state)
    {
    case INSTALLER_STATE_PACK_DATA:
        title_text = install_text(LANG::PACK_DATA_TITLE);
        build_progress_page();
        previous_button->set_enabled(0);
        forward_button->set_enabled(0);
        set_target(forward_button, db.get_next_state());
        break;
    case INSTALLER_STATE_PACK_LOG:
    {
        title_text = install_text(LANG::PACK_LOG_TITLE);
        INT_S32 lines = db.total_files >= 16383 ? PACK_LOG_MAX_LINES : 2 * (INT_S32)db.total_files;
        if (lines < PACK_LOG_MIN_LINES)
            lines = PACK_LOG_MIN_LINES;
        build_text_page(lines, "installer.pkg.errlog", 1);
        previous_button->set_enabled(0);
        relabel(forward_button, LANG::FINISH, LANG::FINISH_HINT, ICON_FINISH);
        set_target(forward_button, db.get_next_state());
        relabel(quit_button, LANG::ABOUT, LANG::ABOUT_HINT, ICON_ABOUT);
        quit_button->user_data = word(INSTALL_ACTION_ABOUT);
        break;
    }
    case INSTALLER_STATE_SELECT_LANGUAGE:
        title_text = install_text(LANG::SELECT_LANGUAGE);
        build_language_page();
        previous_button->set_enabled(0);
        forward_button->set_enabled(0);
        break;
    case INSTALLER_STATE_LICENCE:
    {
        title_text = install_text(LANG::LICENCE_TITLE);
        char name[32];
        snprintf(name, sizeof(name), "licence-%d", (int)db.current_language);
        build_text_page(LICENCE_LINES, name, 0);
        relabel(previous_button, LANG::DISAGREE, LANG::DISAGREE_HINT, ICON_DISAGREE);
        set_target(previous_button, INSTALLER_STATE_FINISH);
        relabel(forward_button, LANG::AGREE, LANG::AGREE_HINT, ICON_AGREE);
        set_target(forward_button, db.get_next_state());
        break;
    }
    case INSTALLER_STATE_RELEASE_NOTES:
    {
        title_text = install_text(LANG::RELEASE_NOTES_TITLE);
        char name[32];
        snprintf(name, sizeof(name), "release_notes-%d", (int)db.current_language);
        build_text_page(db.languages ? db.languages[db.current_language].release_notes.lines : 0,
                        name, 0);
        previous_button->set_enabled(0);
        set_target(forward_button, db.get_next_state());
        break;
    }
    case INSTALLER_STATE_INSTALL_TYPE:
    {
        title_text = install_text(LANG::INSTALL_TYPE_TITLE);
        build_install_type_page();
        const int prev = db.get_prev_state();
        previous_button->set_enabled(prev == INSTALLER_STATE_RELEASE_NOTES ? 1 : 0);
        set_target(previous_button, prev);
        set_target(forward_button, db.get_next_state());
        break;
    }
    case INSTALLER_STATE_SELECT_OPTIONS:
    {
        title_text = install_text(LANG::SELECT_OPTIONS_TITLE);
        build_options_page();
        const int prev = db.get_prev_state();
        set_target(previous_button, prev);
        previous_button->set_enabled(
            prev == INSTALLER_STATE_INSTALL_TYPE || prev == INSTALLER_STATE_RELEASE_NOTES ? 1 : 0);
        relabel(forward_button, LANG::INSTALL, LANG::INSTALL_HINT, ICON_INSTALL);
        set_target(forward_button, db.get_next_state());
        check_forward_against_log(this);
        if (!location_problem.empty())
            show_location_problem();
        check_desktop_size();
        break;
    }
    case INSTALLER_STATE_INSTALLING:
        title_text = install_text(LANG::INSTALLING_TITLE);
        build_progress_page();
        previous_button->set_enabled(0);
        forward_button->set_enabled(0);
        if (db.get_next_state() == INSTALLER_STATE_FINISH)
            relabel(forward_button, LANG::FINISH, LANG::FINISH_HINT, ICON_FINISH);
        set_target(forward_button, db.get_next_state());
        break;
    case INSTALLER_STATE_README:
    {
        title_text = install_text(LANG::README_TITLE);
        char name[32];
        snprintf(name, sizeof(name), "readme-%d", (int)db.current_language);
        if (install_engine.ended_with_errors)
        {
            title_text = install_failed_title(db, install_engine);
            build_failure_page();
        }
        else
            build_text_page(db.languages ? db.languages[db.current_language].readme.lines : 0, name,
                            0);
        previous_button->set_enabled(0);
        relabel(forward_button, LANG::FINISH, LANG::FINISH_HINT, ICON_FINISH);
        set_target(forward_button, db.get_next_state());
        relabel(quit_button, LANG::ABOUT, LANG::ABOUT_HINT, ICON_ABOUT);
        quit_button->user_data = word(INSTALL_ACTION_ABOUT);
        break;
    }
    default:
        // The welcome and finish states are never built in practice; they show the buttons only,
        // Forward leading on and Previous standing still.
        previous_button->set_enabled(0);
        set_target(forward_button, db.get_next_state());
        break;
    }
    if (title_text && title)
        title->set_string(title_text, 0);
}

void INSTALL_DIALOG::build_progress_page()
{
    WM_STYLE_SET& style = db.progress_bar_style;
    const INT_S16 font_height =
        style.font_y_sz != -1 ? style.font_y_sz : (surface ? surface->font_y_sz : 12);
    const INT_S16 bar_height = (INT_S16)(style.get_object_y_gap() + style.y_spacing + font_height);
    progress_bar = new WM_PROGRESS_BAR(0, (INT_S16)(page_height / 2), content_width, bar_height, "",
                                       100, style);
    progress_bar->x_rate = db.progress_bar_animation_x_rate;
    progress_bar->y_rate = db.progress_bar_animation_y_rate;
    progress_bar->update_rate = db.progress_bar_animation_update_rate;
    add_object(progress_bar, 1);

    status_script =
        new WM_SCRIPT(0, 0, (INT_S16)(content_width - 1), -1, db.progress_bar_script_style, "");
    status_script->move(0, (INT_S16)(page_height / 2 - status_script->height));
    add_object(status_script, 1);
}

void INSTALL_DIALOG::build_text_page(INT_S32 lines, const char* packed_name,
                                     INT_U8 from_data_folder)
{
    if (lines < 1)
        lines = 1;
    WM_TEXT_WIN* text =
        new WM_TEXT_WIN(0, 0, (INT_S16)(content_width - 1), page_height, db.text_style,
                        db.scrollbar_style, lines, 0, nullptr, nullptr, nullptr);
    text->show_from_top = 1;
    // A Tab stop whose arrow and page keys scroll it.
    text->allow_focus = 1;
    if (from_data_folder)
        text->add_text_file(db.data_folder, packed_name, db.text_style.fg_colour);
    else if (db.package && db.package->is_file_packed(packed_name))
    {
        FOLDER temp("$TEMP");
        if (db.package->extract_file(temp, packed_name, packed_name, nullptr, nullptr))
        {
            text->add_text_file(temp, packed_name, db.text_style.fg_colour);
            temp.remove(packed_name);
        }
    }
    add_object(text, 1);
}

void INSTALL_DIALOG::build_failure_page()
{
    WM_TEXT_WIN* text =
        new WM_TEXT_WIN(0, 0, (INT_S16)(content_width - 1), page_height, db.text_style,
                        db.scrollbar_style, 50, 0, nullptr, nullptr, nullptr);
    text->show_from_top = 1;
    text->allow_focus = 1;
    // The message, then one line for each failure it names.
    const std::string message = install_failed_text(db, install_engine);
    for (size_t start = 0; start <= message.size();)
    {
        size_t end = message.find('\n', start);
        if (end == std::string::npos)
            end = message.size();
        text->add_line(message.substr(start, end - start).c_str(), nullptr, db.text_style.fg_colour,
                       0, 1);
        start = end + 1;
    }
    add_object(text, 1);
}

void INSTALL_DIALOG::show_failure_status()
{
    if (title)
        title->set_string(install_failed_title(db, install_engine), 0);
    if (status_script == nullptr || progress_bar == nullptr)
        return;
    // From the top of the page down to the bar, the text wrapped and resting on the bar.
    const INT_S16 top = content ? content->y : y;
    const INT_S16 bottom = status_script->y + status_script->height;
    status_script->flags |= sf_wrap_text | sf_bottom_align_text;
    status_script->resize(status_script->width, (INT_S16)(bottom - top), 1);
    status_script->move(status_script->x, top);
    mark_redraw_area();
    request_draw(1);
}

// A one-column grid over the page area that the choice pages fill row by row.
static WM_GRID* new_choice_grid(INT_S16 content_width, INT_S16 page_height, INT_S16 rows)
{
    return new WM_GRID(0, 0, (INT_S16)(content_width - 1), page_height, 1, nullptr,
                       rows > 0 ? rows : 1, db.options_style, db.hidden_scrollbar_style, nullptr,
                       nullptr, nullptr);
}

void INSTALL_DIALOG::fit_choice_grid(INT_S16 widest, INT_S16 total_height)
{
    WM_STYLE_SET& style = db.options_style;
    const INT_S16 grid_width = (INT_S16)(widest + WM_GRID::calc_x_border_gap_from_style_set(style) +
                                         WM_GRID::calc_x_cell_gap_from_style_set(style));
    const INT_S16 grid_height =
        (INT_S16)(WM_GRID::calc_y_border_gap_from_style_set(style) + total_height);
    grid->resize(grid_width, grid_height, 1);
    grid->move((INT_S16)((content_width - grid_width) / 2),
               (INT_S16)((page_height + 1 - grid_height) / 2));
    add_object(grid, 1);
}

void INSTALL_DIALOG::build_language_page()
{
    grid = new_choice_grid(content_width, page_height, db.language_count);
    const int target = db.get_next_state();
    INT_S16 widest = 0, total = 0;
    for (INT_S16 i = 0; i < db.language_count; ++i)
    {
        WM_BUTTON* button = new WM_BUTTON(
            0, 0, -1, -1, object_style_set, db.languages[i].strings[LANG::LANGUAGE_TITLE], nullptr,
            callback, word(INSTALL_ACTION_SELECT_LANGUAGE), word(target), TRIGGER_ON_RELEASE);
        button->right_click_data = word(i);
        button->allow_focus = 1;
        grid->set_current_row_height((INT_S16)(button->height + db.options_style.y_spacing));
        if (button->width > widest)
            widest = button->width;
        total = (INT_S16)(total + db.options_style.y_spacing + button->height);
        grid->add_object(0, i, button);
    }
    fit_choice_grid(widest, total);
}

void INSTALL_DIALOG::build_install_type_page()
{
    grid = new_choice_grid(content_width, page_height, db.installation_count);
    const LANG* language = db.languages ? &db.languages[db.current_language] : nullptr;
    INT_S16 widest = 0, total = 0;
    WM_CHECK_BOX* first = nullptr;
    for (INT_S16 i = 0; i < db.installation_count; ++i)
    {
        const char* label =
            language && language->installation_names && i < language->installation_name_count
                ? language->installation_names[i]
                : db.installations[i].name;
        WM_CHECK_BOX* box = new WM_CHECK_BOX(0, 0, db.check_box_style, label, callback,
                                             word(INSTALL_ACTION_SELECT_INSTALLATION), word(i));
        box->set_checked(i == db.current_installation ? 1 : 0);
        // A choice of one: one Tab stop, the arrow keys move the choice.
        if (first)
            box->join_group(first);
        else
            first = box;
        grid->set_current_row_height((INT_S16)(box->height + db.options_style.y_spacing));
        // The grid fits a check box to its row, and a taller box takes its extra height from the
        // label's width: the column is made that much wider so that no label is cut.
        const INT_S16 wanted = (INT_S16)(box->width + db.options_style.y_spacing);
        if (wanted > widest)
            widest = wanted;
        total = (INT_S16)(total + db.options_style.y_spacing + box->height);
        grid->add_object(0, i, box);
    }
    fit_choice_grid(widest, total);
}

void INSTALL_DIALOG::build_options_page()
{
    grid = new WM_GRID(0, 0, (INT_S16)(content_width - 1), page_height, 1, nullptr, OPTIONS_ROWS,
                       db.options_style, db.hidden_scrollbar_style, nullptr, nullptr, nullptr);
    add_object(grid, 1);
    // The columns are the same for all controls, so that the boxes line up with the field.
    INT_S16 four_columns[4] = {4, 21, 3, 4};
    const bool system_box = can_use_system_paths(db);
    const DATABASE::INSTALLATION* installation =
        db.installations && db.current_installation < db.installation_count
            ? &db.installations[db.current_installation]
            : nullptr;
    // A shortcut kind is offered only where its folder can take it now: looked at anew, since
    // the folders may have changed since the start; nothing is made.
    db.caps.desktop_icons = PLATFORM_CAPS::has_desktop_folder();
    db.caps.desktop_menu = PLATFORM_CAPS::has_menu_folder();
    const bool desktop =
        installation && db.caps.desktop_icons && installation->has_desktop_shortcut;
    const bool menu = installation && db.caps.desktop_menu && installation->has_menu_shortcut;
    const bool shortcuts = desktop || menu;
    const bool patch = db.patch.do_check != 0;

    // Every question and every control is a row of one height, the band, so that the rows are
    // evenly spaced from the first question down; a group of controls ends in a lower row, the
    // gap before the next question, which under the folder field holds the reason a folder
    // cannot be used. The rows share what the page leaves, half a band kept free under the last.
    const int rows = 1 + (system_box ? 1 : 0) + 1 + (patch ? 1 : 0) +
                     (shortcuts ? 1 + (desktop ? 1 : 0) + (menu ? 1 : 0) : 0);
    const int gaps = 1 + (patch && shortcuts ? 1 : 0);
    WM_STYLE_SET& style = db.options_style;
    const INT_S32 least = WM_GRID::calc_y_cell_gap_from_style_set(style) + 2 + style.y_spacing;
    WM_STYLE_SET& note_style = db.progress_bar_script_style;
    const INT_S32 note_font = note_style.font_y_sz > 0 ? note_style.font_y_sz : 12;
    const INT_S32 note_pitch = std::max<INT_S32>(least, note_font + note_style.border_top_gap +
                                                            note_style.border_bottom_gap + 2);
    const INT_S32 visible = grid->get_visible_height();
    INT_S32 band = 2 * visible / (2 * rows + gaps + 1);
    INT_S32 gap = band / 2;
    if (gap < note_pitch)
    {
        gap = note_pitch;
        band = 2 * (visible - gaps * gap) / (2 * rows + 1);
    }
    band = std::max(band, least);
    // A check box's square sits in the middle of a cell as high as the folder field: with an odd
    // difference between their heights it would sit half a pixel off the field's middle.
    {
        WM_CHECK_BOX probe(0, 0, db.option_box_style, "", nullptr, nullptr, nullptr);
        const INT_S32 cell =
            band - style.y_spacing - WM_GRID::calc_y_cell_gap_from_style_set(style);
        if (probe.box && (cell - probe.box->height) % 2 != 0)
            --band;
    }
    grid->set_current_row_height((INT_S16)band);
    grid->add_script(0, 0, install_text(LANG::SELECT_OPTIONS_LOCATION_QUESTION),
                     db.text_title_style);
    grid->set_current_layout(4, four_columns);

    // The controls are not cells of the grid, which would size and place a check box at its
    // cell's top: the grid lays out the rows (an empty cell holds each), and the controls are its
    // children, in the Tab order of the rows, placed once the rows are known.
    WM_SCREEN_OBJECT* controls[5] = {};
    INT_S16 control_rows[5] = {};
    int control_count = 0;
    auto add_control = [&](INT_S16 row, WM_SCREEN_OBJECT* control) {
        if (control_count == 0 || control_rows[control_count - 1] != row)
            grid->add_script(0, row, "", db.text_title_style);
        grid->add_object(control, 0);
        controls[control_count] = control;
        control_rows[control_count++] = row;
    };

    INT_S16 r = 1;
    if (system_box)
    {
        WM_CHECK_BOX* box = new WM_CHECK_BOX(0, 0, db.option_box_style,
                                             install_text(LANG::SELECT_OPTIONS_USE_SYSTEM_PATHS),
                                             callback, word(INSTALL_ACTION_SYSTEM_PATHS), this);
        box->set_checked(db.use_system_paths ? 1 : 0);
        box->fixed_size = 1;
        add_control(r++, box);
    }
    install_path = new WM_BUTTON(0, 0, 1, 1, db.text_style, "", nullptr, callback,
                                 word(INSTALL_ACTION_CHOOSE_LOCATION), this,
                                 TRIGGER_ON_PRESS | TRIGGER_ON_RELEASE);
    add_control(r, install_path);
    install_button = new WM_BUTTON(0, 0, 1, 1, object_style_set, "...", nullptr, callback,
                                   word(INSTALL_ACTION_CHOOSE_LOCATION), this,
                                   TRIGGER_ON_PRESS | TRIGGER_ON_RELEASE);
    add_control(r, install_button);
    // The field and its button fill their cells; each check box sits in the middle of its row,
    // its square where the folder field starts.
    auto place_controls = [&]() {
        for (int k = 0; k < control_count; ++k)
        {
            WM_SCREEN_OBJECT* control = controls[k];
            const INT_S16 column = control == install_button ? 2 : 1;
            INT_S16 x1, y1, x2, y2;
            if (!grid->get_cell_coords(column, control_rows[k], x1, y1, x2, y2))
                continue;
            if (!(control->object_type & WM_OBJECT_TYPE_CHECK_BOX))
            {
                control->move(x1, y1);
                control->resize((INT_S16)(x2 - x1 + 1), (INT_S16)(y2 - y1 + 1), 1);
                continue;
            }
            WM_CHECK_BOX* box = static_cast<WM_CHECK_BOX*>(control);
            if (box->box == nullptr)
                continue;
            const INT_S16 top = (INT_S16)(y1 + (y2 - y1 + 1 - box->box->height) / 2);
            box->move((INT_S16)(install_path->x - (box->box->x - box->x)),
                      (INT_S16)(top - (box->box->y - box->y)));
        }
    };
    place_controls();
    install_button->allow_focus = 1;
    if (system_box)
    {
        const INT_U8 on = db.use_system_paths ? 0 : 1;
        install_path->set_enabled(on);
        install_button->set_enabled(on);
    }
    // The folder sits in the middle of its field, as every label does.
    install_path->flags &= ~(INT_U32)(bf_top_align_text | bf_bottom_align_text);
    // Under the field, the reason a folder cannot be used: the gap row, one line of text.
    grid->set_current_row_height((INT_S16)gap);
    grid->add_script(0, (INT_S16)(r + 1), "", db.text_title_style);
    location_note = grid->add_script(1, (INT_S16)(r + 1), "", note_style);
    show_location();
    grid->set_current_row_height((INT_S16)band);
    INT_S16 n = (INT_S16)(r + 2);

    if (patch)
    {
        grid->set_current_layout(1, nullptr);
        grid->add_script(0, n++, install_text(LANG::PATCH_MSG), db.text_title_style);
        if (shortcuts)
        {
            grid->set_current_row_height((INT_S16)gap);
            grid->add_script(0, n++, "", db.text_title_style);
            grid->set_current_row_height((INT_S16)band);
        }
    }

    if (shortcuts)
    {
        grid->set_current_layout(1, nullptr);
        grid->add_script(0, n++, install_text(LANG::SELECT_OPTIONS_SHORTCUT_QUESTION),
                         db.text_title_style);
        grid->set_current_layout(4, four_columns);
        if (desktop)
        {
            WM_CHECK_BOX* box = new WM_CHECK_BOX(
                0, 0, db.option_box_style, install_text(LANG::SELECT_OPTIONS_DESKTOP_SHORTCUT),
                callback, word(INSTALL_ACTION_DESKTOP_SHORTCUT), word(0));
            box->set_checked(db.desktop_shortcut ? 1 : 0);
            box->fixed_size = 1;
            add_control(n++, box);
        }
        if (menu)
        {
            WM_CHECK_BOX* box = new WM_CHECK_BOX(
                0, 0, db.option_box_style, install_text(LANG::SELECT_OPTIONS_MENU_SHORTCUT),
                callback, word(INSTALL_ACTION_MENU_SHORTCUT), word(0));
            box->set_checked(db.menu_shortcut ? 1 : 0);
            box->fixed_size = 1;
            add_control(n++, box);
        }
    }
    // The grid would share out what is left among its rows, a pixel more in some than in others,
    // which moves their boxes: it ends under its last row instead, the space left above the
    // wizard's buttons.
    const INT_S32 spare = grid->get_visible_height() - grid->get_total_height();
    if (spare > 0)
        grid->resize(grid->width, (INT_S16)(grid->height - spare), 1);
    place_controls();
}

void INSTALL_DIALOG::check_desktop_size()
{
    if (db.desktop_size_checked)
        return;
    db.desktop_size_checked = 1;
    const INT_S16 need_w = db.check_desktop_size.width, need_h = db.check_desktop_size.height;
    if (need_w == -1 || need_h == -1)
        return;
    const INT_S16 have_w = get_desktop_width(), have_h = get_desktop_height();
    if (have_w >= need_w && have_h >= need_h)
        return;
    snprintf(db.desktop_size_message, sizeof(db.desktop_size_message),
             "ERROR: screen %dx%d does not meet minimum requirement of %dx%d\n", (int)have_w,
             (int)have_h, (int)need_w, (int)need_h);
    WM_CONFIRM* warning = new WM_CONFIRM(
        db.exit.width, db.exit.height, install_text(LANG::CHECK_DESKTOP_FAILED_TITLE), 1, callback,
        word(INSTALL_ACTION_DESKTOP_SIZE_WARNING), db.exit.x, db.exit.y, 0, CONFIRM_LINES, nullptr,
        nullptr, nullptr, nullptr);
    warning->add_text(install_text(LANG::CHECK_DESKTOP_FAILED), COLOUR_INVISIBLE, nullptr);
    if (warning->text_win)
        warning->text_win->flags = 0;
    warning->can_drag = db.exit.can_drag;
    if (warning->button1)
    {
        warning->button1->set_string(install_text(LANG::QUIT_YES), 0);
        give_icon(warning->button1, ICON_YES, true);
    }
    if (warning->button2)
    {
        warning->button2->set_string(install_text(LANG::QUIT_NO), 0);
        give_icon(warning->button2, ICON_NO, true);
        give_default_look(warning->button2);
    }
    add_modal(warning);
}

// ---- Progress ----------------------------------------------------------------------------------

void INSTALL_DIALOG::update_progress_bar(INT_S32 percent, const char* text)
{
    if (progress_bar == nullptr || text == nullptr)
        return;
    char shown[DATABASE_PATH_SZ];
    snprintf(shown, sizeof(shown), "%s", text);
    if (shown[0] == '/')
    {
        if (!db.show_filenames && !db.show_filepaths)
        {
            if (percent == progress_bar->pos)
                return;
            snprintf(shown, sizeof(shown), "%s", install_text(LANG::INITIALIZING_STRING));
        }
        else if (!db.show_filenames)
        {
            char* last = strrchr(shown, '/');
            if (last)
                last[1] = 0;
            const char* current = status_script ? status_script->text.value.str : nullptr;
            if (percent == progress_bar->pos && current && strcmp(current, shown) == 0)
                return;
        }
    }
    // The engine calls this once a file, before copying it: the bar and the line take the new
    // state at once, but drawing and presenting them costs more than copying a small file, so a
    // path is drawn at most once a display frame; show_progress draws what is held when the
    // copy pauses or a long file follows. A bar whose percent did not change and a text that did
    // not change are not touched, and no events are pumped here.
    if (percent != progress_bar->pos && percent >= 0 && percent <= progress_bar->max_steps)
    {
        progress_bar->pos = percent;
        bar_pending = true;
    }
    if (status_script)
    {
        const char* current = status_script->text.value.str;
        if (current == nullptr || strcmp(current, shown) != 0)
        {
            // The line is drawn over its whole rectangle at once when it is shown; the redraw
            // that setting a text asks of the frame would draw the same line a second time.
            const INT_U8 was_visible = status_script->visible;
            status_script->visible = 0;
            status_script->set_string(shown, 0);
            status_script->visible = was_visible;
            status_pending = true;
        }
    }
    if (!bar_pending && !status_pending)
        return;
    if (shown[0] != '/' || !progress_drawn ||
        INT_U32(get_ms_count() - progress_drawn_ms) >= PROGRESS_DRAW_MS)
        draw_progress(true);
}

void INSTALL_DIALOG::show_progress()
{
    draw_progress(false);
}

void INSTALL_DIALOG::draw_progress(bool look_at_events)
{
    if (progress_bar == nullptr || (!bar_pending && !status_pending))
        return;
    if (status_pending && status_script)
        force_draw_object(status_script);
    if (bar_pending)
        force_draw_object(progress_bar);
    status_pending = bar_pending = false;
    blit_to_window(get_window_id_from_pos(x, y));
    // In the engine's step the window's events are looked at once a second while a long
    // installation runs; a caller that is itself handling an event does not ask for that.
    if (look_at_events)
        progress_bar->update_os();
    progress_drawn = true;
    progress_drawn_ms = get_ms_count();
}

void INSTALL_DIALOG::db_done()
{
    if (db.state == INSTALLER_STATE_PACK_DATA)
        quit_button->set_enabled(0);
    else if (db.state == INSTALLER_STATE_INSTALLING)
    {
        if (db.get_next_state() == INSTALLER_STATE_FINISH)
        {
            relabel(quit_button, LANG::ABOUT, LANG::ABOUT_HINT, ICON_ABOUT);
            quit_button->user_data = word(INSTALL_ACTION_ABOUT);
        }
        else
            quit_button->set_enabled(0);
        if (install_engine.ended_with_errors)
            show_failure_status();
    }
    if (db.state == INSTALLER_STATE_PACK_DATA || db.state == INSTALLER_STATE_INSTALLING)
    {
        forward_button->set_enabled(1);
        // Return goes on once the work is done, as on every other page.
        focus_default();
    }
}

// ---- Actions -----------------------------------------------------------------------------------

static void open_folder_chooser(INSTALL_DIALOG* dialog)
{
    // The new-folder prompt's name field is framed as the page's folder field is.
    WM_STYLE_SET name_field = db.text_style;
    name_field.ssf |= ssf_draw_border | ssf_indent_border;
    WM_FILE_SELECT* chooser = new WM_FILE_SELECT(
        db.file_select.x, db.file_select.y, db.file_select.width, db.file_select.height,
        db.menu_button_style, db.menu_dropdown_style, name_field, db.text_style, db.scrollbar_style,
        1, INSTALL_DIALOG::callback, word(INSTALL_ACTION_CHOOSE_LOCATION),
        install_text(LANG::OK_BUTTON), install_text(LANG::CANCEL_BUTTON),
        install_text(LANG::NEW_FOLDER_BUTTON), &db.menu_item_style, &db.menu_alt_item_style);
    chooser->new_folder_too = db.file_select.new_folder_too;
    // The chooser opens at the chosen folder, or at the nearest folder above it that exists.
    FOLDER start;
    std::string path = location_text();
    while (!start.set_from_path_string(path.c_str()))
    {
        const size_t slash = path.rfind('/');
        if (slash == std::string::npos || slash == 0)
        {
            start.set("$ROOT0");
            break;
        }
        path.erase(slash);
    }
    chooser->set_data(3, start, nullptr, nullptr);
    chooser->right_click_data = dialog;
    chooser->can_drag = db.file_select.can_drag;
    add_modal(chooser);
    chooser->set_title(install_text(LANG::SELECT_FOLDER_TITLE));
    // The buttons grow by their icons: OK keeps its right edge, Cancel its gap to OK and New
    // folder its left edge.
    WM_BUTTON *ok = chooser->ok_button, *cancel = chooser->cancel_button;
    const INT_S16 ok_right = (INT_S16)(ok->x + ok->width),
                  gap = (INT_S16)(ok->x - cancel->x - cancel->width);
    give_icon(ok, ICON_YES);
    give_icon(cancel, ICON_NO);
    give_icon(chooser->new_folder_button, ICON_NEW_FOLDER);
    ok->move((INT_S16)(ok_right - ok->width), ok->y);
    cancel->move((INT_S16)(ok->x - gap - cancel->width), cancel->y);
    give_default_look(ok);
    // A folder is chosen by browsing to it: the chooser's name field has nothing to take, so the
    // list reaches down to where it would be, and the top row shows where to look, not a prompt
    // without a value.
    if (chooser->location_edit && chooser->list)
    {
        WM_TEXT_EDIT* field = chooser->location_edit;
        const INT_S16 bottom = (INT_S16)(field->y + field->height);
        field->visible = 0;
        chooser->list->resize(chooser->list->width, (INT_S16)(bottom - chooser->list->y), 1);
    }
    if (chooser->prompt_label)
        chooser->prompt_label->set_string("", 0);
    if (chooser->location_label)
        chooser->location_label->set_string(install_text(LANG::SELECT_FOLDER_MENU_TITLE), 0);
    chooser->my_computer_text = install_text(LANG::MY_COMPUTER);
    chooser->new_folder_title = install_text(LANG::NEW_FOLDER_TITLE);
    chooser->new_folder_message = install_text(LANG::NEW_FOLDER_MSG);
    // A folder that cannot be made is named with the reason, as a chosen one that cannot be used.
    if (*install_text(LANG::SELECT_OPTIONS_LOCATION_FAILED))
        chooser->new_folder_failed_message = install_text(LANG::SELECT_OPTIONS_LOCATION_FAILED);
}

static void folder_chosen(WM_FILE_SELECT* chooser, bool accepted)
{
    if (accepted)
    {
        FOLDER chosen;
        char name[FOLDER::NAME_SIZE] = "";
        chooser->get_data(chosen, name, (INT_S32)sizeof(name));
        chosen.get(db.install_location);
        show_location();
        check_forward_against_log(static_cast<INSTALL_DIALOG*>(chooser->right_click_data));
    }
    chooser->close(1);
}

static void show_location_problem()
{
    WM_CONFIRM* box = new_message_box(
        db,
        [](INT_S16 w, INT_S16 h) {
            return new WM_CONFIRM(
                w, h, install_text(LANG::PATH_ERROR_TITLE), install_text(LANG::OK_BUTTON), nullptr,
                1, INSTALL_DIALOG::callback, word(INSTALL_ACTION_GO_ON), word(0), nullptr, nullptr,
                nullptr, db.error.x, db.error.y, 1, 100, nullptr, nullptr, nullptr, nullptr);
        },
        location_problem_message.c_str());
    give_icon(box->button1, ICON_YES, true);
    give_default_look(box->button1);
    if (box->text_win)
        box->text_win->flags = 0;
    box->can_drag = db.error.can_drag;
    add_modal(box);
}

void name_product_in_credits()
{
    // The package's own title in the current language, the one place that names the product.
    const char* name = install_text(LANG::INSTALLER_TITLE);
    if (name == nullptr || *name == 0)
        return; // no title: the installer's own name stays
    std::string product = name;
    if (db.application.version[0])
        product += std::string(" ") + db.application.version;
    VELK_APP_OPTIONS::set_app_name_and_version(velk_app_settings, product.c_str());
}

// The About text with the product, the build's date and its time filled in. The date takes the
// form that the text writes for it: "%d.%d.%d" gets the day, month and year as numbers
// ("17.12.2026", as German writes a date), a plain "%s" the build's own form ("Dec 17 2026").
static std::string about_credits(const char* text, const char* product)
{
    std::string pattern = text;
    const char* date = velk_build_date ? velk_build_date : "";
    const char* time = velk_build_time ? velk_build_time : "";
    static const char numbers[] = "%d.%d.%d";
    const size_t at = pattern.find(numbers);
    if (at == std::string::npos)
        return fill_in_message(text, {product, date, time});
    static const char months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    char month[4] = "";
    int day = 0, year = 0;
    std::string numeric = date;
    const char* found = sscanf(date, "%3s %d %d", month, &day, &year) == 3 && strlen(month) == 3
                            ? strstr(months, month)
                            : nullptr;
    if (found && (found - months) % 3 == 0)
    {
        char form[32];
        snprintf(form, sizeof(form), "%02d.%02d.%04d", day, int(found - months) / 3 + 1, year);
        numeric = form;
    }
    pattern.replace(at, sizeof(numbers) - 1, numeric);
    return fill_in_message(pattern.c_str(), {product, time});
}

static void open_about()
{
    name_product_in_credits();
    WM_ABOUT* about = new WM_ABOUT(db.about.x, db.about.y, db.about.width, db.about.height);
    // The credits in the wizard's language, where the package translates them.
    if (*install_text(LANG::ABOUT_TEXT))
    {
        const char* product = velk_app_settings.app_name ? velk_app_settings.app_name : "";
        about->set_credits(about_credits(install_text(LANG::ABOUT_TEXT), product).c_str());
    }
    add_modal(about);
    about->set_title(install_text(LANG::ABOUT));
    if (about->close_button)
    {
        about->close_button->set_string(install_text(LANG::OK_BUTTON), 0);
        give_icon(about->close_button, ICON_YES, true);
        give_default_look(about->close_button);
    }
    about->can_drag = db.about.can_drag;
}

WM_MESG INSTALL_DIALOG::callback(WM_SCREEN_OBJECT* object, void* action, void* value)
{
    if (object && (object->object_type & WM_OBJECT_TYPE_BUTTON) &&
        !static_cast<WM_BUTTON*>(object)->releasing)
        return WM_MESG_NONE;

    switch (value_of(action))
    {
    case INSTALL_ACTION_QUIT: app_close(0); return WM_MESG_NONE;
    case INSTALL_ACTION_SELECT_INSTALLATION:
    {
        const intptr_t chosen = value_of(value);
        if (chosen < 0 || chosen >= db.installation_count)
            return WM_MESG_NONE;
        if (grid)
        {
            WM_SCREEN_OBJECT* old = grid->get_object(0, db.current_installation);
            if (old && (old->object_type & WM_OBJECT_TYPE_CHECK_BOX))
                static_cast<WM_CHECK_BOX*>(old)->set_checked(0);
        }
        db.current_installation = (INT_S16)chosen;
        snprintf(db.install_location, sizeof(db.install_location), "%s",
                 db.installations[chosen].default_path.c_str());
        if (grid)
        {
            WM_SCREEN_OBJECT* now = grid->get_object(0, db.current_installation);
            if (now && (now->object_type & WM_OBJECT_TYPE_CHECK_BOX))
                static_cast<WM_CHECK_BOX*>(now)->set_checked(1);
        }
        return WM_MESG_NONE;
    }
    case INSTALL_ACTION_SELECT_LANGUAGE:
    {
        const intptr_t chosen = object ? value_of(object->right_click_data) : -1;
        if (chosen >= 0 && chosen < db.language_count)
        {
            db.current_language = (INT_S16)chosen;
            set_window_title(install_text(LANG::INSTALLER_TITLE), 0);
        }
        break; // on as a move to the target state
    }
    case INSTALL_ACTION_SYSTEM_PATHS:
    {
        if (object && (object->object_type & WM_OBJECT_TYPE_CHECK_BOX))
            db.use_system_paths = static_cast<WM_CHECK_BOX*>(object)->checked ? 1 : 0;
        const INT_U8 on = db.use_system_paths ? 0 : 1;
        if (install_path)
        {
            install_path->set_enabled(on);
            show_location();
        }
        if (install_button)
            install_button->set_enabled(on);
        check_forward_against_log(static_cast<INSTALL_DIALOG*>(value));
        return WM_MESG_NONE;
    }
    case INSTALL_ACTION_CHOOSE_LOCATION:
        if (object && (object->object_type & WM_OBJECT_TYPE_FILE_SELECT))
            folder_chosen(static_cast<WM_FILE_SELECT*>(object), value != nullptr);
        else
            open_folder_chooser(static_cast<INSTALL_DIALOG*>(value));
        return WM_MESG_NONE;
    case INSTALL_ACTION_DESKTOP_SHORTCUT:
        if (object && (object->object_type & WM_OBJECT_TYPE_CHECK_BOX))
            db.desktop_shortcut = static_cast<WM_CHECK_BOX*>(object)->checked ? 1 : 0;
        return WM_MESG_NONE;
    case INSTALL_ACTION_MENU_SHORTCUT:
        if (object && (object->object_type & WM_OBJECT_TYPE_CHECK_BOX))
            db.menu_shortcut = static_cast<WM_CHECK_BOX*>(object)->checked ? 1 : 0;
        return WM_MESG_NONE;
    case INSTALL_ACTION_ABOUT: open_about(); return WM_MESG_NONE;
    case INSTALL_ACTION_DESKTOP_SIZE_WARNING:
        if (value)
            return WM_MESG_EXIT;
        if (WM_SCREEN_OBJECT::pm)
            WM_SCREEN_OBJECT::pm->close_modal_dialogs(0);
        return WM_MESG_NONE;
    case INSTALL_ACTION_GO_TO_STATE: break;
    case INSTALL_ACTION_GO_ON: return WM_MESG_CLOSE;
    default: return WM_MESG_NONE;
    }

    const intptr_t target = value_of(value);
    db.state = (INT_S32)target;
    return target == INSTALLER_STATE_FINISH ? WM_MESG_EXIT : WM_MESG_REBUILD_PAGE_CLEAR_MODALS;
}
