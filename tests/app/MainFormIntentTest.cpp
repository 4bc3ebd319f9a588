// The real window does only what the operator meant: a name is edited only on request and kept
// only by Enter, a desktop drop on the cart on the air is refused, Clear empties the tab its menu
// was opened on, a clock double click never overwrites a filled cart, the filter box takes typing,
// names sort without regard to case or accents, and red or yellow never reach an idle cart.
#include "browser/Favourites.h"
#include "browser/FileBrowser.h"
#include "browser/FileBrowserPanel.h"
#include "browser/FileListModel.h"
#include "browser/FileListView.h"
#include "browser/FileNameEditor.h"
#include "components/TVrLedClock.h"
#include "components/TvynParButton.h"
#include "mainwindow/FavouriteTabs.h"
#include "mainwindow/TMainForm.h"
#include "pages/PageFile.h"
#include "pages/PageTable.h"
#include "pages/PageView.h"
#include "platform/Clock.h"
#include "platform/InWindowDrag.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "settings/SettingsFile.h"
#include "support/BrowserFixtures.h"
#include "support/DropEvents.h"
#include "support/MainWindowRig.h"
#include "support/RecordingMessages.h"
#include "support/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

using browser::FileListModel;
using browser::FileNameEditor;
using pages::PageTable;

namespace
{

using zvtest::dropOn;

struct Window : zvtest::MainWindowRig<> {
    browser::FileListView *list = nullptr;

    explicit Window(const QStringList &files = {})
    {
        noSettings();
        for (const QString &name : files)
            zvtest::writeFile(dir.file(name), wav(500));
        make();
        f.program().setWindows({});
        list = f.program().browserPanel().vst_filelistbox;
    }
    void show()
    {
        f->resize(1280, 900);
        f->show();
        f->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    }
    void open(const QString &folder)
    {
        QSignalSpy done(&f.program().browser(), &browser::FileBrowser::refreshFinished);
        // The start-up scan first: a refresh asked for meanwhile would wait for a clock tick.
        if (f.program().browser().procurando) {
            ASSERT_TRUE(done.wait(10000));
        }
        f.program().browser().changedir(folder);
        ASSERT_TRUE(done.wait(10000));
        ASSERT_EQ(f.program().browser().folder(), platform::addslash(folder));
    }
    QStringList names() const
    {
        QStringList out;
        for (int r = 0; r < f.program().browser().model().rowCount(); ++r)
            out << f.program().browser().model().entry(r).nome_sempath;
        return out;
    }
    int row(const QString &name) const { return names().indexOf(name); }
    QPoint cell(const QString &name, int column) const
    {
        return list->visualRect(f.program().browser().model().index(row(name), column)).center();
    }
    FileNameEditor *editor() const
    {
        for (FileNameEditor *e : list->findChildren<FileNameEditor *>())
            if (e->isVisible())
                return e;
        return nullptr;
    }
    QStringList onDisk() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }
    // One tick of the LED clock a second later.
    void tick()
    {
        clock.advance(1000);
        f->ui().VrLedClock1->UpdateTime();
    }
    void fillCart(int n, const QString &name)
    {
        PageTable &t = f.program().pages().currentTable();
        t.setCell(n, PageTable::ColKind, "M");
        t.setCell(n, PageTable::ColFile, name);
        t.setCell(n, PageTable::ColFolder, dir.slashed());
        f.program().pages().setLabel(n, name);
    }
};

} // namespace

