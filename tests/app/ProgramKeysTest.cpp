// The real program under Xvfb, driven through the X server's own key events: a key held down in
// another program does nothing when it is let go in ours, and failure messages neither take the
// keyboard nor pile up.
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/ProgramRun.h"

using zvtest::ProgramRun;
using zvtest::tool;
using zvtest::toolsPresent;
using namespace zvtest::at;

namespace
{

// Whether anything was heard in the output after `fromFrame`.
bool heardSince(const ProgramRun &p, qint64 fromFrame)
{
    const std::vector<float> s = p.output();
    for (size_t i = size_t(fromFrame) * 2; i < s.size(); ++i)
        if (std::fabs(s[i]) > 0.05f)
            return true;
    return false;
}

// Another program on the program's display that takes the keyboard when focused.
class OtherProgram
{
public:
    explicit OtherProgram(ProgramRun &p) : p_(p)
    {
        x_.setProcessEnvironment(p.displayEnvironment());
        x_.start(tool("xmessage"), {"-title", "Other", "another program"});
        (void)QTest::qWaitFor(
            [&] {
                window = p_.xdotool({"search", "--onlyvisible", "--name", "^Other$"}).trimmed();
                return !window.isEmpty() || x_.state() == QProcess::NotRunning;
            },
            20000);
    }
    ~OtherProgram()
    {
        x_.kill();
        x_.waitForFinished(5000);
    }
    // The key pressed while the other program has the keyboard and held past the repeat delay,
    // then ours gets the keyboard (the repeats go on there), and the key is let go in ours.
    void holdKeyInto(const QString &key)
    {
        p_.xdotool({"windowfocus", "--sync", window, "keydown", key, "sleep", "1.5", "windowfocus", "--sync",
                    p_.window, "sleep", "1", "keyup", key});
    }
    QString window;

private:
    ProgramRun &p_;
    QProcess x_;
};

} // namespace

TEST(Program, AKeyHeldInAnotherProgramDoesNothingWhenLetGoInOurs)
{
    ASSERT_TRUE(toolsPresent());
    ASSERT_FALSE(tool("xmessage").isEmpty()) << "xmessage missing (scripts/setup installs x11-utils)";
    ProgramRun p;
    p.cart(1, "tone.wav", 6000);
    ASSERT_TRUE(p.start(QStringLiteral("Letras=1\r\ndiretorio=%1\r\n").arg(p.audioDir())));
    OtherProgram other(p);
    ASSERT_FALSE(other.window.isEmpty());
    // The pointer on an empty cart, which takes the focus, as the operator's hand leaves it.
    p.xdotool({"mousemove", "--window", p.window, QString::number(kCart2.x()), QString::number(kCart2.y())});

    // A cart letter: nothing plays.
    qint64 from = p.outputFrames();
    other.holdKeyInto("a");
    ASSERT_TRUE(p.waitForOutput(1.0));
    EXPECT_FALSE(heardSince(p, from)) << "the other program's A played cart 1";

    // Enter over the file list with an entry selected: nothing is copied into the lime cart (the
    // first empty one, cart 2), so its key plays nothing.
    p.click(kListRow1);
    ASSERT_TRUE(p.waitForOutput(0.3));
    other.holdKeyInto("Return");
    ASSERT_TRUE(p.waitForOutput(0.5));
    from = p.outputFrames();
    p.xdotool({"key", "--window", p.window, "b"});
    ASSERT_TRUE(p.waitForOutput(1.0));
    EXPECT_FALSE(heardSince(p, from)) << "the other program's Enter filled cart 2";

    // The keys pressed here still act.
    p.xdotool({"windowfocus", "--sync", p.window, "key", "a"});
    EXPECT_TRUE(p.waitForSound()) << p.run.readAllStandardError().toStdString();
    p.finish();
}

// A page of carts under AUTO with one missing file, looping: one box for it, counting, and the
// keyboard stays with the main window (no window manager: nobody but the program decides).
TEST(Program, AFailingCartUnderAutoOpensOneBoxThatNeverTakesTheKeyboard)
{
    ASSERT_TRUE(toolsPresent());
    ProgramRun p;
    p.cart(1, "one.wav", 700);
    p.row(2, "gone.wav", 700);
    p.cart(3, "three.wav", 700);
    ASSERT_TRUE(p.start());
    p.click(kAuto);
    p.click(kCart1);
    // Three passes over the page.
    const QStringList plays = p.waitForPlays(6, 60000);
    ASSERT_GE(plays.size(), 6) << p.log().toStdString() << p.run.readAllStandardError().toStdString();
    const QStringList boxes =
        p.xdotool({"search", "--onlyvisible", "--name", "^Zorvant2$"}).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_EQ(p.xdotool({"getwindowfocus"}).trimmed(), p.window);
    p.finish();
}
