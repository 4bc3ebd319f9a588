/*
 * Checks the path helpers, conversion between stored colour values and QColor, and the
 * single-instance guard. A second claim on the same title fails and signals the first. A leftover
 * socket file with no listener does not block a later claim.
 */
#include <QLocalSocket>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "platform/Paths.h"
#include "platform/SingleInstance.h"
#include "platform/TColor.h"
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
    EXPECT_EQ(ultima_pasta("Music"), "--");
}

TEST(Paths, DataFolderFollowsConfigHomeAndIsCreated)
{
    EXPECT_EQ(dataFolder(), addslash(zvtest::configHome()) + "Dravonel/Zorvant2/");
    ASSERT_TRUE(ensureDataFolder());
    EXPECT_TRUE(QDir(dataFolder()).exists());
}

TEST(TColor, ConvertsStoredColours)
{
    EXPECT_EQ(clBtnFace, -16777201);
    EXPECT_EQ(colorFromText("-16777201"), clBtnFace);
    EXPECT_EQ(colorFromText("255"), clRed);
    EXPECT_EQ(colorFromText("$0000FF00"), clLime);
    EXPECT_EQ(colorFromText("clYellow"), clYellow);
    EXPECT_FALSE(colorFromText("red-ish").has_value());
    EXPECT_EQ(colorToText(clBtnFace), "-16777201");
    EXPECT_EQ(toQColor(clRed), QColor(255, 0, 0));
    // Red goes in the lowest byte, so (0x12, 0x34, 0x56) packs to 0x563412.
    EXPECT_EQ(fromQColor(QColor(0x12, 0x34, 0x56)), 0x563412);
    QPalette pal;
    pal.setColor(QPalette::Button, QColor(1, 2, 3));
    // The stored system colour resolves through the given palette's Button role rather than to a
    // fixed value.
    EXPECT_EQ(toQColor(clBtnFace, pal), QColor(1, 2, 3));
}

TEST(SingleInstance, SecondStartSeesTheFirstAndStaleSocketIsRecovered)
{
    // The process id keeps the title unique, so parallel test runs do not meet each other's
    // instance.
    const QString title = QStringLiteral("Zorvant2 test %1").arg(QCoreApplication::applicationPid());
    {
        SingleInstance first(title);
        ASSERT_TRUE(first.claim());
        QSignalSpy spy(&first, &SingleInstance::activationRequested);
        SingleInstance second(title);
        EXPECT_FALSE(second.claim());
        // The signal reaches the first instance through the event loop, so the spy waits up to two
        // seconds for it.
        EXPECT_TRUE(spy.wait(2000));
    }
    // A socket file left behind by a crashed run: nobody listens on it.
    SingleInstance probe(title);
    const QString name = probe.socketName();
    zvtest::writeFile(name, "");
    SingleInstance third(title);
    EXPECT_TRUE(third.claim());
}
