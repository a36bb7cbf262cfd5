// The About box: the maker's logo, the library's credits (a click on them opens the maker's web
// page when one is set) and a centred Close button.
#include "wm_about.h"

#include <cstdio>

#include "os_services.h"
#include "splash.h"
#include "text_utils.h"
#include "wm_button.h"
#include "wm_image.h"
#include "wm_text_win.h"

// ---- Constants ---------------------------------------------------------------------------------

char WM_ABOUT::maker_web_page[256] = "";

namespace {

// Space between the credits' frame and the logo beside it and the button below it.
const INT_S16 CREDITS_GAP = 6;

} // namespace

// ---- Static helpers ----------------------------------------------------------------------------

namespace {

// The credits' window, framed by one line on all four sides in a soft form of the dialog's text
// colour. A bevel loses its light top and left edges on a light dialog and its dark ones on a
// dark dialog; this edge shows on both.
class CREDITS_WINDOW : public WM_TEXT_WIN
{
public:
    using WM_TEXT_WIN::WM_TEXT_WIN;
    COLOUR edge_colour;

    void draw_object() override
    {
        const COLOUR saved = outline_colour;
        outline_colour = edge_colour;
        WM_TEXT_WIN::draw_object();
        outline_colour = saved;
    }
};

} // namespace

// ---- Public operations -------------------------------------------------------------------------

WM_ABOUT::WM_ABOUT(INT_S16 px, INT_S16 py, INT_S16 w, INT_S16 h)
    : WM_DIALOG(px, py, w == -1 ? 440 : w, h == -1 ? 320 : h, "About")
{
    WM_STYLE_SET& d = dialog_style_set;
    const INT_S16 cw = (INT_S16)(width - d.border_left_gap - d.border_right_gap - d.cell_left_gap -
                                 d.cell_right_gap);
    const INT_S16 ch =
        (INT_S16)(height - get_title_height() - d.border_bottom_gap - d.cell_bottom_gap);

    close_button = new WM_BUTTON(0, 0, -1, -1, object_style_set, "Close", nullptr, about_callback,
                                 (void*)1, nullptr, TRIGGER_ON_PRESS | TRIGGER_ON_RELEASE);
    close_button->move((INT_S16)((cw - close_button->width) / 2),
                       (INT_S16)(ch - close_button->height));
    add_object(close_button, 1);
    WM_BUTTON::set_box_answers(close_button, close_button);

    WM_IMAGE* logo = new WM_IMAGE(0, 0, 0, 0, 1, nullptr, nullptr, nullptr, 0);
    get_velk_logo(logo->image);
    logo->resize(logo->image.width, logo->image.height, 1);
    logo->move(0, (INT_S16)((ch - logo->image.height) / 4));
    add_object(logo, 1);

    // The credits are drawn in the dialog's text colour, so they lie on the dialog's own body (no
    // background of their own: a default black one made dark skins' text unreadable) and use the
    // font of the dialog's objects, like the confirmation's message.
    WM_STYLE_SET text_style;
    text_style.bg_colour = COLOUR_INVISIBLE;
    text_style.font_id = object_style_set.font_id;
    text_style.font_x_sz = object_style_set.font_x_sz;
    text_style.font_y_sz = object_style_set.font_y_sz;
    text_style.shading_type = SCROBJ_SHADING_OUTLINE;
    WM_STYLE_SET bar_style;
    CREDITS_WINDOW* window =
        new CREDITS_WINDOW((INT_S16)(logo->image.width + CREDITS_GAP), 0, (INT_S16)(cw - 1),
                           (INT_S16)(ch - close_button->height - CREDITS_GAP), text_style,
                           bar_style, 50, 0, about_callback, (void*)2, nullptr);
    window->edge_colour = COLOUR((d.fg_colour.colour & 0x00FFFFFFu) | 0x80000000u);
    add_object(window, 1);
    credits = window;
    credits->add_line(get_credit_text(1), "credits", d.fg_colour, visible, 1);

    object_type |= WM_OBJECT_TYPE_ABOUT;
    if (creation_callback)
        creation_callback(this, creation_data);
}

WM_ABOUT::~WM_ABOUT() = default;

void WM_ABOUT::set_credits(const char* text)
{
    if (credits == nullptr || text == nullptr)
        return;
    credits->clear();
    // Read from its first line, as the library's own credits are.
    credits->show_from_top = 1;
    credits->add_line(text, "credits", dialog_style_set.fg_colour, visible, 1);
    if (visible)
        request_draw(0);
}

void WM_ABOUT::set_maker_web_page(const char* address)
{
    std::snprintf(maker_web_page, sizeof(maker_web_page), "%s", address ? address : "");
}

WM_MESG WM_ABOUT::about_callback(WM_SCREEN_OBJECT* object, void* action, void*)
{
    if (action == (void*)1)
    {
        WM_BUTTON* button = static_cast<WM_BUTTON*>(object);
        return button && button->releasing ? WM_MESG_CLOSE : WM_MESG_NONE;
    }
    // The page opens through the host without a shell; with no page set nothing opens.
    if (action == (void*)2 && maker_web_page[0])
        open_url_in_default_browser(maker_web_page);
    return WM_MESG_NONE;
}
