// The JPEG reader on arbitrary bytes, from a byte device at the file's size and from a memory
// buffer at a size taken from the first byte (decoding with resampling).
#include <cstddef>
#include <cstdint>

#include "data_device.h"
#include "image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 0x7FFFFFFF)
        return 0;
    const INT_S16 width = (INT_S16)(data[0] & 0x0F) * 7 - 1;
    const INT_S16 height = (INT_S16)(data[0] >> 4) * 5 - 1;
    data++;
    size--;
    MEMORY_DATA_DEVICE device(data, (INT_S32)size);
    IMAGE image;
    image.load_jpg(&device, -1, -1);
    IMAGE scaled;
    scaled.load_jpg_from_buffer(reinterpret_cast<const char*>(data), (INT_S32)size, width, height);
    return 0;
}
