#include <QCheckBox>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "components/TGlowButton.h"
#include "components/TvynParButton.h"
#include "mainwindow/CopyToCarts.h"
#include "mainwindow/MainChannels.h"
#include "pages/PageController.h"
#include "pages/PageView.h"
#include "pages/TimeFormats.h"
#include "platform/FileChooser.h"
#include "support/ChannelWidgetsRig.h"
#include "support/FakeSelection.h"

using namespace chtest;

namespace
{

// The channel strips with their switches on real widgets over a real page view.
struct WidgetRig : ChannelWidgetsRig {
    WidgetRig()
    {
        w.CHK_MIX = new QCheckBox(&form);
        w.chk_fade = new QCheckBox(&form);
        w.ck_stop_and_play = new QCheckBox(&form);
        w.chk_auto = new QCheckBox(&form);
        w.bt_mic = new QToolButton(&form);
        g.cfg_stop_and_play = true;
        makeChannels();
        w.ck_stop_and_play->setChecked(true);
        form.resize(1000, 600);
    }
    void cart(int n, int ms)
    {
        const QString path = dir.file(QStringLiteral("c%1.wav").arg(n));
        writeSine(path, ms);
        PageTable &t = pages->table(1);
        t.setCell(n, PageTable::ColKind, "M");
        t.setCell(n, PageTable::ColFile, QStringLiteral("c%1.wav").arg(n));
        t.setCell(n, PageTable::ColFolder, dir.slashed());
        t.setCell(n, PageTable::ColLength, formatLengthCell(ms));
        t.setCell(n, PageTable::ColTime, DurtoStr(ms));
        pages->setLabel(n, QStringLiteral("c%1.wav").arg(n));
    }
};

} // namespace

TEST(MainChannels, SwitchInterlockAndNextLabels)
{
    WidgetRig r;
    ChannelStripWidgets &s1 = r.mc->strip(1);
    ChannelStripWidgets &s2 = r.mc->strip(2);
    EXPECT_EQ(s1.lblfile->objectName(), "lblfile");
    EXPECT_EQ(s2.pbPosition->objectName(), "pbPosition2");
    EXPECT_EQ(s2.lblPosition_elapsed->objectName(), "lblposition2_elapsed");
    EXPECT_EQ(s1.bt_play->objectName(), "bt_play1");
    EXPECT_EQ(s1.VrIndicator2->objectName(), "VrIndicator12");
    EXPECT_EQ(s2.VrIndicator1->objectName(), "VrIndicator21");

    r.w.CHK_MIX->setChecked(true);
    EXPECT_TRUE(r.g.cfg_mix);
    EXPECT_FALSE(r.w.ck_stop_and_play->isChecked());
    EXPECT_FALSE(r.w.ck_stop_and_play->isEnabled());
    EXPECT_FALSE(r.g.cfg_stop_and_play); // its own handler ran
    EXPECT_TRUE(s1.lbl_next->isHidden() && s2.lbl_next->isHidden());
    r.w.chk_auto->setChecked(true);
    r.w.CHK_MIX->setChecked(false);
    EXPECT_FALSE(r.w.ck_stop_and_play->isEnabled()); // AUTO still on
    EXPECT_FALSE(s1.lbl_next->isHidden());
    r.w.chk_auto->setChecked(false);
    EXPECT_TRUE(r.w.ck_stop_and_play->isEnabled());
    EXPECT_FALSE(r.w.ck_stop_and_play->isChecked());
    r.w.chk_fade->setChecked(true);
    EXPECT_TRUE(r.g.cfg_fade);

    // a number panel selects its slot; a right click on a duration label clears the slot
    r.cart(3, 1000);
    QTest::mouseClick(r.view->ncart(3), Qt::LeftButton);
    EXPECT_EQ(r.g.cart_sel, 3);
    EXPECT_EQ(r.view->ncartColor(3), platform::clLime);
    QTest::mouseClick(r.view->lbl_duracao(3), Qt::RightButton);
    EXPECT_EQ(r.view->caption(3), "");
}

