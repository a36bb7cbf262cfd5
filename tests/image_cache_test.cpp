// Image cache: sharing and reference counts, copies at other sizes, placeholders, lookup-only,
// private copies, resizing held images, clearing, reloading and the stream round trip.
#include <gtest/gtest.h>

#include <string>

#include "data_device.h"
#include "data_file.h"
#include "folder.h"
#include "image.h"
#include "image_cache.h"
#include "test_env.h"

namespace {

class ImageCache : public ::testing::Test
{
protected:
    FOLDER folder;
    std::string dir;
    char path[IMAGE_CACHE::PATH_SIZE] = {0};

    void SetUp() override
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = velk_test::make_scratch_subdir(std::string("cache_") + info->name());
        ASSERT_TRUE(folder.set_from_path_string(dir.c_str()));
        folder.get(path);
        write_png("icon.png", 64, 64, 0xFF2040A0u);
        write_png("wide.png", 40, 20, 0xFF00FF00u);
    }

    void write_png(const char* name, int w, int h, INT_U32 colour)
    {
        IMAGE image;
        image.reset((INT_S16)w, (INT_S16)h);
        image.clear(colour, 1);
        DATA_FILE* file = folder.open_data_file(name, FILE_MODE_WRITE, 0);
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(image.save_png(file), 1);
        FOLDER::close(file);
    }

    void remove_file(const char* name) { ASSERT_TRUE(folder.remove(name)); }
};

} // namespace

TEST_F(ImageCache, SameFileAndSizeIsShared)
{
    IMAGE_CACHE cache;
    IMAGE* a = cache.open_image(path, "icon", -1, -1, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->width, 64);
    IMAGE* b = cache.open_image(path, "icon", 64, 64, 0);
    EXPECT_EQ(a, b);
    IMAGE_CACHE::CACHE_ENTRY* entry = cache.get_entry(a);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->refcount, 2);
    cache.do_close(entry);
    EXPECT_EQ(entry->refcount, 1);
    EXPECT_EQ(cache.entries.count, 1);
    EXPECT_EQ(cache.duplicate(a), a);
    EXPECT_EQ(entry->refcount, 2);
    EXPECT_EQ(cache.get_entry(nullptr), nullptr);
    IMAGE loose;
    EXPECT_EQ(cache.get_entry(&loose), nullptr);
    EXPECT_EQ(cache.duplicate(&loose), nullptr);
    EXPECT_EQ(cache.get_image_orig_width(nullptr), 0);
}

TEST_F(ImageCache, OtherSizesAreCopiedFromTheOriginal)
{
    IMAGE_CACHE cache;
    IMAGE* original = cache.open_image(path, "icon", -1, -1, 0);
    ASSERT_NE(original, nullptr);
    // The file is gone: the 32 x 32 copy can only come from the cached original.
    remove_file("icon.png");
    IMAGE* small = cache.open_image(path, "icon", 32, 32, 0);
    ASSERT_NE(small, nullptr);
    EXPECT_NE(small, original);
    EXPECT_EQ(small->width, 32);
    EXPECT_EQ(small->pixels[5], 0xFF2040A0u);
    EXPECT_EQ(cache.get_image_orig_width(small), 64);
    EXPECT_EQ(cache.get_image_orig_height(small), 64);

    // -1 x -1 answers the most recently added entry of the file.
    EXPECT_EQ(cache.open_image(path, "icon", -1, -1, 0), small);
    // The original-size flag matches the original whatever size is asked.
    EXPECT_EQ(cache.open_image(path, "icon", 10, 10, IMAGE_CACHE_ORIGINAL_SIZE), original);
}

TEST_F(ImageCache, OneSideGivenKeepsTheFilesOtherSide)
{
    IMAGE_CACHE cache;
    IMAGE* image = cache.open_image(path, "wide", 20, -1, 0);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 20);
    EXPECT_EQ(image->height, 20);
    EXPECT_EQ(cache.get_entry(image)->orig_width, 40);
}

TEST_F(ImageCache, MissingFilesAndLookupOnly)
{
    IMAGE_CACHE cache;
    EXPECT_EQ(cache.open_image(path, "icon", -1, -1, IMAGE_CACHE_LOOKUP_ONLY), nullptr);
    EXPECT_EQ(cache.entries.count, 0);

    // The global cache's way: a placeholder answers later opens without the disk.
    EXPECT_EQ(cache.open_image(path, "late", -1, -1, 0), nullptr);
    EXPECT_EQ(cache.entries.count, 1);
    write_png("late.png", 8, 8, 0xFFFFFFFFu);
    EXPECT_EQ(cache.open_image(path, "late", -1, -1, 0), nullptr);
    EXPECT_EQ(cache.entries.count, 1);

    EXPECT_EQ(cache.open_image(path, "none", -1, -1, IMAGE_CACHE_FAIL_NULL), nullptr);
    EXPECT_EQ(cache.entries.count, 1);
    IMAGE_CACHE freeing(1);
    EXPECT_EQ(freeing.open_image(path, "none", -1, -1, 0), nullptr);
    EXPECT_EQ(freeing.entries.count, 0);

    // Reload reads the file that has appeared since.
    IMAGE* late = cache.open_image(path, "late", -1, -1, IMAGE_CACHE_RELOAD);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->width, 8);
}

