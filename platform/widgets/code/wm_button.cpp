// WM_BUTTON construction, the style-set mapping, the small operations and the per-frame input
// pass (pointer, Return and hot keys, soak pressing, drag and drop, tooltip, hover, trigger
// modes). Drawing and the hit test are in wm_button_draw.cpp.
#include "wm_button.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>

#include "folder.h"
#include "image_cache.h"
#include "input.h"
#include "os_services.h"
#include "random.h"
#include "text_utils.h"
#include "velk_error.h"
#include "wm_click.h"
#include "wm_dialog.h"
#include "wm_page_manager.h"
#include "wm_script.h"
#include "wm_style_set.h"

// ---- Constants ---------------------------------------------------------------------------------

WM_STYLE_SET WM_BUTTON::hint_style_set;
INT_U8 WM_BUTTON::hint_style_set_initialised = 0;
INT_U32 WM_BUTTON::auto_repeat_threshhold = 300;
INT_U32 WM_BUTTON::auto_repeat_rate = 30;
INT_U32 WM_BUTTON::auto_pressing_delay = 0;
INT_U32 WM_BUTTON::auto_pressing_button_down_delay = 500;
WM_BUTTON* WM_BUTTON::auto_pressing_button = nullptr;
INT_U32 WM_BUTTON::auto_pressing_ltv = 0;
INT_U8 WM_BUTTON::fast_disabled_text = 0;
INT_U8 WM_BUTTON::default_ignore_clicked_in_me = 0;

namespace {

// State image name suffixes in the order of WM_BUTTON::state_images, with their style cache slots.
const struct
{
    const char* suffix;
    INT_S32 slot;
} state_names[BUTTON_IMAGE_COUNT] = {
    {"_up", WM_STYLE_STATE_UP},
    {"_down", WM_STYLE_STATE_DOWN},
    {"_disabled", WM_STYLE_STATE_DISABLED},
    {"_over", WM_STYLE_STATE_OVER},
    {"_active_up", WM_STYLE_STATE_ACTIVE_UP},
    {"_active_down", WM_STYLE_STATE_ACTIVE_DOWN},
    {"_active_disabled", WM_STYLE_STATE_ACTIVE_DISABLED},
    {"_active_over", WM_STYLE_STATE_ACTIVE_OVER},
    {"_highlighted", WM_STYLE_STATE_HIGHLIGHTED},
    {"_flashing", WM_STYLE_STATE_FLASHING},
    {"_dragging", WM_STYLE_STATE_DRAGGING},
};

// Button flags and the style bits they come from.
const struct
{
    INT_U32 style_bit;
    INT_U8 extended;
    INT_U32 flag;
} style_flags[] = {
    {ssf_left_justify_text, 0, bf_left_justify_text},
    {ssf_right_justify_text, 0, bf_right_justify_text},
    {ssf_top_align_text, 0, bf_top_align_text},
    {ssf_bottom_align_text, 0, bf_bottom_align_text},
    {ssef_left_arrow, 1, bf_left_arrow},
    {ssef_right_arrow, 1, bf_right_arrow},
    {ssef_up_arrow, 1, bf_up_arrow},
    {ssef_down_arrow, 1, bf_down_arrow},
    {ssf_darkened_background, 0, bf_darkened_background},
    {ssf_hfading, 0, bf_hfading},
    {ssf_vfading, 0, bf_vfading},
    {ssef_invert_vfading_on_press, 1, bf_invert_vfading_on_press},
    {ssf_use_text_colour_for_outline, 0, bf_use_text_colour_for_outline},
    {ssf_shadow_text, 0, bf_shadow_text},
    {ssf_inset_text, 0, bf_inset_text},
    {ssf_chiseled_text, 0, bf_chiseled_text},
    {ssf_icon_left, 0, bf_icon_left},
    {ssf_icon_right, 0, bf_icon_right},
    {ssf_icon_top, 0, bf_icon_top},
    {ssf_icon_bottom, 0, bf_icon_bottom},
    {ssf_icon_attach_to_text, 0, bf_icon_attach_to_text},
    {ssf_wrap_text, 0, bf_wrap_text},
    {ssf_dont_resize_image, 0, bf_dont_resize_image},
    {ssef_dont_mask_click, 1, bf_dont_mask_click},
    {ssf_reflect_text, 0, bf_reflect_text},
};

// The pointer kinds a button asks for.
enum : INT_S8
{
    CURSOR_HAND = 1,
    CURSOR_PRESSED = 2,
    CURSOR_OPEN_HAND = 3,
    CURSOR_CLOSED_HAND = 4
};

// ---- Static helpers ----------------------------------------------------------------------------

INT_S32 clock_seconds()
{
    return (INT_S32)(get_ms_count() / 1000);
}

char* copy_text(const char* text)
{
    const size_t length = std::strlen(text);
    char* copy = new (std::nothrow) char[length + 1];
    if (copy)
        std::memcpy(copy, text, length + 1);
    return copy;
}

void request_cursor(INT_S8 kind)
{
    if (!WM_PAGE_MANAGER::monitor_mouse_cursor || WM_SCREEN_OBJECT::pm == nullptr)
        return;
    if (MOUSE::set_mouse_cursor(kind, 1))
        WM_SCREEN_OBJECT::pm->cursor = (INT_U8)kind;
}

} // namespace

