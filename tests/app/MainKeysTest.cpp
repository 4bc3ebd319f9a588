// Keyboard control through the real main window: cart keys click the cart itself (guard and Ctrl
// rule included), function keys act from anywhere and are swallowed, arrow keys move the focus,
// channel keys reach the transport, and nothing acts with Ctrl or Alt held.
#include "mainwindow/TMainForm.h"
#include "support/MainWindowRig.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "browser/FileBrowser.h"
#include "browser/FileBrowserPanel.h"
#include "browser/FileListView.h"
#include "components/TvynParButton.h"
#include "mainwindow/MainJingles.h"
#include "pages/PageTable.h"
#include "pages/PageView.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "support/BrowserFixtures.h"
#include "support/RecordingMessages.h"
#include "support/testsupport.h"
#include "windows/CuePlayer.h"
#include "windows/Tfm_cue.h"
#include "windows/Tfm_log.h"

using pages::PageTable;

namespace
{

// Records the key presses that reach a widget.
class KeySpy : public QObject
{
public:
    QList<int> pressed;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress)
            pressed << static_cast<QKeyEvent *>(e)->key();
        return false;
    }
};

struct Window : zvtest::MainWindowRig<> {
    explicit Window(const char *letras)
    {
        zvtest::writeFile(dir.file("one.wav"), wav(20000));
        zvtest::writeFile(dir.file("two.wav"), wav(20000));
        settings({{"Letras", letras}});
        make();
        PageTable &t = f.program().pages().table(1);
        for (int n : {1, 2}) {
            t.setCell(n, PageTable::ColKind, "M");
            t.setCell(n, PageTable::ColFile, n == 1 ? "one.wav" : "two.wav");
            t.setCell(n, PageTable::ColLength, "20000.0");
            t.setCell(n, PageTable::ColFolder, dir.slashed());
        }
        f->show();
        f->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(f.get()));
    }
    TvynParButton *cart(int n) { return f.program().pageView().bt_cart(n); }
    // A key pressed and released on the focused widget, then the posted clicks run.
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QWidget *w = QApplication::focusWidget();
        ASSERT_TRUE(w);
        QTest::keyClick(w, k, m);
        QCoreApplication::processEvents();
    }
    void focusCart(int n)
    {
        cart(n)->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), cart(n));
    }
};

} // namespace

TEST(MainKeys, LettersPlayTheirCartsOnceThroughTheClickGuardAndNeverWithCtrl)
{
    Window w("1");
    EXPECT_EQ(w.f.program().pageView().ncart(1)->text(), "A");
    EXPECT_EQ(w.f.program().pageView().ncart(17)->text(), "1");
    QSignalSpy clicked1(w.cart(1), &QAbstractButton::clicked);
    QSignalSpy clicked2(w.cart(2), &QAbstractButton::clicked);

    w.focusCart(5);
    w.key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(clicked1.count(), 0);
    w.key(Qt::Key_A);
    EXPECT_EQ(clicked1.count(), 1);
    EXPECT_EQ(w.f.program().channels().engine().state(1).cart, 1);
    EXPECT_NE(w.g.stream1, 0u);
    // The pointer and the focus went to the cart it plays.
    EXPECT_EQ(QApplication::focusWidget(), w.cart(1));
    // A second cart key within 200 ms is clicked but refused by the guard.
    w.key(Qt::Key_B);
    EXPECT_EQ(clicked2.count(), 1);
    EXPECT_EQ(w.g.stream2, 0u);

    // Channel keys: Ctrl+S does nothing, S stops channel 1, T switches the talk-over.
    w.clock.advance(1000);
    w.key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_NE(w.g.stream1, 0u);
    w.key(Qt::Key_T);
    EXPECT_TRUE(w.f.program().channels().transport().talkOn());
    w.key(Qt::Key_T, Qt::AltModifier);
    EXPECT_TRUE(w.f.program().channels().transport().talkOn());
    w.key(Qt::Key_S);
    EXPECT_EQ(w.g.stream1, 0u);
    EXPECT_TRUE(w.msgs.shown.isEmpty()) << w.msgs.texts().join("\n").toStdString();
}