TEST_F(ImageCache, PrivateCopies)
{
    IMAGE_CACHE cache;
    IMAGE* first = cache.open_image(path, "icon", -1, -1, 0);
    IMAGE* second = cache.open_image(path, "icon", -1, -1, 0);
    ASSERT_EQ(first, second);
    cache.make_grey(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(cache.get_entry(first)->refcount, 1);
    EXPECT_TRUE(cache.get_entry(second)->custom);
    EXPECT_EQ(first->pixels[0], 0xFF2040A0u);
    EXPECT_NE(second->pixels[0], 0xFF2040A0u);
    // Custom entries are never matched.
    EXPECT_EQ(cache.open_image(path, "icon", -1, -1, 0), first);

    // A held-once image resized away from its original size is changed in place.
    IMAGE* held = cache.open_image(path, "wide", 10, 5, 0);
    ASSERT_NE(held, nullptr);
    IMAGE* before = held;
    cache.make_custom(held);
    EXPECT_EQ(held, before);
    EXPECT_TRUE(cache.get_entry(held)->custom);
}

TEST_F(ImageCache, ResizeImageSharesOrCopies)
{
    IMAGE_CACHE cache;
    IMAGE* a = cache.open_image(path, "icon", -1, -1, 0);
    IMAGE* b = cache.open_image(path, "icon", 16, 16, 0);
    ASSERT_NE(b, nullptr);
    IMAGE* held = a;
    cache.duplicate(held);
    // An entry of exactly that size exists: the holder moves to it.
    cache.resize_image(held, 16, 16, 0);
    EXPECT_EQ(held, b);
    EXPECT_EQ(cache.get_entry(b)->refcount, 2);
    EXPECT_EQ(cache.get_entry(a)->refcount, 1);

    // No such entry: the shared original is copied first, then resized.
    IMAGE* other = cache.duplicate(a);
    cache.resize_image(other, 24, 12, 0);
    EXPECT_NE(other, a);
    EXPECT_EQ(other->width, 24);
    EXPECT_EQ(a->width, 64);
    EXPECT_EQ(cache.get_entry(other)->req_width, 24);

    // Negative sizes and unknown images are ignored.
    IMAGE* same = other;
    cache.resize_image(same, -1, 5, 0);
    EXPECT_EQ(same, other);
}

TEST_F(ImageCache, SoftClearKeepsHeldImages)
{
    IMAGE_CACHE cache;
    IMAGE* held = cache.open_image(path, "icon", -1, -1, 0);
    IMAGE* dropped = cache.open_image(path, "wide", -1, -1, 0);
    cache.do_close(cache.get_entry(dropped));
    EXPECT_EQ(cache.entries.count, 2);
    cache.soft_clear();
    EXPECT_EQ(cache.entries.count, 1);
    EXPECT_EQ(held->width, 64);
    EXPECT_TRUE(cache.get_entry(held)->temporary);
    // Temporary entries are not matched; closing the last reference frees it.
    IMAGE* fresh = cache.open_image(path, "icon", -1, -1, 0);
    EXPECT_NE(fresh, held);
    cache.do_close(cache.get_entry(held));
    EXPECT_EQ(cache.entries.count, 1);
    cache.clear();
    EXPECT_EQ(cache.entries.count, 0);
}

TEST_F(ImageCache, StreamRoundTrip)
{
    IMAGE_CACHE cache;
    IMAGE* icon = cache.open_image(path, "icon", -1, -1, 0);
    IMAGE* small = cache.open_image(path, "icon", 16, 8, 0);
    IMAGE* custom = cache.open_image(path, "wide", -1, -1, 0);
    cache.recolour(custom, 0xFFFF0000u);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(icon, nullptr);

    for (bool swap : {false, true})
    {
        MEMORY_DATA_DEVICE device;
        device.swap = swap;
        ASSERT_TRUE(cache.put_to_data_device(device));

        IMAGE_CACHE copy;
        MEMORY_DATA_DEVICE reader(device.get_data(), device.get_length());
        reader.swap = swap;
        ASSERT_TRUE(copy.get_from_data_device(reader));
        // The custom (recoloured) copy is not written, the original it came from is; every
        // entry read has no references.
        ASSERT_EQ(copy.entries.count, 3);
        IMAGE* wide = copy.open_image(path, "wide", -1, -1, IMAGE_CACHE_LOOKUP_ONLY);
        ASSERT_NE(wide, nullptr);
        EXPECT_EQ(wide->pixels[0], 0xFF00FF00u);
        EXPECT_EQ(copy.get_entry(wide)->refcount, 1);
        remove_file("icon.png");
        IMAGE* found = copy.open_image(path, "icon", 16, 8, IMAGE_CACHE_LOOKUP_ONLY);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->width, 16);
        EXPECT_EQ(found->pixels[0], small->pixels[0]);
        EXPECT_EQ(copy.get_entry(found)->refcount, 1);
        EXPECT_EQ(copy.get_entry(found)->orig_width, 64);
        write_png("icon.png", 64, 64, 0xFF2040A0u);

        // Every cut of the stream fails cleanly.
        const std::string bytes(reinterpret_cast<const char*>(device.get_data()),
                                (size_t)device.get_length());
        for (size_t cut :
             {(size_t)1, (size_t)5, (size_t)100, (size_t)2060, bytes.size() / 2, bytes.size() - 1})
        {
            IMAGE_CACHE broken;
            MEMORY_DATA_DEVICE part(reinterpret_cast<const INT_U8*>(bytes.data()), (INT_S32)cut);
            part.swap = swap;
            EXPECT_FALSE(broken.get_from_data_device(part)) << cut;
        }
    }
    // A count of 0 or less is success.
    IMAGE_CACHE empty;
    const INT_U8 none[5] = {2, 0xFF, 0xFF, 0xFF, 0xFF};
    MEMORY_DATA_DEVICE device(none, 5);
    EXPECT_TRUE(empty.get_from_data_device(device));
}
