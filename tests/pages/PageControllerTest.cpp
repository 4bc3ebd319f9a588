/*
 * Drives a PageController through its public calls and checks what it shows on a real PageView,
 * writes to the settings file and page files, and reports through the recorded message service.
 * The Pages fixture builds a widget tree of 24 cart cells, six page buttons and a total label. It
 * then wires the controller to fakes: the file chooser returns preset answers, a manual clock is
 * fixed at 10:00:00, and lambdas read the channel array and the picture pair. Each test writes
 * .rot files into a temporary folder with rot or writeRot, then calls the controller. FinishTimes
 * adds a loader of one-minute carts for checking the finish-time column.
 */
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

#include "components/TvynParButton.h"
#include "pages/CartColours.h"
#include "pages/FileUses.h"
#include "pages/JinglePage.h"
#include "pages/PageController.h"
#include "pages/PageFile.h"
#include "pages/PageView.h"
#include "platform/Clock.h"
#include "platform/FileChooser.h"
#include "platform/FileNames.h"
#include "platform/IniFile.h"
#include "platform/MessageService.h"
#include "settings/SettingsFile.h"
#include "support/PinnedLocale.h"
#include "support/RecordingMessages.h"
#include "support/testsupport.h"

using namespace pages;
using namespace platform;

namespace
{

// Stands in for the file dialogs: each call counts itself, records the folder and suggested name
// it was offered, and returns the preset answer, where an empty answer acts as a cancel.
class FakeFiles : public FileChooser
{
public:
    // Preset answers returned by openFile and saveFile; tests change them between calls to pick
    // the file a dialog "chooses".
    QString openAnswer, saveAnswer;
    QString lastFolder, lastName;
    // Call counters, so a test can tell whether the controller refused an action before showing
    // the dialog at all.
    int opens = 0, saves = 0;
    QString openFile(const QString &, const QString &folder, const QString &) override
    {
        ++opens;
        lastFolder = folder;
        return openAnswer;
    }
    // Records the suggested file name too, which lets the tests see that Save as offers the page's
    // current file name and plain Save on a fileless page offers none.
    QString saveFile(const QString &, const QString &folder, const QString &fileName, const QString &,
                     const QString &) override
    {
        ++saves;
        lastFolder = folder;
        lastName = fileName;
        return saveAnswer;
    }
};

// Jingle buttons that show nothing, every face in the jingle colour.
struct BlankJingleButtons : JingleSlotsView {
    QString caption(int) const override { return {}; }
    void setCaption(int, const QString &) override {}
    void setFaceColour(int, TColor) override {}
    // Every face reports the jingle colour, so a JinglePage built on these buttons never finds a
    // changed face.
    TColor faceColour(int) const override { return kJingleColour; }
    void setPageHint(const QString &) override {}
};

// One row of a page file: the nine fields fill columns 0 to 8 of the slot's row in this order, as
// rot copies them.
struct Cart {
    int slot;
    QString tipo, file, tempo, titulo, cor, artist, ms, dir;
};

// Fixture shared by every test; g is passed twice because it serves both parameters the controller
// takes, and the settings file path is derived from g.
class Pages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Creates 24 cell widgets and six page buttons, all parented to root_, so they are deleted
        // with the fixture.
        for (int n = 0; n < 24; ++n)
            cells_[n] = new QWidget(&root_);
        for (int p = 0; p < 6; ++p)
            pageButtons_[p] = new QPushButton(QString::number(p + 1), &root_);
        total_ = new QLabel(&root_);
        // The view only holds the pointers; it must be created after the widgets and before the
        // controller, which takes it by reference.
        view = std::make_unique<PageView>(cells_, pageButtons_, total_);
        // Points the data folder at the temporary folder, so the settings file read by key and
        // setKey lives there and every test starts with none.
        g.pasta_dados = dir.slashed();
        g.pasta_scripts = dir.slashed() + "scripts/";
        g.ultima_pasta_rot = g.pasta_scripts;
        // Scripts folder, not yet created, is also the last page folder, which is why the first
        // Open dialog starts there.
        pages = std::make_unique<PageController>(g, g, *view, msgs, files, clock);
        // The controller asks the test which cart each channel holds; tests set canal[1] and
        // canal[2] as {cart, pagina, cor}.
        pages->setChannelQuery([this](int k) { return canal[k]; });
        pages->setAutoQuery([this] { return autoOn; });
        // A slot counts as marked when channel 1 or 2 holds it on this page with a colour other
        // than clBtnFace, or when picture names it; New keeps marked slots.
        pages->setMarkQuery([this](int p, int n) {
            for (int k : {1, 2})
                if (canal[k].cart == n && canal[k].pagina == p && canal[k].cor != clBtnFace)
                    return true;
            return picture == std::pair{p, n};
        });
        // Start-over is refused while channel 1 has a stream; otherwise it reports success and
        // points channel 1's next cart at slot 1, which tests read back through channel1Next.
        pages->setStartOver([this] {
            if (channel1Stream != 0)
                return false;
            channel1Next = 1;
            return true;
        });
    }

    // An existing audio file in the test folder.
    QString audio(const QString &name)
    {
        // Writes a one-byte file so existence checks succeed, and returns the folder with its
        // trailing slash, ready for a Cart's folder field.
        zvtest::writeFile(dir.file(name), "x");
        return dir.slashed();
    }

    // A page file as the program writes it: design colours and "0" lengths in empty slots.
    QByteArray rot(const QList<Cart> &carts)
    {
        // Starts from what an empty page looks like on disk: every slot gets its design grey and a
        // "0" length before the given carts overwrite their rows.
        PageTable t;
        for (int n = 1; n <= 24; ++n) {
            t.setCell(n, PageTable::ColColour, QString::number(designGrey(n)));
            t.setCell(n, PageTable::ColLength, "0");
        }
        // A cart's row replaces all nine cells, so a Cart with empty fields also clears the grey
        // and the "0" set above.
        for (const Cart &c : carts) {
            const QStringList cells = {
                QString::number(c.slot), c.tipo, c.file, c.tempo, c.titulo, c.cor, c.artist, c.ms, c.dir};
            for (int col = 0; col < 9; ++col)
                t.setCell(c.slot, col, cells[col]);
        }
        // The footer is written before serialising, so the bytes match what the controller itself
        // produces for the same table.
        t.writeFooter();
        return writePageFile(t);
    }
    QString writeRot(const QString &name, const QList<Cart> &carts)
    {
        zvtest::writeFile(dir.file(name), rot(carts));
        return dir.file(name);
    }
    QString key(int p) const
    {
        return IniFile(settings::settingsPath(g))
            .readString("Config", QStringLiteral("page%1").arg(p), "<none>");
    }
    void setKey(const QString &k, const QString &v)
    {
        // Asserting the write makes a test fail at once if the settings file cannot be written,
        // rather than later with a confusing load result.
        ASSERT_TRUE(IniFile(settings::settingsPath(g)).writeString("Config", k, v));
    }

    zvtest::TempDir dir;
    QWidget root_;
    std::array<QWidget *, 24> cells_{};
    std::array<QAbstractButton *, 6> pageButtons_{};
    QLabel *total_ = nullptr;
    std::unique_ptr<PageView> view;
    // Shared settings of the controller; tests flip its flags (cfg_use_tag, cfg_stopblank,
    // cfg_mix, pasta_time) between calls.
    Pgglobal g;
    zvtest::RecordingMessages msgs;
    FakeFiles files;
    // Finish times count from this instant, so a one-minute cart from the start ends at 10:01:00.
    ManualClock clock{QDateTime(QDate(2024, 3, 15), QTime(10, 0, 0))};
    std::unique_ptr<PageController> pages;
    // Indexed by channel number; the mark query reads entries 1 and 2 only.
    ChannelHold canal[3];
    bool autoOn = false;
    // Channel 1 as the page sees it: its stream, and the slot its next cart comes from.
    HSTREAM channel1Stream = 0;
    std::pair<int, int> picture{0, 0}; // the page and cart of a picture on screen: on no channel
    // Written only by the start-over callback; tests preset it to see whether the controller asked
    // for a start-over.
    int channel1Next = 0;
    zvtest::PinnedLocale locale_{QLocale::c()}; // 24-hour finish times
};

} // namespace

