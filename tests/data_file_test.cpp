// DATA_FILE: cache, byte-order header, gzip streams, the buffer pool and write failures.
#include "data_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "host_data_file.h"
#include "small_disk.h"
#include "test_env.h"
#include "velk_error.h"

namespace {

using velk_test::make_scratch_subdir;
using velk_test::read_file;
using velk_test::write_file;

// Opens a data file the way FOLDER does: fopen with the data file's stdio mode (a missing file
// is created first for read-and-write), then the opening protocol.
bool open_data(DATA_FILE& df, const std::string& path, FILE_MODE mode, char byte_order,
               INT_U8 compressed = 0)
{
    if (mode == FILE_MODE_READ_WRITE && access(path.c_str(), F_OK) != 0)
        write_file(path, "");
    FILE* f = std::fopen(path.c_str(), DATA_FILE::get_stdio_mode(mode));
    if (!f)
        return false;
    FOLDER folder;
    // A byte_order of DATA_FILE_BYTE_ORDER_HEADER puts or expects a header byte before the data, 0
    // means plain data without one, and 1 means no header but swapped values.
    return df.open_stream(f, mode, byte_order, compressed, folder, path.c_str()) == 1;
}

// Unpacks with zlib's own reader instead of DATA_FILE, so that an error in the writer cannot be
// hidden by a matching one in the reader.
std::string gunzip(const std::string& path)
{
    gzFile gz = gzopen(path.c_str(), "rb");
    std::string out;
    char buf[4096];
    int n;
    // gzread gives 0 at the end and -1 on an error, and both end the loop. It also passes a file
    // that is not gzip through unchanged, so a test that cares whether a file is really compressed
    // has to look at its raw bytes.
    while ((n = gzread(gz, buf, sizeof buf)) > 0)
        out.append(buf, n);
    gzclose(gz);
    return out;
}

class DataFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = make_scratch_subdir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The error code is global. Without this reset, an error left by an earlier test could
        // satisfy a check for one here.
        set_error_code(0, nullptr);
    }
    std::string path(const char* name) const { return dir + "/" + name; }
    std::string dir;
};

TEST_F(DataFileTest, CacheSizeIsClamped)
{
    // -1 asks for the default size. Other sizes are held between 1024 and 52428800, so -5 gives
    // the minimum and not the default.
    const struct
    {
        INT_S32 asked, got;
    } cases[] = {{-1, 524288}, {100, 1024}, {100000000, 52428800}, {-5, 1024}, {4096, 4096}};
    for (const auto& c : cases)
    {
        DATA_FILE df(c.asked);
        EXPECT_EQ(df.cache_sz, c.got) << c.asked;
        // No shared pool is set up here, so the buffer belongs to the file itself, which -1 stands
        // for.
        EXPECT_EQ(df.pool_index, -1);
    }
}

TEST_F(DataFileTest, HeaderIsWrittenAsZeroAndNotCounted)
{
    DATA_FILE df(1024);
    ASSERT_TRUE(open_data(df, path("h.bin"), FILE_MODE_WRITE, DATA_FILE_BYTE_ORDER_HEADER));
    // The header byte is already accounted for, yet positions start at 0 behind it. After four
    // bytes of data the length is 4 while the file on the disk has 5.
    EXPECT_EQ(df.get_pos(), 0);
    EXPECT_TRUE(df << INT_S32(0x04030201));
    EXPECT_EQ(df.get_length(), 4);
    EXPECT_EQ(df.close_stream(), 1);
    std::string bytes;
    ASSERT_TRUE(read_file(path("h.bin"), bytes));
    EXPECT_EQ(bytes, std::string("\x00\x01\x02\x03\x04", 5));
}

