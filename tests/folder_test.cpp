// Folder roots, path texts, the stream form, file operations and listings.
#include <gtest/gtest.h>

#include "folder.h"
#include "test_env.h"

TEST(FolderRoots, AppIsTheExecutableFolder)
{
    FOLDER app;
    EXPECT_EQ(std::string(app.get_path_string()), std::string(VELK_BINARY_DIR) + "/tests");
}