TEST_F(Pages, StartUpLoadsThePagesShowsPageOneAndReportsAnUnreadableFile)
{
    const QString folder = audio("intro.mp3");
    // Slot 2 names a file that does not exist and an unparsable colour, slot 3 is a time cart and
    // slot 4 has no length text, so one load covers each caption and colour rule.
    const QString morning = writeRot(
        "Morning.rot", {
                           {1, "M", "intro.mp3", "00:08", "", "15461355", "", "8254.0", folder},
                           {2, "M", "gone & lost.mp3", "03:00", "", "garbage", "", "180000.0", folder},
                           {3, "H", "=== TIME ===", "0:03", "=== TIME ===", "", "", "3000.0", ""},
                           {4, "M", "intro.mp3", "", "Song", "65280", "Band", "1000.0", folder},
                       });
    // A third page with its own file, so captions for pages 1 and 3 and the fallback number for
    // page 2 can be checked together.
    const QString evening =
        writeRot("Evening.rot", {{1, "M", "intro.mp3", "00:08", "", "", "", "8254.0", folder}});
    setKey("page1", morning);
    setKey("page2", dir.file("missing.rot"));
    setKey("page3", evening);
    // The jingle page file is not loaded here; the callback only records which path the controller
    // passes on.
    setKey("pagejingle", dir.file("jingles.rot"));
    QString jingleFile;
    pages->setJingleLoader([&](const QString &f) { jingleFile = f; });
    g.cfg_use_tag = true;
    g.color_cart = 0x123456;

    // Reads each page key, loads each page in turn and reports the missing file once, leaving page
    // 1 shown.
    pages->LoadDadosPages();

    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_TRUE(msgs.texts()[0].contains("missing.rot"));
    EXPECT_EQ(pages->page(), 1);
    EXPECT_EQ(jingleFile, dir.file("jingles.rot"));
    EXPECT_EQ(view->pageCaption(1), "Morning");
    // A page whose file failed to load shows its number and keeps no file name.
    EXPECT_EQ(view->pageCaption(2), "2");
    EXPECT_EQ(view->pageCaption(3), "Evening");
    EXPECT_EQ(pages->nome_selecao(3), evening);
    EXPECT_EQ(pages->nome_selecao(2), "");
    EXPECT_EQ(pages->table(3).cell(1, PageTable::ColFile), "intro.mp3");

    EXPECT_EQ(view->caption(1), "intro.mp3");
    // A missing file shows with the <NOK> prefix and its full path, and the & is doubled so the
    // button shows it literally instead of as a Qt shortcut marker.
    EXPECT_EQ(view->caption(2), "<NOK> " + folder + "gone && lost.mp3");
    EXPECT_EQ(view->caption(3), "=== TIME ==="); // a time cart is never missing
    // With cfg_use_tag set and a title and artist present, the caption is title, hyphen, artist,
    // even though the file name differs.
    EXPECT_EQ(view->caption(4), "Song-Band");
    EXPECT_EQ(view->caption(5), "");
    EXPECT_EQ(view->cartColor(1), TColor(15461355));
    EXPECT_EQ(view->bt_cart(1)->FlatBorderColor(), TColor(15461355));
    EXPECT_EQ(view->cartColor(2), TColor(0x123456)); // not an integer: color_cart on a page switch
    EXPECT_EQ(view->cartColor(4), TColor(65280));
    EXPECT_EQ(view->duracao(1), "00:08");
    // An empty length text on disk is shown as 00:00 once loaded.
    EXPECT_EQ(view->duracao(4), "00:00");
    for (int n = 1; n <= 24; ++n)
        EXPECT_NE(view->ncartColor(n), clLime) << n; // no target until the operator picks one
    // Loading pages moves the last page folder to the folder of the files just read, which later
    // Open dialogs start from.
    EXPECT_EQ(g.ultima_pasta_rot, dir.slashed());
    EXPECT_EQ(view->total(), "00:03:09"); // 8254 + 180000 + 1000 ms; the time cart needs a time folder
}

TEST_F(Pages, LoadPaintsButtonFaceForABadColourAndShowsTheFileName)
{
    const QString folder = audio("a.mp3");
    g.color_cart = 0x123456;
    const QString f = writeRot("x.rot", {{1, "M", "a.mp3", "00:01", "", "red", "", "1000.0", folder}});
    // A direct load paints a colour that is not an integer as the button face; only a page switch
    // falls back to color_cart, as the test shows next.
    ASSERT_TRUE(pages->Carrega_roteiro(f));
    EXPECT_EQ(view->cartColor(1), clBtnFace);
    // Loading selects slot 1 as the target.
    EXPECT_EQ(g.cart_sel, 1);
    pages->muda_pagina(1);
    EXPECT_EQ(view->cartColor(1), TColor(0x123456));
}

TEST_F(Pages, GhostRowWithoutFileNameIsEmpty)
{
    const QString f = writeRot("x.rot", {{2, "", "", "", "Old title", "", "Old artist", "0", ""}});
    g.cfg_use_tag = true;
    ASSERT_TRUE(pages->Carrega_roteiro(f));
    EXPECT_EQ(view->caption(2), "");
    // The slot-2 row has a title and artist but no kind and no file, so with only that row on the
    // page procura_primeiro_cheio returns 1.
    EXPECT_EQ(pages->procura_primeiro_cheio(), 1);
}

TEST_F(Pages, FolderWithBackslashesIsFoundAndAWindowsPathIsMissing)
{
    const QString folder = audio("a.mp3");
    // The same existing folder written with backslashes must still resolve to the file on disk.
    const QString backslashed = QString(folder).replace('/', '\\');
    const QString f = writeRot("x.rot", {
                                            {1, "M", "a.mp3", "00:01", "", "", "", "1000.0", backslashed},
                                            {2, "M", "a.mp3", "00:01", "", "", "", "1000.0", "C:\\jingles\\"},
                                        });
    ASSERT_TRUE(pages->Carrega_roteiro(f));
    EXPECT_EQ(view->caption(1), "a.mp3");
    // A Windows drive path is turned into forward slashes for the caption and, not existing here,
    // is shown as missing.
    EXPECT_EQ(view->caption(2), "<NOK> C:/jingles/a.mp3");
    EXPECT_EQ(cartPath(pages->currentTable(), 1), folder + "a.mp3");
    // The cell stays as the file had it.
    EXPECT_EQ(pages->currentTable().cell(1, PageTable::ColFolder), backslashed);
}

TEST_F(Pages, OldLayoutIsConvertedOnLoad)
{
    const QString folder = audio("old.mp3");
    // A page file in an older layout, written as raw lines; on load the controller turns it into
    // the nine-column table and sets the kind M on the filled row.
    zvtest::writeFile(dir.file("old.rot"),
                      "12,26\r\n11,1,old.mp3\r\n8,1," + folder.toUtf8() + "\r\n3,1,00:10\r\n");
    ASSERT_TRUE(pages->Carrega_roteiro(dir.file("old.rot")));
    EXPECT_EQ(pages->currentTable().colCount(), 9);
    EXPECT_EQ(pages->currentTable().cell(1, PageTable::ColKind), "M");
    EXPECT_EQ(view->caption(1), "old.mp3");
    EXPECT_EQ(view->duracao(1), "00:10");
}

TEST_F(Pages, PageSwitchRemembersTheSelectionAndRepaintsChannelCarts)
{
    // The remembered target belongs to the page being left, and only when its panel is lime, so
    // the lime panel on 5 is what gets stored for page 2.
    pages->muda_pagina(2);
    g.cart_sel = 5;
    view->setNcartColor(1, clBtnFace);
    view->setNcartColor(5, clLime);
    pages->muda_pagina(3);
    EXPECT_EQ(pages->select_cart(2), 5);
    // A page visited for the first time has no remembered target: cart_sel goes to 24 and no panel
    // is lime.
    EXPECT_EQ(g.cart_sel, 24); // page 3 has no target from the start
    for (int n = 1; n <= 24; ++n)
        EXPECT_NE(view->ncartColor(n), clLime) << n;
    EXPECT_EQ(view->ncartColor(5), clBtnFace);
    EXPECT_TRUE(qobject_cast<QPushButton *>(view->bt_page(3))->isFlat());
    EXPECT_FALSE(qobject_cast<QPushButton *>(view->bt_page(2))->isFlat());

    // Channel 1 now holds cart 7 of page 2 in red; returning to page 2 must repaint both its panel
    // and its cart in that colour.
    canal[1] = {7, 2, clRed};
    pages->muda_pagina(2);
    EXPECT_EQ(g.cart_sel, 5);
    EXPECT_EQ(view->ncartColor(5), clLime);
    EXPECT_EQ(view->ncartColor(7), clRed);
    EXPECT_EQ(view->cartColor(7), clRed);

    // Leaving a page whose selected panel is not lime remembers nothing: back there, slot 24 and
    // no lime panel.
    view->setNcartColor(5, clYellow);
    // The yellow panel on 5 is not lime, so leaving page 2 stores no target, and coming back gives
    // slot 24 again.
    pages->muda_pagina(4);
    pages->muda_pagina(2);
    EXPECT_EQ(g.cart_sel, 24);
    for (int n = 1; n <= 24; ++n)
        EXPECT_NE(view->ncartColor(n), clLime) << n;
}