TEST_F(DataFileTest, ReaderSwapsOnAnyNonZeroHeaderByte)
{
    // In the first row the header is 01 and the data 00 00 00 01, which reversed gives 1; read
    // unswapped it would be 16777216. The row with 7F shows that the header is tested for being
    // non-zero, not for one particular value.
    const struct
    {
        const char* bytes;
        char byte_order;
        INT_S32 expected;
    } cases[] = {
        {"\x01\x00\x00\x00\x01", DATA_FILE_BYTE_ORDER_HEADER, 1},
        {"\x7F\x00\x00\x00\x01", DATA_FILE_BYTE_ORDER_HEADER, 1},
        {"\x00\x01\x00\x00\x00", DATA_FILE_BYTE_ORDER_HEADER, 1},
        {"\x01\x00\x00\x00", 0, 1}, // foreign format: no header, no swap
        {"\x00\x00\x00\x01", 1, 1}, // no header, swap asked by the caller
    };
    for (const auto& c : cases)
    {
        // The rows contain zero bytes, so their length cannot be taken from the text and is worked
        // out here: four bytes of data, plus one where there is a header.
        size_t len = c.byte_order == DATA_FILE_BYTE_ORDER_HEADER ? 5 : 4;
        ASSERT_TRUE(write_file(path("s.bin"), std::string(c.bytes, len)));
        DATA_FILE df(1024);
        ASSERT_TRUE(open_data(df, path("s.bin"), FILE_MODE_READ, c.byte_order));
        EXPECT_EQ(df.get_length(), 4);
        INT_S32 value = 0;
        EXPECT_TRUE(df >> value);
        EXPECT_EQ(value, c.expected);
        df.close_stream();
    }
}

TEST_F(DataFileTest, SetPosFromEndAndWithinCache)
{
    ASSERT_TRUE(write_file(path("p.bin"), "0123456789"));
    DATA_FILE df(1024);
    ASSERT_TRUE(open_data(df, path("p.bin"), FILE_MODE_READ, 0));
    df.set_pos(0, 1);
    EXPECT_EQ(df.get_pos(), 10);
    INT_U8 buf[8];
    EXPECT_EQ(df.read_data_block(buf, 4), 0);
    df.set_pos(-4, 1);
    // Eight bytes are asked for and four are left: the short count is returned and is no failure.
    // At the very end, as above, the count is 0.
    EXPECT_EQ(df.read_data_block(buf, 8), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 4), "6789");
    // The earlier read ran to the end of the file, so this goes back to data that has already been
    // passed.
    df.set_pos(2, 0);
    EXPECT_EQ(df.read_data_block(buf, 3), 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 3), "234");
    df.close_stream();
}

TEST_F(DataFileTest, OffsetsBeyondTwoAndFourGiBStayWhole)
{
    // Markers written at offsets past 2 GiB and past 4 GiB (the gaps stay sparse on the disk)
    // land there and read back there; the 32-bit position and length stop at their largest
    // value instead of wrapping, and counting from the end counts from the true end.
    const std::string big = path("big.bin");
    {
        // Tries whether the file system accepts a file of this size before relying on it; the last
        // marker ends a little above 5 GiB. Opening for writing below starts the file anew,
        // otherwise the size check further down would find 6 GiB.
        FILE* probe = std::fopen(big.c_str(), "wb");
        ASSERT_NE(probe, nullptr);
        bool sparse = ::ftruncate(fileno(probe), off_t(6) << 30) == 0;
        std::fclose(probe);
        if (!sparse)
            GTEST_SKIP() << "the file system holds no sparse file of 6 GiB here";
    }
    // The first offset is just past the point where a signed 32-bit number turns negative. The
    // other two are past 32 bits altogether: cut to that width they would become 7 and 1 GiB + 1,
    // and the markers would land there.
    const INT_S64 offsets[] = {(INT_S64(2) << 30) + 4093, (INT_S64(4) << 30) + 7,
                               (INT_S64(5) << 30) + 1};
    // Each marker spells out its own offset, so reading the wrong place cannot pass by chance.
    auto marker = [](INT_S64 offset) { return "at " + std::to_string(offset); };
    {
        DATA_FILE df(1024);
        ASSERT_TRUE(open_data(df, big, FILE_MODE_WRITE, DATA_FILE_BYTE_ORDER_HEADER));
        for (INT_S64 offset : offsets)
        {
            df.set_pos64(offset, 0);
            EXPECT_EQ(df.get_pos64(), offset);
            EXPECT_EQ(df.get_pos(), DATA_FILE_MAX_POS32);
            const std::string text = marker(offset);
            ASSERT_EQ(df.write_data_block(reinterpret_cast<const INT_U8*>(text.data()),
                                          INT_S32(text.size())),
                      INT_S32(text.size()));
        }
        EXPECT_EQ(df.close_stream(), 1);
    }
    // The end of the last marker is the length of the data; the gaps before it count although
    // nothing was written there.
    const INT_S64 length = offsets[2] + INT_S64(marker(offsets[2]).size());
    struct stat st;
    ASSERT_EQ(::stat(big.c_str(), &st), 0);
    EXPECT_EQ(INT_S64(st.st_size), length + 1); // and the header byte
    for (FILE_MODE mode : {FILE_MODE_READ, FILE_MODE_READ_WRITE})
    {
        DATA_FILE df(1024);
        ASSERT_TRUE(open_data(df, big, mode, DATA_FILE_BYTE_ORDER_HEADER));
        EXPECT_EQ(df.get_length64(), length);
        EXPECT_EQ(df.get_length(), DATA_FILE_MAX_POS32);
        char buffer[32];
        for (INT_S64 offset : offsets)
        {
            const std::string text = marker(offset);
            df.set_pos64(offset, 0);
            ASSERT_EQ(df.read_data_block(reinterpret_cast<INT_U8*>(buffer), INT_S32(text.size())),
                      INT_S32(text.size()));
            EXPECT_EQ(std::string(buffer, text.size()), text);
        }
        const std::string last = marker(offsets[2]);
        // The 32-bit call can still reach the last marker because its small negative distance is
        // taken from the true end. Taken from the capped length it would land near 2 GiB.
        df.set_pos(-INT_S32(last.size()), 1);
        EXPECT_EQ(df.get_pos64(), offsets[2]);
        // 32 bytes are asked for but the file ends with the marker, so its size is what comes
        // back.
        ASSERT_EQ(df.read_data_block(reinterpret_cast<INT_U8*>(buffer), 32), INT_S32(last.size()));
        EXPECT_EQ(std::string(buffer, last.size()), last);
        df.close_stream();
    }
    ASSERT_EQ(::unlink(big.c_str()), 0);
}

