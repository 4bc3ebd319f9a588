// Failure messages print Qt strings as their text.
#include <gtest/gtest.h>

TEST(QtPrinters, StringsAndListsPrintAsText)
{
    EXPECT_EQ(testing::PrintToString(QString::fromUtf8("Ação & co")), "\"Ação & co\"");
    EXPECT_EQ(testing::PrintToString(QStringList{"a", "b c"}), "{\"a\", \"b c\"}");
    EXPECT_EQ(testing::PrintToString(QStringList{}), "{}");
}
