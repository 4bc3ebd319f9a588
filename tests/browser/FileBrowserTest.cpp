/*
 * Drives FileBrowser through its public slots inside a Qt event loop and checks the model's rows,
 * the flags it exposes and the signals it emits. Each test builds a Fixture whose Services pin the
 * clock, answer the folder chooser from the chosen field while recording where it started, and
 * point the desktop fallback into the temp folder. A refresh finishes asynchronously, so any step
 * that starts one is wrapped in refreshAndWait, which spins the loop until refreshFinished. Typed
 * filters, tab filters and the today button only start a search after two clockTick calls see the
 * same text.
 */
#include "browser/FileBrowser.h"

#include "support/BrowserFixtures.h"
#include "support/testsupport.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace browser;

namespace
{

// Owns the temp folder, the Pgglobal handed to FileBrowser twice, the probe and the browser; fb is
// declared last, so it is built after, and destroyed before, everything it was given.
struct Fixture {
    zvtest::TempDir dir;
    Pgglobal g;
    media::MediaProbe probe{2};
    QString chosen;
    // Records the start folder the browser offered the chooser, so a test can check both that the
    // chooser ran and where it opened.
    QString lastChooserStart;
    std::unique_ptr<FileBrowser> fb;

    Fixture()
    {
        FileBrowser::Services s;
        // A fixed clock, so anything derived from the current time, such as the today filter,
        // gives the same result on every run.
        s.now = [] { return QDateTime(QDate(2024, 3, 5), QTime(10, 0)); };
        // The lambdas capture this, so the Fixture must outlive fb; the member order above ensures
        // it does.
        s.chooseFolder = [this](const QString &start) {
            lastChooserStart = start;
            return chosen;
        };
        // Fallback used when the folder to open no longer exists; pointing it into the temp folder
        // lets a test see the switch.
        s.desktopFolder = [this] { return dir.file("desk"); };
        fb = std::make_unique<FileBrowser>(g, g, probe, s);
    }
    void refreshAndWait(const std::function<void()> &start)
    {
        // Spins the event loop for up to ten seconds, waiting for the refreshFinished that start()
        // triggers; on timeout ASSERT_TRUE leaves only this helper, and the calling test carries
        // on.
        QSignalSpy done(fb.get(), &FileBrowser::refreshFinished);
        start();
        ASSERT_TRUE(done.wait(10000));
    }
    QStringList names() const
    {
        // Reads row by row through entry(), so the list follows the model's current display order,
        // '..' included.
        QStringList out;
        for (int r = 0; r < fb->model().rowCount(); ++r)
            out << fb->model().entry(r).nome_sempath;
        return out;
    }
    // Returns -1 for a name that is not listed; with repeated names the first match wins.
    int row(const QString &name) const { return names().indexOf(name); }
};

} // namespace

TEST(FileBrowser, RefreshListsSortedFoldersFirstAndCounts)
{
    Fixture f;
    for (const char *n : {"b.mp3", "A.wav", "c.txt", "zeta/x.mp3", "alpha/y.mp3", "desk/keep.mp3"})
        zvtest::writeFile(f.dir.file(QString::fromLatin1(n)), "x");
    f.refreshAndWait([&] { f.fb->changedir(f.dir.path()); });
    // Folders come first, with '..' at the top; each group sorts case-insensitively, so A.wav
    // precedes b.mp3, and c.txt is not listed.
    EXPECT_EQ(f.names(), (QStringList{"..", "alpha", "desk", "zeta", "A.wav", "b.mp3"}));
    // numberFound is text and here equals the six listed rows, '..' among them.
    EXPECT_EQ(f.fb->numberFound(), "6");
    EXPECT_EQ(f.g.pasta_atual, f.dir.slashed());
    EXPECT_EQ(f.fb->folder(), f.dir.slashed());
    EXPECT_FALSE(f.fb->procurando);
    // With no filter text the mask is the match-all '*.*'.
    EXPECT_EQ(f.fb->maskarq, "*.*");

    // Sub lists the tree's files only and shows their folders.
    f.refreshAndWait([&] {
        // ck_subClick only sets the mode; atualiza_lista starts the refresh that the helper waits
        // for.
        f.fb->ck_subClick(true);
        f.fb->atualiza_lista();
    });
    // Sub mode drops '..' and the folder rows and lists the files of the whole tree, desk
    // included, ordered by name alone.
    EXPECT_EQ(f.names(), (QStringList{"A.wav", "b.mp3", "keep.mp3", "x.mp3", "y.mp3"}));
    // ColDir shows each file's own folder with a trailing slash, here zeta/ for x.mp3.
    const QModelIndex dirCell = f.fb->model().index(f.row("x.mp3"), FileListModel::ColDir);
    EXPECT_EQ(dirCell.data().toString(), f.dir.file("zeta/"));
}

