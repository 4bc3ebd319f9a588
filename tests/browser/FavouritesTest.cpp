// The favourite tabs' rules over a real settings file: what a drop stores and writes, Clear, adding and
// removing tabs, and what the file holds after each.
#include "browser/Favourites.h"

#include <QFile>
#include <gtest/gtest.h>

#include "platform/IniFile.h"
#include "settings/Pgglobal.h"
#include "settings/SettingsFile.h"
#include "support/RecordingMessages.h"
#include "support/testsupport.h"

using browser::Favourites;

namespace
{

struct Rig {
    zvtest::TempDir dir;
    Pgglobal g;
    zvtest::RecordingMessages msgs;
    QString dirOld;
    QStringList opened;
    Favourites fav{g, msgs, [this] { return dir.file("zorvant2.ini"); },
                   [this](const QString &f) { opened << f; }, dirOld};
    platform::IniFile ini() { return platform::IniFile(dir.file("zorvant2.ini")); }
    QByteArray bytes()
    {
        return QFile::exists(dir.file("zorvant2.ini")) ? zvtest::readFile(dir.file("zorvant2.ini"))
                                                       : QByteArray();
    }
};

} // namespace

TEST(Favourites, CaptionsShowTheLastFolderNameOrAShortPathWhole)
{
    Rig r;
    EXPECT_EQ(r.fav.count(), 10);
    EXPECT_EQ(r.fav.caption(3), "3");
    r.fav.AdvPageControl1DragDrop(3, "/music/Rock & Roll");
    EXPECT_EQ(r.fav.caption(3), "3-Rock && Roll ");
    r.fav.AdvPageControl1DragDrop(4, "/");
    EXPECT_EQ(r.fav.caption(4), "4-/ ");
    r.fav.AdvPageControl1DragDrop(5, "/mnt/spots/");
    EXPECT_EQ(r.fav.folder(5), "/mnt/spots"); // stored without the trailing separator
    EXPECT_EQ(r.fav.caption(5), "5-spots ");
}

TEST(Favourites, ADropStoresTheFolderBecomesTheBrowseFolderAndIsWrittenAtOnce)
{
    Rig r;
    r.g.pasta_scripts = "/scripts/";
    EXPECT_FALSE(r.fav.AdvPageControl1DragDrop(0, "/music")); // no tab under the drop
    EXPECT_FALSE(r.fav.AdvPageControl1DragDrop(3, ""));       // a file, "..", a cart
    EXPECT_TRUE(r.bytes().isEmpty());
    ASSERT_TRUE(r.fav.AdvPageControl1DragDrop(3, "/music"));
    EXPECT_EQ(r.g.pasta_atual, "/music/");
    EXPECT_EQ(r.dirOld, "/music/");
    EXPECT_TRUE(r.opened.isEmpty()); // the list is not refreshed
    EXPECT_EQ(r.ini().readString("FAVORITES", "favorite_3"), "/music");
    EXPECT_FALSE(r.ini().valueExists("FAVORITES", "qtde"));
    // The scripts folder itself does not become the previous folder.
    r.fav.AdvPageControl1DragDrop(4, "/SCRIPTS");
    EXPECT_EQ(r.dirOld, "/music/");
    // A left click opens a tab's folder; an empty tab opens nothing.
    r.fav.openTab(3);
    r.fav.openTab(6);
    EXPECT_EQ(r.opened, QStringList{"/music"});
    EXPECT_TRUE(r.msgs.shown.isEmpty());
}

