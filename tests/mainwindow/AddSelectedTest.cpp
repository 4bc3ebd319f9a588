/*
 * Tests copying the files selected in the browser into the cart slots of the visible page.
 * FakePage stands in for the page: its captions, labels and panel colours are arrays indexed by
 * slot number, and it records the page files it opens and how often the total is recomputed.
 * FakeProbe gives every video 125000 ms and every audio file 61501 ms, and fails any path listed
 * in broken. zvtest::copyAndWait runs a whole copy and returns its result. The last two tests
 * drive CopyJob directly to watch its progress signals and the point where it finishes.
 */
#include <QMap>
#include <QSignalSpy>
#include <future>
#include <gtest/gtest.h>

#include "CopyRun.h"
#include "mainwindow/AddSelected.h"
#include "mainwindow/CopyJob.h"
#include "pages/PageTable.h"
#include "support/ChannelFakes.h"
#include "support/FakeSelection.h"

using namespace pages;
using namespace mainwindow;

namespace
{

class FakePage : public AddTarget
{
public:
    PageTable table;
    // 25 entries, so slot numbers up to 24 index the arrays directly.
    QString captions[25];
    QString labels[25];
    platform::TColor panels[25];
    QStringList opened;
    int totals = 0;
    int shown = 1;
    FakePage()
    {
        // Every panel starts as clBtnFace; a test marks the selected slot by painting it clLime.
        for (auto &p : panels)
            p = platform::clBtnFace;
    }
    PageTable &visibleTable() override { return table; }
    int visiblePage() const override { return shown; }
    QString caption(int n) const override { return captions[n]; }
    void setCaption(int n, const QString &c) override { captions[n] = c; }
    void setDurationLabel(int n, const QString &t) override { labels[n] = t; }
    platform::TColor panelColour(int n) const override { return panels[n]; }
    void setPanelColour(int n, platform::TColor c) override { panels[n] = c; }
    void openPageFile(const QString &path) override { opened << path; }
    void atualiza_total() override { ++totals; }
};

using FakeList = chtest::FakeSelection;

class FakeProbe : public CartProbe
{
public:
    QStringList broken;
    std::optional<qint64> videoDuration(const QString &path) override
    {
        if (broken.contains(path))
            return std::nullopt;
        // 125000 ms appears as "02:05" in the time cell and as "125000.0" in the length cell.
        return 125000;
    }
    Audio audio(const QString &folder, const QString &name) override
    {
        Audio a;
        if (broken.contains(folder + name)) {
            // Error 41 shows up in the reported message as E2079[41].
            a.error = 41;
            return a;
        }
        a.ok = true;
        // 61501 ms is 1 min 1.501 s, and the duration label shows it as 01:02.
        a.durationMs = 61501;
        a.title = "T " + name;
        a.artist = "A";
        return a;
    }
};

} // namespace

// Slot 2 is selected. The video fills it, while the folder and parent entries are skipped. The
// broken file is reported and takes no slot. Slot 3 is taken, so song.mp3 goes to slot 4. The
// highlight then moves to slot 5, the old one is cleared, and the total is recomputed once.
TEST(AddSelected, FillsConsecutiveSlotsAndMovesTheSelection)
{
    Pgglobal g;
    FakePage page;
    FakeList list;
    FakeProbe probe;
    chtest::RecordingMessages messages;
    page.captions[3] = "taken";
    g.cart_sel = 2;
    page.panels[2] = platform::clLime;
    list.add("Rock & Roll.avi", browser::TFileListData::Video);
    list.add("a folder", browser::TFileListData::Folder);
    list.add("..", browser::TFileListData::Parent);
    list.add("broken.mp3");
    list.add("song.mp3");
    probe.broken << "/music/broken.mp3";
    // The tests here get false when every entry was handled, and true when the walk stopped before
    // the end of the list.
    EXPECT_FALSE(zvtest::copyAndWait(g, g, page, list, probe, messages));

    // The & is doubled so the caption shows it as a literal character.
    EXPECT_EQ(page.captions[2], "Rock && Roll.avi"); // shows one "&"
    EXPECT_EQ(page.table.cell(2, PageTable::ColTime), "02:05");
    EXPECT_EQ(page.table.cell(2, PageTable::ColLength), "125000.0");
    EXPECT_EQ(page.table.cell(2, PageTable::ColKind), "M");
    EXPECT_EQ(page.table.cell(2, PageTable::ColFolder), "/music/");
    // the broken file is reported and skipped; the next file takes the slot it would have had
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_EQ(messages.texts()[0], "E2079[41] Unreadable format- invalid file: /music/broken.mp3");
    EXPECT_EQ(page.captions[3], "taken");
    EXPECT_EQ(page.captions[4], "song.mp3");
    EXPECT_EQ(page.table.cell(4, PageTable::ColTitle), "T song.mp3");
    EXPECT_EQ(page.labels[4], "01:02");
    EXPECT_EQ(g.cart_sel, 5);
    EXPECT_EQ(page.panels[5], platform::clLime);
    EXPECT_EQ(page.panels[2], platform::clBtnFace);
    EXPECT_EQ(page.totals, 1);
}

