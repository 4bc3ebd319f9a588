/*
 * Checks FileListActions' rename and delete against a real temp folder and a live FileBrowser,
 * then drives the same actions through the panel's list view with simulated keys. ActionsFixture
 * wires the Services: messages are recorded and answered from a scripted value, removeFile refuses
 * one chosen path and logs the rest, and an optional RenameSystem counts or fails moves.
 * ListFixture adds a shown FileBrowserPanel window, so focus, selection and the inline
 * FileNameEditor can be exercised by key presses. Each test reads the outcome from the disk, the
 * model and the recorded messages.
 */
#include "browser/FileListActions.h"
#include "browser/FileBrowser.h"
#include "browser/FileBrowserPanel.h"
#include "browser/FileListView.h"
#include "browser/FileNameEditor.h"

#include "support/RecordingMessages.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QFile>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>

using namespace browser;

namespace
{

// Fails the chosen move (1-based); counts every move asked for.
class CountingMoves : public platform::RenameSystem
{
public:
    explicit CountingMoves(int failAt = 0) : failAt_(failAt) {}
    // The count rises before the comparison, so failAt_ 2 fails the second call; with failAt_ 0
    // nothing fails, because calls is at least 1 by the time it is compared.
    int moveNoReplace(const QByteArray &from, const QByteArray &to) override
    {
        if (++calls == failAt_) {
            // Fails the way a system call does, with errno set and -1 returned.
            errno = EIO;
            return -1;
        }
        // Every other call performs the real move.
        return RenameSystem::moveNoReplace(from, to);
    }
    int calls = 0;

private:
    int failAt_;
};

struct ActionsFixture {
    zvtest::TempDir dir;
    Pgglobal g;
    media::MediaProbe probe{2};
    // Built with empty Services; nothing in these tests depends on the clock or the chooser.
    FileBrowser fb{g, g, probe, {}};
    zvtest::RecordingMessages messages;
    QStringList removed;
    QString undeletable;

    explicit ActionsFixture(const QStringList &files)
    {
        for (const QString &n : files)
            zvtest::writeFile(dir.file(n), n.toUtf8());
        refresh([&] { fb.changedir(dir.path()); });
    }
    void refresh(const std::function<void()> &start)
    {
        QSignalSpy done(&fb, &FileBrowser::refreshFinished);
        start();
        ASSERT_TRUE(done.wait(10000));
    }
    FileListActions::Services services(platform::RenameSystem *sys = nullptr)
    {
        FileListActions::Services s;
        s.messages = &messages;
        // Only the label the delete prompt uses gets text; every other label yields an empty
        // string.
        s.msgText = [](const QString &label) {
            return label == "msg11" ? QString("Delete the selected files?") : QString();
        };
        // Refusing undeletable without touching the disk lets a test make one deletion fail; any
        // other path is logged in order, then really removed.
        s.removeFile = [this](const QString &path) {
            if (path == undeletable)
                return false;
            removed << path;
            return QFile::remove(path);
        };
        // Stays nullptr when the caller passes no counting system.
        s.renameSystem = sys;
        return s;
    }
    int row(const QString &name) const
    {
        for (int r = 0; r < fb.model().rowCount(); ++r)
            if (fb.model().entry(r).nome_sempath == name)
                return r;
        return -1;
    }
    QStringList onDisk() const
    {
        // QDir::Name without IgnoreCase orders case-sensitively, which is why Song.mp3 is expected
        // before other.mp3.
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    }
};

} // namespace