TEST_F(DataFileTest, WriteBackCacheOverReadWriteFile)
{
    std::string original;
    for (int i = 0; i < 30; ++i)
        original.push_back(static_cast<char>('A' + i));
    ASSERT_TRUE(write_file(path("rw.bin"), original));
    DATA_FILE df(1024);
    ASSERT_TRUE(open_data(df, path("rw.bin"), FILE_MODE_READ_WRITE, 0));
    // A read-and-write file opens at its end, so without the move to 0 below the ten bytes would
    // be appended.
    EXPECT_EQ(df.get_pos(), 30);
    df.set_pos(0, 0);
    EXPECT_EQ(df.write_data_block(reinterpret_cast<const INT_U8*>("abcdefghij"), 10), 10);
    df.set_pos(0, 0);
    INT_U8 buf[20];
    // No flush has been asked for, so this read has to join the ten bytes just written with the
    // ten old ones that follow them.
    ASSERT_EQ(df.read_data_block(buf, 20), 20);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 20),
              "abcdefghij" + original.substr(10, 10));
    EXPECT_EQ(df.close_stream(), 1);
    std::string bytes;
    ASSERT_TRUE(read_file(path("rw.bin"), bytes));
    EXPECT_EQ(bytes, "abcdefghij" + original.substr(10));
}