// ---- Types -------------------------------------------------------------------------------------

// The pointer as the press cycle sees it: the real one, then Return, Space or the hot key
// standing in for a press and release inside.
struct WM_BUTTON::POINTER_STATE
{
    INT_S16 real_x = 0, real_y = 0;
    INT_U8 left = 0, right = 0, inside = 0;
    INT_U8 press_can_be_mine = 0;
    INT_U8 auto_activate = 0;
    int simulated = 0; // 1 a key press, 2 a key release
};

// ---- Public operations -------------------------------------------------------------------------

WM_BUTTON::WM_BUTTON(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, WM_STYLE_SET& style,
                     const char* label, const char* hint_text, WM_CALLBACK action, void* data,
                     void* data2, INT_U8 trigger)
    : WM_SCREEN_OBJECT(style.visible, action, data, data2), flash_text("")
{
    shading_type = style.shading_type;
    BUTTON_TYPE type = BUTTON_TYPE_NORMAL;
    if (style.ssef & ssef_auto_depress)
        type = BUTTON_TYPE_AUTO_DEPRESS;
    else if (style.ssef & ssef_auto_actiavte)
        type = BUTTON_TYPE_AUTO_ACTIVATE;

    INT_U16 border = 0;
    if (style.ssf & ssf_draw_border)
    {
        border = (INT_U16)(style.shading_flags & 0x7FFF);
        if (style.ssf & ssf_indent_border)
            border |= SCROBJ_SHADE_PRESSED;
    }
    INT_U32 button_flags = 0;
    for (const auto& entry : style_flags)
        if (((entry.extended ? style.ssef : style.ssf) & entry.style_bit) != 0)
            button_flags |= entry.flag;
    if ((style.ssf & ssf_draw_border) && (style.ssf & (ssf_indent_border | ssf_outstanding_border)))
        button_flags |= bf_fixed_border;

    const COLOUR active = style.active_colour.is_visible() ? style.active_colour : style.bg_colour;
    setup(x1, y1, x2, y2, label, style.bg_colour, active, style.highlight_colour, type,
          style.font_id, style.font_x_sz, style.font_y_sz, style.border_left_gap,
          style.border_right_gap, style.border_top_gap, style.border_bottom_gap, style.x_spacing,
          style.y_spacing, trigger);
    shading_flags = border;
    flags = button_flags;
    text_colour = style.fg_colour;
    apply_style(style, hint_text);
}

WM_BUTTON::WM_BUTTON(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, COLOUR background,
                     COLOUR text_col, const char* label, INT_S8 font, INT_S16 font_x_size,
                     INT_S16 font_y_size, BUTTON_TYPE type, INT_U32 button_flags, INT_U16 shading,
                     WM_CALLBACK action, void* data, void* data2, INT_U8 is_visible, INT_U8 trigger)
    : WM_SCREEN_OBJECT(is_visible, action, data, data2), flash_text("")
{
    setup(x1, y1, x2, y2, label, background, background, background, type, font, font_x_size,
          font_y_size, -1, -1, -1, -1, -1, -1, trigger);
    shading_flags = shading;
    flags = button_flags;
    text_colour = text_col;
}

WM_BUTTON::WM_BUTTON(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, COLOUR background,
                     COLOUR text_col, const char* label, BUTTON_TYPE type, INT_U32 button_flags,
                     INT_U16 shading, WM_CALLBACK action, void* data, void* data2,
                     INT_U8 is_visible, INT_U8 trigger)
    : WM_BUTTON(x1, y1, x2, y2, background, text_col, label, -1, -1, -1, type, button_flags,
                shading, action, data, data2, is_visible, trigger)
{
}

WM_BUTTON::~WM_BUTTON()
{
    if (hover_notify_on_delete && hovered && hover_callback)
        hover_callback(this, 0, hover_data, hover_data2);
    if (auto_pressing_button == this)
    {
        if (pm)
        {
            pm->injected_x = pm->injected_y = -1;
            pm->injected_button = 0;
        }
        auto_pressing_button = nullptr;
    }
    if (hint)
    {
        if (hint->is_modal_object())
            remove_modal_object(hint, 0, 0);
        delete hint;
        hint = nullptr;
    }
    delete[] text;
    text = nullptr;
    if (is_modal_object())
        remove_modal_object(this, 0, 0);
    clear_images();
}

