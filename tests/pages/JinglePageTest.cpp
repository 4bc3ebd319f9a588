// The jingle page: captions, the page file's round trip, New, Open and Save as.
#include <QFile>
#include <gtest/gtest.h>

#include "pages/JinglePage.h"
#include "pages/PageFile.h"
#include "platform/FileChooser.h"
#include "support/RecordingMessages.h"
#include "support/testsupport.h"

using namespace pages;
using platform::TColor;

namespace
{

class FakeSlots : public JingleSlotsView
{
public:
    QString captions[19];
    TColor face[19] = {};
    QString hint = "untouched";
    QString caption(int n) const override { return captions[n]; }
    void setCaption(int n, const QString &t) override { captions[n] = t; }
    void setFaceColour(int n, TColor c) override { face[n] = c; }
    TColor faceColour(int n) const override { return face[n]; }
    void setPageHint(const QString &t) override { hint = t; }
};

// Answers the dialogs with the paths the test gives and notes where they started.
class Chooser : public platform::FileChooser
{
public:
    QString open, save, openedIn, savedIn, proposedName;
    QString openFile(const QString &, const QString &folder, const QString &) override
    {
        openedIn = folder;
        return open;
    }
    QString saveFile(const QString &, const QString &folder, const QString &name, const QString &,
                     const QString &) override
    {
        savedIn = folder;
        proposedName = name;
        return save;
    }
};

struct PageRig {
    zvtest::TempDir dir;
    Pgglobal g;
    QString dir_jingles = "/scripts/";
    FakeSlots v;
    zvtest::RecordingMessages messages;
    Chooser files;
    QStringList keys; // SaveDadosPage calls, "pagina=pasta"
    std::unique_ptr<JinglePage> page = make();

    std::unique_ptr<JinglePage> make()
    {
        JinglePage::Services s;
        s.saveDadosPage = [this](const QString &p, const QString &path) {
            keys << p + "=" + path;
            return true;
        };
        return std::make_unique<JinglePage>(g, g, dir_jingles, v, messages, files, s);
    }
    // Jingle n filled as a drop fills it, the file made when `exists`.
    void fill(int n, const QString &name, bool exists = true)
    {
        if (exists)
            zvtest::writeFile(dir.file(name), "RIFF");
        PageTable &t = page->table();
        t.setCell(n, PageTable::ColNumber, QString::number(n));
        t.setCell(n, PageTable::ColKind, "M");
        t.setCell(n, PageTable::ColFile, name);
        t.setCell(n, PageTable::ColTime, "00:05");
        t.setCell(n, PageTable::ColTitle, "Title");
        t.setCell(n, PageTable::ColArtist, "Artist");
        t.setCell(n, PageTable::ColLength, "5000.0");
        t.setCell(n, PageTable::ColFolder, dir.slashed());
        v.captions[n] = jingleCaption(true, "00:05", "Title", "Artist", name);
    }
};

} // namespace

TEST(JinglePage, CaptionFromTheFileOrTheTags)
{
    struct Case {
        bool useTag;
        const char *title, *artist, *file, *caption;
    };
    for (const Case &c : {
             Case{false, "Title", "Artist", "intro.mp3", "[00:05] intro"},
             Case{false, "", "", "station.flac", "[00:05] station."}, // four characters go, the dot stays
             Case{true, "Title", "Artist", "x.mp3", "[00:05] Title-Artist"},
             Case{true, "Title", "", "x.mp3", "[00:05] Title"},
             Case{true, "", "Artist", "bed.mp3", "[00:05] bed"},
             Case{false, "", "", "Rock & Roll.mp3", "[00:05] Rock && Roll"},
             Case{true, "A&B", "C&D", "x.mp3", "[00:05] A&&B-C&&D"},
             Case{false, "", "", "abc", "[00:05] "},
         })
        EXPECT_EQ(jingleCaption(c.useTag, "00:05", c.title, c.artist, c.file), c.caption) << c.file;
}

