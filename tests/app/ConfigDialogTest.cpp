/*
 * Tests the settings dialog as the main window opens it and takes its answers. Each test builds
 * the main form on a manual clock and a recording message sink, then makes the dialog over the
 * same settings, with a plain widget standing in as the message window. The first-run tests queue
 * their clicks through whenOpen before showing the main window, because showing it opens the
 * dialog modally and returns only when the dialog closes. Results are checked in Pgglobal, the
 * widgets and zorvant2.ini, which is read back key by key.
 */
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "components/TVYN_ColorButton.h"
#include "components/TVrLedClock.h"
#include "mainwindow/TMainForm.h"
#include "pages/PageFile.h"
#include "pages/PageTable.h"
#include "pages/TimeFormats.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "playout/PlayLogWriter.h"
#include "settings/Pgglobal.h"
#include "support/MainFormPtr.h"
#include "support/RecordingMessages.h"
#include "support/testsupport.h"
#include "windows/TFM_config.h"

using namespace windows;

namespace
{

// The settings dialog as the main window opens it and takes its answers.
class ConfigDialogTest : public ::testing::Test
{
protected:
    zvtest::TempDir dir;
    Pgglobal g;
    zvtest::RecordingMessages msgs;
    // A fixed clock keeps the log's day file and its first timestamp predictable for the first-run
    // OK test.
    platform::ManualClock clock{QDateTime(QDate(2026, 12, 12), QTime(9, 30))};
    // The object names "fm_msg" and "msg12" must match the language file's "fm_msg.msg12.Caption"
    // key for the translation test to find the label.
    QWidget fm_msg;
    zvtest::MainFormPtr main;
    TFM_config *dlg = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(platform::ensureDataFolder());
        // Each test starts with no settings file, so a missing file later proves that nothing was
        // saved.
        QFile::remove(iniPath());
        g.libera_inicio = true;
        auto *msg12 = new QLabel(QStringLiteral("Deseja sair?"), &fm_msg);
        msg12->setObjectName(QStringLiteral("msg12"));
        fm_msg.setObjectName("fm_msg");
    }
    void make()
    {
        // The main form comes first because the dialog takes its sound and config host from the
        // form's program.
        main = zvtest::MainFormPtr(g, msgs, clock);
        dlg = new TFM_config(g, main.program().sound(), main.program().configHost(), msgs, clock, &fm_msg,
                             main.get());
        // The folder chooser is replaced so that no folder dialog can block a test.
        dlg->escolhas().pasta = [](const QString &) { return QString(); };
        TMainForm::Windows j;
        j.fm_msg = &fm_msg;
        j.FM_config = dlg;
        // Registering both windows lets the program find the dialog and the message window.
        main.program().setWindows(j);
    }
    static QString iniPath() { return platform::dataFolder() + QStringLiteral("zorvant2.ini"); }
    QString read(const char *section, const char *key) const
    {
        return platform::IniFile(iniPath()).readString(section, key, "<none>");
    }
    // Runs `act` on the dialog once it is open modally.
    void whenOpen(std::function<void()> act)
    {
        // Parented to the main window, the timer goes away with it; polling every 10 ms lets `act`
        // run inside the dialog's modal loop.
        auto *t = new QTimer(main.get());
        t->setInterval(10);
        QObject::connect(t, &QTimer::timeout, [this, t, act] {
            if (dlg->isVisible()) {
                // Stopping before `act` makes it run once, even when `act` leaves the dialog
                // visible.
                t->stop();
                act();
            }
        });
        t->start();
    }
};

TEST_F(ConfigDialogTest, FirstRunCancelEndsWithoutTheQuitQuestionAndAsksAgain)
{
    make();
    QSignalSpy closed(main.get(), &TMainForm::closed);
    whenOpen([this] { dlg->bt_cancel->click(); });
    main->show();
    // By now the dialog has been cancelled, since show returns only after it closes.
    EXPECT_FALSE(g.libera_inicio);
    // The main window's closed signal may come later, so the test waits up to 2 s for it.
    ASSERT_TRUE(closed.wait(2000));
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.texts().join("\n").toStdString();
    EXPECT_TRUE(g.pri_vez);
    EXPECT_NE(read("Config", "pri_vez"), "0");
}