void WM_BUTTON::setup(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, const char* label,
                      COLOUR background, COLOUR active, COLOUR highlight, BUTTON_TYPE type,
                      INT_S8 font, INT_S16 font_x_size, INT_S16 font_y_size, INT_S16 left,
                      INT_S16 right, INT_S16 top, INT_S16 bottom, INT_S16 icon_x, INT_S16 icon_y,
                      INT_U8 trigger)
{
    if (!hint_style_set_initialised)
    {
        hint_style_set.shading_type = SCROBJ_SHADING_OUTLINE;
        hint_style_set.fg_colour = COLOUR_BLACK;
        hint_style_set.bg_colour = COLOUR(0xFFFFD000u);
        hint_style_set.fading_colour = COLOUR(0xFFFF0000u);
        hint_style_set.ssf =
            ssf_draw_border | ssf_indent_border | ssf_hfading | ssf_use_text_colour_for_outline;
        hint_style_set.shading_flags = 0x000F;
        hint_style_set_initialised = 1;
    }
    for (IMAGE_BOX& box : state_images)
        box.cache = &wm_image_cache();

    font_id = (font == -1) ? surface->font_id : font;
    font_x_sz = (font_x_size == -1) ? surface->font_x_sz : font_x_size;
    font_y_sz = (font_y_size == -1) ? surface->font_y_sz : font_y_size;

    drag_with_right_button = 1;
    dragging = 0;
    drag_x = drag_y = -1;
    drag_callback = nullptr;
    drag_data = drag_data2 = nullptr;

    const INT_S16 thickness = get_shading_size(SCROBJ_SHADING_DEFAULT);
    left_gap = (left == -1) ? thickness : left;
    right_gap = (right == -1) ? thickness : right;
    top_gap = (top == -1) ? thickness : top;
    bottom_gap = (bottom == -1) ? thickness : bottom;
    icon_x_gap = (icon_x == -1) ? left_gap : icon_x;
    icon_y_gap = (icon_y == -1) ? top_gap : icon_y;

    const char* shown = label ? label : "";
    int w = x2 - x1 + 1;
    if (w <= 0)
        w = surface->get_string_width(font_id, font_x_sz, font_y_sz, shown, -1, 0) + left_gap +
            right_gap;
    int h = y2 - y1 + 1;
    if (h <= 0)
        h = font_y_sz + top_gap + bottom_gap;
    width = (INT_S16)w;
    height = (INT_S16)h;
    x = x1;
    y = y1;

    button_type = type;
    trigger_mode = trigger;
    bg_colour = background;
    active_colour = active;
    highlight_colour = highlight;
    ignore_clicked_in_me = default_ignore_clicked_in_me;

    if (!set_string(shown, 0))
        display_error(ERROR_BUTTON_TITLE_MEMORY);

    flash_on = 0;
    flashing_mask = 32;
    object_type |= WM_OBJECT_TYPE_BUTTON;
    if (creation_callback)
        creation_callback(this, creation_data);
}

void WM_BUTTON::request_draw()
{
    if (dragging)
        mark_redraw_subarea((INT_S16)(drag_x + drag_offset_x), (INT_S16)(drag_y + drag_offset_y),
                            (INT_S16)(drag_x + drag_offset_x + width - 1),
                            (INT_S16)(drag_y + drag_offset_y + height - 1));
    WM_SCREEN_OBJECT::request_draw(0);
}

void WM_BUTTON::set_hotkey(INT_U32 key_code)
{
    hotkey = key_code;
}

INT_U8 WM_BUTTON::set_string(const char* label, INT_U8 fit)
{
    if (label == nullptr)
        return 0;
    if (visible)
        request_draw();
    char* copy = copy_text(label);
    delete[] text;
    text = copy;
    if (copy == nullptr)
        return 0;
    if (fit)
    {
        const INT_S32 wanted =
            surface->get_string_width(font_id, font_x_sz, font_y_sz, text, -1, 0) + left_gap +
            right_gap + 1;
        if (width < wanted)
            resize((INT_S16)wanted, height, 1);
    }
    return 1;
}

void WM_BUTTON::set_box_answers(WM_BUTTON* default_answer, WM_BUTTON* cancel_answer)
{
    if (default_answer)
    {
        default_answer->default_button = 1;
        default_answer->allow_focus = 1;
    }
    if (cancel_answer)
    {
        cancel_answer->set_hotkey(KEY_ESCAPE);
        cancel_answer->allow_focus = 1;
    }
}

