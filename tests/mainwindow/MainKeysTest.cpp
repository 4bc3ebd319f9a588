// Keyboard control through the real main window: cart keys click the cart itself (guard and Ctrl
// rule included), function keys act from anywhere and are swallowed, arrow keys move the focus,
// channel keys reach the transport, and nothing acts with Ctrl or Alt held.
#include "mainwindow/TMainForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "browser/FileBrowserPanel.h"
#include "browser/FileListView.h"
#include "components/TvynParButton.h"
#include "pages/PageTable.h"
#include "pages/PageView.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "support/BrowserFixtures.h"
#include "support/RecordingMessages.h"
#include "support/testsupport.h"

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

struct Window {
    zvtest::TempDir dir;
    Pgglobal g;
    zvtest::RecordingMessages msgs;
    platform::ManualClock clock{QDateTime(QDate(2026, 12, 12), QTime(9, 30))};
    std::unique_ptr<TMainForm> f;

    explicit Window(const char *letras)
    {
        zvtest::writeFile(dir.file("one.wav"), wav(20000));
        zvtest::writeFile(dir.file("two.wav"), wav(20000));
        EXPECT_TRUE(platform::ensureDataFolder());
        const QString ini = platform::dataFolder() + "zorvant2.ini";
        QFile::remove(ini);
        platform::IniFile settings(ini);
        EXPECT_TRUE(settings.writeString("Config", "pri_vez", "0"));
        EXPECT_TRUE(settings.writeString("Config", "Letras", letras));
        g.libera_inicio = true;
        f = std::make_unique<TMainForm>(g, msgs, clock);
        PageTable &t = f->pages().table(1);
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
    TvynParButton *cart(int n) { return f->pageView().bt_cart(n); }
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
    EXPECT_EQ(w.f->pageView().ncart(1)->text(), "A");
    EXPECT_EQ(w.f->pageView().ncart(17)->text(), "1");
    QSignalSpy clicked1(w.cart(1), &QAbstractButton::clicked);
    QSignalSpy clicked2(w.cart(2), &QAbstractButton::clicked);

    w.focusCart(5);
    w.key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(clicked1.count(), 0);
    w.key(Qt::Key_A);
    EXPECT_EQ(clicked1.count(), 1);
    EXPECT_EQ(w.f->channels().engine().channel(1).cart, 1);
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
    EXPECT_TRUE(w.f->channels().transport().talkOn());
    w.key(Qt::Key_T, Qt::AltModifier);
    EXPECT_TRUE(w.f->channels().transport().talkOn());
    w.key(Qt::Key_S);
    EXPECT_EQ(w.g.stream1, 0u);
    EXPECT_TRUE(w.msgs.shown.isEmpty()) << w.msgs.texts().join("\n").toStdString();
}

TEST(MainKeys, FunctionKeysPlayFromTheFileListAndNeverReachIt)
{
    Window w("2");
    EXPECT_EQ(w.f->pageView().ncart(1)->text(), "F1");
    EXPECT_EQ(w.f->pageView().ncart(24)->text(), "+");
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
    auto &engine = w.f->channels().engine();
    EXPECT_TRUE(engine.channel(1).cart == 1 || engine.channel(2).cart == 1);
    // In mode "2" the digits need a focused cart: "1" in the list plays nothing.
    QSignalSpy clicked13(w.cart(13), &QAbstractButton::clicked);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_1);
    QCoreApplication::processEvents();
    EXPECT_EQ(clicked13.count(), 0);
}

TEST(MainKeys, ArrowsMoveTheFocusRoundTheGridAndUpClicksAPage)
{
    Window w("0");
    EXPECT_EQ(w.f->pageView().ncart(7)->text(), "7");
    w.focusCart(8);
    w.key(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), w.cart(9));
    w.key(Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), w.cart(1));
    w.key(Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), w.cart(17));
    w.key(Qt::Key_Up);
    EXPECT_EQ(w.f->page(), 6);
    // Nothing played on the way; in mode "0" letters and digits play nothing either.
    w.focusCart(3);
    w.key(Qt::Key_A);
    w.key(Qt::Key_1);
    EXPECT_EQ(w.g.stream1, 0u);
    EXPECT_EQ(w.g.stream2, 0u);
}