TEST_F(Pages, FinishTimeBoxesStayOnlyWhenBothChannelsHoldCartsOfThePage)
{
    // A finish-time box shown before the switch; the controller decides whether it survives.
    view->showFinishTime(3, "10:00:00");
    // With one channel holding a cart of page 1, the switch clears the box; once channel 2 holds
    // another page-1 cart, the box on slot 3 is left alone.
    canal[1] = {1, 1, clRed};
    pages->muda_pagina(1);
    EXPECT_FALSE(view->finishTimeShown(3));
    view->showFinishTime(3, "10:00:00");
    canal[2] = {2, 1, clYellow};
    pages->muda_pagina(1);
    EXPECT_TRUE(view->finishTimeShown(3));
}

TEST_F(Pages, TotalCountsTimeCartsOnlyWithATimeFolder)
{
    const QString folder = audio("a.mp3");
    const QString f =
        writeRot("x.rot", {
                              {1, "M", "a.mp3", "03:00", "", "", "", "180000.0", folder},
                              {2, "M", "a.mp3", "02:00", "", "", "", "120000,0", folder},
                              {3, "H", "=== TIME ===", "0:03", "=== TIME ===", "", "", "3000.0", ""},
                              {4, "M", "a.mp3", "??", "", "", "", "not a number", folder},
                              // Impossible lengths count as unknown: no overflow of the total.
                              {5, "M", "a.mp3", "??", "", "", "", "1e308", folder},
                              {6, "M", "a.mp3", "??", "", "", "", "-1e308", folder},
                              {7, "M", "a.mp3", "??", "", "", "", "9223372036854775807", folder},
                          });
    ASSERT_TRUE(pages->Carrega_roteiro(f));
    // Only slots 1 and 2 count: 180000 ms plus 120000 ms, the decimal comma read like a point,
    // gives 300000 ms, 00:05:00; slots 4 to 7 are unknown and the time cart needs a time folder.
    EXPECT_EQ(view->total(), "00:05:00");
    g.pasta_time = dir.slashed();
    pages->atualiza_total();
    // With a time folder set, atualiza_total adds the 3000 ms time cart: 303000 ms, 00:05:03, also
    // the stored tempo_total.
    EXPECT_EQ(view->total(), "00:05:03");
    EXPECT_DOUBLE_EQ(pages->tempo_total(), 303000.0);
}

// Finish-time tests: load fills the listed slots with one-minute carts, optionally one time cart,
// and box reads a slot's finish time or "-" when none is shown.
class FinishTimes : public Pages
{
protected:
    void load(const QList<int> &filled, int timeCart = 0)
    {
        const QString folder = audio("a.mp3");
        QList<Cart> carts;
        for (int n : filled)
            carts << (n == timeCart
                          ? Cart{n, "H", "=== TIME ===", "0:03", "=== TIME ===", "", "", "3000.0", ""}
                          : Cart{n, "M", "a.mp3", "01:00", "", "", "", "60000.0", folder});
        ASSERT_TRUE(pages->Carrega_roteiro(writeRot("seq.rot", carts)));
    }
    // A hidden box reads as "-", so a test can check shown and unshown slots with one comparison.
    QString box(int n) const { return view->finishTimeShown(n) ? view->finishTime(n) : QStringLiteral("-"); }
};

TEST_F(FinishTimes, AutoTotalStopsAtABlankWhenAskedAndRestoresTheTotal)
{
    // AUTO on with stop-at-blank: loading fills the finish column from slot 1 and stops at the
    // first empty slot.
    autoOn = true;
    g.cfg_stopblank = true;
    load({1, 2, 3, 5});
    // Slot 1 ends at 10:00:00 plus 60 s; slot 3 at 10:03:00; slot 4 is empty, so slot 5 gets
    // nothing.
    EXPECT_EQ(box(1), "10:01:00");
    EXPECT_EQ(box(3), "10:03:00");
    EXPECT_EQ(box(4), "-");
    EXPECT_EQ(box(5), "-");
    // The total shown covers only the three counted carts, 180000 ms, while tempo_total keeps its
    // earlier value.
    EXPECT_EQ(view->total(), "00:03:00");
    EXPECT_DOUBLE_EQ(pages->tempo_total(), 0.0); // the value from before

    g.cfg_stopblank = false;
    // Without stop-at-blank, the empty slot 4 is skipped and slot 5 follows at 10:04:00, making
    // the total 00:04:00.
    pages->atualiza_total();
    EXPECT_EQ(box(4), "-");
    EXPECT_EQ(box(5), "10:04:00");
    EXPECT_EQ(view->total(), "00:04:00");

    // While a channel holds a cart, the monitors own the column.
    canal[1] = {1, 1, clRed};
    // With channel 1 holding a cart, atualiza_total leaves the column alone, so the box hidden
    // here stays hidden.
    view->hideFinishTime(5);
    pages->atualiza_total();
    EXPECT_EQ(box(5), "-");
}

TEST_F(FinishTimes, RefreshWhilePlayingKeepsThePageTotalForWhenAutoGoesOff)
{
    load({1, 2, 3});
    EXPECT_EQ(view->total(), "00:03:00"); // AUTO off: the page total
    // Cart 2 has played 15 s: 45 s remain, so it ends 10:00:45, cart 3 at 10:01:45 and cart 1,
    // reached by wrapping round, at 10:02:45, the 2:45 shown.
    pages->showFinishTimes(2, 15000);
    EXPECT_EQ(view->total(), "00:02:45"); // from cart 2 with 15 s played, round to cart 1
    EXPECT_EQ(box(3), "10:01:45");
    // The playing refresh changes the display only; tempo_total keeps the full page total, 180000
    // ms, for when AUTO goes off.
    EXPECT_DOUBLE_EQ(pages->tempo_total(), 180000.0);
}

TEST_F(FinishTimes, SecondPassWrapsToTheSlotsBeforeTheStart)
{
    load({1, 2, 3, 5});
    // Starting at slot 3 with 10 s played: 50 s left ends it at 10:00:50, then 5, 1 and 2 each add
    // 60 s, and 50 + 3 × 60 s gives tempo_total 230000 ms.
    pages->calcula_timefinished(3, 10000);
    EXPECT_EQ(box(3), "10:00:50");
    EXPECT_EQ(box(5), "10:01:50");
    EXPECT_EQ(box(1), "10:02:50");
    EXPECT_EQ(box(2), "10:03:50");
    EXPECT_DOUBLE_EQ(pages->tempo_total(), 230000.0);

    // Stop at blank: nothing after slot 4 and nothing before the start.
    g.cfg_stopblank = true;
    // Stop-at-blank halts at empty slot 4 and also stops the wrap, so slots 5 and 1 stay unshown.
    pages->calcula_timefinished(3, 0);
    EXPECT_EQ(box(3), "10:01:00");
    EXPECT_EQ(box(5), "-");
    EXPECT_EQ(box(1), "-");
}

TEST_F(FinishTimes, MixBringsLaterCartsForwardButNotForATimeCart)
{
    // Mix on with a 4 s fade-out: each following cart starts 4 s before the previous one ends, as
    // worked out below.
    g.cfg_mix = true;
    g.timefadeout = 4000;
    load({1, 2, 3, 4}, 3);
    // Slot 2 ends 10:01:00 − 4 s + 60 s = 10:01:56; time cart 3 adds nothing; slot 4 overlaps that
    // end by 4 s: 10:01:56 − 4 s + 60 s = 10:02:52.
    pages->calcula_timefinished(1, 0);
    EXPECT_EQ(box(1), "10:01:00");
    EXPECT_EQ(box(2), "10:01:56");
    EXPECT_EQ(box(3), "10:01:56"); // no time folder: the time cart adds nothing, and no overlap
    EXPECT_EQ(box(4), "10:02:52");

    g.pasta_time = dir.slashed();
    // With a time folder, the time cart runs its 3 s after slot 2 without overlap, ending
    // 10:01:03; slot 4 then ends 10:01:03 − 4 s + 60 s = 10:01:59, and slot 1 10:02:55.
    pages->calcula_timefinished(2, 0);
    EXPECT_EQ(box(3), "10:01:03");
    EXPECT_EQ(box(4), "10:01:59");
    EXPECT_EQ(box(1), "10:02:55");

    // Second pass: every counting slot overlaps, and a time cart's length counts even without a
    // time folder.
    g.pasta_time.clear();
    // Starting at slot 4: slot 1 ends 10:01:56, slot 2 10:02:52, and time cart 3 overlaps that end
    // and still counts its 3 s: 10:02:52 − 4 s + 3 s = 10:02:51.
    pages->calcula_timefinished(4, 0);
    EXPECT_EQ(box(4), "10:01:00");
    EXPECT_EQ(box(2), "10:02:52");
    EXPECT_EQ(box(3), "10:02:51");
}

