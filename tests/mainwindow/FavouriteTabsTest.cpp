// The favourite tab row: tabs wrap onto more rows, a left release opens the tab's folder, Clear
// empties the tab its menu was opened on, a drop stores on the tab under it, and the font stays readable.
#include "mainwindow/FavouriteTabs.h"

#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include "browser/Favourites.h"
#include "settings/Pgglobal.h"
#include "support/RecordingMessages.h"
#include "support/testsupport.h"

namespace
{

struct Rig {
    zvtest::TempDir dir;
    Pgglobal g;
    zvtest::RecordingMessages msgs;
    QString dirOld;
    QStringList opened;
    browser::Favourites fav{g, msgs, [this] { return dir.file("zorvant2.ini"); },
                            [this](const QString &f) { opened << f; }, dirOld};
    mainwindow::FavouriteTabs tabs{fav};
};

} // namespace

TEST(FavouriteTabs, WrapOpenClearDropAndFont)
{
    Rig r;
    r.tabs.resize(120, 100);
    EXPECT_GT(r.tabs.tabRect(10).top(), r.tabs.tabRect(1).top()); // wrapped
    EXPECT_GT(r.tabs.heightForWidth(120), r.tabs.heightForWidth(2000));
    EXPECT_EQ(r.tabs.currentIndex(), -1);

    // A drop on tab 3 stores what the drag source holds; a file entry or a point off the tabs nothing.
    EXPECT_TRUE(r.tabs.AdvPageControl1DragDrop(r.tabs.tabRect(3).center(), "/music/Rock & Roll"));
    EXPECT_EQ(r.fav.folder(3), "/music/Rock & Roll");
    EXPECT_FALSE(r.tabs.AdvPageControl1DragDrop(r.tabs.tabRect(4).center(), ""));
    EXPECT_FALSE(r.tabs.AdvPageControl1DragDrop(QPoint(119, 99), "/music"));
    EXPECT_EQ(r.fav.folder(4), "");

    // Left release on tab 3: active, and its folder opens; on an empty tab it only becomes active.
    QTest::mouseClick(&r.tabs, Qt::LeftButton, {}, r.tabs.tabRect(3).center());
    EXPECT_EQ(r.tabs.currentIndex(), 2);
    EXPECT_EQ(r.opened, QStringList{"/music/Rock & Roll"});
    QTest::mouseClick(&r.tabs, Qt::LeftButton, {}, r.tabs.tabRect(5).center());
    EXPECT_EQ(r.tabs.currentIndex(), 4);
    EXPECT_EQ(r.opened.size(), 1);

    // Clear from the popup opened on tab 3 clears tab 3 at once; a later right click on another
    // tab (to reach Font +) clears nothing, and off the tabs Clear is greyed out.
    r.tabs.AdvPageControl1DragDrop(r.tabs.tabRect(4).center(), "/jingles");
    auto *clear = r.tabs.PopupMenu_tabsheet->findChild<QAction *>("Clear_item_tabset");
    QTest::mouseClick(&r.tabs, Qt::RightButton, {}, r.tabs.tabRect(3).center());
    ASSERT_TRUE(clear->isEnabled());
    clear->trigger();
    r.tabs.PopupMenu_tabsheet->hide();
    EXPECT_EQ(r.fav.folder(3), "");
    QTest::mouseClick(&r.tabs, Qt::RightButton, {}, r.tabs.tabRect(4).center());
    r.tabs.PopupMenu_tabsheet->hide();
    EXPECT_EQ(r.fav.folder(4), "/jingles");
    QTest::mouseClick(&r.tabs, Qt::RightButton, {}, QPoint(119, 99));
    r.tabs.PopupMenu_tabsheet->hide();
    EXPECT_FALSE(clear->isEnabled());

    // Font - stops at a readable size, Font + at a sane one.
    for (int i = 0; i < 20; ++i)
        r.tabs.Font_menor_tabsheetClick();
    EXPECT_EQ(r.tabs.font().pointSize(), 6);
    for (int i = 0; i < 40; ++i)
        r.tabs.Font_maior_tabsheetClick();
    EXPECT_EQ(r.tabs.font().pointSize(), 36);
}
