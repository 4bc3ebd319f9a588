#include "browser/FileListView.h"

#include "browser/FileBrowser.h"
#include "browser/FileListActions.h"
#include "browser/FileNameEditor.h"
#include "platform/InWindowDrag.h"

#include <QApplication>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

#include <utility>

namespace browser
{

namespace
{

struct ColumnWidths {
    int width, min, max;
};
constexpr ColumnWidths kColumns[FileListModel::ColumnCount] = {
    {255, 100, 1000}, {143, 50, 210}, {210, 50, 210}, {100, 100, 300}, {150, 100, 1000}};

QIcon pageIcon(QChar letter)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0x60, 0x60, 0x60));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({QPointF(2.5, 0.5), QPointF(10.5, 0.5), QPointF(13.5, 3.5), QPointF(13.5, 15.5),
                             QPointF(2.5, 15.5)}));
    QFont f(QStringLiteral("Verdana"));
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0x10, 0x40, 0xA0));
    p.drawText(QRect(2, 3, 12, 12), Qt::AlignCenter, QString(letter));
    return QIcon(pm);
}

QIcon folderIcon(bool up)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0x80, 0x60, 0x10));
    p.setBrush(QColor(0xF0, 0xC8, 0x50));
    p.drawRect(QRectF(0.5, 4.5, 15, 10));
    p.drawRect(QRectF(0.5, 2.5, 6, 2));
    if (up) {
        p.setPen(QPen(QColor(0x10, 0x60, 0x10), 1.6));
        p.drawLine(QPointF(8, 13), QPointF(8, 6.5));
        p.drawLine(QPointF(8, 6), QPointF(5, 9));
        p.drawLine(QPointF(8, 6), QPointF(11, 9));
    }
    return QIcon(pm);
}

} // namespace

void FileListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    if (index.row() == hotRow_ && !(opt.state & QStyle::State_Selected))
        opt.palette.setColor(QPalette::Text, QColor(0x00, 0xFF, 0x00));
    QStyledItemDelegate::paint(painter, opt, index);
}

QWidget *FileListDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                        const QModelIndex &index) const
{
    auto *view = qobject_cast<QAbstractItemView *>(this->parent());
    auto *editor = new FileNameEditor(view, parent);
    editor->setMaxLength(FileListActions::kMaxNameLength);
    editor->setFont(view ? view->font() : parent->font());
    const QPersistentModelIndex at(index);
    auto *self = const_cast<FileListDelegate *>(this);
    editor->apply = [self, at](const QString &name) {
        return !self->endEdit || !at.isValid() || self->endEdit(at.row(), name);
    };
    connect(editor, &FileNameEditor::applied, self,
            [self, editor] { emit self->closeEditor(editor, NoHint); });
    connect(editor, &FileNameEditor::cancelled, self,
            [self, editor] { emit self->closeEditor(editor, RevertModelCache); });
    connect(editor, &FileNameEditor::dragRequested, self, [self, editor] {
        emit self->closeEditor(editor, RevertModelCache);
        emit self->dragRequested();
    });
    return editor;
}

void FileListDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *e = qobject_cast<FileNameEditor *>(editor))
        e->setText(index.data(Qt::DisplayRole).toString());
}

void FileListDelegate::setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const
{
    // Only Enter applies a name (FileNameEditor::apply). The list ending the edit itself (its
    // focus moved on, a click elsewhere, the window left) cancels it: a stray key typed into a
    // forgotten editor must never rename a file.
}

void FileListDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const
{
    // Over the name's text, the icon left visible, up to the column's right edge.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QStyle *style = opt.widget ? opt.widget->style() : editor->style();
    QRect r = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
    r.setRight(option.rect.right());
    // Tall enough for its frame and a whole line of text, centred on the row (it may overlap the
    // neighbouring rows a little at small row heights).
    const int h = qMax(r.height(), editor->fontMetrics().height() + 6);
    r.setTop(option.rect.center().y() - h / 2);
    r.setHeight(h);
    editor->setGeometry(r);
}