TEST_F(FinishTimes, MixOverlapIsTheOneTheChannelsUse)
{
    // 2 s mix, 8 s fade: three 20 s carts end at :20, :38 and :56, not :20, :32, :44.
    g.cfg_mix = true;
    g.cfg_fade = true;
    g.time_mix = 2000;
    g.timefadeout = 8000;
    const QString folder = audio("a.mp3");
    // Carts here carry only a length in ms, no length text, so the finish times depend on that
    // number alone.
    auto cart = [&](int n, const char *ms) { return Cart{n, "M", "a.mp3", "", "", "", "", ms, folder}; };
    ASSERT_TRUE(pages->Carrega_roteiro(
        writeRot("mix.rot", {cart(1, "20000.0"), cart(2, "20000.0"), cart(3, "20000.0")})));
    // With fade on, the overlap is time_mix, 2 s, not the 8 s fade: 20 s, then 20 − 2 + 20 = 38 s
    // and 38 − 2 + 20 = 56 s.
    pages->calcula_timefinished(1, 0);
    EXPECT_EQ(box(1), "10:00:20");
    EXPECT_EQ(box(2), "10:00:38");
    EXPECT_EQ(box(3), "10:00:56");

    // A cart no longer than the fade time is followed at its end; one short of twice the mix
    // time is overlapped only once it has run the mix time (3 s of 5 s: 2 s overlap).
    ASSERT_TRUE(pages->Carrega_roteiro(writeRot(
        "short.rot", {cart(1, "20000.0"), cart(2, "6000.0"), cart(3, "10000.0"), cart(4, "10000.0")})));
    // Settings changed after loading still apply, since calcula_timefinished reads them when it
    // runs.
    g.timefadeout = 6000;
    g.time_mix = 3000;
    pages->calcula_timefinished(1, 0);
    EXPECT_EQ(box(2), "10:00:23"); // 20 - 3 + 6
    EXPECT_EQ(box(3), "10:00:33"); // 6 s cart is not mixed (not longer than the fade)
    EXPECT_EQ(box(4), "10:00:40"); // 33 - 3 + 10
    g.cfg_fade = false;
    g.time_mix = 4000;
    pages->calcula_timefinished(1, 0);
    EXPECT_EQ(box(2), "10:00:22"); // 20 - 4 + 6
    EXPECT_EQ(box(3), "10:00:30"); // 22 - 2 + 10: the 6 s cart is mixed 4 s in, 2 s before its end
}

TEST_F(FinishTimes, AutoOffShowsTheTotalOfThePageOnScreen)
{
    // With AUTO off, loading shows the page total of three 60 s carts.
    load({1, 2, 3}); // 3 minutes on page 1
    EXPECT_EQ(view->total(), "00:03:00");
    autoOn = true;
    canal[1] = {1, 1, clRed}; // a cart plays: switching pages leaves the total uncounted
    pages->muda_pagina(2);
    autoOn = false;
    // AUTO going off shows the total of the page now on screen, here the empty page 2, and hides
    // the finish times.
    pages->autoSwitched(false, false);
    EXPECT_EQ(view->total(), "00:00:00"); // page 2 is empty
    EXPECT_FALSE(view->finishTimeShown(1));
    autoOn = true;
    canal[1] = {};
    pages->muda_pagina(1);
    // AUTO coming on with both channels free fills the finish column from slot 1: slot 3 ends
    // three minutes after 10:00:00.
    pages->autoSwitched(true, true);
    EXPECT_EQ(box(3), "10:03:00");
}

TEST_F(Pages, OpenIsRefusedWhileACartOfThePagePlays)
{
    // Channel 2 holds cart 7 of page 1, the page shown, so Open refuses before the dialog is
    // shown.
    canal[2] = {7, 1, clRed};
    files.openAnswer = writeRot("x.rot", {});
    pages->bt_openClick();
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(msgs.texts()[0], QStringLiteral("O cartucho nº  7 ainda está tocando. Aguarde-o parar."));
    EXPECT_EQ(files.opens, 0);

    // A dropped file is refused the same way, and the page keeps having no file.
    pages->OpenPlaylist2(files.openAnswer);
    EXPECT_EQ(msgs.shown.size(), 2);
    EXPECT_EQ(pages->nome_selecao(1), "");

    // Carts of other pages do not stop it; channel 1 keeps its cart number while it has a stream.
    canal[2] = {7, 2, clRed};
    // With a stream on channel 1, start-over fails and channel1Next keeps its 9, yet the open
    // itself goes ahead.
    channel1Stream = 42;
    channel1Next = 9;
    pages->bt_openClick();
    EXPECT_EQ(files.opens, 1);
    EXPECT_EQ(msgs.shown.size(), 2);
    EXPECT_EQ(pages->nome_selecao(1), files.openAnswer);
    EXPECT_EQ(channel1Next, 9);
    // Opening through the dialog stores the file as page 1's key for the next start.
    EXPECT_EQ(key(1), files.openAnswer);

    // A page opened from the file list or a drop is not remembered for the next start; with
    // channel 1 free, its next cart is slot 1's.
    channel1Stream = 0;
    const QString dropped = writeRot("dropped.rot", {});
    // The drop uses start-over too: with channel 1 free, channel1Next becomes 1; the caption is
    // the file's base name.
    pages->OpenPlaylist2(dropped);
    EXPECT_EQ(channel1Next, 1);
    EXPECT_EQ(pages->nome_selecao(1), dropped);
    EXPECT_EQ(view->pageCaption(1), "dropped");
    EXPECT_EQ(key(1), files.openAnswer);
}

TEST_F(Pages, OpenStartsInThePagesFolderAndAFailedOpenChangesNothing)
{
    const QString folder = audio("a.mp3");
    const QString good = writeRot("good.rot", {{1, "M", "a.mp3", "00:01", "", "", "", "1000.0", folder}});
    // The first dialog starts in the last page folder, which SetUp set to the scripts folder.
    files.openAnswer = good;
    pages->bt_openClick();
    EXPECT_EQ(files.lastFolder, g.pasta_scripts);
    const PageTable before = pages->currentTable();

    // An empty file in a subfolder is no page file; the dialog had been opened in the folder of
    // the file loaded before.
    zvtest::writeFile(dir.file("sub/empty.rot"), QByteArray());
    files.openAnswer = dir.file("sub/empty.rot");
    pages->bt_openClick();
    EXPECT_EQ(files.lastFolder, dir.slashed()); // the folder of the page's file
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(pages->nome_selecao(1), good);
    // A refused open leaves the table, captions, name and stored key exactly as they were.
    EXPECT_EQ(pages->currentTable(), before);
    EXPECT_EQ(view->caption(1), "a.mp3");
    EXPECT_EQ(view->pageCaption(1), "good");
    EXPECT_EQ(key(1), good);

    // An empty answer is a cancelled dialog; nothing is loaded and no message is shown.
    files.openAnswer.clear(); // cancel
    pages->bt_openClick();
    EXPECT_EQ(pages->nome_selecao(1), good);
}

TEST_F(Pages, NewEmptiesAllButTheSlotsOnTheChannels)
{
    const QString folder = audio("a.mp3");
    QList<Cart> carts;
    for (int n = 1; n <= 5; ++n)
        carts << Cart{n, "M", "a.mp3", "00:01", "", "255", "", "1000.0", folder};
    ASSERT_TRUE(pages->Carrega_roteiro(writeRot("x.rot", carts)));
    // Slot 3 counts as held through picture, not a channel, and keeps its cart.
    view->setNcartColor(3, clRed);
    picture = {1, 3};
    view->setNcartColor(4, clYellow); // yellow, but on no channel
    canal[2] = {5, 1, clYellow};      // cued for the mix: it still goes on the air from here
    view->setNcartColor(5, clYellow);
    view->setCartColor(5, clYellow);
    // New empties each unmarked slot back to its design grey and "0" length, and forgets the
    // page's file and key.
    pages->bt_newClick();
    for (int n : {3, 5}) {
        EXPECT_EQ(view->caption(n), "a.mp3") << n;
        EXPECT_EQ(pages->currentTable().cell(n, PageTable::ColFile), "a.mp3") << n;
    }
    EXPECT_EQ(view->ncartColor(5), clYellow);
    for (int n : {1, 2, 4}) {
        EXPECT_EQ(view->caption(n), "") << n;
        EXPECT_EQ(pages->currentTable().cell(n, PageTable::ColFile), "") << n;
        EXPECT_EQ(pages->currentTable().cell(n, PageTable::ColLength), "0") << n;
        EXPECT_EQ(pages->currentTable().cell(n, PageTable::ColColour), QString::number(designGrey(n))) << n;
    }
    EXPECT_EQ(view->ncartColor(4), clBtnFace);
    // The first emptied slot, 1, becomes the lime target.
    EXPECT_EQ(view->ncartColor(1), clLime);
    EXPECT_EQ(view->pageCaption(1), "1");
    EXPECT_EQ(pages->nome_selecao(1), "");
    EXPECT_EQ(key(1), "");
    EXPECT_EQ(view->total(), "00:00:02"); // the carts on the channels stay in the total
}

