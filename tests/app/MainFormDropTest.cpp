// Drops on the real window: files from the desktop fill slots from the cart they land on, a file
// list entry dragged onto the same cart fills that cart alone.
#include "browser/FileBrowser.h"
#include "browser/FileBrowserPanel.h"
#include "browser/FileListModel.h"
#include "browser/FileListView.h"
#include "components/TvynParButton.h"
#include "mainwindow/CopyToCarts.h"
#include "mainwindow/TMainForm.h"
#include "pages/PageTable.h"
#include "pages/PageView.h"
#include "platform/Clock.h"
#include "platform/FileNames.h"
#include "platform/Paths.h"
#include "platform/TColor.h"
#include "support/BrowserFixtures.h"
#include "support/DropEvents.h"
#include "support/FileListRows.h"
#include "support/MainWindowRig.h"
#include "support/RecordingMessages.h"
#include "support/VideoClips.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace
{

using zvtest::dropOn;

struct Window : zvtest::MainWindowRig<> {
    Window()
    {
        noSettings();
        zvtest::writeFile(dir.file("a.wav"), wav(1500));
        zvtest::writeFile(dir.file("b.wav"), wav(2500));
        zvtest::writeFile(dir.file("c.wav"), wav(3500));
        QDir(dir.path()).mkdir("sub");
        make();
    }
};

} // namespace

TEST(MainFormDrop, DesktopFilesFillSlotsAListEntryFillsOne)
{
    Window w;
    TMainForm &f = *w.f;
    app::Program &p = w.f.program();
    pages::PageView &v = p.pageView();

    // From the desktop: a folder takes no slot, the files go to 23 and 24, the third finds none.
    auto *desktop = new QMimeData;
    desktop->setUrls({QUrl::fromLocalFile(w.dir.file("sub")), QUrl::fromLocalFile(w.dir.file("a.wav")),
                      QUrl::fromLocalFile(w.dir.file("b.wav")), QUrl::fromLocalFile(w.dir.file("c.wav"))});
    ASSERT_TRUE(dropOn(v.bt_cart(23), desktop));
    EXPECT_EQ(v.caption(23), "a");
    EXPECT_EQ(v.caption(24), "b");
    EXPECT_EQ(v.duracao(24), "00:02");
    EXPECT_EQ(p.pages().currentTable().cell(23, pages::PageTable::ColFolder), w.dir.slashed());
    EXPECT_TRUE(w.msgs.texts().isEmpty()) << w.msgs.texts().join('\n').toStdString();

    // While desktop drops are off, the carts take none.
    p.dragDrop().aceita_dropfiles(false);
    auto *later = new QMimeData;
    later->setUrls({QUrl::fromLocalFile(w.dir.file("c.wav"))});
    EXPECT_FALSE(dropOn(v.bt_cart(1), later));
    EXPECT_EQ(v.caption(1), "");
    delete later;
    delete desktop;

    // The list's own drag, focused on c.wav with all three files selected, onto cart 23: that
    // cart alone, with the entry's name, and the entry leaves the selection.
    ASSERT_TRUE(zvtest::showInFileList(p, w.dir.path()));
    browser::FileListView *list = p.browserPanel().vst_filelistbox;
    const int rowC = zvtest::fileListRow(*list, "c.wav");
    ASSERT_GE(rowC, 2);
    list->selectionModel()->select(
        QItemSelection(list->model()->index(rowC - 2, 0),
                       list->model()->index(rowC, browser::FileListModel::ColumnCount - 1)),
        QItemSelectionModel::Select);
    list->selectionModel()->setCurrentIndex(list->model()->index(rowC, 0), QItemSelectionModel::NoUpdate);
    std::unique_ptr<QMimeData> drag(list->dragMime());
    ASSERT_TRUE(drag);
    EXPECT_EQ(drag->urls().size(), 3); // other programs still get every selected file
    ASSERT_TRUE(dropOn(v.bt_cart(23), drag.get()));
    EXPECT_EQ(v.caption(23), "c.wav");
    EXPECT_EQ(v.duracao(23), "00:03");
    EXPECT_EQ(v.caption(24), "b");
    EXPECT_EQ(list->selectedEntries().size(), 2);
    EXPECT_TRUE(w.msgs.texts().isEmpty()) << w.msgs.texts().join('\n').toStdString();

    // A cart dragged onto another moves; onto itself nothing happens.
    platform::InWindowDrag cart;
    cart.kind = platform::InWindowDrag::Cart;
    cart.index = 23;
    QMimeData move;
    platform::putInWindowDrag(move, cart);
    ASSERT_TRUE(dropOn(v.bt_cart(23), &move));
    EXPECT_EQ(v.caption(23), "c.wav");
    ASSERT_TRUE(dropOn(v.bt_cart(2), &move));
    EXPECT_EQ(v.caption(2), "c.wav");
    EXPECT_EQ(v.caption(23), "");
    EXPECT_EQ(f.global().cart_sel, 1);

    // While the Copy walk runs, no drop moves the rows under it.
    bool walking = true;
    p.dragDrop().setBusyQuery([&walking] { return walking; });
    cart.index = 2;
    platform::putInWindowDrag(move, cart);
    EXPECT_FALSE(dropOn(v.bt_cart(5), &move));
    EXPECT_EQ(v.caption(2), "c.wav");
    walking = false;
    EXPECT_TRUE(dropOn(v.bt_cart(5), &move));
    EXPECT_EQ(v.caption(5), "c.wav");
    EXPECT_EQ(v.caption(2), "");
}