bool FileListDelegate::eventFilter(QObject *object, QEvent *event)
{
    if (auto *e = qobject_cast<FileNameEditor *>(object)) {
        // The editor does its own keys; a message shown while applying does not end the edit.
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease ||
            event->type() == QEvent::ShortcutOverride)
            return false;
        if (event->type() == QEvent::FocusOut && e->applying())
            return false;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

QList<QIcon> FileListView::kindIcons()
{
    return {pageIcon(u'A'), pageIcon(u'V'),    pageIcon(u'I'),
            pageIcon(u'R'), folderIcon(false), folderIcon(true)};
}

FileListView::FileListView(FileBrowser &browser, QWidget *parent)
    : QTableView(parent), browser_(browser), delegate_(new FileListDelegate(this))
{
    setObjectName(QStringLiteral("vst_filelistbox"));
    browser_.model().setIcons(kindIcons());
    setModel(&browser_.model());
    setItemDelegate(delegate_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    setMouseTracking(true);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setAcceptDrops(false);
    setIconSize(QSize(16, 16));
    verticalHeader()->hide();
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setStyleSheet(QStringLiteral("QTableView { background: black; gridline-color: #404040;"
                                 " selection-background-color: #2050A0; }"));
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::black);
    pal.setColor(QPalette::Text, QColor(0xC0, 0xDC, 0xC0));
    setPalette(pal);

    QHeaderView *h = horizontalHeader();
    h->setSectionsClickable(true);
    h->setSortIndicatorShown(false);
    h->setHighlightSections(false);
    h->setStretchLastSection(false);
    for (int c = 0; c < FileListModel::ColumnCount; ++c)
        h->resizeSection(c, kColumns[c].width);
    h->setMinimumSectionSize(50);
    connect(h, &QHeaderView::sectionResized, this, [this](int s, int, int n) { clampSection(s, n); });
    connect(h, &QHeaderView::sectionClicked, this,
            [this](int section) { browser_.vst_filelistboxHeaderClick(section, Qt::LeftButton); });
    connect(&browser_, &FileBrowser::sortIndicatorChanged, this, [h](int column, Qt::SortOrder order) {
        h->setSortIndicatorShown(column >= 0);
        if (column >= 0)
            h->setSortIndicator(column, order);
    });
    connect(&browser_, &FileBrowser::fontSizeChanged, this, &FileListView::applyFont);
    connect(&browser_, &FileBrowser::cueModeChanged, this, [this](bool on) {
        // The list's text turns orange while a click hands entries to the cue window.
        QPalette p = palette();
        p.setColor(QPalette::Text, on ? QColor(0xFA, 0x7E, 0x32) : QColor(0xC0, 0xDC, 0xC0));
        setPalette(p);
    });
    connect(&browser_, &FileBrowser::focusListRequested, this, [this] { setFocus(); });
    connect(&browser_, &FileBrowser::durationsToggled, this, [this] { viewport()->update(); });
    connect(&browser_, &FileBrowser::busyChanged, this, [](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else if (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    });
    applyFont(browser_.fontSize());
    // A refresh takes an open editor away unapplied, with no key release to clear the mark.
    connect(&browser_.model(), &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        if (state() == EditingState)
            browser_.renaming = false;
    });
    // After the editor's own mouse event has returned: the drag runs a loop of its own.
    connect(
        delegate_, &FileListDelegate::dragRequested, this,
        [this] {
            // Begun in the editor, not by a press on the list: a drag that drops nothing keeps
            // the list as it is now.
            selectionBeforePress_ = selectionModel()->selection();
            currentBeforePress_ = selectionModel()->currentIndex();
            startDrag(Qt::CopyAction);
        },
        Qt::QueuedConnection);
}

FileListView::~FileListView() = default;

void FileListView::setActions(std::unique_ptr<FileListActions> actions)
{
    actions_ = std::move(actions);
    FileListActions *a = actions_.get();
    delegate_->endEdit = a ? std::function<bool(int, const QString &)>(
                                 [a](int row, const QString &name) { return a->EndEdit(row, name); })
                           : nullptr;
}

bool FileListView::startRename()
{
    if (!actions_ || state() == EditingState)
        return false;
    const int row = focusedRow();
    if (!actions_->vst_filelistboxEditing(row, FileListModel::ColName))
        return false;
    const QModelIndex at = browser_.model().index(row, FileListModel::ColName);
    scrollTo(at);
    return QAbstractItemView::edit(at, AllEditTriggers, nullptr);
}

void FileListView::deleteSelected()
{
    if (!actions_)
        return;
    QList<int> rows;
    for (const QModelIndex &i : selectionModel()->selectedRows())
        rows.append(i.row());
    std::sort(rows.begin(), rows.end());
    actions_->delete_listboxClick(rows, [this](int row) {
        selectionModel()->select(browser_.model().index(row, 0),
                                 QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    });
    viewport()->update();
}

void FileListView::applyFont(int points)
{
    QFont f(QStringLiteral("Verdana"));
    f.setPointSize(points);
    setFont(f);
    // Row height 15 at the default 10 points, moving with the font.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(qMax(points + 5, QFontMetrics(f).height() + 2));
}

void FileListView::clampSection(int section, int newSize)
{
    if (section < 0 || section >= FileListModel::ColumnCount)
        return;
    const int bounded = qBound(kColumns[section].min, newSize, kColumns[section].max);
    if (bounded != newSize)
        horizontalHeader()->resizeSection(section, bounded);
}

int FileListView::focusedRow() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

const TFileListData *FileListView::focusedEntry() const
{
    const int r = focusedRow();
    return r < 0 ? nullptr : &browser_.model().entry(r);
}

QList<TFileListData> FileListView::selectedEntries() const
{
    QList<int> rows;
    for (const QModelIndex &i : selectionModel()->selectedRows())
        rows.append(i.row());
    std::sort(rows.begin(), rows.end());
    QList<TFileListData> out;
    out.reserve(rows.size());
    for (int r : rows)
        out.append(browser_.model().entry(r));
    return out;
}

void FileListView::deselect(const QString &path)
{
    const int r = browser_.model().rowOf(path);
    if (r >= 0)
        selectionModel()->select(browser_.model().index(r, 0),
                                 QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
}

void FileListView::paintEvent(QPaintEvent *e)
{
    QTableView::paintEvent(e);
    // Lengths are read for what the operator sees, never from the model's data().
    const int first = rowAt(0);
    if (first < 0)
        return;
    int last = rowAt(viewport()->height() - 1);
    if (last < 0)
        last = browser_.model().rowCount() - 1;
    browser_.rowsShown(first, last);
}

void FileListView::mousePressEvent(QMouseEvent *e)
{
    if (selectionModel()) {
        selectionBeforePress_ = selectionModel()->selection();
        currentBeforePress_ = selectionModel()->currentIndex();
    }
    QTableView::mousePressEvent(e);
}

void FileListView::mouseReleaseEvent(QMouseEvent *e)
{
    QTableView::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton)
        browser_.vst_filelistboxClick(focusedRow());
}

void FileListView::mouseDoubleClickEvent(QMouseEvent *e)
{
    QTableView::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton && indexAt(e->position().toPoint()).isValid())
        browser_.vst_filelistboxDblClick(focusedRow());
}

void FileListView::setHotRow(int row)
{
    const int old = delegate_->hotRow();
    if (old == row)
        return;
    delegate_->setHotRow(row);
    // Only the two rows change.
    for (int r : {old, row})
        if (r >= 0)
            viewport()->update(QRect(0, rowViewportPosition(r), viewport()->width(), rowHeight(r)));
}

void FileListView::mouseMoveEvent(QMouseEvent *e)
{
    setHotRow(rowAt(int(e->position().y())));
    QTableView::mouseMoveEvent(e);
}

void FileListView::leaveEvent(QEvent *e)
{
    setHotRow(-1);
    QTableView::leaveEvent(e);
}

void FileListView::enterEvent(QEnterEvent *e)
{
    if (!browser_.renaming)
        setFocus();
    QTableView::enterEvent(e);
}

void FileListView::keyPressEvent(QKeyEvent *e)
{
    // Enter and Esc act on release; the table must not start anything of its own on them.
    if (!e->isAutoRepeat())
        pressedKey_ = e->key();
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape ||
        e->key() == Qt::Key_F2) {
        e->accept();
        return;
    }
    QTableView::keyPressEvent(e);
}

