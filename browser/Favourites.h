#pragma once
// The favourite-folder tabs above the file list: which folder each tab holds, storing a folder
// dropped on a tab, opening it, clearing it, adding and removing tabs at the end of the row.
// Every change is written to the [FAVORITES] section of the settings file at once. The tab row
// itself (mainwindow's FavouriteTabs) only draws what this holds and forwards the pointer.
#include <QString>
#include <QStringList>
#include <functional>

struct PgSettings;

namespace platform
{
class MessageService;
}

namespace browser
{

class Favourites
{
public:
    static constexpr int kDesignTabs = 10; // the row never has fewer

    // settingsPath: the settings file; changedir opens a folder in the list, whose previous folder
    // dir_old a drop updates.
    Favourites(PgSettings &g, platform::MessageService &messages, std::function<QString()> settingsPath,
               std::function<void(const QString &folder)> changedir, QString &dir_old);

    // At start: qtde tabs (at least ten) with the folders read from the file.
    void load(int qtde, const QStringList &folders);

    int count() const { return int(folders_.size()); }
    QString folder(int n) const { return folders_.value(n - 1); } // the tab's hint
    QString caption(int n) const;

    // A folder dropped on tab n (a folder entry of the list other than "." and "..", or the
    // folder box's path); false when nothing was stored.
    bool AdvPageControl1DragDrop(int n, const QString &folder);
    // Left button released on the active tab n: its folder opens.
    void openTab(int n);
    // Clear from the popup opened on tab n: that tab is emptied at once, its key kept empty.
    void Clear_item_tabsetClick(int n);
    void nova_aba_favorito();
    void VrUpDown1UpClick();
    void VrUpDown1DownClick();

    // Called after any change of the tabs (repaint).
    std::function<void()> changed;

private:
    void write(const QString &key, const QString &value, bool remove = false);
    void notify()
    {
        if (changed)
            changed();
    }

    PgSettings &g_;
    platform::MessageService &messages_;
    std::function<QString()> settingsPath_;
    std::function<void(const QString &)> changedir_;
    QString &dir_old_;
    QStringList folders_;
};

} // namespace browser