TEST(MainChannels, CartClickPlaysAndTheVideoGuardBlocksOnlyTheTransport)
{
    WidgetRig r;
    r.cart(1, 5000);
    PageTable &t = r.pages->table(1);
    t.setCell(2, PageTable::ColKind, "M");
    t.setCell(2, PageTable::ColFile, "v.mp4");
    t.setCell(2, PageTable::ColFolder, r.dir.slashed());
    r.pages->setLabel(2, "v.mp4");
    std::vector<std::pair<float, int>> levels; // what reaches the video's sound
    r.mc->engine().hooks.videoLevel = [&](float level, int ms) { levels.push_back({level, ms}); };
    r.form.show();

    QTest::mouseClick(r.view->bt_cart(2), Qt::LeftButton);
    ASSERT_EQ(r.mc->engine().videoChannel(), 1) << r.messages.texts().join('\n').toStdString();
    EXPECT_EQ(r.view->ncartColor(2), platform::clRed);
    EXPECT_EQ(r.mc->strip(1).lblfile->text(), "v.mp4");
    QTest::mouseClick(r.mc->strip(1).bt_pause, Qt::LeftButton);
    QTest::mouseClick(r.mc->strip(1).bt_eject, Qt::LeftButton);
    EXPECT_EQ(r.mc->engine().videoChannel(), 1);
    EXPECT_EQ(r.mc->engine().state(1).cart, 2);
    r.mc->strip(1).trackVolume->setValue(40); // the fader still acts, on the video's sound
    ASSERT_FALSE(levels.empty());
    EXPECT_NEAR(levels.back().first, 0.40f, 0.001f);
    QTest::mouseClick(r.w.bt_mic, Qt::LeftButton); // and TALK ducks it
    EXPECT_TRUE(r.mc->transport().talkOn());
    EXPECT_TRUE(r.w.bt_mic->isChecked());
    EXPECT_EQ(levels.back().second, r.g.fademic);
    EXPECT_LT(levels.back().first, 0.40f);

    // The window hands the video's end back: the transport acts on the next cart.
    r.mc->engine().videoClosed();
    r.mc->engine().tick(1);
    EXPECT_EQ(r.mc->engine().videoChannel(), 0);
    r.clock.advance(250); // past the click guard
    QTest::mouseClick(r.view->bt_cart(1), Qt::LeftButton);
    ASSERT_TRUE(r.mc->engine().isPlaying(1)) << r.messages.texts().join('\n').toStdString();
    EXPECT_EQ(r.view->ncartColor(1), platform::clRed);
    EXPECT_TRUE(r.mc->strip(1).bt_play->isChecked());
    EXPECT_EQ(r.mc->strip(1).lblfile->text(), "c1.wav");
    QTest::mouseClick(r.mc->strip(1).bt_pause, Qt::LeftButton);
    EXPECT_TRUE(r.mc->engine().isPaused(1));
    EXPECT_EQ(r.view->ncartColor(1), platform::clYellow);
    // the engine moving the fader does not set the volume again
    r.audio.setVolume(r.g.stream1, 0.555f);
    r.mc->strip(1).setFader(30);
    EXPECT_NEAR(r.audio.volume(r.g.stream1).value_or(-1), 0.555f, 0.001f);
}

// The strips send commands and the page shows the engine's marks: the repeat button and the fader
// set the engine's switch and level, which the next cart cued takes; a page switch paints the
// channels' carts from their marks, and a cart the operator stopped stays idle while it fades.
TEST(MainChannels, StripsSendCommandsAndThePageShowsTheEnginesMarks)
{
    WidgetRig r;
    r.cart(1, 5000);
    r.cart(2, 5000);
    r.form.show();
    r.w.ck_stop_and_play->setChecked(false); // a click while channel 1 plays cues the cart
    ChannelStripWidgets &s2 = r.mc->strip(2);
    QTest::mouseClick(s2.bt_repeat, Qt::LeftButton);
    s2.trackVolume->setValue(25);
    EXPECT_TRUE(r.mc->engine().state(2).repeat);
    EXPECT_EQ(r.mc->engine().state(2).volume, 25);

    QTest::mouseClick(r.view->bt_cart(1), Qt::LeftButton);
    r.clock.advance(250); // past the click guard
    QTest::mouseClick(r.view->bt_cart(2), Qt::LeftButton);
    ASSERT_EQ(r.mc->engine().state(2).cart, 2) << r.messages.texts().join('\n').toStdString();
    EXPECT_TRUE(r.mc->engine().state(2).loop);
    EXPECT_NEAR(r.audio.volume(r.g.stream2).value_or(-1), 0.25f, 0.001f);
    EXPECT_EQ(s2.lblfile->text(), "c2.wav");

    r.pages->muda_pagina(2);
    EXPECT_EQ(r.view->ncartColor(1), platform::clBtnFace);
    r.pages->muda_pagina(1);
    EXPECT_EQ(r.view->ncartColor(1), platform::clRed);
    EXPECT_EQ(r.view->ncartColor(2), platform::clYellow);

    r.w.chk_fade->setChecked(true);
    r.g.timefadeout = 2000;
    r.clock.advance(250);
    QTest::mouseClick(r.view->bt_cart(1), Qt::LeftButton);
    ASSERT_TRUE(r.mc->engine().state(1).statusfade);
    EXPECT_EQ(r.view->ncartColor(1), platform::clBtnFace);
    r.pages->muda_pagina(2);
    r.pages->muda_pagina(1);
    EXPECT_EQ(r.view->ncartColor(1), platform::clBtnFace);
    EXPECT_EQ(r.view->ncartColor(2), platform::clYellow);
    EXPECT_TRUE(r.mc->engine().isPlaying(1));
}