TEST(Favourites, ClearEmptiesItsOwnTabAtOnceAndKeepsItsKey)
{
    Rig r;
    r.fav.AdvPageControl1DragDrop(2, "/a");
    r.fav.AdvPageControl1DragDrop(3, "/b");
    r.fav.Clear_item_tabsetClick(0); // no tab under the menu: nothing
    r.fav.Clear_item_tabsetClick(11);
    EXPECT_EQ(r.fav.folder(2), "/a");
    r.fav.Clear_item_tabsetClick(2);
    EXPECT_EQ(r.fav.folder(2), "");
    EXPECT_EQ(r.fav.caption(2), "2");
    EXPECT_TRUE(r.ini().valueExists("FAVORITES", "favorite_2"));
    EXPECT_EQ(r.ini().readString("FAVORITES", "favorite_2", "x"), "");
    EXPECT_EQ(r.fav.folder(3), "/b");
}

TEST(Favourites, TabsAreAddedAndRemovedAtTheEndNeverBelowTen)
{
    Rig r;
    r.fav.VrUpDown1DownClick();
    EXPECT_EQ(r.fav.count(), 10);
    EXPECT_TRUE(r.bytes().isEmpty());
    r.fav.VrUpDown1UpClick();
    r.fav.VrUpDown1UpClick();
    EXPECT_EQ(r.fav.count(), 12);
    EXPECT_EQ(r.ini().readString("FAVORITES", "qtde"), "12");
    EXPECT_FALSE(r.ini().valueExists("FAVORITES", "favorite_12"));
    // An empty last tab goes without a question.
    r.fav.VrUpDown1DownClick();
    EXPECT_EQ(r.fav.count(), 11);
    EXPECT_TRUE(r.msgs.shown.isEmpty());
    // A tab with a folder asks, showing "&" once; No keeps everything, Yes removes it and its key.
    r.fav.AdvPageControl1DragDrop(11, "/x/Rock & Roll");
    const QByteArray before = r.bytes();
    r.msgs.answer = platform::MsgResult::No;
    r.fav.VrUpDown1DownClick();
    ASSERT_EQ(r.msgs.shown.size(), 1);
    EXPECT_EQ(r.msgs.texts()[0], "Remove 11-Rock & Roll  ?");
    EXPECT_EQ(r.fav.count(), 11);
    EXPECT_EQ(r.bytes(), before);
    r.msgs.answer = platform::MsgResult::Yes;
    r.fav.VrUpDown1DownClick();
    EXPECT_EQ(r.fav.count(), 10);
    EXPECT_FALSE(r.ini().valueExists("FAVORITES", "favorite_11"));
    EXPECT_EQ(r.ini().readString("FAVORITES", "qtde"), "10");
}

TEST(Favourites, LoadTakesAtLeastTenTabs)
{
    Rig r;
    r.fav.load(3, {"/a"});
    EXPECT_EQ(r.fav.count(), 10);
    EXPECT_EQ(r.fav.folder(1), "/a");
    r.fav.load(12, {"/a", "", "/c"});
    EXPECT_EQ(r.fav.count(), 12);
    EXPECT_EQ(r.fav.folder(3), "/c");
}

// The row stops at the number of tabs the settings file keeps, and every tab written comes back
// at the next start.
TEST(Favourites, NoTabPastWhatTheNextStartKeeps)
{
    Rig r;
    while (r.fav.count() < settings::kMaxFavorites)
        r.fav.VrUpDown1UpClick();
    ASSERT_TRUE(r.msgs.shown.isEmpty());
    r.fav.AdvPageControl1DragDrop(settings::kMaxFavorites, "/last");
    r.fav.VrUpDown1UpClick();
    EXPECT_EQ(r.fav.count(), settings::kMaxFavorites);
    ASSERT_EQ(r.msgs.shown.size(), 1);
    EXPECT_TRUE(r.msgs.texts()[0].contains("100"));
    EXPECT_EQ(r.ini().readString("FAVORITES", "qtde"), "100");

    Pgglobal g;
    settings::MainSettings m;
    settings::loadSettingsFile(r.ini(), g, m);
    Rig next;
    next.fav.load(m.qtde, m.favorites);
    EXPECT_EQ(next.fav.count(), settings::kMaxFavorites);
    EXPECT_EQ(next.fav.folder(settings::kMaxFavorites), "/last");
}
