// The demo installer's artwork drawn in code: a light, rounded skin with blue buttons, a green
// progress bar, line icons, a deep blue window background and the splash image.
#include "demo_artwork.h"

#include "colour.h"
#include "config_file.h"
#include "data_device.h"
#include "data_file.h"
#include "folder.h"
#include "image.h"
#include "wm_shading.h"
#include "wm_style_set.h"

#include <cmath>
#include <cstring>

namespace {

// ---- Palette -----------------------------------------------------------------------------------

const COLOUR INK(0xFF1E2B3Cu);       // body text
const COLOUR TITLE_INK(0xFF17407Cu); // page titles
const COLOUR PANEL(0xFFF7F9FCu);     // dialog body
const COLOUR PANEL_EDGE(0xFFB5C3D6u);
const COLOUR FIELD(0xFFFFFFFFu); // text windows and fields
const COLOUR FIELD_EDGE(0xFFC9D3E0u);
const COLOUR BLUE_TOP(0xFF4A8BE8u), BLUE_BOTTOM(0xFF2862C4u);
const COLOUR BLUE_OVER_TOP(0xFF64A0F2u), BLUE_OVER_BOTTOM(0xFF3674D6u);
const COLOUR BLUE_DOWN_TOP(0xFF1F4F9Eu), BLUE_DOWN_BOTTOM(0xFF2C5FB8u);
const COLOUR GREY_TOP(0xFFE3E7EDu), GREY_BOTTOM(0xFFD2D8E0u);
// The buttons that Return does not press: a quiet slate under the same white text and icons.
const COLOUR SLATE_TOP(0xFF62748Cu), SLATE_BOTTOM(0xFF4A5B72u), SLATE_EDGE(0xFF3A4859u);
const COLOUR SLATE_OVER_TOP(0xFF6F829Cu), SLATE_OVER_BOTTOM(0xFF566880u);
const COLOUR SLATE_DOWN_TOP(0xFF3E4C5Fu), SLATE_DOWN_BOTTOM(0xFF4A5B72u);
const COLOUR GREEN_TOP(0xFF5CCB7Au), GREEN_BOTTOM(0xFF2E9E52u);
const COLOUR WHITE(0xFFFFFFFFu);
const COLOUR MUTED(0xFF505A68u); // disabled text: 4.5:1 even on the grey of a disabled button

// The side of the choice marks: the check box's box at the skin's 13-point text.
const INT_S16 RADIO_SIDE = 12;

INT_S8 find_font(const char* file_name, INT_S8 fallback)
{
    for (INT_S8 i = 0; i < 23; ++i)
    {
        const char* name = IMAGE::get_font_info_filename(i);
        if (name && std::strcmp(name, file_name) == 0)
            return i;
    }
    return fallback;
}

// ---- Files -------------------------------------------------------------------------------------

INT_U8 save_png(IMAGE& image, FOLDER& folder, const char* name)
{
    DATA_FILE* file = folder.open_data_file(name, FILE_MODE_WRITE, 0);
    if (file == nullptr)
        return 0;
    const INT_U8 ok = image.save_png(file);
    FOLDER::close(file);
    return ok;
}

bool ok_so_far = true;

void save(IMAGE& image, FOLDER& folder, const char* name)
{
    if (!save_png(image, folder, name))
        ok_so_far = false;
}

void save_nine(IMAGE& image, FOLDER& folder, const char* base)
{
    image.save_nine_titled_images(folder, base, save_png);
}

void save_style(WM_STYLE_SET& style, FOLDER& folder, const char* file_name)
{
    CONFIG_FILE file(file_name, 0);
    if (!style.write_to_config_file(file, nullptr, nullptr, &folder))
        ok_so_far = false;
}

// A style set with the skin images of base in folder (written "$HERE" relative to the .ss file).
void use_images(WM_STYLE_SET& style, FOLDER& folder, const char* base)
{
    style.set_image_base_string(base);
    folder.get(style.image_path);
}

void text_style(WM_STYLE_SET& style, INT_S8 font, INT_S16 size, COLOUR ink)
{
    style.font_id = font;
    style.font_x_sz = size;
    style.font_y_sz = size;
    style.fg_colour = ink;
    style.bg_colour = COLOUR_INVISIBLE;
    style.shading_type = SCROBJ_SHADING_NONE;
    style.ssf = 0;
}

void gaps(WM_STYLE_SET& style, INT_S16 left, INT_S16 right, INT_S16 top, INT_S16 bottom)
{
    style.border_left_gap = left;
    style.border_right_gap = right;
    style.border_top_gap = top;
    style.border_bottom_gap = bottom;
}

// ---- Shapes ------------------------------------------------------------------------------------

// A rounded panel of size w x h with a vertical fade, an edge and a soft highlight line.
void rounded_panel(IMAGE& image, INT_S16 w, INT_S16 h, INT_S16 radius, COLOUR top, COLOUR bottom,
                   COLOUR edge)
{
    image.reset(w, h);
    image.clear(COLOUR_INVISIBLE, 1);
    image.plot_rounded_rect(0, 0, (INT_S16)(w - 1), (INT_S16)(h - 1), radius, 15, edge, edge, 0,
                            IMAGE::PLOT_ROUNDED_RECT_SOLID);
    image.plot_rounded_rect(1, 1, (INT_S16)(w - 2), (INT_S16)(h - 2), (INT_S16)(radius - 1), 15,
                            top, bottom, 0, IMAGE::PLOT_ROUNDED_RECT_VFADED);
}

void draw_thick_line(IMAGE& image, int x1, int y1, int x2, int y2, COLOUR colour, int width)
{
    image.draw_line((INT_S16)x1, (INT_S16)y1, (INT_S16)x2, (INT_S16)y2, colour, (INT_S16)width, 1);
}

// ---- Icons (16 x 16, white line art for the blue buttons) --------------------------------------

typedef void (*ICON_DRAW)(IMAGE& image, COLOUR colour);

void icon_arrow_right(IMAGE& i, COLOUR c)
{
    draw_thick_line(i, 3, 8, 12, 8, c, 2);
    draw_thick_line(i, 8, 4, 12, 8, c, 2);
    draw_thick_line(i, 8, 12, 12, 8, c, 2);
}
void icon_arrow_left(IMAGE& i, COLOUR c)
{
    draw_thick_line(i, 3, 8, 12, 8, c, 2);
    draw_thick_line(i, 7, 4, 3, 8, c, 2);
    draw_thick_line(i, 7, 12, 3, 8, c, 2);
}
void icon_tick(IMAGE& i, COLOUR c)
{
    draw_thick_line(i, 3, 8, 6, 12, c, 2);
    draw_thick_line(i, 6, 12, 13, 4, c, 2);
}
void icon_cross(IMAGE& i, COLOUR c)
{
    draw_thick_line(i, 4, 4, 12, 12, c, 2);
    draw_thick_line(i, 12, 4, 4, 12, c, 2);
}
void icon_power(IMAGE& i, COLOUR c)
{
    i.plot_circle(8, 9, 5, c, 100, IMAGE::PLOT_CIRCLE_OUTLINE, 2, 1);
    i.fill_rect(6, 1, 10, 5, COLOUR_INVISIBLE, 0);
    draw_thick_line(i, 8, 2, 8, 8, c, 2);
}
void icon_info(IMAGE& i, COLOUR c)
{
    i.plot_circle(8, 8, 7, c, 100, IMAGE::PLOT_CIRCLE_OUTLINE, 1, 1);
    i.fill_rect(7, 4, 8, 5, c, 1);
    i.fill_rect(7, 7, 8, 12, c, 1);
}
void icon_flag(IMAGE& i, COLOUR c)
{
    draw_thick_line(i, 4, 2, 4, 14, c, 2);
    i.fill_rect(5, 3, 12, 8, c, 1);
}
void icon_install(IMAGE& i, COLOUR c)
{
    draw_thick_line(i, 8, 2, 8, 10, c, 2);
    draw_thick_line(i, 4, 7, 8, 11, c, 2);
    draw_thick_line(i, 12, 7, 8, 11, c, 2);
    draw_thick_line(i, 2, 14, 14, 14, c, 2);
}
void icon_folder_shape(IMAGE& i, COLOUR body, COLOUR tab)
{
    i.fill_rect(1, 3, 6, 5, tab, 1);
    i.fill_rect(1, 5, 14, 13, body, 1);
    i.draw_rect(1, 5, 14, 13, tab, 1, 15);
}
void icon_new_folder(IMAGE& i, COLOUR c)
{
    icon_folder_shape(i, COLOUR(0x60FFFFFFu), c);
    draw_thick_line(i, 8, 7, 8, 12, c, 2);
    draw_thick_line(i, 5, 9, 11, 9, c, 2);
}
void icon_folder(IMAGE& i, COLOUR)
{
    icon_folder_shape(i, COLOUR(0xFFF5C451u), COLOUR(0xFFD69A1Eu));
}
void icon_parent_folder(IMAGE& i, COLOUR)
{
    icon_folder_shape(i, COLOUR(0xFFF5C451u), COLOUR(0xFFD69A1Eu));
    draw_thick_line(i, 8, 12, 8, 7, COLOUR(0xFF7A5208u), 2);
    draw_thick_line(i, 5, 9, 8, 6, COLOUR(0xFF7A5208u), 2);
    draw_thick_line(i, 11, 9, 8, 6, COLOUR(0xFF7A5208u), 2);
}
void icon_file(IMAGE& i, COLOUR)
{
    i.fill_rect(3, 1, 12, 14, WHITE, 1);
    i.draw_rect(3, 1, 12, 14, MUTED, 1, 15);
    for (int y = 4; y <= 11; y += 3)
        i.draw_line(5, (INT_S16)y, 10, (INT_S16)y, MUTED, 1, 1);
}
void icon_disk(IMAGE& i, COLOUR)
{
    i.plot_rounded_rect(1, 4, 14, 12, 2, 15, COLOUR(0xFFB9C4D2u), COLOUR(0xFF8D9BAEu), 0,
                        IMAGE::PLOT_ROUNDED_RECT_VFADED);
    i.fill_rect(10, 9, 12, 10, COLOUR(0xFF4CD964u), 1);
}
void icon_disc(IMAGE& i, COLOUR)
{
    i.plot_circle(8, 8, 7, COLOUR(0xFFC8D0DAu), 100, IMAGE::PLOT_CIRCLE_FILLED, 0, 1);
    i.plot_circle(8, 8, 2, COLOUR(0xFF6A7788u), 100, IMAGE::PLOT_CIRCLE_FILLED, 0, 1);
}

void write_icon(FOLDER& folder, const char* name, ICON_DRAW draw, COLOUR colour)
{
    IMAGE icon;
    icon.reset(16, 16);
    icon.clear(COLOUR_INVISIBLE, 1);
    draw(icon, colour);
    char file_name[64];
    std::snprintf(file_name, sizeof(file_name), "%s.png", name);
    save(icon, folder, file_name);
}

void write_icons(FOLDER& skin)
{
    FOLDER icons(skin);
    if (!icons.move_down("icons", 1))
    {
        ok_so_far = false;
        return;
    }
    static const struct
    {
        const char* name;
        ICON_DRAW draw;
    } table[] = {{"forw_icon", icon_arrow_right},
                 {"prev_icon", icon_arrow_left},
                 {"yes_icon", icon_tick},
                 {"no_icon", icon_cross},
                 {"quit_icon", icon_power},
                 {"about_icon", icon_info},
                 {"finish_icon", icon_flag},
                 {"agree_icon", icon_tick},
                 {"disagree_icon", icon_cross},
                 {"install_icon", icon_install},
                 {"new_folder_icon", icon_new_folder},
                 {"disk", icon_disk},
                 {"disk-cdrom", icon_disc},
                 {"disk-floppy", icon_disk},
                 {"disk-network", icon_disk},
                 {"disk-linux", icon_disk},
                 {"disk-unix", icon_disk},
                 {"disk-mac", icon_disk},
                 {"disk-os2", icon_disk},
                 {"disk-dos", icon_disk},
                 {"disk-windows", icon_disk},
                 {"parent_folder", icon_parent_folder},
                 {"file", icon_file},
                 {"folder", icon_folder}};
    for (const auto& entry : table)
        write_icon(icons, entry.name, entry.draw, WHITE);
}

// ---- Style sets --------------------------------------------------------------------------------

void write_buttons(FOLDER& skin, INT_S8 regular, INT_S8 bold)
{
    FOLDER folder(skin);
    if (!folder.move_down("button", 1))
    {
        ok_so_far = false;
        return;
    }
    // Two looks of one shape: every button in slate, and the one that Return presses (Next,
    // Install, a box's answer) in blue. 25 x 25 pieces: a 24-pixel button is drawn from its
    // corners alone, so the fade stays whole.
    static const struct
    {
        const char* base;
        COLOUR up_top, up_bottom, up_edge, over_top, over_bottom, down_top, down_bottom, down_edge,
            ink;
    } looks[] = {{"button", SLATE_TOP, SLATE_BOTTOM, SLATE_EDGE, SLATE_OVER_TOP, SLATE_OVER_BOTTOM,
                  SLATE_DOWN_TOP, SLATE_DOWN_BOTTOM, COLOUR(0xFF2E3A49u), SLATE_BOTTOM},
                 {"default_button", BLUE_TOP, BLUE_BOTTOM, COLOUR(0xFF1D4E9Eu), BLUE_OVER_TOP,
                  BLUE_OVER_BOTTOM, BLUE_DOWN_TOP, BLUE_DOWN_BOTTOM, COLOUR(0xFF163C7Au),
                  BLUE_BOTTOM}};
    for (const auto& look : looks)
    {
        IMAGE image;
        char name[64];
        const struct
        {
            const char* state;
            COLOUR top, bottom, edge;
        } states[] = {{"up", look.up_top, look.up_bottom, look.up_edge},
                      {"over", look.over_top, look.over_bottom, look.up_edge},
                      {"down", look.down_top, look.down_bottom, look.down_edge},
                      {"disabled", GREY_TOP, GREY_BOTTOM, COLOUR(0xFFB8C1CCu)}};
        for (const auto& state : states)
        {
            rounded_panel(image, 25, 25, 7, state.top, state.bottom, state.edge);
            std::snprintf(name, sizeof(name), "%s_%s", look.base, state.state);
            save_nine(image, folder, name);
            std::snprintf(name, sizeof(name), "%s_active_%s", look.base, state.state);
            save_nine(image, folder, name);
        }
        WM_STYLE_SET button;
        text_style(button, bold, 13, WHITE);
        use_images(button, folder, look.base);
        button.disabled_text_colour = MUTED;
        button.mouse_over_text_colour = WHITE;
        button.active_text_colour = WHITE;
        button.bg_colour = look.ink;
        gaps(button, 14, 14, 5, 6);
        std::snprintf(name, sizeof(name), "%s.ss", look.base);
        save_style(button, folder, name);
    }

    WM_STYLE_SET hints;
    text_style(hints, regular, 11, INK);
    hints.bg_colour = COLOUR(0xFFFFF8D6u);
    hints.shading_type = SCROBJ_SHADING_OUTLINE;
    hints.ssf = ssf_draw_border;
    gaps(hints, 5, 5, 3, 3);
    save_style(hints, folder, "button_hints.ss");

    WM_STYLE_SET menu_button;
    text_style(menu_button, regular, 12, INK);
    menu_button.bg_colour = FIELD;
    menu_button.shading_type = SCROBJ_SHADING_OUTLINE;
    // Framed as the text fields are, in the text's colour rather than the bright default.
    menu_button.ssf = ssf_draw_border | ssf_left_justify_text | ssf_use_text_colour_for_outline;
    menu_button.shading_flags = SCROBJ_SHADE_SIDES;
    gaps(menu_button, 6, 6, 3, 3);
    save_style(menu_button, folder, "menu_button.ss");
}

void write_menus(FOLDER& skin, INT_S8 regular)
{
    FOLDER folder(skin);
    if (!folder.move_down("menu", 1))
    {
        ok_so_far = false;
        return;
    }
    WM_STYLE_SET dropdown;
    text_style(dropdown, regular, 12, INK);
    dropdown.bg_colour = FIELD;
    dropdown.highlight_colour = BLUE_BOTTOM;
    dropdown.highlight_text_colour = WHITE;
    dropdown.shading_type = SCROBJ_SHADING_OUTLINE;
    dropdown.ssf = ssf_draw_border | ssf_left_justify_text;
    gaps(dropdown, 4, 4, 3, 3);
    save_style(dropdown, folder, "menu_dropdown.ss");

    WM_STYLE_SET item;
    text_style(item, regular, 12, INK);
    item.bg_colour = FIELD;
    item.highlight_colour = BLUE_BOTTOM;
    item.highlight_text_colour = WHITE;
    item.ssf = ssf_left_justify_text;
    gaps(item, 6, 6, 2, 2);
    save_style(item, folder, "menu_item.ss");
    item.bg_colour = COLOUR(0xFFEEF2F7u);
    save_style(item, folder, "menu_alt_item.ss");
}

// One state of the round choice mark: a ring around a light field, and a dot when chosen. Drawn
// four times larger and made smaller, so that the edges are smooth.
void radio_image(IMAGE& image, COLOUR ring, COLOUR field, COLOUR dot)
{
    const INT_S16 scale = 4, side = (INT_S16)(RADIO_SIDE * scale), c = (INT_S16)(side / 2);
    image.reset(side, side);
    image.clear(COLOUR_INVISIBLE, 1);
    image.plot_circle(c, c, (INT_S16)(c - 1), ring, 100, IMAGE::PLOT_CIRCLE_FILLED, 0, 1);
    image.plot_circle(c, c, (INT_S16)(c - 1 - 6), field, 100, IMAGE::PLOT_CIRCLE_FILLED, 0, 1);
    if (dot.is_visible())
        image.plot_circle(c, c, (INT_S16)(c - 1 - 14), dot, 100, IMAGE::PLOT_CIRCLE_FILLED, 0, 1);
    image.resize(RADIO_SIDE, RADIO_SIDE, 1);
}

// One state of the square on/off mark: a rounded square around a light field, and a white tick
// on a filled square when on. Drawn four times larger and made smaller, as the round mark is.
void check_image(IMAGE& image, COLOUR edge, COLOUR field, COLOUR tick)
{
    const INT_S16 scale = 4, side = (INT_S16)(RADIO_SIDE * scale);
    image.reset(side, side);
    image.clear(COLOUR_INVISIBLE, 1);
    image.plot_rounded_rect(0, 0, (INT_S16)(side - 1), (INT_S16)(side - 1), 10, 15, edge, edge, 0,
                            IMAGE::PLOT_ROUNDED_RECT_SOLID);
    if (tick.is_visible())
    {
        // On: the square filled in the edge's colour, the tick in the field's.
        const int k = side; // the tick in proportions of the side
        draw_thick_line(image, k * 21 / 100, k * 52 / 100, k * 40 / 100, k * 73 / 100, field, 7);
        draw_thick_line(image, k * 40 / 100, k * 73 / 100, k * 79 / 100, k * 27 / 100, field, 7);
        return;
    }
    image.plot_rounded_rect(6, 6, (INT_S16)(side - 7), (INT_S16)(side - 7), 5, 15, field, field, 0,
                            IMAGE::PLOT_ROUNDED_RECT_SOLID);
}

void write_check_box(FOLDER& skin, INT_S8 regular)
{
    FOLDER folder(skin);
    if (!folder.move_down("check_box", 1))
    {
        ok_so_far = false;
        return;
    }
    // The installation types are a choice of one, so the mark is round: a ring, with a blue dot
    // when chosen. One image per state of the box, drawn at its own size wherever the box is
    // (the options page gives its boxes taller rows), centred beside the label. The box keeps a
    // sunken border, so at rest it shows its "down" images: they are the resting look.
    static const struct
    {
        const char* name;
        INT_U32 ring, field, dot;
    } states[] = {
        {"radio_up", 0xFF7D8DA3u, 0xFFFFFFFFu, 0},
        {"radio_over", 0xFF2862C4u, 0xFFFFFFFFu, 0},
        {"radio_down", 0xFF7D8DA3u, 0xFFFFFFFFu, 0},
        {"radio_disabled", 0xFFB8C1CCu, 0xFFF0F2F5u, 0},
        {"radio_active_up", 0xFF2862C4u, 0xFFFFFFFFu, 0xFF2862C4u},
        {"radio_active_over", 0xFF3674D6u, 0xFFFFFFFFu, 0xFF3674D6u},
        {"radio_active_down", 0xFF2862C4u, 0xFFFFFFFFu, 0xFF2862C4u},
        {"radio_active_disabled", 0xFFB8C1CCu, 0xFFF0F2F5u, 0xFF9AA5B4u},
    };
    for (const auto& state : states)
    {
        IMAGE image;
        radio_image(image, COLOUR(state.ring), COLOUR(state.field),
                    state.dot ? COLOUR(state.dot) : COLOUR_INVISIBLE);
        char file_name[64];
        std::snprintf(file_name, sizeof(file_name), "%s.png", state.name);
        save(image, folder, file_name);
        // The on/off options' square mark in the same colours: "check_up" beside "radio_up".
        IMAGE square;
        check_image(square, COLOUR(state.dot ? state.dot : state.ring), COLOUR(state.field),
                    state.dot ? COLOUR(state.dot) : COLOUR_INVISIBLE);
        square.resize(RADIO_SIDE, RADIO_SIDE, 1);
        std::snprintf(file_name, sizeof(file_name), "check%s.png", state.name + 5);
        save(square, folder, file_name);
    }

    WM_STYLE_SET box;
    text_style(box, regular, 13, INK);
    use_images(box, folder, "radio");
    box.bg_colour = FIELD;
    box.active_colour = BLUE_BOTTOM;
    box.active_text_colour = WHITE;
    box.disabled_text_colour = MUTED;
    // The shading's size sets the row's height around the text; the images replace its drawing.
    box.shading_type = SCROBJ_SHADING_OUTLINE;
    box.ssf = ssf_left_justify_text | ssf_dont_resize_image;
    gaps(box, 3, 3, 3, 3);
    box.x_spacing = 8;
    save_style(box, folder, "check_box.ss");
    // Options that each switch on or off on their own are square, as desktop toolkits draw them.
    use_images(box, folder, "check");
    save_style(box, folder, "option_box.ss");
}

void write_progress_bar(FOLDER& skin, INT_S8 regular, INT_S8 bold)
{
    FOLDER folder(skin);
    if (!folder.move_down("progress_bar", 1))
    {
        ok_so_far = false;
        return;
    }
    IMAGE image;
    rounded_panel(image, 21, 21, 9, COLOUR(0xFFE6EBF1u), COLOUR(0xFFF4F6F9u), FIELD_EDGE);
    save_nine(image, folder, "progress_bg");
    save_nine(image, folder, "progress_empty");
    rounded_panel(image, 21, 21, 9, GREEN_TOP, GREEN_BOTTOM, COLOUR(0xFF247F41u));
    save_nine(image, folder, "progress_full");

    WM_STYLE_SET bar;
    text_style(bar, bold, 12, WHITE);
    use_images(bar, folder, "progress");
    bar.bg_colour = COLOUR(0xFFE6EBF1u);
    bar.active_colour = GREEN_BOTTOM;
    bar.highlight_colour = GREEN_BOTTOM;
    bar.shading_type = SCROBJ_SHADING_NONE;
    gaps(bar, 4, 4, 4, 4);
    bar.y_spacing = 2;
    save_style(bar, folder, "progress_bar.ss");

    WM_STYLE_SET script;
    text_style(script, regular, 12, INK);
    script.ssf = ssf_left_justify_text;
    gaps(script, 0, 0, 2, 4);
    save_style(script, folder, "progress_bar_script.ss");
}

void write_dialog(FOLDER& skin, INT_S8 regular, INT_S8 bold)
{
    FOLDER folder(skin);
    if (!folder.move_down("dialog", 1))
    {
        ok_so_far = false;
        return;
    }
    // A soft shadow under a light rounded panel.
    IMAGE image;
    image.reset(41, 41);
    image.clear(COLOUR_INVISIBLE, 1);
    for (int i = 0; i < 4; ++i)
        image.plot_rounded_rect((INT_S16)i, (INT_S16)(i + 1), (INT_S16)(40 - i), (INT_S16)(40 - i),
                                (INT_S16)(14 - i), 15, COLOUR(0x18000000u), COLOUR(0x18000000u), 0,
                                IMAGE::PLOT_ROUNDED_RECT_SOLID);
    image.plot_rounded_rect(3, 2, 37, 36, 11, 15, PANEL_EDGE, PANEL_EDGE, 0,
                            IMAGE::PLOT_ROUNDED_RECT_SOLID);
    image.plot_rounded_rect(4, 3, 36, 35, 10, 15, WHITE, PANEL, 0, IMAGE::PLOT_ROUNDED_RECT_VFADED);
    save_nine(image, folder, "dialog");

    WM_STYLE_SET background;
    text_style(background, regular, 13, INK);
    use_images(background, folder, "dialog");
    background.bg_colour = PANEL;
    gaps(background, 22, 22, 16, 18);
    background.cell_left_gap = background.cell_right_gap = 0;
    background.cell_top_gap = 12;
    background.cell_bottom_gap = 0;
    save_style(background, folder, "background.ss");

    WM_STYLE_SET title;
    text_style(title, bold, 18, TITLE_INK);
    title.ssf = ssf_left_justify_text;
    gaps(title, 0, 0, 2, 6);
    title.underline_colour = COLOUR(0xFFD5DEEAu);
    save_style(title, folder, "title.ss");

    WM_STYLE_SET text;
    text_style(text, regular, 13, INK);
    save_style(text, folder, "text.ss");
}

void write_options(FOLDER& skin)
{
    FOLDER folder(skin);
    if (!folder.move_down("options", 1))
    {
        ok_so_far = false;
        return;
    }
    WM_STYLE_SET options;
    options.bg_colour = COLOUR_INVISIBLE;
    options.fg_colour = INK;
    options.shading_type = SCROBJ_SHADING_NONE;
    options.ssf = 0;
    gaps(options, 0, 0, 0, 0);
    options.cell_left_gap = options.cell_right_gap = 2;
    options.cell_top_gap = options.cell_bottom_gap = 2;
    options.x_spacing = 0;
    options.y_spacing = 8;
    save_style(options, folder, "options.ss");
}

void write_text_window(FOLDER& skin, INT_S8 regular, INT_S8 bold)
{
    FOLDER folder(skin);
    if (!folder.move_down("text_win", 1))
    {
        ok_so_far = false;
        return;
    }
    WM_STYLE_SET text;
    text_style(text, regular, 13, INK);
    text.bg_colour = FIELD;
    text.shading_type = SCROBJ_SHADING_OUTLINE;
    // A field made with this look (the installation folder) frames itself in the text's colour
    // rather than the library's bright default outline.
    text.ssf = ssf_draw_border | ssf_left_justify_text | ssf_top_align_text |
               ssf_use_text_colour_for_outline;
    text.shading_base_colour = FIELD_EDGE;
    // Square corners, as every field and list of the skin has.
    text.shading_flags = SCROBJ_SHADE_SIDES;
    // A field that stands for a choice it cannot take (the folder while the system-wide one is
    // used) stays readable: the muted ink meets 4.5:1 on the white field.
    text.disabled_text_colour = MUTED;
    gaps(text, 8, 8, 6, 6);
    save_style(text, folder, "text.ss");

    WM_STYLE_SET title;
    text_style(title, bold, 14, TITLE_INK);
    title.ssf = ssf_left_justify_text;
    save_style(title, folder, "text_title.ss");

    WM_STYLE_SET bar;
    bar.fg_colour = COLOUR(0xFF9AA9BDu);
    bar.bg_colour = COLOUR(0xFFEEF2F7u);
    bar.active_colour = COLOUR(0xFF6F8BB0u);
    bar.shading_type = SCROBJ_SHADING_NONE;
    bar.ssf = 0;
    bar.scrollbar_button_width = 12;
    bar.scrollbar_slider_width = 10;
    save_style(bar, folder, "scrollbar.ss");
}

void write_title(FOLDER& skin, INT_S8 bold)
{
    FOLDER folder(skin);
    if (!folder.move_down("title", 1))
    {
        ok_so_far = false;
        return;
    }
    WM_STYLE_SET title;
    text_style(title, bold, 22, WHITE);
    title.ssf = ssf_left_justify_text | ssf_shadow_text;
    gaps(title, 18, 18, 12, 8);
    save_style(title, folder, "title.ss");
}

void write_effects(FOLDER& skin)
{
    CONFIG_FILE effects("dialog_effects.cfg", 0);
    static const struct
    {
        const char* key;
        INT_U32 value;
    } values[] = {{"flags", 0x3},
                  {"open_delay", 180},
                  {"display_delay", 120},
                  {"dragging_alpha", 220},
                  {"progress_bar_animation_x_rate", 0},
                  {"progress_bar_animation_y_rate", 0},
                  {"progress_bar_animation_update_rate", 300}};
    for (const auto& entry : values)
        if (!effects.write(skin, entry.key, entry.value, 0))
            ok_so_far = false;
}

} // namespace

