// Arbitrary bytes as the application record of a page layout at any version the reader accepts:
// the reader must fail cleanly, or give a layout that writes itself at the newest version and
// reads back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "data_device.h"
#include "wm_page_tool_manager.h"
#include "wm_ptm_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 256 * 1024)
        return 0;
    static WM_PAGE_TOOL_MANAGER* manager = new WM_PAGE_TOOL_MANAGER();
    (void)manager;
    // No skin images are looked up for whatever names the bytes carry.
    WM_STYLE_SET::cache_ibox_data = 0;
    WM_PAGE_TOOL_MANAGER::file_version = (INT_U16)(data[0] % (WM_PTM_FILE_VERSION + 1));
    const bool swap = (data[1] & 1) != 0;
    MEMORY_DATA_DEVICE device(data + 2, static_cast<INT_S32>(size - 2));
    device.swap = swap;
    WM_PTM_APP_INFO layout;
    if (!layout.get_from_data_device(device))
        return 0;

    WM_PAGE_TOOL_MANAGER::file_version = WM_PTM_FILE_VERSION;
    MEMORY_DATA_DEVICE first;
    first.swap = swap;
    if (!layout.put_to_data_device(first))
        std::abort();
    MEMORY_DATA_DEVICE again(first.get_data(), first.get_length());
    again.swap = swap;
    WM_PTM_APP_INFO copy;
    if (!copy.get_from_data_device(again))
        std::abort();
    MEMORY_DATA_DEVICE second;
    second.swap = swap;
    if (!copy.put_to_data_device(second))
        std::abort();
    if (first.get_length() != second.get_length() ||
        std::memcmp(first.get_data(), second.get_data(), (size_t)first.get_length()) != 0)
        std::abort();
    return 0;
}
