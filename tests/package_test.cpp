// Packages: the byte layout, round trips, replacing and the free list, preloading, packed data and
// text files, and damaged packages that must fail cleanly.
#include "package.h"

#include "scratch_folder.h"
#include "test_env.h"
#include "velk_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Makes repeatable bytes: the same size and seed give the same string, so a test can rebuild the
// expected contents instead of keeping them. A shorter pattern is a prefix of a longer one with
// the same seed.
std::string pattern(size_t size, unsigned seed)
{
    std::string bytes(size, '\0');
    // Unsigned arithmetic wraps without harm. Seed 0 starts from state 1, and the multiplier
    // spreads neighbouring seeds far apart.
    unsigned state = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i)
    {
        state = state * 1103515245u + 12345u;
        // Bits 16 to 23 are taken because the low bits of such a generator repeat after very few
        // steps.
        bytes[i] = char(state >> 16);
    }
    return bytes;
}

// Builds the four bytes by shifting, so the result does not depend on the host's byte order:
// le32(26) is 1A 00 00 00.
std::string le32(INT_U32 value)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[size_t(i)] = char((value >> (8 * i)) & 0xFF);
    return bytes;
}

// The inverse of le32, taking the highest byte first. The offset counts from the start of the
// string, and four bytes must exist from there on.
INT_U32 get_le32(const std::string& bytes, size_t offset)
{
    INT_U32 value = 0;
    // Without the cast to an unsigned byte, a char such as 0xFF would be sign-extended and set the
    // upper bits of the value.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | INT_U8(bytes[offset + size_t(i)]);
    return value;
}

// File offset of a data position: the byte-order byte comes first.
size_t at(INT_U32 data_pos)
{
    // Positions stored inside a package do not count the byte-order byte, so the folder at
    // position 26 begins at index 27 of the file.
    return size_t(data_pos) + 1;
}

using Scratch = velk_test::SCRATCH_FOLDER;

// The bytes of an empty package with the given block size.
std::string empty_package(INT_U32 block_size)
{
    // Byte-order byte, magic, version and four words make 27 bytes, which puts the folder record
    // at data position 26. That record takes 4 + 4 + 5 * 4 = 28 bytes, giving 55 in total.
    std::string bytes(1, '\0');
    // The length is passed because the magic ends in a null, which would otherwise be cut off.
    bytes += std::string("VELKPKG\0", 8);
    bytes += std::string("\x01\x00", 2);
    // After the block size come the folder's position and then the head and tail of the free list,
    // both 0 while no block is free.
    bytes += le32(block_size) + le32(26) + le32(0) + le32(0);
    // The first two words after "root" are the positions of the first and last file record; the
    // other three stay 0.
    bytes += le32(4) + "root" + le32(0) + le32(0) + le32(0) + le32(0) + le32(0);
    return bytes;
}

// Collects what the progress callback reports. The starting value of -1 tells "never called" from
// a report of 0.
struct Progress
{
    int calls = 0;
    INT_S32 last_done = -1;
    INT_S32 total = -1;
    // Static, so that it fits a plain function pointer; the object arrives through user and must
    // outlive the pack or extract call.
    static void record(PACKAGE*, INT_S32 done, INT_S32 total, void* user)
    {
        Progress* self = static_cast<Progress*>(user);
        ++self->calls;
        self->last_done = done;
        self->total = total;
    }
};

} // namespace

// Pins the layout on disk. A record is the name's length, the name, first block, last block, next
// record and file length. A block is the link to the next one, block-size bytes of data and a
// count of the bytes in use.
TEST(PackageFormat, EmptyPackageIs55BytesAndOneFileOfBlockSizePlusOne)
{
    Scratch s("layout");
    {
        PACKAGE package(s.folder, "p.pkg", 1, 1024, 0, 0);
        ASSERT_NE(package.file, nullptr);
        EXPECT_EQ(current_error_code, 0);
    }
    // The package is read back after its object is gone, since changes may still sit in memory
    // while it is open.
    EXPECT_EQ(s.get("p.pkg"), empty_package(1024));

    std::string contents = pattern(1025, 1);
    s.put("a.bin", contents);
    {
        // An existing package keeps the block size stored in it; the -1 passed here must have no
        // effect.
        PACKAGE package(s.folder, "p.pkg", 0, -1, 0, 0);
        ASSERT_NE(package.file, nullptr);
        EXPECT_EQ(package.block_size, 1024u);
        ASSERT_TRUE(package.pack_file(s.folder, "a.bin", nullptr, 0, nullptr, nullptr));
    }
    std::string bytes = s.get("p.pkg");
    // 55 bytes, the record "a.bin" (4 + 5 + 16) and two blocks of 1032 bytes.
    ASSERT_EQ(bytes.size(), 55u + 25u + 2u * 1032u);
    // The first record goes where the empty package ended, at 54. The blocks follow it, at 79 and
    // at 79 + 4 + 1024 + 4 = 1111.
    const INT_U32 record = 54, first = 54 + 25, second = first + 1032;
    EXPECT_EQ(get_le32(bytes, at(14)), 26u);
    EXPECT_EQ(get_le32(bytes, at(26 + 8)), record);  // first_file_pos
    EXPECT_EQ(get_le32(bytes, at(26 + 12)), record); // last_file_pos
    EXPECT_EQ(bytes.substr(at(record), 9), le32(5) + "a.bin");
    EXPECT_EQ(get_le32(bytes, at(record + 9)), first);
    EXPECT_EQ(get_le32(bytes, at(record + 13)), second);
    // This word links to the next record, and 0 marks the end of the list.
    EXPECT_EQ(get_le32(bytes, at(record + 17)), 0u);
    EXPECT_EQ(get_le32(bytes, at(record + 21)), 1025u);
    EXPECT_EQ(get_le32(bytes, at(first)), second);
    EXPECT_EQ(bytes.substr(at(first) + 4, 1024), contents.substr(0, 1024));
    // The count of used bytes stands behind the data, so it lies at 4 + 1024 from the start of the
    // block.
    EXPECT_EQ(get_le32(bytes, at(first) + 4 + 1024), 1024u);
    EXPECT_EQ(get_le32(bytes, at(second)), 0u);
    EXPECT_EQ(bytes[at(second) + 4], contents[1024]);
    // The unused part of the last block is filled with zeros, so packages with the same contents
    // have the same bytes.
    EXPECT_EQ(bytes.substr(at(second) + 5, 1023), std::string(1023, '\0'));
    EXPECT_EQ(get_le32(bytes, at(second) + 4 + 1024), 1u);
}

// The expected bytes are written out literally here, so a mistake in the helpers above cannot hide
// one in the library. Codes and message texts are pinned as literals for the same reason.
TEST(PackageFormat, EmptyPackageBytesAndOpeningErrors)
{
    Scratch s("exact");
    {
        PACKAGE package(s.folder, "p.pkg", 1, 0x1000, 0, 0);
        ASSERT_NE(package.file, nullptr);
    }
    // The byte-order byte, the magic, version 1, block size 4096, the folder at 26 and no free
    // blocks; the folder "root" with no files and three reserved words.
    const std::string empty("\x00"
                            "VELKPKG\x00"
                            "\x01\x00"
                            "\x00\x10\x00\x00"
                            "\x1A\x00\x00\x00"
                            "\x00\x00\x00\x00"
                            "\x00\x00\x00\x00"
                            "\x04\x00\x00\x00"
                            "root"
                            "\x00\x00\x00\x00"
                            "\x00\x00\x00\x00"
                            "\x00\x00\x00\x00"
                            "\x00\x00\x00\x00"
                            "\x00\x00\x00\x00",
                            55);
    EXPECT_EQ(s.get("p.pkg"), empty);

    std::string foreign = empty;
    // Index 0 is the byte-order byte, so index 2 is the second letter of the magic.
    foreign[2] = 'W';
    s.put("foreign.pkg", foreign);
    const struct
    {
        const char* package;
        const char* extract; // null: only open
        INT_U16 code;
        const char* text;
    } cases[] = {
        {"foreign.pkg", nullptr, 4105, "Error: foreign.pkg does not appear to be a package file."},
        {"none.pkg", nullptr, 4108, "Error: Can not open file none.pkg as it was not found."},
        {"p.pkg", "missing.txt", 4112, "Error: File missing.txt not found in package."},
    };
    for (const auto& c : cases)
    {
        // Clears the code and text, so that what is checked below comes from this case.
        set_error_code(0, nullptr);
        PACKAGE package(s.folder, c.package, 0, 0, 0, 1);
        if (c.extract)
        {
            // In the extraction case the package itself must open; the error has to come from the
            // lookup of the packed name.
            ASSERT_NE(package.file, nullptr) << c.package;
            EXPECT_FALSE(package.extract_file(s.folder, "out.txt", c.extract, nullptr, nullptr));
        }
        else
            EXPECT_EQ(package.file, nullptr) << c.package;
        EXPECT_EQ(current_error_code, c.code) << c.package;
        EXPECT_STREQ(get_error_text(), c.text) << c.package;
    }
}