bool write_demo_skin(FOLDER& skin)
{
    ok_so_far = true;
    const INT_S8 regular = find_font("BabelSans.ttf", 10);
    const INT_S8 bold = find_font("BabelSans-Bold.ttf", regular);
    write_buttons(skin, regular, bold);
    write_menus(skin, regular);
    write_check_box(skin, regular);
    write_progress_bar(skin, regular, bold);
    write_dialog(skin, regular, bold);
    write_options(skin);
    write_text_window(skin, regular, bold);
    write_title(skin, bold);
    write_icons(skin);
    write_effects(skin);
    return ok_so_far;
}

void draw_demo_background(IMAGE& image, INT_S16 w, INT_S16 h)
{
    image.reset(w, h);
    image.fill_vfaded_rect(0, 0, (INT_S16)(w - 1), (INT_S16)(h - 1), COLOUR(0xFF0F2A56u),
                           COLOUR(0xFF1B6B8Fu), 0);
    // Large soft discs of light, the brand's calm motif.
    static const struct
    {
        float x, y, r;
        INT_U32 colour;
    } discs[] = {{0.85f, 0.15f, 0.35f, 0x1A9FD8FFu},
                 {0.1f, 0.9f, 0.45f, 0x1470E0C8u},
                 {0.55f, 1.05f, 0.3f, 0x12FFFFFFu},
                 {0.2f, 0.1f, 0.18f, 0x10FFFFFFu}};
    for (const auto& d : discs)
        image.plot_circle((INT_S16)(d.x * w), (INT_S16)(d.y * h), (INT_S16)(d.r * w),
                          COLOUR(d.colour), 100, IMAGE::PLOT_CIRCLE_FILLED, 0, 1);
}

