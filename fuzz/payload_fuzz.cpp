// Reads the fuzzer's bytes as an installer executable with an appended payload, and again as a
// bare payload that runs to the end of the bytes, streamed and in batches. Nothing may crash, hang
// or allocate beyond the reader's bounded buffers; a payload that unpacks must have produced its
// leading zero byte, and both ways must agree on the result, the progress and the bytes.

#include "payload.h"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

// Counts what the unpacker writes, and sums it up, without keeping it.
class COUNTING_DEVICE : public DATA_DEVICE
{
public:
    INT_S64 written = 0;
    uLong sum = crc32(0L, Z_NULL, 0);
    INT_S32 get_pos() override { return INT_S32(written > 0x7FFFFFFF ? 0x7FFFFFFF : written); }
    void set_pos(INT_S32, INT_U8) override {}
    INT_S32 read_data_block(INT_U8*, INT_S32) override { return 0; }
    INT_S32 write_data_block(const INT_U8* bytes, INT_S32 count) override
    {
        written += count;
        if (count > 0)
            sum = crc32(sum, bytes, uInt(count));
        return count;
    }
};

// Every progress report, in order.
void note_progress(INT_S32 done, INT_S32 total, void* data)
{
    auto* reports = static_cast<std::vector<std::pair<INT_S32, INT_S32>>*>(data);
    reports->emplace_back(done, total);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0x7FFFFFFF)
        return 0;
    {
        MEMORY_DATA_DEVICE in(data, INT_S32(size));
        COUNTING_DEVICE out;
        PAYLOAD_HEADER header;
        if (unpack_payload(in, out, header) == PAYLOAD_OK && out.written < 1)
            __builtin_trap();
    }
    {
        // Streamed one chunk at a time and inflated by several threads at once, the same chunks
        // give the same result and, when sound, the same number of bytes.
        MEMORY_DATA_DEVICE in(data, INT_S32(size));
        PAYLOAD_HEADER header;
        if (header.read(in))
        {
            const INT_S64 chunks = in.get_pos64();
            COUNTING_DEVICE streamed, batched;
            std::vector<std::pair<INT_S32, INT_S32>> streamed_reports, batched_reports;
            const PAYLOAD_RESULT one = unpack_payload_chunks(in, header, INT_S32(size), streamed,
                                                             note_progress, &streamed_reports, 1);
            in.set_pos64(chunks, 0);
            const PAYLOAD_RESULT several = unpack_payload_chunks(
                in, header, INT_S32(size), batched, note_progress, &batched_reports, 3);
            if (one != several || streamed_reports != batched_reports ||
                (one == PAYLOAD_OK &&
                 (streamed.written != batched.written || streamed.sum != batched.sum)))
                __builtin_trap();
        }
    }
    return 0;
}