TEST(PackageFormat, MagicAndVersionChecks)
{
    Scratch s("magic");
    // Offsets are file offsets here: 1 to 8 hold the magic and 9 to 10 the version. The magic's
    // closing null may differ, while a changed letter is refused. The version compares as a signed
    // number and is refused when above 1, so FF FF, which is -1, still opens.
    struct Case
    {
        const char* what;
        size_t offset;
        std::string bytes;
        INT_U16 code; // 0: opens
    } cases[] = {
        {"eighth magic byte", 8, "X", 0},
        {"magic letter", 1, "W", SOFT_ERROR_NOT_A_PACKAGE},
        {"version 2", 9, std::string("\x02\x00", 2), SOFT_ERROR_PACKAGE_VERSION},
        {"version 0", 9, std::string("\x00\x00", 2), 0},
        {"version -1", 9, std::string("\xFF\xFF", 2), 0},
    };
    for (const Case& c : cases)
    {
        std::string bytes = empty_package(64);
        // The replacement has the same length as what it covers, so the bytes behind it keep their
        // positions.
        bytes.replace(c.offset, c.bytes.size(), c.bytes);
        s.put("p.pkg", bytes);
        PACKAGE package(s.folder, "p.pkg", 0, 0, 0, 1);
        EXPECT_EQ(package.file != nullptr, c.code == 0) << c.what;
        EXPECT_EQ(current_error_code, c.code) << c.what;
    }
}

TEST(PackageFormat, OtherByteOrderReadsSwappedWords)
{
    // Built by hand in big-endian order with the byte-order byte 1.
    auto be32 = [](INT_U32 v) {
        // Reversing the little-endian bytes gives big-endian ones: 26 becomes 00 00 00 1A.
        std::string b = le32(v);
        return std::string(b.rbegin(), b.rend());
    };
    // Numbers are swapped but text is not: the magic, the names and the file's bytes stay in
    // reading order.
    std::string bytes(1, '\x01');
    bytes += std::string("VELKPKG\0", 8) + std::string("\x00\x01", 2);
    // With a block size of 8, the ten bytes need two blocks of 4 + 8 + 4 = 16 bytes, at 75 and 91.
    bytes += be32(8) + be32(26) + be32(0) + be32(0);
    bytes += be32(4) + "root" + be32(54) + be32(54) + be32(0) + be32(0) + be32(0);
    bytes += be32(1) + "t" + be32(75) + be32(91) + be32(0) + be32(10); // record at 54, 21 bytes
    bytes += be32(91) + "01234567" + be32(8);                          // block at 75
    bytes += be32(0) + "89" + std::string(6, '\0') + be32(2);          // block at 91
    Scratch s("swapped");
    s.put("p.pkg", bytes);
    PACKAGE package(s.folder, "p.pkg", 0, 0, 0, 1);
    ASSERT_NE(package.file, nullptr);
    EXPECT_EQ(package.block_size, 8u);
    ASSERT_TRUE(package.extract_file(s.folder, "t.txt", "t", nullptr, nullptr));
    // Eight bytes come from the first block and two from the second; the six padding bytes must
    // not appear.
    EXPECT_EQ(s.get("t.txt"), "0123456789");
}

// Packs forty files, then extracts them with and without preloading and compares contents,
// progress and lookups.
TEST(Package, RoundTripsManyFilesAndSizes)
{
    Scratch src("round/src"), out("round/out"), out2("round/out2");
    const INT_U32 bs = 1024;
    // The sizes sit on both sides of a block boundary, where a wrong rounding would show; the last
    // needs 5121 blocks.
    const size_t sizes[] = {0, 1, bs - 1, bs, bs + 1, 3 * bs, 5 * 1024 * 1024 + 7};
    std::vector<std::string> names;
    for (size_t i = 0; i < 40; ++i)
    {
        std::string name = "file" + std::to_string(i);
        // The first seven files take the sizes from the table; later ones vary below 5000, such as
        // 7 * 997 = 6979, which gives 1979.
        src.put(name, pattern(i < 7 ? sizes[i] : (i * 997) % 5000, unsigned(i)));
        names.push_back(name);
    }
    {
        PACKAGE package(src.folder, "p.pkg", 1, bs, 0, 0);
        ASSERT_NE(package.file, nullptr);
        for (const std::string& name : names)
            ASSERT_TRUE(package.pack_file(src.folder, name.c_str(), nullptr, 0, nullptr, nullptr));
    }
    for (int preload = 0; preload <= 1; ++preload)
    {
        // Each mode writes to its own folder, so the second pass cannot succeed on files left by
        // the first.
        Scratch& target = preload ? out2 : out;
        PACKAGE package(src.folder, "p.pkg", 0, 0, INT_U8(preload), 1);
        ASSERT_NE(package.file, nullptr);
        for (const std::string& name : names)
        {
            EXPECT_TRUE(package.is_file_packed(name.c_str()));
            Progress progress;
            ASSERT_TRUE(package.extract_file(target.folder, name.c_str(), nullptr, Progress::record,
                                             &progress))
                << name;
            EXPECT_EQ(target.get(name), src.get(name)) << name;
            size_t size = src.get(name).size();
            // Progress comes once per block, so the count is the size rounded up to blocks: 1025
            // gives 2048 / 1024 = 2, and an empty file gives 0.
            EXPECT_EQ(progress.calls, int((size + bs - 1) / bs)) << name;
            if (size)
            {
                // The last report must name the whole size, not a multiple of the block size. An
                // empty file makes no report, so it is left out.
                EXPECT_EQ(progress.last_done, INT_S32(size));
            }
        }
        // Lookups in any order, from wherever the last one ended.
        for (size_t i = names.size(); i-- > 0;)
            EXPECT_TRUE(package.is_file_packed(names[(i * 7) % names.size()].c_str()));
        // The search must also end for a name that is not there, wherever the lookups before it
        // stopped, and the failed extraction must create no target.
        EXPECT_FALSE(package.is_file_packed("missing"));
        EXPECT_FALSE(package.extract_file(target.folder, "missing", nullptr, nullptr, nullptr));
        EXPECT_EQ(current_error_code, SOFT_ERROR_NOT_IN_PACKAGE);
        EXPECT_FALSE(target.exists("missing"));
    }
}

