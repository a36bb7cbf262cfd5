// Arbitrary bytes as the stream form of a FOLDER: the reader must stay inside its record, never
// end the program on an unknown root, and always leave an existing folder behind.
#include <cstdint>
#include <cstdlib>

#include "data_device.h"
#include "folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4 * FOLDER::STREAM_SIZE)
        return 0;
    MEMORY_DATA_DEVICE device(data, static_cast<INT_S32>(size));
    FOLDER folder;
    // Two records in a row, as streams of the library carry them.
    for (int i = 0; i < 2; ++i)
    {
        bool ok = folder.get_from_data_device(device);
        if (ok && !FOLDER::validate_path(folder.get_location()))
            std::abort();
        if (!ok)
            break;
    }
    return 0;
}