TEST(FileListActions, RenameTable)
{
    struct Case {
        const char *from, *typed;
        bool closes;        // the editor may close
        QStringList disk;   // names in the folder afterwards
        const char *listed; // the entry's name afterwards
        int moves;          // moves asked of the system
        int failAt = 0;     // move made to fail
    };
    // Every rename that is attempted takes two moves; when the second is refused or fails, a third
    // move undoes the first. An unchanged name needs no move, and names that are empty, contain a
    // slash or equal '..' are rejected before any move.
    const QList<Case> cases{
        {"song.mp3", "song.mp3", true, {"other.mp3", "song.mp3"}, "song.mp3", 0},
        {"song.mp3", "Song.mp3", true, {"Song.mp3", "other.mp3"}, "Song.mp3", 2},
        // A taken name: the second move is refused and the first one undone.
        {"song.mp3", "other.mp3", false, {"other.mp3", "song.mp3"}, "song.mp3", 3},
        {"song.mp3", "sub/x.mp3", false, {"other.mp3", "song.mp3"}, "song.mp3", 0},
        {"song.mp3", "", false, {"other.mp3", "song.mp3"}, "song.mp3", 0},
        {"song.mp3", "..", false, {"other.mp3", "song.mp3"}, "song.mp3", 0},
        // The second move fails: the file goes back to its old name.
        {"song.mp3", "new.mp3", false, {"other.mp3", "song.mp3"}, "song.mp3", 3, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.typed);
        // A fresh fixture for each case, so every case starts from the same two files and an empty
        // message log.
        ActionsFixture f({"song.mp3", "other.mp3"});
        CountingMoves sys(c.failAt);
        FileListActions actions(f.fb, f.services(&sys));
        const int r = f.row(c.from);
        ASSERT_GE(r, 0);
        // EndEdit returns whether the editor may close.
        EXPECT_EQ(actions.EndEdit(r, c.typed), c.closes);
        EXPECT_EQ(f.onDisk(), c.disk);
        // Checked at the same row r: a rename, whether it succeeds or not, keeps the entry in
        // place.
        EXPECT_EQ(f.fb.model().entry(r).nome_sempath, c.listed);
        EXPECT_EQ(sys.calls, c.moves);
        if (c.closes) {
            EXPECT_TRUE(f.messages.shown.isEmpty());
        } else {
            ASSERT_EQ(f.messages.shown.size(), 1);
            EXPECT_TRUE(f.messages.shown[0].text.startsWith("Unable to rename file."))
                << f.messages.shown[0].text.toStdString();
        }
        // other.mp3 keeps its content in every case, so a move refused onto its name never
        // overwrote it.
        EXPECT_EQ(zvtest::readFile(f.dir.file("other.mp3")), "other.mp3");
    }
}

TEST(FileListActions, RenamedEntryKeepsItsKindAndFoldersAndDotsFollowTheRules)
{
    ActionsFixture f({"song.mp3", "sub/x.mp3"});
    FileListActions actions(f.fb, f.services());
    const TFileListData before = f.fb.model().entry(f.row("song.mp3"));
    ASSERT_TRUE(actions.EndEdit(f.row("song.mp3"), "song.txt"));
    const TFileListData after = f.fb.model().entry(f.row("song.txt"));
    // The entry keeps its ext and imgidx from before, even though the name now ends in .txt.
    EXPECT_EQ(after.ext, before.ext);
    EXPECT_EQ(after.imgidx, before.imgidx);
    // rowOf finds the new path and no longer the old one, so the path lookup is kept up to date.
    EXPECT_EQ(f.fb.model().rowOf(f.dir.file("song.txt")), f.row("song.txt"));
    EXPECT_EQ(f.fb.model().rowOf(f.dir.file("song.mp3")), -1);
    EXPECT_EQ(zvtest::readFile(f.dir.file("song.txt")), "song.mp3");

    // A folder is renamed like a file; ".." and other columns are never edited.
    ASSERT_TRUE(actions.vst_filelistboxEditing(f.row("sub"), FileListModel::ColName));
    EXPECT_TRUE(f.fb.renaming);
    ASSERT_TRUE(actions.EndEdit(f.row("sub"), "sub2"));
    EXPECT_EQ(zvtest::readFile(f.dir.file("sub2/x.mp3")), "sub/x.mp3");
    // Reset by hand, so the false results below show that renaming stays unset.
    f.fb.renaming = false;
    EXPECT_FALSE(actions.vst_filelistboxEditing(f.row("song.txt"), FileListModel::ColDuration));
    ASSERT_GE(f.row(".."), 0);
    EXPECT_FALSE(actions.vst_filelistboxEditing(f.row(".."), FileListModel::ColName));
    EXPECT_FALSE(f.fb.renaming);
}