TEST(Package, ReadsAFileWholeIntoMemory)
{
    Scratch src("memory");
    const INT_U32 bs = 1024;
    const size_t sizes[] = {0, 1, bs, 3 * bs + 5};
    {
        PACKAGE package(src.folder, "p.pkg", 1, bs, 0, 0);
        ASSERT_NE(package.file, nullptr);
        for (size_t size : sizes)
        {
            const std::string name = "m" + std::to_string(size);
            src.put(name, pattern(size, unsigned(size)));
            ASSERT_TRUE(package.pack_file(src.folder, name.c_str(), nullptr, 0, nullptr, nullptr));
        }
    }
    PACKAGE package(src.folder, "p.pkg", 0, 0, 1, 1);
    ASSERT_NE(package.file, nullptr);
    // One vector serves all the sizes, so read_file must replace what is there rather than append
    // to it.
    std::vector<INT_U8> bytes;
    for (size_t size : sizes)
    {
        const std::string name = "m" + std::to_string(size);
        ASSERT_TRUE(package.read_file(name.c_str(), bytes)) << name;
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), src.get(name)) << name;
        // The pieces where the bytes lie, read in order, give the same bytes.
        std::vector<PACKAGE::PIECE> pieces;
        // Pieces give position and length of the file's bytes inside the package, without the
        // links and counts that surround them in the blocks.
        ASSERT_TRUE(package.get_file_pieces(name.c_str(), pieces)) << name;
        std::string joined;
        for (const PACKAGE::PIECE& piece : pieces)
        {
            // The positions go straight to set_pos of the package's own data file, without the
            // extra 1 that at() adds for raw file offsets.
            std::string part(piece.length, '\0');
            package.file->set_pos(INT_S32(piece.pos), 0);
            ASSERT_EQ(package.file->read_data_block(reinterpret_cast<INT_U8*>(&part[0]),
                                                    INT_S32(piece.length)),
                      INT_S32(piece.length));
            joined += part;
        }
        EXPECT_EQ(joined, src.get(name)) << name;
    }
    // Starts with a made-up piece, so that the empty list expected below proves a failed call
    // clears its result.
    std::vector<PACKAGE::PIECE> none = {{1, 1}};
    EXPECT_FALSE(package.get_file_pieces("missing", none));
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(package.read_file("missing", bytes));
    // The vector still held the 3077 bytes of the last file, which a failed read must not leave
    // behind.
    EXPECT_TRUE(bytes.empty());
    EXPECT_STREQ(package.get_failure_reason(), "not in the package");
}

// A packed file read where it lies, in reads of every size, across its blocks, after jumps and
// from a later start: the bytes are the file's. A file that is not there opens nothing.
TEST(Package, APackedFileIsReadInPlaceAsADevice)
{
    Scratch src("in_place");
    const INT_U32 bs = 64;
    // With blocks of 64 bytes, 1000 bytes fill 15 blocks and 40 bytes of a sixteenth.
    const std::string content = pattern(1000, 7u);
    {
        PACKAGE package(src.folder, "p.pkg", 1, bs, 0, 0);
        ASSERT_NE(package.file, nullptr);
        src.put("f", content);
        src.put("empty", "");
        ASSERT_TRUE(package.pack_file(src.folder, "f", nullptr, 0, nullptr, nullptr));
        ASSERT_TRUE(package.pack_file(src.folder, "empty", nullptr, 0, nullptr, nullptr));
    }
    PACKAGE package(src.folder, "p.pkg", 0, 0, 1, 1);
    ASSERT_NE(package.file, nullptr);
    // The chunks cover single bytes, a size that does not divide the block, exactly one block, one
    // byte more, nearly the whole file, and more than the file holds.
    for (INT_S32 chunk : {1, 7, 64, 65, 999, 4096})
    {
        PACKED_FILE_READER reader(package, "f");
        ASSERT_TRUE(reader.is_open());
        EXPECT_EQ(reader.get_length(), 1000);
        std::string read;
        std::string buffer(size_t(chunk), '\0');
        // A read returns the bytes it got, which may be fewer than asked, and 0 at the end. Only
        // that many are appended, because the rest of the buffer is left from an earlier read.
        INT_S32 got;
        while ((got = reader.read_data_block(reinterpret_cast<INT_U8*>(&buffer[0]), chunk)) > 0)
            read.append(buffer, 0, size_t(got));
        EXPECT_EQ(read, content) << chunk;
        EXPECT_EQ(reader.get_pos(), 1000);
    }

    PACKED_FILE_READER reader(package, "f");
    INT_U8 byte = 0;
    // 130 lies two bytes into the third block, while 63 and 64 are the two sides of a block
    // boundary. Going from 999 to 63 is a jump backwards. An offset before the start is held at 0.
    const struct
    {
        INT_S32 offset;
        INT_U8 from_end;
        INT_S32 pos;
    } jumps[] = {{130, 0, 130}, {-1, 1, 999}, {63, 0, 63}, {64, 0, 64}, {-5000, 0, 0}};
    for (const auto& j : jumps)
    {
        reader.set_pos(j.offset, j.from_end);
        EXPECT_EQ(reader.get_pos(), j.pos);
        ASSERT_EQ(reader.read_data_block(&byte, 1), 1);
        EXPECT_EQ(byte, INT_U8(content[size_t(j.pos)])) << j.pos;
    }
    // A position past the end is held at the length, and reading there returns 0.
    reader.set_pos(5000, 0);
    EXPECT_EQ(reader.get_pos(), 1000);
    EXPECT_EQ(reader.read_data_block(&byte, 1), 0);

    // Positions and the length count from the start chosen, jumps too.
    reader.set_pos(100, 0);
    // Makes the current position the new zero, so the length shrinks from 1000 to 900.
    reader.start_here();
    EXPECT_EQ(reader.get_pos(), 0);
    EXPECT_EQ(reader.get_length(), 900);
    // Ten before the end is position 890 from the new start, which is 990 in the packed file.
    reader.set_pos(-10, 1);
    std::string tail(10, '\0');
    ASSERT_EQ(reader.read_data_block(reinterpret_cast<INT_U8*>(&tail[0]), 20), 10);
    EXPECT_EQ(tail, content.substr(990));
    // The reader takes no writes; it reports 0 bytes written.
    EXPECT_EQ(reader.write_data_block(&byte, 1), 0);

    PACKED_FILE_READER empty(package, "empty");
    // An empty file and a missing one both read 0 bytes; is_open is what tells them apart.
    EXPECT_TRUE(empty.is_open());
    EXPECT_EQ(empty.get_length(), 0);
    EXPECT_EQ(empty.read_data_block(&byte, 1), 0);
    PACKED_FILE_READER missing(package, "missing");
    EXPECT_FALSE(missing.is_open());
    EXPECT_EQ(missing.read_data_block(&byte, 1), 0);
}

TEST(Package, ZeroLengthFileHasNoBlocks)
{
    Scratch s("zero");
    s.put("empty", "");
    PACKAGE package(s.folder, "p.pkg", 1, 64, 0, 0);
    ASSERT_TRUE(package.pack_file(s.folder, "empty", "e", 0, nullptr, nullptr));
    PACKAGE::PKG_FILE record;
    ASSERT_TRUE(package.find_file_in_current_folder("e", record));
    // With no blocks, both positions are 0, which can never be a real block because the header
    // lies there.
    EXPECT_EQ(record.first_block_pos, 0u);
    EXPECT_EQ(record.last_block_pos, 0u);
    EXPECT_EQ(record.file_length, 0u);
    // The data length leaves out the byte-order byte: 54 for the empty package plus a record of 21
    // bytes, and no block.
    EXPECT_EQ(package.file->get_length(), 54 + 4 + 1 + 16);
    Progress progress;
    ASSERT_TRUE(package.extract_file(s.folder, "out", "e", Progress::record, &progress));
    EXPECT_TRUE(s.exists("out"));
    EXPECT_EQ(s.get("out"), "");
    // An empty file has no block to report, yet the target must still be created.
    EXPECT_EQ(progress.calls, 0);
}