TEST(FileBrowser, FilterWaitsForAQuietTickAndFoldsAccents)
{
    Fixture f;
    for (const char *n : {"Acao.mp3", "rock.mp3", "hard rock.mp3", "news-0305.mp3"})
        zvtest::writeFile(f.dir.file(QString::fromLatin1(n)), "x");
    f.refreshAndWait([&] { f.fb->changedir(f.dir.path()); });

    // The accents are folded: the mask checked below is '*acao*', and it matches Acao.mp3.
    f.fb->FiltroChange(QString::fromUtf8("ação"));
    EXPECT_TRUE(f.fb->nova_busca);
    f.fb->clockTick(); // text differs from the last tick's: only remembered
    EXPECT_FALSE(f.fb->procurando);
    // The second tick sees unchanged text and starts the search.
    f.refreshAndWait([&] { f.fb->clockTick(); });
    EXPECT_EQ(f.names(), (QStringList{"..", "Acao.mp3"}));
    EXPECT_EQ(f.fb->maskarq, "*acao*");

    QSignalSpy shown(f.fb.get(), &FileBrowser::filtroChanged);
    // The listing below shows a first-letter match: hard rock.mp3 contains an r but is not listed.
    f.fb->TabSet1Change("R");
    f.fb->clockTick();
    f.refreshAndWait([&] { f.fb->clockTick(); });
    EXPECT_EQ(f.names(), (QStringList{"..", "rock.mp3"}));

    f.fb->FiltroChange("*"); // "*" is no filter
    EXPECT_EQ(f.fb->filtro(), "");
    // filtroChanged carries the cleared text, so the shown field follows the reset.
    EXPECT_EQ(shown.last().at(0).toString(), "");

    // Fills the filter from the pinned clock; like typed text, it needs two ticks before it
    // searches.
    f.fb->bt_todayClick();
    EXPECT_EQ(f.fb->filtro(), "0305");
    f.fb->clockTick();
    f.refreshAndWait([&] { f.fb->clockTick(); });
    EXPECT_EQ(f.names(), (QStringList{"..", "news-0305.mp3"}));
}

TEST(FileBrowser, RefreshDuringAScanRunsAfterIt)
{
    Fixture f;
    // Forty files spread over eight folders give the recursive scan enough work to still be
    // running when the second request arrives.
    for (int i = 0; i < 40; ++i)
        zvtest::writeFile(f.dir.file(QStringLiteral("d%1/f%2.mp3").arg(i % 8).arg(i)), "x");
    f.fb->directorylistbox1Change(f.dir.path());
    f.fb->ck_subClick(true);
    QSignalSpy done(f.fb.get(), &FileBrowser::refreshFinished);
    f.fb->atualiza_lista(); // scanning now
    EXPECT_TRUE(f.fb->procurando);
    f.fb->atualiza_lista(); // arrives meanwhile: stops the scan and is due
    EXPECT_TRUE(f.fb->abort);
    EXPECT_TRUE(f.fb->nova_busca);
    // The refreshFinished awaited here belongs to the aborted scan; the request that stopped it is
    // still pending.
    ASSERT_TRUE(done.wait(10000));
    EXPECT_FALSE(f.fb->procurando);
    EXPECT_LT(f.fb->model().rowCount(), 40); // the first scan stopped early
    // nova_busca stays set, so the pending refresh waits for the clock just as a filter change
    // does.
    EXPECT_TRUE(f.fb->nova_busca);

    f.fb->clockTick(); // filter text seen for the first time
    // A single tick only remembers the text, so no second refreshFinished has come yet.
    EXPECT_EQ(done.size(), 1);
    f.fb->clockTick();
    ASSERT_TRUE(done.wait(10000));
    // The rerun walks the full tree and lists all forty files.
    EXPECT_EQ(f.fb->model().rowCount(), 40);
    EXPECT_FALSE(f.fb->nova_busca);
}

