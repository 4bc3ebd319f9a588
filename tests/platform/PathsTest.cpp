/*
 * Checks the path helpers' separator and last-folder edge cases, and that the data folder lies
 * under the test config home and exists after ensureDataFolder.
 */
#include <QDir>
#include <gtest/gtest.h>

#include "platform/Paths.h"
#include "support/testsupport.h"

using namespace platform;

TEST(Paths, AddslashAndLastFolder)
{
    EXPECT_EQ(addslash("/music"), "/music/");
    EXPECT_EQ(addslash("/music/"), "/music/");
    EXPECT_EQ(addslash("C:\\"), "C:\\");
    EXPECT_EQ(addslash(""), "/");
    EXPECT_EQ(ultima_pasta("/home/op/Jingles"), "Jingles");
    EXPECT_EQ(ultima_pasta("C:\\Spots\\R&B"), "R&B");
    EXPECT_EQ(ultima_pasta("/home/op/"), "");
    // No separator at all yields "--", while a trailing separator yields an empty name.
    EXPECT_EQ(ultima_pasta("Music"), "--");
}

TEST(Paths, DataFolderFollowsConfigHomeAndIsCreated)
{
    EXPECT_EQ(dataFolder(), addslash(zvtest::configHome()) + "Dravonel/Zorvant2/");
    ASSERT_TRUE(ensureDataFolder());
    EXPECT_TRUE(QDir(dataFolder()).exists());
}