// Follows the package's length through several replacements. With blocks of 100 bytes, the sources
// need three, three, one and two blocks, so growth shows whether freed blocks were used again.
TEST(Package, ReplaceReusesFreedBlocks)
{
    Scratch s("replace");
    const INT_U32 bs = 100;
    s.put("three", pattern(3 * bs, 1));
    s.put("three_b", pattern(3 * bs - 5, 2));
    s.put("one", pattern(bs, 3));
    s.put("two", pattern(2 * bs, 4));
    PACKAGE package(s.folder, "p.pkg", 1, INT_S32(bs), 0, 0);
    ASSERT_TRUE(package.pack_file(s.folder, "three", "x", 0, nullptr, nullptr));
    INT_S32 length = package.file->get_length();

    // Without replace nothing changes.
    EXPECT_FALSE(package.pack_file(s.folder, "one", "x", 0, nullptr, nullptr));
    // The refusal must come before anything is written: the length stays, and the old contents
    // still come out.
    EXPECT_EQ(package.file->get_length(), length);
    ASSERT_TRUE(package.extract_file(s.folder, "check", "x", nullptr, nullptr));
    EXPECT_EQ(s.get("check"), s.get("three"));

    // Three blocks replaced by three blocks: no growth.
    ASSERT_TRUE(package.pack_file(s.folder, "three_b", "x", 1, nullptr, nullptr));
    EXPECT_EQ(package.file->get_length(), length);
    // All three blocks were taken up again, 295 bytes still needing three, so nothing is left on
    // the free list.
    EXPECT_EQ(package.free_list_head, 0u);

    // One block: two go to the free list, and a new two-block file takes them.
    ASSERT_TRUE(package.pack_file(s.folder, "one", "x", 1, nullptr, nullptr));
    EXPECT_NE(package.free_list_head, 0u);
    EXPECT_NE(package.free_list_tail, 0u);
    ASSERT_TRUE(package.pack_file(s.folder, "two", "y", 0, nullptr, nullptr));
    // The growth is just the record of "y": the name's length, one letter and four words, 21
    // bytes. Its two blocks come from the free list.
    EXPECT_EQ(package.file->get_length(), length + 4 + 1 + 16);
    EXPECT_EQ(package.free_list_head, 0u);
    // Head and tail must fall to 0 together; a tail without a head would leave the list
    // inconsistent.
    EXPECT_EQ(package.free_list_tail, 0u);

    ASSERT_TRUE(package.extract_file(s.folder, "x.out", "x", nullptr, nullptr));
    ASSERT_TRUE(package.extract_file(s.folder, "y.out", "y", nullptr, nullptr));
    EXPECT_EQ(s.get("x.out"), s.get("one"));
    EXPECT_EQ(s.get("y.out"), s.get("two"));
}

TEST(Package, FreeListSurvivesReopening)
{
    Scratch s("freelist");
    s.put("big", pattern(1000, 1));
    s.put("small", pattern(10, 2));
    {
        PACKAGE package(s.folder, "p.pkg", 1, 100, 0, 0);
        ASSERT_TRUE(package.pack_file(s.folder, "big", "a", 0, nullptr, nullptr));
        // Ten bytes need one of the ten blocks, so nine go to the free list, which is stored when
        // the package closes.
        ASSERT_TRUE(package.pack_file(s.folder, "small", "a", 1, nullptr, nullptr));
    }
    PACKAGE package(s.folder, "p.pkg", 0, 0, 0, 0);
    ASSERT_NE(package.file, nullptr);
    // Opened for writing, as the free list matters only when blocks can be taken from it.
    EXPECT_NE(package.free_list_head, 0u);
    INT_S32 length = package.file->get_length();
    ASSERT_TRUE(package.pack_file(s.folder, "big", "b", 0, nullptr, nullptr));
    // Nine free blocks serve the first nine of ten; one block and the record are new.
    EXPECT_EQ(package.file->get_length(), length + 4 + 1 + 16 + 108);
    ASSERT_TRUE(package.extract_file(s.folder, "b.out", "b", nullptr, nullptr));
    EXPECT_EQ(s.get("b.out"), s.get("big"));
}

// With preloading, changes to existing records stay in memory until the object is destroyed, while
// new blocks and records go to the file. The test looks at the file in between and again after
// closing.
TEST(Package, PreloadKeepsRecordChangesUntilDestroyed)
{
    Scratch s("preload");
    s.put("one", pattern(300, 1));
    s.put("two", pattern(50, 2));
    {
        PACKAGE package(s.folder, "p.pkg", 1, 100, 0, 0);
        ASSERT_TRUE(package.pack_file(s.folder, "one", nullptr, 0, nullptr, nullptr));
    }
    std::string before = s.get("p.pkg");
    {
        PACKAGE package(s.folder, "p.pkg", 0, 0, 1, 0);
        ASSERT_NE(package.file, nullptr);
        ASSERT_NE(package.preload_first, nullptr);
        ASSERT_TRUE(package.pack_file(s.folder, "two", nullptr, 0, nullptr, nullptr));
        // Replacing 300 bytes by 50 shortens "one" from three blocks to one and so also changes
        // the free list.
        ASSERT_TRUE(package.pack_file(s.folder, "two", "one", 1, nullptr, nullptr));
        package.file->flush_cache();
        std::string during = s.get("p.pkg");
        // Header, folder record and the old record are as they were; the new record and blocks
        // are already on disk.
        EXPECT_EQ(during.substr(0, before.size()).substr(0, 55), before.substr(0, 55));
        // The old record of "one" takes 4 + 3 + 16 = 23 bytes right behind the 55 of the empty
        // package.
        EXPECT_EQ(during.substr(55, 4 + 3 + 16), before.substr(55, 4 + 3 + 16));
        EXPECT_GT(during.size(), before.size());
        // Extraction has to use the record in memory here, since the one on disk still describes
        // the old contents.
        ASSERT_TRUE(package.extract_file(s.folder, "one.out", "one", nullptr, nullptr));
        EXPECT_EQ(s.get("one.out"), s.get("two"));
    }
    for (int preload = 0; preload <= 1; ++preload)
    {
        PACKAGE package(s.folder, "p.pkg", 0, 0, INT_U8(preload), 1);
        ASSERT_NE(package.file, nullptr);
        // A free list seen after reopening proves that the delayed header was written when the
        // object went away.
        EXPECT_NE(package.free_list_head, 0u);
        ASSERT_TRUE(package.extract_file(s.folder, "one.out", "one", nullptr, nullptr));
        ASSERT_TRUE(package.extract_file(s.folder, "two.out", "two", nullptr, nullptr));
        EXPECT_EQ(s.get("one.out"), s.get("two"));
        EXPECT_EQ(s.get("two.out"), s.get("two"));
    }
}