// The first-run dialog proposes folders in the user's data folder; when they cannot be made
// there, OK names the folder and keeps the dialog open, and nothing is confirmed.
TEST_F(ConfigDialogTest, FirstRunProposesOwnFoldersAndOkRefusesOneItCannotMake)
{
    // Pointing XDG_DATA_HOME at a plain file makes the data folder impossible to create; the old
    // value is restored afterwards.
    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
    zvtest::writeFile(dir.file("blocked"), "a file where the data folder should be");
    qputenv("XDG_DATA_HOME", dir.file("blocked").toUtf8());
    make();
    QString proposedScripts, proposedLogs, told;
    bool stayed = false;
    whenOpen([&] {
        proposedScripts = dlg->ed_pastascripts->text();
        proposedLogs = dlg->Ed_pastalogs->text();
        dlg->ck_log->setChecked(true);
        dlg->bt_ok->click();
        // Visibility is taken right after OK, before the cancel that ends the test.
        stayed = dlg->isVisible();
        told = msgs.shown.isEmpty() ? QString() : msgs.shown.last().text;
        dlg->bt_cancel->click();
    });
    main->show();
    // The environment is restored before the checks so that later tests see the original data
    // home.
    if (savedDataHome.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", savedDataHome);
    EXPECT_EQ(proposedScripts, dir.file("blocked/Dravonel/Zorvant2/scripts/"));
    EXPECT_EQ(proposedLogs, dir.file("blocked/Dravonel/Zorvant2/logs/"));
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(told.contains(proposedScripts)) << told.toStdString();
    EXPECT_TRUE(g.pri_vez);
    EXPECT_NE(read("Config", "pri_vez"), "0");
}

TEST_F(ConfigDialogTest, FirstRunOkGoesOnAndLoadsThePages)
{
    // A page file named in a settings file that has never been confirmed.
    zvtest::writeFile(dir.file("a.mp3"), "x");
    pages::PageTable t;
    // Row 1's nine cells name a.mp3, which exists in the test folder, and end with that folder
    // with a trailing slash.
    const QStringList cells = {"1", "M", "a.mp3", "00:02", "", "170", "", "2000.0", dir.slashed()};
    for (int c = 0; c < 9; ++c)
        t.setCell(1, c, cells[c]);
    t.writeFooter();
    zvtest::writeFile(dir.file("Show.rot"), pages::writePageFile(t));
    // The settings file names the page but has no pri_vez, so the start counts as a first run.
    zvtest::writeFile(iniPath(), "[Config]\r\npage1=" + dir.file("Show.rot").toUtf8() + "\r\n");
    make();
    whenOpen([this] {
        dlg->ed_pastascripts->setText(dir.path());
        dlg->ck_log->setChecked(true);
        dlg->Ed_pastalogs->setText(dir.file("logs"));
        dlg->bt_ok->click();
    });
    main->show();
    EXPECT_TRUE(g.libera_inicio);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_FALSE(g.pri_vez);
    EXPECT_EQ(read("Config", "pri_vez"), "0");
    EXPECT_EQ(main->windowTitle(), TMainForm::kCaption); // the start went on past the dialog
    // The log is flushed so the day file holds the start lines before it is read.
    main.flushLog();
    const QString log = QString::fromLatin1(
        zvtest::readFile(playout::PlayLogWriter::dayFile(dir.file("logs") + "/", clock.now())));
    EXPECT_TRUE(log.startsWith(pages::TimeToStr(clock.now()) + " - log enabled!\r\n\r\n=== START: "))
        << log.toStdString();
    EXPECT_TRUE(main->ui().bt_config->isEnabled());
    // The page button shows the page file's name without its extension.
    EXPECT_EQ(main->ui().bt_page[1]->text(), "Show");
    EXPECT_EQ(main.program().pages().currentTable().cell(1, pages::PageTable::ColFile), "a.mp3");
}

// Each time edit shows its own value: OK twice keeps fade-in and fade-out apart.
TEST_F(ConfigDialogTest, OkTwiceKeepsEachFadeTimeInItsOwnEdit)
{
    // With no settings file, make loads defaults; the fields set after it are what the dialog
    // shows.
    make();
    g.pri_vez = false;
    g.pasta_scripts = dir.slashed();
    dlg->show();
    dlg->ed_fadein->setText("1500");
    dlg->ed_fadeout->setText("2500");
    dlg->ed_time_mix->setText("900");
    dlg->bt_ok->click();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(g.timefadein, 1500);
    EXPECT_EQ(g.timefadeout, 2500);
    // The second round checks that edits refilled from the settings keep fade-in and fade-out in
    // place.
    for (int i = 0; i < 2; ++i) {
        dlg->show();
        EXPECT_EQ(dlg->ed_time_mix->text(), "900");
        EXPECT_EQ(dlg->ed_fadein->text(), "1500");
        EXPECT_EQ(dlg->ed_fadeout->text(), "2500");
        dlg->bt_ok->click();
        EXPECT_EQ(read("Config", "timefadein"), "1500");
        EXPECT_EQ(read("Config", "timefadeout"), "2500");
    }
}

// A folder that cannot be made keeps the dialog open with the folder named.
TEST_F(ConfigDialogTest, AFolderThatCannotBeMadeKeepsTheDialogOpen)
{
    make();
    g.pri_vez = false;
    g.pasta_scripts = dir.slashed();
    dlg->show();
    zvtest::writeFile(dir.file("plain"), "a file where a folder should be");
    // A path under a plain file cannot be made as a folder.
    dlg->ed_pasta_time->setText(dir.file("plain/time"));
    dlg->bt_ok->click();
    EXPECT_TRUE(dlg->isVisible());
    ASSERT_FALSE(msgs.shown.isEmpty());
    EXPECT_TRUE(msgs.shown.last().text.contains(dir.file("plain/time")))
        << msgs.shown.last().text.toStdString();
    EXPECT_FALSE(QFile::exists(iniPath()));
    dlg->ed_pasta_time->setText(dir.file("time"));
    dlg->bt_ok->click();
    EXPECT_FALSE(dlg->isVisible());
    // The stored folder gains a trailing slash.
    EXPECT_EQ(g.pasta_time, dir.file("time") + "/");
}

// The 12-hour clock sets both AM/PM labels: the LED clock's and the text clock's.
TEST_F(ConfigDialogTest, TwelveHourClockSetsBothAmPmLabels)
{
    make();
    g.pri_vez = false;
    g.pasta_scripts = dir.slashed();
    auto &ui = main->ui();
    for (const bool ledShown : {true, false}) {
        ui.VrLedClock1->setVisible(ledShown);
        ui.lb_ampm->setText("??");
        ui.lb_ampm2->setText("??");
        dlg->show();
        dlg->ck_clock->setChecked(false);
        dlg->bt_ok->click();
        EXPECT_EQ(ui.VrLedClock1->hourFormat(), components::TVrHourFormat::hfmt12h);
        EXPECT_EQ(ui.lb_ampm->text(), "AM") << ledShown;
        EXPECT_EQ(ui.lb_ampm2->text(), "AM") << ledShown;
        // Only the label of the visible clock shows: lb_ampm with the LED clock, lb_ampm2 with the
        // text clock.
        EXPECT_EQ(!ui.lb_ampm->isHidden(), ledShown);
        EXPECT_EQ(!ui.lb_ampm2->isHidden(), !ledShown);
    }
    dlg->show();
    dlg->ck_clock->setChecked(true);
    dlg->bt_ok->click();
    EXPECT_TRUE(ui.lb_ampm->isHidden());
    EXPECT_TRUE(ui.lb_ampm2->isHidden());
    EXPECT_EQ(ui.VrLedClock1->hourFormat(), components::TVrHourFormat::hfmt24h);
}

TEST_F(ConfigDialogTest, DevicesKeyModesAndAMissingDevice)
{
    make(); // loads the settings: what the test sets comes after
    g.pri_vez = false;
    g.pasta_scripts = dir.slashed();
    // Device 77 is not in the list, so the combo shows it as not present and OK still stores 77.
    g.dev_canal2 = 77;
    g.cfg_letras = CartKeyMode::Numbers;
    dlg->show();
    EXPECT_EQ(dlg->cb_canal1->currentData().toInt(), 1);
    EXPECT_EQ(dlg->cb_canal2->currentText(), "77 (not present)");
    // Item 0 is "No sound"; items hold their device number as data.
    EXPECT_EQ(dlg->cb_canal1->itemText(0), "No sound");
    // Checking one key box unchecks the other; a cancelled change is gone at the next showing.
    dlg->ck_letras->setChecked(true);
    dlg->ck_function->setChecked(true);
    EXPECT_FALSE(dlg->ck_letras->isChecked());
    dlg->bt_cancel->click();
    dlg->show();
    // Cancel dropped the checked box, and Numbers mode leaves both boxes unchecked.
    EXPECT_FALSE(dlg->ck_letras->isChecked());
    EXPECT_FALSE(dlg->ck_function->isChecked());
    dlg->bt_ok->click();
    EXPECT_EQ(read("Config", "Canal 2"), "77");
    EXPECT_EQ(g.dev_canal2, 77);
}

TEST_F(ConfigDialogTest, LanguageLoadAppliesAtOnceAndCancelKeepsTheFile)
{
    g.pri_vez = false;
    g.pasta_scripts = dir.slashed();
    zvtest::writeFile(dir.file("other.lng"),
                      "[TRANSLATIONS]\r\nFM_config.bt_ok.Caption=Fine\r\n"
                      "MainForm.bt_config.Hint=Setup\r\nfm_msg.msg12.Caption=Quit?\r\n");
    make();
    QString startedIn;
    // The stub records the folder the chooser starts in and returns the test's language file.
    dlg->escolhas().chooseLanguageFile = [&](const QString &folder) {
        startedIn = folder;
        return dir.file("other.lng");
    };
    dlg->show();
    // Loading translates at once the dialog, the main window's hint and the message window's
    // label.
    dlg->Linguagem1->trigger();
    EXPECT_EQ(startedIn, g.pasta_exe);
    EXPECT_EQ(dlg->bt_ok->text(), "Fine");
    EXPECT_EQ(main->ui().bt_config->toolTip(), "Setup");
    EXPECT_EQ(fm_msg.findChild<QLabel *>("msg12")->text(), "Quit?");
    dlg->bt_cancel->click();
    EXPECT_EQ(g.cfg_language, dir.file("other.lng"));
    // Cancel keeps the chosen language in g but writes no Language key.
    EXPECT_EQ(read("Language", "Language"), "<none>");
}

TEST_F(ConfigDialogTest, ColourButtonsRecolourTheCartsAndSurviveCancel)
{
    make();
    g.pri_vez = false;
    // The colour chooser always answers 0x0080FF.
    dlg->escolhas().cor = [](platform::TColor) { return std::optional<platform::TColor>(0x0080FF); };
    dlg->show();
    dlg->bt_corfundo->click();
    // The table stores the colour as decimal text.
    EXPECT_EQ(main.program().pages().currentTable().cell(7, pages::PageTable::ColColour),
              QString::number(0x0080FF));
    dlg->bt_cancel->click();
    EXPECT_EQ(g.color_cart, 0x0080FF);
    // The colour survives cancel in g, yet nothing is written to the settings file.
    EXPECT_FALSE(QFile::exists(iniPath()));
}

} // namespace
