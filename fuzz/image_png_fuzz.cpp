// The PNG reader on arbitrary bytes: it must fail or succeed cleanly, never crash or leak; a
// decoded image is written back out to exercise the writer.
#include <cstddef>
#include <cstdint>

#include "data_device.h"
#include "image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0x7FFFFFFF)
        return 0;
    MEMORY_DATA_DEVICE device(data, (INT_S32)size);
    IMAGE image;
    if (image.load_png(&device) && (INT_S64)image.width * image.height <= 1024 * 1024)
    {
        MEMORY_DATA_DEVICE out;
        image.save_png(&out);
    }
    return 0;
}