TEST(Package, OpeningRules)
{
    Scratch s("opening");
    // A stale code is planted so that the one expected next must have been set by the failed
    // opening.
    set_error_code(1234, "x");
    {
        PACKAGE missing(s.folder, "none.pkg", 0, 0, 0, 0);
        EXPECT_EQ(missing.file, nullptr);
        EXPECT_EQ(current_error_code, SOFT_ERROR_FILE_NOT_FOUND);
        // Without the create flag, a failed opening must not leave an empty package file behind.
        EXPECT_FALSE(s.exists("none.pkg"));
        // An object whose package did not open can still be called: its methods fail with a code
        // or a null pointer.
        EXPECT_FALSE(missing.extract_file(s.folder, "a", nullptr, nullptr, nullptr));
        EXPECT_EQ(current_error_code, SOFT_ERROR_PACKAGE_NOT_OPEN);
        EXPECT_EQ(missing.open_data_file("a", FILE_MODE_READ, 0), nullptr);
    }
    {
        // A package that was just created is writable even though read-only was asked for, and
        // block size 0 selects the default.
        PACKAGE created(s.folder, "new.pkg", 1, 0, 0, 1);
        ASSERT_NE(created.file, nullptr);
        EXPECT_EQ(created.read_only, 0);
        EXPECT_EQ(INT_S32(created.block_size), DATA_FILE::default_cache_sz);
    }
    s.put("src", "abc");
    {
        PACKAGE reader(s.folder, "new.pkg", 0, 0, 0, 1);
        ASSERT_NE(reader.file, nullptr);
        // Packing into a read-only package is refused without touching the error code, so the
        // planted 4242 must survive.
        set_error_code(4242, "kept");
        EXPECT_FALSE(reader.pack_file(s.folder, "src", nullptr, 0, nullptr, nullptr));
        EXPECT_EQ(current_error_code, 4242);
    }
    // The refused packing left the file as it was created, with the default block size of 524288.
    EXPECT_EQ(s.get("new.pkg"), empty_package(524288));
    {
        PACKAGE writer(s.folder, "new.pkg", 0, 0, 0, 0);
        EXPECT_FALSE(writer.pack_file(s.folder, "no_such_source", nullptr, 0, nullptr, nullptr));
        EXPECT_EQ(current_error_code, SOFT_ERROR_PACK_OPEN);
    }
    // Root passes over permission bits, so the check would fail for it. For other users a 0444
    // file cannot be opened for writing, but reading it still works.
    if (::geteuid() != 0)
    {
        ::chmod(s.file("new.pkg").c_str(), 0444);
        PACKAGE writer(s.folder, "new.pkg", 0, 0, 0, 0);
        EXPECT_EQ(writer.file, nullptr);
        EXPECT_EQ(current_error_code, SOFT_ERROR_PACKAGE_APPEND);
        PACKAGE reader(s.folder, "new.pkg", 0, 0, 0, 1);
        EXPECT_NE(reader.file, nullptr);
    }
}

// A packed name is a lookup key and may look like any path; the limit applies to the target name,
// where the file would be written.
TEST(Package, ExtractionNeverLeavesTheTargetFolder)
{
    Scratch s("escape/in/deep"), outside("escape");
    s.put("payload", "evil");
    PACKAGE package(s.folder, "p.pkg", 1, 64, 0, 0);
    // The empty target name is paired with a packed file called "empty", so that its extraction
    // fails for the target and not for a missing entry.
    for (const char* name : {"../../x", "../x", "/tmp/x", "..", ".", "a/b", ""})
        ASSERT_TRUE(
            package.pack_file(s.folder, "payload", *name ? name : "empty", 0, nullptr, nullptr));
    for (const char* name : {"../../x", "../x", "/tmp/x", "..", ".", "a/b", ""})
    {
        EXPECT_FALSE(package.extract_file(s.folder, name, *name ? name : "empty", nullptr, nullptr))
            << name;
        EXPECT_EQ(current_error_code, SOFT_ERROR_FILE_CREATE) << name;
    }
    EXPECT_FALSE(outside.exists("x"));
    std::string unused;
    // "../x" would land in escape/in and "../../x" in escape, so both places are looked at.
    EXPECT_FALSE(velk_test::read_file(velk_test::scratch_dir() + "/escape/in/x", unused));
    EXPECT_EQ(s.entries().size(), 2u); // the package and the payload
    // A hostile name is fine as a lookup key when the caller names a safe target.
    ASSERT_TRUE(package.extract_file(s.folder, "safe", "../../x", nullptr, nullptr));
    EXPECT_EQ(s.get("safe"), "evil");
}

// A packed file opened as a data file must leave no temporary file behind, whether it was read,
// missing or written. A written one reaches the package on close.
TEST(Package, PackedDataFiles)
{
    Scratch s("datafiles");
    FOLDER temp("$TEMP");
    std::string temp_path = temp.get_path_string();
    // Counts entries with ".tmp" in their name, and 0 if the folder cannot be opened. The checks
    // below expect exactly 0, so any such file from elsewhere would upset them.
    auto temp_entries = [&]() {
        size_t count = 0;
        if (DIR* dir = opendir(temp_path.c_str()))
        {
            while (dirent* entry = readdir(dir))
                if (std::strstr(entry->d_name, ".tmp"))
                    ++count;
            closedir(dir);
        }
        return count;
    };
    s.put("record", pattern(250, 9));
    PACKAGE package(s.folder, "p.pkg", 1, 100, 0, 0);
    ASSERT_TRUE(package.pack_file(s.folder, "record", "db", 0, nullptr, nullptr));
    package.file->flush_cache();
    std::string before = s.get("p.pkg");

    DATA_FILE* in = package.open_data_file("db", FILE_MODE_READ, 0);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->get_length(), 250);
    std::string read(250, '\0');
    EXPECT_EQ(in->read_data_block(reinterpret_cast<INT_U8*>(&read[0]), 250), 250);
    EXPECT_EQ(read, s.get("record"));
    // close takes the pointer by reference and sets it to null, so the caller cannot go on using
    // the closed file.
    PACKAGE::close(in);
    EXPECT_EQ(in, nullptr);
    package.file->flush_cache();
    // Closing a file opened for reading must not pack it again: the package stays the same byte
    // for byte.
    EXPECT_EQ(s.get("p.pkg"), before);
    EXPECT_EQ(temp_entries(), 0u);

    EXPECT_EQ(package.open_data_file("missing", FILE_MODE_READ, 0), nullptr);
    EXPECT_EQ(temp_entries(), 0u);

    // Written under a new name: added on close, with the byte-order header.
    DATA_FILE* out = package.open_data_file("fresh", FILE_MODE_WRITE, char(-1));
    ASSERT_NE(out, nullptr);
    *out << INT_U32(0x01020304);
    // Packing happens at this point; until the close, the package holds no "fresh" to extract.
    PACKAGE::close(out);
    EXPECT_EQ(temp_entries(), 0u);
    ASSERT_TRUE(package.extract_file(s.folder, "fresh.out", "fresh", nullptr, nullptr));
    // The first byte is the byte-order byte that char(-1) asked for, followed by the value in
    // little-endian order. The explicit length keeps the string from ending at its leading null.
    EXPECT_EQ(s.get("fresh.out"), std::string("\0\x04\x03\x02\x01", 5));
    // Reading needs the same char(-1), so that the byte-order byte is taken off before the value
    // is read.
    DATA_FILE* back = package.open_data_file("fresh", FILE_MODE_READ, char(-1));
    ASSERT_NE(back, nullptr);
    INT_U32 value = 0;
    EXPECT_TRUE(*back >> value);
    EXPECT_EQ(value, 0x01020304u);
    PACKAGE::close(back);

    // Rewritten under an existing name: its three blocks are freed and reused.
    INT_S32 length = package.file->get_length();
    DATA_FILE* again = package.open_data_file("db", FILE_MODE_WRITE, 0);
    ASSERT_NE(again, nullptr);
    // 220 bytes need three blocks of 100, as the old 250 did, so the length must not change.
    std::string text = pattern(220, 3);
    again->write_data_block(reinterpret_cast<const INT_U8*>(text.data()), 220);
    PACKAGE::close(again);
    EXPECT_EQ(package.file->get_length(), length);
    ASSERT_TRUE(package.extract_file(s.folder, "db.out", "db", nullptr, nullptr));
    EXPECT_EQ(s.get("db.out"), text);
}

TEST(Package, PackedTextFiles)
{
    Scratch s("textfiles");
    PACKAGE package(s.folder, "p.pkg", 1, 16, 0, 0);
    // Blocks of 16 bytes make even this short text run over into a second block.
    TEXT_FILE* out = package.open_text_file("notes", FILE_MODE_WRITE, 0);
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(*out << "first line\nsecond \xE9\n");
    PACKAGE::close(out);
    EXPECT_EQ(out, nullptr);
    ASSERT_TRUE(package.extract_file(s.folder, "notes.txt", "notes", nullptr, nullptr));
    // The single byte E9 in memory is written as its UTF-8 form C3 A9, so the packed file is one
    // byte longer than the text.
    EXPECT_EQ(s.get("notes.txt"), "first line\nsecond \xC3\xA9\n");

    TEXT_FILE* in = package.open_text_file("notes", FILE_MODE_READ, 0);
    ASSERT_NE(in, nullptr);
    VELK_STRING line;
    ASSERT_TRUE(*in >> line);
    // The line comes back without its line end.
    EXPECT_STREQ(line.text, "first line");
    PACKAGE::close(in);
    EXPECT_EQ(package.open_text_file("missing", FILE_MODE_READ, 0), nullptr);

    // A plain text file closes through the same call.
    TEXT_FILE* plain = s.folder.open_text_file("plain.txt", FILE_MODE_WRITE, 0);
    ASSERT_NE(plain, nullptr);
    PACKAGE::close(plain);
    EXPECT_EQ(plain, nullptr);
}

