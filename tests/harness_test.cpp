// The harness itself: the scratch folder stands in for HOME and TMPDIR.
#include "test_env.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(Harness, ScratchFoldersStandInForHomeAndTemp)
{
    const std::string& s = velk_test::scratch_dir();
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(std::string(std::getenv("HOME")), s + "/home");
    EXPECT_EQ(std::string(std::getenv("TMPDIR")), s + "/tmp");
    std::string dir = velk_test::make_scratch_subdir("a/b");
    ASSERT_TRUE(velk_test::write_file(dir + "/f", "xyz"));
    std::string back;
    ASSERT_TRUE(velk_test::read_file(dir + "/f", back));
    EXPECT_EQ(back, "xyz");
}