TEST(MainFormIntent, TheNameEditorOpensOnlyOnRequestShowsPlainlyAndOnlyEnterRenames)
{
    Window w({"a.wav", "b.wav", "c.wav"});
    w.show();
    w.open(w.dir.path());
    browser::FileListView *list = w.list;

    // Clicks on the focused entry's name, however spaced, open nothing.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, w.cell("b.wav", FileListModel::ColName));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, w.cell("b.wav", FileListModel::ColName));
    QTest::qWait(QApplication::doubleClickInterval() + 300); // past any edit-on-click delay
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, w.cell("b.wav", FileListModel::ColName));
    QTest::qWait(QApplication::doubleClickInterval() + 300);
    EXPECT_EQ(w.editor(), nullptr);
    EXPECT_FALSE(w.f.program().browser().renaming);

    // F2 opens it: light on the black list, framed, tall enough for a whole line of text.
    QTest::keyClick(list, Qt::Key_F2);
    FileNameEditor *ed = w.editor();
    ASSERT_NE(ed, nullptr);
    EXPECT_EQ(ed->text(), "b.wav");
    EXPECT_TRUE(ed->hasFocus());
    EXPECT_GE(ed->height(), ed->fontMetrics().height() + 4);
    const QImage shot = ed->grab().toImage();
    EXPECT_GT(qGray(shot.pixel(shot.width() - 6, shot.height() / 2)), 200); // background
    EXPECT_NE(shot.pixel(0, shot.height() / 2), shot.pixel(shot.width() - 6, shot.height() / 2)); // frame

    // A click on another entry ends it without renaming.
    QTest::keyClicks(ed, "q");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, w.cell("c.wav", FileListModel::ColName));
    EXPECT_EQ(w.editor(), nullptr);
    EXPECT_EQ(w.onDisk(), (QStringList{"a.wav", "b.wav", "c.wav"}));
    EXPECT_FALSE(w.f.program().browser().renaming);

    // The focus leaving for a cart ends it without renaming.
    QTest::keyClick(list, Qt::Key_F2);
    ed = w.editor();
    ASSERT_NE(ed, nullptr);
    ed->selectAll();
    QTest::keyClicks(ed, "x.wav");
    w.f.program().pageView().bt_cart(3)->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(w.editor(), nullptr);
    EXPECT_EQ(w.onDisk(), (QStringList{"a.wav", "b.wav", "c.wav"}));

    // Esc ends it without renaming.
    list->setFocus();
    list->setCurrentIndex(w.f.program().browser().model().index(w.row("a.wav"), 0));
    QTest::keyClick(list, Qt::Key_F2);
    ed = w.editor();
    ASSERT_NE(ed, nullptr);
    QTest::keyClicks(ed, "zz");
    QTest::keyClick(ed, Qt::Key_Escape);
    EXPECT_EQ(w.editor(), nullptr);
    EXPECT_EQ(w.onDisk(), (QStringList{"a.wav", "b.wav", "c.wav"}));

    // A refresh takes it away unapplied.
    QTest::keyClick(list, Qt::Key_F2);
    ed = w.editor();
    ASSERT_NE(ed, nullptr);
    QTest::keyClicks(ed, "zz");
    QSignalSpy refreshed(&w.f.program().browser(), &browser::FileBrowser::refreshFinished);
    w.f.program().browser().atualiza_lista();
    ASSERT_TRUE(refreshed.wait(10000));
    EXPECT_EQ(w.editor(), nullptr);
    EXPECT_FALSE(w.f.program().browser().renaming);
    EXPECT_EQ(w.onDisk(), (QStringList{"a.wav", "b.wav", "c.wav"}));
    list->setCurrentIndex(w.f.program().browser().model().index(w.row("a.wav"), 0));

    // The popup's Rename opens it too, and Enter alone renames.
    w.f->findChild<QAction *>("rename_listbox")->trigger();
    ed = w.editor();
    ASSERT_NE(ed, nullptr);
    ed->selectAll();
    QTest::keyClicks(ed, "a2.wav");
    QTest::keyClick(ed, Qt::Key_Return);
    EXPECT_EQ(w.editor(), nullptr);
    EXPECT_EQ(w.onDisk(), (QStringList{"a2.wav", "b.wav", "c.wav"}));
}

