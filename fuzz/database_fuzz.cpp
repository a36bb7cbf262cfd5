// Reads the fuzzer's bytes as "database.bin" (a byte-order byte, then the installer database
// record) into the installer's data model; a record that reads must write and read again the same
// way. Nothing may crash, hang or allocate beyond what the bytes can fill.

#include "database.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DATABASE* model = new DATABASE;
    static DATABASE* again = new DATABASE;

    if (size < 1 || size > 0x7FFFFFFF)
        return 0;
    MEMORY_DATA_DEVICE input(data + 1, INT_S32(size - 1));
    input.swap = data[0] != 0;
    if (!model->get_from_data_device(input))
        return 0;
    model->get_prev_state();

    MEMORY_DATA_DEVICE output;
    if (!model->put_to_data_device(output))
        __builtin_trap();
    MEMORY_DATA_DEVICE reread(output.get_data(), output.get_length());
    if (!again->get_from_data_device(reread) || reread.get_pos() != reread.get_length() ||
        again->installation_count != model->installation_count ||
        again->language_count != model->language_count ||
        again->client_count != model->client_count)
        __builtin_trap();
    return 0;
}