void FileListView::keyReleaseEvent(QKeyEvent *e)
{
    // Only a key pressed here acts: the Enter that closed a message box over the list is released
    // on the list without its press. The Enter that ended a rename only ends it.
    if (!e->isAutoRepeat() && (std::exchange(pressedKey_, 0) == e->key() || browser_.renaming))
        browser_.vst_filelistboxKeyUp(e->key(), focusedRow());
    QTableView::keyReleaseEvent(e);
}

QMimeData *FileListView::dragMime() const
{
    const QList<TFileListData> entries = selectedEntries();
    if (entries.isEmpty())
        return nullptr;
    auto *mime = new QMimeData;
    QList<QUrl> urls;
    for (const TFileListData &d : entries)
        urls.append(QUrl::fromLocalFile(d.path()));
    mime->setUrls(urls);
    // Dropped inside the window, the focused entry fills one cart; the URLs serve other programs.
    if (const TFileListData *f = focusedEntry()) {
        platform::InWindowDrag d;
        d.kind = platform::InWindowDrag::ListEntry;
        d.folder = f->dir;
        d.name = f->nome_sempath;
        d.folderEntry = f->isFolder() || f->imgidx == TFileListData::Parent;
        platform::putInWindowDrag(*mime, d);
    }
    return mime;
}

void FileListView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Enter and Esc leave the rename mark for their key release in the list; an edit ended any
    // other way gets no such release, and the list must take the focus again on entry.
    if (auto *e = qobject_cast<FileNameEditor *>(editor); e && !e->endedByKey())
        browser_.renaming = false;
    QTableView::closeEditor(editor, hint);
}

void FileListView::startDrag(Qt::DropActions supportedActions)
{
    Q_UNUSED(supportedActions);
    QMimeData *mime = dragMime();
    if (!mime)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    // A drag that nobody took leaves the list as it was before the press that began it.
    if (drag->exec(Qt::CopyAction) == Qt::IgnoreAction)
        restoreSelectionBeforeDrag();
}

void FileListView::restoreSelectionBeforeDrag()
{
    if (!selectionModel())
        return;
    selectionModel()->select(selectionBeforePress_, QItemSelectionModel::ClearAndSelect);
    selectionModel()->setCurrentIndex(currentBeforePress_, QItemSelectionModel::NoUpdate);
}

} // namespace browser
