// Drops onto carts and jingles: the two slot planners, what each source writes, the refusals,
// desktop drops, and the re-cue of a loaded cart on the real engine with its manual clock.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include "mainwindow/CartDrops.h"
#include "mainwindow/CopyToCarts.h"
#include "mainwindow/MainChannels.h"
#include "pages/JinglePage.h"
#include "pages/PageController.h"
#include "pages/PageFile.h"
#include "pages/PageView.h"
#include "platform/AtomicFile.h"
#include "platform/FileNames.h"
#include "support/ChannelWidgetsRig.h"

using namespace chtest;
using namespace mainwindow;
using platform::InWindowDrag;

namespace
{

// Probe results by path; a path it does not know fails to open (code 2).
struct TableProbe : CartProbe {
    QMap<QString, Audio> audios;
    QMap<QString, qint64> videos;
    QStringList asked;
    std::optional<qint64> videoDuration(const QString &path) override
    {
        asked << path;
        if (!videos.contains(path))
            return std::nullopt;
        return videos.value(path);
    }
    Audio audio(const QString &folder, const QString &name) override
    {
        asked << folder + name;
        Audio failed;
        failed.error = 2;
        return audios.value(folder + name, failed);
    }
    void ok(const QString &path, qint64 ms, const QString &title = {}, const QString &artist = {})
    {
        Audio a;
        a.ok = true;
        a.durationMs = ms;
        a.title = title;
        a.artist = artist;
        audios.insert(path, a);
    }
};

struct FakeJingles : JingleSlotsView {
    QString captions[19];
    QString caption(int n) const override { return captions[n]; }
    void setCaption(int n, const QString &t) override { captions[n] = t; }
    void setFaceColour(int, TColor) override {}
    TColor faceColour(int) const override { return kJingleColour; }
    void setPageHint(const QString &) override {}
};

// The page and the channels on real widgets, the jingle page on a fake, the probe a table.
struct DropRig : ChannelWidgetsRig {
    FakeJingles jingleButtons;
    QString dirJingles;
    std::unique_ptr<JinglePage> jingles;
    TableProbe probe;
    QStringList deselected;
    std::unique_ptr<CartDrops> drops;

    DropRig()
    {
        makeChannels();
        jingles = std::make_unique<JinglePage>(g, g, dirJingles, jingleButtons, messages, files,
                                               JinglePage::Services{});
        CartDrops::Services s;
        s.deselectListEntry = [this](const QString &path) { deselected << path; };
        drops = std::make_unique<CartDrops>(g, g, *pages, *view, mc->engine(), mc->transport(), probe,
                                            messages, s);
        drops->setJingles(jingles.get(), &jingleButtons);
    }
    PageTable &t() { return pages->currentTable(); }
    // Cart n: a real sine file of ms milliseconds, as a loaded page holds it.
    void cart(int n, int ms, const QString &caption = {})
    {
        const QString name = QStringLiteral("c%1.wav").arg(n);
        writeSine(dir.file(name), ms);
        t().setCell(n, PageTable::ColNumber, QString::number(n));
        t().setCell(n, PageTable::ColKind, "M");
        t().setCell(n, PageTable::ColFile, name);
        t().setCell(n, PageTable::ColFolder, dir.slashed());
        t().setCell(n, PageTable::ColTitle, "title" + QString::number(n));
        t().setCell(n, PageTable::ColArtist, "artist" + QString::number(n));
        t().setCell(n, PageTable::ColLength, formatLengthCell(ms));
        t().setCell(n, PageTable::ColTime, DurtoStr(ms));
        pages->setLabel(n, caption.isEmpty() ? name : caption);
        view->setDuracao(n, DurtoStr(ms));
    }
    // Cue cart n on channel k, as a click in NEXT mode would.
    void cue(int k, int n)
    {
        ASSERT_TRUE(mc->engine().cueCart(k, n)) << messages.texts().join('\n').toStdString();
        ASSERT_EQ(view->ncartColor(n), platform::clYellow);
    }
    static InWindowDrag entry(const QString &folder, const QString &name, bool folderEntry = false)
    {
        InWindowDrag d;
        d.kind = InWindowDrag::ListEntry;
        d.folder = folder;
        d.name = name;
        d.folderEntry = folderEntry;
        return d;
    }
    static InWindowDrag of(InWindowDrag::Kind kind, int index)
    {
        InWindowDrag d;
        d.kind = kind;
        d.index = index;
        return d;
    }
    // Row n as text; the slot colour (column 5, set per slot by the page) shows as "*" unless asked.
    QStringList row(int n, bool colour = false) const
    {
        QStringList r;
        for (int c = 0; c < PageTable::kColumns; ++c)
            r << (c == PageTable::ColColour && !colour ? QStringLiteral("*")
                                                       : pages->currentTable().cell(n, c));
        return r;
    }
};

QList<DroppedFile> dropped(const QStringList &paths)
{
    QList<DroppedFile> out;
    for (const QString &p : paths)
        out.append({p, p.endsWith('/')});
    return out;
}

} // namespace

