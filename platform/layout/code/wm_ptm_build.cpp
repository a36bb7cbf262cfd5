// Pages and dialogs built from a page tool layout: each widget record becomes its widget, placed
// in its parent or in a grid cell, with its children inside it, and the application hears of every
// widget through its callback. Built widgets refer back to their records through references that
// follow the records when an edit moves them and vanish when the records go.
#include "wm_page_tool_manager.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "image.h"
#include "translation.h"
#include "wm_button.h"
#include "wm_check_box.h"
#include "wm_dialog.h"
#include "wm_grid.h"
#include "wm_image.h"
#include "wm_page_manager.h"
#include "wm_ptm_internal.h"
#include "wm_script.h"

// ---- Constants ---------------------------------------------------------------------------------

namespace {

// The most columns a grid built from a layout gets: the most ratios a ratio text can give. A
// larger count from a file would make every row of the grid allocate that many cells.
const INT_S16 MAX_LAYOUT_GRID_COLUMNS = WM_GRID_MAX_CSV_RATIOS;
// The widest and tallest picture a layout may ask for (an image widget or a page background):
// a picture holds all its pixels, and one of 32767 x 32767 from a damaged file would not fit.
const INT_S16 MAX_LAYOUT_IMAGE_SIDE = 4096;

// ---- Record references -------------------------------------------------------------------------

// Which widgets refer to which record. Made on the first build and kept for the process (widgets
// may be deleted after every static object is gone).
typedef std::unordered_multimap<const WM_PTM_OBJECT_INFO*, WM_SCREEN_OBJECT*> REFERENCES;
REFERENCES* references = nullptr;

void forget_widget(WM_SCREEN_OBJECT* widget)
{
    if (!references || !widget->layout_record)
        return;
    auto range = references->equal_range(widget->layout_record);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == widget)
        {
            references->erase(it);
            break;
        }
    widget->layout_record = nullptr;
}

// ---- Static helpers ----------------------------------------------------------------------------

INT_S16 clamp_s16(INT_S32 value)
{
    if (value > 32767)
        return 32767;
    if (value < -32768)
        return -32768;
    return (INT_S16)value;
}

// The far corner of a corner-based widget: a size of -1 gives -1 (the widget sizes itself).
INT_S16 far_corner(INT_S16 start, INT_S16 size)
{
    return size >= 0 ? clamp_s16((INT_S32)start + size - 1) : size;
}

char* translated(const char* text)
{
    return translate(const_cast<char*>(text ? text : ""));
}

void* word(INT_U32 value)
{
    return (void*)(uintptr_t)value;
}

WM_GRID* as_grid(WM_SCREEN_OBJECT* object)
{
    if (!object || !(object->object_type & WM_OBJECT_TYPE_GRID))
        return nullptr;
    return dynamic_cast<WM_GRID*>(object);
}

// Puts a widget into its grid cell; false (the widget not taken) when the cell is outside the
// grid's columns or its row limit, so that a record cannot make the grid grow rows it refuses,
// or when the cell holds a widget already: the grid would delete that one, which the
// application may have kept from its creation callback.
bool place_in_cell(WM_GRID& grid, WM_SCREEN_OBJECT* widget, INT_S16 column, INT_S16 row)
{
    if (row < 0 || column < 0 || column >= grid.current_ratios_sz)
        return false;
    if (grid.max_rows_allowed != -1 && row >= grid.max_rows_allowed)
        return false;
    if (grid.get_object(column, row))
        return false;
    return grid.add_object(column, row, widget) == widget;
}

} // namespace

void wm_ptm_record_moved(WM_PTM_OBJECT_INFO* from, WM_PTM_OBJECT_INFO* to)
{
    if (!references || references->empty() || from == to)
        return;
    auto range = references->equal_range(from);
    if (range.first == range.second)
        return;
    std::vector<WM_SCREEN_OBJECT*> widgets;
    for (auto it = range.first; it != range.second; ++it)
        widgets.push_back(it->second);
    references->erase(range.first, range.second);
    for (WM_SCREEN_OBJECT* widget : widgets)
    {
        widget->layout_record = to;
        references->emplace(to, widget);
    }
}

