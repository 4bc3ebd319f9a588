// The real window asks before unsaved work is thrown away: Exit, New, Open and a page file
// dropped on a cart, for a cart page and for the jingle page.
#include "browser/FileBrowser.h"
#include "browser/FileBrowserPanel.h"
#include "browser/FileListModel.h"
#include "browser/FileListView.h"
#include "components/TvynParButton.h"
#include "mainwindow/MainJingles.h"
#include "mainwindow/TMainForm.h"
#include "pages/PageFile.h"
#include "pages/PageView.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "support/BrowserFixtures.h"
#include "support/DropEvents.h"
#include "support/FileListRows.h"
#include "support/MainWindowRig.h"
#include "support/RecordingMessages.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

using platform::MsgButtons;
using platform::MsgResult;

namespace
{

// Answers the questions in the order the test gives; every other box is only recorded.
class ScriptedMessages : public zvtest::RecordingMessages
{
public:
    QList<MsgResult> answers;
    MsgResult show(const QString &text, const QString &title, platform::MsgIcon icon,
                   MsgButtons buttons) override
    {
        RecordingMessages::show(text, title, icon, buttons);
        if (buttons == MsgButtons::Ok)
            return MsgResult::Ok;
        return answers.isEmpty() ? MsgResult::Cancel : answers.takeFirst();
    }
    QList<Shown> questions() const
    {
        QList<Shown> q;
        for (const Shown &s : shown)
            if (s.buttons == MsgButtons::SaveDiscardCancel)
                q.append(s);
        return q;
    }
};

bool dropFile(QWidget *w, const QString &path)
{
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    return zvtest::dropOn(w, &mime);
}

// The open dialog, once it runs, chooses `path`.
void chooseInOpenDialog(const QString &path)
{
    QTimer::singleShot(0, [path] {
        auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        dlg->selectFile(path);
        QMetaObject::invokeMethod(dlg, "accept");
    });
}

struct Window : zvtest::MainWindowRig<ScriptedMessages> {
    QString good, other;
    explicit Window(const QString &jinglePage = {})
        : MainWindowRig(QDateTime(QDate(2026, 12, 13), QTime(5, 0)))
    {
        zvtest::writeFile(dir.file("a.wav"), wav(1500));
        zvtest::writeFile(dir.file("b.wav"), wav(2500));
        good = page("good.rot", 1);
        other = page("other.rot", 2);
        QList<std::pair<QString, QString>> keys{{"page1", good}};
        if (!jinglePage.isEmpty())
            keys.append({"pagejingle", jinglePage});
        settings(keys);
        make();
        f->show();
    }
    // A page file with a.wav on cart n.
    QString page(const QString &name, int n)
    {
        pages::PageTable t;
        const QStringList cells = {QString::number(n), "M",          "a.wav", "00:01", "", "255", "",
                                   "1500.0",           dir.slashed()};
        for (int c = 0; c < 9; ++c)
            t.setCell(n, c, cells[c]);
        t.writeFooter();
        zvtest::writeFile(dir.file(name), pages::writePageFile(t));
        return dir.file(name);
    }
    QString stored(const QString &key) const
    {
        return platform::IniFile(settingsPath()).readString("Config", key);
    }
};

} // namespace

TEST(MainFormUnsaved, EachWayOfReplacingACartPageAsksAndAnUnchangedPageDoesNot)
{
    Window w;
    TMainForm &f = *w.f;
    app::Program &p = w.f.program();
    pages::PageView &v = p.pageView();
    ASSERT_EQ(v.caption(1), "a.wav");

    // Unchanged: New asks nothing.
    f.ui().bt_new->click();
    EXPECT_TRUE(w.msgs.questions().isEmpty());
    EXPECT_EQ(v.caption(1), "");
    w.msgs.answers = {MsgResult::No};
    chooseInOpenDialog(w.good);
    f.ui().bt_open->click();
    ASSERT_EQ(v.caption(1), "a.wav");

    // A file dropped on cart 3 from the desktop is unsaved work.
    ASSERT_TRUE(dropFile(v.bt_cart(3), w.dir.file("b.wav")));
    ASSERT_EQ(v.caption(3), "b");
    const QByteArray goodBytes = zvtest::readFile(w.good);

    // Cancel on New, on Open and on a page file dropped on a cart: the page stays.
    w.msgs.answers = {MsgResult::Cancel, MsgResult::Cancel, MsgResult::Cancel};
    f.ui().bt_new->click();
    chooseInOpenDialog(w.other);
    f.ui().bt_open->click();
    ASSERT_TRUE(dropFile(v.bt_cart(10), w.other));
    const auto asked = w.msgs.questions();
    ASSERT_EQ(asked.size(), 3);
    for (const auto &q : asked)
        EXPECT_TRUE(q.text.contains("Page 1 (good.rot): cart 3")) << q.text.toStdString();
    EXPECT_EQ(v.caption(3), "b");
    EXPECT_EQ(p.pages().nome_selecao(1), w.good);
    EXPECT_EQ(zvtest::readFile(w.good), goodBytes);

    // Save on the dropped page file: the page goes to its file first, then the other comes.
    w.msgs.answers = {MsgResult::Yes};
    ASSERT_TRUE(dropFile(v.bt_cart(10), w.other));
    EXPECT_EQ(p.pages().nome_selecao(1), w.other);
    EXPECT_EQ(v.caption(2), "a.wav");
    pages::PageTable back;
    ASSERT_TRUE(pages::readPageFile(zvtest::readFile(w.good), back).ok);
    EXPECT_EQ(back.cell(3, pages::PageTable::ColFile), "b.wav");

    // A page file opened from the file list (Enter on it) asks too; Cancel keeps the page.
    ASSERT_TRUE(dropFile(v.bt_cart(4), w.dir.file("b.wav")));
    ASSERT_TRUE(zvtest::showInFileList(p, w.dir.path()));
    browser::FileListView *list = p.browserPanel().vst_filelistbox;
    const int row = zvtest::fileListRow(*list, "good.rot");
    ASSERT_GE(row, 0);
    const auto selectGood = [&] {
        list->selectionModel()->select(
            QItemSelection(list->model()->index(row, 0),
                           list->model()->index(row, browser::FileListModel::ColumnCount - 1)),
            QItemSelectionModel::ClearAndSelect);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Return);
    };
    w.msgs.shown.clear();
    w.msgs.answers = {MsgResult::Cancel};
    selectGood();
    ASSERT_EQ(w.msgs.questions().size(), 1);
    EXPECT_TRUE(w.msgs.questions()[0].text.contains("Page 1 (other.rot): cart 4"));
    EXPECT_EQ(p.pages().nome_selecao(1), w.other);
    EXPECT_EQ(v.caption(4), "b");
    w.msgs.answers = {MsgResult::No};
    selectGood();
    EXPECT_EQ(p.pages().nome_selecao(1), w.good);
    EXPECT_EQ(v.caption(4), "");
}

