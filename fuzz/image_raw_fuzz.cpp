// The raw image stream reader on arbitrary bytes, in both byte orders; what it reads must write
// back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "data_device.h"
#include "image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0x7FFFFFFF)
        return 0;
    for (bool swap : {false, true})
    {
        MEMORY_DATA_DEVICE device(data, (INT_S32)size);
        device.swap = swap;
        IMAGE image;
        if (!image.get_from_data_device(device))
            continue;
        MEMORY_DATA_DEVICE out;
        out.swap = swap;
        if (!image.put_to_data_device(out))
            abort();
        // An empty image writes 0 x 0; anything else is written back exactly as read.
        const INT_S32 used = device.get_pos();
        if (image.width > 0 &&
            (out.get_length() != used || memcmp(out.get_data(), data, (size_t)used) != 0))
            abort();
    }
    return 0;
}
