// The internal text form to and from UTF-8.
#include "host_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct ROUND_TRIP_CASE
{
    const char* internal;
    const char* utf8;
};

// Texts that convert both ways without loss.
const ROUND_TRIP_CASE round_trips[] = {
    {"", ""},
    {"plain ascii", "plain ascii"},
    {"caf\xE9", "caf\xC3\xA9"},
    {"\xFF\xA0", "\xC3\xBF\xC2\xA0"},
    {"\x01,03B1,03B2\x01", "\xCE\xB1\xCE\xB2"},
    {"x\x01,20AC\x01y", "x\xE2\x82\xACy"},
    {"\x01,0100\x01\xE9\x01,FFFC\x01", "\xC4\x80\xC3\xA9\xEF\xBF\xBC"},
    // A comma right after a wide character is text, kept on the way out.
    {"\x01,20AC\x01,5", "\xE2\x82\xAC,5"},
    {"\x01,FFFD,FFFD\x01,errors.", "\xEF\xBF\xBD\xEF\xBF\xBD,errors."},
};

TEST(HostText, RoundTripsTable)
{
    for (const ROUND_TRIP_CASE& c : round_trips)
    {
        EXPECT_EQ(host_text_to_utf8(c.internal), c.utf8) << c.utf8;
        EXPECT_EQ(host_text_from_utf8(c.utf8), c.internal) << c.utf8;
    }
}

TEST(HostText, InvalidUtf8FallsBackToLatin1Whole)
{
    // A lone Latin-1 byte, a cut sequence, an overlong slash, an encoded surrogate.
    const char* invalid[] = {"H\xE9l", "ok\xE2\x82", "\xC0\xAF", "\xED\xA0\x80", "\xC3\xA9\xFF"};
    for (const char* s : invalid)
    {
        EXPECT_EQ(host_text_from_utf8(s), s);
        EXPECT_FALSE(host_utf8_is_valid(s, strlen(s))) << s;
    }
    const char* valid[] = {"", "plain", "caf\xC3\xA9", "\xE6\x97\xA5", "\xF0\x9F\x98\x80"};
    for (const char* s : valid)
        EXPECT_TRUE(host_utf8_is_valid(s, strlen(s))) << s;
}

TEST(HostText, CharactersTheFormCannotHold)
{
    // Above 0xFFFF and the code point 1 become U+FFFD.
    EXPECT_EQ(host_text_from_utf8("\xF0\x9F\x98\x80"), "\x01,FFFD\x01");
    EXPECT_EQ(host_text_from_utf8("a\x01"
                                  "b"),
              "a\x01,FFFD\x01"
              "b");
    // A surrogate in a run cannot go to UTF-8; a code point 0 is dropped.
    EXPECT_EQ(host_text_to_utf8("\x01,D800,0000\x01"), "\xEF\xBF\xBD");
}

TEST(HostText, WriterAcceptsLooseRuns)
{
    // Lower-case digits, groups without the leading comma, a short group dropped,
    // a text that ends inside an open run.
    EXPECT_EQ(host_text_to_utf8("\x01"
                                "03b1\x01"),
              "\xCE\xB1");
    EXPECT_EQ(host_text_to_utf8("\x01,03B1,12\x01z"), "\xCE\xB1z");
    EXPECT_EQ(host_text_to_utf8("\x01,03B1,03B"), "\xCE\xB1");
}

TEST(HostText, BufferFormsCutAtWholeCharacters)
{
    char buf[8];
    // "é" needs two UTF-8 bytes; only one would fit after "abcdef".
    EXPECT_EQ(host_text_to_utf8("abcdef\xE9", buf, sizeof buf), 6u);
    EXPECT_STREQ(buf, "abcdef");
    // Alpha beta needs 1 + 5 + 5 + 1 bytes; only alpha and its closing marker fit.
    EXPECT_EQ(host_text_from_utf8("\xCE\xB1\xCE\xB2", buf, sizeof buf), 7u);
    EXPECT_STREQ(buf, "\x01,03B1\x01");
    char small[4];
    EXPECT_EQ(host_text_from_utf8("\xCE\xB1", small, sizeof small), 0u);
    EXPECT_STREQ(small, "");
    EXPECT_EQ(host_text_from_utf8("abcdef", small, sizeof small), 3u);
    EXPECT_STREQ(small, "abc");
}

TEST(HostText, CutKeepsRunsWhole)
{
    char buf[10];
    EXPECT_EQ(host_text_cut("ab\x01,03B1,03B2\x01", buf, sizeof buf), 9u);
    EXPECT_STREQ(buf, "ab\x01,03B1\x01");
    EXPECT_EQ(host_text_cut("ab\x01,03B1,03B2\x01", buf, 9), 2u);
    EXPECT_STREQ(buf, "ab");
    EXPECT_EQ(host_text_cut("short", buf, sizeof buf), 5u);
    EXPECT_STREQ(buf, "short");
    EXPECT_EQ(host_text_cut("1234567890", buf, sizeof buf), 9u);
    EXPECT_STREQ(buf, "123456789");
}

TEST(HostText, Utf8EncoderLengths)
{
    char out[4];
    EXPECT_EQ(host_utf8_encode(0x41, out), 1u);
    EXPECT_EQ(host_utf8_encode(0xE9, out), 2u);
    EXPECT_EQ(host_utf8_encode(0x20AC, out), 3u);
    EXPECT_EQ(host_utf8_encode(0x1F600, out), 4u);
    EXPECT_EQ(std::string(out, 4), "\xF0\x9F\x98\x80");
    EXPECT_EQ(host_utf8_encode(0x110000, out), 3u); // replacement character
}

} // namespace
