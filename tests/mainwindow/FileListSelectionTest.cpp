// The Copy action's walk (bt_copyClick, AddSelected) over the browser list's real selection.
#include "browser/FileListSelection.h"

#include "CopyRun.h"
#include "browser/FileBrowser.h"
#include "browser/FileListView.h"
#include "mainwindow/AddSelected.h"
#include "pages/PageTable.h"
#include "support/RecordingMessages.h"
#include "support/testsupport.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace
{

class Page : public mainwindow::AddTarget
{
public:
    pages::PageTable table;
    QString captions[25];
    platform::TColor panels[25];
    Page()
    {
        for (auto &p : panels)
            p = platform::clBtnFace;
    }
    pages::PageTable &visibleTable() override { return table; }
    int visiblePage() const override { return 1; }
    QString caption(int n) const override { return captions[n]; }
    void setCaption(int n, const QString &c) override { captions[n] = c; }
    void setDurationLabel(int, const QString &) override {}
    platform::TColor panelColour(int n) const override { return panels[n]; }
    void setPanelColour(int n, platform::TColor c) override { panels[n] = c; }
    void openPageFile(const QString &) override {}
    void atualiza_total() override {}
};

// Lengths as the channel engine's probe would give them.
class Probe : public mainwindow::CartProbe
{
public:
    std::optional<qint64> videoDuration(const QString &) override { return 1000; }
    Audio audio(const QString &, const QString &name) override
    {
        Audio a;
        a.ok = true;
        a.durationMs = 2000 + name.size();
        return a;
    }
};

} // namespace

TEST(FileListSelection, CopyFillsCartsInListOrderAndDeselectsWhatItTook)
{
    zvtest::TempDir dir;
    for (const char *n : {"a.mp3", "b.wav", "c.flac", "folder/x.mp3"})
        zvtest::writeFile(dir.file(QString::fromLatin1(n)), "x");
    Pgglobal g;
    media::MediaProbe probe(1);
    browser::FileBrowser fb(g, g, probe, {});
    browser::FileListView view(fb);
    QSignalSpy done(&fb, &browser::FileBrowser::refreshFinished);
    fb.changedir(dir.path());
    ASSERT_TRUE(done.wait(10000)); // .., folder, a.mp3, b.wav, c.flac

    // Slots 1 to 22 are taken: two files fit, the third stays selected.
    Page page;
    for (int n = 1; n <= 22; ++n)
        page.captions[n] = QStringLiteral("taken");
    g.cart_sel = 1;
    for (int row : {4, 1, 2, 3}) // c.flac, folder, a.mp3, b.wav, selected in another order
        view.selectionModel()->select(fb.model().index(row, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);

    browser::FileListSelection selection(view);
    zvtest::RecordingMessages messages;
    Probe cartProbe;
    const bool stillSelected = zvtest::copyAndWait(g, g, page, selection, cartProbe, messages);

    EXPECT_EQ(page.captions[23], "a.mp3");
    EXPECT_EQ(page.captions[24], "b.wav");
    EXPECT_EQ(page.table.cell(23, pages::PageTable::ColFolder), dir.slashed());
    EXPECT_TRUE(messages.texts().isEmpty());
    // The folder and the two files added were deselected; c.flac waits for a free slot.
    EXPECT_TRUE(stillSelected);
    const QList<browser::TFileListData> left = view.selectedEntries();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.first().nome_sempath, "c.flac");
}