void wm_ptm_record_destroyed(WM_PTM_OBJECT_INFO* record)
{
    if (!references || references->empty())
        return;
    auto range = references->equal_range(record);
    for (auto it = range.first; it != range.second; ++it)
        it->second->layout_record = nullptr;
    references->erase(range.first, range.second);
}

void WM_PTM_OBJECT_INFO::bind_widget(WM_SCREEN_OBJECT* widget)
{
    if (!widget)
        return;
    if (!references)
    {
        references = new (std::nothrow) REFERENCES();
        if (!references)
            return;
        WM_SCREEN_OBJECT::layout_record_release = forget_widget;
    }
    forget_widget(widget);
    references->emplace(this, widget);
    widget->layout_record = this;
}

// ---- Building one record -----------------------------------------------------------------------

namespace {

// What every kind of widget is built from: the record, its look, its corners and its data words.
struct BUILD
{
    const WM_PTM_OBJECT_INFO& record;
    WM_STYLE_SET& style;
    WM_STYLE_SET& fallback; // the constructor defaults
    WM_CALLBACK callback;
    INT_S16 x2, y2;
    void* action;
    void* data;
};

// Labels carry the action id and user data, and no callback.
WM_SCREEN_OBJECT* build_label(const BUILD& b, bool typing)
{
    const WM_PTM_OBJECT_INFO& r = b.record;
    WM_SCRIPT* label;
    // A typing label starts typing out its text at its first draw.
    if (typing)
        label =
            new (std::nothrow) WM_TYPING_SCRIPT(r.x, r.y, b.x2, b.y2, b.style, translated(r.text));
    else
        label = new (std::nothrow) WM_SCRIPT(r.x, r.y, b.x2, b.y2, b.style, translated(r.text));
    if (label)
    {
        label->user_data = b.action;
        label->user_data2 = b.data;
    }
    return label;
}

WM_SCREEN_OBJECT* build_button(const BUILD& b)
{
    const WM_PTM_OBJECT_INFO& r = b.record;
    WM_BUTTON* button = new (std::nothrow)
        WM_BUTTON(r.x, r.y, b.x2, b.y2, b.style, translated(r.text), translated(r.hint), b.callback,
                  b.action, b.data, r.trigger_mode);
    if (button)
    {
        button->set_enabled(r.enabled ? 1 : 0);
        button->set_hotkey((INT_U32)r.hotkey);
    }
    return button;
}

// The widget shows its own copy of the record's picture, scaled to the record's size.
WM_SCREEN_OBJECT* build_image(const BUILD& b)
{
    const WM_PTM_OBJECT_INFO& r = b.record;
    if (r.width > MAX_LAYOUT_IMAGE_SIDE || r.height > MAX_LAYOUT_IMAGE_SIDE)
        return nullptr;
    WM_IMAGE* picture =
        new (std::nothrow) WM_IMAGE(r.x, r.y, r.width, r.height, r.image_visible, b.callback,
                                    b.action, b.data, r.image_trigger_mode);
    IMAGE* source = r.image ? r.image->image : nullptr;
    if (picture && source && source->width > 0 && source->height > 0)
    {
        picture->image.reset(source->width, source->height);
        source->put(0, 0, &picture->image, IMAGE_COPY_SOLID);
        picture->image.resize(r.width, r.height, IMAGE::use_quick_resize ? 0 : 1);
    }
    return picture;
}

WM_SCREEN_OBJECT* build_check_box(const BUILD& b)
{
    const WM_PTM_OBJECT_INFO& r = b.record;
    return new (std::nothrow)
        WM_CHECK_BOX(r.x, r.y, b.style, translated(r.text), b.callback, b.action, b.data);
}

WM_SCREEN_OBJECT* build_grid(const BUILD& b)
{
    const WM_PTM_OBJECT_INFO& r = b.record;
    WM_GRID* grid = new (std::nothrow) WM_GRID(b.style.visible, b.callback, b.action, b.data);
    if (!grid)
        return nullptr;
    INT_S16 columns = r.column_count;
    if (columns > MAX_LAYOUT_GRID_COLUMNS)
        columns = MAX_LAYOUT_GRID_COLUMNS;
    INT_S16* ratios = WM_GRID::get_whole_ratios(r.column_ratios, columns);
    grid->setup(r.x, r.y, b.x2, b.y2, columns, ratios, b.style,
                r.scrollbar_style_set ? *r.scrollbar_style_set : b.fallback);
    grid->set_current_row_height(r.row_height);
    return grid;
}

// A record of type 0: the application's hook builds it, or it stays unbuilt (null).
WM_SCREEN_OBJECT* build_generic(const BUILD& b, WM_PTM_OBJECT_INFO* record)
{
    if (!WM_PAGE_TOOL_MANAGER::generic_object_callback)
        return nullptr;
    WM_SCREEN_OBJECT* widget = WM_PAGE_TOOL_MANAGER::generic_object_callback(
        record, b.callback, WM_PAGE_TOOL_MANAGER::generic_object_data);
    if (widget)
    {
        // A list box keeps its first data word for itself.
        if (!(widget->object_type & WM_OBJECT_TYPE_LIST_BOX))
            widget->user_data = b.action;
        widget->user_data2 = b.data;
    }
    return widget;
}

} // namespace