// ---- damaged packages ----

namespace {

// A sound package of two files built by the library, and the positions needed to damage it.
struct Sample
{
    std::string bytes;
    INT_U32 record_a = 0, record_b = 0, first_a = 0, second_a = 0, first_b = 0;
};

// Kept small so that "a" spans three blocks while the sample stays short enough to be cut at many
// lengths.
const INT_U32 SAMPLE_BS = 32;

// Packs "a" with 69 bytes in three blocks, "b" with 10 in one and "c" with 32 in one. It returns a
// value, so it uses EXPECT: a failing ASSERT returns without one and would not compile here.
Sample make_sample(Scratch& s)
{
    Sample sample;
    s.put("a", pattern(2 * SAMPLE_BS + 5, 1));
    s.put("b", pattern(10, 2));
    s.put("c", pattern(SAMPLE_BS, 3));
    s.put("empty", "");
    {
        PACKAGE package(s.folder, "good.pkg", 1, SAMPLE_BS, 0, 0);
        EXPECT_TRUE(package.pack_file(s.folder, "a", nullptr, 0, nullptr, nullptr));
        EXPECT_TRUE(package.pack_file(s.folder, "b", nullptr, 0, nullptr, nullptr));
        EXPECT_TRUE(package.pack_file(s.folder, "c", nullptr, 0, nullptr, nullptr));
        // Emptying c leaves its one block on the free list.
        EXPECT_TRUE(package.pack_file(s.folder, "empty", "c", 1, nullptr, nullptr));
        PACKAGE::PKG_FILE record;
        EXPECT_TRUE(package.find_file_in_current_folder("a", record));
        sample.record_a = INT_U32(record.pos);
        sample.first_a = record.first_block_pos;
        EXPECT_TRUE(package.find_file_in_current_folder("b", record));
        sample.record_b = INT_U32(record.pos);
        sample.first_b = record.first_block_pos;
        EXPECT_NE(package.free_list_head, 0u);
    }
    // Read after the inner scope has destroyed the package, so the bytes are complete.
    sample.bytes = s.get("good.pkg");
    // The record holds just the first and last block, so the second is found through the link at
    // the start of the first.
    sample.second_a = get_le32(sample.bytes, at(sample.first_a));
    return sample;
}

} // namespace

// Overwrites one 32-bit word of a sound package per case. The damage must then be noticed, either
// on opening or on extraction, without touching the target.
TEST(PackageDamage, EveryBrokenRuleFailsCleanly)
{
    Scratch s("damage");
    Sample g = make_sample(s);
    // This value is still positive as a signed 32-bit number, so a negative test alone would not
    // catch it, while adding to it can overflow.
    const INT_U32 folder = 26, huge = 0x7FFFFFF0;
    // Data length without the byte-order byte, and so the first position beyond the data.
    const INT_U32 end = INT_U32(g.bytes.size() - 1);
    const INT_U32 free_head = get_le32(g.bytes, at(18));
    // Offsets into a record follow its layout. For "a", whose name has one letter, the first block
    // is at 4 + 1 = 5, and the file length three words later at 5 + 12. The link to the next
    // record is at 4 + 1 + 8. In a block, the count of used bytes is at 4 + SAMPLE_BS. "zzz" is in
    // no record, so looking for it has to walk into the looped chain and still come to an end.
    struct Case
    {
        const char* rule;
        INT_U32 data_pos; // where the 32-bit value goes
        INT_U32 value;
        bool fails_at_open;
        const char* extract; // the packed name whose extraction must fail
    } cases[] = {
        {"block size 0", 10, 0, true, nullptr},
        {"block size huge", 10, huge, true, nullptr},
        {"folder inside header", 14, 5, true, nullptr},
        {"folder beyond the end", 14, end, true, nullptr},
        {"folder name length huge", folder, huge, true, nullptr},
        {"folder name length beyond the end", folder, 1000, true, nullptr},
        {"free list head outside", 18, end - 3, true, nullptr},
        {"free list head without tail", 22, 0, true, nullptr},
        {"free list cycle", free_head, free_head, true, nullptr},
        {"free list tail not its end", 22, g.first_b, true, nullptr},
        {"first file inside header", folder + 8, 3, true, nullptr},
        {"record name length huge", g.record_b, huge, false, "b"},
        {"record name beyond the end", g.record_b, end - g.record_b, false, "b"},
        {"file chain cycle", g.record_b + 4 + 1 + 8, g.record_a, false, "zzz"},
        {"first block in header", g.record_a + 5, 2, false, "a"},
        {"first block beyond the end", g.record_a + 5, end - 10, false, "a"},
        {"block chain cycle", g.second_a, g.first_a, false, "a"},
        {"block link outside", g.second_a, end, false, "a"},
        {"used bytes above block size", g.first_a + 4 + SAMPLE_BS, SAMPLE_BS + 1, false, "a"},
        {"used bytes short of length", g.first_a + 4 + SAMPLE_BS, SAMPLE_BS - 1, false, "a"},
        {"file length above blocks", g.record_a + 5 + 12, 3 * SAMPLE_BS, false, "a"},
        {"file length below blocks", g.record_a + 5 + 12, 2, false, "a"},
        {"file length huge", g.record_a + 5 + 12, 0xFFFFFFFF, false, "a"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rule);
        // Starts from the sound bytes each time, so that a case tests its own damage and nothing
        // left from the last one.
        std::string bytes = g.bytes;
        bytes.replace(at(c.data_pos), 4, le32(c.value));
        // Guards against a case that writes the value already there, which would test an undamaged
        // package.
        ASSERT_NE(bytes, g.bytes);
        s.put("bad.pkg", bytes);
        // The target exists beforehand, so a failed extraction that emptied or removed it would be
        // seen.
        s.put("target", "earlier contents");
        for (int preload = 0; preload <= 1; ++preload)
        {
            // Writable for the header cases: the free list is only checked when it may be used.
            PACKAGE package(s.folder, "bad.pkg", 0, 0, INT_U8(preload), !c.fails_at_open);
            if (c.fails_at_open)
            {
                EXPECT_EQ(package.file, nullptr);
                // All these failures must be reported with a code in the package range, 4101 to
                // 4112, rather than an unrelated one.
                EXPECT_GE(current_error_code, 4101);
                EXPECT_LE(current_error_code, 4112);
                continue;
            }
            if (!package.file)
            {
                // A damaged file chain may already stop preloading.
                EXPECT_EQ(preload, 1);
                EXPECT_EQ(current_error_code, SOFT_ERROR_FILE_READ);
                continue;
            }
            EXPECT_FALSE(package.extract_file(s.folder, "target", c.extract, nullptr, nullptr));
            EXPECT_GE(current_error_code, 4101);
            EXPECT_LE(current_error_code, 4112);
            EXPECT_EQ(s.get("target"), "earlier contents");
            std::vector<PACKAGE::PIECE> pieces;
            // The pieces follow the same checks as extraction; otherwise a caller could be sent to
            // read outside the file.
            EXPECT_FALSE(package.get_file_pieces(c.extract, pieces));
            EXPECT_TRUE(pieces.empty());
        }
        // a, b, c, empty, good.pkg, bad.pkg, target: no stray files
        EXPECT_EQ(s.entries().size(), 7u);
    }
}