TEST_F(Pages, SaveWithoutAFileActsAsSaveAsAndSaveAsOffersTheFile)
{
    // The scripts folder must exist for the write to succeed, since writing fails without its
    // folder.
    QDir().mkpath(g.pasta_scripts);
    files.saveAnswer = g.pasta_scripts + "Night.rot";
    // A page with no file opens the Save dialog with no suggested name, then writes the table and
    // remembers the file in the settings.
    pages->bt_saveClick();
    EXPECT_EQ(files.saves, 1);
    EXPECT_EQ(files.lastFolder, g.pasta_scripts);
    EXPECT_EQ(files.lastName, "");
    EXPECT_EQ(pages->nome_selecao(1), files.saveAnswer);
    EXPECT_EQ(view->pageCaption(1), "Night");
    EXPECT_EQ(key(1), files.saveAnswer);
    EXPECT_EQ(zvtest::readFile(files.saveAnswer), writePageFile(pages->currentTable()));

    // Save as now suggests the page's own file name, in the last page folder.
    pages->bt_saveasClick();
    EXPECT_EQ(files.lastFolder, g.pasta_scripts);
    EXPECT_EQ(files.lastName, "Night.rot");

    // A write that fails keeps the page on its old file.
    files.saveAnswer = dir.file("no/such/folder/Other.rot");
    // The folder does not exist, so the write fails: one message, and name and key keep the
    // earlier file.
    pages->bt_saveasClick();
    EXPECT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(pages->nome_selecao(1), g.pasta_scripts + "Night.rot");
    EXPECT_EQ(key(1), g.pasta_scripts + "Night.rot");
}

TEST_F(Pages, OpenedPageSavesBackByteIdentical)
{
    // Twelve carts with non-ASCII titles and varied colours, so the round trip touches every kind
    // of cell.
    const QString folder = audio("a.mp3");
    QList<Cart> carts;
    for (int n = 1; n <= 12; ++n)
        carts << Cart{
            n,  "M",      "a.mp3", "00:01", QStringLiteral("Título %1").arg(n), QString::number(0x101010 * n),
            "", "1000.0", folder};
    const QString f = writeRot("dozen.rot", carts);
    const QByteArray original = zvtest::readFile(f);
    files.openAnswer = f;
    pages->bt_openClick();
    // The file is gone before Save; the write still succeeds with no question, and its bytes equal
    // those written by rot.
    ASSERT_TRUE(QFile::remove(f));
    pages->bt_saveClick();
    EXPECT_EQ(zvtest::readFile(f), original);
    EXPECT_TRUE(msgs.shown.isEmpty());
}

TEST_F(Pages, PipesFoldersAndHugeFilesAsPageFilesAreRefusedWithoutBlocking)
{
    // A named pipe: opening it for reading could block, hence the watchdog below.
    zvtest::makeFifo(dir.file("pipe.rot"));
    QDir().mkpath(dir.file("folder.rot"));
    // A sparse 2 GiB file takes no real space but has a size past what the loader accepts.
    zvtest::makeSparseFile(dir.file("huge.rot"), qint64(2) << 30);
    setKey("page1", dir.file("pipe.rot"));
    setKey("page2", dir.file("folder.rot"));
    setKey("page3", dir.file("huge.rot"));
    setKey("page4", dir.file("missing.rot"));
    // A link pointing to itself, so resolving the path fails with a link loop.
    QFile::link(dir.file("loop.rot"), dir.file("loop.rot"));
    setKey("page5", dir.file("loop.rot"));
    // A device file; reading it would never end.
    setKey("page6", "/dev/zero");
    {
        // Fails the test if loading all six takes longer than 5000 ms, so a blocking read shows up
        // as a failure, not a hang.
        zvtest::Watchdog watchdog(5000, "loading a pipe, a folder, a device and a 2 GB page file");
        pages->LoadDadosPages();
    }
    // Each says what is wrong with it.
    const auto refused = [](const QString &path, const QString &why) {
        return "Cannot open page file \"" + path + "\": " + why;
    };
    EXPECT_EQ(msgs.texts(), QStringList({refused(dir.file("pipe.rot"), "Not a regular file"),
                                         refused(dir.file("folder.rot"), "Not a regular file"),
                                         refused(dir.file("huge.rot"), "File too large"),
                                         refused(dir.file("missing.rot"), "File not found"),
                                         refused(dir.file("loop.rot"), "Symbolic link loop"),
                                         refused("/dev/zero", "Not a regular file")}));
    for (int p = 1; p <= 6; ++p)
        EXPECT_EQ(pages->nome_selecao(p), "");
}

TEST_F(Pages, SaveOnAFullDiskKeepsTheOldPageFileAndSaysSo)
{
    const QString folder = audio("a.mp3");
    QList<Cart> carts;
    for (int n = 1; n <= 24; ++n)
        carts << Cart{n,       "M", "a.mp3",  "00:01", QStringLiteral("Title %1").arg(n),
                      "65280", "",  "1000.0", folder};
    const QString f = writeRot("full.rot", carts);
    const QByteArray original = zvtest::readFile(f);
    files.openAnswer = f;
    pages->bt_openClick();
    ASSERT_EQ(pages->nome_selecao(1), f) << msgs.texts().join("|").toStdString() << files.opens;
    // A limit of 0 bytes fails the first write; 2048 bytes lets part of the 24-cart page be
    // written before failing.
    for (const qint64 limit : {qint64(0), qint64(2048)}) {
        SCOPED_TRACE(limit);
        // The limit applies only while the lambda runs; it returns the messages shown during the
        // save.
        const QString shown = zvtest::runWithFileSizeLimit(limit, [&] {
            pages->bt_saveClick();
            return msgs.texts().join("|");
        });
        EXPECT_TRUE(shown.startsWith("Cannot save page file \"" + f + "\": Unable to write to " + f))
            << shown.toStdString();
        EXPECT_EQ(zvtest::readFile(f), original);
        // Only the page file is left in the folder: no other .rot file, hidden or not, stays
        // behind after the failed save.
        EXPECT_EQ(QDir(dir.path()).entryList({"*.rot*", ".*.rot*"}, QDir::Files | QDir::Hidden),
                  QStringList{"full.rot"});
    }
}

TEST_F(Pages, DoubleClickOnAClockPlacesATimeCart)
{
    // One row of the table: the page's filled slots, the target before the double-click, and where
    // the time cart and the new target should end up.
    struct Case {
        const char *name;
        QList<int> filled;
        int sel;      // cart_sel
        bool lime;    // its panel lime
        int timeCart; // 0: nothing placed
        int newSel;
        bool newLime;
    };
    const auto upTo = [](int last) {
        QList<int> l;
        for (int n = 1; n <= last; ++n)
            l << n;
        return l;
    };
    // The cases cover a lime target holding a cart, no target, an empty slot only before the
    // target, a target with no empty slot after it, and a full page with and without a target.
    const Case cases[] = {
        {"a lime target holding a file is overwritten", {1, 2, 3, 4}, 3, true, 3, 5, true},
        {"no target: the first empty slot", {1, 2, 4}, 2, false, 3, 5, true},
        {"the next empty slot comes after the target only", {1, 2, 4}, 6, true, 6, 7, true},
        {"no empty slot after it: no target", upTo(23), 24, true, 24, 24, false},
        {"full page without a target: nothing", upTo(24), 5, false, 0, 5, false},
        {"full page with a target: the target is overwritten", upTo(24), 7, true, 7, 7, false},
    };
    const QString folder = audio("a.mp3");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<Cart> carts;
        for (int n : c.filled)
            carts << Cart{n, "M", "a.mp3", "01:00", "", "", "", "60000.0", folder};
        // Clearing first matters because Carrega_roteiro writes only the rows in the file, and a
        // time cart placed by the last case must not carry over.
        pages->limpa_grid(); // the last case's time cart goes
        ASSERT_TRUE(pages->Carrega_roteiro(writeRot("p.rot", carts)));
        for (int n = 1; n <= 24; ++n)
            view->setNcartColor(n, clBtnFace);
        g.cart_sel = c.sel;
        if (c.lime)
            view->setNcartColor(c.sel, clLime);
        const QString before = view->total();
        // Places the time cart on the lime target, or on the first empty slot when there is none;
        // the new target is the next empty slot after it.
        pages->lbl_clockDblClick();
        EXPECT_EQ(g.cart_sel, c.newSel);
        for (int n = 1; n <= 24; ++n)
            EXPECT_EQ(view->ncartColor(n) == clLime, c.newLime && n == c.newSel) << n;
        if (c.timeCart == 0) {
            EXPECT_EQ(view->total(), before);
            continue;
        }
        const int t = c.timeCart;
        EXPECT_EQ(view->caption(t), "=== TIME ===");
        EXPECT_EQ(view->duracao(t), "0:03");
        const PageTable &table = pages->currentTable();
        EXPECT_EQ(table.cell(t, PageTable::ColKind), "H");
        EXPECT_EQ(table.cell(t, PageTable::ColFile), "=== TIME ===");
        EXPECT_EQ(table.cell(t, PageTable::ColTitle), "=== TIME ===");
        EXPECT_EQ(table.cell(t, PageTable::ColLength), "3000");
        EXPECT_EQ(table.cell(t, PageTable::ColFolder), "");
        // A new lime target is always an empty slot; without one, the slot named by cart_sel keeps
        // its caption.
        EXPECT_EQ(view->caption(c.newSel).isEmpty(), c.newLime);
    }
    // the total counts it while a time folder is set
    g.pasta_time = dir.slashed();
    pages->limpa_grid();
    ASSERT_TRUE(pages->Carrega_roteiro(
        writeRot("q.rot", {{1, "M", "a.mp3", "01:00", "", "", "", "60000.0", folder}})));
    // Slot 1 holds a cart and no panel is lime, so the time cart goes to slot 2; with a time
    // folder the total is 60 s + 3 s, 00:01:03.
    view->setNcartColor(1, clBtnFace); // no target: slot 2 takes it
    pages->lbl_clockDblClick();
    EXPECT_EQ(view->caption(2), "=== TIME ===");
    EXPECT_EQ(view->total(), "00:01:03");
}

