// Feeds arbitrary bytes, in both byte orders, to the stream readers of strings, length-prefixed
// texts and typed parameters.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "data_device.h"
#include "parameter.h"
#include "velk_string.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    for (bool swap : {false, true})
    {
        MEMORY_DATA_DEVICE device(data, INT_S32(size));
        device.swap = swap;
        VELK_STRING text;
        PARAMETER parameter;
        char buffer[16];
        // Keep reading records of each kind until the data runs out.
        for (int round = 0; round < 64 && device.get_remaining() > 0; ++round)
        {
            bool any = parameter.get_from_data_device(device);
            any = text.get_from_data_device(device) || any;
            any = device.read_dynamic_text(buffer, sizeof(buffer)) || any;
            if (!any)
                break;
        }
    }
    return 0;
}
