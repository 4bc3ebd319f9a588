/*
 * GUI tests of two small dialogs. One checks the about dialog's title, size, help text, site label
 * and close button. The other checks that the splash dialog fills the folder paths of the globals
 * it is given and accepts itself shortly after being shown.
 */
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include "platform/Paths.h"
#include "settings/Pgglobal.h"
#include "support/testsupport.h"
#include "windows/Tfm_sobre.h"
#include "windows/Tfm_splash.h"

namespace
{

TEST(About, VersionHelpAndSite)
{
    Tfm_sobre about;
    EXPECT_EQ(about.windowTitle(), "Zorvant2");
    EXPECT_EQ(about.Label2->text(), "Version : ");
    about.show();
    // The version text is filled only on show, so before it the label holds just the prefix.
    EXPECT_EQ(about.Label2->text(), "Version : v6.00 - 19apr2024");
    EXPECT_EQ(about.size(), QSize(457, 480));
    const QStringList help = about.Memo1->toPlainText().split('\n');
    const QStringList expected{"PLAY/STOP: space bar, left click, F1...F12, 0...9 or keys A...P",
                               "",
                               "CHANNEL 1:",
                               "  PAUSE: key  Z",
                               "  FADE   : key  X ",
                               "  STOP   : key  S ",
                               "",
                               "CHANNEL 2:",
                               "  PAUSE: key  <",
                               "  FADE   : key  >",
                               "  STOP   : key  :  ",
                               "",
                               "TALK: key T",
                               "",
                               "COPY FILES: key ENTER",
                               "RENAME/DELETE FILE: right click over file name;"};
    EXPECT_EQ(help, expected);
    EXPECT_EQ(about.lbl_dealer->toolTip(), "Click aqui para entrar no site");

    QList<QUrl> opened;
    // The opener is replaced by a lambda that records the URLs, so the click opens nothing and the
    // test sees exactly one URL.
    about.setUrlOpener([&opened](const QUrl &u) { opened.append(u); });
    QTest::mouseClick(about.lbl_dealer, Qt::LeftButton);
    EXPECT_EQ(opened, QList<QUrl>{QUrl("https://dravonel.example/")});

    QSignalSpy done(&about, &QDialog::accepted);
    QTest::mouseClick(about.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(done.count(), 1);
}

TEST(Splash, OpensTheStartGateWhenItsSecondIsOver)
{
    Pgglobal g;
    Tfm_splash splash(g, g);
    EXPECT_EQ(g.pasta_dados, platform::dataFolder());
    EXPECT_EQ(g.pasta_exe, platform::programFolder());
    EXPECT_EQ(splash.size(), QSize(187, 115));
    QSignalSpy accepted(&splash, &QDialog::accepted);
    splash.show();
    EXPECT_FALSE(g.libera_inicio);
    // libera_inicio is still false right after show. wait() runs the event loop for up to 3000 ms
    // until accepted, after which the flag must be set.
    ASSERT_TRUE(accepted.wait(3000));
    EXPECT_TRUE(g.libera_inicio);
}

} // namespace