TEST(JinglePage, SaveAsAndLoadRoundTripAllEighteenWithFileNamesColoursAndMissingFiles)
{
    PageRig r;
    for (int n = 1; n <= kJingles; ++n)
        r.fill(n, QStringLiteral("jingle %1 & co.wav").arg(n), n != 7);
    r.page->setJingleColour(3, 0x123456);
    r.files.save = r.dir.file("morning.rot");
    r.page->bt_jinglesaveasClick();
    EXPECT_EQ(r.files.savedIn, "/scripts/"); // no page file yet: the scripts folder
    EXPECT_EQ(r.page->selecao_jingles(), r.dir.file("morning.rot"));
    EXPECT_EQ(r.dir_jingles, r.dir.slashed());
    EXPECT_EQ(r.keys, QStringList{"jingle=" + r.dir.file("morning.rot")});

    // Loaded into a fresh page: file names with their extensions, not the tag captions.
    PageRig l;
    l.g.jingle_ativo = 5;
    ASSERT_TRUE(l.page->Carrega_Jingles(r.dir.file("morning.rot")));
    EXPECT_EQ(l.g.jingle_ativo, 0);
    EXPECT_EQ(l.page->selecao_jingles(), r.dir.file("morning.rot"));
    EXPECT_EQ(l.v.hint, "morning.rot");
    EXPECT_EQ(l.dir_jingles, r.dir.slashed());
    EXPECT_EQ(l.v.captions[1], "[00:05] jingle 1 && co.wav");
    EXPECT_EQ(l.v.captions[18], "[00:05] jingle 18 && co.wav");
    EXPECT_EQ(l.v.captions[7], "<NOK> " + r.dir.slashed() + "jingle 7 && co.wav");
    EXPECT_EQ(l.v.face[3], 0x123456);
    EXPECT_EQ(l.v.face[4], kJingleColour);
    EXPECT_EQ(l.page->table().cell(18, PageTable::ColTitle), "Title");
    EXPECT_EQ(l.page->table().rowCount(), PageTable::kRows);
    EXPECT_EQ(l.page->table().cell(PageTable::kFooterRow, 2), " ");
    EXPECT_TRUE(l.messages.texts().isEmpty());
}

TEST(JinglePage, NewKeepsSlotColoursAndThePlayingJingleAndSaveAsProposesThePreviousFile)
{
    PageRig r;
    r.fill(1, "one.wav");
    r.fill(2, "two.wav");
    r.page->setJingleColour(1, 0x00AA00);
    r.page->setJingleColour(2, 0x0000AA);
    r.files.save = r.dir.file("a.rot");
    r.page->bt_jinglesaveasClick();
    r.g.jingle_ativo = 2;
    r.page->bt_jinglenewClick();
    EXPECT_EQ(r.v.captions[1], "");
    EXPECT_EQ(r.v.face[1], kJingleColour);
    EXPECT_EQ(r.page->table().cell(1, PageTable::ColFile), "");
    EXPECT_EQ(r.page->table().cell(1, PageTable::ColLength), "0");
    EXPECT_EQ(r.page->table().cell(1, PageTable::ColColour), QString::number(0x00AA00)); // the slot keeps it
    EXPECT_EQ(r.v.captions[2], "[00:05] Title-Artist"); // on the air: untouched
    EXPECT_EQ(r.v.face[2], 0x0000AA);
    EXPECT_EQ(r.v.hint, "");
    EXPECT_EQ(r.keys.last(), "jingle=");

    r.files.save = r.dir.file("b.rot");
    r.page->bt_jinglesaveasClick();
    EXPECT_EQ(r.files.savedIn, r.dir.slashed());
    EXPECT_EQ(r.files.proposedName, "a.rot");
    r.g.jingle_ativo = 0;
    PageRig l;
    ASSERT_TRUE(l.page->Carrega_Jingles(r.dir.file("b.rot")));
    EXPECT_EQ(l.v.face[1], 0x00AA00); // the colours written after New come back
    EXPECT_EQ(l.v.captions[1], "");
}