void WM_BUTTON::set_hint_text(const char* hint_text)
{
    if (hint)
    {
        hint->hide(0, 0);
        if (hint->is_modal_object())
            remove_modal_object(hint, 0, 0);
        delete hint;
        hint = nullptr;
    }
    if (hint_text == nullptr || hint_text[0] == 0)
        return;
    hint_style_set.visible = 0;
    hint = new WM_SCRIPT(0, 0, -5, -3, hint_style_set, hint_text);
    hint->owner = this;
    hint->not_owned = 1;
}

INT_U8 WM_BUTTON::set_images(const char* path, const char* base_name, WM_STYLE_SET* style)
{
    if (style && style->get_image_cache_loaded())
    {
        for (int i = 0; i < BUTTON_IMAGE_COUNT; ++i)
            if (IMAGE_BOX* cached = style->runtime_image_cache[state_names[i].slot])
                state_images[i] = *cached;
        IMAGE_BOX* base = style->runtime_image_cache[WM_STYLE_STATE_BASE];
        if (base)
        {
            if (!state_images[BUTTON_IMAGE_UP].are_images_valid())
                state_images[BUTTON_IMAGE_UP] = *base;
            if (!state_images[BUTTON_IMAGE_DOWN].are_images_valid())
                state_images[BUTTON_IMAGE_DOWN] = *base;
        }
        return is_graphical();
    }
    if (base_name == nullptr || base_name[0] == 0 || path == nullptr)
    {
        clear_images();
        return 0;
    }
    char name[WM_STYLE_SET::STATE_NAME_SZ];
    for (int i = 0; i < BUTTON_IMAGE_COUNT; ++i)
    {
        const int length =
            std::snprintf(name, sizeof name, "%s%s", base_name, state_names[i].suffix);
        if (length < 0 || length >= (int)sizeof name)
        {
            state_images[i].clear_images();
            continue;
        }
        state_images[i].load_images(path, name, WM_STYLE_SET::cache_flags);
        if (!state_images[i].are_images_valid() && (i == BUTTON_IMAGE_UP || i == BUTTON_IMAGE_DOWN))
            state_images[i].load_images(path, base_name, WM_STYLE_SET::cache_flags);
    }
    return is_graphical();
}

INT_U8 WM_BUTTON::set_images(FOLDER& folder, const char* base_name, WM_STYLE_SET* style)
{
    char path[IMAGE_CACHE::PATH_SIZE];
    folder.get(path, nullptr);
    return set_images(path, base_name, style);
}

void WM_BUTTON::set_colours(COLOUR background, COLOUR text_col, COLOUR third, INT_U8 tri)
{
    bg_colour = background;
    active_colour = background;
    text_colour = text_col;
    if (is_graphical())
        for (int i = BUTTON_IMAGE_UP; i <= BUTTON_IMAGE_HIGHLIGHTED; ++i)
        {
            if (tri)
                state_images[i].set_trialpha_colours(background, text_col, third);
            else
                state_images[i].recolour(background);
        }
    request_draw();
}

void WM_BUTTON::set_icon(IMAGE& image)
{
    icon = image;
    if (visible)
        request_draw();
}

INT_U8 WM_BUTTON::is_graphical() const
{
    return state_images[BUTTON_IMAGE_UP].are_images_valid() &&
           state_images[BUTTON_IMAGE_DOWN].are_images_valid();
}

void WM_BUTTON::clear_images()
{
    for (IMAGE_BOX& box : state_images)
        box.clear_images();
}

INT_U8 WM_BUTTON::can_have_focus()
{
    return enabled && allow_focus;
}

INT_U8 WM_BUTTON::answers_return_key()
{
    return return_presses;
}

INT_U8 WM_BUTTON::takes_focus_first()
{
    return default_button;
}

void WM_BUTTON::hide(INT_U8 modals, INT_U8 with_children)
{
    if (hint)
    {
        hint->hide(0, 0);
        if (hint->is_modal_object())
            remove_modal_object(hint, 0, 0);
    }
    WM_SCREEN_OBJECT::hide(modals, with_children);
}

WM_MESG WM_BUTTON::update(INT_U8 modal_pass)
{
    const char* flash = flash_text.type == STRING_TYPE ? flash_text.value.str : nullptr;
    if (flash && flash[0] && visible)
    {
        const INT_U8 phase = (flashing_mask & flashing_flags) != 0;
        if (phase != flash_on)
        {
            flash_on = phase;
            request_draw();
        }
    }
    return WM_SCREEN_OBJECT::update(modal_pass);
}