TEST(FileBrowser, ComparatorKeepsFoldersFirstAndIsStable)
{
    // Name comparisons go through the collator passed in by the caller.
    QCollator names;
    names.setCaseSensitivity(Qt::CaseInsensitive);
    TFileListData folder;
    folder.tipo = TFileListData::TipoFolder;
    folder.imgidx = TFileListData::Folder;
    // Named zzz so that sorting by name alone would put it last; in every column it still sorts
    // ahead of the file.
    folder.nome_sempath = "zzz";
    TFileListData file;
    file.nome_sempath = "aaa";
    for (int col = 0; col < FileListModel::ColumnCount; ++col) {
        // Ascending: the folder is less; descending: greater, which the reversed order puts first.
        EXPECT_LT(FileListModel::compareEntries(folder, file, col, true, names), 0) << col;
        EXPECT_GT(FileListModel::compareEntries(folder, file, col, false, names), 0) << col;
    }
    TFileListData unreadable = file, longer = file;
    // -1 marks an unreadable length; in ascending order it sorts below any known length.
    unreadable.duration = -1;
    longer.duration = 5;
    EXPECT_LT(FileListModel::compareEntries(unreadable, longer, FileListModel::ColDuration, true, names), 0);

    // A sorted model keeps equal rows in their order and the folders on top both ways.
    FileListModel model;
    QList<TFileListData> rows;
    for (const char *n : {"b1", "a", "b2", "b3"}) {
        TFileListData d;
        d.nome_sempath = QString::fromLatin1(n);
        // a is the smallest, and the three b rows tie on size, so their order after each sort
        // shows whether ties keep their insertion order.
        d.size = QByteArray(n) == "a" ? 1 : 2;
        d.dir = "/m/";
        rows << d;
    }
    folder.dir = "/m/";
    rows << folder;
    model.append(rows);
    const auto order = [&] {
        QStringList o;
        for (int r = 0; r < model.rowCount(); ++r)
            o << model.entry(r).nome_sempath;
        return o;
    };
    model.sortBy(FileListModel::ColSize, true);
    // Ascending by size: the folder, then a (size 1), then the tied b rows in the order they were
    // appended.
    EXPECT_EQ(order(), (QStringList{"zzz", "a", "b1", "b2", "b3"}));
    model.sortBy(FileListModel::ColSize, false);
    // Descending reverses the sizes but not the ties: b1, b2 and b3 keep their order, and the
    // folder stays on top.
    EXPECT_EQ(order(), (QStringList{"zzz", "b1", "b2", "b3", "a"}));
    model.sortBy(FileListModel::ColName, false);
    // By name, descending, the b rows do reverse, because their names differ.
    EXPECT_EQ(order(), (QStringList{"zzz", "b3", "b2", "b1", "a"}));
    // rowOf looks a row up by folder plus name and returns its position after sorting.
    EXPECT_EQ(model.rowOf("/m/b2"), 2);
}

TEST(FileBrowser, DurationsOfPaintedRowsAndDurationSort)
{
    Fixture f;
    zvtest::writeFile(f.dir.file("two.wav"), wav(2000));
    zvtest::writeFile(f.dir.file("one.wav"), wav(1000));
    zvtest::writeFile(f.dir.file("three.wav"), wav(3000));
    // Not a valid media file, so its duration is read as -1.
    zvtest::writeFile(f.dir.file("broken.mp3"), QByteArray(3000, '\x01'));
    f.refreshAndWait([&] { f.fb->changedir(f.dir.path()); });

    // Duration off: a click on its header removes the indicator and does not sort.
    QSignalSpy indicator(f.fb.get(), &FileBrowser::sortIndicatorChanged);
    // Durations are off at this point, so a click on that header only clears the indicator (-1)
    // and leaves the name order.
    f.fb->vst_filelistboxHeaderClick(FileListModel::ColDuration, Qt::LeftButton);
    EXPECT_EQ(indicator.last().at(0).toInt(), -1);
    EXPECT_FALSE(f.fb->sorting);
    EXPECT_EQ(f.names(), (QStringList{"..", "broken.mp3", "one.wav", "three.wav", "two.wav"}));

    // Turns on le_duracao; from now on lengths are read only for rows reported as shown.
    f.fb->ck_durationClick();
    ASSERT_TRUE(f.fb->le_duracao);
    // Rows 0 through 2 cover '..', broken.mp3 and one.wav; the probe delivers their lengths
    // asynchronously, hence qWaitFor.
    f.fb->rowsShown(0, 2);
    const FileListModel &m = f.fb->model();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m.entry(2).duration == qint64(1'000'000); }, 10000)); // one.wav
    ASSERT_TRUE(QTest::qWaitFor([&] { return m.entry(1).duration == qint64(-1); }, 10000)); // broken.mp3
    EXPECT_EQ(m.index(1, FileListModel::ColDuration).data().toString(), "invalid");
    // A stored 1'000'000 is shown as 00:01.000, so the stored unit is the microsecond, formatted
    // as mm:ss.mmm.
    EXPECT_EQ(m.index(2, FileListModel::ColDuration).data().toString(), "00:01.000");
    // 0 means never read, which is distinct from -1, unreadable.
    EXPECT_EQ(m.entry(3).duration, 0); // not painted: not read

    QSignalSpy busy(f.fb.get(), &FileBrowser::busyChanged);
    // The duration sort first has to read the lengths still unknown, so it runs asynchronously:
    // sorting and busyChanged go true, then false.
    f.fb->vst_filelistboxHeaderClick(FileListModel::ColDuration, Qt::LeftButton);
    EXPECT_TRUE(f.fb->sorting);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.fb->sorting; }, 10000));
    // Ascending, the unreadable -1 comes first, then the files by length.
    EXPECT_EQ(f.names(), (QStringList{"..", "broken.mp3", "one.wav", "two.wav", "three.wav"}));
    EXPECT_EQ(busy.first().at(0).toBool(), true);
    EXPECT_EQ(busy.last().at(0).toBool(), false);
    // Checked without waiting: with every length known, the reversed sort completes at once.
    f.fb->vst_filelistboxHeaderClick(FileListModel::ColDuration, Qt::LeftButton);
    EXPECT_EQ(f.names(), (QStringList{"..", "three.wav", "two.wav", "one.wav", "broken.mp3"}));
    // Header clicks with another button do nothing.
    f.fb->vst_filelistboxHeaderClick(FileListModel::ColName, Qt::RightButton);
    EXPECT_EQ(f.fb->sortColumn(), FileListModel::ColDuration);
}

