// Arbitrary bytes as the text files of a skin folder: up to the first NUL byte a ".ss" style-set
// file, after it the skin's effects file. A style set that reads must write itself out as a
// ".ss" file that reads back to the same set; the whole folder then goes through the installer's
// skin reader.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config_file.h"
#include "database.h"
#include "fuzz_scratch.h"
#include "skin_file.h"
#include "wm_style_set.h"

namespace {

// The stream record of a style set, the form that compares two sets field by field.
std::string record_of(WM_STYLE_SET& set)
{
    MEMORY_DATA_DEVICE out;
    if (!set.put_to_data_device(out))
        std::abort();
    return std::string(reinterpret_cast<const char*>(out.get_data()), size_t(out.get_length()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_scratch::SCRATCH& s = fuzz_scratch::set_up("skin-settings-fuzz");
    static DATABASE* model = nullptr;
    if (!model)
    {
        // No skin images are looked up for whatever names the files carry.
        WM_STYLE_SET::cache_ibox_data = 0;
        model = new DATABASE;
        FOLDER::add_custom_path("$FUZZSKIN", s.box_folder);
    }
    if (size > 256 * 1024)
        return 0;
    const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t style_size = nul ? size_t(nul - data) : size;
    const uint8_t* effects = nul ? nul + 1 : data + size;
    const size_t effects_size = size_t(data + size - effects);

    FOLDER title = s.box_folder;
    if (!title.move_down("title", 1) ||
        !fuzz_scratch::write_file(s.box + "/title/title.ss", data, style_size) ||
        !fuzz_scratch::write_file(s.box + "/" + SKIN_EFFECTS_FILE, effects, effects_size))
        return 0;

    // Read as the skin reader reads it: the whole file once, then key by key from memory.
    CONFIG_FILE file("title.ss", 1);
    WM_STYLE_SET set;
    if (set.read_from_config_file(file, nullptr, nullptr, &title))
    {
        CONFIG_FILE copy_file("copy.ss", 1);
        if (!set.write_to_config_file(copy_file, nullptr, nullptr, &title))
            std::abort();
        CONFIG_FILE reread_file("copy.ss", 1);
        WM_STYLE_SET copy;
        if (!copy.read_from_config_file(reread_file, nullptr, nullptr, &title))
        {
            std::fprintf(stderr, "fuzz: a written style set does not read back\n");
            std::abort();
        }
        if (record_of(set) != record_of(copy))
        {
            std::fprintf(stderr, "fuzz: a written style set reads back different\n");
            std::abort();
        }
        title.remove("copy.ss");
    }

    model->read_in_skin("$FUZZSKIN");
    return 0;
}