WM_MESG WM_BUTTON::monitor()
{
    POINTER_STATE p;
    read_pointer(p);
    read_keys(p);
    if (soak_press(p.left))
        return WM_MESG_HANDLED;
    if (p.auto_activate)
    {
        if (p.left && p.inside)
            return WM_MESG_NONE;
        pressed = p.inside;
        p.left = p.inside;
    }

    WM_MESG result = WM_SCREEN_OBJECT::monitor();
    if (result != WM_MESG_NONE)
        return result;
    if (!visible)
        return WM_MESG_NONE;

    const WM_MESG drag_result = follow_drag(p);
    if (drag_result != WM_MESG_NONE)
        return drag_result;
    follow_hint(p);

    if (state_callback)
    {
        const INT_U8 state = state_callback(this, state_data) ? 1 : 0;
        if (state != activated)
        {
            activated = state;
            request_draw();
        }
    }

    if (!enabled)
        return WM_MESG_NONE;

    follow_hover(p);
    const INT_U8 event = press_cycle(p);
    if (event)
        result = fire(event, p.left);

    if (!p.left && pressed && button_type == BUTTON_TYPE_NORMAL)
    {
        pressed = 0;
        armed = 0;
        if (visible)
            request_draw();
    }

    show_pointer_shape(p);

    left_was_down = p.left;
    right_was_down = p.right;
    if (!p.left)
        armed = 0;
    return result;
}

// ---- Private operations ------------------------------------------------------------------------

void WM_BUTTON::read_pointer(POINTER_STATE& p)
{
    p.real_x = MOUSE::x;
    p.real_y = MOUSE::y;
    p.left = (MOUSE::buttons & 1) ? 1 : 0;
    p.right = (MOUSE::buttons & 2) ? 1 : 0;
    p.inside = is_in_it(p.real_x, p.real_y);
    if (shown_ms == 0)
        shown_ms = now_ms ? now_ms : 1;
    p.press_can_be_mine =
        pointer_seen_up && !(MOUSE::last_left_click_was_double &&
                             INT_S32(MOUSE::previous_left_press_time - shown_ms) < 0);
    if (!p.left)
        pointer_seen_up = 1;
    if (ignore_clicked_in_me)
        armed = p.inside && p.left && p.press_can_be_mine;
    p.auto_activate = button_type == BUTTON_TYPE_AUTO_ACTIVATE;
}

// Return or Space on a focal button, Return on the default button while the focus is on an
// object that does not answer Return itself, and a hot key on any button stand for a press and a
// release inside.
void WM_BUTTON::read_keys(POINTER_STATE& p)
{
    const INT_U8 return_down = KEYBOARD::get_key_value(return_key);
    const INT_U8 hotkey_down = hotkey != 0xFFFFFFFFu && KEYBOARD::get_key_value(hotkey);
    INT_U8 keys_down = 0;
    bool keys_mine = true;
    if (focal_object == this || always_focal)
        keys_down = (return_presses && return_down) || KEYBOARD::get_key_value(KEY_SPACE);
    else if (default_button && (focal_object == nullptr || !focal_object->answers_return_key()))
        keys_down = return_down;
    else
        keys_mine = false;
    p.simulated = 0;
    if (keys_mine)
    {
        if (keys_down)
            p.simulated = 1;
        else if (return_was_down)
            p.simulated = 2;
    }
    if (p.simulated == 0)
    {
        if (hotkey_down)
            p.simulated = 1;
        else if (hotkey_was_down)
            p.simulated = 2;
    }
    if (p.simulated)
    {
        p.inside = 1;
        p.left = p.simulated == 1;
        p.right = 0;
        p.auto_activate = 0;
    }
    return_was_down = keys_down;
    hotkey_was_down = hotkey_down;
}

// Soak mode: random automatic pressing after a time without user input. True when this frame
// belongs to the automatic press.
bool WM_BUTTON::soak_press(INT_U8 left)
{
    if (auto_pressing_button && now_ms > auto_pressing_ltv + auto_pressing_button_down_delay)
    {
        if (pm && pm->injected_x != -1 && pm->injected_y != -1)
        {
            if (left)
            {
                pm->injected_button = 0;
                auto_pressing_ltv = now_ms;
            }
            else
            {
                auto_pressing_ltv = 0;
                pm->injected_x = pm->injected_y = -1;
                pm->injected_button = 0;
                auto_pressing_button = nullptr;
            }
            return true;
        }
        auto_pressing_button = nullptr;
    }
    else if (auto_pressing_delay != 0 && auto_pressing_button == nullptr)
    {
        const INT_S32 t = (INT_S32)std::time(nullptr);
        if (auto_pressing_ltv == 0 || t == get_last_input_event())
            auto_pressing_ltv = now_ms;
        else if (soak_chance != 0 && now_ms > auto_pressing_ltv + auto_pressing_delay && enabled &&
                 visible && pm && get_random_number(soak_chance) == 0)
        {
            auto_pressing_ltv = now_ms;
            auto_pressing_button = this;
            pm->injected_x = (INT_S16)(x + width / 2);
            pm->injected_y = (INT_S16)(y + height / 2);
            pm->injected_button = 1;
            return true;
        }
    }
    return false;
}

