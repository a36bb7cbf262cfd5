// Arbitrary bytes as what a server sends back, read as the request reads them while they arrive
// (the first byte chooses where the bytes received so far end): the head reader must stay inside
// what it was given, and a head found in the first bytes must read the same once more arrived.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "http.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 1 << 20)
        return 0;
    const size_t cut = data[0];
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    --size;

    HTTP_RESPONSE_HEAD whole;
    const bool complete = parse_http_response_head(bytes, size, whole);
    if (complete && (whole.body_start > size || whole.content_length < -1))
        std::abort();

    const size_t first = cut < size ? cut : size;
    HTTP_RESPONSE_HEAD early;
    if (parse_http_response_head(bytes, first, early))
    {
        if (early.body_start > first || !complete || early.body_start != whole.body_start ||
            early.content_length != whole.content_length)
            std::abort();
    }
    return 0;
}
