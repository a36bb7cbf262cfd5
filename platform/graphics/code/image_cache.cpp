// IMAGE_CACHE: shared, reference-counted images by folder path, file name and requested size,
// private copies for holders that change pixels, reloading, clearing and the cache stream.
#include "image_cache.h"

#include <algorithm>
#include <cstring>

#include "folder.h"
#include "image_file_internal.h"

namespace {

// Written first in the stream and checked by get_from_data_device, which refuses a higher number.
// Entries below version 2 hold their folder as a FOLDER record; from 2 on it is a text field of
// PATH_SIZE bytes. A change of layout needs a new number and a branch in the reader.
const INT_U8 CACHE_STREAM_VERSION = 2;
// The least an entry takes in a stream: path, name length, four sizes and an empty raw image.
const INT_S32 CACHE_MIN_ENTRY_BYTES = IMAGE_CACHE::PATH_SIZE + 4 + 8 + 15;

// The node holds the address of the entry, not the entry itself. memcpy takes the address out
// without asking anything of the alignment of node->data.
IMAGE_CACHE::CACHE_ENTRY* entry_of(const LISTNODE* node)
{
    void* pointer = nullptr;
    memcpy(&pointer, node->data, sizeof pointer);
    return static_cast<IMAGE_CACHE::CACHE_ENTRY*>(pointer);
}

// The caller owns the copy and must release it with delete[], as the entry's destructor does. Null
// stays null, so an entry without a name remains one.
char* copy_name(const char* name)
{
    if (name == nullptr)
        return nullptr;
    const size_t length = strlen(name);
    char* copy = new char[length + 1];
    memcpy(copy, name, length + 1);
    return copy;
}

// A short key of a file name (FNV-1a), kept with each entry: a skin's images share one long folder
// path and names that differ only at their ends, so a look-up through the whole cache compares
// one number an entry and the texts only of the entry that matches.
INT_U32 name_key(const char* name)
{
    // Null and "" both give the start value 2166136261, in line with same_file, which treats them
    // as equal. "a" gives (2166136261 ^ 97) * 16777619, cut to 32 bits: 0xE40C292C. The cast to
    // INT_U8 keeps characters above 127 from being sign-extended, which would make the key depend
    // on the signedness of char.
    INT_U32 key = 2166136261u;
    for (const char* c = name ? name : ""; *c; ++c)
        key = (key ^ (INT_U8)*c) * 16777619u;
    return key;
}

// The key is compared first because it is cheapest, but equal keys do not prove equal names, so
// both texts are still compared. The match is exact, including case. path and name must not be
// null; the entry's own name may be.
bool same_file(const IMAGE_CACHE::CACHE_ENTRY* entry, const char* path, const char* name,
               INT_U32 key)
{
    return entry->name_key == key && strcmp(entry->name ? entry->name : "", name) == 0 &&
           strcmp(entry->path, path) == 0;
}

bool at_original_size(const IMAGE_CACHE::CACHE_ENTRY* entry)
{
    return (entry->req_width == entry->orig_width && entry->req_height == entry->orig_height) ||
           (entry->req_width == -1 && entry->req_height == -1);
}

// Both sides -1 load the image at the file's own size. The tests run in order and stop at the
// first failure, so a path without a known root never reaches the folder or the disk.
bool load_entry_file(IMAGE_CACHE::CACHE_ENTRY* entry, INT_S16 width, INT_S16 height)
{
    FOLDER folder;
    return FOLDER::has_known_root(entry->path) && folder.set(entry->path) &&
           entry->name != nullptr && entry->image.load(folder, entry->name, width, height);
}

bool read_sizes(DATA_DEVICE& device, INT_S16* sizes, int count)
{
    for (int i = 0; i < count; i++)
    {
        if (!image_file::read_exact(device, &sizes[i], 2))
            return false;
        device.swap_bytes_if_needed(&sizes[i], 2);
    }
    return true;
}

} // namespace