TEST(PackageDamage, TruncatedPackagesFailCleanly)
{
    Scratch s("truncated");
    Sample g = make_sample(s);
    // Header, folder and the record of "a" end at byte 76, so up to 80 each length is tried;
    // beyond that, steps of 13 keep the run short.
    for (size_t size = 0; size < g.bytes.size(); size += (size < 80 ? 1 : 13))
    {
        s.put("cut.pkg", g.bytes.substr(0, size));
        PACKAGE package(s.folder, "cut.pkg", 0, 0, 0, 1);
        if (!package.file)
        {
            EXPECT_GE(current_error_code, 4101) << size;
            EXPECT_LE(current_error_code, 4112) << size;
            continue;
        }
        for (const char* name : {"a", "b", "c"})
        {
            // A cut behind a file's own blocks may leave it readable, so success is allowed, but
            // then the contents must be complete.
            if (package.extract_file(s.folder, "out", name, nullptr, nullptr))
            {
                // c was emptied when the sample was made.
                EXPECT_EQ(s.get("out"), *name == 'c' ? "" : s.get(name)) << size;
            }
        }
    }
}

TEST(PackageDamage, WritingToADamagedChainStaysBounded)
{
    Scratch s("damage_write");
    Sample g = make_sample(s);
    std::string bytes = g.bytes;
    // The link of the second block goes back to the first, so following the chain would never
    // reach a 0.
    bytes.replace(at(g.second_a), 4, le32(g.first_a)); // a's chain loops
    s.put("bad.pkg", bytes);
    PACKAGE package(s.folder, "bad.pkg", 0, 0, 0, 0);
    ASSERT_NE(package.file, nullptr);
    INT_U32 free_head = package.free_list_head;
    // The looping chain is not handed to the free list; the new contents are sound.
    ASSERT_TRUE(package.pack_file(s.folder, "b", "a", 1, nullptr, nullptr));
    EXPECT_EQ(package.free_list_head, 0u); // the one old free block was taken
    EXPECT_NE(free_head, 0u);
    ASSERT_TRUE(package.extract_file(s.folder, "out", "a", nullptr, nullptr));
    EXPECT_EQ(s.get("out"), s.get("b"));
}

TEST(Package, ReadErrorWhilePackingFails)
{
    // The source shrinks once packing has started (beyond what its data file holds in its cache),
    // so reading it comes up short: the packing fails, and the record keeps the whole length so
    // that the cut contents never pass for the file.
    Scratch s("read_error");
    // 1536 blocks of 1024 bytes, three times the default cache size of 524288.
    const size_t size = 1536 * 1024;
    s.put("source", pattern(size, 5));
    PACKAGE package(s.folder, "p.pkg", 1, 1024, 0, 0);
    // Passed as the progress callback, so the cut comes after packing has already read and stored
    // a block.
    struct Shrink
    {
        std::string path;
        bool done = false;
        static void cut(PACKAGE*, INT_S32, INT_S32, void* user)
        {
            Shrink* self = static_cast<Shrink*>(user);
            // The source is cut on the first report; later reports change nothing.
            if (!self->done)
            {
                EXPECT_EQ(::truncate(self->path.c_str(), 0), 0);
            }
            self->done = true;
        }
    } shrink{s.file("source")};
    EXPECT_FALSE(package.pack_file(s.folder, "source", "x", 0, Shrink::cut, &shrink));
    EXPECT_EQ(current_error_code, SOFT_ERROR_FILE_READ);
    PACKAGE::PKG_FILE record;
    ASSERT_TRUE(package.find_file_in_current_folder("x", record));
    // The record asks for more bytes than its blocks hold, and that mismatch is what later reads
    // report as damage.
    EXPECT_EQ(record.file_length, size);
    EXPECT_FALSE(package.extract_file(s.folder, "part", "x", nullptr, nullptr));
    EXPECT_STREQ(package.get_failure_reason(), "the package is damaged");
    EXPECT_FALSE(s.folder.file_exists("part"));
    std::vector<INT_U8> bytes;
    EXPECT_FALSE(package.read_file("x", bytes));
}

namespace {

// Makes a sparse file of the given length (no data blocks on the disk); false, with the reason
// in why, when the file system will not hold a file that long.
bool make_sparse(const std::string& path, INT_U64 length, std::string& why)
{
    // Append mode creates a missing file but keeps the contents of an existing one, which matters
    // when a package is lengthened instead of a new file.
    FILE* f = std::fopen(path.c_str(), "ab");
    bool ok = f && ::ftruncate(fileno(f), off_t(length)) == 0;
    // The reason is put together before fclose, which may change errno.
    if (!ok)
        why = std::string("cannot make a sparse file of ") + std::to_string(length) +
              " bytes: " + std::strerror(errno);
    if (f)
        std::fclose(f);
    return ok;
}

} // namespace

TEST(PackageLimits, FilesLargerThanThePackageCanHoldAreRefusedBeforeAnythingIsWritten)
{
    // Files of 2 GiB and a little and of over 4 GiB, sparse so that they cost nothing: packing
    // either must not cut it, wrap its length or leave a record behind, and a packed file of the
    // same name keeps its contents.
    Scratch s("limits_refused");
    s.put("small", pattern(3000, 9));
    // The first size turns negative in a signed 32-bit number. The second, cut to 32 bits, would
    // pass as 1073741825, a believable length.
    const INT_U64 sizes[] = {(INT_U64(2) << 30) + 4096, (INT_U64(5) << 30) + 1};
    for (INT_U64 size : sizes)
    {
        SCOPED_TRACE(size);
        std::string why;
        if (!make_sparse(s.file("big"), size, why))
            GTEST_SKIP() << why;
        {
            PACKAGE package(s.folder, "p.pkg", 1, 1024, 0, 0);
            ASSERT_TRUE(package.pack_file(s.folder, "small", "kept", 0, nullptr, nullptr));
        }
        const std::string before = s.get("p.pkg");
        for (INT_U8 preload : {INT_U8(0), INT_U8(1)})
        {
            PACKAGE package(s.folder, "p.pkg", 0, 0, preload, 0);
            ASSERT_NE(package.file, nullptr);
            EXPECT_FALSE(package.pack_file(s.folder, "big", "new", 0, nullptr, nullptr));
            EXPECT_EQ(current_error_code, SOFT_ERROR_PACK_TOO_LARGE);
            // The message must name the source file and its full size, so a wrapped length would
            // show in the text as well.
            const std::string message = get_error_text(current_error_code, current_arg_string);
            EXPECT_NE(message.find("big (" + std::to_string(size) + " bytes)"), std::string::npos)
                << message;
            EXPECT_NE(std::string(package.get_failure_reason()).find(std::to_string(size)),
                      std::string::npos);
            // With replace set, the size must be checked before the old blocks are freed, or
            // "kept" would be lost.
            EXPECT_FALSE(package.pack_file(s.folder, "big", "kept", 1, nullptr, nullptr));
            EXPECT_EQ(current_error_code, SOFT_ERROR_PACK_TOO_LARGE);
            EXPECT_FALSE(package.is_file_packed("new"));
        }
        EXPECT_EQ(s.get("p.pkg"), before);
        PACKAGE package(s.folder, "p.pkg", 0, 0, 1, 1);
        ASSERT_TRUE(package.extract_file(s.folder, "out", "kept", nullptr, nullptr));
        EXPECT_EQ(s.get("out"), pattern(3000, 9));
        // Both files are removed so that the next size starts with a new package.
        ASSERT_EQ(::unlink(s.file("p.pkg").c_str()), 0);
        ASSERT_EQ(::unlink(s.file("big").c_str()), 0);
    }
}