// A page file that is no page table (random bytes, the wrong column count, no size line) is
// refused by Open and by a drop: the page, its name and its stored key stay.
TEST_F(Pages, WhatIsNoPageFileIsRefusedWithThePageAndItsKeyKept)
{
    const QString folder = audio("a.mp3");
    const QString good = writeRot("good.rot", {{1, "M", "a.mp3", "00:01", "", "", "", "1000.0", folder}});
    files.openAnswer = good;
    pages->bt_openClick();
    ASSERT_EQ(key(1), good);
    const PageTable before = pages->currentTable();

    // Fills 8 KiB with a fixed formula, so the bytes are the same on every run but form no page
    // table.
    QByteArray noise(8192, 0);
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    zvtest::writeFile(dir.file("noise.rot"), noise);
    zvtest::writeFile(dir.file("five.rot"), "5,26\r\n2,1,a.mp3\r\n");
    zvtest::writeFile(dir.file("list.rot"), "a.mp3\r\nb.mp3\r\n");
    // Each bad file goes through both the Open dialog and a drop, and each path must give exactly
    // one message naming the file.
    for (const QString &bad : {dir.file("noise.rot"), dir.file("five.rot"), dir.file("list.rot")}) {
        for (bool dropped : {false, true}) {
            msgs.shown.clear();
            if (dropped) {
                pages->OpenPlaylist2(bad);
            } else {
                files.openAnswer = bad;
                pages->bt_openClick();
            }
            ASSERT_EQ(msgs.shown.size(), 1) << bad.toStdString();
            EXPECT_TRUE(msgs.texts()[0].contains(bad));
            EXPECT_EQ(pages->currentTable(), before);
            EXPECT_EQ(pages->nome_selecao(1), good);
            EXPECT_EQ(view->caption(1), "a.mp3");
            EXPECT_EQ(key(1), good);
        }
    }
}

// New, Open and a dropped page file ask before they throw away unsaved work, naming the carts;
// an unchanged page asks nothing, and a length the program refreshed is no work of the operator.
TEST_F(Pages, ReplacingAPageWithUnsavedWorkAsksFirst)
{
    const QString folder = audio("a.mp3");
    const QString good = writeRot("good.rot", {{1, "M", "a.mp3", "00:01", "", "", "", "1000.0", folder}});
    const QString other = writeRot("other.rot", {{2, "M", "a.mp3", "00:01", "", "", "", "1000.0", folder}});
    ASSERT_TRUE(pages->Carrega_roteiro(good));
    // A reference to the live table: edits made through it are what unsavedCarts compares with the
    // loaded file.
    PageTable &t = pages->currentTable();
    // New length and time text in slot 1 count as refreshed by the program, so unsavedCarts stays
    // empty.
    t.setCell(1, PageTable::ColLength, "1234.0");
    t.setCell(1, PageTable::ColTime, "00:01");
    EXPECT_TRUE(pages->unsavedCarts(1).isEmpty());

    // The operator's edits: a file dropped on cart 3, a colour on cart 5.
    t.setCell(3, PageTable::ColFile, "a.mp3");
    t.setCell(3, PageTable::ColFolder, folder);
    t.setCell(5, PageTable::ColColour, "255");
    // Lists the page number, file name and the edited carts; the file in cart 3 and the colour on
    // cart 5 count as the operator's work.
    EXPECT_EQ(pages->unsavedText(1), "Page 1 (good.rot): carts 3 and 5");
    const QByteArray goodBytes = zvtest::readFile(good);

    // With Cancel as the answer, New, the drop and Open each ask with Save, Discard and Cancel,
    // and each leaves page and file untouched.
    msgs.answer = MsgResult::Cancel;
    pages->bt_newClick();
    pages->OpenPlaylist2(other);
    files.openAnswer = other;
    pages->bt_openClick();
    ASSERT_EQ(msgs.shown.size(), 3);
    for (const auto &s : msgs.shown) {
        EXPECT_EQ(s.buttons, MsgButtons::SaveDiscardCancel);
        EXPECT_TRUE(s.text.contains("Page 1 (good.rot): carts 3 and 5"));
    }
    EXPECT_EQ(pages->currentTable().cell(3, PageTable::ColFile), "a.mp3");
    EXPECT_EQ(pages->nome_selecao(1), good);
    EXPECT_EQ(zvtest::readFile(good), goodBytes);

    // Save writes the page to its file, then the dropped file replaces it.
    msgs.answer = MsgResult::Yes;
    // Yes saves the page into good.rot before the dropped file replaces it; reading good.rot back
    // shows both edits.
    pages->OpenPlaylist2(other);
    EXPECT_EQ(pages->nome_selecao(1), other);
    PageTable back;
    ASSERT_TRUE(readPageFile(zvtest::readFile(good), back).ok);
    EXPECT_EQ(back.cell(3, PageTable::ColFile), "a.mp3");
    EXPECT_EQ(back.cell(5, PageTable::ColColour), "255");
    EXPECT_TRUE(pages->unsavedCarts(1).isEmpty());

    // Unchanged: no question. Don't save: replaced, nothing written.
    msgs.shown.clear();
    // Reopening good.rot, now matching its file, asks nothing.
    files.openAnswer = good;
    pages->bt_openClick();
    EXPECT_TRUE(msgs.shown.isEmpty());
    pages->currentTable().setCell(7, PageTable::ColFile, "a.mp3");
    const QByteArray savedBytes = zvtest::readFile(good);
    // No throws away the cart 7 edit: New empties the page and good.rot keeps its bytes.
    msgs.answer = MsgResult::No;
    pages->bt_newClick();
    EXPECT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(pages->currentTable().cell(7, PageTable::ColFile), "");
    EXPECT_EQ(zvtest::readFile(good), savedBytes);
    EXPECT_TRUE(pages->unsavedCarts(1).isEmpty());

    // A page without a file saves through Save as; a cancelled dialog keeps the page.
    pages->currentTable().setCell(2, PageTable::ColFile, "a.mp3");
    msgs.answer = MsgResult::Yes;
    files.saveAnswer.clear();
    pages->OpenPlaylist2(other);
    EXPECT_EQ(pages->nome_selecao(1), "");
    EXPECT_EQ(pages->unsavedCarts(1), QList<int>{2});
    // With a file chosen, the page is written to Fresh.rot and then replaced by the dropped file.
    QDir().mkpath(g.pasta_scripts);
    files.saveAnswer = g.pasta_scripts + "Fresh.rot";
    pages->OpenPlaylist2(other);
    EXPECT_EQ(pages->nome_selecao(1), other);
    EXPECT_TRUE(QFile::exists(g.pasta_scripts + "Fresh.rot"));
}

