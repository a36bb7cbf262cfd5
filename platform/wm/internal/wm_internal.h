// Helpers shared by the window manager's sources: reading the object lists and walking them so
// that an object taken out of a list during the walk never leaves the walk on a freed node.
#ifndef WM_INTERNAL_H
#define WM_INTERNAL_H

#include <cstring>

#include "font.h"
#include "llist.h"
#include "wm_screen_object.h"

// Raised by every change of a children list or of the modal list; a walk that sees it move
// checks that its next node is still in the list before going on.
extern INT_U32 wm_tree_stamp;

inline WM_SCREEN_OBJECT* wm_node_object(const LISTNODE* node)
{
    void* pointer = nullptr;
    if (node && node->data)
        std::memcpy(&pointer, node->data, sizeof(pointer));
    return static_cast<WM_SCREEN_OBJECT*>(pointer);
}

inline LISTNODE* wm_find_node(PTRLLIST& list, const WM_SCREEN_OBJECT* object)
{
    for (LISTNODE* node = list.first; node; node = node->next)
        if (wm_node_object(node) == object)
            return node;
    return nullptr;
}

inline bool wm_list_has_node(PTRLLIST& list, const LISTNODE* wanted)
{
    for (LISTNODE* node = list.first; node; node = node->next)
        if (node == wanted)
            return true;
    return false;
}

// Appends at the end whatever the list's own cursor says.
inline void wm_list_append(PTRLLIST& list, WM_SCREEN_OBJECT* object)
{
    list.cursor = nullptr;
    list.add_node(object);
    ++wm_tree_stamp;
}

inline void wm_list_take_out(PTRLLIST& list, LISTNODE* node)
{
    list.remove_node_ref(node);
    ++wm_tree_stamp;
}

// Calls visit for each object, first to last (or last to first), until it answers false. A node
// that leaves the list during a visit ends the walk there instead of being followed.
template <class VISIT>
void wm_walk(PTRLLIST& list, bool forward, VISIT visit)
{
    for (LISTNODE* node = forward ? list.first : list.last; node;)
    {
        LISTNODE* following = forward ? node->next : node->prev;
        const INT_U32 stamp = wm_tree_stamp;
        if (!visit(wm_node_object(node)))
            return;
        if (stamp != wm_tree_stamp && following && !wm_list_has_node(list, following))
            return;
        node = following;
    }
}

// The drawable area of an image, saved and put back exactly as it was: an empty area (all -1)
// stays empty rather than being clamped into the image.
struct WM_CLIP
{
    INT_S16 x1, y1, x2, y2;
};

inline WM_CLIP wm_save_clip(const IMAGE& image)
{
    return {image.active_x1, image.active_y1, image.active_x2, image.active_y2};
}

inline void wm_restore_clip(IMAGE& image, const WM_CLIP& clip)
{
    image.active_x1 = clip.x1;
    image.active_y1 = clip.y1;
    image.active_x2 = clip.x2;
    image.active_y2 = clip.y2;
}

// A box's plain background: solid in first, or faded from first to second across (HFADED) or
// down (VFADED); with the corners of the corners bits rounded, else square.
inline void wm_fill_box(IMAGE& s, INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16 radius,
                        INT_U8 corners, COLOUR first, COLOUR second,
                        IMAGE::PLOT_ROUNDED_RECT_TYPE fade)
{
    if (corners)
        s.plot_rounded_rect(x1, y1, x2, y2, radius, corners, first, second, 0, fade);
    else if (fade == IMAGE::PLOT_ROUNDED_RECT_HFADED)
        s.fill_hfaded_rect(x1, y1, x2, y2, first, second, 1);
    else if (fade == IMAGE::PLOT_ROUNDED_RECT_VFADED)
        s.fill_vfaded_rect(x1, y1, x2, y2, first, second, 1);
    else
        s.fill_rect(x1, y1, x2, y2, first, 1);
}

// A box's darkened background: what is under it darkened by percent, within the rounded corners.
inline void wm_darken_box(IMAGE& s, INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16 radius,
                          INT_U8 corners, INT_S16 percent)
{
    if (corners)
        s.plot_rounded_rect(x1, y1, x2, y2, radius, corners, COLOUR_BLACK, COLOUR_BLACK, percent,
                            IMAGE::PLOT_ROUNDED_RECT_SHADED);
    else
        s.darken_rect(x1, y1, x2, y2, percent);
}

// Which bits of a family's own flags ask for each text drawing style; every family numbers them
// its own way.
struct WM_TEXT_STYLE_BITS
{
    INT_U32 shadow, inset, chiseled, top_align, bottom_align, left_justify, right_justify, reflect;
};

// The IMAGE_TEXT_ flags that the style bits set in flags ask for.
inline INT_S16 wm_text_drawing_flags(INT_U32 flags, const WM_TEXT_STYLE_BITS& bits)
{
    const struct
    {
        INT_U32 bit;
        INT_S16 text_flag;
    } map[] = {
        {bits.shadow, IMAGE_TEXT_SHADOW},
        {bits.inset, IMAGE_TEXT_INSET},
        {bits.chiseled, IMAGE_TEXT_CHISELED},
        {bits.top_align, IMAGE_TEXT_TOP_ALIGN},
        {bits.bottom_align, IMAGE_TEXT_BOTTOM_ALIGN},
        {bits.left_justify, IMAGE_TEXT_LEFT_JUSTIFY},
        {bits.right_justify, IMAGE_TEXT_RIGHT_JUSTIFY},
        {bits.reflect, IMAGE_TEXT_REFLECT},
    };
    INT_S16 result = 0;
    for (const auto& entry : map)
        if (flags & entry.bit)
            result = (INT_S16)(result | entry.text_flag);
    return result;
}

#endif