TEST(JinglePage, OpenLoadsTheChosenFileAndAFailedOrRefusedOpenChangesNothing)
{
    PageRig r;
    r.fill(1, "one.wav");
    r.files.save = r.dir.file("kept.rot");
    r.page->bt_jinglesaveasClick();
    const PageTable before = r.page->table();

    // While a jingle plays Open is refused.
    r.g.jingle_ativo = 1;
    r.files.open = r.dir.file("kept.rot");
    r.page->bt_jingleopenClick();
    EXPECT_EQ(r.messages.texts(), QStringList{"O cartucho nº  1 ainda está tocando. Aguarde-o parar."});
    EXPECT_TRUE(r.files.openedIn.isEmpty());
    r.g.jingle_ativo = 0;

    // A file that cannot be read or is no page table: reported, and page, name, hint and key stay.
    QByteArray noise(4096, 0);
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    zvtest::writeFile(r.dir.file("noise.rot"), noise);
    zvtest::writeFile(r.dir.file("five.rot"), "5,26\r\n2,1,x.wav\r\n");
    for (const QString &bad :
         {r.dir.file("missing.rot"), r.dir.path(), r.dir.file("noise.rot"), r.dir.file("five.rot")}) {
        r.messages.shown.clear();
        r.files.open = bad;
        r.page->bt_jingleopenClick();
        EXPECT_EQ(r.files.openedIn, r.dir.slashed());
        ASSERT_EQ(r.messages.texts().size(), 1) << bad.toStdString();
        EXPECT_TRUE(r.messages.texts()[0].contains(bad));
        EXPECT_EQ(r.page->table(), before);
        EXPECT_EQ(r.page->selecao_jingles(), r.dir.file("kept.rot"));
        EXPECT_EQ(r.v.captions[1], "[00:05] Title-Artist");
        EXPECT_EQ(r.v.hint, "kept.rot");
        EXPECT_EQ(r.keys.size(), 1);
    }

    // Another page: the old jingles go, the chosen file's come, the key names it.
    PageRig other;
    other.fill(2, "two.wav");
    other.files.save = r.dir.file("other.rot");
    other.page->bt_jinglesaveasClick();
    r.messages.shown.clear();
    r.files.open = r.dir.file("other.rot");
    r.page->bt_jingleopenClick();
    EXPECT_TRUE(r.messages.texts().isEmpty());
    EXPECT_EQ(r.v.captions[1], "");
    EXPECT_EQ(r.page->table().cell(1, PageTable::ColTitle), "");
    EXPECT_EQ(r.v.captions[2], "[00:05] two.wav");
    EXPECT_EQ(r.keys.last(), "jingle=" + r.dir.file("other.rot"));
}

TEST(JinglePage, AnOldLayoutPageIsConvertedAndSavedWithItsHeadersInWindows1252)
{
    PageRig r;
    zvtest::writeFile(r.dir.file("one.wav"), "RIFF");
    // The old layout: 12 columns, the file name in column 11.
    const QByteArray old = "12,26\r\n0,1,1\r\n3,1,00:07\r\n8,1," + r.dir.slashed().toUtf8() +
                           "\r\n11,1,one.wav\r\n0,2,2\r\n3,2,00:03\r\n";
    zvtest::writeFile(r.dir.file("old.rot"), old);
    ASSERT_TRUE(r.page->Carrega_Jingles(r.dir.file("old.rot")));
    const PageTable &t = r.page->table();
    EXPECT_EQ(t.colCount(), PageTable::kColumns);
    EXPECT_EQ(t.cell(1, PageTable::ColFile), "one.wav");
    EXPECT_EQ(t.cell(1, PageTable::ColKind), "M");
    EXPECT_EQ(t.cell(2, PageTable::ColKind), "");
    EXPECT_EQ(t.cell(0, 0), "  Nº");
    EXPECT_EQ(r.v.captions[1], "[00:07] one.wav");
    EXPECT_EQ(r.v.captions[2], "");

    r.files.save = r.dir.file("new.rot");
    r.page->bt_jinglesaveasClick();
    const QByteArray bytes = zvtest::readFile(r.dir.file("new.rot"));
    EXPECT_TRUE(bytes.startsWith("9,26\r\n"));
    EXPECT_TRUE(bytes.contains("0,0,  N\xBA\r\n"));
    EXPECT_TRUE(bytes.contains("7,0,Dura\xE7\xE3o(seg)\r\n"));
    EXPECT_TRUE(bytes.contains("8,0,Diret\xF3rio\r\n"));
}

TEST(JinglePage, FontSizesStayReadable)
{
    for (auto [asked, kept] : {std::pair{8, 8},
                               {kJingleFontMin - 2, kJingleFontMin},
                               {kJingleFontMax + 2, kJingleFontMax},
                               {-40, kJingleFontMin}})
        EXPECT_EQ(clampJingleFont(asked), kept) << asked;
}

