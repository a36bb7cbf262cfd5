// Arbitrary bytes as a style-set stream record: the reader must fail cleanly or produce a set
// whose own record reads back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "data_device.h"
#include "wm_style_set.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 64 * 1024)
        return 0;
    // No skin images are looked up for whatever names the bytes carry.
    WM_STYLE_SET::cache_ibox_data = 0;
    MEMORY_DATA_DEVICE device(data + 1, static_cast<INT_S32>(size - 1));
    device.swap = (data[0] & 1) != 0;
    WM_STYLE_SET set;
    if (!set.get_from_data_device(device))
        return 0;

    MEMORY_DATA_DEVICE first;
    first.swap = device.swap;
    if (!set.put_to_data_device(first))
        std::abort();
    MEMORY_DATA_DEVICE again(first.get_data(), first.get_length());
    again.swap = device.swap;
    WM_STYLE_SET copy;
    if (!copy.get_from_data_device(again))
        std::abort();
    MEMORY_DATA_DEVICE second;
    second.swap = device.swap;
    if (!copy.put_to_data_device(second))
        std::abort();
    if (first.get_length() != second.get_length() ||
        std::memcmp(first.get_data(), second.get_data(), (size_t)first.get_length()) != 0)
        std::abort();
    return 0;
}