TEST(MainFormIntent, ADragStartedInTheNameEditorDragsTheFile)
{
    Window w({"a.wav", "b.wav"});
    w.show();
    w.open(w.dir.path());
    w.list->setCurrentIndex(w.f.program().browser().model().index(w.row("b.wav"), 0));
    QTest::keyClick(w.list, Qt::Key_F2);
    FileNameEditor *ed = w.editor();
    ASSERT_NE(ed, nullptr);

    const QPoint from = ed->rect().center();
    QTest::mousePress(ed, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(0, 3 * QApplication::startDragDistance())),
                     ed->mapToGlobal(QPointF(from)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(ed, &move);
    EXPECT_TRUE(ed->selectedText().isEmpty()); // no text selected by the drag
    QCoreApplication::processEvents();         // the drag starts once the editor's event is over
    EXPECT_EQ(w.editor(), nullptr);
    const QList<QDrag *> drags = w.list->findChildren<QDrag *>();
    ASSERT_EQ(drags.size(), 1);
    ASSERT_NE(drags[0]->mimeData(), nullptr);
    EXPECT_EQ(drags[0]->mimeData()->urls(), QList<QUrl>{QUrl::fromLocalFile(w.dir.file("b.wav"))});
    EXPECT_EQ(w.onDisk(), (QStringList{"a.wav", "b.wav"}));
}

TEST(MainFormIntent, ADesktopDropOnThePlayingCartIsRefusedAsAnInsideDropIs)
{
    Window w({"a.wav", "b.wav", "c.wav"});
    pages::PageView &v = w.f.program().pageView();
    zvtest::writeFile(w.dir.file("on air.wav"), wav(60000));
    w.fillCart(5, "on air.wav");
    w.f.program().channels().engine().bt_cart1Click(5);
    ASSERT_EQ(v.ncartColor(5), platform::clRed);

    // From inside the window onto the playing cart: the message of that refusal.
    platform::InWindowDrag entry;
    entry.kind = platform::InWindowDrag::ListEntry;
    entry.folder = w.dir.slashed();
    entry.name = "a.wav";
    QMimeData inside;
    platform::putInWindowDrag(inside, entry);
    dropOn(v.bt_cart(5), &inside);
    ASSERT_EQ(w.msgs.texts().size(), 1);
    const QString msg07 = w.msgs.texts().first();
    EXPECT_TRUE(msg07.startsWith("Este cartucho está tocando")) << msg07.toStdString();

    // From the desktop onto it: the same refusal, and no cart changes.
    QMimeData desktop;
    desktop.setUrls({QUrl::fromLocalFile(w.dir.file("a.wav")), QUrl::fromLocalFile(w.dir.file("b.wav"))});
    dropOn(v.bt_cart(5), &desktop);
    EXPECT_EQ(w.msgs.texts(), (QStringList{msg07, msg07}));
    for (int n = 1; n <= 24; ++n)
        EXPECT_EQ(v.caption(n), n == 5 ? "on air.wav" : "") << n;

    // Dropped on the cart before it, the later files still pass over the playing one.
    QMimeData three;
    three.setUrls({QUrl::fromLocalFile(w.dir.file("a.wav")), QUrl::fromLocalFile(w.dir.file("b.wav")),
                   QUrl::fromLocalFile(w.dir.file("c.wav"))});
    dropOn(v.bt_cart(4), &three);
    EXPECT_EQ(v.caption(4), "a");
    EXPECT_EQ(v.caption(5), "on air.wav");
    EXPECT_EQ(v.caption(6), "b");
    EXPECT_EQ(v.caption(7), "c");
    EXPECT_EQ(w.msgs.texts().size(), 2);
}

TEST(MainFormIntent, ClearEmptiesTheTabItsMenuWasOpenedOnAtOnce)
{
    Window w;
    w.show();
    auto *tabs = w.f->findChild<mainwindow::FavouriteTabs *>("AdvPageControl1");
    ASSERT_NE(tabs, nullptr);
    ASSERT_TRUE(tabs->AdvPageControl1DragDrop(tabs->tabRect(2).center(), "/music"));
    ASSERT_TRUE(tabs->AdvPageControl1DragDrop(tabs->tabRect(3).center(), "/spots"));
    QMenu *menu = tabs->PopupMenu_tabsheet;
    const auto item = [menu](const char *name) { return menu->findChild<QAction *>(name); };
    const QString ini = settings::settingsPath(w.g);

    QTest::mouseClick(tabs, Qt::RightButton, {}, tabs->tabRect(2).center());
    ASSERT_TRUE(menu->isVisible());
    item("Clear_item_tabset")->trigger();
    menu->hide();
    EXPECT_EQ(w.f.program().favourites().folder(2), "");
    EXPECT_EQ(platform::IniFile(ini).readString("FAVORITES", "favorite_2", "x"), "");

    // The next right click, to reach Font +, clears nothing.
    QTest::mouseClick(tabs, Qt::RightButton, {}, tabs->tabRect(3).center());
    item("Font_maior_tabsheet")->trigger();
    menu->hide();
    EXPECT_EQ(w.f.program().favourites().folder(3), "/spots");
    EXPECT_EQ(platform::IniFile(ini).readString("FAVORITES", "favorite_3"), "/spots");
}

TEST(MainFormIntent, AClockDoubleClickFillsTheFirstEmptyCartUnlessATargetWasPicked)
{
    Window w({"a.wav", "d.wav"});
    pages::PageView &v = w.f.program().pageView();
    components::TVrLedClock *clock = w.f->ui().VrLedClock1;
    w.fillCart(1, "a.wav");
    for (int n = 1; n <= 24; ++n)
        EXPECT_NE(v.ncartColor(n), platform::clLime) << n; // no target at start

    QTest::mouseDClick(clock, Qt::LeftButton, {}, clock->rect().center());
    EXPECT_EQ(v.caption(1), "a.wav");
    EXPECT_EQ(w.f.program().pages().currentTable().cell(1, PageTable::ColKind), "M");
    EXPECT_EQ(v.caption(2), "=== TIME ===");
    EXPECT_EQ(v.ncartColor(3), platform::clLime);

    // A filled cart the operator picked as the target is what it asked for: it becomes the time cart.
    w.fillCart(4, "d.wav");
    QTest::mouseClick(v.ncart(4), Qt::LeftButton);
    ASSERT_EQ(v.ncartColor(4), platform::clLime);
    QTest::mouseDClick(clock, Qt::LeftButton, {}, clock->rect().center());
    EXPECT_EQ(v.caption(4), "=== TIME ===");
    EXPECT_EQ(v.caption(3), "");
    EXPECT_EQ(v.ncartColor(4), platform::clBtnFace);
    EXPECT_EQ(v.ncartColor(5), platform::clLime);
    QTest::mouseClick(v.ncart(3), Qt::LeftButton); // the gap filled again by hand
    QTest::mouseDClick(clock, Qt::LeftButton, {}, clock->rect().center());
    EXPECT_EQ(v.caption(3), "=== TIME ===");

    // The other pages start without a target too; on a full one a double click changes nothing.
    w.f.program().pages().muda_pagina(2);
    for (int n = 1; n <= 24; ++n)
        EXPECT_NE(v.ncartColor(n), platform::clLime) << n;
    for (int n = 1; n <= 24; ++n)
        w.fillCart(n, "d.wav");
    QTest::mouseDClick(clock, Qt::LeftButton, {}, clock->rect().center());
    for (int n = 1; n <= 24; ++n)
        EXPECT_EQ(w.f.program().pages().currentTable().cell(n, PageTable::ColKind), "M") << n;
}

TEST(MainFormIntent, TheFilterBoxTakesTypingAndFiltersAfterTheDelay)
{
    Window w({"news.wav", "jingle.wav", "Newsflash.wav"});
    w.show();
    w.open(w.dir.path());
    QLineEdit *filtro = w.f->ui().Filtro;
    ASSERT_TRUE(filtro->isEnabled());
    filtro->setFocus();
    QTest::keyClicks(filtro, "news");
    EXPECT_EQ(filtro->text(), "news");
    EXPECT_EQ(w.f.program().browser().filtro(), "news");

    // The list follows once the text has stayed the same from one clock second to the next.
    QSignalSpy done(&w.f.program().browser(), &browser::FileBrowser::refreshFinished);
    w.tick();
    EXPECT_TRUE(done.isEmpty());
    w.tick();
    ASSERT_TRUE(done.wait(10000));
    EXPECT_EQ(w.names().filter(".wav"), (QStringList{"news.wav", "Newsflash.wav"}));
}

TEST(MainFormIntent, NamesSortWithoutRegardToCaseOrAccentsBothWaysAndAfterEveryRefresh)
{
    const QStringList files{"b1000.wav", "A.MP3",   "café.wav",  "Acao.wav", "Cafe.mp3",
                            "abc.wav",   "Zed.wav", "ébène.wav", "eve.wav"};
    Window w(files);
    w.open(w.dir.path());
    const QStringList ascending{"A.MP3",    "abc.wav",   "Acao.wav", "b1000.wav", "Cafe.mp3",
                                "café.wav", "ébène.wav", "eve.wav",  "Zed.wav"};
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    const auto shownFiles = [&w] {
        QStringList out = w.names();
        out.removeIf([](const QString &n) { return n == "." || n == ".."; });
        return out;
    };
    EXPECT_EQ(shownFiles(), ascending);
    QHeaderView *h = w.list->horizontalHeader();
    emit h->sectionClicked(FileListModel::ColName);
    EXPECT_EQ(shownFiles(), ascending);
    emit h->sectionClicked(FileListModel::ColName);
    EXPECT_EQ(shownFiles(), descending);
    w.open(w.dir.path()); // a refresh ends sorted by name again
    EXPECT_EQ(shownFiles(), ascending);
}

TEST(MainFormIntent, RedAndYellowFromAPageFileShowTheDefaultColour)
{
    Window w({"a.wav"});
    // Colours 1 to 5: red, yellow, a near red, yellow by name, a near yellow; 6 an orange, kept.
    const QString rot = w.dir.file("page.rot");
    PageTable t = w.f.program().pages().currentTable();
    const QStringList colours{
        "255", "65535", "254", "clYellow", QString::number(0x00E8FF), QString::number(0x0080FF)};
    for (int n = 1; n <= 6; ++n) {
        t.setCell(n, PageTable::ColKind, "M");
        t.setCell(n, PageTable::ColFile, "a.wav");
        t.setCell(n, PageTable::ColFolder, w.dir.slashed());
        t.setCell(n, PageTable::ColColour, colours[n - 1]);
    }
    zvtest::writeFile(rot, pages::writePageFile(t));
    w.f.program().pages().OpenPlaylist2(rot);
    pages::PageView &v = w.f.program().pageView();
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(v.cartColor(n), platform::clBtnFace) << n;
        EXPECT_EQ(w.f.program().pages().currentTable().cell(n, PageTable::ColColour), "") << n;
    }
    EXPECT_EQ(v.cartColor(6), 0x0080FF);
    w.f.program().pages().muda_pagina(2);
    w.f.program().pages().muda_pagina(1);
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(v.cartColor(n), w.g.color_cart) << n;
}