TEST(JinglePage, DropsFillMoveAndCopyJinglesButAnEmptySourceChangesNothing)
{
    PageRig r;
    r.page->setJingleColour(1, 0x111111);
    r.page->setJingleColour(2, 0x222222);
    r.g.cfg_use_tag = true;
    r.page->fillFromFile(1, "Rock & Roll.mp3", "/music/", "Song", "Band", 183245);
    PageTable &t = r.page->table();
    EXPECT_EQ(r.v.captions[1], "[03:03] Song-Band");
    EXPECT_EQ(t.cell(1, PageTable::ColFile), "Rock & Roll.mp3");
    EXPECT_EQ(t.cell(1, PageTable::ColFolder), "/music/");
    EXPECT_EQ(t.cell(1, PageTable::ColLength), "183245.0");
    EXPECT_EQ(r.page->path(1), "/music/Rock & Roll.mp3");

    // A move takes the file, leaves the colours with their slots and empties the source.
    EXPECT_TRUE(r.page->moveJingle(1, 2));
    EXPECT_EQ(r.v.captions[2], "[03:03] Song-Band");
    EXPECT_EQ(t.cell(2, PageTable::ColNumber), "2");
    EXPECT_EQ(t.cell(2, PageTable::ColTitle), "Song");
    EXPECT_EQ(r.v.captions[1], "");
    EXPECT_EQ(t.cell(1, PageTable::ColFile), "");
    EXPECT_EQ(t.cell(1, PageTable::ColTitle), "");
    EXPECT_EQ(t.cell(1, PageTable::ColLength), "0");
    EXPECT_EQ(t.cell(1, PageTable::ColColour), QString::number(0x111111));
    EXPECT_EQ(t.cell(2, PageTable::ColColour), QString::number(0x222222));

    // The emptied jingle dragged back onto the filled one: nothing happens.
    const PageTable before = t;
    EXPECT_FALSE(r.page->moveJingle(1, 2));
    EXPECT_EQ(t, before);
    EXPECT_EQ(r.v.captions[2], "[03:03] Song-Band");

    // From a cart: its caption and duration label, its cells; empty carts, videos, pictures and
    // names without an extension give nothing.
    PageTable carts;
    const auto cart = [&](int c, const QString &file) {
        carts.setCell(c, PageTable::ColFile, file);
        carts.setCell(c, PageTable::ColFolder, "/carts/");
        carts.setCell(c, PageTable::ColTime, "00:30");
        carts.setCell(c, PageTable::ColLength, "30000.0");
    };
    cart(1, "spot.wav");
    cart(2, "clip.mp4");
    cart(3, "logo.png");
    cart(4, "noext");
    EXPECT_TRUE(r.page->copyFromCart(5, carts, 1, "Spot && Co", "00:30"));
    EXPECT_EQ(r.v.captions[5], "[00:30] Spot && Co");
    EXPECT_EQ(r.page->path(5), "/carts/spot.wav");
    EXPECT_EQ(t.cell(5, PageTable::ColKind), "M");
    for (int c : {2, 3, 4, 9}) {
        EXPECT_FALSE(r.page->copyFromCart(6, carts, c, "x", "00:30")) << c;
        EXPECT_EQ(t.cell(6, PageTable::ColFile), "") << c;
        EXPECT_EQ(r.v.captions[6], "") << c;
    }
}

