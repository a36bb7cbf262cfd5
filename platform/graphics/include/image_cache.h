// IMAGE_CACHE: images shared by folder path, file name and size, reference counted, with
// private ("custom") copies for holders that change pixels, and its own stream form.
#ifndef IMAGE_CACHE_H
#define IMAGE_CACHE_H

#include "colour.h"
#include "data_device.h"
#include "image.h"
#include "llist.h"
#include "velk_types.h"

#include <unordered_map>
#include <vector>

class FOLDER;

// Flags of IMAGE_CACHE::open_image; they may be combined.
enum
{
    IMAGE_CACHE_FAIL_NULL = 1,     // a file that fails leaves no placeholder entry
    IMAGE_CACHE_RELOAD = 2,        // a matching entry is read from its file again
    IMAGE_CACHE_ORIGINAL_SIZE = 4, // an entry at its file's size matches any requested size
    IMAGE_CACHE_LOOKUP_ONLY = 8    // never load: null when nothing cached matches
};

class IMAGE_CACHE : public DATA_DEVICE_CLIENT
{
public:
    enum
    {
        PATH_SIZE = 2048
    };

    class CACHE_ENTRY
    {
    public:
        char* path;                      // owned root-relative folder path text, never null
        char* name;                      // owned copy of the file name, or null
        INT_U32 name_key;                // a short key of the name, for look-ups
        INT_S16 req_width, req_height;   // the size this entry was asked for
        INT_S16 orig_width, orig_height; // the size the file (or the copy source) gave
        IMAGE image;                     // its cache_entry points back at this entry
        INT_S16 refcount;                // references handed out and not yet closed
        INT_U8 custom;                   // a private copy: never matched, never written
        INT_U8 temporary; // freed at its last close: never matched, written or reloaded

        CACHE_ENTRY();
        ~CACHE_ENTRY();
        // Replaces the path with a copy of text, cut to PATH_SIZE - 1 characters.
        void set_path(const char* text);
        CACHE_ENTRY(const CACHE_ENTRY&) = delete;
        CACHE_ENTRY& operator=(const CACHE_ENTRY&) = delete;
    };

    PTRLLIST entries;   // CACHE_ENTRY pointers, owned
    INT_U8 free_unused; // free an entry as soon as its last reference is closed

    explicit IMAGE_CACHE(INT_U8 free_unused_entries = 0);
    ~IMAGE_CACHE() override;
    IMAGE_CACHE(const IMAGE_CACHE&) = delete;
    IMAGE_CACHE& operator=(const IMAGE_CACHE&) = delete;

    // A shared image of the file at width x height (-1: the file's own side); null when it cannot
    // be had. Each non-null result holds one reference, released with do_close(get_entry(image)).
    IMAGE* open_image(const char* path, const char* name, INT_S16 width, INT_S16 height,
                      INT_U8 flags);
    IMAGE* open_image(FOLDER& folder, const char* name, INT_S16 width, INT_S16 height,
                      INT_U8 flags);

    // Whether any entry names the folder `path` (a path text as the entries keep it).
    bool holds_folder(const char* path) const;

    // The image's entry; null for a null image, an empty cache or an image of no entry.
    CACHE_ENTRY* get_entry(IMAGE* image);
    // One more reference; the image, or null when it has no entry.
    IMAGE* duplicate(IMAGE* image);
    // The entry's original size, else the image's own; 0 for null.
    INT_S16 get_image_orig_width(IMAGE* image);
    INT_S16 get_image_orig_height(IMAGE* image);
    // Drops one reference; a null entry is ignored.
    void do_close(CACHE_ENTRY* entry);

    // Turns the caller's reference into a private copy it may change.
    void make_custom(IMAGE*& image);
    // Gives the caller an image of that size: a cached one of the same file at exactly that size,
    // else its own image resized (a private copy first when shared, at its original size or
    // asked for by make_private).
    void resize_image(IMAGE*& image, INT_S16 width, INT_S16 height, INT_U8 make_private);
    // make_custom, then the pixel operation of the same name.
    void replace_colour(IMAGE*& image, COLOUR from, COLOUR to);
    void set_trialpha_colours(IMAGE*& image, COLOUR c1, COLOUR c2, COLOUR c3);
    void recolour(IMAGE*& image, COLOUR colour);
    void make_grey(IMAGE*& image);

    // Reads every entry (or one image's entry) from its file again at its requested size.
    void reload();
    void reload(IMAGE* image);
    // Frees every entry; images handed out become invalid.
    void clear();
    // Frees the unreferenced entries and marks the others temporary.
    void soft_clear();

    // The stream: version 2, the count, then per entry the 2048-byte path, the name, four sizes
    // and the raw image stream. Custom and temporary entries are not written. Reading replaces
    // the pool (soft_clear) and adds the entries with no references.
    bool get_from_data_device(DATA_DEVICE& device) override;
    bool put_to_data_device(DATA_DEVICE& device) override;

private:
    // The entries of each name key in the list's order: a look-up visits only the entries of its
    // name, not every entry of a skin (hundreds). Kept by add_entry, free_entry and clear.
    std::unordered_map<INT_U32, std::vector<CACHE_ENTRY*>> by_name_key;

    CACHE_ENTRY* copy_entry(CACHE_ENTRY* source);
    // Appends the entry to the list.
    void add_entry(CACHE_ENTRY* entry);
    void free_entry(CACHE_ENTRY* entry);
};

#endif
