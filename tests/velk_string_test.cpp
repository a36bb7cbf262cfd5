// The heap string: growth and emptying rules, queries, edits, escaping, base64, scrambling and
// its stream record; and the helpers on plain character arrays.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data_device.h"
#include "velk_string.h"

namespace {

// Pins down the string class with small literal examples, each test building its own strings and
// comparing text, sizes or return values directly. Two empty states matter throughout: a null text
// pointer and an allocated text holding only the terminator, which compare as different and depend
// on the minimum size. Edits change the string in place, while get and + yield new strings. Stream
// tests write to a memory device, rewind it and read back; other tests cover the functions on
// plain arrays and the clipboard.
TEST(VelkString, EmptyingRuleDependsOnMinimumSize)
{
    VELK_STRING bare("text", 0);
    // With a minimum size of 0, assigning null gives the buffer up, so alloc_size falls to 0.
    bare = static_cast<const char*>(nullptr);
    EXPECT_EQ(bare.text, nullptr);
    EXPECT_EQ(bare.alloc_size, 0);

    VELK_STRING keeping("text");
    char* buffer = keeping.text;
    keeping = static_cast<const char*>(nullptr);
    // With the default minimum the same buffer stays and is only emptied, hence the check on the
    // address.
    EXPECT_EQ(keeping.text, buffer);
    EXPECT_STREQ(keeping.text, "");

    VELK_STRING from_null(nullptr);
    EXPECT_EQ(from_null.text, nullptr);
    VELK_STRING from_empty("");
    ASSERT_NE(from_empty.text, nullptr);
    EXPECT_EQ(from_empty.alloc_size, 50);
}

TEST(VelkString, GrowthReallocatesToExactSizeAndNeverShrinks)
{
    VELK_STRING s;
    std::string sixty(60, 'x');
    s = sixty.c_str();
    // 60 characters plus the terminator: growth beyond the minimum of 50 goes to the exact need,
    // with no spare room.
    EXPECT_EQ(s.alloc_size, 61);
    s = "0123456789";
    EXPECT_EQ(s.alloc_size, 61);
    EXPECT_STREQ(s.text, "0123456789");
    s.clear();
    // Unlike assigning null, clear() drops the buffer even with a minimum of 50, but it leaves
    // min_size as it was.
    EXPECT_EQ(s.text, nullptr);
    EXPECT_EQ(s.min_size, 50);
}

TEST(VelkString, AssignAndAppendFromOwnText)
{
    VELK_STRING s("hello world", 0);
    // The source points into the string's own buffer, so the assignment has to cope with
    // overlapping source and destination.
    s = s.text + 6;
    EXPECT_STREQ(s.text, "world");
    s += s.text; // may reallocate while reading its own text
    EXPECT_STREQ(s.text, "worldworld");
    // Numbers are appended as decimal text without a separator, so -42 followed by 7 reads -427.
    s += INT_S32(-42);
    s += INT_S16(7);
    EXPECT_STREQ(s.text, "worldworld-427");
    VELK_STRING sum = "pre-" + s;
    EXPECT_STREQ(sum.text, "pre-worldworld-427");
    VELK_STRING number;
    // The lowest 32-bit value has no positive counterpart, so a conversion that simply negates
    // first would go wrong here.
    number = INT_S32(-2147483647 - 1);
    EXPECT_STREQ(number.text, "-2147483648");
    VELK_STRING none(nullptr, 0);
    none += "x";
    EXPECT_STREQ(none.text, "x");
}

TEST(VelkString, CopiesOwnTheirText)
{
    VELK_STRING a("abc", 7);
    VELK_STRING b(a);
    EXPECT_NE(a.text, b.text);
    EXPECT_EQ(b.min_size, 7);
    b.text[0] = 'z';
    EXPECT_STREQ(a.text, "abc");
}

TEST(VelkString, GetAndRemoveRanges)
{
    VELK_STRING s("abcdef");
    // Both ends are inclusive and -1 as the end means the last character, so get(1, 3) gives three
    // characters.
    EXPECT_STREQ(s.get(0, -1).text, "abcdef");
    EXPECT_STREQ(s.get(1, 3).text, "bcd");
    EXPECT_TRUE(s.get(3, 2).is_empty());
    EXPECT_TRUE(s.get(6, -1).is_empty());
    EXPECT_TRUE(s.get(-1, 2).is_empty());
    // Index 6 is one past the end of "abcdef". The range is refused, not clamped, so the next call
    // still works on the whole text.
    EXPECT_FALSE(s.remove(0, 6));
    EXPECT_TRUE(s.remove(1, 2));
    EXPECT_STREQ(s.text, "adef");
    EXPECT_TRUE(s.remove(0, -1));
    EXPECT_STREQ(s.text, "");
    VELK_STRING none(nullptr, 0);
    EXPECT_FALSE(none.remove(0, -1));
}

TEST(VelkString, FindForwardAndBackward)
{
    VELK_STRING s("Hello");
    // The third argument is 1 to match case and 0 to ignore it; the second is the index where the
    // search starts.
    EXPECT_EQ(s.find("lo", 0, 1), 3);
    EXPECT_EQ(s.find("lo", 0, 0), 3);
    EXPECT_EQ(s.find("LO", 0, 0), 3);
    EXPECT_EQ(s.find("LO", 0, 1), -1);
    EXPECT_EQ(s.find("l", 3, 1), 3);
    EXPECT_EQ(s.find("l", 5, 1), -1);
    EXPECT_EQ(s.find("", 0, 1), -1);
    EXPECT_EQ(s.find(nullptr, 0, 1), -1);
    // A start of -1 means from the end, and a start beyond the text, such as 100, is brought back
    // into range. A match may begin at the start index itself.
    EXPECT_EQ(s.find_backwards("l", -1, 1), 3);
    EXPECT_EQ(s.find_backwards("l", 2, 1), 2);
    EXPECT_EQ(s.find_backwards("HE", -1, 0), 0);
    EXPECT_EQ(s.find_backwards("Hello!", -1, 1), -1);
    EXPECT_EQ(s.find_backwards("lo", 100, 1), 3);
}

TEST(VelkString, CompareTreatsNullAsLessThanAnyText)
{
    VELK_STRING none(nullptr, 0);
    VELK_STRING empty("");
    VELK_STRING word("Word");
    EXPECT_EQ(none.compare(nullptr), 0);
    EXPECT_EQ(none.compare(""), -1);
    EXPECT_EQ(empty.compare(nullptr), 1);
    // The flag has the opposite sense to the one in find: here 1 ignores case and 0 compares it.
    EXPECT_EQ(word.compare("word", 1), 0);
    EXPECT_EQ(word.compare("word", 0), -1);
    EXPECT_EQ(word.compare("Wore", 0), -1);
}

TEST(VelkString, GetNumberReadsTheDigitRun)
{
    VELK_STRING s("ab123cd4294967297");
    EXPECT_EQ(s.get_number(2, -1), 123);
    // The end index is inclusive, so indexes 2 to 3 hold "12". A start that is not on a digit
    // gives 0 instead of skipping ahead.
    EXPECT_EQ(s.get_number(2, 3), 12);
    EXPECT_EQ(s.get_number(0, -1), 0);
    // 4294967297 is 2^32 + 1, which leaves 1.
    EXPECT_EQ(s.get_number(7, -1), 1); // wraps at 32 bits
    EXPECT_EQ(s.get_number(2, 1), 0);
    // An end past the text gives 0 and is not clamped to the last digit.
    EXPECT_EQ(s.get_number(2, 100), 0);
}

TEST(VelkString, InsertAndReplace)
{
    VELK_STRING s("held");
    VELK_STRING lo("lo wor");
    EXPECT_TRUE(s.insert(lo, 3));
    EXPECT_STREQ(s.text, "hello word");
    EXPECT_FALSE(s.insert(lo, 11));
    VELK_STRING empty("");
    // An empty string accepts even position 99, while the ten-character text above refuses 11.
    EXPECT_TRUE(empty.insert(lo, 99));
    EXPECT_STREQ(empty.text, "lo wor");
    // Source and destination are the same object, so the source text must survive the growth of
    // the buffer.
    EXPECT_TRUE(s.insert(s, 0));
    EXPECT_STREQ(s.text, "hello wordhello word");

    VELK_STRING r("a-b-c");
    INT_S32 pos = 0;
    // pos is both the start of the search and the result: it ends just after the replacement, so a
    // repeated call does not replace what it has just put in. The dash at 1 becomes two, giving
    // "a--b-c" and pos 3; the next call finds the dash at 4, deletes it because the replacement is
    // null, and leaves pos at 4.
    EXPECT_TRUE(r.do_replace("-", "--", pos));
    EXPECT_EQ(pos, 3);
    EXPECT_TRUE(r.do_replace("-", nullptr, pos));
    EXPECT_STREQ(r.text, "a--bc");
    EXPECT_EQ(pos, 4);
    EXPECT_FALSE(r.do_replace("-", "+", pos));
    pos = 5;
    EXPECT_FALSE(r.do_replace("c", "+", pos));
}

TEST(VelkString, TrimStopsAtHighBytes)
{
    VELK_STRING s(" \t\r\nmid dle \n");
    s.trim_start_whitespace();
    s.trim_end_whitespace();
    EXPECT_STREQ(s.text, "mid dle");
    VELK_STRING blank(" \t ");
    blank.trim_start_whitespace();
    EXPECT_STREQ(blank.text, "");
    // Byte 0xA0 is negative where char is signed, so a signed test for "not above a space" would
    // wrongly trim it.
    VELK_STRING high("\xA0 x \xA0");
    high.trim_start_whitespace();
    high.trim_end_whitespace();
    EXPECT_STREQ(high.text, "\xA0 x \xA0");
}

TEST(VelkString, CapitalizeAndCharsetRules)
{
    VELK_STRING a("hello world-wide");
    // With 1 a hyphen also starts a new word; with 0 it does not.
    a.capitalize_words(1);
    EXPECT_STREQ(a.text, "Hello World-Wide");
    VELK_STRING b("hello world-wide");
    b.capitalize_words(0);
    EXPECT_STREQ(b.text, "Hello World-wide");
    VELK_STRING c("\xE9t\xE9 x");
    c.capitalize_words(0);
    EXPECT_STREQ(c.text, "\xE9t\xE9 X");
    // While this flag is on, the leading 0xE9 stays as it is; with it off, it becomes 0xC9. The
    // flag is static, so it is set back to true at once, or later tests would run under the other
    // rule.
    VELK_STRING::extended_charset = false;
    c.capitalize_words(0);
    VELK_STRING::extended_charset = true;
    EXPECT_STREQ(c.text, "\xC9t\xE9 X");
}

TEST(VelkString, SevenBitAndFilenameProtection)
{
    VELK_STRING s("\xC4rger \xE6 \xDF");
    // One byte may become two letters, as 0xE6 becomes "ae", so the text can grow.
    s.make_7bit();
    EXPECT_STREQ(s.text, "Arger ae ?");
    VELK_STRING f("my file.txt");
    // With 0 both the space and the dot are replaced; with 1 the space is kept.
    f.filename_protect(0);
    EXPECT_STREQ(f.text, "my_file_txt");
    VELK_STRING g("my file.txt");
    g.filename_protect(1);
    EXPECT_STREQ(g.text, "my file_txt");
}

TEST(VelkString, HtmlEscapesRoundTrip)
{
    VELK_STRING s("<a href=\"x\">");
    s.html_protect(0);
    EXPECT_STREQ(s.text, "&lt;a href=&quot;x&quot;&gt;");
    s.html_unprotect();
    EXPECT_STREQ(s.text, "<a href=\"x\">");

    VELK_STRING all("'&%\xE9");
    all.html_protect(1);
    EXPECT_STREQ(all.text, "&#39;&amp;&#37;&#233;");
    all.html_unprotect();
    EXPECT_STREQ(all.text, "'&%\xE9");

    // The semicolon is optional after the digits, and junk before it is swallowed along with it.
    // Hexadecimal references and &nbsp; stay as written. The output is not scanned again, so
    // "&amp;lt;" ends as "&lt;" and not as "<".
    struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"&#65;BC", "ABC"},
        {"&#65", "A"},
        {"&#x41;", "&#x41;"},
        {"&nbsp;&", "&nbsp;&"},
        {"&#66junk;z", "Bz"},
        {"&amp;lt;", "&lt;"},
        {"&#2;", "\x02"},
        {"&#255;", "\xFF"},
        // Above 255 a reference becomes a wide character of the internal form; neighbours share
        // one run, and a run already in the text is copied whole.
        {"&#321;", "\x01,0141\x01"},
        {"&#256;x", "\x01,0100\x01x"},
        {"&#945;&#946;!", "\x01,03B1,03B2\x01!"},
        {"\x01,03B1\x01&#946;", "\x01,03B1\x01\x01,03B2\x01"},
        {"&#65535;", "\x01,FFFF\x01"},
        // The internal form holds nothing above 0xFFFF: such a character becomes U+FFFD.
        {"&#128512;", "\x01,FFFD\x01"},
        // 0 would cut the text and 1 is the wide-run marker: refused and kept as written, as
        // are numbers that are no character at all.
        {"a&#0;b", "a&#0;b"},
        {"&#00;", "&#00;"},
        {"&#1;x", "&#1;x"},
        {"&#1114112;", "&#1114112;"},
        {"&#99999999999999999999;", "&#99999999999999999999;"},
    };
    for (const auto& c : cases)
    {
        // The wide rows turn decimal into hexadecimal: 321 is 0x141, hence 0141. 1114112 is
        // 0x110000, one past the last Unicode code point.
        VELK_STRING t(c.in);
        t.html_unprotect();
        EXPECT_STREQ(t.text, c.out) << c.in;
    }
}