// Drops and New are work the page file does not hold yet: New and Open ask before they replace
// it, Save writes it through Save as, and an unchanged page asks nothing.
TEST(JinglePage, UnsavedWorkIsNamedAndAskedForBeforeNewOrOpen)
{
    PageRig r;
    EXPECT_TRUE(r.page->unsavedJingles().isEmpty());
    r.page->bt_jinglenewClick(); // nothing to lose: no question
    EXPECT_TRUE(r.messages.shown.isEmpty());

    r.page->fillFromFile(4, "four.wav", r.dir.slashed(), "", "", 4000);
    r.page->setJingleColour(9, 0x00AA00);
    EXPECT_EQ(r.page->unsavedJingles(), (QList<int>{4, 9}));
    EXPECT_EQ(r.page->unsavedText(), "Jingle page: jingles 4 and 9");

    // Cancel keeps the page; Don't save goes on without writing.
    r.messages.answer = platform::MsgResult::Cancel;
    r.page->bt_jinglenewClick();
    ASSERT_EQ(r.messages.shown.size(), 1);
    EXPECT_EQ(r.messages.shown[0].buttons, platform::MsgButtons::SaveDiscardCancel);
    EXPECT_TRUE(r.messages.shown[0].text.contains("Jingle page: jingles 4 and 9"));
    EXPECT_EQ(r.page->table().cell(4, PageTable::ColFile), "four.wav");

    // Save: through Save as; the page then holds no unsaved work.
    r.messages.answer = platform::MsgResult::Yes;
    r.files.save = r.dir.file("set.rot");
    r.page->bt_jinglenewClick();
    EXPECT_TRUE(QFile::exists(r.dir.file("set.rot")));
    EXPECT_EQ(r.page->table().cell(4, PageTable::ColFile), "");
    // New emptied what the file holds: that is unsaved work too.
    EXPECT_EQ(r.page->unsavedText(), "Jingle page (set.rot): jingle 4");

    // Open with Don't save replaces the page and writes nothing.
    PageRig other;
    other.fill(2, "two.wav");
    other.files.save = r.dir.file("other.rot");
    other.page->bt_jinglesaveasClick();
    const QByteArray setBytes = zvtest::readFile(r.dir.file("set.rot"));
    r.messages.shown.clear();
    r.messages.answer = platform::MsgResult::No;
    r.files.open = r.dir.file("other.rot");
    r.page->bt_jingleopenClick();
    EXPECT_EQ(r.messages.shown.size(), 1);
    EXPECT_EQ(r.page->selecao_jingles(), r.dir.file("other.rot"));
    EXPECT_EQ(zvtest::readFile(r.dir.file("set.rot")), setBytes);
    EXPECT_TRUE(r.page->unsavedJingles().isEmpty());

    // A save that is cancelled keeps the page.
    r.page->clearJingle(2);
    r.messages.answer = platform::MsgResult::Yes;
    r.files.save.clear();
    r.page->bt_jinglenewClick();
    EXPECT_EQ(r.page->unsavedJingles(), QList<int>{2});
    EXPECT_EQ(r.page->selecao_jingles(), r.dir.file("other.rot"));
}

TEST(JinglePage, SaveAsOverAReadOnlyFileIsRefusedAndTheFileKept)
{
    PageRig r;
    r.fill(1, "one.wav");
    const QString target = r.dir.file("kept.rot");
    zvtest::writeFile(target, "old page");
    // Root may write anything (the tests run as root): the mode alone refuses.
    ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    r.files.save = target;
    r.page->bt_jinglesaveasClick();
    EXPECT_EQ(r.messages.texts(), QStringList{"Cannot save jingle page file \"" + target +
                                              "\": Existing file " + target + " is not writable"});
    EXPECT_EQ(zvtest::readFile(target), "old page");
    EXPECT_TRUE(r.page->selecao_jingles().isEmpty()); // the page did not take the name
    EXPECT_TRUE(r.keys.isEmpty());
}

// Save as onto the page's own file asks first when that file was cut short when it was loaded, or
// changed on disk since.
TEST(JinglePage, SaveOntoItsOwnFileAsksWhenItWasCutShortOrChangedOnDisk)
{
    PageRig r;
    r.fill(1, "a.wav");
    r.files.save = r.dir.file("j.rot");
    ASSERT_TRUE(r.page->save());
    ASSERT_TRUE(r.messages.shown.isEmpty());
    const QByteArray ours = zvtest::readFile(r.files.save);

    const QByteArray theirs = ours + "4,2,added elsewhere\r\n";
    zvtest::writeFile(r.files.save, theirs);
    r.messages.answer = platform::MsgResult::No;
    EXPECT_FALSE(r.page->save());
    ASSERT_EQ(r.messages.shown.size(), 1);
    EXPECT_TRUE(r.messages.shown[0].text.contains("changed on disk"));
    EXPECT_EQ(zvtest::readFile(r.files.save), theirs);

    const QByteArray cut = ours.left(ours.size() - 5);
    zvtest::writeFile(r.files.save, cut);
    r.messages.shown.clear();
    ASSERT_TRUE(r.page->Carrega_Jingles(r.files.save));
    ASSERT_EQ(r.messages.shown.size(), 1);
    EXPECT_TRUE(r.messages.shown[0].text.contains("cut short"));
    EXPECT_TRUE(r.messages.shown[0].text.contains(r.files.save));
    EXPECT_FALSE(r.page->save());
    EXPECT_EQ(r.messages.shown.size(), 2);
    EXPECT_EQ(zvtest::readFile(r.files.save), cut);
    r.messages.answer = platform::MsgResult::Yes;
    EXPECT_TRUE(r.page->save());
    EXPECT_EQ(zvtest::readFile(r.files.save), writePageFile(r.page->table()));
}