TEST_F(Pages, SaveOnAReadOnlyPageFileIsRefusedAndTheFileKept)
{
    const QString f = writeRot(
        "locked.rot", {Cart{1, "M", "a.mp3", "00:01", "Title", "65280", "", "1000.0", audio("a.mp3")}});
    files.openAnswer = f;
    pages->bt_openClick();
    ASSERT_EQ(pages->nome_selecao(1), f);
    const QByteArray original = zvtest::readFile(f);
    // Root may write anything (the tests run as root): the mode alone refuses.
    for (const auto mode : {QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther,
                            QFileDevice::Permissions(QFileDevice::ReadOwner)}) {
        msgs.shown.clear();
        ASSERT_TRUE(QFile::setPermissions(f, mode));
        pages->bt_saveClick();
        EXPECT_EQ(msgs.texts(), QStringList{"Cannot save page file \"" + f + "\": Existing file " + f +
                                            " is not writable"});
        EXPECT_EQ(zvtest::readFile(f), original);
        EXPECT_EQ(pages->nome_selecao(1), f);
    }
}

// Linux names and tags may hold any control character but the line breaks; what Save writes,
// Open reads back, whichever byte it is and wherever it stands.
TEST_F(Pages, EveryControlCharacterButCrAndLfComesBackThroughSaveAndOpen)
{
    // Each pass saves into the same file, so the scripts folder is created once here.
    QDir().mkpath(g.pasta_scripts);
    files.saveAnswer = g.pasta_scripts + "controls.rot";
    // Every control character except CR and LF is placed at the start, middle and end of names,
    // titles, artists and folders.
    for (char16_t b = 0; b < 0x20; ++b) {
        if (b == u'\r' || b == u'\n')
            continue;
        const QChar c(b);
        PageTable &t = pages->currentTable();
        t.setCell(1, PageTable::ColKind, "M");
        t.setCell(1, PageTable::ColFile, c + QString("a") + c + "b.mp3" + c);
        t.setCell(1, PageTable::ColTitle, QString("T") + c);
        t.setCell(1, PageTable::ColArtist, c + QString("A"));
        t.setCell(1, PageTable::ColFolder, "/x" + QString(c) + "y/");
        t.setCell(2, PageTable::ColKind, "M");
        t.setCell(2, PageTable::ColFile, QString(c));
        t.setCell(2, PageTable::ColTitle, QString(c) + c);
        // The first pass has no file yet, so it goes through Save as; later passes plain Save onto
        // the same file.
        if (b == 0)
            pages->bt_saveasClick();
        else
            pages->bt_saveClick();
        ASSERT_TRUE(msgs.shown.isEmpty()) << int(b) << msgs.texts().join('\n').toStdString();

        // A fresh controller reads the file, so nothing cached in the writer can hide a loss.
        PageController reader(g, g, *view, msgs, files, clock);
        ASSERT_TRUE(reader.Carrega_roteiro(files.saveAnswer)) << int(b);
        for (int n = 1; n <= 24; ++n)
            for (int col = 0; col < 9; ++col)
                ASSERT_EQ(reader.table(1).cell(n, col), t.cell(n, col)) << int(b) << " " << n << "," << col;
        EXPECT_TRUE(msgs.shown.isEmpty()) << int(b) << msgs.texts().join('\n').toStdString();
    }
}

// Every prefix of a page file: a prefix that loads keeps every cell whose line it holds whole,
// and one that lost anything says so by the file's name; Save then asks before replacing it.
TEST_F(Pages, APageFileCutShortLoadsWhatItHoldsSaysSoAndSaveAsks)
{
    const QString folder = audio("a.mp3");
    // Slot 2's name holds a comma and slot 24 is last, so cut points fall inside quoted text and
    // near the footer.
    const QByteArray whole =
        rot({{1, "M", "a.mp3", "00:01", "Title", "65280", "Artist", "1000.0", folder},
             {2, "M", "long name, with a comma.mp3", "00:02", "", "", "", "2000.0", folder},
             {3, "H", "=== TIME ===", "0:03", "=== TIME ===", "", "", "3000", ""},
             {24, "M", "a.mp3", "00:01", "", "12345", "", "1000.0", folder}});
    const QString path = dir.file("cut.rot");
    zvtest::writeFile(path, whole);
    PageController reference(g, g, *view, msgs, files, clock);
    ASSERT_TRUE(reference.Carrega_roteiro(path));
    ASSERT_TRUE(msgs.shown.isEmpty());
    const PageTable full = reference.table(1);
    int told = 0;
    // Every length from zero bytes up to one short of the whole file.
    for (qsizetype size = 0; size < whole.size(); ++size) {
        const QByteArray prefix = whole.left(size);
        zvtest::writeFile(path, prefix);
        msgs.shown.clear();
        // A new controller per prefix, so nothing from one load leaks into the next.
        PageController c(g, g, *view, msgs, files, clock);
        if (!c.Carrega_roteiro(path)) {
            ASSERT_EQ(msgs.shown.size(), 1) << size;
            EXPECT_TRUE(msgs.shown[0].text.contains(path)) << size;
            continue;
        }
        bool lost = false;
        for (int n = 1; n <= 24; ++n)
            for (int col = 0; col < 9; ++col) {
                const QString text = full.cell(n, col);
                lost = lost || c.table(1).cell(n, col) != text;
                // The exact line a cell occupies in the file; a cell is checked only when that
                // line, with the break before it, is wholly inside the prefix.
                const QByteArray line = QStringLiteral("\n%1,%2,%3\r\n").arg(col).arg(n).arg(text).toLatin1();
                if (!text.isEmpty() && prefix.contains(line)) {
                    EXPECT_EQ(c.table(1).cell(n, col), text) << size << " " << n << "," << col;
                }
            }
        // A prefix may load with nothing lost; then no message is required, but any loss must be
        // reported by name.
        const bool cutShort = msgs.texts().join('\n').contains("was cut short");
        if (lost) {
            ASSERT_TRUE(cutShort) << size;
            ASSERT_TRUE(msgs.shown.last().text.contains(path)) << size;
        }
        if (!cutShort)
            continue;
        ++told;
        msgs.shown.clear();
        // No keeps the cut file: one Yes/No question naming the path, and the file still holds
        // exactly the prefix.
        msgs.answer = MsgResult::No;
        c.bt_saveClick();
        ASSERT_EQ(msgs.shown.size(), 1) << size;
        EXPECT_EQ(msgs.shown[0].buttons, MsgButtons::YesNo);
        EXPECT_TRUE(msgs.shown[0].text.contains(path)) << size;
        EXPECT_EQ(zvtest::readFile(path), prefix) << size;
        msgs.answer = MsgResult::Yes;
    }
    // More than half of the prefixes must both load and report the cut, so the check above is not
    // skipped by most sizes.
    EXPECT_GT(told, whole.size() / 2);

    // Answered Yes, the page replaces the file; the next Save asks nothing.
    zvtest::writeFile(path, whole.left(whole.size() / 2));
    // The loop left the answer at Yes, so this Save asks once, writes the page, and the next Save
    // asks nothing.
    ASSERT_TRUE(pages->Carrega_roteiro(path));
    msgs.shown.clear();
    pages->bt_saveClick();
    EXPECT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(zvtest::readFile(path), writePageFile(pages->currentTable()));
    pages->bt_saveClick();
    EXPECT_EQ(msgs.shown.size(), 1);
}

TEST_F(Pages, SaveAsksBeforeReplacingAPageFileChangedOnDisk)
{
    // Our own saves must not trigger the changed-on-disk question, since each one updates what the
    // next Save compares with.
    const QString f =
        writeRot("shared.rot", {{1, "M", "a.mp3", "00:01", "", "", "", "1000.0", audio("a.mp3")}});
    files.openAnswer = f;
    pages->bt_openClick();
    ASSERT_EQ(pages->nome_selecao(1), f);
    // Our own saves change nothing anyone else wrote.
    pages->bt_saveClick();
    pages->currentTable().setCell(5, PageTable::ColColour, "255");
    pages->bt_saveClick();
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.texts().join('\n').toStdString();

    // Another studio writes the file: Save asks, and No keeps their file.
    const QByteArray theirs = rot({{2, "M", "b.mp3", "00:02", "", "", "", "2000.0", "/elsewhere/"}});
    // Bytes from another writer: different cart, different folder, so the comparison sees a
    // change.
    zvtest::writeFile(f, theirs);
    msgs.answer = MsgResult::No;
    pages->bt_saveClick();
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_TRUE(msgs.shown[0].text.contains("changed on disk"));
    EXPECT_TRUE(msgs.shown[0].text.contains(f));
    EXPECT_EQ(zvtest::readFile(f), theirs);
    // Save as onto the page's own file asks the same; Yes replaces it.
    files.saveAnswer = f;
    msgs.answer = MsgResult::Yes;
    pages->bt_saveasClick();
    EXPECT_EQ(msgs.shown.size(), 2);
    EXPECT_EQ(zvtest::readFile(f), writePageFile(pages->currentTable()));
    // The file read again at Open is what Save compares with.
    zvtest::writeFile(f, theirs);
    // Opening reads the file again, their version, so the next Save finds it unchanged and asks
    // nothing.
    pages->bt_openClick();
    msgs.shown.clear();
    pages->bt_saveClick();
    EXPECT_TRUE(msgs.shown.isEmpty());
}