// path starts as an allocated empty string, so same_file and holds_folder can compare it without a
// null test. refcount starts at 0: whoever creates an entry for a holder has to set it to 1, while
// entries read from a stream stay at 0 until they are opened.
IMAGE_CACHE::CACHE_ENTRY::CACHE_ENTRY()
    : path(new char[1]()), name(nullptr), name_key(0), req_width(-1), req_height(-1),
      orig_width(-1), orig_height(-1), refcount(0), custom(0), temporary(0)
{
    image.cache_entry = this;
}

IMAGE_CACHE::CACHE_ENTRY::~CACHE_ENTRY()
{
    delete[] path;
    delete[] name;
}

// Text beyond PATH_SIZE - 1 characters is cut off, and null gives an empty path. The old path is
// released only after the copy is made, so text may point into the entry's own path.
void IMAGE_CACHE::CACHE_ENTRY::set_path(const char* text)
{
    // As long as the path is, not the stream's fixed field: a skin has hundreds of entries.
    const size_t length = strnlen(text ? text : "", PATH_SIZE - 1);
    char* copy = new char[length + 1];
    memcpy(copy, text ? text : "", length);
    copy[length] = 0;
    delete[] path;
    path = copy;
}

IMAGE_CACHE::IMAGE_CACHE(INT_U8 free_unused_entries) : free_unused(free_unused_entries) {}

