// Text and time helpers: dates, ids, ordinals, 7-bit texts, base64, scrambling, frame rates,
// passwords, GUIDs, elapsed times and credits.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "command_line.h"
#include "input.h"
#include "random.h"
#include "test_switches.h"
#include "text_utils.h"
#include "velk_string.h"

namespace {

TEST(TextUtils, InternetDates)
{
    // Time zero is the start of 1970. The cases after it cover a leap day in a century year (2000
    // divides by 400), a time beyond the signed 32-bit limit of 2147483647, and a negative time,
    // where -1 is the last second of 1969.
    EXPECT_STREQ(get_inet_date_string(0), "Thu, 01 Jan 1970 00:00:00 GMT");
    EXPECT_STREQ(get_inet_date_string(951782400), "Tue, 29 Feb 2000 00:00:00 GMT");
    EXPECT_STREQ(get_inet_date_string(1700000000), "Tue, 14 Nov 2023 22:13:20 GMT");
    EXPECT_STREQ(get_inet_date_string(4102444799LL), "Thu, 31 Dec 2099 23:59:59 GMT");
    EXPECT_STREQ(get_inet_date_string(-1), "Wed, 31 Dec 1969 23:59:59 GMT");
}

TEST(TextUtils, UniqueIdsAlwaysIncrease)
{
    // The two calls must follow each other directly. An id taken by other code between them would
    // make b more than a + 1.
    INT_U32 a = get_unique_id();
    INT_U32 b = get_unique_id();
    EXPECT_EQ(b, a + 1);
}

TEST(TextUtils, Ordinals)
{
    // The ending depends on the last two digits, not just the last one: 11, 12, 13, 111 and 112
    // take "th", while 21 goes back to "st". Zero gives an empty text and a negative number keeps
    // its sign.
    const std::pair<INT_S16, const char*> cases[] = {
        {1, "1st"},   {2, "2nd"},   {3, "3rd"},     {4, "4th"},     {11, "11th"}, {12, "12th"},
        {13, "13th"}, {21, "21st"}, {111, "111th"}, {112, "112th"}, {0, ""},      {-2, "-2nd"}};
    for (const auto& c : cases)
        EXPECT_STREQ(get_pos_string(c.first), c.second) << c.first;
}

TEST(TextUtils, SevenBitTexts)
{
    // Room for one character and its terminator. A two-letter result such as "AE" needs three
    // bytes, so callers have to use the returned pointer and not read the buffer instead.
    char buffer[2];
    EXPECT_STREQ(convert_char_to_7bit(0xDF, buffer), "?");
    EXPECT_STREQ(convert_char_to_7bit(0xFE, buffer), "p");
    EXPECT_STREQ(convert_char_to_7bit(0xC6, buffer), "AE");
    EXPECT_STREQ(convert_char_to_7bit(0xD8, buffer), "O");
    EXPECT_STREQ(convert_char_to_7bit(0xD7, buffer), "?");
    EXPECT_STREQ(convert_char_to_7bit('q', buffer), "q");
    EXPECT_EQ(convert_char_to_7bit('q', buffer), buffer);
    // The buffer is optional: a null one still gives a readable text.
    EXPECT_STREQ(convert_char_to_7bit('z', nullptr), "z");

    char out[8];
    // The length goes 0, 2, 4, 5 as "AE", "ae" and "x" are added. The last step starts at 4, which
    // is still below the limit of 8 - 3 = 5.
    convert_string_to_7bit("\xC6\xE6x", out, 8);
    EXPECT_STREQ(out, "AEaex");
    convert_string_to_7bit("abcdefghij", out, 8);
    EXPECT_STREQ(out, "abcde"); // appends while shorter than size - 3
    // With a size of 2 the limit is 2 - 3 = -1, so nothing is appended, but the output still
    // becomes an empty, terminated text.
    convert_string_to_7bit("\xC6\xC6\xC6", out, 2);
    EXPECT_STREQ(out, "");

    // Both sides are compared in their 7-bit form, so an accented capital equals its plain letter.
    // The last argument set to 1 ignores case; with 0, "a" sorts after "A". A text sorts after its
    // own prefix, null equals the empty text, and null comes before a text with characters.
    EXPECT_EQ(compare_7bit_strings("\xC4pfel", "Apfel", 0), 0);
    EXPECT_EQ(compare_7bit_strings("\xE4pfel", "Apfel", 1), 0);
    EXPECT_EQ(compare_7bit_strings("\xE4pfel", "Apfel", 0), 1);
    EXPECT_EQ(compare_7bit_strings("ab", "abc", 0), -1);
    EXPECT_EQ(compare_7bit_strings("abc", "ab", 0), 1);
    EXPECT_EQ(compare_7bit_strings("", nullptr, 0), 0);
    EXPECT_EQ(compare_7bit_strings(nullptr, "x", 0), -1);
    EXPECT_EQ(compare_7bit_strings("x", nullptr, 0), 1);
}

TEST(TextUtils, Base64)
{
    // The inputs cover no padding, two signs, one sign and nothing at all. The last one is built
    // with an explicit length because it starts with a zero byte: 00 FF 10 splits into the six-bit
    // values 0, 15, 60 and 16, which are A, P, 8 and Q.
    const std::pair<std::string, std::string> cases[] = {{"abc", "YWJj"},
                                                         {"a", "YQ=="},
                                                         {"ab", "YWI="},
                                                         {"", ""},
                                                         {std::string("\0\xFF\x10", 3), "AP8Q"}};
    for (const auto& c : cases)
    {
        char encoded[16];
        INT_S32 length = encode_base64(reinterpret_cast<const INT_U8*>(c.first.data()),
                                       INT_S32(c.first.size()), encoded, sizeof(encoded));
        // The returned length leaves out the terminator, which is nevertheless written when there
        // is room for it.
        EXPECT_EQ(length, INT_S32(c.second.size()));
        EXPECT_STREQ(encoded, c.second.c_str());
        INT_U8 decoded[16];
        EXPECT_EQ(decode_base64(c.second.c_str(), decoded, sizeof(decoded)),
                  INT_S32(c.first.size()));
        // Compared by length and not as a C string, since decoded data may hold zero bytes.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(decoded), c.first.size()), c.first);
    }
    char small[4];
    // Exactly four characters fit, so there is no room for a terminator and the result must not be
    // read as a C string.
    EXPECT_EQ(encode_base64(reinterpret_cast<const INT_U8*>("abc"), 3, small, 4), 4);
    // Without an output buffer the call only measures: "YQ==" stands for one byte. Invalid input
    // gives -1, so it cannot be confused with an empty result of 0. That covers null, a length
    // that is not a multiple of four, a character outside the alphabet, and padding in front of
    // data.
    EXPECT_EQ(decode_base64("YQ==", nullptr, 0), 1);
    EXPECT_EQ(decode_base64(nullptr, nullptr, 0), -1);
    EXPECT_EQ(decode_base64("YQ=", nullptr, 0), -1);
    INT_U8 out[8];
    EXPECT_EQ(decode_base64("Y!==", out, 8), -1);
    EXPECT_EQ(decode_base64("Y=Q=", out, 8), -1);
}

TEST(TextUtils, ScramblingRoundTrips)
{
    std::vector<INT_U8> data;
    // Because 7 is odd, the first 256 steps produce each byte value once (i = 37 gives 259, stored
    // as 3). The other 44 repeat values, so the data is longer than one full cycle.
    for (int i = 0; i < 300; ++i)
        data.push_back(INT_U8(i * 7));
    // A null output asks for the size needed: scrambling adds two bytes and unscrambling takes
    // them off again.
    EXPECT_EQ(encrypt(nullptr, 10, nullptr, 0), 12);
    EXPECT_EQ(decrypt(nullptr, 12, nullptr, 0), 10);
    std::vector<INT_U8> scrambled(data.size() + 2), plain(data.size());
    // One byte too few, 301 instead of 302, is refused with 0.
    EXPECT_EQ(
        encrypt(data.data(), INT_S32(data.size()), scrambled.data(), INT_S32(data.size() + 1)), 0);
    ASSERT_EQ(
        encrypt(data.data(), INT_S32(data.size()), scrambled.data(), INT_S32(scrambled.size())),
        302);
    EXPECT_NE(scrambled[0], 0);
    EXPECT_NE(scrambled[301], 0);
    ASSERT_EQ(decrypt(scrambled.data(), 302, plain.data(), INT_S32(plain.size())), 300);
    EXPECT_EQ(plain, data);
    // The same rule holds on the way back: 299 bytes cannot take 300, so the result is 0.
    EXPECT_EQ(decrypt(scrambled.data(), 302, plain.data(), 299), 0);
}

TEST(TextUtils, ElapsedTimeTexts)
{
    // A unit is used only when the time is more than one of it, so 60 stays "60 secs" and 61
    // becomes "1 mins 1 secs". For 31536000, 52 weeks leave 86400 seconds; that is not more than a
    // day, so it reads "24 hours". Units with a zero count are left out, and the unit names stay
    // plural.
    const std::pair<INT_U32, const char*> cases[] = {
        {0, ""},
        {60, "60 secs"},
        {61, "1 mins 1 secs"},
        {3600, "60 mins"},
        {86400 + 3600 + 60 + 1, "1 days 1 hours 1 mins 1 secs"},
        {31536000, "52 weeks 24 hours"},
        {31536001, "1 years 1 secs"}};
    for (const auto& c : cases)
        EXPECT_STREQ(get_time_passed_string(c.first).text, c.second) << c.first;
}

TEST(TextUtils, GuidShape)
{
    // The ids are random, so the shape is checked on many of them.
    for (int i = 0; i < 50; ++i)
    {
        VELK_STRING guid = get_guid_string();
        // Thirty-two hex digits and four dashes. This has to stop the test, since the fixed
        // positions below would lie outside a shorter text.
        ASSERT_EQ(guid.length(), 36);
        std::string text = guid.text;
        EXPECT_EQ(text[8], '-');
        EXPECT_EQ(text[13], '-');
        // A random (version 4) GUID has the digit 4 here, and one of 8, 9, a or b at position 19
        // for its variant.
        EXPECT_EQ(text[14], '4');
        EXPECT_EQ(text[18], '-');
        EXPECT_NE(std::string("89ab").find(text[19]), std::string::npos) << text;
        EXPECT_EQ(text[23], '-');
        for (char c : text)
            EXPECT_TRUE(c == '-' || isdigit(INT_U8(c)) || (c >= 'a' && c <= 'f')) << text;
    }
}

TEST(TextUtils, Passwords)
{
    // Refused requests give null: a minimum of 3 (4 is accepted below), a minimum above the
    // maximum, and flag 0x02 or 0x08 on its own.
    EXPECT_EQ(generate_random_password(3, 8, 0, nullptr), nullptr);
    EXPECT_EQ(generate_random_password(8, 7, 0, nullptr), nullptr);
    EXPECT_EQ(generate_random_password(8, 8, 0x02, nullptr), nullptr);
    EXPECT_EQ(generate_random_password(8, 8, 0x08, nullptr), nullptr);
    for (int i = 0; i < 50; ++i)
    {
        // Eight characters and the terminator.
        char buffer[9];
        char* password = generate_random_password(8, 8, 0x0F, buffer);
        ASSERT_EQ(password, buffer);
        ASSERT_EQ(strlen(password), 8u);
        bool digit = false, upper = false;
        for (char* p = password; *p; ++p)
        {
            ASSERT_TRUE(isalnum(INT_U8(*p)));
            digit = digit || isdigit(INT_U8(*p));
            upper = upper || isupper(INT_U8(*p));
        }
        // With all four flags set, a digit and a capital must turn up in each password, not just
        // be possible. That is why the draw is repeated.
        EXPECT_TRUE(digit && upper) << password;
    }
    // Without a buffer the function supplies the text itself. With no flags it consists of
    // lower-case letters only.
    char* lower = generate_random_password(4, 6, 0, nullptr);
    ASSERT_NE(lower, nullptr);
    EXPECT_GE(strlen(lower), 4u);
    EXPECT_LE(strlen(lower), 6u);
    for (char* p = lower; *p; ++p)
        EXPECT_TRUE(islower(INT_U8(*p)));
    char* longest = generate_random_password(300, 400, 0, nullptr);
    ASSERT_NE(longest, nullptr);
    // The length is capped at 256, even when the requested minimum is higher.
    EXPECT_EQ(strlen(longest), 256u);
}

TEST(TextUtils, FrameRateStatisticsFollowTheClock)
{
    host_use_fake_clock(1);
    // The clock counts milliseconds, and this value no longer fits in 32 bits.
    host_set_fake_clock(5000000000ull);
    // The first frame opens a counted second of one frame.
    char* text = nullptr;
    // The call sets the caller's pointer and returns true when the text was renewed. It also
    // counts as a frame.
    EXPECT_TRUE(get_frame_rate_string(text, nullptr));
    EXPECT_STREQ(text, "Frame Rate: 1hz (Min 1hz, Max 1hz, Avg 1hz)");
    EXPECT_FALSE(get_frame_rate_string(text, nullptr)); // same second: text kept

    // Each second of the clock gets a fixed number of frames; a second's rate is reported by the
    // first frame of the next one.
    const INT_U64 base = 6000000000ull;
    INT_U32 minimum = 0, maximum = 0, average = 0;
    // Runs all frames of second k at one clock reading. Only the first frame closes the previous
    // second, so its rate is returned and only that call fills the three figures.
    auto run_second = [&](int k, int frames) {
        host_set_fake_clock(base + INT_U64(k) * 1000u);
        INT_U32 first_rate = get_frame_rate(&minimum, &maximum, &average);
        for (int i = 1; i < frames; ++i)
            get_frame_rate(nullptr, nullptr, nullptr);
        return first_rate;
    };
    run_second(0, 30);
    run_second(1, 30); // the slow first seconds make the figures restart here
    run_second(2, 30);
    run_second(3, 30);
    // This reports second 3, not the 20 frames that are being counted now.
    EXPECT_EQ(run_second(4, 20), 30u);
    EXPECT_EQ(minimum, 30u);
    EXPECT_EQ(maximum, 30u);
    EXPECT_EQ(average, 30u);
    EXPECT_EQ(run_second(5, 1), 20u);
    EXPECT_EQ(minimum, 20u);
    EXPECT_EQ(maximum, 30u);
    // The average is taken over the counted seconds; the midpoint of 20 and 30 would be 25.
    EXPECT_EQ(average, 27u);
    // The figures changed since the last text, so it is renewed. This call is also the second
    // frame of second 5, which is why the next rate is 2 and not 1.
    EXPECT_TRUE(get_frame_rate_string(text, "Speed"));
    EXPECT_STREQ(text, "Speed: 20hz (Min 20hz, Max 30hz, Avg 27hz)");

    // A stall far below half the average restarts the statistics.
    EXPECT_EQ(run_second(6, 1), 2u);
    EXPECT_EQ(minimum, 0u);
    EXPECT_EQ(maximum, 0u);
    EXPECT_EQ(average, 0u);
    // The fake clock is shared by the whole process, so real time has to come back for later
    // tests.
    host_use_fake_clock(0);
}

TEST(TextUtils, LastInputIsTheLaterOfKeyboardAndMouse)
{
    // Both event times are plain shared variables, so the test sets them directly. The mouse is
    // later at first, then the keyboard.
    last_keyboard_event = 1000;
    MOUSE::last_event_time = 1500;
    EXPECT_EQ(get_last_keyboard_event(), 1000);
    EXPECT_EQ(get_last_input_event(), 1500);
    last_keyboard_event = 2000;
    EXPECT_EQ(get_last_input_event(), 2000);
}

TEST(TextUtils, CreditsNameTheMakerOnlyWhenAsked)
{
    // Both texts are copied at once, so the second call cannot change the first result.
    std::string plain = get_credit_text(0);
    std::string named = get_credit_text(1);
    // Every program carries the build's stamp, so the date and time are never empty.
    ASSERT_NE(velk_build_date, nullptr);
    ASSERT_NE(velk_build_time, nullptr);
    // Eleven characters fit a date such as "Jan 01 2000", and eight fit a time such as "12:00:00".
    EXPECT_EQ(strlen(velk_build_date), 11u) << velk_build_date;
    EXPECT_EQ(strlen(velk_build_time), 8u) << velk_build_time;
    EXPECT_NE(plain.find(std::string("\nBuilt on ") + velk_build_date + " at " + velk_build_time +
                         "\n\n"),
              std::string::npos)
        << plain;
    EXPECT_NE(
        plain.find("\n\nThis program was developed using the V.E.L.K. Development Libraries."),
        std::string::npos);
    // The maker's name goes between "developed" and "using"; the plain text has nothing there.
    EXPECT_NE(named.find("developed by V.E.L.K. Ltd using"), std::string::npos);
}

} // namespace
