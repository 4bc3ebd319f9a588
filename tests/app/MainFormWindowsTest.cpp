/*
 * Checks the main window's use of the windows handed to it through setWindows: message texts read
 * from the message window's labels, the About dialog opened from the top bar, the log viewer
 * loading a day on a worker, and language files applied when the window is activated. Each test
 * builds its own program on a manual clock with recorded message boxes.
 */
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "app/Program.h"
#include "components/TjanLanguage.h"
#include "mainwindow/TMainForm.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"
#include "playout/PlayLog.h"
#include "playout/PlayLogReader.h"
#include "settings/Pgglobal.h"
#include "support/RecordingMessages.h"
#include "support/testsupport.h"
#include "windows/Tfm_log.h"
#include "windows/Tfm_msg.h"
#include "windows/Tfm_sobre.h"

using windows::Tfm_log;

namespace
{

TEST(MessageTexts, DesignTextsAndTheCartStillPlayingMessage)
{
    Tfm_msg fm_msg;
    const struct {
        const char *label;
        const char *text;
    } cases[] = {
        {"msg07", "Este cartucho está tocando. Aguarde-o parar."},
        {"msg08", "Origem inválida"},
        {"msg101", "O cartucho nº  "},
        {"msg102", " ainda está tocando. Aguarde-o parar."},
        {"msg11", "Deseja apagar o(s) arquivo(s) selecionado(s)?"},
        {"msg12", "Deseja sair?"},
    };
    // Each label is found by its object name; the literals are decoded as UTF-8 because the texts
    // hold accented letters.
    for (const auto &c : cases)
        EXPECT_EQ(fm_msg.findChild<QLabel *>(c.label)->text(), QString::fromUtf8(c.text)) << c.label;

    // The main window reads the labels as they stand at that moment.
    Pgglobal g;
    zvtest::RecordingMessages msgs;
    platform::ManualClock clock;
    app::Program program(g, msgs, clock);
    TMainForm &main = program.form();
    TMainForm::Windows j;
    j.fm_msg = &fm_msg;
    program.setWindows(j);
    // msg101 ends in two spaces, so for cart 5 the sentence reads "O cartucho nº  5 ainda..." with
    // the double space kept.
    EXPECT_EQ(main.msgText("msg101") + QString::number(5) + main.msgText("msg102"),
              QString::fromUtf8("O cartucho nº  5 ainda está tocando. Aguarde-o parar."));
}

TEST(About, OpensFromTheTopBarLabel)
{
    Pgglobal g;
    zvtest::RecordingMessages msgs;
    platform::ManualClock clock;
    app::Program program(g, msgs, clock);
    TMainForm &main = program.form();
    auto *about = new Tfm_sobre(&main);
    TMainForm::Windows j;
    j.fm_sobre = about;
    program.setWindows(j);
    // Close the modal About as soon as it is up.
    bool seen = false;
    // The queued call runs on the next pass of the event loop, which the open About dialog
    // provides, so seen tells whether it was visible while the click was still being handled.
    QMetaObject::invokeMethod(
        about,
        [about, &seen] {
            seen = about->isVisible();
            about->accept();
        },
        Qt::QueuedConnection);
    QTest::mouseClick(main.ui().bt_sobre, Qt::LeftButton);
    EXPECT_TRUE(seen);
    EXPECT_EQ(about->Label2->text(), "Version : v6.00 - 19apr2024");
}

TEST(LogWindowsTest, MainWindowLogButtonShowsTheViewer)
{
    const QDate kToday(2024, 3, 15);
    zvtest::TempDir dir;
    Pgglobal g;
    g.pasta_logs = dir.slashed();
    // The clock stands at noon of the same day, so the viewer opens the day file written below.
    platform::ManualClock clock{QDateTime(kToday, QTime(12, 0))};
    const QDateTime t(kToday, QTime(10, 0));
    // A piece opened at 10:00 and finished 195 seconds later, at 10:03:15, with the length text
    // 03:15.
    const QString line = playout::playlog::finish(
        playout::playlog::withPlayTime(playout::playlog::openingPiece(t, 1), t, false), t.addSecs(195),
        QStringLiteral("03:15"), QStringLiteral("On air"),
        playout::playlog::localPiece(QStringLiteral("/music/")));
    // Written with a CRLF ending; comparing the first line after a split on \n checks that the
    // viewer drops the carriage return.
    zvtest::writeFile(playout::playlog::dayFile(dir.path(), kToday),
                      platform::encodeLegacyOrUtf8Bom(line + "\r\n"));
    zvtest::RecordingMessages msgs;
    app::Program program(g, msgs, clock);
    TMainForm &main = program.form();
    // The program reads the settings while it is built, which can replace this folder.
    g.pasta_logs = dir.slashed(); // over what the settings file said
    auto *fm_log = new Tfm_log(g, clock, &main);
    TMainForm::Windows j;
    j.fm_log = fm_log;
    program.setWindows(j);
    ASSERT_TRUE(main.ui().bt_log->isEnabled());
    main.ui().bt_log->click();
    EXPECT_TRUE(fm_log->isVisible());
    // The day is read on a worker and put into the memo in slices.
    QSignalSpy done(fm_log, &Tfm_log::dayLoaded);
    // If loading already ended before the spy existed, no signal will come, so the wait is
    // skipped.
    ASSERT_TRUE(!fm_log->loading() || done.wait(20000)) << "the day never came in";
    EXPECT_EQ(fm_log->Memo1->toPlainText().split('\n').first(), line);
}

} // namespace