WM_SCREEN_OBJECT* WM_PTM_OBJECT_INFO::create(WM_CALLBACK callback)
{
    if (skip)
        return nullptr;
    WM_STYLE_SET fallback;
    WM_STYLE_SET& chosen = custom_style_set ? *custom_style_set : style_set ? *style_set : fallback;
    // A style set whose skin images lie outside the data folders lends its look without them:
    // some widgets (a check box) open a style's images by its folder and name.
    std::unique_ptr<WM_STYLE_SET> imageless;
    if (!wm_ptm_style_images_allowed(chosen))
    {
        imageless.reset(new (std::nothrow) WM_STYLE_SET(chosen));
        if (!imageless)
            return nullptr;
        imageless->set_image_base_string(nullptr);
    }
    WM_STYLE_SET& style = imageless ? *imageless : chosen;
    const BUILD b = {*this,
                     style,
                     fallback,
                     callback,
                     far_corner(x, width),
                     far_corner(y, height),
                     word(action_id),
                     word(user_data)};
    WM_SCREEN_OBJECT* widget = nullptr;
    switch (type)
    {
    case 0:
        widget = build_generic(b, this);
        if (!widget)
            widget = build_label(b, false);
        break;
    case WM_OBJECT_TYPE_SCRIPT: widget = build_label(b, false); break;
    case WM_OBJECT_TYPE_TYPING_SCRIPT: widget = build_label(b, true); break;
    case WM_OBJECT_TYPE_BUTTON: widget = build_button(b); break;
    case WM_OBJECT_TYPE_IMAGE: widget = build_image(b); break;
    case WM_OBJECT_TYPE_CHECK_BOX: widget = build_check_box(b); break;
    case WM_OBJECT_TYPE_GRID: widget = build_grid(b); break;
    default: break; // a type this runtime does not build
    }
    if (widget)
        bind_widget(widget);
    return widget;
}

// ---- Building pages and dialogs ----------------------------------------------------------------

void WM_PAGE_TOOL_MANAGER::create_objects(WM_SCREEN_OBJECT* parent, WM_CALLBACK callback,
                                          WM_PTM_OBJECT_INFO* records, long count)
{
    if (!records)
        return;
    for (long i = 0; i < count; i++)
    {
        WM_PTM_OBJECT_INFO& record = records[i];
        WM_SCREEN_OBJECT* widget = record.create(callback);
        if (!widget)
            continue;
        if (parent)
        {
            WM_GRID* grid = as_grid(parent);
            if (grid && record.cell_row != -1 && record.cell_column != -1)
            {
                if (!place_in_cell(*grid, widget, record.cell_column, record.cell_row))
                {
                    // A widget no cell takes belongs to nobody: it goes, and nobody hears of it.
                    delete widget;
                    continue;
                }
            }
            else
                parent->add_object(widget, 1);
        }
        if (record.child_count > 0)
            create_objects(widget, callback, record.children, record.child_count);
        if (callback && record.callback_id != 0)
            callback(widget, word(record.callback_id), word(record.user_data));
    }
}