// A file read and written in part, its cache then made larger or smaller: the written bytes
// reach the file, and reading goes on from the same place.
TEST_F(DataFileTest, ACacheOfAnotherSizeKeepsThePositionAndTheWrittenBytes)
{
    // The pattern repeats after 251 bytes, a length that does not divide the cache sizes, so data
    // read from a shifted place does not match.
    std::string original;
    for (int i = 0; i < 5000; ++i)
        original.push_back(static_cast<char>(i * 7 % 251));
    // A request of 100 is raised to the minimum of 1024, and the last row asks for the size the
    // cache already has.
    const struct
    {
        INT_S32 first, then, got;
    } cases[] = {{1024, 4096, 4096}, {4096, 1024, 1024}, {2048, 100, 1024}, {2048, 2048, 2048}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.first << " -> " << c.then);
        ASSERT_TRUE(write_file(path("resized.bin"), original));
        DATA_FILE df(c.first);
        ASSERT_TRUE(open_data(df, path("resized.bin"), FILE_MODE_READ_WRITE, 0));
        df.set_pos(0, 0);
        std::string bytes(2000, '\0');
        INT_U8* buffer = reinterpret_cast<INT_U8*>(&bytes[0]);
        ASSERT_EQ(df.read_data_block(buffer, 1500), 1500);
        EXPECT_EQ(bytes.substr(0, 1500), original.substr(0, 1500));
        // These bytes go to positions 1500 to 1502 and may still be waiting in the cache when it
        // is replaced below. Dropping the old buffer without writing it out would lose them.
        EXPECT_EQ(df.write_data_block(reinterpret_cast<const INT_U8*>("xyz"), 3), 3);
        ASSERT_TRUE(df.set_cache_size(c.then));
        EXPECT_EQ(df.cache_sz, c.got);
        EXPECT_EQ(df.get_pos(), 1503);
        // Reads on from 1503, across the end of even the largest cache tried here, so both the
        // kept position and the refilling of the new buffer are checked.
        ASSERT_EQ(df.read_data_block(buffer, 2000), 2000);
        EXPECT_EQ(bytes, original.substr(1503, 2000));
        EXPECT_EQ(df.close_stream(), 1);
        std::string written;
        ASSERT_TRUE(read_file(path("resized.bin"), written));
        // Exactly three bytes differ from the original: the text went to its own place, and
        // nothing around it was moved or written twice.
        EXPECT_EQ(written, original.substr(0, 1500) + "xyz" + original.substr(1503));
    }
}

TEST_F(DataFileTest, ReadWriteWithHeaderOnMissingFileCreatesHeader)
{
    DATA_FILE df(1024);
    // Opening a missing file for reading and writing puts the header in at once, so position and
    // length start at 0 as for a new file. Opened for reading, an empty file is refused instead.
    ASSERT_TRUE(open_data(df, path("new.bin"), FILE_MODE_READ_WRITE, DATA_FILE_BYTE_ORDER_HEADER));
    EXPECT_EQ(df.get_pos(), 0);
    EXPECT_EQ(df.get_length(), 0);
    EXPECT_FALSE(df.swap);
    EXPECT_TRUE(df << INT_U16(0xBEEF));
    EXPECT_EQ(df.close_stream(), 1);
    std::string bytes;
    ASSERT_TRUE(read_file(path("new.bin"), bytes));
    EXPECT_EQ(bytes, std::string("\x00\xEF\xBE", 3));
}

TEST_F(DataFileTest, BlocksLargerThanTheCacheRoundTrip)
{
    std::string data;
    for (int i = 0; i < 5000; ++i)
        data.push_back(static_cast<char>(i * 7));
    // Runs once plain and once compressed, on the same path, so the second round replaces the file
    // of the first.
    for (INT_U8 compressed = 0; compressed < 2; ++compressed)
    {
        DATA_FILE out(1024);
        ASSERT_TRUE(open_data(out, path("big.bin"), FILE_MODE_WRITE, DATA_FILE_BYTE_ORDER_HEADER,
                              compressed));
        // Small writes through the cache around one block that bypasses it.
        EXPECT_EQ(out.write_data_block(reinterpret_cast<const INT_U8*>(data.data()), 100), 100);
        // The 100 bytes written before may still be in the cache. They have to reach the file
        // ahead of this block, or the data would come out in the wrong order.
        EXPECT_EQ(out.write_data_block(reinterpret_cast<const INT_U8*>(data.data()) + 100, 3000),
                  3000);
        EXPECT_EQ(out.write_data_block(reinterpret_cast<const INT_U8*>(data.data()) + 3100, 1900),
                  1900);
        EXPECT_EQ(out.get_length(), 5000);
        EXPECT_EQ(out.close_stream(), 1);

        DATA_FILE in(1024);
        ASSERT_TRUE(open_data(in, path("big.bin"), FILE_MODE_READ, DATA_FILE_BYTE_ORDER_HEADER,
                              compressed));
        EXPECT_EQ(in.get_length(), 5000);
        std::string back(5000, 0);
        EXPECT_EQ(in.read_data_block(reinterpret_cast<INT_U8*>(&back[0]), 5000), 5000);
        EXPECT_EQ(back, data) << int(compressed);
        INT_U8 extra;
        // At the end a read gives 0 bytes, and the file then reports its end in both the plain and
        // the compressed round.
        EXPECT_EQ(in.read_data_block(&extra, 1), 0);
        EXPECT_TRUE(in.is_at_end());
        // Backwards inside a compressed stream rewinds and reads forward.
        in.set_pos(10, 0);
        EXPECT_EQ(in.read_data_block(&extra, 1), 1);
        EXPECT_EQ(extra, static_cast<INT_U8>(data[10]));
        in.close_stream();
    }
}

