#pragma once
// The browser list vst_filelistbox: a table over FileListModel with hot tracking, its own
// colours and column widths, and its events forwarded to the FileBrowser controller.
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <QTableView>

class QMimeData;

namespace browser
{

class FileBrowser;
struct TFileListData;

// Paints the row under the mouse in lime (hot tracking).
class FileListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void setHotRow(int row) { hotRow_ = row; }
    int hotRow() const { return hotRow_; }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    int hotRow_ = -1;
};

class FileListView : public QTableView {
    Q_OBJECT
public:
    explicit FileListView(FileBrowser &browser, QWidget *parent = nullptr);

    // The entries selected, in the list's order, and the focused one (null when none).
    QList<TFileListData> selectedEntries() const;
    const TFileListData *focusedEntry() const;
    // Deselects the row of a path (the Copy action walks and deselects).
    void deselect(const QString &path);
    int focusedRow() const;
    // What a drag of the selection carries: the files' URLs and, for drops inside the window,
    // the focused entry. Null without a selection.
    QMimeData *dragMime() const;

    // Icons by imgidx: pages with A, V, I, R, a folder, a folder with an upward arrow.
    static QList<QIcon> kindIcons();

protected:
    void paintEvent(QPaintEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    void applyFont(int points);
    void setHotRow(int row);
    void clampSection(int section, int newSize);

    FileBrowser &browser_;
    FileListDelegate *delegate_;
};

} // namespace browser