// Drag and drop with the real pointer: a press inside notes the start, a move with the button
// held starts the drag (the button drawn on top meanwhile), the release drops it.
WM_MESG WM_BUTTON::follow_drag(const POINTER_STATE& p)
{
    if (!drag_callback)
        return WM_MESG_NONE;
    const INT_S16 real_x = p.real_x, real_y = p.real_y;
    const INT_U8 real_left = (MOUSE::buttons & 1) ? 1 : 0;
    const INT_U8 real_right = (MOUSE::buttons & 2) ? 1 : 0;
    const INT_U8 held = real_left || (drag_with_right_button && real_right);
    const INT_U8 real_inside = is_in_it(real_x, real_y);
    if (real_inside && drag_x == -1 &&
        ((real_left && !left_was_down) ||
         (drag_with_right_button && real_right && !right_was_down)))
    {
        drag_x = real_x;
        drag_y = real_y;
        dragging = 0;
        drag_offset_x = (INT_S16)(x - real_x);
        drag_offset_y = (INT_S16)(y - real_y);
        request_draw();
    }
    else if (held && drag_x != -1 && (real_x != drag_x || real_y != drag_y))
    {
        mark_redraw_subarea((INT_S16)(drag_x + drag_offset_x), (INT_S16)(drag_y + drag_offset_y),
                            (INT_S16)(drag_x + drag_offset_x + width - 1),
                            (INT_S16)(drag_y + drag_offset_y + height - 1));
        drag_x = real_x;
        drag_y = real_y;
        WM_MESG drag_result = WM_MESG_NONE;
        if (!dragging)
        {
            if (!is_modal_object())
            {
                // Drawn on top while dragged; the parent keeps owning the button, so that
                // clearing the modal list never deletes it.
                drag_saved_not_owned = not_owned;
                not_owned = 1;
                add_modal_object(this, 0);
            }
            if (drag_events & DRAG_START)
                drag_result =
                    drag_callback(this, pm ? pm->find_object_at_pos(real_x, real_y) : nullptr,
                                  real_x, real_y, DRAG_START, drag_data, drag_data2);
            dragging = 1;
        }
        request_draw();
        return drag_result;
    }
    else if (!held && drag_x != -1)
    {
        request_draw();
        if (is_modal_object())
        {
            remove_modal_object(this, 0, 0);
            not_owned = drag_saved_not_owned;
        }
        WM_MESG drop_result = WM_MESG_NONE;
        WM_SCREEN_OBJECT* target = pm ? pm->find_object_at_pos(real_x, real_y) : nullptr;
        const INT_S16 start_x = (INT_S16)(x - drag_offset_x);
        const INT_S16 start_y = (INT_S16)(y - drag_offset_y);
        if (real_x != start_x || real_y != start_y)
        {
            if (target != this)
            {
                if (drag_events & DRAG_DROPPED_ON_OBJECT)
                    drop_result = drag_callback(this, target, real_x, real_y,
                                                DRAG_DROPPED_ON_OBJECT, drag_data, drag_data2);
                armed = 0;
            }
            else if (drag_events & DRAG_DROPPED_ON_SELF)
                drop_result = drag_callback(this, this, real_x, real_y, DRAG_DROPPED_ON_SELF,
                                            drag_data, drag_data2);
        }
        else if (drag_events & DRAG_DROPPED_IN_PLACE)
            drop_result = drag_callback(this, target, real_x, real_y, DRAG_DROPPED_IN_PLACE,
                                        drag_data, drag_data2);
        drag_x = drag_y = -1;
        dragging = 0;
        return drop_result;
    }
    return WM_MESG_NONE;
}

// The tooltip: opened while pressed for a press hint, else after the pointer rests on the button;
// it follows the pointer and closes when the pointer leaves or the button is disabled.
void WM_BUTTON::follow_hint(const POINTER_STATE& p)
{
    if (!hint)
        return;
    const INT_S16 real_x = p.real_x, real_y = p.real_y;
    if (!enabled)
    {
        if (hint->is_modal_object())
        {
            close_hint();
            hand_over_hint();
        }
        hint_x = hint_y = -1;
    }
    else if (hint_on_press)
    {
        if (pressed)
        {
            if (!hint->is_modal_object())
            {
                saved_focal_object = focal_object;
                open_hint((INT_S16)(x + (width - hint->width) / 2), y);
            }
        }
        else if (hint->is_modal_object())
        {
            close_hint();
            focal_object = saved_focal_object;
            hint_x = hint_y = -1;
        }
    }
    else if (is_in_it(real_x, real_y))
    {
        const INT_S32 t = clock_seconds();
        if (hint_x == -1 || (MOUSE::buttons & 1))
        {
            if (hint->is_modal_object())
                close_hint();
            hint_time = t;
            hint_x = real_x;
            hint_y = real_y;
        }
        else if (!hint->is_modal_object())
        {
            if (hint_time + 1 < t)
                open_hint(hint_x, hint_y);
        }
        else if (real_x != hint_x || real_y != hint_y)
        {
            hint_x = real_x;
            hint_y = real_y;
            place_hint(hint_x, hint_y);
        }
    }
    else
    {
        if (hint->is_modal_object())
        {
            close_hint();
            hand_over_hint();
        }
        hint_x = hint_y = -1;
    }
}

