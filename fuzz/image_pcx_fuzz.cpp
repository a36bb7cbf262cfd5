// The PCX reader on arbitrary bytes, in both byte orders of the header fields.
#include <cstddef>
#include <cstdint>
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
        if (image.load_256_colour_pcx(&device) && (INT_S64)image.width * image.height <= 65536)
        {
            MEMORY_DATA_DEVICE out;
            image.save_256_colour_pcx(&out);
        }
    }
    return 0;
}
