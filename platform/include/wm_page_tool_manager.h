// WM_PAGE_TOOL_MANAGER, the page layout runtime. Only the page-name query that the page manager's
// history report uses is here so far; with no layout loaded it knows no page.
#ifndef WM_PAGE_TOOL_MANAGER_H
#define WM_PAGE_TOOL_MANAGER_H

#include "velk_types.h"

class WM_PAGE_TOOL_MANAGER
{
public:
    // The name of the page with that unique id in the area of the loaded layout (-1: the page
    // manager's current area); null when the area is out of range or no page has that id.
    char* get_page_name(INT_U32 unique, INT_S32 area);
};

#endif