// Entering and leaving: the hover callback and look, and the pressed look of an auto-depress
// button.
void WM_BUTTON::follow_hover(const POINTER_STATE& p)
{
    if (p.inside != hovered)
    {
        hovered = p.inside;
        if (hover_callback)
            hover_callback(this, p.inside, hover_data, hover_data2);
        if (state_images[BUTTON_IMAGE_OVER].are_images_valid() || mouse_over_colour.is_visible() ||
            mouse_over_text_colour.is_visible() || over_icon.width != 0)
            request_draw();
    }

    if ((button_type == BUTTON_TYPE_AUTO_DEPRESS || ignore_clicked_in_me) && p.inside != pressed)
    {
        pressed = p.inside;
        request_draw();
    }
}

// The press cycle: a press inside arms the button, the release inside fires it, a release outside
// fires it where the trigger mode asks, and a held press repeats. The event of this frame, or 0.
INT_U8 WM_BUTTON::press_cycle(const POINTER_STATE& p)
{
    INT_U8 event = 0;
    if ((p.inside || p.auto_activate) && p.left != left_was_down)
    {
        if (p.left && !p.press_can_be_mine && !p.simulated && !p.auto_activate)
        {
            // Held since before this button was shown: someone else's press.
        }
        else if (p.left)
        {
            armed = 1;
            repeating = 0;
            press_time = now_ms;
            take_focus();
            event = TRIGGER_ON_PRESS;
        }
        else if (armed || ignore_clicked_in_me)
        {
            armed = 0;
            if (!(repeating && !ignore_clicked_in_me))
                event = TRIGGER_ON_RELEASE;
            repeating = 0;
            press_time = 0;
        }
    }
    if ((trigger_mode & TRIGGER_ON_RELEASE_OUTSIDE) && !p.inside && left_was_down && !p.left &&
        armed)
    {
        armed = 0;
        event = TRIGGER_ON_RELEASE_OUTSIDE;
    }
    if ((trigger_mode & TRIGGER_AUTO_REPEAT) && (p.left || p.auto_activate) && p.inside &&
        (armed || ignore_clicked_in_me))
    {
        const INT_U32 wait = repeating ? auto_repeat_rate : auto_repeat_threshhold;
        if (now_ms > press_time + wait)
        {
            repeating = 1;
            press_time = now_ms;
            event = TRIGGER_AUTO_REPEAT;
        }
    }
    return event;
}

// An event of the press cycle: the callback runs when the trigger mode asks for the event; its
// answer, or WM_MESG_NONE.
WM_MESG WM_BUTTON::fire(INT_U8 event, INT_U8 left)
{
    WM_MESG result = WM_MESG_NONE;
    if (button_type == BUTTON_TYPE_NORMAL)
        pressed = left;
    if (trigger_mode & event)
    {
        releasing = (event == TRIGGER_ON_RELEASE || event == TRIGGER_ON_RELEASE_OUTSIDE);
        if (callback)
            wm_play_action_sound();
        WM_MESG answer = callback ? callback(this, user_data, user_data2) : WM_MESG_NONE;
        releasing = 0;
        if (answer == WM_MESG_NONE)
            answer = ignore_clicked_in_me ? WM_MESG_NONE : WM_MESG_HANDLED;
        result = answer;
    }
    if (state_callback)
        activated = state_callback(this, state_data) ? 1 : 0;
    if (visible)
        request_draw();
    return result;
}

// The pointer's shape over the button: a closed hand while dragging, a pressed hand while held,
// an open hand over a draggable button, else the hand.
void WM_BUTTON::show_pointer_shape(const POINTER_STATE& p)
{
    if (!WM_PAGE_MANAGER::monitor_mouse_cursor)
        return;
    if (dragging)
        request_cursor(MOUSE::set_mouse_cursor(CURSOR_CLOSED_HAND, 1) ? CURSOR_CLOSED_HAND
                                                                      : CURSOR_OPEN_HAND);
    else if (is_in_it(p.real_x, p.real_y))
    {
        if ((MOUSE::buttons & 3) || pressed)
        {
            if (MOUSE::set_mouse_cursor(CURSOR_PRESSED, 1))
                request_cursor(CURSOR_PRESSED);
            else if (drag_callback && MOUSE::set_mouse_cursor(CURSOR_OPEN_HAND, 1))
                request_cursor(CURSOR_OPEN_HAND);
            else
                request_cursor(CURSOR_HAND);
        }
        else if (drag_callback && MOUSE::set_mouse_cursor(CURSOR_OPEN_HAND, 1))
            request_cursor(CURSOR_OPEN_HAND);
        else
            request_cursor(CURSOR_HAND);
    }
}

