// The range selector: five grid cells stepping a bound integer parameter, a templated readout,
// buttons enabled only where they can move the value, and a per-frame check for changes made
// to the parameter elsewhere.
#include "wm_range_selector.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "sound.h"
#include "wm_button.h"
#include "wm_compound_layout.h"
#include "wm_grid.h"
#include "wm_script.h"
#include "wm_style_set.h"

// ---- Constants ---------------------------------------------------------------------------------

namespace {

// With minimum 0, value 5 and maximum 10 this reads "0<5<10".
const char* const default_template = "%l<%c<%u";
// The shares add up to 9, so the readout gets five ninths of the width and each button one ninth.
INT_S16 default_ratios[5] = {1, 1, 5, 1, 1};
// The order is first, previous, next, last. The arrays of texts, styles, targets and enabled
// states use the same index, so a change of order here must be made in those too.
const INT_S16 button_columns[4] = {0, 1, 3, 4};
const INT_S16 readout_column = 2;

// ---- Static helpers ----------------------------------------------------------------------------

char* copy_text(const char* text)
{
    // The text must not be null. The result is a new[] array that the caller has to free with
    // delete[], or null when there is no memory.
    const size_t length = std::strlen(text);
    char* copy = new (std::nothrow) char[length + 1];
    if (copy)
        std::memcpy(copy, text, length + 1);
    return copy;
}

} // namespace

// ---- Public operations -------------------------------------------------------------------------

WM_RANGE_SELECTOR::WM_RANGE_SELECTOR(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2,
                                     PARAMETER* parameter, WM_STYLE_SET& first_style,
                                     WM_STYLE_SET& previous_style, WM_STYLE_SET& readout_style,
                                     WM_STYLE_SET& next_style, WM_STYLE_SET& last_style,
                                     WM_CALLBACK action, void* data, void* data2, INT_S16* ratios)
    : WM_SCREEN_OBJECT(1, action, data, data2)
{
    WM_STYLE_SET style = wm_plain_grid_style(-1, 1);
    build_grid(x1, y1, x2, y2, ratios, style);
    WM_STYLE_SET* styles[4] = {&first_style, &previous_style, &next_style, &last_style};
    const char* texts[4] = {"<<", "<", ">", ">>"};
    // The buttons start without a target in their second data word; setup fills it in through
    // update_button_status. That is why the grid and its cells must exist before setup is called.
    for (int i = 0; i < 4; ++i)
        grid->add_button(button_columns[i], 0, texts[i], *styles[i], button_callback, this, nullptr,
                         TRIGGER_ON_RELEASE | TRIGGER_AUTO_REPEAT);
    grid->add_script(readout_column, 0, "", readout_style);
    setup(x1, y1, x2, y2, parameter);
}

WM_RANGE_SELECTOR::WM_RANGE_SELECTOR(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2,
                                     PARAMETER* parameter, COLOUR background, COLOUR text_col,
                                     WM_CALLBACK action, void* data, void* data2, INT_S16* ratios)
    : WM_SCREEN_OBJECT(1, action, data, data2)
{
    WM_STYLE_SET style = wm_plain_grid_style(0, 0);
    build_grid(x1, y1, x2, y2, ratios, style);
    const char* texts[4] = {"<<", "<", ">", ">>"};
    // This form triggers on press, where the form with style sets triggers on release; both repeat
    // while held.
    for (int i = 0; i < 4; ++i)
        grid->add_button(button_columns[i], 0, texts[i], text_col, background, 0, button_callback,
                         this, nullptr, TRIGGER_ON_PRESS | TRIGGER_AUTO_REPEAT);
    grid->add_script(readout_column, 0, "", text_col, background, 0);
    setup(x1, y1, x2, y2, parameter);
}

WM_RANGE_SELECTOR::~WM_RANGE_SELECTOR()
{
    delete[] readout_template;
}

void WM_RANGE_SELECTOR::setup(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, PARAMETER* parameter)
{
    value = parameter;
    x = x1;
    y = y1;
    // Both corners belong to the selector: x1 = 10 and x2 = 109 give a width of 100.
    width = (INT_S16)(x2 - x1 + 1);
    height = (INT_S16)(y2 - y1 + 1);
    if (value)
    {
        // Recording the current state here keeps the first monitor from taking it for a change.
        last_seen.min.s32 = value->get_long(value->min);
        last_seen.max.s32 = value->get_long(value->max);
        last_seen.value.s32 = value->get_long(value->value);
    }
    // Setting up puts the default template back, so a template of the owner's has to be set after
    // this. If the copy fails the pointer is null, which expand_readout turns into an empty text.
    delete[] readout_template;
    readout_template = copy_text(default_template);
    update_readout();
    update_button_status();
    object_type |= WM_OBJECT_TYPE_RANGE_SELECTOR;
    if (creation_callback)
        creation_callback(this, creation_data);
}