TEST(VelkString, UrlEscapes)
{
    VELK_STRING loose("a b/c");
    loose.http_protect(0);
    EXPECT_STREQ(loose.text, "a b/c");
    VELK_STRING strict("a b/c");
    strict.http_protect(1);
    EXPECT_STREQ(strict.text, "a%20b%2Fc");
    VELK_STRING high("\n\xE9");
    // Control and high bytes are escaped even in the loose mode, which leaves spaces and slashes
    // alone.
    high.http_protect(0);
    EXPECT_STREQ(high.text, "%0A%E9");
    high.http_unprotect();
    EXPECT_STREQ(high.text, "\n\xE9");
    // A percent sign without two hexadecimal digits after it is kept as plain text.
    for (const char* odd : {"100%", "5%z1", "%4"})
    {
        VELK_STRING t(odd);
        t.http_unprotect();
        EXPECT_STREQ(t.text, odd);
    }
}

TEST(VelkString, Base64AndScrambling)
{
    VELK_STRING s;
    const INT_U8 abc[] = {'a', 'b', 'c'};
    EXPECT_EQ(s.set_base64(abc, 3), 4);
    EXPECT_STREQ(s.text, "YWJj");
    INT_U8 out[8] = {};
    EXPECT_EQ(s.get_base64(out, sizeof(out)), 3);
    EXPECT_EQ(memcmp(out, "abc", 3), 0);
    // A null destination writes nothing and only asks for the decoded size.
    EXPECT_EQ(s.get_base64(nullptr, 0), 3);
    VELK_STRING bad("YWJ");
    // Three characters are not a whole group of four. The failure is -1, which cannot be mistaken
    // for a length.
    EXPECT_EQ(bad.get_base64(out, sizeof(out)), -1);
    VELK_STRING bad_char("YW*j");
    EXPECT_EQ(bad_char.get_base64(out, sizeof(out)), -1);
    // Zero bytes give 1, which keeps 0 free to report a null source.
    EXPECT_EQ(s.set_base64(abc, 0), 1);
    EXPECT_EQ(s.set_base64(nullptr, 3), 0);

    for (const char* plain : {"secret", "x", "a much longer text with \xE9 bytes"})
    {
        VELK_STRING t(plain);
        t.encrypt();
        EXPECT_STRNE(t.text, plain);
        t.decrypt();
        EXPECT_STREQ(t.text, plain);
    }
    VELK_STRING junk("not base64!");
    // Text that cannot be decoded is left unchanged, not emptied.
    junk.decrypt();
    EXPECT_STREQ(junk.text, "not base64!");
}