TEST(PackageLimits, APackageFillsUpToItsLastPositionAndNoFurther)
{
    // A package whose data ends a few blocks before the last position it can address (the gap
    // is sparse): what fits is packed at the top and reads back whole, what does not is refused
    // with the package left as it was.
    Scratch s("limits_full");
    s.put("p.pkg", empty_package(1024));
    std::string why;
    // Packing "one" takes a record of 23 bytes and a block of 1032, leaving 1945. "two" needs 23 +
    // 3 * 1032 = 3119 and does not fit, while "empty" needs 25 and does.
    const INT_U64 room = 3000;
    // The file is one byte longer than its data because of the byte-order byte, hence the + 1.
    if (!make_sparse(s.file("p.pkg"), PACKAGE_MAX_LENGTH - room + 1, why))
        GTEST_SKIP() << why;
    s.put("one", pattern(1000, 1)); // one block and a record: fits
    s.put("two", pattern(2500, 2)); // three blocks: more than the rest
    s.put("empty", "");             // a record only: fits
    {
        PACKAGE package(s.folder, "p.pkg", 0, 0, 0, 0);
        ASSERT_NE(package.file, nullptr);
        ASSERT_TRUE(package.pack_file(s.folder, "one", nullptr, 0, nullptr, nullptr));
        // The 64-bit length is used because the package ends near the limit and is made longer
        // than it below.
        const INT_S64 length = package.file->get_length64();
        EXPECT_FALSE(package.pack_file(s.folder, "two", nullptr, 0, nullptr, nullptr));
        EXPECT_EQ(current_error_code, SOFT_ERROR_PACK_TOO_LARGE);
        EXPECT_EQ(package.file->get_length64(), length);
        EXPECT_FALSE(package.is_file_packed("two"));
        // Replacing "one" by "two" reuses its block, but the other two do not fit either.
        EXPECT_FALSE(package.pack_file(s.folder, "two", "one", 1, nullptr, nullptr));
        // Two more blocks would take 2064 bytes of the 1945 left, so this must be refused before
        // the old block of "one" is given up.
        EXPECT_EQ(package.file->get_length64(), length);
        ASSERT_TRUE(package.pack_file(s.folder, "empty", nullptr, 0, nullptr, nullptr));
        EXPECT_LE(INT_U64(package.file->get_length64()), PACKAGE_MAX_LENGTH);
    }
    {
        PACKAGE package(s.folder, "p.pkg", 0, 0, 1, 1);
        ASSERT_NE(package.file, nullptr);
        ASSERT_TRUE(package.extract_file(s.folder, "one.out", "one", nullptr, nullptr));
        EXPECT_EQ(s.get("one.out"), pattern(1000, 1));
        std::vector<INT_U8> bytes;
        EXPECT_TRUE(package.read_file("empty", bytes));
        EXPECT_TRUE(bytes.empty());
    }
    // A package file longer than any package (3 GiB) still reads what lies in reach, and takes
    // nothing more.
    ASSERT_EQ(::truncate(s.file("p.pkg").c_str(), off_t(3) << 30), 0);
    PACKAGE package(s.folder, "p.pkg", 0, 0, 0, 0);
    ASSERT_NE(package.file, nullptr);
    // Even a bare record is refused, because it would have to go at the end of the file, beyond
    // any position the package can store.
    EXPECT_FALSE(package.pack_file(s.folder, "empty", "more", 0, nullptr, nullptr));
    EXPECT_EQ(current_error_code, SOFT_ERROR_PACK_TOO_LARGE);
    // 3 GiB less the byte-order byte: the refused packing added nothing.
    EXPECT_EQ(package.file->get_length64(), (INT_S64(3) << 30) - 1);
    ASSERT_TRUE(package.extract_file(s.folder, "one.again", "one", nullptr, nullptr));
    EXPECT_EQ(s.get("one.again"), pattern(1000, 1));
}

TEST(PackageLimits, ALengthNoPackageCanHoldIsRefusedWhenReading)
{
    // A record whose length was damaged to a value beyond any package: extracting and reading
    // it fail as damage, and nothing is created.
    Scratch s("limits_damaged");
    s.put("a", pattern(100, 3));
    {
        PACKAGE package(s.folder, "p.pkg", 1, 1024, 0, 0);
        ASSERT_TRUE(package.pack_file(s.folder, "a", nullptr, 0, nullptr, nullptr));
    }
    std::string bytes = s.get("p.pkg");
    // The first record directly follows the empty package, so that size is also the record's
    // offset in the file, with the byte-order byte counted.
    const size_t record = empty_package(1024).size();
    ASSERT_EQ(get_le32(bytes, record + 4 + 1 + 12), 100u); // name "a", then three positions
    // As signed 32-bit numbers these are -1 and the lowest value, so a test for "too large" alone
    // would let them through.
    for (INT_U32 length : {0xFFFFFFFFu, 0x80000000u})
    {
        bytes.replace(record + 4 + 1 + 12, 4, le32(length));
        s.put("bad.pkg", bytes);
        PACKAGE package(s.folder, "bad.pkg", 0, 0, 0, 1);
        ASSERT_NE(package.file, nullptr);
        EXPECT_FALSE(package.extract_file(s.folder, "out", "a", nullptr, nullptr));
        EXPECT_STREQ(package.get_failure_reason(), "the package is damaged");
        EXPECT_FALSE(s.exists("out"));
        std::vector<INT_U8> data;
        EXPECT_FALSE(package.read_file("a", data));
    }
}

// A preloaded package finds each name wherever it stands (an index, not a walk of the list),
// and what packing changed reaches the disk by the time the package is gone: records added in
// this opening as they are completed, the older ones when it is saved. Files replaced after
// their record was written must come back with their new contents, in both modes of reading.
TEST(Package, PreloadedPackingOfManyFilesAndReplacementsReadsBackWhole)
{
    Scratch s("preload-many");
    const int count = 300;
    // Sizes run from 0 to below 2500, so "f0" is empty and starts out as a record without blocks.
    for (int i = 0; i < count; ++i)
        s.put("f" + std::to_string(i), pattern(size_t(i * 37) % 2500, unsigned(i)));
    s.put("other", pattern(1500, 999));
    {
        // An old record, preloaded from disk, that the new ones are linked behind.
        PACKAGE package(s.folder, "p.pkg", 1, 256, 0, 0);
        ASSERT_TRUE(package.pack_file(s.folder, "f0", nullptr, 0, nullptr, nullptr));
    }
    {
        // Preloaded and writable: new records join those read from disk, and the lookups below
        // must find both kinds.
        PACKAGE package(s.folder, "p.pkg", 0, 0, 1, 0);
        ASSERT_NE(package.file, nullptr);
        for (int i = 1; i < count; ++i)
            ASSERT_TRUE(package.pack_file(s.folder, ("f" + std::to_string(i)).c_str(), nullptr, 0,
                                          nullptr, nullptr))
                << i;
        // Looked up out of order, then every seventh replaced (the old record among them).
        for (int i = count - 1; i >= 0; i -= 3)
            EXPECT_TRUE(package.is_file_packed(("f" + std::to_string(i)).c_str())) << i;
        // The first number past the end is in neither kind and must not be found.
        EXPECT_FALSE(package.is_file_packed(("f" + std::to_string(count)).c_str()));
        for (int i = 0; i < count; i += 7)
            ASSERT_TRUE(package.pack_file(s.folder, "other", ("f" + std::to_string(i)).c_str(), 1,
                                          nullptr, nullptr))
                << i;
    }
    for (int preload = 0; preload <= 1; ++preload)
    {
        PACKAGE package(s.folder, "p.pkg", 0, 0, INT_U8(preload), 1);
        ASSERT_NE(package.file, nullptr);
        for (int i = 0; i < count; ++i)
        {
            const std::string name = "f" + std::to_string(i);
            std::vector<INT_U8> bytes;
            ASSERT_TRUE(package.read_file(name.c_str(), bytes)) << name;
            // Multiples of seven were replaced, "f0" among them, and must show the new contents;
            // the other files must not have been touched by the blocks that changed hands.
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), s.get(i % 7 == 0 ? "other" : name))
                << name << " preload " << preload;
        }
    }
}