TEST(MainFormUnsaved, ExitAsksForEveryPageWithUnsavedWorkAndTheJinglePage)
{
    Window w;
    TMainForm &f = *w.f;
    app::Program &p = w.f.program();
    mainwindow::MainJingles &j = p.jingles();

    // Unchanged pages: only the quit question.
    w.msgs.answers = {MsgResult::No};
    EXPECT_FALSE(f.close());
    ASSERT_EQ(w.msgs.shown.size(), 1);
    EXPECT_EQ(w.msgs.shown[0].buttons, MsgButtons::YesNo);

    // A jingle dropped from the desktop, and page 1's cart 3.
    ASSERT_TRUE(dropFile(j.bt_jingle(5), w.dir.file("b.wav")));
    ASSERT_FALSE(j.bt_jingle(5)->text().isEmpty());
    ASSERT_TRUE(dropFile(p.pageView().bt_cart(3), w.dir.file("b.wav")));

    // Quit yes, then Cancel: the window stays with its work.
    w.msgs.shown.clear();
    w.msgs.answers = {MsgResult::Yes, MsgResult::Cancel};
    EXPECT_FALSE(f.close());
    EXPECT_TRUE(f.isVisible());
    auto asked = w.msgs.questions();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].text.contains("Page 1 (good.rot): cart 3")) << asked[0].text.toStdString();
    EXPECT_TRUE(asked[0].text.contains("Jingle page: jingle 5")) << asked[0].text.toStdString();

    // Save: page 1 to its file; the jingle page has none, and a cancelled Save as keeps the
    // program running.
    QTimer::singleShot(0, [] {
        if (auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget()))
            dlg->reject();
    });
    w.msgs.answers = {MsgResult::Yes, MsgResult::Yes};
    EXPECT_FALSE(f.close());
    pages::PageTable back;
    ASSERT_TRUE(pages::readPageFile(zvtest::readFile(w.good), back).ok);
    EXPECT_EQ(back.cell(3, pages::PageTable::ColFile), "b.wav");
    EXPECT_TRUE(p.pages().unsavedCarts(1).isEmpty());

    // Jingle New counts too; Don't save ends the program.
    w.msgs.shown.clear();
    w.msgs.answers = {MsgResult::No};
    j.bt_jinglenew->click();
    EXPECT_EQ(w.msgs.questions().size(), 1);
    w.msgs.shown.clear();
    QSignalSpy closed(&f, &TMainForm::closed);
    w.msgs.answers = {MsgResult::Yes, MsgResult::No};
    EXPECT_TRUE(f.close());
    EXPECT_EQ(closed.count(), 1);
}

TEST(MainFormUnsaved, ABadJinglePageFileNeverBecomesTheStoredOne)
{
    zvtest::TempDir noise;
    QByteArray bytes(8192, 0);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7919 + 13) % 251);
    zvtest::writeFile(noise.file("noise.rot"), bytes);
    Window w(noise.file("noise.rot"));
    ASSERT_EQ(w.msgs.texts().size(), 1);
    EXPECT_TRUE(w.msgs.texts()[0].contains("noise.rot"));
    EXPECT_TRUE(w.f.program().jingles().page().selecao_jingles().isEmpty());

    // Opening it from the jingle page is refused the same way; the key stays as it was.
    w.msgs.shown.clear();
    chooseInOpenDialog(noise.file("noise.rot"));
    w.f.program().jingles().bt_jingleopen->click();
    ASSERT_EQ(w.msgs.texts().size(), 1);
    EXPECT_TRUE(w.msgs.questions().isEmpty());
    EXPECT_EQ(w.stored("pagejingle"), noise.file("noise.rot"));
    EXPECT_TRUE(w.f.program().jingles().page().selecao_jingles().isEmpty());
}