TEST(VelkString, GetStringOutOfRangeGivesEmptyText)
{
    VELK_STRING s("abc");
    EXPECT_STREQ(s.get_string(1), "bc");
    char* empty = s.get_string(3);
    EXPECT_STREQ(empty, "");
    // The returned empty text is writable, but a character written there must not show up in the
    // next out-of-range answer.
    empty[0] = 'x';
    EXPECT_STREQ(s.get_string(-1), "");
}

TEST(VelkString, StreamRecordRoundTripsInEitherByteOrder)
{
    for (bool swap : {false, true})
    {
        MEMORY_DATA_DEVICE device;
        device.swap = swap;
        VELK_STRING a("payload"), none(nullptr, 0);
        ASSERT_TRUE(a.put_to_data_device(device));
        ASSERT_TRUE(none.put_to_data_device(device));
        // A record is a four-byte length and then the characters without a terminator; the null
        // string adds only its length.
        EXPECT_EQ(device.get_length(), 4 + 7 + 4);
        // The low byte of the length comes first in normal order and last, at offset 3, when
        // swapped.
        EXPECT_EQ(device.get_data()[swap ? 3 : 0], 7);
        device.set_pos(0, 0);
        VELK_STRING b("old"), c("old");
        ASSERT_TRUE(b.get_from_data_device(device));
        EXPECT_STREQ(b.text, "payload");
        ASSERT_TRUE(c.get_from_data_device(device));
        // The record does not tell null from empty, so the null string comes back as empty text in
        // place of "old".
        EXPECT_STREQ(c.text, "");
        EXPECT_FALSE(c.get_from_data_device(device)); // end of data
    }
}