TEST(FileListActions, DeleteAsksThenDeletesTheSelectedFilesOnly)
{
    ActionsFixture f({"a.mp3", "b.mp3", "c.mp3", "d.mp3", "sub/x.mp3"});
    FileListActions actions(f.fb, f.services());
    QList<int> rows{f.row(".."), f.row("sub"), f.row("a.mp3"), f.row("b.mp3"), f.row("d.mp3")};
    // Sorted so the deselected rows can be compared with it directly.
    std::sort(rows.begin(), rows.end());
    QList<int> deselected;
    const auto deselect = [&](int r) { deselected << r; };

    f.messages.answer = platform::MsgResult::No;
    // Answering No removes nothing and deselects nothing.
    EXPECT_FALSE(actions.delete_listboxClick(rows, deselect));
    EXPECT_TRUE(f.removed.isEmpty());
    EXPECT_TRUE(deselected.isEmpty());
    ASSERT_EQ(f.messages.shown.size(), 1);
    // Only the three files are counted and named; the '..' row and the folder sub are skipped.
    EXPECT_EQ(f.messages.shown[0].text, "Delete the selected files?\n\n3: a.mp3, b.mp3, d.mp3");
    EXPECT_EQ(f.messages.shown[0].buttons, platform::MsgButtons::YesNo);
    // One file is named; past three the count leads and the rest is left out.
    for (const auto &[selected, named] : std::vector<std::pair<QList<int>, QString>>{
             {{f.row("sub"), f.row("c.mp3")}, "c.mp3"},
             {{f.row("a.mp3"), f.row("b.mp3"), f.row("c.mp3"), f.row("d.mp3")},
              "4: a.mp3, b.mp3, c.mp3, \u2026"}}) {
        EXPECT_FALSE(actions.delete_listboxClick(selected, deselect));
        EXPECT_EQ(f.messages.shown.last().text, "Delete the selected files?\n\n" + named);
    }

    f.messages.answer = platform::MsgResult::Yes;
    QSignalSpy done(&f.fb, &FileBrowser::refreshFinished);
    EXPECT_TRUE(actions.delete_listboxClick(rows, deselect));
    // Removed in row order; the folder and its contents are left alone.
    EXPECT_EQ(f.removed, (QStringList{f.dir.file("a.mp3"), f.dir.file("b.mp3"), f.dir.file("d.mp3")}));
    EXPECT_EQ(f.onDisk(), (QStringList{"c.mp3", "sub"}));
    EXPECT_EQ(zvtest::readFile(f.dir.file("sub/x.mp3")), "sub/x.mp3");
    // Every row passed in is handed to deselect, '..' and the folder included.
    EXPECT_EQ(deselected, rows);
    // A successful deletion starts a refresh; the spy was connected before the Yes call.
    ASSERT_TRUE(done.wait(10000)); // refreshed
    EXPECT_EQ(f.row("a.mp3"), -1);
    EXPECT_GE(f.row("c.mp3"), 0);
}

TEST(FileListActions, AFileThatCannotBeDeletedStopsTheWalk)
{
    ActionsFixture f({"a.mp3", "b.mp3", "c.mp3"});
    FileListActions actions(f.fb, f.services());
    f.undeletable = f.dir.file("b.mp3");
    const QList<int> rows{f.row("a.mp3"), f.row("b.mp3"), f.row("c.mp3")};
    QList<int> deselected;
    QSignalSpy refreshed(&f.fb, &FileBrowser::refreshFinished);
    // The walk stops at b.mp3: a.mp3 is removed and deselected, c.mp3 is never tried, and no
    // refresh begins.
    EXPECT_FALSE(actions.delete_listboxClick(rows, [&](int r) { deselected << r; }));
    EXPECT_EQ(f.onDisk(), (QStringList{"b.mp3", "c.mp3"}));
    EXPECT_EQ(deselected, QList<int>{f.row("a.mp3")});
    EXPECT_EQ(f.messages.texts().last(), "Unable to delete file: " + f.dir.file("b.mp3"));
    EXPECT_FALSE(f.fb.procurando); // no refresh started
    EXPECT_TRUE(refreshed.isEmpty());
}

// ---- the list's editor ---------------------------------------------------------------------

namespace
{

// Reuses the file setup with four files, then builds the panel on fb and shows a standalone
// window, so the view can take focus and receive QTest key events.
struct ListFixture : ActionsFixture {
    FileBrowserPanel panel{fb};
    // Members initialise in declaration order: panel needs the base's fb, and window needs panel.
    std::unique_ptr<QWidget> window{panel.buildStandalone(nullptr)};
    FileListView *view = panel.vst_filelistbox;

    ListFixture() : ActionsFixture({"a.mp3", "b.mp3", "c.mp3", "taken.mp3"})
    {
        panel.setFileActions(services());
        window->resize(800, 500);
        window->show();
        window->activateWindow();
        // Waits for activation so that focus and keys behave as they would in use; as an EXPECT, a
        // timeout is reported without ending the test.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        view->setFocus();
    }
    void focusRow(const QString &name) { view->setCurrentIndex(fb.model().index(row(name), 0)); }
    // Returns the first visible FileNameEditor among the view's children, or nullptr when none is
    // open; tests use the nullptr to detect that the editor closed.
    FileNameEditor *editor() const
    {
        for (FileNameEditor *e : view->findChildren<FileNameEditor *>())
            if (e->isVisible())
                return e;
        return nullptr;
    }
    QPoint cell(const QString &name, int column) const
    {
        return view->visualRect(fb.model().index(row(name), column)).center();
    }
};

} // namespace

