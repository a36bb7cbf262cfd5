// Reads the fuzzer's bytes as "database.bin" (a byte-order byte, then the installer database
// record) into the installer's data model; a record that reads must write and read again the same
// way. Nothing may crash, hang or allocate beyond what the bytes can fill. HOME, the XDG folders
// and TMPDIR point into a scratch folder, so the per-user data folders the record's style sets
// may take skin images from are the scratch's own; a style set naming a folder outside the data
// folders must hold no images.

#include "database.h"

#include <cstddef>
#include <cstdint>

#include "fuzz_scratch.h"
#include "image_box.h"
#include "image_cache.h"
#include "wm_style_set.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_scratch::set_up("database-fuzz");
    static DATABASE* model = new DATABASE;
    static DATABASE* again = new DATABASE;

    if (size < 1 || size > 0x7FFFFFFF)
        return 0;
    MEMORY_DATA_DEVICE input(data + 1, INT_S32(size - 1));
    input.swap = data[0] != 0;
    if (!model->get_from_data_device(input))
        return 0;
    model->get_prev_state();
    for (WM_STYLE_SET* style : {&model->check_box_style, &model->option_box_style,
                                &model->title_style, &model->text_style, &model->scrollbar_style})
        if (!style->images_in_data_folders() && !wm_image_cache().holds_folder(style->image_path))
            for (IMAGE_BOX* box : style->runtime_image_cache)
                if (box != nullptr || !style->images_refused)
                    __builtin_trap();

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