TEST(FileBrowser, EscCancelsADurationSortAndARefreshDuringItIsSafe)
{
    Fixture f;
    // Gives distinct lengths in a shuffled order: 7 and 30 share no factor, so (i*7)%30 visits
    // each of 0 to 29 once; for example i=1 gives 100+37*7 = 359.
    for (int i = 0; i < 30; ++i)
        zvtest::writeFile(f.dir.file(QStringLiteral("t%1.wav").arg(i, 2, 10, QLatin1Char('0'))),
                          wav(100 + 37 * ((i * 7) % 30)));
    f.refreshAndWait([&] { f.fb->changedir(f.dir.path()); });
    f.fb->ck_durationClick();
    const QStringList before = f.names();
    f.fb->vst_filelistboxHeaderClick(FileListModel::ColDuration, Qt::LeftButton);
    ASSERT_TRUE(f.fb->sorting);
    // Esc stops the sort and leaves the rows in their previous order.
    f.fb->vst_filelistboxKeyUp(Qt::Key_Escape, 0);
    EXPECT_FALSE(f.fb->sorting);
    EXPECT_EQ(f.names(), before);

    // After a refresh no length is known again, so the sort waits for the probe's answers,
    // which only come through the event loop: a refresh now must cancel the sort first.
    f.refreshAndWait([&] { f.fb->bt_refreshClick(); });
    f.fb->vst_filelistboxHeaderClick(FileListModel::ColDuration, Qt::LeftButton);
    ASSERT_TRUE(f.fb->sorting);
    // The refresh cancels the pending sort before rebuilding the list: 30 files plus '..'.
    f.refreshAndWait([&] { f.fb->bt_refreshClick(); });
    EXPECT_FALSE(f.fb->sorting);
    EXPECT_EQ(f.fb->model().rowCount(), 31);
    EXPECT_EQ(f.fb->model().entry(0).nome_sempath, "..");
}