namespace
{

TEST(MainWindowLanguage, ActivationTranslatesTheWindowAndTheQuitQuestion)
{
    zvtest::TempDir dir;
    const QString lng = dir.file("test.lng");
    // Keys are window, control and property joined by dots, under a TRANSLATIONS section.
    zvtest::writeFile(lng, "[TRANSLATIONS]\r\nMainForm.bt_exit.Hint=Leave\r\nfm_msg.msg12.Caption=Quit?\r\n");
    zvtest::writeFile(platform::dataFolder() + "zorvant2.ini",
                      "[Language]\r\nLanguage=" + lng.toUtf8() + "\r\n");

    Pgglobal g;
    g.libera_inicio = true;
    zvtest::RecordingMessages msgs;
    // No keeps the window open, so close can be tried twice.
    msgs.answer = platform::MsgResult::No;
    platform::ManualClock clock;
    app::Program program(g, msgs, clock);
    TMainForm &main = program.form();
    Tfm_msg fm_msg;
    TMainForm::Windows j;
    j.fm_msg = &fm_msg;
    program.setWindows(j);

    EXPECT_FALSE(main.close());
    // No activation yet, so the design text is asked.
    EXPECT_EQ(msgs.texts(), QStringList{"Deseja sair?"});

    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&main, &activate);
    EXPECT_EQ(main.ui().bt_exit->toolTip(), "Leave");
    EXPECT_EQ(fm_msg.msg12->text(), "Quit?");
    EXPECT_FALSE(main.close());
    EXPECT_EQ(msgs.texts().value(1), "Quit?");
    // Removed so later tests do not start with this language.
    QFile::remove(platform::dataFolder() + "zorvant2.ini");
}

} // namespace

namespace
{

// Every line of the shipped english.lng for the main window and the message texts reaches a
// control of the real windows: a renamed control would silently keep its design text.
TEST(MainWindowLanguage, ShippedEnglishFileReachesTheRealWindows)
{
    Pgglobal g;
    zvtest::RecordingMessages msgs;
    platform::ManualClock clock;
    app::Program program(g, msgs, clock);
    TMainForm &main = program.form();
    Tfm_msg fm_msg;
    const QString path = zvtest::sourceDir() + "/resources/english.lng";
    const QList<platform::IniLine> lines =
        platform::parseIni(platform::decodeText(zvtest::readFile(path)).text);
    QStringList unreached;
    int applied = 0;
    for (const platform::IniLine &l : lines) {
        if (l.kind != platform::IniLine::Entry)
            continue;
        // Lines for other windows are skipped, since only these two exist here.
        QWidget *window = l.name.startsWith("MainForm.") ? static_cast<QWidget *>(&main)
                          : l.name.startsWith("fm_msg.") ? static_cast<QWidget *>(&fm_msg)
                                                         : nullptr; // the settings dialog is not built yet
        if (!window)
            continue;
        // A line counts as reached only when applyTranslation finds its control; the count above
        // 80 shows the file was really read.
        if (components::TjanLanguage::applyTranslation(window, l.name, l.value))
            ++applied;
        else
            unreached.append(l.name);
    }
    EXPECT_TRUE(unreached.isEmpty()) << unreached.join(' ').toStdString();
    EXPECT_GT(applied, 80);

    // Loaded as the window loads it: the Portuguese design texts give way to English ones.
    g.cfg_language = path;
    g.libera_inicio = true;
    TMainForm::Windows j;
    j.fm_msg = &fm_msg;
    // Registered before activation so the message window's labels are translated too; cfg_language
    // is set directly instead of through the settings file.
    program.setWindows(j);
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&main, &activate);
    EXPECT_EQ(main.findChild<QToolButton *>("bt_showall")->text(), "All");
    EXPECT_EQ(main.findChild<QWidget *>("ncart_7")->toolTip(), "Click to select the cart.");
    EXPECT_EQ(fm_msg.msg12->text(), "Quit?");
    // The two trailing spaces of the design text stay in the translation.
    EXPECT_EQ(fm_msg.msg101->text(), "Cart no.  ");
}

} // namespace