// Under AUTO the cart after one of a page not on screen starts under the title its button shows
// when its page is on screen, and the page on screen keeps its colours, captions and focus; its
// own page shows it red once it comes on screen. A slot of the page on screen is titled as it
// reads, also where that is not what its row would give (a drop shows the bare name).
TEST(MainChannels, ACartOfAPageNotOnScreenStartsUnderItsOwnTitleAndLeavesThePageOnScreenAlone)
{
    WidgetRig r;
    r.g.cfg_use_tag = true;
    r.cart(3, 5000);
    r.pages->setLabel(3, "c3");
    PageTable &t = r.pages->table(2);
    for (int n : {1, 2}) {
        const QString name = QStringLiteral("p%1.wav").arg(n);
        writeSine(r.dir.file(name), 5000);
        t.setCell(n, PageTable::ColKind, "M");
        t.setCell(n, PageTable::ColFile, name);
        t.setCell(n, PageTable::ColFolder, r.dir.slashed());
        t.setCell(n, PageTable::ColLength, formatLengthCell(5000));
    }
    t.setCell(2, PageTable::ColTitle, "Rock & Roll");
    t.setCell(2, PageTable::ColArtist, "Band");
    r.form.show();
    playout::ChannelEngine &e = r.mc->engine();
    const auto click = [&](int n) {
        r.clock.advance(250); // past the click guard
        QTest::mouseClick(r.view->bt_cart(n), Qt::LeftButton);
    };

    click(3);
    EXPECT_EQ(r.mc->strip(1).lblfile->text(), "c3");
    e.stopNow(1);
    // Cart 2 of page 2 started with its page on screen: the title to keep.
    r.pages->muda_pagina(2);
    click(2);
    const QString title = r.mc->strip(1).lblfile->text();
    EXPECT_EQ(title, "Rock & Roll-Band");
    e.stopNow(1);

    r.w.chk_auto->setChecked(true);
    click(1);
    ASSERT_TRUE(e.isPlaying(1)) << r.messages.texts().join('\n').toStdString();
    r.pages->muda_pagina(1);
    r.view->bt_cart(5)->setFocus();
    const auto page1 = [&] {
        QStringList v;
        for (int n = 1; n <= 24; ++n)
            v << QStringLiteral("%1:%2:%3:%4")
                     .arg(n)
                     .arg(r.view->ncartColor(n))
                     .arg(r.view->cartColor(n))
                     .arg(r.view->caption(n));
        return v;
    };
    const QStringList before = page1();
    e.stopNow(1); // the sequence goes on with cart 2 of page 2
    ASSERT_EQ(e.state(2).cart, 2) << r.messages.texts().join('\n').toStdString();
    EXPECT_EQ(e.state(2).pagina, 2);
    EXPECT_EQ(r.mc->strip(2).lblfile->text(), title);
    EXPECT_EQ(r.pages->page(), 1);
    EXPECT_EQ(page1(), before);
    EXPECT_EQ(r.form.focusWidget(), r.view->bt_cart(5));
    r.pages->muda_pagina(2);
    EXPECT_EQ(r.view->ncartColor(2), platform::clRed);
    EXPECT_EQ(r.view->ncartColor(1), platform::clBtnFace);
}

