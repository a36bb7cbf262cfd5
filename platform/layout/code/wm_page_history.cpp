// The page manager's history report: the pages of an area's history by the names the page layout
// runtime gives them, so it lives on the layout floor beside the runtime it asks.
#include "wm_page_manager.h"

#include <cstdio>

#include "debug_stream.h"
#include "wm_page_tool_manager.h"

void WM_PAGE_MANAGER::show_history_debug(INT_S32 area, WM_PAGE_TOOL_MANAGER* tool_manager)
{
    if (area == -1)
        area = current_area_index;
    WM_AREA* a = get_area(area);
    if (a == nullptr || modules_debug_stream.flags == 0)
        return;
    modules_debug_stream.printf("Current Page History\n--------------------\n\n");
    for (INT_S32 i = a->count - 1; i >= 0; --i)
    {
        const WM_SCREEN_INFO& record = a->history[i];
        const char* name =
            tool_manager ? tool_manager->get_page_name(record.unique, area) : nullptr;
        char unique_text[16];
        if (name == nullptr)
        {
            snprintf(unique_text, sizeof(unique_text), "0x%X", (unsigned)record.unique);
            name = unique_text;
        }
        modules_debug_stream.printf("%2d - %s%s%s\n", (int)i, name,
                                    i == a->current ? " <- Current Page" : "",
                                    record.store == 0 ? " (Don't Store)" : "");
    }
}