namespace {

// The page's background picture, scaled to the rectangle of its area (the page manager's
// container of that area when it has one, else the area record's), becomes window 0's
// background. A page without a loaded picture leaves the background as it is.
void put_page_background(WM_PAGE_MANAGER& pm, INT_S32 area, const WM_PTM_AREA_INFO& layout_area,
                         const WM_PTM_PAGE_INFO& page)
{
    IMAGE* source = page.background ? page.background->image : nullptr;
    if (!source || source->width <= 0 || source->height <= 0 ||
        source->width > MAX_LAYOUT_IMAGE_SIDE || source->height > MAX_LAYOUT_IMAGE_SIDE)
        return;
    INT_S16 bx = layout_area.x, by = layout_area.y;
    INT_S16 bw = layout_area.width, bh = layout_area.height;
    if (area < pm.area_count)
    {
        WM_MANAGER& container = pm.areas[area].manager;
        bx = container.get_x();
        by = container.get_y();
        bw = container.get_width();
        bh = container.get_height();
    }
    if (bw <= 0 || bh <= 0 || bw > MAX_LAYOUT_IMAGE_SIDE || bh > MAX_LAYOUT_IMAGE_SIDE)
        return;
    IMAGE scaled;
    scaled.reset(source->width, source->height);
    source->put(0, 0, &scaled, IMAGE_COPY_SOLID);
    scaled.resize(bw, bh, IMAGE::use_quick_resize ? 0 : 1);
    pm.set_background(scaled, bx, by, 0);
}

} // namespace

INT_U8 WM_PAGE_TOOL_MANAGER::setup_page(INT_U32 unique, WM_CALLBACK callback, INT_S32 area)
{
    WM_PAGE_MANAGER* pm = page_manager ? page_manager : WM_SCREEN_OBJECT::pm;
    if (!pm || pm->area_count <= 0)
        return 0;
    if (area == -1)
        area = pm->current_area_index;
    if (area < 0 || area >= app_info.area_count)
        return 0;
    WM_PTM_AREA_INFO& layout_area = app_info.areas[area];
    WM_PTM_PAGE_INFO* page = nullptr;
    for (INT_S32 i = 0; i < layout_area.page_count && !page; i++)
        if (layout_area.pages[i].id == unique)
            page = &layout_area.pages[i];
    if (!page)
        return 0;

    put_page_background(*pm, area, layout_area, *page);
    // The widgets go into the area being set up, whichever area the page belongs to.
    WM_AREA* current = pm->current_area;
    if (!current)
    {
        INT_S16 index = pm->current_area_index;
        if (index < 0 || index >= pm->area_count)
            index = 0;
        current = &pm->areas[index];
    }
    create_objects(&current->manager, callback, page->objects, page->object_count);
    // The page manager knows the page by its id from now on.
    current->history[current->current].unique = unique;
    return 1;
}

WM_DIALOG* WM_PAGE_TOOL_MANAGER::create_dialog(const char* name, WM_CALLBACK callback, void* data,
                                               void* data2, EFFECT_INFO* effect)
{
    if (!name)
        return nullptr;
    WM_PTM_DIALOG_INFO* found = nullptr;
    for (INT_S32 i = 0; i < app_info.dialog_count && !found; i++)
        if (app_info.dialogs[i]->name && std::strcmp(app_info.dialogs[i]->name, name) == 0)
            found = app_info.dialogs[i];
    if (!found)
        return nullptr;
    WM_DIALOG* dialog = new (std::nothrow) WM_DIALOG(
        found->x, found->y, found->width, found->height,
        found->title ? translated(found->title) : nullptr, nullptr, nullptr, nullptr, effect);
    if (!dialog)
        return nullptr;
    dialog->user_data = data;
    dialog->user_data2 = data2;
    // Widgets built inside see their dialog; a dialog being monitored stays the active one after.
    WM_DIALOG* previous = WM_DIALOG::active_dialog;
    WM_DIALOG::active_dialog = dialog;
    WM_SCREEN_OBJECT* holder = dialog->content;
    if (!holder)
        holder = dialog;
    create_objects(holder, callback, found->objects, found->object_count);
    WM_DIALOG::active_dialog = previous;
    return dialog;
}