void draw_demo_splash(IMAGE& image)
{
    const INT_S16 w = 400, h = 180;
    image.reset(w, h);
    image.fill_vfaded_rect(0, 0, (INT_S16)(w - 1), (INT_S16)(h - 1), COLOUR(0xFF0F2A56u),
                           COLOUR(0xFF1B6B8Fu), 0);
    image.plot_circle(340, 30, 110, COLOUR(0x1A9FD8FFu), 100, IMAGE::PLOT_CIRCLE_FILLED, 0, 1);
    const INT_S8 bold = find_font("BabelSans-Bold.ttf", 10);
    const INT_S8 regular = find_font("BabelSans.ttf", 10);
    image.draw_text(40, 46, WHITE, COLOUR_INVISIBLE, bold, 30, 30, "VELK Demo");
    image.draw_text(42, 92, COLOUR(0xFFCFE3F5u), COLOUR_INVISIBLE, regular, 14, 14,
                    "Unpacking the installer...");
    image.plot_rounded_rect(
        DEMO_SPLASH_BAR_X - 2, DEMO_SPLASH_BAR_Y - 2, DEMO_SPLASH_BAR_X + DEMO_SPLASH_BAR_WIDTH + 1,
        DEMO_SPLASH_BAR_Y + DEMO_SPLASH_BAR_HEIGHT + 1, 6, 15, COLOUR(0x40FFFFFFu),
        COLOUR(0x40FFFFFFu), 0, IMAGE::PLOT_ROUNDED_RECT_SOLID);
}

std::string demo_icon_png()
{
    // A blue rounded tile with a white play triangle and a small green base: the demo's mark.
    IMAGE icon;
    rounded_panel(icon, 48, 48, 10, BLUE_OVER_TOP, BLUE_BOTTOM, COLOUR(0xFF1F4F9Eu));
    for (int row = 0; row <= 20; ++row)
    {
        const int half = row <= 10 ? row : 20 - row;
        icon.fill_rect(18, (INT_S16)(11 + row), (INT_S16)(18 + half * 3 / 2), (INT_S16)(11 + row),
                       WHITE, 1);
    }
    icon.fill_rect(12, 36, 35, 38, GREEN_TOP, 1);
    MEMORY_DATA_DEVICE bytes;
    if (!icon.save_png(&bytes))
        return std::string();
    return std::string(reinterpret_cast<const char*>(bytes.get_data()), (size_t)bytes.get_length());
}