TEST_F(DataFileTest, GzipKeepsHeaderInsideCompressedData)
{
    DATA_FILE out(1024);
    ASSERT_TRUE(open_data(out, path("z.bin"), FILE_MODE_WRITE, DATA_FILE_BYTE_ORDER_HEADER, 1));
    EXPECT_TRUE(out.write_dynamic_text("hello"));
    EXPECT_EQ(out.close_stream(), 1);
    std::string raw;
    ASSERT_TRUE(read_file(path("z.bin"), raw));
    ASSERT_GE(raw.size(), 2u);
    // 1F 8B is how a gzip stream begins. Finding it at the very start of the file shows that the
    // header byte is not stored in front of the compressed data; the check below finds it inside.
    EXPECT_EQ(static_cast<unsigned char>(raw[0]), 0x1F);
    EXPECT_EQ(static_cast<unsigned char>(raw[1]), 0x8B);
    EXPECT_EQ(gunzip(path("z.bin")), std::string("\x00\x05\x00\x00\x00hello", 10));

    // A foreign byte order inside the compressed data is found too.
    gzFile gz = gzopen(path("zs.bin").c_str(), "wb");
    // A header of 01 and then 5 with its highest byte first, as a machine of the other byte order
    // would write it.
    gzwrite(gz, "\x01\x00\x00\x00\x05", 5);
    gzclose(gz);
    DATA_FILE in(1024);
    ASSERT_TRUE(open_data(in, path("zs.bin"), FILE_MODE_READ, DATA_FILE_BYTE_ORDER_HEADER, 1));
    EXPECT_TRUE(in.swap);
    EXPECT_EQ(in.get_length(), 4);
    INT_S32 value = 0;
    EXPECT_TRUE(in >> value);
    EXPECT_EQ(value, 5);
    in.close_stream();
}

TEST_F(DataFileTest, CompressedWriterCannotGoBack)
{
    DATA_FILE df(1024);
    ASSERT_TRUE(open_data(df, path("back.gz"), FILE_MODE_WRITE, DATA_FILE_BYTE_ORDER_HEADER, 1));
    EXPECT_EQ(df.write_data_block(reinterpret_cast<const INT_U8*>("abcdef"), 6), 6);
    df.set_pos(2, 0); // inside the cache: allowed until the cache goes out
    EXPECT_EQ(df.write_data_block(reinterpret_cast<const INT_U8*>("XY"), 2), 2);
    // The whole cache goes out, not just the part up to position 4: abcdef with XY over cd gives
    // abXYef, six bytes.
    EXPECT_TRUE(df.flush_cache());
    EXPECT_EQ(df.get_pos(), 6); // the stream stays at its end
    // What has been compressed cannot be rewritten, so this move has no effect, and the next two
    // bytes are appended.
    df.set_pos(0, 0);
    EXPECT_EQ(df.get_pos(), 6);
    EXPECT_EQ(df.write_data_block(reinterpret_cast<const INT_U8*>("gh"), 2), 2);
    EXPECT_EQ(df.close_stream(), 1);
    // The literal is split because a hex escape takes in as many hex digits as follow: in one
    // piece the a and b would become part of the escape.
    EXPECT_EQ(gunzip(path("back.gz")), std::string("\x00"
                                                   "abXYefgh",
                                                   9));
}