// Names that are not UTF-8 play from a cart, but no page file can keep them (nor a TAB and a BS in
// one name, the grid's line-break escape): Save names the carts that lose theirs and asks.
TEST_F(Pages, SaveNamesTheCartsWhoseNamesThePageFileCannotKeep)
{
    QDir().mkpath(g.pasta_scripts);
    PageTable &t = pages->currentTable();
    t.setCell(3, PageTable::ColKind, "M");
    // The name is built from a byte that is not valid UTF-8, so it cannot be written into a UTF-8
    // page file.
    t.setCell(3, PageTable::ColFile, platform::decodePath("caf\xE9.mp3"));
    t.setCell(3, PageTable::ColFolder, "/music/");
    t.setCell(5, PageTable::ColKind, "M");
    // A TAB and a BS in one name cannot be kept together, since the grid uses them to escape line
    // breaks.
    t.setCell(5, PageTable::ColFile, "a\tb\bc.mp3");
    t.setCell(7, PageTable::ColKind, "M");
    // Valid UTF-8 with an accent survives the save; the file is read back below to confirm it.
    t.setCell(7, PageTable::ColFile, QString::fromUtf8("caf\xC3\xA9.mp3"));
    files.saveAnswer = g.pasta_scripts + "names.rot";
    msgs.answer = MsgResult::No;
    // No cancels the save: nothing is written and the page gets no file name.
    pages->bt_saveasClick();
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_TRUE(msgs.shown[0].text.contains("carts 3 and 5")) << msgs.shown[0].text.toStdString();
    EXPECT_FALSE(QFile::exists(files.saveAnswer));
    EXPECT_EQ(pages->nome_selecao(1), "");
    msgs.answer = MsgResult::Yes;
    pages->bt_saveasClick();
    EXPECT_EQ(pages->nome_selecao(1), files.saveAnswer);
    PageTable back;
    ASSERT_TRUE(readPageFile(zvtest::readFile(files.saveAnswer), back).ok);
    EXPECT_EQ(back.cell(7, PageTable::ColFile), t.cell(7, PageTable::ColFile));
}

// Two pages on one file would each replace the other's carts at the next start: Save as onto a
// file another page or the jingle page holds is refused, naming that page, whichever page saves.
TEST_F(Pages, SaveAsOntoTheFileOfAnotherPageOrOfTheJinglePageIsRefused)
{
    // A jingle page sharing the message and file fakes, wired both ways so each side can ask which
    // file the other holds.
    BlankJingleButtons buttons;
    QString dirJingles;
    JinglePage::Services s;
    // Lets the jingle page learn which cart page holds a path, needed for the last case where the
    // jingle page saves.
    s.cartPageOfFile = [this](const QString &path) { return pages->pageOfFile(path); };
    JinglePage jingles(g, g, dirJingles, buttons, msgs, files, s);
    pages->setJingleFileQuery([&jingles] { return jingles.fileInUse(); });

    const QString folder = audio("a.mp3");
    const QString one = writeRot("one.rot", {{1, "M", "a.mp3", "00:01", "", "", "", "1000.0", folder}});
    const QString jingleFile =
        writeRot("jingles.rot", {{2, "M", "a.mp3", "00:01", "", "", "", "1000.0", folder}});
    ASSERT_TRUE(pages->Carrega_roteiro(one));
    ASSERT_TRUE(jingles.Carrega_Jingles(jingleFile));
    // A symbolic link to page 1's file; saving onto it is refused as page 1's file, so the check
    // resolves links.
    ASSERT_TRUE(QFile::link(one, dir.file("link.rot")));
    const QByteArray oneBytes = zvtest::readFile(one), jingleBytes = zvtest::readFile(jingleFile);
    // Page 2 has no stored file, so switching to it loads nothing.
    setKey("page2", "");

    pages->muda_pagina(2);
    // An edit on page 2 makes it a page with something to save.
    pages->currentTable().setCell(4, PageTable::ColFile, "a.mp3");
    const struct {
        QString path;
        bool jinglePageSaves;
        QString holder;
    } cases[] = {
        {one, false, "is the file of page 1"},
        {dir.file("link.rot"), false, "is the file of page 1"},
        {jingleFile, false, "is the file of the jingle page"},
        {one, true, "is the file of page 1"},
    };
    // Each case must give exactly one message naming the page that already holds the path.
    for (const auto &c : cases) {
        msgs.shown.clear();
        files.saveAnswer = c.path;
        if (c.jinglePageSaves)
            jingles.bt_jinglesaveasClick();
        else
            pages->bt_saveasClick();
        ASSERT_EQ(msgs.shown.size(), 1) << c.path.toStdString();
        EXPECT_TRUE(msgs.shown[0].text.contains(c.holder)) << msgs.shown[0].text.toStdString();
    }
    // Save on a page without a file goes through Save as, and is refused the same way.
    msgs.shown.clear();
    files.saveAnswer = jingleFile;
    // Save on a fileless page opens Save as, and the jingle page's file is refused just like in
    // the cases above.
    pages->bt_saveClick();
    EXPECT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(zvtest::readFile(one), oneBytes);
    EXPECT_EQ(zvtest::readFile(jingleFile), jingleBytes);
    EXPECT_EQ(pages->nome_selecao(2), "");
    EXPECT_EQ(key(2), "");
    EXPECT_EQ(jingles.selecao_jingles(), jingleFile);

    // Each page still saves onto its own file; after New the jingle page holds its file no more.
    msgs.shown.clear();
    files.saveAnswer = jingleFile;
    jingles.bt_jinglesaveasClick();
    pages->muda_pagina(1);
    files.saveAnswer = one;
    pages->bt_saveasClick();
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.texts().join('\n').toStdString();
    // New on the jingle page frees its file, so page 2 can then save onto it.
    jingles.bt_jinglenewClick();
    pages->muda_pagina(2);
    files.saveAnswer = jingleFile;
    pages->bt_saveasClick();
    EXPECT_EQ(pages->nome_selecao(2), jingleFile);
}

// The carts and jingles of the open pages that play a file, or a file in a folder.
TEST_F(Pages, TheSlotsThatPlayAFileAreNamedByPageAndNumber)
{
    // A jingle page with no services, used only for its table.
    BlankJingleButtons buttons;
    QString dirJingles;
    JinglePage jingles(g, g, dirJingles, buttons, msgs, files, {});
    // Fills a slot's kind, file and folder; nothing is written to disk, the lookup works on the
    // tables alone.
    const auto put = [](PageTable &t, int n, const QString &folder, const QString &name) {
        t.setCell(n, PageTable::ColKind, "M");
        t.setCell(n, PageTable::ColFile, name);
        t.setCell(n, PageTable::ColFolder, folder);
    };
    put(pages->table(1), 3, "/m/", "a.mp3");
    // A folder with .. resolves to /m/, so this slot also plays /m/a.mp3.
    put(pages->table(1), 5, "/m/sub/../", "a.mp3");
    // Backslashes in a folder are read as slashes.
    put(pages->table(4), 2, "\\m\\", "a.mp3");
    put(pages->table(2), 1, "/m/", "b.mp3");
    // A name that only starts with a.mp3 is a different file.
    put(pages->table(2), 2, "/m/", "a.mp3.bak");
    put(jingles.table(), 7, "/m/", "a.mp3");
    put(pages->table(3), 1, "/m/", "a.mp3");
    // Clearing the kind makes this slot count as empty even though file and folder remain.
    pages->table(3).setCell(1, PageTable::ColKind, ""); // an empty slot plays nothing

    EXPECT_EQ(slotsUsingFiles(*pages, &jingles, {"/m/a.mp3"}),
              "page 1: carts 3 and 5; page 4: cart 2; jingle page: jingle 7");
    EXPECT_EQ(slotsUsingFiles(*pages, &jingles, {"/m/b.mp3", "/x/a.mp3"}), "page 2: cart 1");
    // A folder with its trailing slash matches every file inside it; with nullptr the jingle page
    // is left out.
    EXPECT_EQ(slotsUsingFiles(*pages, nullptr, {"/m/"}),
              "page 1: carts 3 and 5; page 2: carts 1 and 2; page 4: cart 2");
    // A folder written without its trailing slash matches nothing, and c.mp3 is played by no slot.
    EXPECT_EQ(slotsUsingFiles(*pages, &jingles, {"/m/c.mp3", "/m"}), "");
}
