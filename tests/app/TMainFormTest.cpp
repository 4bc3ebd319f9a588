/*
 * Tests for the main window's shell and for the pure scaling helpers it uses. The window tests
 * cover its widget layout, loading settings from the INI file and saving them on close, the play
 * log's start and end lines, the quit question, and how the splitter trades fonts between carts
 * and jingles. Further window tests check tooltip contrast, labels that must not be cut at small
 * window widths, and the message given for a third cart. Each fixture test starts with the INI
 * file deleted and builds a fresh form through make(), which hands the form the fixture's message
 * widget so quit and cart messages take their text from labels there. The scaling tests call the
 * mainscale functions directly with tables of worked cases.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTabBar>

#include "browser/Favourites.h"
#include "mainwindow/FavouriteTabs.h"
#include <QCheckBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

#include "components/TGlowButton.h"
#include "components/TVrLedClock.h"
#include "components/TvynParButton.h"
#include "mainwindow/ChannelStripWidgets.h"
#include "mainwindow/MainChannels.h"
#include "mainwindow/MainFormScaling.h"
#include "mainwindow/TMainForm.h"
#include "pages/PageTable.h"
#include "pages/PageView.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "playout/ChannelEngine.h"
#include "playout/PlayLogWriter.h"
#include "playout/TransportController.h"
#include "support/BrowserFixtures.h"
#include "support/MainFormPtr.h"
#include "support/RecordingMessages.h"
#include "support/testsupport.h"

namespace
{

// Per-test state passed into the form: the global settings struct g, a recording message sink
// whose answer field decides each box's reply, and a manual clock so no test waits on real time.
class MainFormTest : public ::testing::Test
{
protected:
    // Temporary folder that logOn() points the play log at, so each test reads and checks its own
    // day file.
    zvtest::TempDir logs;
    Pgglobal g;
    zvtest::RecordingMessages msgs;
    // Starts at 9:30, which the LED clock test reads back as 09:30 and which makes the 12-hour
    // label read AM; click() advances it to get past the cart click guard.
    platform::ManualClock clock{QDateTime(QDate(2026, 12, 12), QTime(9, 30))};
    // Parent of the message labels the form looks up by object name; msg12 carries the quit
    // question, and changing its text changes what the box shows.
    QWidget fm_msg;
    QLabel *msg12 = nullptr;

    // The INI file lives in the shared data folder, so it is deleted first or one test's settings
    // would leak into the next. libera_inicio starts true because the closed-gate test shows that
    // false suppresses the whole start-up.
    void SetUp() override
    {
        QFile::remove(iniPath());
        g.libera_inicio = true;
        msg12 = new QLabel(QStringLiteral("Deseja sair?"), &fm_msg);
        msg12->setObjectName(QStringLiteral("msg12"));
    }
    static QString iniPath() { return platform::dataFolder() + QStringLiteral("zorvant2.ini"); }
    void writeIni(const QByteArray &text) { zvtest::writeFile(iniPath(), text); }
    // Yields a [Files] section with CRLF line ends, like the other INI texts, so tests can append
    // it after their own sections to switch logging on into the temporary folder.
    QByteArray logOn() const { return "[Files]\r\nrec_log=1\r\nlogs=" + logs.slashed().toUtf8() + "\r\n"; }
    // The Windows struct is handed over after construction, and only after that are the fm_msg
    // labels (msg12 and the msg10x labels added by some tests) where the form finds its message
    // texts.
    zvtest::MainFormPtr make()
    {
        auto f = zvtest::MainFormPtr(g, msgs, clock);
        TMainForm::Windows j;
        j.fm_msg = &fm_msg;
        f.program().setWindows(j);
        return f;
    }
    // The day file's name comes from the folder and clock.now(), so it stays in step with the
    // manual clock the form itself uses.
    QString logText() const
    {
        return QString::fromLatin1(
            zvtest::readFile(playout::PlayLogWriter::dayFile(logs.slashed(), clock.now())));
    }
    bool logExists() const
    {
        return QFile::exists(playout::PlayLogWriter::dayFile(logs.slashed(), clock.now()));
    }
};

// Each name must match exactly one widget, so a missing name and a duplicated one both fail the
// size()==1 check.
TEST_F(MainFormTest, EveryAreaOfTheLayoutIsThereUnderItsName)
{
    auto f = make();
    const char *names[] = {"A_Panel_Top",
                           "bt_exit",
                           "bt_new",
                           "bt_open",
                           "bt_saveas",
                           "bt_save",
                           "bt_corpadrao",
                           "bt_log",
                           "bt_config",
                           "ComLed1",
                           "bt_sobre",
                           "B_Panel_Esquerdo",
                           "A_Panel_Displays",
                           "GridPanel1_display",
                           "Panel_display_esquerdo",
                           "DsGroup2",
                           "CHK_MIX",
                           "chk_fade",
                           "ck_stop_and_play",
                           "chk_auto",
                           "img_infinito",
                           "Panel_display_direito",
                           "GridPanel2_controls",
                           "lbl_total",
                           "B_Panel_Carts",
                           "GridPanel1_Paginas",
                           "GridPanel2_Carts",
                           "BC_HSplitter",
                           "C_Panel_Rodape",
                           "C_AdvOfficePager1",
                           "tab_Jingle",
                           "tab_text",
                           "Memo1",
                           "BC_VSplitter",
                           "C_Panel_Direito",
                           "Panel_central",
                           "VYN_GPG_volumes",
                           "bt_mic",
                           "bt_clock",
                           "bt_eject",
                           "bt_color",
                           "bt_cue",
                           "bt_copy",
                           "JvPanel4",
                           "Panel_Direito",
                           "lb_data",
                           "lbl_clock",
                           "VrLedClock1",
                           "lb_ampm",
                           "lb_ampm2",
                           "bt_change_clock",
                           "Panel_sub",
                           "Panel_directorylistbox",
                           "AdvPageControl1",
                           "VrUpDown1",
                           "DirectoryListBox1",
                           "Panel_filelist",
                           "TabSet1",
                           "vst_filelistbox",
                           "Panel_rodape_direito",
                           "Filtro",
                           "Panel_Aux_Tstvideo"};
    for (const char *n : names)
        EXPECT_EQ(f->findChildren<QWidget *>(QLatin1String(n)).size(), 1) << n;
    // Page buttons are numbered bt_page1 to bt_page6.
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(f->findChildren<QWidget *>(QStringLiteral("bt_page%1").arg(n)).size(), 1) << n;
    // Expected tooltips are built with fromUtf8 because one of them holds a non-ASCII accented
    // letter.
    const std::pair<const char *, const char *> hints[] = {
        {"bt_corpadrao", "Change color"},
        {"ck_stop_and_play", "Play one channel and stop the other"},
        {"chk_auto", "Reproduz somente 1 ou todos em sequência."}};
    for (const auto &[name, hint] : hints)
        EXPECT_EQ(f->findChild<QWidget *>(QLatin1String(name))->toolTip(), QString::fromUtf8(hint)) << name;
    EXPECT_TRUE(f->findChild<QWidget *>("ComLed1")->isHidden());
    EXPECT_TRUE(f->findChild<QWidget *>("Panel_Aux_Tstvideo")->isHidden());
    EXPECT_TRUE(f->findChild<QWidget *>("lbl_clock")->isHidden());

    // Cells run down the columns: Panel09 heads the second column, Panel08 ends the first.
    auto *grid = qobject_cast<QGridLayout *>(f->ui().GridPanel2_Carts->layout());
    // qobject_cast gives null if the carts panel has some other layout, so the test stops here
    // rather than dereferencing it.
    ASSERT_TRUE(grid);
    int row = 0, col = 0, rs = 0, cs = 0;
    grid->getItemPosition(grid->indexOf(f->findChild<QWidget *>("Panel09")), &row, &col, &rs, &cs);
    EXPECT_EQ(std::pair(row, col), std::pair(0, 1));
    grid->getItemPosition(grid->indexOf(f->findChild<QWidget *>("Panel08")), &row, &col, &rs, &cs);
    EXPECT_EQ(std::pair(row, col), std::pair(7, 0));
    // With eight rows to a column, panel n sits at row (n-1)%8 and column (n-1)/8: Panel24 gives
    // row 7, column 2, and Panel09 gives row 0, column 1.
    grid->getItemPosition(grid->indexOf(f->findChild<QWidget *>("Panel24")), &row, &col, &rs, &cs);
    EXPECT_EQ(std::pair(row, col), std::pair(7, 2));

    // A component built elsewhere takes its stand-in's place and name.
    auto *real = new QLabel(QStringLiteral("jingle channel"));
    // replace returns the widget it put in, the ui pointer now refers to it, and the count of one
    // shows the old widget no longer carries the name.
    EXPECT_EQ(f->ui().replace(QStringLiteral("JvPanel4"), real), real);
    EXPECT_EQ(f->ui().JvPanel4, real);
    EXPECT_EQ(f->findChildren<QWidget *>("JvPanel4").size(), 1);
}

TEST_F(MainFormTest, StartsFromTheSettingsFile)
{
    // left=-8 is expected to come back as x 0 while top=30 is kept. Only favorite_2 is set among
    // twelve favourites, so the others keep bare captions.
    writeIni("[Size]\r\nwidth=780\r\nheight=760\r\nleft=-8\r\ntop=30\r\nwidth_P1L=500\r\n"
             "[Config]\r\nMix=1\r\nFade=1\r\nstop_and_play=0\r\nstopblank=1\r\nclock_fmt=0\r\n"
             "[FAVORITES]\r\nqtde=12\r\nfavorite_2=/music/Rock\r\nactive_page=1\r\n");
    auto f = make();
    // A well-formed file raises no message at all; any text shown is printed to help diagnose a
    // failure.
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.texts().join('\n').toStdString();
    // The width is held up by the minimum widths of the halves on this small test screen.
    EXPECT_EQ(f->settings().width, 780);
    EXPECT_EQ(f->pos(), QPoint(0, 30));
    EXPECT_EQ(f->height(), 760);
    EXPECT_EQ(f->leftWidth(), 500);
    EXPECT_TRUE(f->ui().CHK_MIX->isChecked());
    EXPECT_TRUE(f->ui().chk_fade->isChecked());
    EXPECT_FALSE(f->ui().ck_stop_and_play->isChecked());
    EXPECT_TRUE(f->ui().img_infinito->isHidden());
    // With clock_fmt=0 the LED clock runs in 12-hour format, so lb_ampm is shown and lb_ampm2
    // stays hidden.
    EXPECT_EQ(f->ui().VrLedClock1->hourFormat(), components::TVrHourFormat::hfmt12h);
    EXPECT_FALSE(f->ui().lb_ampm->isHidden()); // 12-hour clock
    EXPECT_EQ(f->ui().lb_ampm->text(), "AM");
    EXPECT_TRUE(f->ui().lb_ampm2->isHidden());
    auto *tabs = qobject_cast<mainwindow::FavouriteTabs *>(f->ui().AdvPageControl1);
    ASSERT_TRUE(tabs);
    // qtde=12 yields twelve favourites. An unset one is captioned by its number alone ("1"), while
    // favourite 2 gets its number, the last folder part and a trailing space ("2-Rock ").
    ASSERT_EQ(f.program().favourites().count(), 12);
    EXPECT_EQ(f.program().favourites().caption(1), "1");
    EXPECT_EQ(f.program().favourites().caption(2), "2-Rock ");
    EXPECT_EQ(f.program().favourites().folder(2), "/music/Rock");
    // active_page=1 selects the tab at index 1.
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(g.pasta_dados, platform::dataFolder());
    EXPECT_TRUE(QDir(g.pasta_dados).exists());
}

TEST_F(MainFormTest, MissingDataFolderIsCreatedSoTheSettingsCanBeSaved)
{
    // The rest of the test depends on the folder being gone, hence ASSERT.
    ASSERT_TRUE(QDir(platform::dataFolder()).removeRecursively());
    auto f = make();
    EXPECT_TRUE(QDir(platform::dataFolder()).exists());
    EXPECT_TRUE(f->close());
    // Destroying the form saves the settings; no "Unable" message and a present height key show
    // the save reached the recreated folder.
    f.reset();
    EXPECT_TRUE(msgs.texts().filter("Unable").isEmpty()) << msgs.texts().join('\n').toStdString();
    EXPECT_TRUE(platform::IniFile(iniPath()).valueExists("Size", "height"));
}

// The settings cannot be written (their file's place is taken by a folder): the error box opens
// during shutdown, and by then no timer of the window may still run.
TEST_F(MainFormTest, ShutdownStopsEveryTimerBeforeAnyMessageBox)
{
    // Records, for every message box, whether the watched timer was running at that moment, and
    // then behaves like the plain recorder.
    struct TimerWatch : zvtest::RecordingMessages {
        QTimer *timer = nullptr;
        QList<bool> activeAtBox;
        platform::MsgResult show(const QString &text, const QString &title, platform::MsgIcon icon,
                                 platform::MsgButtons buttons) override
        {
            activeAtBox.append(timer && timer->isActive());
            return RecordingMessages::show(text, title, icon, buttons);
        }
    } watch;
    // A directory made at the INI file's own path makes writing the settings fail at shutdown.
    ASSERT_TRUE(QDir().mkpath(iniPath()));
    auto f = zvtest::MainFormPtr(g, watch, clock);
    // The timer is a child of the form, and both lists are cleared after construction so that only
    // shutdown messages are counted.
    watch.timer = new QTimer(f.get());
    watch.timer->start(50);
    watch.shown.clear();
    watch.activeAtBox.clear();
    // Destroying the form must give exactly one error box, shown after the timer has stopped.
    f.reset();
    ASSERT_EQ(watch.shown.size(), 1);
    EXPECT_EQ(watch.shown[0].icon, platform::MsgIcon::Error);
    EXPECT_EQ(watch.activeAtBox, QList<bool>{false});
    // QFile::remove in SetUp cannot delete a directory, so it is removed here to keep later tests
    // working.
    QDir(iniPath()).removeRecursively();
}

TEST_F(MainFormTest, ValueThatDoesNotConvertIsReportedAndTheRestStillLoads)
{
    // time_mix=abc cannot convert, so its default of 4000 is kept while timefadeout and Mix after
    // it still load.
    writeIni("[Config]\r\ntime_mix=abc\r\ntimefadeout=1500\r\nMix=1\r\n");
    auto f = make();
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_TRUE(msgs.shown[0].text.startsWith("'abc' is not a valid integer value"));
    EXPECT_EQ(g.time_mix, 4000);
    EXPECT_EQ(g.timefadeout, 1500);
    EXPECT_TRUE(f->ui().CHK_MIX->isChecked());
}

// The default output cannot start: the start-up says so, still runs its later steps, and the
// program ends once it is over, without the quit question.
TEST_F(MainFormTest, FailingSoundStartIsReportedAndTheOtherStepsStillRun)
{
    // estado_video is preset to Ended1 so the test can show that a step after the failed sound
    // start still ran and reset it to None.
    writeIni("[Config]\r\npri_vez=0\r\nMix=1\r\n" + logOn());
    g.estado_video = VideoState::Ended1;
    const QByteArray driver = qgetenv("SDL_AUDIODRIVER");
    // An unknown SDL audio driver makes the default output fail to start. The old value is put
    // back straight after make() so later tests get working sound.
    qputenv("SDL_AUDIODRIVER", "no-such-driver");
    auto f = make();
    qputenv("SDL_AUDIODRIVER", driver);
    EXPECT_EQ(msgs.texts(), QStringList{"Can't initialize device"});
    // The failed start clears libera_inicio, which is what later makes activation end the program
    // without the quit question.
    EXPECT_FALSE(g.libera_inicio);
    // Steps before and after the sound start all ran.
    EXPECT_TRUE(f->ui().CHK_MIX->isChecked());
    EXPECT_EQ(g.estado_video, VideoState::None);
    EXPECT_EQ(f->ui().bt_sobre->cursor().shape(), Qt::PointingHandCursor);

    // Activating the shown window is what ends the program here, and closed is emitted once.
    QSignalSpy closed(f.get(), &TMainForm::closed);
    f->show();
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(f.get(), &activate);
    (void)QTest::qWaitFor([&] { return closed.count() == 1; }, 5000); // the EXPECT below reports a timeout
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(msgs.shown.size(), 1); // no quit question
    // The log is flushed before the check, so its absence shows that no start line was ever
    // written even though logging was on.
    f.flushLog();
    EXPECT_FALSE(logExists());
}

TEST_F(MainFormTest, AnsweringNoKeepsTheWindowAndTheFileUntouched)
{
    writeIni("[Size]\r\nwidth=700\r\nheight=520\r\n" + logOn());
    auto f = make();
    f->show();
    // Snapshot taken before closing, so equal bytes afterwards prove that answering No saved
    // nothing.
    const QByteArray before = zvtest::readFile(iniPath());
    msg12->setText(QStringLiteral("Quit now?")); // as a language file would have it
    msgs.answer = platform::MsgResult::No;
    EXPECT_FALSE(f->close());
    EXPECT_TRUE(f->isVisible());
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(msgs.shown[0].text, "Quit now?");
    // The quit question offers Yes and No, and No keeps the window visible.
    EXPECT_EQ(msgs.shown[0].buttons, platform::MsgButtons::YesNo);
    EXPECT_EQ(zvtest::readFile(iniPath()), before);
    // The log's own thread writes the start line.
    ASSERT_TRUE(QTest::qWaitFor([&] { return logExists() && logText().contains("=== START"); }, 5000));
    EXPECT_FALSE(logText().contains("=== END"));
}

TEST_F(MainFormTest, AnsweringYesSavesAndWritesTheEndLineWhenTheLogIsOn)
{
    writeIni("[Config]\r\npri_vez=0\r\n" + logOn());
    auto f = make();
    f->show();
    EXPECT_EQ(f->windowTitle(), "Zorvant2 - v6.00 - 19apr2024");
    // The size is changed after showing, so the saved width and height are compared with what the
    // window really had and not with defaults.
    f->resize(f->width() + 20, f->height() - 10);
    const QSize size = f->size();
    f->hide();
    f->show(); // showing again starts nothing again
    QSignalSpy closed(f.get(), &TMainForm::closed);
    // With the default answer, close() succeeds and closed is emitted exactly once.
    EXPECT_TRUE(f->close());
    EXPECT_EQ(closed.count(), 1);
    // Destroying the form writes the INI file and the END line, so both are read only after this.
    f.reset();

    platform::IniFile ini(iniPath());
    EXPECT_EQ(ini.readInteger("Size", "width", 0), size.width());
    EXPECT_EQ(ini.readInteger("Size", "height", 0), size.height());
    EXPECT_EQ(ini.readString("Config", "pri_vez"), "0");
    const QString log = logText();
    // One START line despite the second show. The index checks then require the order START,
    // column header, END.
    EXPECT_EQ(log.count("=== START: "), 1);
    const qsizetype start = log.indexOf("\r\n=== START: ");
    // The header row pads its NAME column with 60 spaces before "(FOLDER)".
    const qsizetype header =
        log.indexOf("OPEN     [CH]  - PLAY     - END      - [TIME ] NAME" + QString(60, ' ') + "(FOLDER)");
    const qsizetype end = log.indexOf("\r\n=== END: ");
    EXPECT_GE(start, 0);
    EXPECT_GT(header, start);
    EXPECT_GT(end, header);
}

TEST_F(MainFormTest, WithTheLogOffNoStartOrEndLine)
{
    // rec_log=0: no day file appears, yet the settings are still saved on close.
    writeIni("[Files]\r\nrec_log=0\r\nlogs=" + logs.slashed().toUtf8() + "\r\n");
    auto f = make();
    f->show();
    EXPECT_TRUE(f->close());
    f.reset();
    EXPECT_FALSE(logExists());
    EXPECT_TRUE(platform::IniFile(iniPath()).valueExists("Size", "width"));
}

TEST_F(MainFormTest, ClosedStartGateShowsNothingAndClosesWithoutAsking)
{
    writeIni(logOn());
    g.libera_inicio = false;
    auto f = make();
    f->show();
    // With the gate closed the title carries no version, close() asks nothing, and no log line is
    // written.
    EXPECT_EQ(f->windowTitle(), "Zorvant2 ");
    EXPECT_TRUE(f->close());
    EXPECT_TRUE(msgs.shown.isEmpty());
    f.flushLog();
    EXPECT_FALSE(logExists());
}

// What is saved is the left half's width as laid out at closing: here the minimum widths of the
// halves hold it above the 500 px the file asked for, just as a splitter drag would move it.
TEST_F(MainFormTest, LeftHalfWidthIsSavedAsLaidOut)
{
    writeIni("[Config]\r\npri_vez=0\r\n[Size]\r\nwidth=780\r\nheight=600\r\nwidth_P1L=500\r\n");
    auto f = make();
    f->show();
    QSplitter *s = f->ui().BC_VSplitter;
    // The splitter has no sizes until it is laid out, so the test waits for a positive first size.
    EXPECT_TRUE(QTest::qWaitFor([&] { return s->sizes().value(0) > 0; }, 5000)) << "s->sizes().value(0) > 0";
    const int laidOut = s->sizes().value(0);
    // Ensures the laid-out width differs from the file's 500, or the final check could not tell
    // the two apart.
    ASSERT_NE(laidOut, 500);
    EXPECT_TRUE(f->close());
    f.reset();
    EXPECT_EQ(platform::IniFile(iniPath()).readInteger("Size", "width_P1L", 0), laidOut);
}

TEST_F(MainFormTest, HorizontalSplitterTradesFontsBetweenCartsAndJingles)
{
    auto f = make();
    // Shown, the rule starts from the jingle area's laid-out height.
    f->show();
    (void)QTest::qWaitFor([&] { return f->altura_C_Panel_Rodape == f->ui().C_Panel_Rodape->height(); },
                          5000); // the EXPECT below reports a timeout
    EXPECT_EQ(f->altura_C_Panel_Rodape, f->ui().C_Panel_Rodape->height());

    // Jingle 1 starts at the 15 ceiling and cart 1 at the 10 floor, so the first move shows both
    // limits while cart 2 moves freely from 12.
    QWidget *j = f.program().jingles().bt_jingle(1);
    QFont jf = j->font();
    jf.setPointSize(15);
    j->setFont(jf);
    const auto cart = [&](int n) { return f.program().pageView().bt_cart(n); };
    for (int n = 1; n <= 24; ++n) {
        QFont font = cart(n)->font();
        font.setPointSize(n == 1 ? 10 : 12);
        cart(n)->setFont(font);
    }

    const int h = f->ui().C_Panel_Rodape->height();
    f->altura_C_Panel_Rodape = h - 30; // the jingle area grew by 30 px
    // Grew by 30: cart 2 goes 12 to 11 and jingle stays capped at 15. The stored height is then
    // set to the current one, so the next move is measured from h.
    f->BC_HSplitterMoved();
    EXPECT_EQ(cart(2)->font().pointSize(), 11);
    EXPECT_EQ(cart(1)->font().pointSize(), 10); // not below 10
    EXPECT_EQ(j->font().pointSize(), 15);       // not above 15
    EXPECT_EQ(f->altura_C_Panel_Rodape, h);

    f->altura_C_Panel_Rodape = h + 20; // and shrank by 20 px
    // Shrank by 20: the steps run the other way, cart 2 going 11 to 12 and the jingle 15 to 14.
    f->BC_HSplitterMoved();
    EXPECT_EQ(cart(2)->font().pointSize(), 12);
    EXPECT_EQ(j->font().pointSize(), 14);
}

// scaleRatio gives no ratio for 720 and 768 screens and otherwise divides the work area height by
// 668; for example a 1040 work area gives about 1.557.
TEST(MainFormScaling, ScaleToTheScreen)
{
    const struct {
        int screen, work;
        std::optional<double> ratio;
    } cases[] = {
        {720, 680, std::nullopt},   // 720 high: design screen
        {768, 668, std::nullopt},   // work area as designed
        {1080, 1040, 1040.0 / 668}, // 40 px taskbar
        {1080, 1080, 1080.0 / 668}, // panels at the side: the whole height
        {900, 860, 860.0 / 668},
    };
    for (const auto &c : cases) {
        const auto r = mainscale::scaleRatio(c.screen, c.work);
        ASSERT_EQ(r.has_value(), c.ratio.has_value()) << c.screen << "/" << c.work;
        if (r) {
            EXPECT_DOUBLE_EQ(*r, *c.ratio);
        }
    }
}

// The font scales 9 by the smaller of w/736 and h/604, with halves rounded to even and a floor of
// 8. For example 1104 wide gives 13.5 and so 14, while 368x302 gives 4.5, raised to 8.
TEST(MainFormScaling, TitleCartAndJingleFonts)
{
    const struct {
        double w, h;
        int titulo;
    } cases[] = {
        {736, 604, 9},       // design size: the design font
        {1472, 1208, 18},    // double
        {368, 302, 8},       // half: at least 8
        {1226.66, 2000, 15}, // 9 * 1226.66 / 736 = 14.9999..: 15
        {1022.22, 2000, 12}, // 12.5 by width: halves to even, 12
        {1145.0, 2000, 14},  // 14.0013...: 14
        {1104, 2000, 14},    // 13.5 by width: halves to even, 14
        {2000, 906, 14},     // 13.5 by height: 14
    };
    for (const auto &c : cases)
        EXPECT_EQ(mainscale::titleFont(c.w, c.h, 736, 604, 9), c.titulo) << c.w << "x" << c.h;
    // Cart font from title font, as the cases show: 13 and 14 both give 12, 18 gives 16. Jingle
    // font: 9 gives 8, while 10 and 20 both give 10.
    EXPECT_EQ(mainscale::cartFont(13), 12);
    EXPECT_EQ(mainscale::cartFont(14), 12);
    EXPECT_EQ(mainscale::cartFont(18), 16);
    EXPECT_EQ(mainscale::jingleFont(9), 8);
    EXPECT_EQ(mainscale::jingleFont(10), 10);
    EXPECT_EQ(mainscale::jingleFont(20), 10);
}

// h is the new jingle area height and r the stored one. Growing by 30 takes one point from the
// carts (floor 10) and gives one to the jingles (ceiling 15), while growing by 10 changes nothing.
// Shrinking does the reverse, within cart ceiling 14 and jingle floor 10.
TEST(MainFormScaling, SplitterFontSteps)
{
    const struct {
        int h, r, font, cart, jingle;
    } cases[] = {
        {130, 100, 12, 11, 13}, // grew by 30
        {130, 100, 10, 10, 11}, // cart floor 10
        {130, 100, 15, 14, 15}, // jingle ceiling 15
        {110, 100, 12, 12, 12}, // grew by 10: too little
        {95, 100, 12, 13, 11},  // shrank
        {95, 100, 14, 14, 13},  // cart ceiling 14
        {95, 100, 10, 11, 10},  // jingle floor 10
        {100, 100, 12, 12, 12},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(mainscale::cartFontAfterSplitter(c.h, c.r, c.font), c.cart)
            << c.h << " " << c.r << " " << c.font;
        EXPECT_EQ(mainscale::jingleFontAfterSplitter(c.h, c.r, c.font), c.jingle)
            << c.h << " " << c.r << " " << c.font;
    }
}

// A window on either screen keeps its position, even one whose right edge passes the second
// screen's end at 3200. One starting past every screen, or below them, moves to the primary work
// area's top-left (0, 32).
TEST(MainFormScaling, WindowOffEveryScreenMovesToThePrimary)
{
    const QList<QRect> screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    const QRect primary(0, 32, 1920, 1048);
    EXPECT_EQ(mainscale::onScreenPosition(QRect(100, 50, 800, 600), screens, primary), QPoint(100, 50));
    EXPECT_EQ(mainscale::onScreenPosition(QRect(2500, 100, 800, 600), screens, primary), QPoint(2500, 100));
    EXPECT_EQ(mainscale::onScreenPosition(QRect(3300, 100, 800, 600), screens, primary), QPoint(0, 32));
    EXPECT_EQ(mainscale::onScreenPosition(QRect(100, 1200, 800, 600), screens, primary), QPoint(0, 32));
}

} // namespace

TEST_F(MainFormTest, LedClockRunsOnTheWindowsClock)
{
    auto f = make();
    const components::TVrLedClock *c = f->ui().VrLedClock1;
    EXPECT_TRUE(c->active());
    EXPECT_EQ(c->hours(), 9);
    EXPECT_EQ(c->minutes(), 30);
    EXPECT_EQ(c->layout().text, "09:30");
}

TEST_F(MainFormTest, ALanguageFileTooLargeToReadIsToldOnceAndAPipeNotAtAll)
{
    zvtest::TempDir dir;
    // A 2 GiB sparse file (2 << 30 bytes) and a FIFO. The watchdog fails the test after 5 s if
    // reading the pipe blocks.
    zvtest::makeSparseFile(dir.file("huge.lng"), qint64(2) << 30);
    zvtest::makeFifo(dir.file("pipe.lng"));
    for (const char *name : {"huge.lng", "pipe.lng"}) {
        SCOPED_TRACE(name);
        msgs.shown.clear();
        writeIni("[Config]\r\npri_vez=0\r\n[Language]\r\nLanguage=" + dir.file(name).toUtf8() + "\r\n");
        zvtest::Watchdog watchdog(5000, "activating the window with an odd language file");
        auto f = make();
        QEvent activate(QEvent::WindowActivate);
        // Two activations read the file twice, yet the oversized file may be reported only once
        // and the pipe never.
        QApplication::sendEvent(f.get(), &activate); // the language file is read at every activation
        QApplication::sendEvent(f.get(), &activate);
        const QStringList told = msgs.texts().filter("language file");
        if (QByteArray(name) == "huge.lng")
            EXPECT_EQ(told,
                      QStringList{"Cannot open language file \"" + dir.file(name) + "\": File too large"});
        else
            EXPECT_TRUE(told.isEmpty()); // as a missing file
    }
}

namespace
{

// The contrast of two colours as the web's accessibility rules count it (1 to 21).
double contrast(const QColor &a, const QColor &b)
{
    // Relative luminance: each sRGB channel is linearised (divided by 12.92 at or below 0.03928,
    // otherwise gamma-expanded with 2.4) and the channels are weighted. The ratio (lighter + 0.05)
    // / (darker + 0.05) gives 21 for black on white and 1 for equal colours.
    const auto luminance = [](const QColor &c) {
        const auto lin = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

// Every tooltip of the main window reads clearly, whatever colour its control's own text has on
// the black panels.
TEST_F(MainFormTest, EveryTooltipReadsClearly)
{
    auto f = make();
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    int shown = 0;
    for (QWidget *w : f->findChildren<QWidget *>()) {
        // Only visible widgets that have a tooltip are checked.
        if (w->toolTip().isEmpty() || !w->isVisible())
            continue;
        const std::string name = w->objectName().toStdString();
        // Shows the tooltip at the widget's centre and then finds Qt's tooltip label as the
        // visible top-level QTipLabel.
        QToolTip::showText(w->mapToGlobal(w->rect().center()), w->toolTip(), w);
        QWidget *tip = nullptr;
        for (QWidget *t : QApplication::topLevelWidgets())
            if (t->inherits("QTipLabel") && t->isVisible())
                tip = t;
        ASSERT_TRUE(tip) << name;
        ASSERT_EQ(static_cast<QLabel *>(tip)->text(), w->toolTip()) << name;
        // Polishing first lets the palette reflect any style sheet before the colours are read.
        tip->ensurePolished();
        const QColor text = tip->palette().color(tip->foregroundRole());
        const QColor ground = tip->palette().color(tip->backgroundRole());
        // Text against background must reach a contrast of at least 4.5.
        EXPECT_GE(contrast(text, ground), 4.5)
            << name << ": " << text.name().toStdString() << " on " << ground.name().toStdString();
        ++shown;
    }
    QToolTip::hideText();
    EXPECT_GE(shown, 24); // the carts' at least
}

// The smallest window the settings give (width 800): every time on the displays and the LED clock's
// digits stay whole, also with an hour-long cart on both channels.
TEST_F(MainFormTest, TimesAndTheLedClockStayWholeAtTheSmallestWindow)
{
    writeIni("[Config]\r\npri_vez=0\r\n[Size]\r\nwidth=800\r\nheight=600\r\n");
    auto f = make();
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    const QStringList names = {"lblPosition_elapsed", "lblPosition_remain", "lblposition2_elapsed",
                               "lblPosition2_remain"};
    // First pass uses the usual short times, second pass hour-long ones. Only the short times must
    // fit at full font size; both passes must paint whole.
    for (const QStringList &texts : {QStringList{"00:00", "-00:00"}, QStringList{"01:00:00", "-01:00:00"}}) {
        for (const QString &n : names)
            f->findChild<QLabel *>(n)->setText(n.contains("remain") ? texts[1] : texts[0]);
        QCoreApplication::processEvents();
        for (const QString &n : names) {
            auto *l = f->findChild<QLabel *>(n);
            ASSERT_NE(l, nullptr) << n.toStdString();
            if (texts[0] == "00:00") { // the usual times at their full size
                EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->contentsRect().width())
                    << n.toStdString() << " cuts " << l->text().toStdString() << " at window width "
                    << f->width();
            }
            // What is painted ends inside the label: no glyph cut at its right edge.
            const QImage shot = l->grab().toImage();
            // Scans columns left to right, and the first pixel with green above 128 marks the
            // column as painted. The break leaves only the inner row loop, so last ends at the
            // rightmost painted column.
            int first = shot.width(), last = -1;
            for (int x = 0; x < shot.width(); ++x)
                for (int y = 0; y < shot.height(); ++y)
                    if (qGreen(shot.pixel(x, y)) > 128) {
                        first = std::min(first, x);
                        last = x;
                        break;
                    }
            // The rightmost column must stay unpainted, or a glyph runs into the label's edge.
            EXPECT_LT(last, shot.width() - 1) << n.toStdString() << " cuts " << l->text().toStdString();
            // The painted span must exceed half the label, so a shrunken or blank drawing also
            // fails.
            EXPECT_GT(last - first, shot.width() / 2)
                << n.toStdString() << " draws too little of " << l->text().toStdString();
            EXPECT_TRUE(f->rect().contains(l->mapTo(f.get(), l->rect().bottomRight()))) << n.toStdString();
        }
    }

    auto *clock = f->findChild<components::TVrLedClock *>("VrLedClock1");
    ASSERT_NE(clock, nullptr);
    for (auto [h, m] : {std::pair{0, 0}, std::pair{23, 58}, std::pair{8, 48}}) {
        clock->setHours(h);
        clock->setMinutes(m);
        clock->setSeconds(59);
        const components::LedClockLayout l = clock->layout();
        // Every corner of every digit dot must lie strictly inside the seconds ring, whose inner
        // radius is the ring radius less its width. The cases include 23:58 with 59 seconds, when
        // most of the ring is lit.
        const int inner = l.ringRadius - clock->secWidth();
        for (const QRect &d : l.textDots)
            for (QPoint corner : {d.topLeft(), d.topRight(), d.bottomLeft(), d.bottomRight()}) {
                const QPoint v = corner - l.centre;
                EXPECT_LT(std::hypot(v.x(), v.y()), inner)
                    << l.text.toStdString() << ": a digit dot at " << corner.x() << "," << corner.y()
                    << " reaches the ring of radius " << l.ringRadius << " (clock " << clock->width() << "x"
                    << clock->height() << ")";
            }
    }
}

// From the smallest window the settings give (width 800) to a wide one, with NEXT shown on both
// channels: every transport label stays whole, and no control of either strip leaves
// the left half or lies over another. The window scales itself by the screen's height, so this runs
// on the screens the program meets, each in a process of its own (a process has one screen).
TEST_F(MainFormTest, ChannelStripsStayWholeAtEveryWindowWidth)
{
    // Without ZV_TEST_SCREEN the test relaunches its own executable once per screen size on the
    // offscreen platform. Each child sees the variable set and runs the body below on its one
    // screen.
    const QString screen = qEnvironmentVariable("ZV_TEST_SCREEN");
    if (screen.isEmpty()) {
        zvtest::TempDir dir;
        for (const QString size : {"1280x720", "1366x768"}) {
            SCOPED_TRACE(size.toStdString());
            const QStringList wh = size.split('x');
            const QString config = dir.file(size + ".json");
            // Offscreen platform config describing a single screen of the given size at 96 DPI.
            zvtest::writeFile(config, QStringLiteral("{\"screens\": [{\"name\": \"s\", \"x\": 0, \"y\": 0, "
                                                     "\"width\": %1, \"height\": %2, \"logicalDpi\": 96}]}")
                                          .arg(wh[0], wh[1])
                                          .toUtf8());
            QProcess run;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config);
            env.insert("ZV_TEST_SCREEN", size);
            run.setProcessEnvironment(env);
            run.setProcessChannelMode(QProcess::MergedChannels);
            run.start(QCoreApplication::applicationFilePath(),
                      {"--gtest_filter=MainFormTest.ChannelStripsStayWholeAtEveryWindowWidth"});
            // Allows each child two minutes.
            ASSERT_TRUE(run.waitForFinished(120000));
            const QString said = QString::fromLocal8Bit(run.readAll());
            EXPECT_EQ(run.exitCode(), 0) << said.toStdString();
            // A gtest filter that matches nothing still exits with 0, so the output must also show
            // that one test passed.
            EXPECT_TRUE(said.contains("[  PASSED  ] 1 test")) << said.toStdString();
        }
        return;
    }
    const QSize here = QGuiApplication::primaryScreen()->size();
    // The child stops at once if the offscreen platform did not give it the screen that was asked
    // for.
    ASSERT_EQ(QStringLiteral("%1x%2").arg(here.width()).arg(here.height()), screen);
    for (int width : {800, 1024, 1280, 1366}) {
        SCOPED_TRACE(width);
        writeIni(QStringLiteral("[Config]\r\npri_vez=0\r\nMix=0\r\n[Size]\r\nwidth=%1\r\nheight=600\r\n")
                     .arg(width)
                     .toUtf8());
        auto f = make();
        f->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
        QWidget *left = f->ui().B_Panel_Esquerdo;
        QList<QWidget *> placed{f->ui().lbl_total};
        for (int k : {1, 2}) {
            mainwindow::ChannelStripWidgets &s = f.program().channels().strip(k);
            s.setNextVisible(true);
            // Each strip adds 7 labels and indicators and 8 buttons, so with lbl_total there are
            // 31 widgets and 465 pairs in the overlap check below.
            placed << s.lblfile << s.lblPosition_elapsed << s.VrIndicator1 << s.VrIndicator2 << s.lbl_next
                   << s.lblPosition_remain << s.pbPosition;
            for (TGlowButton *b :
                 {s.bt_play, s.bt_pause, s.bt_stop, s.bt_back, s.bt_step, s.bt_next, s.bt_eject, s.bt_repeat})
                placed << b;
        }
        QCoreApplication::processEvents();
        // Rectangles are mapped into the left half's coordinates, so containment and overlap are
        // judged in one frame.
        const auto where = [&](QWidget *w) { return QRect(w->mapTo(left, QPoint(0, 0)), w->size()); };
        for (QWidget *w : placed) {
            const std::string name = w->objectName().toStdString();
            ASSERT_TRUE(w->isVisible()) << name;
            EXPECT_TRUE(left->rect().contains(where(w)))
                << name << " leaves the left half at window width " << f->width();
            if (auto *b = qobject_cast<TGlowButton *>(w)) {
                // The face keeps 4 px on each side of its text; a longer text is drawn elided.
                EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()) + 8, b->width())
                    << name << " elides " << b->text().toStdString() << " at window width " << f->width();
            }
        }
        for (int k : {1, 2}) {
            QLabel *next = f.program().channels().strip(k).lbl_next;
            EXPECT_LE(next->fontMetrics().horizontalAdvance(next->text()), next->contentsRect().width())
                << "NEXT cut on channel " << k << " at window width " << f->width();
        }
        // Every pair is compared once; touching rectangles count as overlap because intersects is
        // true for any shared area.
        for (qsizetype i = 0; i < placed.size(); ++i)
            for (qsizetype j = i + 1; j < placed.size(); ++j)
                EXPECT_FALSE(where(placed[i]).intersects(where(placed[j])))
                    << placed[i]->objectName().toStdString() << " touches "
                    << placed[j]->objectName().toStdString() << " at window width " << f->width();
    }
}

// A third cart while channel 1 plays and channel 2 holds a cart: the message names channel 2's
// cart and says whether it is only cued or plays.
TEST_F(MainFormTest, TheThirdCartMessageSaysWhetherChannelTwosCartIsCuedOrPlaying)
{
    writeIni("[Config]\r\npri_vez=0\r\nMix=0\r\nstop_and_play=0\r\n");
    // The three labels must exist under fm_msg before make(), since the message is built from
    // msg101, the cart number, then msg102 or msg103.
    for (const char *label : {"msg101", "msg102", "msg103"}) {
        auto *l = new QLabel(&fm_msg);
        l->setObjectName(QLatin1String(label));
    }
    fm_msg.findChild<QLabel *>("msg101")->setText("Cart no.  ");
    fm_msg.findChild<QLabel *>("msg102")->setText(" is still playing. Wait for it to stop.");
    fm_msg.findChild<QLabel *>("msg103")->setText(" is cued. Wait for it to play or eject it.");
    auto f = make();
    pages::PageTable &t = f.program().pages().table(1);
    // Rows 1 to 3 of page 1 point at a real WAV file of length 20000 in the log folder, with the
    // page labels set to the file names.
    for (int n : {1, 2, 3}) {
        const QString name = QStringLiteral("c%1.wav").arg(n);
        zvtest::writeFile(logs.file(name), wav(20000));
        t.setCell(n, pages::PageTable::ColKind, "M");
        t.setCell(n, pages::PageTable::ColFile, name);
        t.setCell(n, pages::PageTable::ColLength, "20000.0");
        t.setCell(n, pages::PageTable::ColFolder, logs.slashed());
        f.program().pages().setLabel(n, name);
    }
    f->show();
    const auto click = [&](int n) {
        // Advancing one second keeps consecutive clicks from being dropped, without real waiting.
        clock.advance(1000); // past the click guard
        f.program().pageView().bt_cart(n)->click();
        QCoreApplication::processEvents();
    };
    // With Mix=0, cart 1 plays on channel 1 and cart 2 is only cued on channel 2.
    click(1);
    click(2);
    ASSERT_TRUE(f.program().channels().engine().isPlaying(1)) << msgs.texts().join(QChar(10)).toStdString();
    ASSERT_FALSE(f.program().channels().engine().isPlaying(2));
    // The first third-cart click finds channel 2 cued. After channel 2 is played, the second one
    // finds it playing, giving the two messages in that order.
    click(3);
    f.program().channels().transport().bt_playClick(2);
    ASSERT_TRUE(f.program().channels().engine().isPlaying(2));
    click(3);
    EXPECT_EQ(msgs.texts(), QStringList({"Cart no.  2 is cued. Wait for it to play or eject it.",
                                         "Cart no.  2 is still playing. Wait for it to stop."}));
}