TEST(MainChannels, WithAutoOnAClickOnTheFinishTimeFieldPlaysTheCart)
{
    WidgetRig r;
    r.cart(1, 5000);
    r.cart(2, 5000);
    r.cells[1]->setGeometry(0, 400, 300, 80); // slot 2 alone, over nothing else
    r.cells[1]->raise();
    r.form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&r.form));
    r.w.chk_auto->setChecked(true);
    ASSERT_TRUE(r.view->finishTimeShown(2));
    // Through the window, as the pointer clicks: the field lies on the button's lower right.
    QLineEdit *field = r.view->lb_timefinished(2);
    const QPoint at = field->mapTo(&r.form, field->rect().center());
    ASSERT_EQ(r.form.childAt(at), r.view->bt_cart(2)) << "the field takes the click";
    QTest::mouseClick(r.form.windowHandle(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(r.mc->engine().isPlaying(1)) << r.messages.texts().join('\n').toStdString();
    EXPECT_EQ(r.g.cart_canal1, 2);
}

TEST(MainChannels, CopyProbesTheFileOnTheCueDeviceAndFillsTheSlot)
{
    WidgetRig r;
    r.g.dev_cue = 3;
    writeSine(r.dir.file("new.wav"), 2600);
    auto list = std::make_unique<FakeSelection>();
    list->add("new.wav", browser::TFileListData::Audio, r.dir.slashed());
    CopyToCarts copy(r.g, r.g, *r.pages, *r.view, r.messages);
    QSignalSpy done(&copy.job(), &CopyJob::finished);
    copy.bt_copyClick(std::move(list));
    ASSERT_TRUE(done.wait(20000));
    EXPECT_FALSE(done.first().first().toBool());
    EXPECT_EQ(r.view->caption(1), "new.wav");
    EXPECT_EQ(r.view->duracao(1), "00:03");
    EXPECT_EQ(r.pages->table(1).cell(1, PageTable::ColLength), "2600.0");
    EXPECT_EQ(r.g.stream_probe, 0u); // the probe is freed
    EXPECT_EQ(r.g.cart_sel, 2);
}

TEST(MainChannels, OneClickOnThePositionBarSeeksAndTheHoverLabelMovesNothing)
{
    WidgetRig r;
    r.cart(1, 8000);
    r.form.show();
    QTest::mouseClick(r.view->bt_cart(1), Qt::LeftButton);
    ASSERT_TRUE(r.mc->engine().isPlaying(1)) << r.messages.texts().join('\n').toStdString();
    ChannelStripWidgets &s = r.mc->strip(1);
    QCoreApplication::processEvents();
    const QRect bar = s.pbPosition->geometry();
    const QRect title = s.lblfile->geometry();

    // The pointer enters the bar: the label shows up, nothing above or at the bar moves.
    const QPointF middle(bar.width() / 2.0, bar.height() / 2.0);
    QEnterEvent enter(middle, s.pbPosition->mapToGlobal(middle), s.pbPosition->mapToGlobal(middle));
    QCoreApplication::sendEvent(s.pbPosition, &enter);
    QTest::mouseMove(s.pbPosition, middle.toPoint());
    QCoreApplication::processEvents();
    EXPECT_TRUE(s.lb_position->isVisible());
    EXPECT_EQ(s.pbPosition->geometry(), bar);
    EXPECT_EQ(s.lblfile->geometry(), title);

    // The first click at the middle seeks there.
    QTest::mouseClick(s.pbPosition, Qt::LeftButton, {}, middle.toPoint());
    const double at = r.audio.toSeconds(r.g.stream1, r.audio.position(r.g.stream1));
    EXPECT_NEAR(at, 4.0, 0.2);

    // Leaving hides the label, again without moving anything; entering again shows no stale value.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(s.pbPosition, &leave);
    QCoreApplication::processEvents();
    EXPECT_FALSE(s.lb_position->isVisible());
    EXPECT_EQ(s.pbPosition->geometry(), bar);
    QCoreApplication::sendEvent(s.pbPosition, &enter);
    EXPECT_EQ(s.lb_position->text(), "");
}