TEST_F(DataFileTest, CompressedReadWriteOpensAtTheEnd)
{
    gzFile gz = gzopen(path("m2.bin").c_str(), "wb");
    // Split for the same reason: the letters a to f are hex digits and would be swallowed by the
    // escape.
    gzwrite(gz,
            "\x00"
            "abcdef",
            7);
    gzclose(gz);
    DATA_FILE df(1024);
    ASSERT_TRUE(
        open_data(df, path("m2.bin"), FILE_MODE_READ_WRITE, DATA_FILE_BYTE_ORDER_HEADER, 1));
    EXPECT_EQ(df.get_length(), 6);
    EXPECT_EQ(df.get_pos(), 6);
    // Writing into a compressed file opened this way is not supported: it fails, not corrupts.
    EXPECT_EQ(df.write_data_block(reinterpret_cast<const INT_U8*>("x"), 1), 0);
    // The refused write left nothing waiting to go out, so closing succeeds.
    EXPECT_EQ(df.close_stream(), 1);
}

TEST_F(DataFileTest, VelkGzopenWorksAtTheFilePosition)
{
    // A plain prefix, then a gzip member, then a plain suffix: the stream starts where the file
    // stands and closing it leaves the file open for more.
    FILE* f = std::fopen(path("embedded.bin").c_str(), "w+b");
    ASSERT_TRUE(f);
    std::fputs("PREFIX", f);
    gzFile gz = velk_gzopen(f, "w9");
    ASSERT_TRUE(gz);
    EXPECT_EQ(gzwrite(gz, "payload payload payload", 23), 23);
    EXPECT_EQ(velk_gzclose(gz), 0);
    // Goes to the end explicitly, so that the suffix lands behind the compressed data wherever
    // closing the gzip stream left the file position.
    std::fseek(f, 0, SEEK_END);
    std::fputs("SUFFIX", f);
    // Six is the length of the prefix: reading must start exactly at the first byte of the
    // compressed data.
    std::fseek(f, 6, SEEK_SET);
    gz = velk_gzopen(f, "r");
    ASSERT_TRUE(gz);
    // Gives the unpacked length, which zlib's own gzseek cannot do because it does not support
    // SEEK_END. A distance other than 0 from the end is refused with -1.
    EXPECT_EQ(velk_gzseek(gz, 0, SEEK_END), 23);
    EXPECT_EQ(velk_gzseek(gz, -1, SEEK_END), -1);
    // The seek above went to the end, so reading from the first byte needs a rewind.
    EXPECT_EQ(gzrewind(gz), 0);
    char buf[32] = {0};
    EXPECT_EQ(gzread(gz, buf, 7), 7);
    EXPECT_STREQ(buf, "payload");
    EXPECT_EQ(velk_gzclose(gz), 0);
    // Plain data is not a gzip stream.
    std::fseek(f, 0, SEEK_SET);
    // At position 0 stands the word PREFIX, which does not begin like gzip. The refusal gives a
    // null stream and leaves the file to the caller, who closes it below.
    EXPECT_EQ(velk_gzopen(f, "r"), nullptr);
    std::fclose(f);
}

TEST_F(DataFileTest, UnreadCacheBytesAreNotTheEnd)
{
    ASSERT_TRUE(write_file(path("e.bin"), "abcd"));
    DATA_FILE df(1024);
    ASSERT_TRUE(open_data(df, path("e.bin"), FILE_MODE_READ, 0));
    INT_U8 c;
    EXPECT_EQ(df.read_data_block(&c, 1), 1); // the whole file is now in the cache
    // The file beneath has been read to its end, but three bytes are still in the cache. Judging
    // by the file alone would make a reading loop stop after one byte.
    EXPECT_FALSE(df.is_at_end());
    INT_U8 rest[3];
    EXPECT_EQ(df.read_data_block(rest, 3), 3);
    EXPECT_TRUE(df.is_at_end());
    df.close_stream();
    // A closed file still answers: it is at its end, has length 0 and reads nothing.
    EXPECT_TRUE(df.is_at_end());
    EXPECT_EQ(df.get_length(), 0);
    EXPECT_EQ(df.read_data_block(&c, 1), 0);
}