TEST(CartDropPlanner, SlotsForDesktopFiles)
{
    struct Case {
        const char *what;
        QStringList paths;
        int target;
        QList<int> playing;
        QList<QPair<int, FileKind>> expected;
    };
    const QList<Case> cases = {
        {"three files on 23: the third finds no slot",
         {"/m/a.mp3", "/m/b.wav", "/m/c.mp3"},
         23,
         {},
         {{23, FileKind::Audio}, {24, FileKind::Audio}}},
        {"a text file takes its slot",
         {"/m/a.mp3", "/m/n.TXT", "/m/b.mp3"},
         5,
         {},
         {{5, FileKind::Audio}, {6, FileKind::Text}, {7, FileKind::Audio}}},
        {"a page file in any case ends the drop",
         {"/m/a.mp3", "/m/p.ROT", "/m/b.mp3"},
         1,
         {},
         {{1, FileKind::Audio}, {2, FileKind::PageFile}}},
        {"a folder takes no slot", {"/m/sub/", "/m/a.mp3"}, 4, {}, {{4, FileKind::Audio}}},
        {"a playing slot is passed over",
         {"/m/a.mp3", "/m/b.mp3"},
         9,
         {10},
         {{9, FileKind::Audio}, {11, FileKind::Audio}}},
        {"videos, pictures, a name without extension",
         {"/m/v.MP4", "/m/p.png", "/m/noext"},
         1,
         {},
         {{1, FileKind::Video}, {2, FileKind::Picture}, {3, FileKind::Picture}}},
        {"playing up to the end: nothing", {"/m/a.mp3"}, 23, {23, 24}, {}},
    };
    for (const Case &c : cases) {
        const QList<CartDropStep> steps =
            planCartDrop(dropped(c.paths), c.target, [&](int s) { return c.playing.contains(s); });
        QList<QPair<int, FileKind>> got;
        for (const CartDropStep &s : steps)
            got.append({s.slot, s.kind});
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

TEST(CartDropPlanner, JinglesForDesktopFiles)
{
    struct Case {
        const char *what;
        QStringList paths;
        int target;
        QList<int> full;
        QStringList failing;
        QList<QPair<int, QString>> expected; // every place call: jingle, file
    };
    const QList<Case> cases = {
        {"from 16 with 17 and 18 taken: one file, then the end",
         {"/m/a.mp3", "/m/b.mp3"},
         16,
         {17, 18},
         {},
         {{16, "/m/a.mp3"}}},
        {"taken jingles are jumped",
         {"/m/a.mp3", "/m/b.mp3"},
         3,
         {4, 5},
         {},
         {{3, "/m/a.mp3"}, {6, "/m/b.mp3"}}},
        {"a failed file leaves the jingle to the next",
         {"/m/bad.mp3", "/m/b.mp3"},
         7,
         {},
         {"/m/bad.mp3"},
         {{7, "/m/bad.mp3"}, {7, "/m/b.mp3"}}},
        {"page files, videos, pictures, text and folders are passed over",
         {"/m/p.rot", "/m/v.avi", "/m/i.jpg", "/m/t.txt", "/m/d/", "/m/a.mp3"},
         2,
         {},
         {},
         {{2, "/m/a.mp3"}}},
        {"ends after 18", {"/m/a.mp3", "/m/b.mp3"}, 18, {}, {}, {{18, "/m/a.mp3"}}},
        {"a taken target takes nothing", {"/m/a.mp3"}, 9, {9}, {}, {}},
    };
    for (const Case &c : cases) {
        QList<int> full = c.full;
        QList<QPair<int, QString>> got;
        planJingleDrop(
            dropped(c.paths), c.target, [&](int p) { return full.contains(p); },
            [&](int pos, const DroppedFile &f) {
                got.append({pos, f.path});
                if (c.failing.contains(f.path))
                    return false;
                full.append(pos);
                return true;
            });
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

TEST(CartDrops, WhatEachSourceWrites)
{
    DropRig r;
    r.g.cfg_use_tag = true;
    // A list entry: the probe's length and tags, the caption from the tags, line breaks made blanks.
    r.probe.ok("/m/song.mp3", 62500, "Song\r\nLive", "Band");
    r.drops->bt_cart1DragDrop(2, DropRig::entry("/m/", "song.mp3"));
    EXPECT_EQ(r.row(2),
              QStringList({"2", "M", "song.mp3", "01:02", "Song  Live", "*", "Band", "62500.0", "/m/"}));
    EXPECT_EQ(r.view->caption(2), "Song\r\nLive-Band");
    EXPECT_EQ(r.view->duracao(2), "01:02");
    EXPECT_EQ(r.deselected, QStringList{"/m/song.mp3"});
    // A video: its length from the media probe; a picture and a name without extension: no length.
    r.probe.videos.insert("/m/clip&1.mp4", 3723000);
    r.drops->bt_cart1DragDrop(3, DropRig::entry("/m/", "clip&1.mp4"));
    EXPECT_EQ(r.view->caption(3), "clip&&1.mp4");
    EXPECT_EQ(r.drops->videoduration(), 3723000);
    EXPECT_EQ(r.row(3), QStringList({"3", "M", "clip&1.mp4", "62:03", "", "*", "", "3723000.0", "/m/"}));
    r.drops->bt_cart1DragDrop(4, DropRig::entry("/m/", "README"));
    EXPECT_EQ(r.row(4), QStringList({"4", "M", "README", "00:00", "", "*", "", ".0", "/m/"}));
    EXPECT_FALSE(r.probe.asked.contains("/m/README"));

    // A cart moved: the target keeps its colour; the source keeps title, colour and artist.
    r.cart(6, 2000);
    r.t().setCell(6, PageTable::ColColour, "255");
    r.t().setCell(10, PageTable::ColColour, "65280");
    r.drops->bt_cart1DragDrop(10, DropRig::of(InWindowDrag::Cart, 6));
    EXPECT_EQ(r.row(10, true), QStringList({"10", "M", "c6.wav", "00:02", "title6", "65280", "artist6",
                                            "2000.0", r.dir.slashed()}));
    EXPECT_EQ(r.view->caption(10), "c6.wav");
    EXPECT_EQ(r.view->duracao(10), "00:02");
    EXPECT_EQ(r.row(6, true), QStringList({"", "", "", "", "title6", "255", "artist6", "0", ""}));
    EXPECT_EQ(r.view->caption(6), "");
    EXPECT_EQ(r.view->duracao(6), "00:00");

    // The clock makes a time cart; moved, it stays one.
    r.drops->bt_cart1DragDrop(12, DropRig::of(InWindowDrag::Clock, 0));
    EXPECT_EQ(r.row(12),
              QStringList({"12", "H", "=== TIME ===", "0:03", "=== TIME ===", "*", "", "3000", ""}));
    EXPECT_EQ(r.view->caption(12), "=== TIME ===");
    EXPECT_EQ(r.view->duracao(12), "0:03");
    r.drops->bt_cart1DragDrop(13, DropRig::of(InWindowDrag::Cart, 12));
    EXPECT_EQ(r.row(13)[PageTable::ColKind], "H");
    EXPECT_EQ(r.view->caption(13), "=== TIME ===");

    // A jingle: its cells, the caption from its eighth character on.
    r.probe.ok("/j/intro.mp3", 8000);
    r.drops->AGB1DragDrop(5, DropRig::entry("/j/", "intro.mp3"));
    ASSERT_EQ(r.jingleButtons.captions[5], "[00:08] intro");
    r.jingleButtons.captions[5] = "[00:08] Intro";
    r.drops->bt_cart1DragDrop(14, DropRig::of(InWindowDrag::Jingle, 5));
    EXPECT_EQ(r.view->caption(14), " Intro");
    EXPECT_EQ(r.row(14), QStringList({"14", "M", "intro.mp3", "00:08", "", "*", "", "8000.0", "/j/"}));

    // The selection moves to the first empty slot; the page total counts every cart.
    EXPECT_EQ(r.g.cart_sel, 1);
    EXPECT_EQ(r.view->ncartColor(1), platform::clLime);
    EXPECT_EQ(r.view->total(), pages::ms_to_hhmmss(62500 + 3723000 + 2000 + 8000));
}

TEST(CartDrops, RefusalsAndSourcesThatGiveNothing)
{
    DropRig r;
    r.cart(1, 1000);
    r.cart(2, 1500);
    const QStringList one = r.row(1);
    // Onto itself: nothing, not even the selection.
    r.g.cart_sel = 9;
    r.view->setNcartColor(9, platform::clLime);
    r.drops->bt_cart1DragDrop(1, DropRig::of(InWindowDrag::Cart, 1));
    EXPECT_EQ(r.row(1), one);
    EXPECT_EQ(r.g.cart_sel, 9);
    EXPECT_TRUE(r.messages.texts().isEmpty());

    // An empty cart or an empty jingle onto a filled cart wipes nothing.
    r.drops->bt_cart1DragDrop(1, DropRig::of(InWindowDrag::Cart, 20));
    r.drops->bt_cart1DragDrop(1, DropRig::of(InWindowDrag::Jingle, 4));
    EXPECT_EQ(r.row(1), one);
    EXPECT_EQ(r.view->caption(1), "c1.wav");
    // A folder from the list is no picture.
    r.drops->bt_cart1DragDrop(1, DropRig::entry("/m/", "sub", true));
    EXPECT_EQ(r.row(1), one);
    EXPECT_TRUE(r.messages.texts().isEmpty());

    // A playing target or source: msg07; a cued source: msg13; nothing moves.
    const QString msg07 = "Este cartucho está tocando. Aguarde-o parar.";
    const QString msg13 = "Este cartucho está carregado como próximo. Descarregue-o antes.";
    r.mc->engine().bt_cart1Click(1);
    ASSERT_EQ(r.mc->engine().mark(1, 1), playout::CartMark::Playing);
    r.drops->bt_cart1DragDrop(1, DropRig::of(InWindowDrag::Clock, 0));
    r.drops->bt_cart1DragDrop(5, DropRig::of(InWindowDrag::Cart, 1));
    r.mc->engine().stopNow(1);
    r.cue(2, 1);
    r.drops->bt_cart1DragDrop(5, DropRig::of(InWindowDrag::Cart, 1));
    EXPECT_EQ(r.messages.texts(), QStringList({msg07, msg07, msg13}));
    EXPECT_EQ(r.row(1), one);
    EXPECT_EQ(r.view->caption(5), "");
    // The clock onto a loaded cart: nothing.
    r.drops->bt_cart1DragDrop(1, DropRig::of(InWindowDrag::Clock, 0));
    EXPECT_EQ(r.row(1), one);

    // Probes that fail: the coded messages, the slot and the selection as they were.
    r.messages.shown.clear();
    r.drops->bt_cart1DragDrop(7, DropRig::entry("/m/", "broken.mp4"));
    r.drops->bt_cart1DragDrop(7, DropRig::entry("/m/", "broken.mp3"));
    EXPECT_EQ(r.messages.texts(), QStringList({"E4330- invalid format file: /m/broken.mp4",
                                               "E3241[2] File not found- invalid file: /m/broken.mp3"}));
    EXPECT_EQ(r.view->caption(7), "");
    EXPECT_EQ(r.g.cart_sel, 9);

    // Something that is none of ours: msg08, then the selection step.
    r.messages.shown.clear();
    r.drops->bt_cart1DragDropOther(7);
    EXPECT_EQ(r.messages.texts(), QStringList{"Origem inválida"});
    EXPECT_EQ(r.g.cart_sel, 3);
    EXPECT_EQ(r.view->ncartColor(9), platform::clBtnFace);
}

TEST(CartDrops, DesktopFilesFillSlotsFromTheTarget)
{
    DropRig r;
    r.probe.ok("/m/a.mp3", 1000, "T", "A");
    r.probe.ok("/m/b&c.wav", 2000);
    r.probe.ok("/m/c.mp3", 3000);
    r.cart(1, 1000);
    r.drops->dropFilesOnCart(23, dropped({"/m/a.mp3", "/m/b&c.wav", "/m/c.mp3"}));
    EXPECT_EQ(r.view->caption(23), "a"); // file name without extension, tags or not
    EXPECT_EQ(r.row(23), QStringList({"23", "M", "a.mp3", "00:01", "T", "*", "A", "1000.0", "/m/"}));
    EXPECT_EQ(r.view->caption(24), "b&&c");
    EXPECT_FALSE(r.probe.asked.contains("/m/c.mp3"));
    EXPECT_EQ(r.g.cart_sel, 2);
    EXPECT_EQ(r.view->ncartColor(2), platform::clLime);
    EXPECT_EQ(r.view->total(), pages::ms_to_hhmmss(4000));

    // A failed sound file keeps its slot (and its panel) and the next file goes one further; a
    // folder takes no slot; a playing slot is passed over.
    r.view->setNcartColor(4, platform::clYellow); // loaded by no channel: it just shows
    r.cart(6, 5000);
    r.mc->engine().bt_cart1Click(6);
    const QStringList six = r.row(6);
    r.drops->dropFilesOnCart(4, dropped({"/m/bad.mp3", "/m/sub/", "/m/a.mp3", "/m/c.mp3"}));
    EXPECT_EQ(r.messages.texts(), QStringList{"3 File not found- invalid file: /m/bad.mp3"});
    EXPECT_EQ(r.view->caption(4), "");
    EXPECT_EQ(r.view->ncartColor(4), platform::clYellow);
    EXPECT_EQ(r.view->caption(5), "a");
    EXPECT_EQ(r.view->caption(6), "c6.wav");
    EXPECT_EQ(r.row(6), six);
    EXPECT_EQ(r.view->ncartColor(6), platform::clRed);
    r.mc->engine().stopNow(r.mc->engine().state(1).cart == 6 ? 1 : 2);
    EXPECT_EQ(r.view->caption(7), "c");

    // A video that cannot be opened ends the drop: no total, no selection step.
    r.messages.shown.clear();
    r.pages->atualiza_total();
    const QString total = r.view->total();
    r.view->setTotal("untouched");
    r.drops->dropFilesOnCart(10, dropped({"/m/a.mp3", "/m/bad.avi", "/m/c.mp3"}));
    EXPECT_EQ(r.messages.texts(), QStringList{"2- invalid format file: /m/bad.avi"});
    EXPECT_EQ(r.drops->videoduration(), 0);
    EXPECT_EQ(r.view->caption(10), "a");
    EXPECT_EQ(r.view->caption(11), "");
    EXPECT_EQ(r.view->caption(12), "");
    EXPECT_EQ(r.view->total(), "untouched");
    EXPECT_EQ(r.g.cart_sel, 2);

    // A page file opens as the page and ends the drop.
    PageTable page;
    page.setCell(3, PageTable::ColNumber, "3");
    page.setCell(3, PageTable::ColKind, "M");
    page.setCell(3, PageTable::ColFile, "x.mp3");
    page.setCell(3, PageTable::ColFolder, "/m/");
    page.setCell(3, PageTable::ColTime, "00:05");
    page.setCell(3, PageTable::ColLength, "5000.0");
    const QString rot = r.dir.file("p.ROT");
    ASSERT_TRUE(platform::writeFileAtomic(rot, writePageFile(page)));
    r.messages.answer = platform::MsgResult::No; // the drops above are not kept
    r.drops->dropFilesOnCart(20, dropped({rot, "/m/a.mp3"}));
    EXPECT_EQ(r.t().cell(3, PageTable::ColFile), "x.mp3");
    EXPECT_EQ(r.view->caption(20), "");
    EXPECT_EQ(r.view->caption(21), "");
    EXPECT_EQ(r.pages->nome_selecao(1), rot);
}

TEST(CartDrops, DropsOntoJingles)
{
    DropRig r;
    r.probe.ok("/m/a.mp3", 4000, "Title", "Artist");
    r.probe.ok("/m/b.mp3", 5000);
    r.jingleButtons.captions[17] = "[00:01] x";
    r.jingleButtons.captions[18] = "[00:01] y";
    r.drops->dropFilesOnJingle(15, dropped({"/m/bad.mp3", "/m/v.mp4", "/m/a.mp3", "/m/b.mp3", "/m/a.mp3"}));
    EXPECT_EQ(r.messages.texts(), QStringList{"E4273 File not found- invalid file: /m/bad.mp3"});
    EXPECT_EQ(r.jingleButtons.captions[15], "[00:04] a");
    EXPECT_EQ(r.jingleButtons.captions[16], "[00:05] b");
    EXPECT_EQ(r.jingles->table().cell(15, PageTable::ColTitle), "Title");
    EXPECT_EQ(r.probe.asked.count("/m/a.mp3"), 1); // no jingle was left for the last file

    // Inside the window: the playing jingle refuses; the clock is no source for a jingle.
    r.messages.shown.clear();
    r.g.jingle_ativo = 15;
    r.drops->AGB1DragDrop(15, DropRig::of(InWindowDrag::Cart, 1));
    r.drops->AGB1DragDrop(2, DropRig::of(InWindowDrag::Jingle, 15));
    r.drops->AGB1DragDrop(2, DropRig::of(InWindowDrag::Clock, 0));
    r.drops->AGB1DragDrop(2, DropRig::entry("/m/", "gone.mp3"));
    EXPECT_EQ(r.messages.texts(),
              QStringList({"Este cartucho está tocando. Aguarde-o parar.",
                           "Este cartucho está tocando. Aguarde-o parar.", "Origem inválida",
                           "E4944[2] File not found- invalid file: /m/gone.mp3"}));
    r.g.jingle_ativo = 0;
    r.drops->AGB1DragDrop(2, DropRig::of(InWindowDrag::Jingle, 16));
    EXPECT_EQ(r.jingleButtons.captions[2], "[00:05] b");
    EXPECT_EQ(r.jingleButtons.captions[16], "");
    // A cart onto a jingle: its cells, no probe.
    r.cart(3, 2000, "Three");
    r.drops->AGB1DragDrop(4, DropRig::of(InWindowDrag::Cart, 3));
    EXPECT_EQ(r.jingleButtons.captions[4], "[00:02] Three");
    EXPECT_EQ(r.jingles->table().cell(4, PageTable::ColFile), "c3.wav");
}

// A drop on a loaded cart cues the new file on the channel that held the slot; a cart on the
// other channel with the same title stays where it is.
TEST(CartDrops, LoadedCartIsCuedAgainByCartAndPage)
{
    DropRig r;
    r.cart(5, 3000, "Same");
    r.cart(7, 4000, "Same");
    r.cue(1, 5);
    r.cue(2, 7);
    const HSTREAM other = r.g.stream2;
    const QString fresh = r.dir.file("fresh.wav");
    writeSine(fresh, 6000);
    r.probe.ok(fresh, 6000);
    r.drops->bt_cart1DragDrop(5, DropRig::entry(r.dir.slashed(), "fresh.wav"));
    EXPECT_TRUE(r.messages.texts().isEmpty()) << r.messages.texts().join('\n').toStdString();
    EXPECT_EQ(r.mc->engine().state(1).cart, 5);
    EXPECT_EQ(r.view->ncartColor(5), platform::clYellow);
    EXPECT_EQ(r.mc->strip(1).lblfile->text(), "fresh.wav");
    EXPECT_EQ(r.g.dur1, 6000);
    EXPECT_EQ(r.g.stream2, other);
    EXPECT_EQ(r.mc->engine().state(2).cart, 7);
    EXPECT_EQ(r.mc->strip(2).lblfile->text(), "Same");

    // The new cart plays from the channel it was cued on.
    r.mc->transport().bt_playClick(1);
    r.audio.advance(500);
    EXPECT_TRUE(r.mc->engine().isPlaying(1));
    EXPECT_EQ(r.view->ncartColor(5), platform::clRed);

    // A cart moved onto the loaded cart 7 replaces it on channel 2; a video onto a loaded slot is
    // not cued, but the channel lets the old cart go.
    r.cart(9, 2500, "Nine");
    r.drops->bt_cart1DragDrop(7, DropRig::of(InWindowDrag::Cart, 9));
    EXPECT_EQ(r.mc->strip(2).lblfile->text(), "Nine");
    EXPECT_EQ(r.g.dur2, 2500);
    r.probe.videos.insert("/v/clip.mp4", 9000);
    r.drops->bt_cart1DragDrop(7, DropRig::entry("/v/", "clip.mp4"));
    EXPECT_EQ(r.mc->engine().state(2).cart, 0);
    EXPECT_EQ(r.g.stream2, 0u);
    EXPECT_EQ(r.view->ncartColor(7), platform::clBtnFace);
}

// An empty cart or jingle dropped on a loaded cart leaves it loaded; files from the desktop on a
// loaded slot cue the new file there, as drops from inside the window do; a long path is taken
// whole.
TEST(CartDrops, LoadedTargetsFromEmptySourcesAndFromTheDesktop)
{
    DropRig r;
    r.cart(4, 3000, "Four");
    r.cue(1, 4);
    const HSTREAM held = r.g.stream1;
    r.drops->bt_cart1DragDrop(4, DropRig::of(InWindowDrag::Cart, 11));
    r.drops->bt_cart1DragDrop(4, DropRig::of(InWindowDrag::Jingle, 3));
    EXPECT_EQ(r.g.stream1, held);
    EXPECT_EQ(r.mc->engine().state(1).cart, 4);
    EXPECT_EQ(r.view->ncartColor(4), platform::clYellow);
    EXPECT_EQ(r.view->caption(4), "Four");

    const QString deep = r.dir.path() + "/" + QString(120, 'd') + "/" + QString(120, 'e');
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString fresh = deep + "/" + QString(40, 'f') + ".wav";
    ASSERT_GT(fresh.size(), 254);
    writeSine(fresh, 7000);
    r.probe.ok(fresh, 7000);
    r.drops->dropFilesOnCart(4, dropped({fresh}));
    EXPECT_TRUE(r.messages.texts().isEmpty()) << r.messages.texts().join('\n').toStdString();
    EXPECT_EQ(pages::cartPath(r.t(), 4), fresh);
    EXPECT_EQ(r.mc->engine().state(1).cart, 4);
    EXPECT_NE(r.g.stream1, held);
    EXPECT_EQ(r.g.dur1, 7000);
    EXPECT_EQ(r.mc->strip(1).lblfile->text(), QString(40, 'f'));
    EXPECT_EQ(r.view->ncartColor(4), platform::clYellow);
}

// A name that is no UTF-8 text (an old copy's Latin-1 "café") reaches a cart from the desktop and
// from the list, and a jingle, through the program's own probe; the cart is heard.
TEST(CartDrops, AFileWhoseNameIsNotUtf8GoesOnCartsAndJinglesAndIsHeard)
{
    DropRig r;
    FileProbe probe;
    CartDrops drops(r.g, r.g, *r.pages, *r.view, r.mc->engine(), r.mc->transport(), probe, r.messages, {});
    drops.setJingles(r.jingles.get(), &r.jingleButtons);
    writeSine(r.dir.file("plain.wav"), 1000);
    const QByteArray raw = QFile::encodeName(r.dir.slashed()) + "caf\xE9.wav";
    const zvtest::RemovedAtEnd cleanup{{raw}}; // the temporary folder's own removal cannot reach it
    ASSERT_EQ(::rename(QFile::encodeName(r.dir.file("plain.wav")).constData(), raw.constData()), 0);
    const QString path = platform::decodePath(raw);
    const QString name = path.mid(r.dir.slashed().size());

    drops.dropFilesOnCart(1, dropped({path}));
    drops.bt_cart1DragDrop(2, DropRig::entry(r.dir.slashed(), name));
    drops.dropFilesOnJingle(1, dropped({path}));
    EXPECT_TRUE(r.messages.texts().isEmpty()) << r.messages.texts().join('\n').toStdString();
    for (int n : {1, 2}) {
        EXPECT_EQ(r.t().cell(n, PageTable::ColFile), name);
        EXPECT_EQ(r.t().cell(n, PageTable::ColLength), "1000.0");
    }
    EXPECT_EQ(r.jingles->path(1), path);
    r.pages->muda_pagina(1);
    EXPECT_FALSE(r.view->caption(1).startsWith("<NOK>")) << r.view->caption(1).toStdString();

    r.audio.capture(1, true);
    r.cue(1, 1);
    r.mc->transport().bt_playClick(1);
    r.audio.advance(500);
    EXPECT_GT(peak(r.audio.takeCaptured(1)), 0.45f);
}
