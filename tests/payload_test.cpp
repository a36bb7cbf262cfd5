// The appended payload: a round trip through a copy of an executable, damaged payloads
// (oversized, negative and truncated chunks, bad zlib data, bad trailers) that must fail cleanly,
// the start-up step that unpacks into "$TEMP", and loading the package.
#include "database.h"
#include "install_engine.h"
#include "os_services.h"
#include "payload.h"
#include "skin_file.h"
#include "test_switches.h"

#include "name_planter.h"
#include "package_builder.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>

#include <string>
#include <vector>

namespace {

// Highest byte first, as the payload stores its lengths: 4096 becomes 00 00 10 00. The shift works
// on the unsigned value, so a negative length keeps its bit pattern and -5 becomes FF FF FF FB.
std::string be32(INT_S32 value)
{
    std::string bytes(4, 0);
    for (INT_S32 i = 3; i >= 0; --i)
    {
        bytes[size_t(i)] = char(value & 0xFF);
        value = INT_S32(INT_U32(value) >> 8);
    }
    return bytes;
}

std::string zlib(const std::string& data)
{
    // compressBound gives the worst case, so compress has room enough; it then sets length to the
    // real size and the spare bytes are cut off.
    uLongf length = compressBound(uLong(data.size()));
    std::string packed(length, 0);
    compress(reinterpret_cast<Bytef*>(&packed[0]), &length,
             reinterpret_cast<const Bytef*>(data.data()), uLong(data.size()));
    packed.resize(length);
    return packed;
}

// An executable stand-in, a payload with the given chunk size, flag and raw chunk records, and
// the trailer.
std::string make_file(INT_S32 chunk_size, INT_U8 compressed, const std::string& chunks)
{
    // The literal is split because the "E" would otherwise be read as another digit of the hex
    // escape.
    std::string exe = "\x7f"
                      "ELF-not-really-an-executable";
    std::string file = exe;
    file += char(0); // no custom part
    file += be32(chunk_size);
    file += char(compressed);
    file += chunks;
    file += "VELKPAY1";
    std::string offset(8, 0);
    INT_U64 start = exe.size();
    for (INT_S32 i = 7; i >= 0; --i, start >>= 8)
        offset[size_t(i)] = char(start & 0xFF);
    return file + offset;
}

// Writes a length that matches its bytes. The damaged cases put a length of their own in front
// with be32().
std::string chunk(const std::string& bytes)
{
    return be32(INT_S32(bytes.size())) + bytes;
}

struct UNPACKED
{
    PAYLOAD_RESULT result;
    std::string bytes;
};

// Runs the unpacker wholly in memory. The output is copied whatever the result is, so a test can
// also check what was written before the damage was met.
UNPACKED unpack(const std::string& file, INT_S32 workers = 0)
{
    MEMORY_DATA_DEVICE in(reinterpret_cast<const INT_U8*>(file.data()), INT_S32(file.size()));
    MEMORY_DATA_DEVICE out;
    PAYLOAD_HEADER header;
    UNPACKED unpacked;
    unpacked.result = unpack_payload(in, out, header, nullptr, nullptr, workers);
    unpacked.bytes.assign(reinterpret_cast<const char*>(out.get_data()), size_t(out.get_length()));
    return unpacked;
}

} // namespace