TEST_F(DataFileTest, SharedPoolHandsOutAndTakesBackBuffers)
{
    // Two slots are offered. In the block below the first two files take them and the third,
    // finding both in use, gets a buffer of its own. Leaving the block hands the two back.
    DATA_FILE::set_cache_buffers_sz(2);
    {
        DATA_FILE a(4096);
        EXPECT_EQ(a.pool_index, 0);
        DATA_FILE small(1024);
        EXPECT_EQ(small.pool_index, 1);
        DATA_FILE own(1024);
        EXPECT_EQ(own.pool_index, -1);
    }
    {
        // Slot 1 (1024 bytes) is too small and passed over; slot 0 is reused as it is.
        DATA_FILE b(2048);
        EXPECT_EQ(b.pool_index, 0);
        INT_U8* first = b.cache;
        DATA_FILE c(2048);
        // Slot 0 is held by the file above and slot 1 is too small, so this one gets its own
        // buffer.
        EXPECT_EQ(c.pool_index, -1);
        EXPECT_EQ(DATA_FILE::cache_buffers[0], first);
    }
    // Done after both blocks have ended and their files have returned their buffers. It also
    // leaves the process without a pool, which the tests that expect a pool index of -1 depend on.
    DATA_FILE::set_cache_buffers_sz(0);
    EXPECT_EQ(DATA_FILE::cache_buffers_sz, 0);
    EXPECT_EQ(DATA_FILE::cache_buffers, nullptr);
}

TEST_F(DataFileTest, OpeningFailuresLeaveTheFileClosed)
{
    DATA_FILE df(1024);
    // A stream that could not be opened is passed on as null and reported as an ordinary failure.
    EXPECT_EQ(df.open_stream(nullptr, FILE_MODE_READ, 0, 0, FOLDER(), "missing"), 0);
    EXPECT_FALSE(open_data(df, path("missing.bin"), FILE_MODE_READ, 0));
    // Data of ours needs its header byte; a compressed file must be gzip.
    ASSERT_TRUE(write_file(path("empty.bin"), ""));
    EXPECT_FALSE(open_data(df, path("empty.bin"), FILE_MODE_READ, DATA_FILE_BYTE_ORDER_HEADER));
    ASSERT_TRUE(write_file(path("plain.bin"), "not gzip at all"));
    EXPECT_FALSE(open_data(df, path("plain.bin"), FILE_MODE_READ, 0, 1));
    EXPECT_EQ(df.file, nullptr);
    EXPECT_EQ(df.get_length(), 0);
    // Root may read a file whatever its permissions, so the check makes sense for other users
    // alone.
    if (geteuid() != 0)
    {
        ASSERT_TRUE(write_file(path("locked.bin"), "x"));
        chmod(path("locked.bin").c_str(), 0);
        EXPECT_FALSE(open_data(df, path("locked.bin"), FILE_MODE_READ, 0));
    }
}

TEST_F(DataFileTest, DamagedGzipReadsWhatIsThere)
{
    DATA_FILE out(1024);
    ASSERT_TRUE(open_data(out, path("cut.bin"), FILE_MODE_WRITE, 0, 1));
    std::string data(20000, 'q');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>((i * 131) >> 3);
    out.write_data_block(reinterpret_cast<const INT_U8*>(data.data()),
                         static_cast<INT_S32>(data.size()));
    ASSERT_EQ(out.close_stream(), 1);
    std::string raw;
    ASSERT_TRUE(read_file(path("cut.bin"), raw));
    // Keeps the first half of the compressed bytes, so the stream breaks off in the middle and its
    // closing checksum is gone.
    ASSERT_TRUE(write_file(path("cut.bin"), raw.substr(0, raw.size() / 2)));
    DATA_FILE in(1024);
    // Opening still succeeds. The damage shows in a length below 20000, and that length has to
    // agree with the number of bytes that can really be read.
    ASSERT_TRUE(open_data(in, path("cut.bin"), FILE_MODE_READ, 0, 1));
    EXPECT_LT(in.get_length(), 20000);
    std::string back(20000, 0);
    INT_S32 got = in.read_data_block(reinterpret_cast<INT_U8*>(&back[0]), 20000);
    EXPECT_EQ(got, in.get_length());
    // What comes back is the true beginning of the data, with no wrong bytes before the break.
    EXPECT_EQ(back.substr(0, got), data.substr(0, got));
    in.close_stream();
}

