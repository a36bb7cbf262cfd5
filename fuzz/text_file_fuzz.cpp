// Arbitrary bytes as a text file and as a settings file: every reader must stay inside its
// buffers and keep the internal text form well-formed. Also the UTF-8 conversions of names.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config_file.h"
#include "folder.h"
#include "fuzz_scratch.h"
#include "text_file.h"
#include "text_form.h"

namespace {

// Doubles as the set-up flag: while it is empty, setup_once() still has work to do.
std::string scratch;
FOLDER folder;

void setup_once()
{
    if (!scratch.empty())
        return;
    fuzz_scratch::SCRATCH& s = fuzz_scratch::set_up("text-file-fuzz");
    scratch = s.box;
    folder = s.box_folder;
}

// Every wide run is closed and holds only ",XXXX" groups.
void check_internal_form(const char* text)
{
    bool in_run = false;
    for (const char* p = text; *p;)
    {
        if (*p == 0x01)
        {
            in_run = !in_run;
            ++p;
            continue;
        }
        if (in_run)
        {
            if (p[0] != ',')
                std::abort();
            // strchr also matches the terminating NUL of its set, so the !p[i] test is what
            // catches a group cut short, such as ",00". It aborts at the NUL, before p += 5 could
            // step past the end.
            for (int i = 1; i <= 4; ++i)
                if (!std::strchr("0123456789ABCDEF", p[i]) || !p[i])
                    std::abort();
            p += 5;
            continue;
        }
        ++p;
    }
    if (in_run)
        std::abort();
}

void collect(char* key, char* value, void*)
{
    check_internal_form(key);
    check_internal_form(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    setup_once();
    std::string path = scratch + "/input.txt";
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    // One wide character takes 7 bytes (0x01, ",XXXX", 0x01), so a size of 3 cannot hold it and 9
    // has no room for a second group. The largest size must not exceed line[].
    for (INT_S16 buffer_size : {INT_S16(3), INT_S16(9), INT_S16(1024)})
    {
        TEXT_FILE* file = folder.open_text_file("input.txt", FILE_MODE_READ, 0);
        if (!file)
            return 0;
        char line[1024];
        int guard = 0;
        // The guard ends the loop if a reader keeps returning lines without advancing.
        while (file->_read_file(line, 1, buffer_size) && ++guard < 100000)
            check_internal_form(line);
        FOLDER::close(file);
    }
    for (INT_U8 cached = 0; cached < 2; ++cached)
    {
        CONFIG_FILE config("input.txt", cached);
        config.read_all(folder, collect, nullptr);
        char value[CONFIG_FILE::VALUE_SZ];
        config.read(folder, "key", value);
    }

    // The input has no terminating NUL, so it is copied by length; c_str() then ends the name at
    // its first zero byte.
    std::string name(reinterpret_cast<const char*>(data), size);
    std::string internal = text_from_utf8(name.c_str());
    check_internal_form(internal.c_str());
    text_to_utf8(internal.c_str());
    // Raw bytes may hold an unclosed run, which text_from_utf8 output may not.
    text_to_utf8(name.c_str());
    return 0;
}