TEST(VelkString, DamagedStreamRecordsFailWithoutAllocating)
{
    const INT_U8 negative[] = {0xFF, 0xFF, 0xFF, 0xFF, 'a'};
    const INT_U8 huge[] = {0x00, 0x00, 0x00, 0x70, 'a'};
    const INT_U8 longer_than_data[] = {0x09, 0x00, 0x00, 0x00, 'a', 'b'};
    // Sizes are passed explicitly because the bytes contain zeros, which would end a C string
    // early.
    for (auto bytes : {std::string(reinterpret_cast<const char*>(negative), 5),
                       std::string(reinterpret_cast<const char*>(huge), 5),
                       std::string(reinterpret_cast<const char*>(longer_than_data), 6)})
    {
        MEMORY_DATA_DEVICE device(reinterpret_cast<const INT_U8*>(bytes.data()),
                                  INT_S32(bytes.size()));
        VELK_STRING s("old", 0);
        EXPECT_FALSE(s.get_from_data_device(device));
        // The lengths are -1, 0x70000000 and 9 with only two bytes behind it. With a minimum size
        // of 0, a null text shows that the old buffer is gone and no new one was kept.
        EXPECT_EQ(s.text, nullptr);
        EXPECT_TRUE(device.failed);
    }
}

TEST(VelkString, StreamRecordMatchesDynamicText)
{
    MEMORY_DATA_DEVICE device;
    // The device's own text method writes what the string then reads, so the two formats must
    // change together.
    ASSERT_TRUE(device.write_dynamic_text("shared form"));
    device.set_pos(0, 0);
    VELK_STRING s;
    ASSERT_TRUE(s.get_from_data_device(device));
    EXPECT_STREQ(s.text, "shared form");
}