TEST(PayloadTest, RoundTripThroughACopyOfTheExecutable)
{
    std::string dir = velk_test::make_scratch_subdir("payload_round_trip");
    PACKAGE_BUILDER builder;
    PACKAGE_BUILDER::INSTALLATION_ENTRY& installation =
        builder.add_installation("Main", "$USERAPP");
    std::string big;
    // 7919 leaves 15 when divided by 26 and shares no factor with it, so the letters run through
    // the whole alphabet and repeat every 26 bytes, which compresses very well.
    for (INT_S32 i = 0; i < 50000; ++i)
        big += char('a' + (i * 7919) % 26);
    builder.add_file(installation, "", "big", big);
    // Bytes that hardly compress: enough chunks that the reader inflates them a batch at a time
    // on a machine of two processors or more.
    std::string noise(300000, 0);
    // A fixed start value makes the bytes the same on every run. The arithmetic is unsigned and
    // wraps by definition, and the top byte is taken because the low bits of such a generator
    // repeat soonest.
    INT_U32 state = 12345;
    for (char& byte : noise)
    {
        state = state * 1103515245u + 12345u;
        byte = char(state >> 24);
    }
    builder.add_file(installation, "", "noise", noise);
    builder.add_language("English");
    FOLDER folder;
    ASSERT_TRUE(folder.set_from_path_string(dir.c_str()));
    ASSERT_TRUE(builder.write(folder));
    std::string package;
    ASSERT_TRUE(velk_test::read_file(dir + "/installer.pkg", package));
    std::string exe(3000, 0);
    for (size_t i = 0; i < exe.size(); ++i)
        exe[i] = char(i * 31 + 7);
    exe[0] = 0x7f;
    ASSERT_TRUE(velk_test::write_file(dir + "/setup", exe));

    for (INT_U8 compressed : {1, 0})
    {
        SCOPED_TRACE(compressed ? "compressed" : "stored");
        PAYLOAD_HEADER header;
        // Small chunks give many of them: the 300000 bytes of noise alone fill more than 73 pieces
        // of 4096 bytes.
        header.chunk_size = 4096;
        header.compressed = compressed;
        ASSERT_TRUE(append_payload_to_executable(folder, "setup", folder, "installer.pkg", folder,
                                                 "setup-full", header));
        std::string made;
        ASSERT_TRUE(velk_test::read_file(dir + "/setup-full", made));
        // The executable has to stand unchanged at the front, since the system starts the combined
        // file through it.
        EXPECT_EQ(made.substr(0, exe.size()), exe);
        struct stat info;
        ASSERT_EQ(stat((dir + "/setup-full").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0755u);

        // Read back through a data file, as the start-up does.
        DATA_FILE* file = folder.open_data_file("setup-full", FILE_MODE_READ, 1);
        ASSERT_NE(file, nullptr);
        MEMORY_DATA_DEVICE out;
        PAYLOAD_HEADER read_header;
        std::vector<INT_S32> progress;
        // The callback is a plain function pointer, so the lambda can capture nothing and the
        // vector reaches it through the data argument.
        EXPECT_EQ(unpack_payload(
                      *file, out, read_header,
                      [](INT_S32 done, INT_S32, void* data) {
                          static_cast<std::vector<INT_S32>*>(data)->push_back(done);
                      },
                      &progress),
                  PAYLOAD_OK);
        FOLDER::close(file);
        std::string unpacked(reinterpret_cast<const char*>(out.get_data()),
                             size_t(out.get_length()));
        // The first byte of a package is not carried in the payload; unpacking writes a 0 in its
        // place. The expected copy is changed the same way before the comparison.
        std::string expected = package;
        expected[0] = 0;
        // Compared whole, reported short: the package is a few hundred kilobytes.
        EXPECT_TRUE(unpacked == expected)
            << "unpacked " << unpacked.size() << " bytes, the package " << expected.size()
            << "; first difference at "
            << std::mismatch(unpacked.begin(), unpacked.end(), expected.begin(), expected.end())
                       .first -
                   unpacked.begin();
        EXPECT_EQ(read_header.compressed, compressed);
        // The stored size may exceed the 4096 asked for. Data that hardly compresses can come out
        // longer than it went in, and a chunk longer than the size in the header is refused on
        // reading.
        EXPECT_GE(read_header.chunk_size, 4096);
        EXPECT_GT(progress.size(), 2u);
    }
}

// The copy is made under a fresh name: a file, a hard link to an outside file or a symbolic link
// to it, planted at that name as the writer opens it, is not written through. A copy that cannot
// be completed or put in place leaves the earlier output as it was and nothing beside it.
TEST(PayloadTest, TheCopyNeverWritesThroughAPlantedNameAndAFailureKeepsTheEarlierOutput)
{
    const std::string dir = velk_test::make_scratch_subdir("payload_planted");
    // The target lies in a separate folder, so a change to it can only come through the planted
    // name.
    const std::string outside = velk_test::make_scratch_subdir("payload_planted_outside") + "/f";
    ASSERT_TRUE(velk_test::make_outside_file(outside));
    ASSERT_TRUE(velk_test::write_file(dir + "/setup", "\x7f"
                                                      "ELF-stand-in"));
    // The explicit length keeps the leading NUL byte: 1 + 7 letters = 8 bytes.
    ASSERT_TRUE(velk_test::write_file(dir + "/installer.pkg", std::string("\0package", 8)));
    FOLDER folder;
    ASSERT_TRUE(folder.set_from_path_string(dir.c_str()));
    for (velk_test::PLANTED kind : {velk_test::PLANTED::FILE, velk_test::PLANTED::HARD_LINK,
                                    velk_test::PLANTED::SYMBOLIC_LINK})
    {
        PAYLOAD_HEADER header;
        // The planter has to be armed before the call, as it acts while the writer opens its
        // temporary file, and it is disarmed right after so that later file work is left alone.
        velk_test::arm_name_planter(kind, ".payload-part", outside);
        EXPECT_TRUE(append_payload_to_executable(folder, "setup", folder, "installer.pkg", folder,
                                                 "setup-full", header));
        velk_test::disarm_name_planter();
        const std::string planted = velk_test::planted_leaf();
        // An empty name would mean that nothing was planted during the call, and the checks that
        // follow would prove nothing.
        ASSERT_FALSE(planted.empty()) << int(kind);
        EXPECT_TRUE(velk_test::is_outside_file_untouched(outside)) << int(kind);
        std::string bytes;
        ASSERT_TRUE(velk_test::read_file(dir + "/setup-full", bytes));
        EXPECT_EQ(bytes.compare(0, 13,
                                "\x7f"
                                "ELF-stand-in"),
                  0);
        // The writer leaves the planted entry where it is. It is removed here, or the folder
        // listing at the end would count it as a leftover.
        ASSERT_EQ(unlink((dir + "/" + planted).c_str()), 0);
    }

    std::string earlier;
    ASSERT_TRUE(velk_test::read_file(dir + "/setup-full", earlier));
    PAYLOAD_HEADER header;
    // No package to append, and a folder standing at the output's name.
    EXPECT_FALSE(append_payload_to_executable(folder, "setup", folder, "missing.pkg", folder,
                                              "setup-full", header));
    // The folder has a file in it, so the finished copy cannot take over its name and the very
    // last step of the writing fails.
    ASSERT_EQ(mkdir((dir + "/in-the-way").c_str(), 0755), 0);
    ASSERT_TRUE(velk_test::write_file(dir + "/in-the-way/x", ""));
    EXPECT_FALSE(append_payload_to_executable(folder, "setup", folder, "installer.pkg", folder,
                                              "in-the-way", header));
    std::string bytes;
    // Neither failure may touch the output of the last good run.
    EXPECT_TRUE(velk_test::read_file(dir + "/setup-full", bytes) && bytes == earlier);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted first. The exact list shows
    // that no temporary file was left by either failure.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"in-the-way", "installer.pkg", "setup", "setup-full"}));
}

TEST(PayloadTest, ExecutablesBeyondTwoAndFourGiBKeepTheirPayload)
{
    // The payload's start is a 64-bit offset: behind an executable of 2 GiB and a little or of
    // over 4 GiB (sparse, so it costs nothing) it is found and unpacked whole, not looked for at
    // a wrapped or clamped position.
    std::string dir = velk_test::make_scratch_subdir("payload_large");
    FOLDER folder;
    ASSERT_TRUE(folder.set_from_path_string(dir.c_str()));
    PACKAGE_BUILDER builder;
    builder.add_file(builder.add_installation("Main", "$USERAPP"), "", "a", std::string(9000, 'q'));
    builder.add_language("English");
    ASSERT_TRUE(builder.write(folder));
    std::string package;
    ASSERT_TRUE(velk_test::read_file(dir + "/installer.pkg", package));
    package[0] = 0;

    // In 32 bits the first size would turn negative and the second would shrink to 17, so each of
    // them exposes a different way of losing the upper half of the offset.
    for (INT_U64 exe_size : {(INT_U64(2) << 30) + 4099, (INT_U64(4) << 30) + 17})
    {
        SCOPED_TRACE(exe_size);
        const std::string exe = dir + "/setup";
        FILE* f = std::fopen(exe.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // Extending the file without writing leaves a hole that reads as zeros and takes up next
        // to no disk space. Where the file system cannot do this the test is skipped, not failed.
        bool sparse = ::ftruncate(fileno(f), off_t(exe_size)) == 0;
        std::fclose(f);
        if (!sparse)
            GTEST_SKIP() << "the file system holds no sparse file of " << exe_size << " bytes";
        {
            // The payload is written in place behind the existing bytes, so no gigabytes are
            // copied. The block ends with both files closed, before the reader opens the result.
            DATA_FILE* out = folder.open_data_file("setup", FILE_MODE_READ_WRITE, 0);
            ASSERT_NE(out, nullptr);
            DATA_FILE* in = folder.open_data_file("installer.pkg", FILE_MODE_READ, 0);
            ASSERT_NE(in, nullptr);
            out->set_pos(0, 1);
            // The second argument 1 counts from the end. The 64-bit position confirms that writing
            // starts exactly behind the executable, which is the offset the trailer records.
            ASSERT_EQ(out->get_pos64(), INT_S64(exe_size));
            PAYLOAD_HEADER header;
            header.chunk_size = 4096;
            header.compressed = 0;
            EXPECT_TRUE(write_payload(*out, header, *in));
            std::string trailer = PAYLOAD_TRAILER_MAGIC;
            // The offset goes out highest byte first, as in make_file(). Together with the eight
            // letters of the magic that is the 16 bytes written below.
            for (INT_S32 i = 7; i >= 0; --i)
                trailer += char((exe_size >> (8 * i)) & 0xFF);
            EXPECT_EQ(out->write_data_block(reinterpret_cast<const INT_U8*>(trailer.data()), 16),
                      16);
            FOLDER::close(in);
            FOLDER::close(out);
        }
        DATA_FILE* file = folder.open_data_file("setup", FILE_MODE_READ, 1);
        ASSERT_NE(file, nullptr);
        INT_S64 start = 0, end = 0;
        EXPECT_TRUE(find_payload(*file, start, end));
        // The start found must equal the full size. The end is not compared here; the test of the
        // trailers covers it.
        EXPECT_EQ(start, INT_S64(exe_size));
        MEMORY_DATA_DEVICE out;
        PAYLOAD_HEADER read_header;
        EXPECT_EQ(unpack_payload(*file, out, read_header), PAYLOAD_OK);
        FOLDER::close(file);
        EXPECT_EQ(
            std::string(reinterpret_cast<const char*>(out.get_data()), size_t(out.get_length())),
            package);
        ASSERT_EQ(::unlink(exe.c_str()), 0);
    }
}

// The rules the table fixes: a chunk as long as the chunk size is accepted, a longer or negative
// length is too large, and a length of 0 is passed over without ending the payload. A chunk size
// of 0 or 0x7FFFFFFF makes the header bad, and one chunk holds exactly one zlib stream.
TEST(PayloadTest, ChunksOfEveryKindOfDamageFailCleanly)
{
    std::string data(1000, 'z');
    std::string packed = zlib(data);
    std::string corrupt = packed;
    // One byte is flipped inside the compressed data and one in the checksum at the end, so the
    // stream fails even if the first change still inflates.
    corrupt[corrupt.size() / 2] ^= 0x55;
    corrupt[corrupt.size() - 1] ^= 0x55;
    std::string two_streams = packed + packed;

    // For damaged payloads the last field is what the sound chunks before the damage hold. With a
    // chunk size of 100 a chunk may inflate to 120 bytes but not to 121, so inflated data gets
    // some room beyond the chunk size while the stored length gets none.
    const struct
    {
        const char* what;
        INT_S32 chunk_size;
        INT_U8 compressed;
        std::string chunks;
        PAYLOAD_RESULT expected;
        std::string unpacked; // after the leading 0 byte, when OK
    } cases[] = {
        {"sound", 2000, 1, chunk(packed) + be32(0) + chunk(packed), PAYLOAD_OK, data + data},
        {"stored", 1000, 0, chunk(data) + chunk("ab"), PAYLOAD_OK, data + "ab"},
        {"empty", 1000, 1, "", PAYLOAD_OK, ""},
        {"chunk over the chunk size", 10, 0, chunk("eleven byte"), PAYLOAD_CHUNK_TOO_LARGE, ""},
        {"negative chunk", 1000, 1, be32(-5), PAYLOAD_CHUNK_TOO_LARGE, ""},
        {"chunk past the end", 2000, 1, be32(1500) + packed, PAYLOAD_TRUNCATED, ""},
        {"length cut short", 2000, 1, chunk(packed) + std::string(2, 0), PAYLOAD_TRUNCATED, ""},
        {"bad zlib", 2000, 1, chunk(corrupt), PAYLOAD_BAD_ZLIB, ""},
        {"not zlib at all", 2000, 1, chunk("plain text, no zlib"), PAYLOAD_BAD_ZLIB, ""},
        {"inflates past its bound", 100, 1, chunk(zlib(std::string(500, 'q'))), PAYLOAD_BAD_ZLIB,
         ""},
        {"zlib stream cut short", 2000, 1, chunk(packed.substr(0, packed.size() - 4)),
         PAYLOAD_BAD_ZLIB, ""},
        {"bytes after the stream", 2000, 1, chunk(two_streams), PAYLOAD_BAD_ZLIB, ""},
        {"chunk size 0", 0, 1, chunk(packed), PAYLOAD_BAD_HEADER, ""},
        {"huge chunk size", 0x7FFFFFFF, 1, chunk(packed), PAYLOAD_BAD_HEADER, ""},
        // Several chunks inflated at once: the first problem in the payload's order is the one
        // reported, and the chunks before it are the ones written.
        {"sound over several batches", 2000, 1,
         chunk(packed) + chunk(zlib("ab")) + be32(0) + chunk(packed) + chunk(zlib("cd")) +
             chunk(packed),
         PAYLOAD_OK, data + "ab" + data + "cd" + data},
        {"a bad chunk among sound ones", 2000, 1,
         chunk(packed) + chunk(packed) + chunk(corrupt) + chunk(packed), PAYLOAD_BAD_ZLIB,
         data + data},
        {"a bad chunk before a cut", 2000, 1, chunk(packed) + chunk(corrupt) + be32(1500) + packed,
         PAYLOAD_BAD_ZLIB, data},
        {"a chunk past its bound before a bad one", 100, 1,
         chunk(zlib("x")) + chunk(zlib(std::string(500, 'q'))) + be32(-5), PAYLOAD_BAD_ZLIB, "x"},
        {"a cut after sound chunks", 2000, 1, chunk(packed) + chunk(packed) + be32(1500) + packed,
         PAYLOAD_TRUNCATED, data + data},
        {"an oversized chunk after a sound one", 10, 1, chunk(zlib("")) + be32(11) + "eleven byte",
         PAYLOAD_CHUNK_TOO_LARGE, ""},
        {"inflates to its bound exactly", 100, 1, chunk(zlib(std::string(120, 'q'))), PAYLOAD_OK,
         std::string(120, 'q')},
        {"inflates one byte past its bound", 100, 1, chunk(zlib(std::string(121, 'q'))),
         PAYLOAD_BAD_ZLIB, ""},
        {"a chunk as long as the chunk size", INT_S32(zlib("hello").size()), 1,
         chunk(zlib("hello")), PAYLOAD_OK, "hello"},
        {"a bad length opening the second batch", 2000, 1,
         chunk(packed) + chunk(packed) + chunk(packed) + be32(-5), PAYLOAD_CHUNK_TOO_LARGE,
         data + data + data},
        {"a bad chunk opening the second batch", 2000, 1,
         chunk(packed) + chunk(packed) + chunk(packed) + chunk(corrupt) + chunk(packed),
         PAYLOAD_BAD_ZLIB, data + data + data},
    };
    // Streamed one chunk at a time, and inflated by several threads at once: the same results.
    for (INT_S32 workers : {1, 3})
        for (const auto& entry : cases)
        {
            SCOPED_TRACE(std::string(entry.what) + ", workers " + std::to_string(workers));
            // One worker streams chunk by chunk and three inflate a batch together. Running the
            // whole table with both keeps the two paths alike in result and in order of output.
            UNPACKED result =
                unpack(make_file(entry.chunk_size, entry.compressed, entry.chunks), workers);
            EXPECT_EQ(result.result, entry.expected);
            // A sound payload is all there; a damaged one has written at least what came before
            // the damage (streaming may have written part of a bad chunk too).
            const std::string before = std::string(1, 0) + entry.unpacked;
            // With a bad header the unpacking may stop before it writes the leading 0, so the
            // bytes are not checked in that case. For other damage only the beginning is compared,
            // and an output that is too short fails as well.
            if (entry.expected == PAYLOAD_OK)
            {
                EXPECT_EQ(result.bytes, before);
            }
            else if (entry.expected != PAYLOAD_BAD_HEADER)
            {
                EXPECT_EQ(result.bytes.substr(0, before.size()), before);
            }
            // Each result needs a text of its own to show, PAYLOAD_OK included.
            EXPECT_NE(std::string(get_payload_result_text(entry.expected)), "");
        }
}

// A stop request (SIGTERM) that arrives while a payload unpacks ends the unpacking between chunks,
// streamed, or between batches: the result says so and the rest is not unpacked. Run in a child,
// which alone turns the signal into a stop request.
TEST(PayloadTest, AStopRequestEndsTheUnpackingEarly)
{
    const std::string packed = zlib(std::string(1000, 'z'));
    std::string chunks;
    // Twelve chunks are four batches for three workers, so much is still to come when the stop
    // arrives after the first one.
    for (int i = 0; i < 12; ++i)
        chunks += chunk(packed);
    const std::string file = make_file(2000, 1, chunks);
    for (INT_S32 workers : {1, 3})
    {
        SCOPED_TRACE("workers " + std::to_string(workers));
        // A child process takes the signal, so the test program keeps its own handling of SIGTERM.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            // This has to come before the unpacking: without it the raised SIGTERM would simply
            // end the child.
            host_catch_termination_signals();
            MEMORY_DATA_DEVICE in(reinterpret_cast<const INT_U8*>(file.data()),
                                  INT_S32(file.size()));
            MEMORY_DATA_DEVICE out;
            PAYLOAD_HEADER header;
            // The stop is asked for once the first chunk is written (once: a second signal
            // would end the process).
            const PAYLOAD_RESULT result = unpack_payload(
                in, out, header,
                [](INT_S32, INT_S32, void*) {
                    // The flag is static because a lambda passed as a function pointer cannot
                    // capture. Each worker count forks a new child, so it starts as false both
                    // times.
                    static bool asked = false;
                    if (!asked)
                    {
                        asked = true;
                        raise(SIGTERM);
                    }
                },
                nullptr, workers);
            if (result != PAYLOAD_INTERRUPTED)
                _exit(1);
            // At most the batch under way is written: the first chunk, or the first three.
            _exit(out.get_length() == 1 + 1000 * (workers == 1 ? 1 : 3) ? 0 : 2);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child ended by the signal itself has no exit status, so this is checked before the
        // status is read.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not reported as interrupted; 2: unpacked on";
    }
}

TEST(PayloadTest, TrailersThatDoNotFit)
{
    std::string sound = make_file(100, 0, chunk("abc"));
    INT_S64 start = 0, end = 0;
    {
        MEMORY_DATA_DEVICE in(reinterpret_cast<const INT_U8*>(sound.data()), INT_S32(sound.size()));
        ASSERT_TRUE(find_payload(in, start, end));
        // The payload ends where the 16-byte trailer begins, so the magic and the offset are not
        // read as a chunk.
        EXPECT_EQ(end, INT_S64(sound.size()) - 16);
    }
    std::string no_magic = sound;
    // The first letter of the magic stands 16 bytes before the end.
    no_magic[no_magic.size() - 16] = 'X';
    std::string beyond = sound;
    // This is the second lowest byte of the offset, so the start becomes 0x7F00 + 29 = 32541, far
    // behind the end of this small file.
    beyond[beyond.size() - 2] = 0x7F; // the start lies past the trailer
    std::string huge = sound;
    // This is the highest byte of the offset. With its top bit set the start is negative as a
    // signed 64-bit number, which a check against the upper end alone would let pass.
    huge[huge.size() - 8] = char(0x80);
    // The last entry is the magic with no offset behind it, shorter than a whole trailer, so the
    // length has to be checked before anything is read from the end.
    for (const std::string& file : {no_magic, beyond, huge, std::string("VELKPAY1")})
    {
        MEMORY_DATA_DEVICE in(reinterpret_cast<const INT_U8*>(file.data()), INT_S32(file.size()));
        EXPECT_FALSE(find_payload(in, start, end));
        EXPECT_EQ(unpack(file).result, PAYLOAD_BAD_HEADER);
    }
}

TEST(PayloadTest, FileArgumentsOfTheCommandLine)
{
    std::string dir = velk_test::make_scratch_subdir("file_arguments");
    ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0755), 0);
    FOLDER folder;
    char leaf[FOLDER::NAME_SIZE];
    // The argument is split at its last slash into an existing folder and a file name. The file
    // itself need not exist.
    ASSERT_TRUE(set_folder_from_file_argument((dir + "/sub/new.skin").c_str(), folder, leaf,
                                              INT_S32(sizeof(leaf))));
    EXPECT_EQ(std::string(folder.get_location()), dir + "/sub");
    EXPECT_STREQ(leaf, "new.skin");
    // Refused because the folder is not there; the next call is refused because no file name
    // follows the slash.
    EXPECT_FALSE(set_folder_from_file_argument((dir + "/none/new.skin").c_str(), folder, leaf,
                                               INT_S32(sizeof(leaf))));
    EXPECT_FALSE(set_folder_from_file_argument((dir + "/sub/").c_str(), folder, leaf,
                                               INT_S32(sizeof(leaf))));

    // A bare name lies in the working folder.
    char working[4096];
    ASSERT_NE(getcwd(working, sizeof(working)), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    // Both results are kept and checked only after the old working folder is restored, so a failed
    // check cannot leave later tests in the wrong folder.
    bool bare = set_folder_from_file_argument("out.skin", folder, leaf, INT_S32(sizeof(leaf)));
    std::string location = folder.get_location();
    // "sub" is an existing folder and so cannot be the name of a file to write.
    bool folder_name = set_folder_from_file_argument("sub", folder, leaf, INT_S32(sizeof(leaf)));
    ASSERT_EQ(chdir(working), 0);
    EXPECT_TRUE(bare);
    EXPECT_EQ(location, dir);
    EXPECT_FALSE(folder_name);
}

TEST(PayloadTest, ToolChecksItsArguments)
{
    std::string dir = velk_test::make_scratch_subdir("payload_tool");
    ASSERT_TRUE(velk_test::write_file(dir + "/exe", "\x7f"
                                                    "ELF"));
    // main-style arguments are pointers to writable characters, so they are taken from arrays and
    // strings that outlive the calls, and each list ends with a null.
    char program[] = "tool";
    std::string exe = dir + "/exe", missing = dir + "/none/installer.pkg", out = dir + "/out";
    char* too_few[] = {program, &exe[0], nullptr};
    // Too few arguments have an exit code of their own, 2. The other failures are only required to
    // be non-zero.
    EXPECT_EQ(payload_tool_main(2, too_few), 2);
    char* missing_package[] = {program, &exe[0], &missing[0], &out[0], nullptr};
    EXPECT_NE(payload_tool_main(4, missing_package), 0);
    struct stat info;
    // The package is missing, so no output may appear, not even a bare copy of the executable.
    EXPECT_NE(stat(out.c_str(), &info), 0);

    // Any bytes serve as the package here; an output folder that does not exist is refused.
    std::string package = dir + "/installer.pkg", chunk_size = "64";
    ASSERT_TRUE(velk_test::write_file(package, std::string(1, 0) + std::string(300, 'p')));
    std::string lost = dir + "/no-such-folder/out";
    char* lost_output[] = {program, &exe[0], &package[0], &lost[0], &chunk_size[0], nullptr};
    EXPECT_NE(payload_tool_main(5, lost_output), 0);
    EXPECT_NE(stat(lost.c_str(), &info), 0);
    char* sound[] = {program, &exe[0], &package[0], &out[0], &chunk_size[0], nullptr};
    testing::internal::CaptureStdout();
    EXPECT_EQ(payload_tool_main(5, sound), 0);
    testing::internal::GetCapturedStdout();
    std::string made;
    ASSERT_TRUE(velk_test::read_file(out, made));
    EXPECT_EQ(made.substr(made.size() - 16), std::string("VELKPAY1") + std::string(7, 0) + "\x04");
    EXPECT_EQ(unpack(made).bytes, std::string(1, 0) + std::string(300, 'p'));
}

TEST(PayloadStartUpTest, UnpacksIntoTempLoadsAndRefusesDamage)
{
    std::string dir = velk_test::make_scratch_subdir("payload_start_up");
    FOLDER folder;
    ASSERT_TRUE(folder.set_from_path_string(dir.c_str()));
    PACKAGE_BUILDER builder;
    PACKAGE_BUILDER::INSTALLATION_ENTRY& installation =
        builder.add_installation("Main", "$USERAPP/product");
    builder.add_file(installation, "bin", "app", "binary");
    builder.add_file(installation, "", "notes", "text");
    builder.add_shortcut(installation, SHORTCUT_APPLICATION, "App", "app");
    builder.add_shortcut(installation, SHORTCUT_APPLICATION, "App", "app", "Games");
    builder.add_language("English");
    ASSERT_TRUE(builder.write(folder));
    std::string package;
    ASSERT_TRUE(velk_test::read_file(dir + "/installer.pkg", package));
    ASSERT_TRUE(velk_test::write_file(dir + "/setup", "\x7f"
                                                      "ELF"));
    PAYLOAD_HEADER header;
    ASSERT_TRUE(append_payload_to_executable(folder, "setup", folder, "installer.pkg", folder,
                                             "setup-full", header));
    // The payload leaves out the first byte of the package, hence substr(1). "junk" is not a zlib
    // stream, so the payload as a whole is damaged whatever stands before it.
    ASSERT_TRUE(velk_test::write_file(
        dir + "/broken", make_file(2000, 1, chunk(zlib(package.substr(1))) + chunk("junk"))));

    // The step unpacks into the real temporary folder, not into the scratch folder, so the test
    // must remove the file itself at the end.
    FOLDER temp("$TEMP", 1);
    const std::string unpacked = std::string(temp.get_path_string()) + "/installer.pkg";
    {
        std::unique_ptr<DATABASE> db(new DATABASE);
        // An executable with no payload is an ordinary case: found is false and the result is
        // still PAYLOAD_OK. Callers have to look at found before they take the result for an
        // unpacked package.
        PAYLOAD_STEP_RESULT none = run_payload_step(*db, folder, "setup");
        EXPECT_FALSE(none.found);
        EXPECT_EQ(none.result, PAYLOAD_OK);

        PAYLOAD_STEP_RESULT damaged = run_payload_step(*db, folder, "broken");
        EXPECT_TRUE(damaged.found);
        EXPECT_EQ(damaged.result, PAYLOAD_BAD_ZLIB);
        EXPECT_FALSE(damaged.unpacked);
        EXPECT_FALSE(db->package_unpacked);
        // After a failure the database must not point at the temporary folder, or a later load
        // would look there for a package that was not completed.
        EXPECT_FALSE(db->data_folder == temp);
        struct stat info;
        EXPECT_NE(stat(unpacked.c_str(), &info), 0); // nothing of it is left to install
    }

    std::unique_ptr<DATABASE> db(new DATABASE);
    PAYLOAD_STEP_RESULT sound = run_payload_step(*db, folder, "setup-full");
    EXPECT_TRUE(sound.found);
    EXPECT_TRUE(sound.unpacked);
    EXPECT_EQ(sound.result, PAYLOAD_OK);
    EXPECT_TRUE(db->package_unpacked);
    // On success the step points the database at the temporary folder, which is why
    // load_database() below needs only the file name.
    EXPECT_TRUE(db->data_folder == temp);
    std::string bytes;
    ASSERT_TRUE(velk_test::read_file(unpacked, bytes));
    std::string expected = package;
    expected[0] = 0;
    EXPECT_EQ(bytes, expected);

    ASSERT_TRUE(db->load_database("installer.pkg"));
    ASSERT_NE(db->package, nullptr);
    EXPECT_EQ(db->installation_count, 1);
    EXPECT_EQ(db->total_files, 2);
    // The location keeps its variable; it is not yet replaced by a real folder after loading.
    EXPECT_STREQ(db->install_location, "$USERAPP/product");
    // The same application has two shortcuts, one without a menu folder and one in "Games".
    // Between them they set both flags.
    EXPECT_TRUE(db->installations[0].has_desktop_shortcut);
    EXPECT_TRUE(db->installations[0].has_menu_shortcut);
    // Compared with the rights of the running user, so the test holds for root and for an ordinary
    // account.
    EXPECT_EQ(db->caps.system_folders != 0, is_superuser() != 0);
    EXPECT_TRUE(db->package->is_file_packed("file-0-1"));
    // finish() comes before the file is removed, so the database is done with the package by then.
    db->finish();
    temp.remove("installer.pkg");
}

TEST(PayloadStartUpTest, LoadingWithoutData)
{
    std::string dir = velk_test::make_scratch_subdir("payload_no_data");
    FOLDER folder;
    ASSERT_TRUE(folder.set_from_path_string(dir.c_str()));
    std::unique_ptr<DATABASE> db(new DATABASE);
    // The folder is still empty, so loading fails before any package object exists and the pointer
    // stays null.
    db->data_folder = folder;
    EXPECT_FALSE(db->load_database("installer.pkg"));
    EXPECT_EQ(db->package, nullptr);

    // A package without its record: no data, but the package stays open.
    {
        // Creates a package with nothing packed into it. The block ends its life, and so its hold
        // on the file, before the database opens it.
        PACKAGE package(folder, "installer.pkg", 1, 1024, 0, 0);
        ASSERT_NE(package.file, nullptr);
    }
    // Loading fails again, but for want of the record. The package pointer is set this time, so it
    // does not tell whether data was loaded, and finish() is still due.
    EXPECT_FALSE(db->load_database("installer.pkg"));
    EXPECT_NE(db->package, nullptr);
    db->finish();
}

// A package whose record is the given bytes, written into its own folder.
static void write_package_with_record(const std::string& dir, const std::string& record)
{
    FOLDER folder;
    ASSERT_TRUE(folder.set_from_path_string(dir.c_str()));
    // The record goes through a loose file because pack_file reads from a folder. That file is
    // removed afterwards, so a later load can find the record only inside the package.
    ASSERT_TRUE(velk_test::write_file(dir + "/database.bin", record));
    PACKAGE package(folder, "installer.pkg", 1, 1024, 0, 0);
    ASSERT_NE(package.file, nullptr);
    ASSERT_TRUE(package.pack_file(folder, "database.bin", nullptr, 1, nullptr, nullptr));
    folder.remove("database.bin");
}

TEST(PayloadStartUpTest, ADamagedRecordIsNoInstallationData)
{
    const std::string dir = velk_test::make_scratch_subdir("damaged_record");
    FOLDER folder;
    ASSERT_TRUE(folder.set_from_path_string(dir.c_str()));
    PACKAGE_BUILDER builder;
    PACKAGE_BUILDER::INSTALLATION_ENTRY& installation =
        builder.add_installation("Main", "$USERAPP/product");
    // The odd name is a marker: it can be searched for in the raw record further down.
    builder.add_file(installation, "bin", "appXname", "binary");
    builder.add_language("English");
    builder.add_language("Deutsch");
    ASSERT_TRUE(builder.write(folder));
    std::string record;
    {
        // Takes the sound record back out of the built package, to be cut and altered below. The
        // block closes the package before the loop starts.
        PACKAGE package(folder, "installer.pkg", 0, -1, 0, 1);
        ASSERT_TRUE(package.extract_file(folder, "database.bin", nullptr, nullptr, nullptr));
        ASSERT_TRUE(velk_test::read_file(dir + "/database.bin", record));
    }
    // More than 64 bytes make the cuts below all different and none of them empty: the shortest, a
    // 24th, is at least 2 bytes.
    ASSERT_GT(record.size(), 64u);

    // The whole record loads; every cut of it, wherever it falls, loads nothing.
    std::vector<size_t> lengths = {record.size()};
    // Gives 23 evenly spread cuts, and the record short of its last byte is added after them. With
    // the whole record that makes 25 loads.
    for (size_t k = 1; k < 24; ++k)
        lengths.push_back(record.size() * k / 24);
    lengths.push_back(record.size() - 1);
    for (size_t length : lengths)
    {
        // Each length gets its own folder, so no load can pick up the package of an earlier one.
        const std::string sub =
            velk_test::make_scratch_subdir("damaged_record/cut" + std::to_string(length));
        write_package_with_record(sub, record.substr(0, length));
        std::unique_ptr<DATABASE> db(new DATABASE);
        ASSERT_TRUE(db->data_folder.set_from_path_string(sub.c_str()));
        const bool whole = length == record.size();
        // Only the full length may load. The return value and has_installation_data() have to
        // agree, so that a record read halfway does not count as data.
        EXPECT_EQ(db->load_database("installer.pkg") != 0, whole) << length;
        EXPECT_EQ(db->has_installation_data(), whole) << length;
        db->finish();
    }

    // A name holding a NUL byte would end early: the record is damaged.
    std::string with_nul = record;
    const size_t at = with_nul.find("appXname");
    ASSERT_NE(at, std::string::npos);
    // Overwrites the "X", so the name reads "app", a zero byte and "name". The length of the
    // record is unchanged, which leaves the zero inside the name as the only damage.
    with_nul[at + 3] = 0;
    const std::string sub = velk_test::make_scratch_subdir("damaged_record/nul");
    write_package_with_record(sub, with_nul);
    std::unique_ptr<DATABASE> db(new DATABASE);
    ASSERT_TRUE(db->data_folder.set_from_path_string(sub.c_str()));
    EXPECT_FALSE(db->load_database("installer.pkg"));
    EXPECT_FALSE(db->has_installation_data());
    db->finish();
}
