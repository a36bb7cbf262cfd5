// The image cache stream reader on arbitrary bytes: entries read before a failure stay usable,
// the cache writes itself out again and opens its entries by lookup only.
#include <cstddef>
#include <cstdint>

#include "data_device.h"
#include "image_cache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0x7FFFFFFF)
        return 0;
    MEMORY_DATA_DEVICE device(data, (INT_S32)size);
    IMAGE_CACHE cache;
    cache.get_from_data_device(device);
    MEMORY_DATA_DEVICE out;
    cache.put_to_data_device(out);
    for (LISTNODE* node = cache.entries.first; node != nullptr; node = node->next)
    {
        IMAGE_CACHE::CACHE_ENTRY* entry = nullptr;
        __builtin_memcpy(&entry, node->data, sizeof entry);
        IMAGE* image =
            cache.open_image(entry->path, entry->name ? entry->name : "", entry->req_width,
                             entry->req_height, IMAGE_CACHE_LOOKUP_ONLY);
        if (image != nullptr)
            cache.do_close(cache.get_entry(image));
    }
    // A second read replaces the pool.
    MEMORY_DATA_DEVICE again(out.get_data(), out.get_length());
    cache.get_from_data_device(again);
    return 0;
}
