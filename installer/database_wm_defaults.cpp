// The window manager's defaults that travel inside the database record: the default dialog, title
// and object style sets of dialogs, the buttons' hint style set and the dialog effects. Until the
// dialogs and buttons that own them are part of the library, the record keeps them here.
#include "database.h"

#include "wm_dialog.h"

namespace {

WM_STYLE_SET& default_style_set(INT_S16 which)
{
    static WM_STYLE_SET sets[DATABASE_WM_DEFAULT_STYLE_COUNT];
    if (which < 0 || which >= DATABASE_WM_DEFAULT_STYLE_COUNT)
        which = DATABASE_DEFAULT_DIALOG_STYLE;
    return sets[which];
}

EFFECT_INFO dialog_effects = {0x047C, 300, 1000, 0xC0};

} // namespace

void DATABASE::get_wm_default_style_set(INT_S16 which, WM_STYLE_SET& style)
{
    style = default_style_set(which);
}

void DATABASE::set_wm_default_style_set(INT_S16 which, WM_STYLE_SET& style)
{
    default_style_set(which) = style;
}

void DATABASE::get_wm_dialog_effects(EFFECT_INFO& effects) { effects = dialog_effects; }

void DATABASE::set_wm_dialog_effects(const EFFECT_INFO& effects) { dialog_effects = effects; }
