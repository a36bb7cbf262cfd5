// The restorable Mersenne Twister: block generation, countdown order, reseeding, ranges and the
// random index.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <vector>

#include "random.h"
#include "test_env.h"

namespace {

// The tests hold the generator to the standard MT19937 sequence and to its promise that one 32-bit
// index restores it. The index packs a seed in its upper 22 bits and a position from 0 to 623 in
// its low 10. Setting it builds a block of 624 untempered words in mt, and draws then walk the
// position down to 0 before a reseed makes the next block. temper() is the standard output step,
// applied here so that raw words can be compared with known outputs. Most tests use sessions of
// their own; the free functions draw from a shared generator.
INT_U32 temper(INT_U32 y)
{
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

TEST(Random, BlockIsTheStandardTwisterOutputDeliveredBackwards)
{
    // The position shares the word with the seed, so these bits must be clear for seed | 623 to
    // leave the seed as given to the reference.
    const INT_U32 seed = 0x12345C00u; // low 10 bits clear
    std::mt19937 reference(seed);
    std::vector<INT_U32> expected(624);
    for (auto& word : expected)
        word = reference();

    RANDOM_SESSION session;
    session.set_random_index(seed | 623u);
    for (int i = 0; i < 624; ++i)
        ASSERT_EQ(temper(session.mt[i]), expected[size_t(i)]) << i;
    // Draws count down from position 623; get_random_number(0, 2) exposes the draw's top bit.
    for (int k = 0; k < 32; ++k)
        ASSERT_EQ(session.get_random_number(0, 2),
                  INT_S32((expected[size_t(623 - k)] & 0x7FFFFFFFu) >> 30))
            << k;
}

TEST(Random, RandomIndexTakesSeedAndClampedPosition)
{
    RANDOM_SESSION session;
    // 0xABC splits into seed 0x800 and position 0x2BC, which is 700. That is past the block's end,
    // so it is clamped to 623 (0x26F) and the index reads back as 0xA6F.
    session.set_random_index(0xABC);
    EXPECT_EQ(session.seed, 0x800u);
    EXPECT_EQ(session.index, 623);
    EXPECT_EQ(session.get_random_index(), 0xA6Fu);
}

TEST(Random, FirstDrawsAfterIndex0x400)
{
    // Seed 0x400 at position 0: the first draw is word 0 of the block, tempered to 0xA5CF17BB,
    // of which the low 31 bits 0x25CF17BB (634329019) scale every range.
    const struct
    {
        INT_S32 low, high, expected;
    } cases[] = {
        {0, 100, 29},   {0, 1000000, 295382}, {0, 0x7FFFFFFF, 634329018},
        {-50, 50, -21}, {10, 11, 10},
    };
    // The draw is about 0.2954 of the 31-bit range, and results round down: 100 wide gives 29, so
    // -50 to 50 gives -50 + 29 = -21. The high bound is exclusive, which leaves 10 as the sole
    // result for 10 to 11.
    for (const auto& c : cases)
    {
        // A new session for each case makes each one see the first draw.
        RANDOM_SESSION session;
        session.set_random_index(0x400);
        EXPECT_EQ(session.seed, 0x400u);
        EXPECT_EQ(session.index, 0);
        EXPECT_EQ(temper(session.mt[0]), 0xA5CF17BBu);
        EXPECT_EQ(session.get_random_number(c.low, c.high), c.expected) << c.low << " " << c.high;
    }
    set_random_index(0x400);
    EXPECT_EQ(get_random_number(0, 100), 29);
}

TEST(Random, SecondDrawFromPositionZeroReseedsFromWord397)
{
    RANDOM_SESSION session;
    session.set_random_index(0x5000);
    EXPECT_EQ(session.index, 0);
    // Read this before drawing on, since the reseed overwrites the block.
    INT_U32 word397 = session.mt[397];
    // Delivering position 0 only moves the position to -1; the new block waits for the next draw.
    session.get_random_number(0, 100);
    EXPECT_EQ(session.index, -1);
    // This draw reseeds from word 397 with its low 10 bits cleared, delivers position 623 and
    // leaves 622.
    session.get_random_number(0, 100);
    EXPECT_EQ(session.get_random_index(), (word397 & ~0x3FFu) | 622u);
}

TEST(Random, IndexOfAUsedUpBlockStillReplays)
{
    RANDOM_SESSION a, b;
    a.set_random_index(0x9000);
    a.get_random_number(0, 10); // position 0 delivered: the block is used up
    ASSERT_LT(a.index, 0);
    b.set_random_index(a.get_random_index());
    // 700 draws are more than one block of 624, so the replay must also agree across a later
    // reseed.
    for (int i = 0; i < 700; ++i)
        ASSERT_EQ(a.get_random_number(0, 1 << 30), b.get_random_number(0, 1 << 30)) << i;
}

TEST(Random, EmptyRangesReturnTheLowBoundWithoutDrawing)
{
    RANDOM_SESSION session;
    // Position 300 is far from a reseed, so even a single draw would show up as 299 in the final
    // index check.
    session.set_random_index(0x4000 | 300);
    EXPECT_EQ(session.get_random_number(5, 5), 5);
    EXPECT_EQ(session.get_random_number(7, 3), 7);
    EXPECT_EQ(session.get_weighted_random_number(5, 2, 9), 5);
    EXPECT_EQ(session.get_weighted_random_number(4, 4, 4), 4);
    EXPECT_EQ(session.get_random_index(), 0x4000u | 300u);

    set_random_index(0x8000 | 17);
    EXPECT_EQ(get_random_number(0), 0);
    EXPECT_EQ(get_random_number(-3), 0);
    EXPECT_EQ(get_random_index(), 0x8000u | 17u);
}

TEST(Random, SameIndexReplaysIntegersWeightedNumbersAndDoubles)
{
    RANDOM_SESSION a, b;
    // Position 5 leaves six draws in the first block, so the replay meets a reseed almost at once.
    a.set_random_index(0xC0FFEE00u | 5u);
    b.set_random_index(a.get_random_index());
    for (int i = 0; i < 2000; ++i) // crosses several reseeds
    {
        ASSERT_EQ(a.get_random_number(-50, 50), b.get_random_number(-50, 50));
        ASSERT_EQ(a.get_weighted_random_number(0, 30, 100),
                  b.get_weighted_random_number(0, 30, 100));
        ASSERT_EQ(a.get_random_double(3.0), b.get_random_double(3.0));
    }
    // A saved index replays from that point on.
    INT_U32 saved = a.get_random_index();
    std::vector<INT_S32> first;
    for (int i = 0; i < 10; ++i)
        first.push_back(a.get_random_number(0, 1000));
    // Setting the index on the same session rewinds it, whatever was drawn since the index was
    // saved.
    a.set_random_index(saved);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(a.get_random_number(0, 1000), first[size_t(i)]);
}

TEST(Random, WeightedNumberDrawsOnlyBelowThePeakWhenPeakIsHigh)
{
    // Position 600 and position 3 leave room for both draws in one block; position 0 forces a
    // reseed between them.
    for (INT_U32 start : {0x1000u | 600u, 0x2000u | 3u, 0x3000u | 0u})
    {
        RANDOM_SESSION model, weighted;
        model.set_random_index(start);
        weighted.set_random_index(start);
        // The model spells out the expected steps: a distance d from 0 to 8, then a number from 10
        // - d up to but not including 10. With d = 0 that range is empty, so the low bound 10
        // comes back without a second draw.
        INT_S32 d = model.get_random_number(0, 9);
        INT_S32 expected = model.get_random_number(10 - d, 10);
        INT_S32 got = weighted.get_weighted_random_number(1, 10, 10);
        EXPECT_EQ(got, expected);
        // Equal indexes show that both sessions used the same number of draws, not just that the
        // results agree.
        EXPECT_EQ(weighted.get_random_index(), model.get_random_index());
        EXPECT_TRUE(got == 10 || (got >= 10 - d && got < 10));
    }
}

TEST(Random, RangesStayInsideTheirBounds)
{
    RANDOM_SESSION session;
    session.set_random_index(0x7777 << 10);
    for (int i = 0; i < 5000; ++i)
    {
        INT_S32 n = session.get_random_number(-3, 4);
        ASSERT_GE(n, -3);
        ASSERT_LT(n, 4);
        // The largest 31-bit draw scales to 2147483646, and dividing by 2147483647 keeps the
        // fraction below 1.
        FLOAT_64 d = session.get_random_double(1.0);
        ASSERT_GE(d, 0.0);
        ASSERT_LT(d, 1.0);
        // This call goes through the shared generator, not through session.
        FLOAT_64 two = get_random_double(2.0, 5.0);
        ASSERT_GE(two, 2.0);
        ASSERT_LT(two, 5.0);
    }
    // The largest draw still lies below the scale.
    EXPECT_LT(FLOAT_64((0x7FFFFFFFull * 0xFFFFFFFEull) >> 32) / 2147483647.0, 1.0);
}

TEST(Random, TableUtilityWritesEveryValueRepeatsTimes)
{
    std::string folder = velk_test::make_scratch_subdir("random");
    std::string table = folder + "/table.h";
    create_random_table(12, 3, 50, table.c_str());
    std::string content;
    ASSERT_TRUE(velk_test::read_file(table, content));
    EXPECT_NE(content.find("#ifdef RANDOM_CPP"), std::string::npos);
    EXPECT_NE(content.find("static INT_S32 random_table_sz\t= 36;"), std::string::npos);
    // The body lies between the opening brace with its newline and tab, three characters in all,
    // and the closing brace line.
    size_t open = content.find("{\n\t");
    size_t close = content.find("\n};");
    ASSERT_NE(open, std::string::npos);
    std::vector<int> counts(12);
    std::string body = content.substr(open + 3, close - open - 3);
    // Commas become spaces so that stream extraction can read the numbers one after another.
    for (char& c : body)
        if (c == ',')
            c = ' ';
    std::istringstream values(body);
    int value, total = 0;
    while (values >> value)
    {
        ASSERT_GE(value, 0);
        ASSERT_LT(value, 12);
        ++counts[size_t(value)];
        ++total;
    }
    // 12 values times 3 repeats make 36; the counts below then show that no value is missing or in
    // surplus.
    EXPECT_EQ(total, 36);
    for (int c : counts)
        EXPECT_EQ(c, 3);

    std::string report = folder + "/report.txt";
    // 1966050 draws over 10 values average 196605 each, and none of the ten may be left undrawn.
    test_random_table(10, report.c_str());
    ASSERT_TRUE(velk_test::read_file(report, content));
    EXPECT_NE(content.find("Random report for 10 (1966050 numbers)"), std::string::npos);
    EXPECT_NE(content.find("Average times each number retuned 196605"), std::string::npos);
    EXPECT_NE(content.find("Unreturned values 0"), std::string::npos);
}

} // namespace
