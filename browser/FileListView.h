#pragma once
// The browser list vst_filelistbox: a table over FileListModel with hot tracking, its own
// colours and column widths, and its events forwarded to the FileBrowser controller.
#include <QItemSelection>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>
#include <memory>

class QMimeData;

namespace browser
{

class FileBrowser;
class FileListActions;
struct TFileListData;

// Paints the row under the mouse in lime (hot tracking) and makes the name editor.
class FileListDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void setHotRow(int row) { hotRow_ = row; }
    int hotRow() const { return hotRow_; }
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    // Applies a typed name to a row; false when it could not be applied.
    std::function<bool(int row, const QString &name)> endEdit;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

signals:
    // The pointer left the name editor with the button held: the edit ends and the entry is dragged.
    void dragRequested();

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    int hotRow_ = -1;
};

class FileListView : public QTableView
{
    Q_OBJECT
public:
    explicit FileListView(FileBrowser &browser, QWidget *parent = nullptr);
    ~FileListView() override;

    // The entries selected, in the list's order, and the focused one (null when none).
    QList<TFileListData> selectedEntries() const;
    const TFileListData *focusedEntry() const;
    // Deselects the row of a path (the Copy action walks and deselects).
    void deselect(const QString &path);
    int focusedRow() const;
    // What a drag of the selection carries: the files' URLs and, for drops inside the window,
    // the focused entry. Null without a selection.
    QMimeData *dragMime() const;
    // The selection and focused entry as they were before the press that began the last drag
    // (a drop that filled nothing).
    void restoreSelectionBeforeDrag();

    // Renaming and deleting; without them the list edits nothing.
    void setActions(std::unique_ptr<FileListActions> actions);
    // Opens the name editor on the focused entry (Rename, F2; never a click).
    bool startRename();
    // Deletes the selected files after asking.
    void deleteSelected();

    // Icons by imgidx: pages with A, V, I, R, a folder, a folder with an upward arrow.
    static QList<QIcon> kindIcons();

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void applyFont(int points);
    void setHotRow(int row);
    void clampSection(int section, int newSize);

    FileBrowser &browser_;
    FileListDelegate *delegate_;
    std::unique_ptr<FileListActions> actions_;
    int pressedKey_ = 0;                  // the last key pressed on the list, until its release
    QItemSelection selectionBeforePress_; // put back when a drag begun by the press drops nothing
    QPersistentModelIndex currentBeforePress_;
};

} // namespace browser
