// The page layout runtime's page-name query. No layout is loaded by this runtime yet, so no page
// id is known.
#include "wm_page_tool_manager.h"

char* WM_PAGE_TOOL_MANAGER::get_page_name(INT_U32, INT_S32)
{
    return nullptr;
}
