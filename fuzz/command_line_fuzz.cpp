// Arbitrary bytes as the "velk_args.txt" argument file beside the application, then the vector
// built from it through get_options: every argument must come back as a well-formed text, the
// parser must walk the vector to its end, and options_arg must always point into it. The
// library's own "--velk" options would end the program, so the bytes never spell one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "command_line.h"
#include "fuzz_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_scratch::SCRATCH& s = fuzz_scratch::set_up("command-line-fuzz");
    static bool pointed = false;
    if (!pointed)
    {
        // The application folder, where the argument file is looked for, is the scratch box.
        FOLDER::add_custom_path("$APP", s.box_folder);
        FOLDER::add_custom_path("$app", s.box_folder);
        pointed = true;
    }
    if (size > 64 * 1024)
        return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    for (size_t at = 0; at + 6 <= text.size(); ++at)
        if (strncasecmp(&text[at], "--velk", 6) == 0)
            text[at + 1] = '+';
    if (!fuzz_scratch::write_file(s.box + "/velk_args.txt", text.data(), text.size()))
        return 0;

    char program[] = "prog";
    char first[] = "-a";
    char* argv[] = {program, first, nullptr};
    int argc = 0;
    char** args = nullptr;
    handle_command_line_args(2, argv, argc, args);
    if (!args || argc < 2 || args[argc] != nullptr)
        std::abort();

    // Letters with and without arguments; errors are not reported, since a reported one ends
    // the program.
    options_ind = 1;
    options_err = 0;
    options_arg = nullptr;
    const INT_S16 count = argc > 0x7FFF ? 0x7FFF : INT_S16(argc);
    int steps = 0;
    for (;;)
    {
        INT_S16 option = get_options(count, args, "ab:c:xyz");
        if (option == -1)
            break;
        if (++steps > argc + 1)
            std::abort(); // each call moves on by at least one argument
        bool inside = false;
        for (int i = 0; i < argc; ++i)
            inside = inside || options_arg == args[i];
        if (!inside)
            std::abort();
    }
    options_ind = 1;
    handle_command_line_args(0, nullptr, argc, args);
    return 0;
}
