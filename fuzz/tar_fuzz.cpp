// The tar reader on arbitrary bytes, plain and as a gzip stream: every entry it writes must land
// inside the scratch destination, whatever its name, type or link says.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_scratch.h"
#include "tar.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_scratch::SCRATCH& s = fuzz_scratch::set_up("tar-fuzz");
    if (size > 1 << 20 || !fuzz_scratch::write_file(s.box + "/in.tar", data, size))
        return 0;
    // The first byte of the bytes chooses whether they are read as a gzip stream: a gzip
    // stream starts 0x1F, which no plain archive's first name does in practice.
    const INT_U8 compressed = size > 0 && data[0] == 0x1F;
    FOLDER destination = s.box_folder;
    if (!destination.move_down("dest", 1))
        return 0;
    extract_tar_file(s.box_folder, "in.tar", destination, compressed, nullptr, nullptr, 0);
    fuzz_scratch::check_nothing_outside({"in.tar", "dest"});
    s.box_folder.remove_directory("dest", 1);
    return 0;
}
