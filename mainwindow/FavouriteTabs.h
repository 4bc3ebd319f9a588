#pragma once
// AdvPageControl1: the favourite-folder tabs, numbered, wrapping onto as many rows as the width
// needs, with one active tab or none. It draws what browser::Favourites holds and forwards the
// pointer to it: drops, left and right releases, the tooltip of the tab under the mouse, and the
// popup PopupMenu_tabsheet (Clear, Font +, Font -).
#include <QPointer>
#include <QWidget>
#include <functional>

class QAction;
class QMenu;

namespace browser
{
class Favourites;
}

namespace mainwindow
{

class FavouriteTabs : public QWidget
{
    Q_OBJECT
public:
    FavouriteTabs(browser::Favourites &favourites, QWidget *parent = nullptr);

    // What a drop brings: the folder the drag source holds, or "" (a file, "..", a cart...).
    void setFolderOfDrop(std::function<QString(const QDropEvent *)> folderOf)
    {
        folderOf_ = std::move(folderOf);
    }

    int currentIndex() const { return current_; } // 0-based, -1 none
    void setCurrentIndex(int index);
    int tabAt(const QPoint &p) const; // 1-based, 0 none
    QRect tabRect(int n) const;

    // A drop at a point of the row bringing a folder ("" for anything else): stored on the tab there.
    bool AdvPageControl1DragDrop(const QPoint &at, const QString &folder);
    void Font_maior_tabsheetClick();
    void Font_menor_tabsheetClick();

    QMenu *PopupMenu_tabsheet = nullptr;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {40, kTabHeight}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    static constexpr int kTabHeight = 22;
    QList<QRect> layoutTabs(int width) const;
    QList<QRect> rects() const;
    void relayout();
    void setFontSize(int size);

    browser::Favourites &fav_;
    std::function<QString(const QDropEvent *)> folderOf_;
    int current_ = -1;
    int menuTab_ = 0; // 1-based tab the popup was opened on, 0 none
    QAction *clear_ = nullptr;
};

} // namespace mainwindow