// A bounded compare treats the end of a text as a character: a text shorter than the bound is
// not equal to a longer one (so "$DAT" is not the root "$DATA", "a" does not carry the prefix
// "act_"), while texts that agree up to the bound, or end together, are.
TEST(CharArrays, BoundedCompareSeesTheEndOfEitherText)
{
    // Null counts as an empty text, and a bound of 0 or less compares nothing. Case folding does
    // not reach 0xE9 and 0xC9, which stay different.
    const struct
    {
        const char* a;
        const char* b;
        INT_S16 count;
        INT_S32 expected;
    } cases[] = {
        {"ab", "abc", 3, -1},    {"abc", "ab", 3, 1},        {"$DAT", "$DATA", 5, -1},
        {"", "$DATA", 5, -1},    {"a", "act_", 4, -1},       {"ab", "abc", 2, 0},
        {"ABC", "abc", 3, 0},    {"abc", "ABC", 10, 0},      {"abcX", "ABCy", 3, 0},
        {"abcX", "ABCy", 4, -1}, {"$data/x", "$DATA", 5, 0}, {"", "", 3, 0},
        {nullptr, "", 3, 0},     {nullptr, "a", 1, -1},      {"a", nullptr, 1, 1},
        {"abc", "abd", 0, 0},    {"abc", "abd", -1, 0},      {"\xE9", "\xC9", 1, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(strncmpi(c.a, c.b, c.count), c.expected)
            << (c.a ? c.a : "(null)") << " / " << (c.b ? c.b : "(null)") << " / " << c.count;
}

TEST(CharArrays, ComparisonsAndNumbers)
{
    EXPECT_EQ(strcmpi("ABC", "abc"), 0);
    EXPECT_EQ(strcmpi("abc", "abd"), -1);
    EXPECT_EQ(strcmpi("b", "A"), 1);
    EXPECT_EQ(strncmpi("abcX", "ABCy", 3), 0);
    EXPECT_EQ(strncmpi("abd", "ABC", 3), 1);
    // The second argument is the fallback returned for null; otherwise reading stops at the first
    // character that does not fit, so "-12x" gives -12.
    EXPECT_EQ(velk_strtol(nullptr, 5), 5);
    EXPECT_EQ(velk_strtol("-12x", 5), -12);
    EXPECT_EQ(velk_strtoul("4000000000", 1), 4000000000u);
    EXPECT_DOUBLE_EQ(velk_strtod("2.5", 0), 2.5);
    EXPECT_DOUBLE_EQ(velk_strtod(nullptr, 1.5), 1.5);
    char text[] = "mixed Case";
    velk_strupr(text);
    EXPECT_STREQ(text, "MIXED CASE");
    delete_string(nullptr);
    delete_string(new VELK_STRING("owned"));
}

} // namespace

namespace {

TEST(VelkString, ClipboardRoundTrip)
{
    // A lone 0xE9 is not valid UTF-8, so it checks that text beyond ASCII comes back in the
    // string's own form.
    VELK_STRING out("clip \xE9 board");
    out.copy_into_clipboard();
    VELK_STRING in("old");
    in.copy_from_clipboard();
    EXPECT_STREQ(in.text, "clip \xE9 board");
}

} // namespace