WM_MESG WM_RANGE_SELECTOR::monitor()
{
    // The limits are compared as well as the value, since a new limit can change both the readout
    // and which buttons work. A click does not touch last_seen, so the next monitor refreshes once
    // more with the same result.
    if (value && (value->get_long(value->value) != last_seen.value.s32 ||
                  value->get_long(value->min) != last_seen.min.s32 ||
                  value->get_long(value->max) != last_seen.max.s32))
    {
        last_seen.min.s32 = value->get_long(value->min);
        last_seen.max.s32 = value->get_long(value->max);
        last_seen.value.s32 = value->get_long(value->value);
        update_button_status();
        update_readout();
    }
    return WM_SCREEN_OBJECT::monitor();
}

void WM_RANGE_SELECTOR::set_readout_template(const char* text)
{
    // The copy is made before the old template is freed. A failed allocation therefore keeps the
    // old one, and text may even point into the template now in use.
    char* copy = copy_text(text ? text : default_template);
    if (copy == nullptr)
        return;
    delete[] readout_template;
    readout_template = copy;
    update_readout();
}

std::string WM_RANGE_SELECTOR::expand_readout(const char* text, INT_S32 minimum, INT_S32 current,
                                              INT_S32 maximum)
{
    std::string out;
    for (const char* p = text; p && *p; ++p)
    {
        // "Page %c of %u" with value 3 and maximum 12 becomes "Page 3 of 12". A percent sign
        // before some other character yields that character, so "%%" gives a single percent sign.
        if (*p != '%')
        {
            out += *p;
            continue;
        }
        const char next = p[1];
        if (next == 0)
            break; // a trailing "%" is dropped
        ++p;
        if (next == 'l')
            out += std::to_string(minimum);
        else if (next == 'c')
            out += std::to_string(current);
        else if (next == 'u')
            out += std::to_string(maximum);
        else
            out += next;
    }
    return out;
}

void WM_RANGE_SELECTOR::update_readout()
{
    if (grid == nullptr || value == nullptr)
        return;
    WM_SCREEN_OBJECT* cell = grid->get_object(readout_column, 0);
    // The type flag is tested before the cast, because the grid hands back a plain screen object.
    if (cell == nullptr || !(cell->object_type & WM_OBJECT_TYPE_SCRIPT))
        return;
    const std::string text =
        expand_readout(readout_template, value->get_long(value->min), value->get_long(value->value),
                       value->get_long(value->max));
    static_cast<WM_SCRIPT*>(cell)->set_string(text.c_str(), 0);
}

void WM_RANGE_SELECTOR::update_button_status()
{
    if (grid == nullptr || value == nullptr)
        return;
    const INT_S32 minimum = value->get_long(value->min);
    const INT_S32 maximum = value->get_long(value->max);
    const INT_S32 current = value->get_long(value->value);
    // At the ends of the 32-bit range there is no value beyond: the step stays where it is.
    const INT_S32 targets[4] = {minimum, current == INT32_MIN ? current : current - 1,
                                current == INT32_MAX ? current : current + 1, maximum};
    const INT_U8 enabled[4] = {(INT_U8)(minimum < current), (INT_U8)(minimum < current),
                               (INT_U8)(current < maximum), (INT_U8)(current < maximum)};
    for (int i = 0; i < 4; ++i)
    {
        WM_SCREEN_OBJECT* cell = grid->get_object(button_columns[i], 0);
        if (cell == nullptr || !(cell->object_type & WM_OBJECT_TYPE_BUTTON))
            continue;
        WM_BUTTON* button = static_cast<WM_BUTTON*>(cell);
        button->set_enabled(enabled[i]);
        // The number itself travels in the pointer word and is no address. Going through intptr_t
        // keeps its sign, so negative targets come back unchanged in button_callback.
        button->user_data2 = (void*)(intptr_t)targets[i];
    }
}

WM_MESG WM_RANGE_SELECTOR::button_callback(WM_SCREEN_OBJECT*, void* selector, void* target)
{
    WM_RANGE_SELECTOR* self = static_cast<WM_RANGE_SELECTOR*>(selector);
    if (self == nullptr || self->value == nullptr)
        return WM_MESG_NONE;
    // The target holds for one step only. Without the update_button_status below, a held button
    // would repeat the same value instead of moving on.
    self->value->set(self->value->value, (INT_S32)(intptr_t)target);
    self->update_readout();
    self->update_button_status();
    SOUND_BUFFER* sound = action_sound;
    // The sound needs a callback too: a selector that merely changes its parameter stays silent.
    if (sound && sound->loaded && self->callback)
        sound->platform_play();
    if (self->callback == nullptr)
        return WM_MESG_NONE;
    // The owner's callback receives the selector, not the button that was pressed, and its message
    // is passed on as the button's own.
    return self->callback(self, self->user_data, self->user_data2);
}

// ---- Private operations ------------------------------------------------------------------------

void WM_RANGE_SELECTOR::build_grid(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16* ratios,
                                   WM_STYLE_SET& grid_style)
{
    // The grid has five columns and one row. The ratios of the caller win over the default shares.
    grid = new WM_GRID(x1, y1, x2, y2, 5, ratios ? ratios : default_ratios, 1, grid_style,
                       grid_style, nullptr, nullptr, nullptr);
    add_object(grid, 0);
}