TEST(MainKeys, FunctionKeysPlayFromTheFileListAndNeverReachIt)
{
    Window w("2");
    EXPECT_EQ(w.f.program().pageView().ncart(1)->text(), "F1");
    EXPECT_EQ(w.f.program().pageView().ncart(24)->text(), "+");
    QWidget *list = w.f->findChild<browser::FileListView *>("vst_filelistbox");
    ASSERT_TRUE(list);
    KeySpy spy;
    list->installEventFilter(&spy);
    list->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), list);
    QSignalSpy clicked1(w.cart(1), &QAbstractButton::clicked);
    w.key(Qt::Key_F2); // cart 2 plays, no rename starts in the list
    EXPECT_EQ(QApplication::focusWidget(), w.cart(2));
    w.clock.advance(1000);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_F1);
    QCoreApplication::processEvents();
    EXPECT_EQ(clicked1.count(), 1);
    EXPECT_FALSE(spy.pressed.contains(Qt::Key_F1));
    EXPECT_FALSE(spy.pressed.contains(Qt::Key_F2));
    auto &engine = w.f.program().channels().engine();
    EXPECT_TRUE(engine.state(1).cart == 1 || engine.state(2).cart == 1);
    // The digits of mode "2" play from the list too, and do not search it.
    QSignalSpy clicked13(w.cart(13), &QAbstractButton::clicked);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_1);
    QCoreApplication::processEvents();
    EXPECT_EQ(clicked13.count(), 1);
    EXPECT_FALSE(spy.pressed.contains(Qt::Key_1));
}

TEST(MainKeys, ArrowsMoveTheFocusRoundTheGridAndUpClicksAPage)
{
    Window w("0");
    EXPECT_EQ(w.f.program().pageView().ncart(7)->text(), "7");
    w.focusCart(8);
    w.key(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), w.cart(9));
    w.key(Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), w.cart(1));
    w.key(Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), w.cart(17));
    w.key(Qt::Key_Up);
    EXPECT_EQ(w.f.program().pages().page(), 6);
    // Nothing played on the way; in mode "0" letters and digits play nothing either.
    w.focusCart(3);
    w.key(Qt::Key_A);
    w.key(Qt::Key_1);
    EXPECT_EQ(w.g.stream1, 0u);
    EXPECT_EQ(w.g.stream2, 0u);
}

namespace
{

// One key event as the window system delivers it: a press, a release, or the release and press
// pair X11 sends for each repeat of a held key (both marked as repeats).
enum class Ev { Press, Release, Repeat };
struct KeyStep {
    Ev ev;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier; // held at this event
};

// Sends the events to the widget that has the focus (the active window when none has), as the
// application delivers them, then lets the posted clicks run.
void send(const std::vector<KeyStep> &steps)
{
    for (const KeyStep &s : steps) {
        const auto deliver = [&s](QEvent::Type type, bool repeat) {
            QWidget *to =
                QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
            ASSERT_TRUE(to);
            QKeyEvent e(type, s.key, s.modifiers, QString(), repeat);
            QApplication::sendEvent(to, &e);
        };
        if (s.ev == Ev::Repeat) {
            deliver(QEvent::KeyRelease, true);
            deliver(QEvent::KeyPress, true);
        } else {
            deliver(s.ev == Ev::Press ? QEvent::KeyPress : QEvent::KeyRelease, false);
        }
        QCoreApplication::processEvents();
    }
}

std::vector<KeyStep> held(Qt::Key k, int repeats, bool released = true)
{
    std::vector<KeyStep> steps{{Ev::Press, k}};
    for (int i = 0; i < repeats; ++i)
        steps.push_back({Ev::Repeat, k});
    if (released)
        steps.push_back({Ev::Release, k});
    return steps;
}

} // namespace