TEST(MainFormDrop, ARefusedListDropChangesNothingAndTheEnterThatClosesTheMessageCopiesNothing)
{
    Window w;
    TMainForm &f = *w.f;
    app::Program &p = w.f.program();
    pages::PageView &v = p.pageView();
    pages::PageTable &t = p.pages().currentTable();
    t.setCell(1, pages::PageTable::ColKind, "M");
    t.setCell(1, pages::PageTable::ColFile, "c.wav");
    t.setCell(1, pages::PageTable::ColLength, "3500.0");
    t.setCell(1, pages::PageTable::ColFolder, w.dir.slashed());
    p.pages().setLabel(1, "c.wav");
    v.bt_cart(1)->click();
    ASSERT_EQ(v.ncartColor(1), platform::clRed) << w.msgs.texts().join('\n').toStdString();

    ASSERT_TRUE(zvtest::showInFileList(p, w.dir.path()));
    browser::FileListView *list = p.browserPanel().vst_filelistbox;
    const auto rowOf = [list](const QString &name) {
        for (int r = 0; r < list->model()->rowCount(); ++r)
            if (list->model()->index(r, 0).data().toString().startsWith(name))
                return r;
        return -1;
    };
    const int rowA = rowOf("a.wav"), rowB = rowOf("b.wav");
    ASSERT_GE(rowA, 0);
    ASSERT_GE(rowB, 0);
    list->selectRow(rowB);
    const QModelIndexList before = list->selectionModel()->selectedRows();
    const int selectedCart = f.global().cart_sel;

    // The press on a.wav that begins the drag selects it; the drop on the playing cart is refused.
    const QRect cell = list->visualRect(list->model()->index(rowA, 1));
    QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    ASSERT_EQ(list->selectedEntries().size(), 1);
    ASSERT_EQ(list->selectedEntries()[0].nome_sempath, "a.wav");
    std::unique_ptr<QMimeData> drag(list->dragMime());
    ASSERT_TRUE(dropOn(v.bt_cart(1), drag.get()));
    QCoreApplication::processEvents();
    ASSERT_EQ(w.msgs.shown.size(), 1);
    EXPECT_TRUE(w.msgs.shown[0].text.contains("playing") || w.msgs.shown[0].text.contains("tocando"))
        << w.msgs.shown[0].text.toStdString();
    EXPECT_EQ(list->selectionModel()->selectedRows(), before);
    EXPECT_EQ(list->currentIndex().row(), rowB);
    EXPECT_EQ(v.caption(1), "c.wav");
    EXPECT_EQ(f.global().cart_sel, selectedCart);
    EXPECT_EQ(v.caption(2), "");

    // The Enter that closed the message is released on the list: it copies nothing.
    mainwindow::CopyToCarts &copy = w.f.program().copyToCarts();
    QSignalSpy copied(&copy.job(), &mainwindow::CopyJob::finished);
    list->setFocus();
    QTest::keyRelease(list, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_FALSE(copy.walking());
    EXPECT_TRUE(copied.isEmpty());
    EXPECT_EQ(v.caption(2), "");
    // An Enter pressed on the list copies the selected file into the selected cart.
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(copied.wait(20000));
    EXPECT_EQ(v.caption(2), "b.wav");
}

// A cart dragged with the right button where nothing takes it (here the offscreen platform ends
// the drag unaccepted, as a page button or the list would): nothing moves, and the cart is not left
// lit lime as if the pointer still stood on it.
TEST(MainFormDrop, ACartDraggedWhereNothingTakesItKeepsNoLime)
{
    Window w;
    TMainForm &f = *w.f;
    app::Program &p = w.f.program();
    pages::PageView &v = p.pageView();
    QMimeData file;
    file.setUrls({QUrl::fromLocalFile(w.dir.file("a.wav"))});
    ASSERT_TRUE(dropOn(v.bt_cart(3), &file));
    const pages::PageTable &page = p.pages().table(1);
    ASSERT_EQ(page.cell(3, pages::PageTable::ColFile), "a.wav");
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    TvynParButton *cart = v.bt_cart(3);
    QTest::mouseMove(cart); // the cart under the pointer takes the focus and shows lime
    ASSERT_EQ(QApplication::focusWidget(), cart);
    cart->repaint();
    ASSERT_EQ(cart->Color(), platform::clLime);

    QTest::mousePress(cart, Qt::RightButton, {}, QPoint(5, 5));
    QTest::mouseMove(cart, QPoint(5 + 3 * QApplication::startDragDistance(), 8));
    QTest::mouseRelease(cart, Qt::RightButton);
    QCoreApplication::processEvents();

    EXPECT_EQ(page.cell(3, pages::PageTable::ColFile), "a.wav");
    EXPECT_EQ(p.pages().page(), 1);
    EXPECT_NE(QApplication::focusWidget(), cart);
    cart->repaint();
    EXPECT_NE(cart->Color(), platform::clLime);
    EXPECT_TRUE(w.msgs.shown.isEmpty()) << w.msgs.texts().join("\n").toStdString();
}

// Names that are no UTF-8 text (Latin-1 bytes from an old copy) go onto carts from the desktop and
// through Copy, the tags of an MP3 read too.
TEST(MainFormDrop, FilesWhoseNamesAreNotUtf8GoOntoCartsFromTheDesktopAndThroughCopy)
{
    Window w;
    app::Program &p = w.f.program();
    pages::PageView &v = p.pageView();
    const QByteArray folder = QFile::encodeName(w.dir.slashed());
    // The temporary folder's own removal cannot reach these names.
    const zvtest::RemovedAtEnd cleanup{{folder + "caf\xE9.wav", folder + "ch\xE2teau.mp3"}};
    const QString wavName = platform::decodePath("caf\xE9.wav");
    const QString mp3Name = platform::decodePath("ch\xE2teau.mp3");
    ASSERT_EQ(
        ::rename(QFile::encodeName(w.dir.file("a.wav")).constData(), (folder + "caf\xE9.wav").constData()),
        0);
    ASSERT_TRUE(
        vtest::ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-ac", "2", "-c:a", "libmp3lame",
                       "-metadata", "title=Tagged", "-id3v2_version", "3", w.dir.file("tagged.mp3")}));
    ASSERT_EQ(::rename(QFile::encodeName(w.dir.file("tagged.mp3")).constData(),
                       (folder + "ch\xE2teau.mp3").constData()),
              0);

    auto *desktop = new QMimeData;
    desktop->setUrls({QUrl::fromEncoded("file://" + (folder + "caf\xE9.wav").toPercentEncoding("/"))});
    ASSERT_TRUE(dropOn(v.bt_cart(1), desktop));
    delete desktop;
    const pages::PageTable &t = p.pages().currentTable();
    EXPECT_EQ(t.cell(1, pages::PageTable::ColFile), wavName);
    EXPECT_EQ(v.duracao(1), "00:01");

    // Copy: the list shows both; the MP3 is selected and Enter puts it on the first empty cart.
    ASSERT_TRUE(zvtest::showInFileList(p, w.dir.path()));
    browser::FileListView *list = p.browserPanel().vst_filelistbox;
    const int row = zvtest::fileListRow(*list, mp3Name);
    ASSERT_GE(row, 0);
    list->selectionModel()->select(list->model()->index(row, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    list->setFocus();
    QSignalSpy copied(&w.f.program().copyToCarts().job(), &mainwindow::CopyJob::finished);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(copied.wait(20000));
    EXPECT_EQ(t.cell(2, pages::PageTable::ColFile), mp3Name);
    EXPECT_EQ(t.cell(2, pages::PageTable::ColTitle), "Tagged");
    EXPECT_EQ(v.duracao(2), "00:01");
    EXPECT_TRUE(w.msgs.texts().isEmpty()) << w.msgs.texts().join('\n').toStdString();
}

// Deleting a file that carts of two pages play asks first and names them: No keeps the file.
TEST(MainFormDrop, DeletingAFileThatCartsPlayNamesThemInTheQuestion)
{
    Window w;
    app::Program &p = w.f.program();
    auto *desktop = new QMimeData;
    desktop->setUrls({QUrl::fromLocalFile(w.dir.file("a.wav"))});
    ASSERT_TRUE(dropOn(p.pageView().bt_cart(3), desktop));
    delete desktop;
    p.pages().muda_pagina(2);
    auto *again = new QMimeData;
    again->setUrls({QUrl::fromLocalFile(w.dir.file("a.wav")), QUrl::fromLocalFile(w.dir.file("b.wav"))});
    ASSERT_TRUE(dropOn(p.pageView().bt_cart(7), again));
    delete again;

    ASSERT_TRUE(zvtest::showInFileList(p, w.dir.path()));
    browser::FileListView *list = p.browserPanel().vst_filelistbox;
    for (int r = 0; r < list->model()->rowCount(); ++r)
        if (list->model()->index(r, 0).data().toString().startsWith("a.wav"))
            list->selectionModel()->select(list->model()->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    w.msgs.answer = platform::MsgResult::No;
    p.browserPanel().delete_listboxClick();
    ASSERT_EQ(w.msgs.shown.size(), 1);
    EXPECT_TRUE(w.msgs.shown[0].text.contains("page 1: cart 3; page 2: cart 7"))
        << w.msgs.shown[0].text.toStdString();
    EXPECT_TRUE(QFile::exists(w.dir.file("a.wav")));
}