TEST_F(DataFileTest, OpenedAndClosedThroughAFolder)
{
    FOLDER folder;
    ASSERT_TRUE(folder.set_from_path_string(dir.c_str()));
    DATA_FILE* df = folder.open_data_file("f.bin", FILE_MODE_READ_WRITE,
                                          DATA_FILE_BYTE_ORDER_HEADER, INT_U8(1));
    EXPECT_EQ(df, nullptr); // an empty file is no gzip stream
    df = folder.open_data_file("g.bin", FILE_MODE_READ_WRITE, DATA_FILE_BYTE_ORDER_HEADER,
                               INT_U8(0));
    ASSERT_NE(df, nullptr);
    EXPECT_STREQ(df->filename.text, "g.bin");
    EXPECT_TRUE(*df << INT_U16(7));
    FOLDER::close(df);
    // Closing through the folder also clears the caller's pointer, so it cannot be used again by
    // mistake.
    EXPECT_EQ(df, nullptr);
    std::string bytes;
    ASSERT_TRUE(read_file(path("g.bin"), bytes));
    EXPECT_EQ(bytes, std::string("\x00\x07\x00", 3));
}

// Writes that cannot reach the disk: every layer reports them with soft error 4104.
class DataFileFullDiskTest : public DataFileTest
{
};

TEST_F(DataFileFullDiskTest, DevFullFailsFlushAndClose)
{
    for (INT_U8 compressed = 0; compressed < 2; ++compressed)
    {
        // The fixture clears the error before the test starts, not between the two rounds.
        set_error_code(0, nullptr);
        DATA_FILE df(1024);
        FILE* f = std::fopen("/dev/full", "wb");
        if (!f)
            GTEST_SKIP() << "this system has no /dev/full (a container may leave it out): the "
                            "write to a full device is not checked here";
        ASSERT_EQ(df.open_stream(f, FILE_MODE_WRITE, 0, compressed, FOLDER(), "full.bin"), 1);
        std::string data(600, 'x');
        // 600 bytes fit in the cache of 1024, so the write reports success although the device can
        // take nothing. The failure comes to light when the cache has to go out.
        EXPECT_EQ(df.write_data_block(reinterpret_cast<const INT_U8*>(data.data()), 600), 600);
        // The compressed round leaves these checks out: zlib may hold small amounts of output
        // back, so the failure is expected at closing.
        if (!compressed)
        {
            EXPECT_FALSE(df.flush_cache());
            EXPECT_EQ(current_error_code, SOFT_ERROR_FILE_WRITE);
            EXPECT_STREQ(current_arg_string, "full.bin");
            // A block that has to flush the cache first reports the failure as 0 written.
            EXPECT_EQ(df.write_data_block(reinterpret_cast<const INT_U8*>(data.data()), 600), 600);
            // After the failed flush 600 bytes are accepted again. Another 600 would make 1200,
            // more than the cache holds, so it has to go out first and fails.
            EXPECT_EQ(df.write_data_block(reinterpret_cast<const INT_U8*>(data.data()), 600), 0);
        }
        // Clears the error of the flush, so that the one checked below must come from closing.
        set_error_code(0, nullptr);
        EXPECT_EQ(df.close_stream(), 0) << int(compressed);
        EXPECT_EQ(current_error_code, SOFT_ERROR_FILE_WRITE);
    }
}

TEST_F(DataFileFullDiskTest, FileSizeLimitFailsWrites)
{
    // While the limit stands, results are just collected in variables. They are judged after it is
    // lifted, because a failing check may itself have to write its report to a file.
    velk_test::FILE_SIZE_LIMIT limit(4096);
    ASSERT_TRUE(limit.ok);

    DATA_FILE df(1024);
    bool opened = open_data(df, path("limited.bin"), FILE_MODE_WRITE, DATA_FILE_BYTE_ORDER_HEADER);
    std::string data(3000, 'y');
    // With the header byte this makes 3001 bytes, below the limit of 4096. The second block would
    // bring the file to 6001, so it cannot be written whole.
    INT_S32 first =
        opened ? df.write_data_block(reinterpret_cast<const INT_U8*>(data.data()), 3000) : -1;
    INT_S32 second =
        opened ? df.write_data_block(reinterpret_cast<const INT_U8*>(data.data()), 3000) : -1;
    INT_U8 closed = opened ? df.close_stream() : 1;

    limit.lift();
    ASSERT_TRUE(opened);
    EXPECT_EQ(first, 3000);
    EXPECT_LT(second, 3000);
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(current_error_code, SOFT_ERROR_FILE_WRITE);
}

} // namespace