TEST(FileListEditor, EnterRenamesAndItsReleaseCopiesNothing)
{
    ListFixture f;
    QSignalSpy copy(&f.fb, &FileBrowser::copyRequested);
    f.focusRow("a.mp3");
    // F2 opens the editor on the focused row, prefilled with its name.
    QTest::keyClick(f.view, Qt::Key_F2);
    FileNameEditor *ed = f.editor();
    ASSERT_NE(ed, nullptr);
    EXPECT_EQ(ed->text(), "a.mp3");
    EXPECT_TRUE(f.fb.renaming);
    EXPECT_EQ(ed->palette().color(QPalette::Base), QColor(Qt::white)); // stands out on the black list
    // It covers the name after the icon, up to the column's right edge.
    const QRect cell = f.view->visualRect(f.fb.model().index(f.row("a.mp3"), FileListModel::ColName));
    // The editor starts more than 10 pixels into the cell, past the icon.
    EXPECT_GT(ed->geometry().left(), cell.left() + 10);
    EXPECT_EQ(ed->geometry().right(), cell.right());
    ed->selectAll();
    QTest::keyClicks(ed, "new.mp3");
    // The press alone commits the rename and closes the editor.
    QTest::keyPress(ed, Qt::Key_Return);
    EXPECT_EQ(f.editor(), nullptr);
    QTest::keyRelease(f.view, Qt::Key_Return); // the release reaches the list
    // After a rename, the Return release only ends the renaming state instead of copying.
    EXPECT_EQ(copy.size(), 0);
    EXPECT_FALSE(f.fb.renaming);
    EXPECT_TRUE(QFile::exists(f.dir.file("new.mp3")));
    // The focused row now shows the new name.
    EXPECT_EQ(f.fb.model().entry(f.view->focusedRow()).nome_sempath, "new.mp3");
    // The next Enter copies again.
    QTest::keyClick(f.view, Qt::Key_Return);
    EXPECT_EQ(copy.size(), 1);
}