TEST(AddSelected, StopsWhenThePageIsFullOrAtAPageFile)
{
    Pgglobal g;
    FakePage page;
    FakeList list;
    FakeProbe probe;
    chtest::RecordingMessages messages;
    page.captions[23] = page.captions[24] = "taken";
    g.cart_sel = 22;
    page.panels[22] = platform::clLime;
    list.add("one.mp3");
    list.add("two.mp3");
    list.add("three.mp3");
    // One file fills slot 22. Slots 23 and 24 are taken, so the page is full: the other two
    // entries (indices 1 and 2) stay selected, and cart_sel stays 22.
    EXPECT_TRUE(zvtest::copyAndWait(g, g, page, list, probe, messages));
    EXPECT_EQ(page.captions[22], "one.mp3");
    EXPECT_EQ(list.selected, (QList<int>{1, 2}));
    EXPECT_EQ(g.cart_sel, 22);

    FakePage page2;
    FakeList list2;
    g.cart_sel = 1;
    page2.panels[1] = platform::clLime;
    list2.add("first.mp3");
    list2.add("page.rot");
    list2.add("after.mp3");
    EXPECT_TRUE(zvtest::copyAndWait(g, g, page2, list2, probe, messages));
    EXPECT_EQ(page2.captions[1], "first.mp3");
    // A .rot entry is opened as a page file, and the walk stops there, leaving the entry after it
    // selected.
    EXPECT_EQ(page2.opened, QStringList{"/music/page.rot"});
    EXPECT_EQ(list2.selected, QList<int>{2});

    // no selected slot and every slot filled: nothing at all
    FakePage full;
    for (int i = 1; i <= 24; ++i)
        full.captions[i] = "x";
    FakeList list3;
    list3.add("x.mp3");
    // With slots 1 to 24 all taken, the copy adds nothing and the total is not recomputed.
    EXPECT_TRUE(zvtest::copyAndWait(g, g, full, list3, probe, messages));
    EXPECT_EQ(full.totals, 0);
}

TEST(AddSelected, LineBreaksInNamesAndTagsBecomeBlanksInTheCells)
{
    // A cell is one line of the page file: a line break carried in would split the row on saving.
    Pgglobal g;
    FakePage page;
    FakeList list;
    FakeProbe probe;
    chtest::RecordingMessages messages;
    g.cart_sel = 1;
    page.panels[1] = platform::clLime;
    list.add("two\r\nlines.mp3");
    list.entries.last().dir = "/mu\nsic/";
    zvtest::copyAndWait(g, g, page, list, probe, messages);
    // Each line-break character becomes one blank, so CRLF becomes two blanks.
    EXPECT_EQ(page.table.cell(1, PageTable::ColFile), "two  lines.mp3");
    EXPECT_EQ(page.table.cell(1, PageTable::ColTitle), "T two  lines.mp3");
    EXPECT_EQ(page.table.cell(1, PageTable::ColFolder), "/mu sic/");
}

// The probes run on the job's worker: Copy returns at once, the window's thread stays free, and
// each slot fills when its own answer comes back.
TEST(AddSelected, TheJobProbesOnAWorkerAndFillsEachSlotAsItsAnswerComes)
{
    // Each audio probe blocks until the test opens the gate; the 20 s limit keeps a failing test
    // from hanging forever.
    struct GatedProbe : FakeProbe {
        std::promise<void> open;
        std::shared_future<void> gate = open.get_future().share();
        Audio audio(const QString &folder, const QString &name) override
        {
            gate.wait_for(std::chrono::seconds(20));
            return FakeProbe::audio(folder, name);
        }
    };
    Pgglobal g;
    FakePage page;
    FakeList list;
    GatedProbe probe;
    chtest::RecordingMessages messages;
    list.add("one.mp3");
    list.add("two.mp3");
    CopyJob job(g, g, page, probe, messages);
    QSignalSpy done(&job, &CopyJob::finished);
    QStringList seen; // what the page holds at each report
    QObject::connect(&job, &CopyJob::progress, [&](int probed, int total) {
        seen << QStringLiteral("%1/%2 %3|%4").arg(probed).arg(total).arg(page.captions[1], page.captions[2]);
    });
    // start returns while the probes are still blocked, so slot 1 is empty and a second start is
    // refused.
    ASSERT_TRUE(job.start(list));
    EXPECT_TRUE(job.running());
    EXPECT_TRUE(page.captions[1].isEmpty());
    EXPECT_FALSE(job.start(list)); // a second Copy meanwhile: the walk under way goes on
    probe.open.set_value();
    ASSERT_TRUE(done.wait(20000));
    // Each report comes after its slot is filled: one.mp3 is in place at 1/2, and both files are
    // in place at 2/2.
    EXPECT_EQ(seen, (QStringList{"1/2 one.mp3|", "2/2 one.mp3|two.mp3"}));
    // The walk handled every entry, so finished carries false.
    EXPECT_FALSE(done.first().first().toBool());
    EXPECT_FALSE(job.running());
    EXPECT_EQ(page.totals, 1);
}

// The walk writes into the page it began on: another page shown meanwhile ends it, and what it
// did not reach stays selected for the next Copy.
TEST(AddSelected, AnotherPageShownDuringTheWalkEndsIt)
{
    Pgglobal g;
    FakePage page;
    FakeList list;
    FakeProbe probe;
    chtest::RecordingMessages messages;
    list.add("one.mp3");
    list.add("two.mp3");
    list.add("three.mp3");
    CopyJob job(g, g, page, probe, messages);
    QSignalSpy done(&job, &CopyJob::finished);
    QObject::connect(&job, &CopyJob::progress, [&](int probed, int) {
        // The page shown changes after the first answer. The walk ends with slot 2 empty, entries
        // 1 and 2 still selected, and cart_sel on slot 2, the slot after the one filled.
        if (probed == 1)
            page.shown = 2;
    });
    ASSERT_TRUE(job.start(list));
    ASSERT_TRUE(done.wait(20000));
    EXPECT_TRUE(done.first().first().toBool());
    EXPECT_EQ(page.captions[1], "one.mp3");
    EXPECT_TRUE(page.captions[2].isEmpty());
    EXPECT_EQ(list.selected, (QList<int>{1, 2}));
    EXPECT_EQ(g.cart_sel, 2);
}