TEST(MainKeys, AKeyActsOnceOnTheReleaseOfAPressItSawInAnyWindowOfTheProgram)
{
    struct Case {
        const char *what;
        const char *letras;
        bool inCueWindow; // the cue window is active, the main window's focus on cart 5
        std::vector<KeyStep> steps;
        int cart;   // the cart clicked
        int clicks; // how often
    };
    const std::vector<Case> cases = {
        {"A held with repeats", "1", false, held(Qt::Key_A, 12), 1, 1},
        {"A held, not yet released", "1", false, held(Qt::Key_A, 12, false), 1, 0},
        {"a release whose press closed a message", "1", false, {{Ev::Release, Qt::Key_A}}, 1, 0},
        {"A pressed twice",
         "1",
         false,
         {{Ev::Press, Qt::Key_A}, {Ev::Release, Qt::Key_A}, {Ev::Press, Qt::Key_A}, {Ev::Release, Qt::Key_A}},
         1,
         2},
        {"A with the cue window active", "1", true, held(Qt::Key_A, 0), 1, 1},
        {"A held with the cue window active", "1", true, held(Qt::Key_A, 12), 1, 1},
        {"F3 held with the cue window active", "2", true, held(Qt::Key_F3, 12), 3, 1},
        {"7 with the cue window active", "2", true, held(Qt::Key_7, 0), 19, 1},
        {"F2 release without its press", "2", false, {{Ev::Release, Qt::Key_F2}}, 2, 0},
        // The modifiers are those of the press, whenever Ctrl is let go or pressed.
        {"Ctrl+F1 with Ctrl let go first",
         "2",
         false,
         {{Ev::Press, Qt::Key_F1, Qt::ControlModifier}, {Ev::Release, Qt::Key_F1}},
         1,
         0},
        {"Ctrl+A with Ctrl let go first",
         "1",
         false,
         {{Ev::Press, Qt::Key_A, Qt::ControlModifier}, {Ev::Release, Qt::Key_A}},
         1,
         0},
        {"F1 with Ctrl pressed before its release",
         "2",
         false,
         {{Ev::Press, Qt::Key_F1}, {Ev::Release, Qt::Key_F1, Qt::ControlModifier}},
         1,
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Window w(c.letras);
        w.focusCart(5);
        windows::EngineCueHost host(w.f.program().channels().engine(), w.f.program().sound());
        windows::Tfm_cue cue(w.g, w.g, host, w.msgs, w.f.get());
        if (c.inCueWindow) {
            cue.show();
            cue.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&cue));
            ASSERT_EQ(w.f->focusWidget(), w.cart(5));
        }
        QSignalSpy clicked(w.cart(c.cart), &QAbstractButton::clicked);
        send(c.steps);
        EXPECT_EQ(clicked.count(), c.clicks);
        // The cart keys stay with the carts.
        EXPECT_TRUE(qobject_cast<TvynParButton *>(w.f->focusWidget()));
    }
}

TEST(MainKeys, PauseKeyTwiceResumesAndTheKeysKeepWorkingWithoutAMouseMove)
{
    Window w("1");
    w.focusCart(5);
    auto &engine = w.f.program().channels().engine();
    w.key(Qt::Key_A);
    ASSERT_NE(w.g.stream1, 0u);
    ASSERT_TRUE(engine.isPlaying(1));
    w.key(Qt::Key_Z);
    EXPECT_TRUE(engine.isPaused(1));
    // The click on the pause button left the focus on the cart.
    EXPECT_EQ(QApplication::focusWidget(), w.cart(1));
    w.key(Qt::Key_Z);
    EXPECT_TRUE(engine.isPlaying(1));
    EXPECT_FALSE(engine.isPaused(1));
    // Talk-over on and off, cart B on channel 2, then S stops channel 1.
    w.key(Qt::Key_T);
    EXPECT_TRUE(w.f.program().channels().transport().talkOn());
    w.key(Qt::Key_T);
    EXPECT_FALSE(w.f.program().channels().transport().talkOn());
    w.clock.advance(1000);
    w.key(Qt::Key_B);
    EXPECT_NE(w.g.stream2, 0u);
    w.key(Qt::Key_S);
    EXPECT_EQ(w.g.stream1, 0u);
    // Up from cart 1 clicks page 1's button; the arrows still move from the cart afterwards.
    w.focusCart(1);
    w.key(Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), w.cart(1));
    w.key(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), w.cart(2));
    EXPECT_TRUE(w.msgs.shown.isEmpty()) << w.msgs.texts().join("\n").toStdString();
}

namespace
{

QAbstractButton *clickable(TMainForm &f, const char *name)
{
    auto *b = f.findChild<QAbstractButton *>(QLatin1String(name));
    EXPECT_TRUE(b) << name;
    return b;
}

} // namespace

