// Arbitrary bytes as what a server sends back, cut into pieces the way the network may cut it
// (the first byte chooses the piece sizes): the response reader must stay inside its buffers,
// keep the body within its bounds, and end with the same state and body however the bytes were
// cut.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "http.h"

namespace {

HTTP_RESPONSE_READER::STATE read_all(HTTP_RESPONSE_READER& reader, const char* data, size_t size,
                                     uint8_t cut)
{
    HTTP_RESPONSE_READER::STATE state = HTTP_RESPONSE_READER::READING;
    size_t at = 0, piece = 0;
    while (state == HTTP_RESPONSE_READER::READING && at < size)
    {
        // Piece sizes 1 to 256 in a pattern set by the cut byte; 0 means "as much as fits".
        size_t want = cut ? 1 + ((cut * (piece + 1) * 37) & 0xFF) : size;
        size_t room = size_t(reader.get_room());
        if (room == 0)
            std::abort();
        size_t n = want < room ? want : room;
        if (n > size - at)
            n = size - at;
        state = reader.take(data + at, INT_S32(n));
        at += n;
        ++piece;
        if (reader.get_body().size() > size_t(HTTP_MAX_RESPONSE))
            std::abort();
    }
    return state;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 1 << 20)
        return 0;
    const uint8_t cut = data[0];
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    --size;

    HTTP_RESPONSE_READER whole, cut_up;
    HTTP_RESPONSE_READER::STATE a = read_all(whole, bytes, size, 0);
    HTTP_RESPONSE_READER::STATE b = read_all(cut_up, bytes, size, cut ? cut : 1);
    if (a != b || whole.get_body() != cut_up.get_body() || whole.is_head_done() != cut_up.is_head_done() ||
        whole.get_expected() != cut_up.get_expected())
    {
        std::fprintf(stderr, "fuzz: the response reads differently when cut up\n");
        std::abort();
    }
    if (a == HTTP_RESPONSE_READER::COMPLETE && whole.get_body().size() != size_t(whole.get_expected()))
        std::abort();
    return 0;
}