TEST(FileListEditor, AFailureKeepsTheEditorEscCancelsArrowsMoveOn)
{
    ListFixture f;
    QSignalSpy copy(&f.fb, &FileBrowser::copyRequested);
    f.focusRow("a.mp3");
    // The popup's rename action opens the same editor as F2.
    f.panel.rename_listboxClick();
    FileNameEditor *ed = f.editor();
    ASSERT_NE(ed, nullptr);
    ed->selectAll();
    QTest::keyClicks(ed, "taken.mp3");
    // Renaming onto an existing name fails with one message; the editor stays open with the typed
    // text, and taken.mp3 is untouched.
    QTest::keyClick(ed, Qt::Key_Return);
    EXPECT_EQ(f.messages.shown.size(), 1);
    ASSERT_EQ(f.editor(), ed);
    EXPECT_EQ(ed->text(), "taken.mp3");
    EXPECT_EQ(zvtest::readFile(f.dir.file("taken.mp3")), "taken.mp3");

    // Esc: the press alone keeps the editor, the release cancels.
    QTest::keyPress(ed, Qt::Key_Escape);
    EXPECT_EQ(f.editor(), ed);
    QTest::keyRelease(ed, Qt::Key_Escape);
    EXPECT_EQ(f.editor(), nullptr);
    EXPECT_TRUE(QFile::exists(f.dir.file("a.mp3")));
    // The next Enter in the list only ends the rename.
    QTest::keyClick(f.view, Qt::Key_Return);
    EXPECT_EQ(copy.size(), 0);

    // Down goes to the list: the focus moves on and the edit ends without renaming.
    f.focusRow("a.mp3");
    QTest::keyClick(f.view, Qt::Key_F2);
    ed = f.editor();
    ASSERT_NE(ed, nullptr);
    ed->selectAll();
    QTest::keyClicks(ed, "a2.mp3");
    // Down without a modifier closes the editor without renaming and moves the focus to the next
    // row.
    QTest::keyClick(ed, Qt::Key_Down);
    EXPECT_EQ(f.editor(), nullptr);
    EXPECT_EQ(f.fb.model().entry(f.view->focusedRow()).nome_sempath, "b.mp3");
    EXPECT_TRUE(QFile::exists(f.dir.file("a.mp3")));
    EXPECT_FALSE(QFile::exists(f.dir.file("a2.mp3")));
    // With a modifier the arrow stays in the editor.
    QTest::keyClick(f.view, Qt::Key_F2);
    ed = f.editor();
    ASSERT_NE(ed, nullptr);
    // Shift+Down is kept by the editor: it stays open and the focus does not move.
    QTest::keyClick(ed, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(f.editor(), ed);
    EXPECT_EQ(f.fb.model().entry(f.view->focusedRow()).nome_sempath, "b.mp3");
    // Closes the editor before the next step.
    QTest::keyClick(ed, Qt::Key_Escape);

    // ".." has no editor.
    f.focusRow("..");
    QTest::keyClick(f.view, Qt::Key_F2);
    EXPECT_EQ(f.editor(), nullptr);
}

TEST(FileListEditor, DeleteFromThePopupDeselectsAndRefreshes)
{
    ListFixture f;
    // Found by object name, as the popup menu registers it.
    auto *del = f.window->findChild<QAction *>("delete_listbox");
    ASSERT_NE(del, nullptr);
    ASSERT_TRUE(del->isEnabled());
    EXPECT_TRUE(f.window->findChild<QAction *>("rename_listbox")->isEnabled());
    f.undeletable = f.dir.file("c.mp3");
    auto *sel = f.view->selectionModel();
    for (const char *n : {"a.mp3", "c.mp3", "taken.mp3"})
        sel->select(f.fb.model().index(f.row(n), 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // a.mp3 is removed and deselected; c.mp3 cannot be removed, which stops the walk, so taken.mp3
    // is never tried and both stay selected.
    del->trigger();
    EXPECT_EQ(f.onDisk(), (QStringList{"b.mp3", "c.mp3", "taken.mp3"}));
    QStringList still;
    for (const TFileListData &d : f.view->selectedEntries())
        still << d.nome_sempath;
    EXPECT_EQ(still, (QStringList{"c.mp3", "taken.mp3"}));
}

// A rename or a deletion of a file that carts play asks first, naming them; No keeps the file.
TEST(FileListActions, RenameAndDeleteNameTheCartsThatPlayTheFile)
{
    ActionsFixture f({"song.mp3", "other.mp3"});
    FileListActions::Services s = f.services();
    QList<QStringList> asked;
    // Records each list of paths it is asked about and returns a description only when song.mp3 is
    // among them.
    s.usedBy = [&](const QStringList &paths) {
        asked << paths;
        return paths.contains(f.dir.file("song.mp3"))
                   ? QString("page 2: carts 3 and 5; jingle page: jingle 7")
                   : QString();
    };
    FileListActions actions(f.fb, s);
    const QStringList both = {"other.mp3", "song.mp3"};

    f.messages.answer = platform::MsgResult::No;
    // EndEdit returns true although No was answered: the editor closes and the file keeps its
    // name.
    EXPECT_TRUE(actions.EndEdit(f.row("song.mp3"), "new.mp3"));
    ASSERT_EQ(f.messages.shown.size(), 1);
    EXPECT_TRUE(f.messages.shown[0].text.contains("page 2: carts 3 and 5; jingle page: jingle 7"));
    EXPECT_EQ(f.onDisk(), both);
    EXPECT_EQ(f.fb.model().entry(f.row("song.mp3")).nome_sempath, "song.mp3");

    f.messages.shown.clear();
    // The delete prompt combines the question and the cart text in one message; No keeps both
    // files.
    EXPECT_FALSE(actions.delete_listboxClick({f.row("other.mp3"), f.row("song.mp3")}, {}));
    ASSERT_EQ(f.messages.shown.size(), 1);
    EXPECT_TRUE(f.messages.shown[0].text.contains("Delete the selected files?"));
    EXPECT_TRUE(f.messages.shown[0].text.contains("page 2: carts 3 and 5; jingle page: jingle 7"));
    EXPECT_EQ(f.onDisk(), both);
    // usedBy receives every selected file path, in row order.
    EXPECT_EQ(asked.last(), QStringList({f.dir.file("other.mp3"), f.dir.file("song.mp3")}));

    // A file no cart plays is renamed without a question; Yes renames a played one.
    f.messages.shown.clear();
    f.messages.answer = platform::MsgResult::Yes;
    // No cart plays other.mp3, so it is renamed without a question.
    EXPECT_TRUE(actions.EndEdit(f.row("other.mp3"), "free.mp3"));
    EXPECT_TRUE(f.messages.shown.isEmpty());
    EXPECT_TRUE(actions.EndEdit(f.row("song.mp3"), "new.mp3"));
    EXPECT_EQ(f.messages.shown.size(), 1);
    EXPECT_EQ(f.onDisk(), QStringList({"free.mp3", "new.mp3"}));
}