TEST(FileBrowser, NavigationAndScriptsToggle)
{
    Fixture f;
    zvtest::writeFile(f.dir.file("music/rock/r.mp3"), "x");
    zvtest::writeFile(f.dir.file("scripts/p.rot"), "x");
    zvtest::writeFile(f.dir.file("desk/d.mp3"), "x");
    // The folder that the second press of the files button opens.
    f.g.pasta_scripts = f.dir.file("scripts/");
    f.refreshAndWait([&] { f.fb->changedir(f.dir.file("music")); });
    // dir_old remembers the folder that changedir opened; bt_filesClick goes back to it.
    EXPECT_EQ(f.fb->dir_old, f.dir.file("music/"));

    QSignalSpy released(f.fb.get(), &FileBrowser::favouritesReleased);
    // A double-click on a folder row enters that folder and emits favouritesReleased once.
    f.refreshAndWait([&] { f.fb->vst_filelistboxDblClick(f.row("rock")); });
    EXPECT_EQ(f.g.pasta_atual, f.dir.file("music/rock/"));
    EXPECT_EQ(released.size(), 1);
    f.refreshAndWait([&] { f.fb->vst_filelistboxDblClick(f.row("..")); });
    EXPECT_EQ(f.g.pasta_atual, f.dir.file("music/"));

    // First press returns to the start folder, the second shows the scripts, the third goes back.
    f.refreshAndWait([&] { f.fb->bt_filesClick(); });
    EXPECT_TRUE(f.fb->filesShowsScripts());
    EXPECT_EQ(f.g.pasta_atual, f.dir.file("music/"));
    f.refreshAndWait([&] { f.fb->bt_filesClick(); });
    EXPECT_EQ(f.g.pasta_atual, f.g.pasta_scripts);
    EXPECT_EQ(f.names(), (QStringList{"..", "p.rot"}));
    // Showing the scripts leaves dir_old alone, so the third press can return.
    EXPECT_EQ(f.fb->dir_old, f.dir.file("music/"));
    f.refreshAndWait([&] { f.fb->bt_filesClick(); });
    EXPECT_EQ(f.g.pasta_atual, f.dir.file("music/"));

    // A folder that is gone opens the desktop folder instead; Sub is unchecked on the way.
    f.fb->ck_subClick(true);
    QSignalSpy sub(f.fb.get(), &FileBrowser::subChanged);
    f.refreshAndWait([&] { f.fb->changedir(f.dir.file("removed")); });
    EXPECT_EQ(f.g.pasta_atual, f.dir.file("desk/"));
    EXPECT_FALSE(f.fb->sub());
    // subChanged fires once, so the checkbox follows the unchecked state.
    ASSERT_EQ(sub.size(), 1);

    // A folder-box entry that does not exist asks for a folder and opens the one picked.
    f.chosen = f.dir.file("music/rock");
    f.refreshAndWait([&] { f.fb->directorylistbox1Change(f.dir.file("nothere")); });
    // The chooser is opened at the missing path, with a trailing slash.
    EXPECT_EQ(f.lastChooserStart, f.dir.file("nothere/"));
    EXPECT_EQ(f.g.pasta_atual, f.dir.file("music/rock/"));
    EXPECT_EQ(f.names(), (QStringList{"..", "r.mp3"}));
}

TEST(FileBrowser, KeysClicksAndFont)
{
    Fixture f;
    zvtest::writeFile(f.dir.file("a.wav"), wav(500));
    f.refreshAndWait([&] { f.fb->changedir(f.dir.path()); });
    QSignalSpy copy(f.fb.get(), &FileBrowser::copyRequested);
    // Return on the list emits copyRequested when no rename is in progress.
    f.fb->vst_filelistboxKeyUp(Qt::Key_Return, 1);
    EXPECT_EQ(copy.size(), 1);
    // Set directly to stand for an open rename editor.
    f.fb->renaming = true;
    f.fb->vst_filelistboxKeyUp(Qt::Key_Return, 1); // ends the rename, copies nothing
    EXPECT_EQ(copy.size(), 1);
    EXPECT_FALSE(f.fb->renaming);
    // A double-click on a file row copies it, whereas a folder row would navigate.
    f.fb->vst_filelistboxDblClick(f.row("a.wav"));
    EXPECT_EQ(copy.size(), 2);

    // A click reads the length of the clicked file; in cue mode it hands it to the cue window.
    QSignalSpy enabled(f.fb.get(), &FileBrowser::copyEnabledChanged);
    // A click on no row (-1) still reports the copy action's enabled state once.
    f.fb->vst_filelistboxClick(-1);
    EXPECT_EQ(enabled.size(), 1);
    zvtest::writeFile(f.dir.file("big.wav"), wav(1500));
    f.refreshAndWait([&] { f.fb->bt_refreshClick(); });
    // Durations are off in this test, yet the click alone reads the clicked file's length.
    f.fb->vst_filelistboxClick(f.row("big.wav"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return f.fb->model().entry(f.row("big.wav")).duration == qint64(1'500'000); }, 10000));
    QSignalSpy cue(f.fb.get(), &FileBrowser::cueRequested);
    // In cue mode a click stores the file's path in arquivo_cue and emits cueRequested.
    f.fb->setCueMode(true);
    f.fb->vst_filelistboxClick(f.row("a.wav"));
    EXPECT_EQ(cue.size(), 1);
    EXPECT_EQ(f.g.arquivo_cue, f.dir.file("a.wav"));

    // Twenty steps overshoot the range in either direction, so the size ends clamped at kMaxFont,
    // then at kMinFont.
    for (int i = 0; i < 20; ++i)
        f.fb->Font_maior_listboxClick();
    EXPECT_EQ(f.fb->fontSize(), FileBrowser::kMaxFont);
    for (int i = 0; i < 20; ++i)
        f.fb->Font_menor_listboxClick();
    EXPECT_EQ(f.fb->fontSize(), FileBrowser::kMinFont);
}
