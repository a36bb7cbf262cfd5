// The border styles of screen objects drawn without skin images, the bits that choose the sides,
// rounded corners and pressed look of a border, and the arrow directions of draw_arrow.
#ifndef WM_SHADING_H
#define WM_SHADING_H

#include "velk_types.h"

// Border styles. 1 stands for the object's own shading_type, which in turn stands for
// WM_SCREEN_OBJECT::system_default_shading_type when it is 1. Any value outside 2..9 draws nothing.
enum SCROBJ_SHADING_TYPE : INT_S32
{
    SCROBJ_SHADING_NONE = 0,
    SCROBJ_SHADING_DEFAULT = 1,
    SCROBJ_SHADING_BORDERED_BEVEL = 2,  // 3 lines: shade, border colour, shade
    SCROBJ_SHADING_OUTLINE = 3,         // 1 line in the outline colour
    SCROBJ_SHADING_SINGLE = 4,          // 1 bevel line
    SCROBJ_SHADING_OUTLINED_SINGLE = 5, // outline, then 1 bevel line
    SCROBJ_SHADING_DOUBLE = 6,          // 2 bevel lines
    SCROBJ_SHADING_OUTLINED_DOUBLE = 7, // outline, then 2 bevel lines
    SCROBJ_SHADING_TRIPLE = 8,          // 3 bevel lines
    SCROBJ_SHADING_OUTLINED_TRIPLE = 9  // outline, then 3 bevel lines
};

// Bits of the shading flags word passed to draw_shading.
enum : INT_U16
{
    SCROBJ_SHADE_TOP = 0x0001,
    SCROBJ_SHADE_BOTTOM = 0x0002,
    SCROBJ_SHADE_LEFT = 0x0004,
    SCROBJ_SHADE_RIGHT = 0x0008,
    SCROBJ_SHADE_SIDES = 0x000F,
    SCROBJ_ROUND_TOP_LEFT = 0x0010,
    SCROBJ_ROUND_TOP_RIGHT = 0x0020,
    SCROBJ_ROUND_BOTTOM_LEFT = 0x0040,
    SCROBJ_ROUND_BOTTOM_RIGHT = 0x0080,
    SCROBJ_ROUND_CORNERS = 0x00F0,
    SCROBJ_SHADE_PRESSED = 0x8000
};

enum SCROBJ_ARROW_TYPE : INT_S32
{
    SCROBJ_ARROW_UP = 0,
    SCROBJ_ARROW_DOWN = 1,
    SCROBJ_ARROW_LEFT = 2,
    SCROBJ_ARROW_RIGHT = 3
};

#endif