void WM_BUTTON::apply_style(WM_STYLE_SET& style, const char* hint_text)
{
    if (style.fading_colour.is_visible())
        fading_colour = style.fading_colour;
    if (style.highlight_text_colour.is_visible())
        highlight_text_colour = style.highlight_text_colour;
    if (style.shading_base_colour.is_visible())
        shading_base_colour = style.shading_base_colour;
    if (style.mouse_over_colour.is_visible())
        mouse_over_colour = style.mouse_over_colour;
    if (style.mouse_over_text_colour.is_visible())
        mouse_over_text_colour = style.mouse_over_text_colour;
    if (style.flashing_colour.is_visible())
        flashing_colour = style.flashing_colour;
    if (style.flashing_text_colour.is_visible())
        flashing_text_colour = style.flashing_text_colour;
    if (style.disabled_colour.is_visible())
        disabled_colour = style.disabled_colour;
    if (style.disabled_text_colour.is_visible())
        disabled_text_colour = style.disabled_text_colour;
    if (style.active_text_colour.is_visible())
        active_text_colour = style.active_text_colour;
    if (hint_text)
        set_hint_text(hint_text);
    if (style.ssf & ssf_disabled)
        set_enabled(0);
    if (style.ssef & ssef_indent_when_active)
        indent_when_active = 1;
    if (style.image_filename && style.image_filename[0])
        set_images(style.image_path, style.image_filename, &style);
    if (style.underline_colour.is_visible())
        underline_colour = style.underline_colour;
}

bool WM_BUTTON::hover_look() const
{
    return hovered || focal_object == this || always_focal;
}

// Moves the tooltip so that it stays inside the back buffer.
// The tooltip sits beside the button, never over it, and wholly inside the dialog that holds the
// button (its panel less a small margin, so that it never crosses the panel's edge), or the window
// for a button in no dialog: above the button where there is room, else below it, else beside it;
// its left edge at hx (the pointer's column, or centred for a press hint) and moved left as far as
// the area needs.
void WM_BUTTON::place_hint(INT_S16 hx, INT_S16 hy)
{
    (void)hy;
    const int gap = 2, hw = hint->width, hh = hint->height;
    int left = 0, top = 0, right = surface->width, bottom = surface->height;
    const WM_DIALOG* dialog = WM_DIALOG::active_dialog;
    const int inset = 6;
    if (dialog && x >= dialog->x && y >= dialog->y && x + width <= dialog->x + dialog->width &&
        y + height <= dialog->y + dialog->height && hw <= dialog->width - 2 * inset)
    {
        left = std::max(left, dialog->x + inset);
        top = std::max(top, dialog->y + inset);
        right = std::min(right, dialog->x + dialog->width - inset);
        bottom = std::min(bottom, dialog->y + dialog->height - inset);
    }
    int px = hx, py;
    if (y - gap - hh >= top)
        py = y - gap - hh;
    else if (y + height + gap + hh <= bottom)
        py = y + height + gap;
    else
    {
        // Neither above nor below: to the right of the button, else to its left.
        py = y;
        px = x + width + gap + hw <= right ? x + width + gap : x - gap - hw;
    }
    if (px + hw > right)
        px = right - hw;
    if (py + hh > bottom)
        py = bottom - hh;
    if (px < left)
        px = left;
    if (py < top)
        py = top;
    hint->move((INT_S16)px, (INT_S16)py);
}

void WM_BUTTON::open_hint(INT_S16 hx, INT_S16 hy)
{
    // Above this button's own area.
    add_modal_object(hint, 0);
    hint->request_draw(0);
    place_hint(hx, hy);
}

void WM_BUTTON::close_hint()
{
    hint->hide(0, 0);
    if (hint->is_modal_object())
        remove_modal_object(hint, 0, 0);
}

// The button now under the pointer gets this button's timing, so its own tooltip opens at once.
void WM_BUTTON::hand_over_hint()
{
    if (pm == nullptr)
        return;
    WM_SCREEN_OBJECT* other = pm->find_object_at_pos(MOUSE::x, MOUSE::y);
    if (other && other != this && (other->object_type & WM_OBJECT_TYPE_BUTTON))
    {
        WM_BUTTON* button = static_cast<WM_BUTTON*>(other);
        button->hint_time = hint_time;
        button->hint_x = x;
        button->hint_y = y;
    }
}