IMAGE_CACHE::~IMAGE_CACHE()
{
    clear();
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

IMAGE* IMAGE_CACHE::open_image(const char* path, const char* name, INT_S16 width, INT_S16 height,
                               INT_U8 flags)
{
    if (name == nullptr)
        return nullptr;
    if (path == nullptr)
        path = "";
    // set_path would shorten such a path, and the stored entry would then never equal the path
    // asked for. Refusing it keeps every path whole and within the stream's field.
    if (strlen(path) >= PATH_SIZE)
        return nullptr;

    CACHE_ENTRY* match = nullptr;
    CACHE_ENTRY* source = nullptr;
    const INT_U32 key = name_key(name);
    // The entries of the name's key, from the newest (the list's order backwards).
    const auto bucket = by_name_key.find(key);
    const size_t candidates = bucket == by_name_key.end() ? 0 : bucket->second.size();
    for (size_t i = candidates; i-- > 0;)
    {
        CACHE_ENTRY* entry = bucket->second[i];
        // Temporary entries are on their way out after soft_clear, and custom ones may hold
        // changed pixels, so neither is shared with a new caller.
        if (entry->temporary || entry->custom || !same_file(entry, path, name, key))
            continue;
        // A side of -1 accepts any size on that side: a request for 32 by -1 takes an entry of 32
        // by 48. The newest entry that fits wins.
        if ((width == entry->req_width || width == -1) &&
            (height == entry->req_height || height == -1))
        {
            match = entry;
            if (flags & IMAGE_CACHE_RELOAD)
            {
                if (!load_entry_file(entry, width, height))
                    entry->image.reset(0, 0);
                entry->image.cache_entry = entry;
            }
            break;
        }
        if (at_original_size(entry))
        {
            if (flags & IMAGE_CACHE_ORIGINAL_SIZE)
            {
                match = entry;
                break;
            }
            // Not the size asked for, but usable to make it without the disk. The search goes on,
            // as an older entry may still match exactly.
            source = entry;
        }
    }
    if (match != nullptr)
    {
        // An entry without pixels marks a file that could not be loaded. Its refcount is left
        // alone because the caller gets no image to close.
        if (match->image.width <= 0)
            return nullptr;
        match->refcount++;
        return &match->image;
    }
    if (flags & IMAGE_CACHE_LOOKUP_ONLY)
        return nullptr;

    CACHE_ENTRY* entry = new CACHE_ENTRY;
    entry->set_path(path);
    entry->name = copy_name(name);
    entry->name_key = key;
    entry->req_width = entry->orig_width = width;
    entry->req_height = entry->orig_height = height;
    entry->refcount = 1;
    bool ok;
    if (source != nullptr)
    {
        // Scales a copy of the image already in memory. With a source of 100 by 80 and a request
        // for 50 by 40, the new entry records 100 by 80 as its original size and its copy is
        // resized to 50 by 40; the source keeps its pixels.
        entry->image = source->image;
        entry->orig_width = source->req_width;
        entry->orig_height = source->req_height;
        const bool differs = (width != -1 && width != entry->image.width) ||
                             (height != -1 && height != entry->image.height);
        if (!(width == -1 && height == -1) && differs)
            entry->image.resize(width, height, IMAGE::use_quick_resize ? 0 : 1);
        ok = true;
    }
    else
    {
        // The first load is at the file's size, to learn the original dimensions; a second follows
        // only if the size wanted differs. For a 100 by 80 file asked for as 50 by -1, orig
        // becomes 100 by 80, req becomes 50 by 80, and the file is loaded again at 50 by 80.
        ok = load_entry_file(entry, -1, -1);
        if (ok)
        {
            entry->orig_width = entry->image.width;
            entry->orig_height = entry->image.height;
            // A -1 side takes the file's side; the other stays as asked.
            if ((flags & IMAGE_CACHE_ORIGINAL_SIZE) || width == -1)
                entry->req_width = entry->orig_width;
            if ((flags & IMAGE_CACHE_ORIGINAL_SIZE) || height == -1)
                entry->req_height = entry->orig_height;
            if (!(width == -1 && height == -1) &&
                (entry->req_width != entry->orig_width || entry->req_height != entry->orig_height))
                ok = load_entry_file(entry, entry->req_width, entry->req_height);
        }
    }
    if (!ok)
    {
        // With free_unused or IMAGE_CACHE_FAIL_NULL no trace of the failure is kept, so the next
        // open tries the disk again. The entry is not in the list yet and can simply be deleted.
        if (free_unused || (flags & IMAGE_CACHE_FAIL_NULL))
        {
            delete entry;
            return nullptr;
        }
        // A placeholder: later opens of this file and size answer null without the disk.
        entry->image.reset(0, 0);
    }
    // get_entry depends on this pointer leading back to the entry that contains the image, so it
    // is set again after each step that replaces the image.
    entry->image.cache_entry = entry;
    add_entry(entry);
    if (entry->image.width > 0)
        return &entry->image;
    // Nobody holds a placeholder, so its count goes back to 0 and soft_clear can free it.
    entry->refcount = 0;
    return nullptr;
}

IMAGE* IMAGE_CACHE::open_image(FOLDER& folder, const char* name, INT_S16 width, INT_S16 height,
                               INT_U8 flags)
{
    char path[PATH_SIZE] = {0};
    folder.get(path);
    path[PATH_SIZE - 1] = 0;
    return open_image(path, name, width, height, flags);
}

// Walks the whole list and compares the path text exactly. Placeholders, custom and temporary
// entries count as well.
bool IMAGE_CACHE::holds_folder(const char* path) const
{
    if (path == nullptr)
        return false;
    for (LISTNODE* node = entries.first; node != nullptr; node = node->next)
        if (strcmp(entry_of(node)->path, path) == 0)
            return true;
    return false;
}

// Finds the entry through the image's back pointer instead of a search. The address test rejects
// an image that carries the pointer but is not the one inside the entry, such as a copy. Callers
// take null to mean that the image is not managed by the cache.
IMAGE_CACHE::CACHE_ENTRY* IMAGE_CACHE::get_entry(IMAGE* image)
{
    if (image == nullptr || entries.count == 0 || image->cache_entry == nullptr)
        return nullptr;
    CACHE_ENTRY* entry = static_cast<CACHE_ENTRY*>(image->cache_entry);
    return &entry->image == image ? entry : nullptr;
}

// Returns the same image with one more holder, not a copy of its pixels, so each successful call
// needs its own close. An image outside the cache gives null.
IMAGE* IMAGE_CACHE::duplicate(IMAGE* image)
{
    CACHE_ENTRY* entry = get_entry(image);
    if (entry == nullptr)
        return nullptr;
    entry->refcount++;
    return image;
}

INT_S16 IMAGE_CACHE::get_image_orig_width(IMAGE* image)
{
    if (image == nullptr)
        return 0;
    CACHE_ENTRY* entry = get_entry(image);
    return entry ? entry->orig_width : image->width;
}

INT_S16 IMAGE_CACHE::get_image_orig_height(IMAGE* image)
{
    if (image == nullptr)
        return 0;
    CACHE_ENTRY* entry = get_entry(image);
    return entry ? entry->orig_height : image->height;
}

// A close at count 0 is ignored, so the count cannot go negative. At the last close the entry
// stays for later opens unless free_unused is set or soft_clear has marked it temporary. The entry
// may be gone on return, so callers must not touch it afterwards.
void IMAGE_CACHE::do_close(CACHE_ENTRY* entry)
{
    if (entry == nullptr || entry->refcount <= 0)
        return;
    entry->refcount--;
    if (entry->refcount == 0 && (free_unused || entry->temporary))
        free_entry(entry);
}

// ---------------------------------------------------------------------------------------------
// Private copies and resizing

IMAGE_CACHE::CACHE_ENTRY* IMAGE_CACHE::copy_entry(CACHE_ENTRY* source)
{
    CACHE_ENTRY* entry = new CACHE_ENTRY;
    entry->set_path(source->path);
    entry->name = copy_name(source->name);
    entry->name_key = source->name_key;
    entry->req_width = source->req_width;
    entry->req_height = source->req_height;
    entry->orig_width = source->orig_width;
    entry->orig_height = source->orig_height;
    entry->custom = source->custom;
    entry->temporary = source->temporary;
    entry->refcount = 1;
    entry->image = source->image;
    entry->image.cache_entry = entry;
    add_entry(entry);
    return entry;
}

void IMAGE_CACHE::add_entry(CACHE_ENTRY* entry)
{
    entries.cursor = nullptr;
    // The index takes the entry only when the list has accepted it, so by_name_key never points to
    // an entry that the list does not own. name_key must be final by now, because free_entry looks
    // in the bucket of that key.
    if (entries.add_node(entry))
        by_name_key[entry->name_key].push_back(entry);
}

void IMAGE_CACHE::free_entry(CACHE_ENTRY* entry)
{
    // An entry of another cache handed in by mistake stays with its own list.
    if (!entries.remove_node(entry))
        return;
    const auto bucket = by_name_key.find(entry->name_key);
    if (bucket != by_name_key.end())
    {
        std::vector<CACHE_ENTRY*>& named = bucket->second;
        const auto found = std::find(named.begin(), named.end(), entry);
        if (found != named.end())
            named.erase(found);
        // Empty buckets are dropped so that the index does not grow with each name ever opened.
        if (named.empty())
            by_name_key.erase(bucket);
    }
    delete entry;
}

void IMAGE_CACHE::make_custom(IMAGE*& image)
{
    CACHE_ENTRY* entry = get_entry(image);
    if (entry == nullptr)
        return;
    // A shared image must not change under its other holders, and one at original size is left
    // unchanged as a possible source for other sizes. Only a sole holder of a resized image
    // changes it in place. The copy comes before do_close, which may free the entry, and image
    // then points to the copy, so other pointers the caller kept are not updated.
    if (entry->refcount > 1 || at_original_size(entry))
    {
        CACHE_ENTRY* copy = copy_entry(entry);
        do_close(entry);
        entry = copy;
        image = &copy->image;
    }
    entry->custom = 1;
}

void IMAGE_CACHE::resize_image(IMAGE*& image, INT_S16 width, INT_S16 height, INT_U8 make_private)
{
    if (width < 0 || height < 0)
        return;
    CACHE_ENTRY* entry = get_entry(image);
    if (entry == nullptr || (width == entry->req_width && height == entry->req_height))
        return;
    // A shared entry that already has the wanted size is reused before any pixels are scaled.
    // Custom entries skip this search, since switching to the file's image would lose their
    // changes.
    if (!entry->custom)
    {
        for (LISTNODE* node = entries.first; node != nullptr; node = node->next)
        {
            CACHE_ENTRY* other = entry_of(node);
            if (other == entry || other->custom || other->temporary || other->req_width != width ||
                other->req_height != height || other->image.width <= 0 ||
                !same_file(other, entry->path, entry->name ? entry->name : "", entry->name_key))
                continue;
            // The holder moves over: the other entry gains a reference, the old one loses it and
            // may be freed, and image is pointed at the new one.
            other->refcount++;
            do_close(entry);
            image = &other->image;
            return;
        }
    }
    if (entry->refcount > 1 || make_private || at_original_size(entry))
    {
        CACHE_ENTRY* copy = copy_entry(entry);
        do_close(entry);
        entry = copy;
        image = &copy->image;
    }
    image->resize(width, height, IMAGE::use_quick_resize ? 0 : 1);
    // Recording the new size lets later opens find the entry under it and makes reload load the
    // file at that size. orig_width and orig_height keep the file's size.
    entry->req_width = width;
    entry->req_height = height;
}

void IMAGE_CACHE::replace_colour(IMAGE*& image, COLOUR from, COLOUR to)
{
    // An image the cache does not manage passes through make_custom unchanged and is recoloured in
    // place, and null is left alone. The three methods below work in the same way.
    make_custom(image);
    if (image != nullptr)
        image->replace_colour(from, to, 0);
}

void IMAGE_CACHE::set_trialpha_colours(IMAGE*& image, COLOUR c1, COLOUR c2, COLOUR c3)
{
    make_custom(image);
    if (image != nullptr)
        image->set_trialpha_colours(c1, c2, c3, 0);
}

void IMAGE_CACHE::recolour(IMAGE*& image, COLOUR colour)
{
    make_custom(image);
    if (image != nullptr)
        image->recolour(colour);
}

void IMAGE_CACHE::make_grey(IMAGE*& image)
{
    make_custom(image);
    if (image != nullptr)
        image->make_grey();
}

// ---------------------------------------------------------------------------------------------
// Reloading and clearing

void IMAGE_CACHE::reload()
{
    // Pixels are replaced inside the existing entries, so the image pointers that holders have
    // stay valid and show the new content. Entries retired by soft_clear keep what they have.
    for (LISTNODE* node = entries.last; node != nullptr; node = node->prev)
    {
        CACHE_ENTRY* entry = entry_of(node);
        if (entry->temporary)
            continue;
        load_entry_file(entry, entry->req_width, entry->req_height);
        entry->image.cache_entry = entry;
    }
}

void IMAGE_CACHE::reload(IMAGE* image)
{
    CACHE_ENTRY* entry = get_entry(image);
    if (entry == nullptr || entry->temporary)
        return;
    load_entry_file(entry, entry->req_width, entry->req_height);
    entry->image.cache_entry = entry;
}

// Deletes entries even while they have holders, so no image pointer obtained from this cache may
// be used afterwards. soft_clear is the variant that respects holders. The nodes are read while
// the entries are deleted, so the list is emptied only after the loop.
void IMAGE_CACHE::clear()
{
    for (LISTNODE* node = entries.first; node != nullptr; node = node->next)
        delete entry_of(node);
    entries.clear();
    by_name_key.clear();
}

void IMAGE_CACHE::soft_clear()
{
    LISTNODE* node = entries.first;
    while (node != nullptr)
    {
        // Taken before free_entry removes the current node from the list.
        LISTNODE* next = node->next;
        CACHE_ENTRY* entry = entry_of(node);
        if (entry->refcount <= 0)
            free_entry(entry);
        else
            entry->temporary = 1;
        node = next;
    }
}

// ---------------------------------------------------------------------------------------------
// The stream

bool IMAGE_CACHE::put_to_data_device(DATA_DEVICE& device)
{
    // The reader relies on this count, so its condition must stay the same as the one that skips
    // entries in the writing loop.
    INT_S32 count = 0;
    for (LISTNODE* node = entries.first; node != nullptr; node = node->next)
        if (!entry_of(node)->custom && !entry_of(node)->temporary)
            count++;
    if (!(device << CACHE_STREAM_VERSION) || !(device << count))
        return false;
    for (LISTNODE* node = entries.first; node != nullptr; node = node->next)
    {
        CACHE_ENTRY* entry = entry_of(node);
        if (entry->custom || entry->temporary)
            continue;
        // The field has a fixed length, so the path is padded with zeros from a cleared buffer.
        char path[PATH_SIZE] = {0};
        memcpy(path, entry->path, strnlen(entry->path, PATH_SIZE - 1));
        const INT_S32 name_length = entry->name ? (INT_S32)strlen(entry->name) : 0;
        if (!image_file::write_exact(device, path, PATH_SIZE) || !(device << name_length))
            return false;
        if (name_length > 0 && !image_file::write_exact(device, entry->name, name_length))
            return false;
        if (!(device << entry->req_width) || !(device << entry->req_height) ||
            !(device << entry->orig_width) || !(device << entry->orig_height))
            return false;
        if (!entry->image.put_to_data_device(device))
            return false;
    }
    return true;
}

bool IMAGE_CACHE::get_from_data_device(DATA_DEVICE& device)
{
    // Comes before any reading, so the old content is retired even when the stream turns out to be
    // unusable. Images still held survive as temporary entries.
    soft_clear();
    INT_U8 version = 0;
    INT_S32 count = 0;
    if (!image_file::read_exact(device, &version, 1) || !image_file::read_exact(device, &count, 4))
        return false;
    device.swap_bytes_if_needed(&count, 4);
    if (version > CACHE_STREAM_VERSION)
        return false;
    if (count <= 0)
        return true;
    const INT_S32 remaining = device.get_remaining();
    // Refuses a count that the remaining bytes cannot hold, before anything is allocated for it.
    // The product is taken in 64 bits because a large count would overflow 32. A negative
    // remaining skips the test.
    if (remaining >= 0 && (INT_S64)count * CACHE_MIN_ENTRY_BYTES > remaining)
    {
        device.failed = true;
        return false;
    }
    for (INT_S32 i = 0; i < count; i++)
    {
        CACHE_ENTRY* entry = new CACHE_ENTRY;
        bool ok;
        char path[PATH_SIZE] = {0};
        if (version >= 2)
            ok = image_file::read_exact(device, path, PATH_SIZE);
        else
        {
            FOLDER folder;
            ok = folder.get_from_data_device(device);
            if (ok)
                folder.get(path);
        }
        path[PATH_SIZE - 1] = 0;
        entry->set_path(path);
        INT_S32 name_length = 0;
        if (ok)
            ok = device.read_record_length(name_length);
        if (ok && name_length > 0)
        {
            entry->name = new char[(size_t)name_length + 1];
            ok = image_file::read_exact(device, entry->name, name_length);
            // Ended even after a failed read, because name_key below walks the text up to its
            // zero.
            entry->name[name_length] = 0;
        }
        entry->name_key = name_key(entry->name);
        INT_S16 sizes[4];
        if (ok)
            ok = read_sizes(device, sizes, 4);
        if (ok)
            ok = entry->image.get_from_data_device(device);
        // Only the entry being read is dropped. Those added before it stay in the cache.
        if (!ok)
        {
            delete entry;
            return false;
        }
        entry->req_width = sizes[0];
        entry->req_height = sizes[1];
        entry->orig_width = sizes[2];
        entry->orig_height = sizes[3];
        entry->image.cache_entry = entry;
        add_entry(entry);
    }
    return true;
}