// Whatever control the pointer last touched or clicked, and whichever window of the program is
// active, S stops the playing cart and a cart key plays its cart; only a text field keeps them.
TEST(MainKeys, ChannelAndCartKeysActWhateverThePointerTouchedLast)
{
    struct Case {
        const char *what;
        std::function<void(Window &)> touch;
        bool focusLeavesTheCarts; // the touch takes the keyboard focus away from every cart
    };
    const auto clickTwice = [](const char *name) {
        return [name](Window &w) {
            // On and off again: the mode is as it was, the click was made.
            QAbstractButton *box = clickable(*w.f, name);
            QTest::mouseClick(box, Qt::LeftButton);
            QTest::mouseClick(box, Qt::LeftButton);
        };
    };
    std::unique_ptr<windows::Tfm_log> log;
    std::unique_ptr<windows::Tfm_cue> cue;
    std::unique_ptr<windows::EngineCueHost> cueHost;
    const std::vector<Case> cases = {
        {"a page button clicked",
         [](Window &w) {
             // To page 2 and back: the cart keys play the carts of the page shown.
             QTest::mouseClick(w.f.program().pageView().bt_page(2), Qt::LeftButton);
             QTest::mouseClick(w.f.program().pageView().bt_page(1), Qt::LeftButton);
             ASSERT_EQ(w.f.program().pages().page(), 1);
         },
         false},
        {"the pointer passed over a jingle",
         [](Window &w) {
             QWidget *j = w.f.program().jingles().bt_jingle(3);
             QTest::mouseMove(j, QPoint(5, 5));
             QTest::mouseMove(j, QPoint(9, 7));
         },
         true},
        {"an empty jingle clicked",
         [](Window &w) {
             QWidget *j = w.f.program().jingles().bt_jingle(5);
             QTest::mouseMove(j);
             QTest::mouseClick(j, Qt::LeftButton);
         },
         true},
        {"MIX1+2 clicked", clickTwice("CHK_MIX"), false},
        {"FADE clicked", clickTwice("chk_fade"), false},
        {"Play2=Stop1 clicked", clickTwice("ck_stop_and_play"), false},
        {"AUTO clicked", clickTwice("chk_auto"), false},
        {"a list entry clicked",
         [](Window &w) {
             QSignalSpy done(&w.f.program().browser(), &browser::FileBrowser::refreshFinished);
             w.f.program().browser().changedir(w.dir.path());
             ASSERT_TRUE(done.wait(10000));
             browser::FileListView *list = w.f.program().browserPanel().vst_filelistbox;
             const QRect entry = list->visualRect(list->model()->index(1, 0));
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entry.center());
         },
         true},
        {"a Tab walk past cart 24",
         [](Window &w) {
             w.focusCart(24);
             QTest::keyClick(w.cart(24), Qt::Key_Tab);
         },
         true},
        {"the cue window active",
         [&](Window &w) {
             cueHost = std::make_unique<windows::EngineCueHost>(w.f.program().channels().engine(),
                                                                w.f.program().sound());
             cue = std::make_unique<windows::Tfm_cue>(w.g, w.g, *cueHost, w.msgs, w.f.get());
             w.g.arquivo_cue = w.dir.file("two.wav"); // what it opens with
             cue->show();
             cue->activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(cue.get()));
         },
         true},
        {"the log viewer active",
         [&](Window &w) {
             log = std::make_unique<windows::Tfm_log>(w.g, w.clock, w.f.get());
             log->setWindowFlag(Qt::Window);
             log->show();
             log->activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(log.get()));
         },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Window w("1");
        auto &engine = w.f.program().channels().engine();
        w.cart(1)->click();
        ASSERT_TRUE(engine.isPlaying(1));
        c.touch(w);
        if (HasFatalFailure())
            return;
        if (c.focusLeavesTheCarts) {
            EXPECT_FALSE(qobject_cast<TvynParButton *>(QApplication::focusWidget()));
        }
        w.clock.advance(1000); // past the click guard
        send({{Ev::Press, Qt::Key_S}, {Ev::Release, Qt::Key_S}});
        EXPECT_FALSE(engine.isPlaying(1));
        send({{Ev::Press, Qt::Key_B}, {Ev::Release, Qt::Key_B}});
        EXPECT_EQ(engine.state(1).cart, 2);
        EXPECT_TRUE(engine.isPlaying(1));
        EXPECT_TRUE(w.msgs.shown.isEmpty()) << w.msgs.texts().join("\n").toStdString();
        log.reset();
        cue.reset();
        cueHost.reset();
    }
}

// In a text field the letters are typed, not played; the function keys still play.
TEST(MainKeys, ATextFieldKeepsTheLettersAndTheChannelKeys)
{
    Window w("2");
    auto &engine = w.f.program().channels().engine();
    w.cart(1)->click();
    ASSERT_TRUE(engine.isPlaying(1));
    auto *filter = w.f->findChild<QLineEdit *>("Filtro");
    ASSERT_TRUE(filter && filter->isEnabled());
    filter->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), filter);
    w.clock.advance(1000);
    send(
        {{Ev::Press, Qt::Key_S}, {Ev::Release, Qt::Key_S}, {Ev::Press, Qt::Key_1}, {Ev::Release, Qt::Key_1}});
    EXPECT_TRUE(engine.isPlaying(1));
    EXPECT_EQ(w.g.stream2, 0u);
    send({{Ev::Press, Qt::Key_F2}, {Ev::Release, Qt::Key_F2}});
    EXPECT_EQ(engine.state(2).cart, 2);
}
