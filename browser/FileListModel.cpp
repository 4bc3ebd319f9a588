/*
 * Holds the browser list's rows as a table model: each Row pairs a TFileListData with a
 * picture-size text, and byPath_ maps an entry's path to its row so that probe answers and
 * deselection can find it. append adds rows and paths together, setName moves one path, and sortBy
 * reorders the rows and then rebuilds the whole index, keeping persistent indexes on their
 * entries. Cell texts come from fileentries, and the collator, fixed at construction, orders the
 * names.
 */
#include "browser/FileListModel.h"

#include "browser/FileListEntries.h"

#include <QColor>

#include <algorithm>
#include <vector>

namespace browser
{

namespace
{

// Names sort by the locale's collation. Under the C locale Qt's collator compares code points
// (capitals first, accented letters after "z"); the list then takes ICU's neutral rules instead.
QLocale collationLocale()
{
    const QLocale here;
    return here.language() == QLocale::C ? QLocale(QLocale::English) : here;
}

} // namespace

FileListModel::FileListModel(QObject *parent) : QAbstractTableModel(parent), collator_(collationLocale())
{
    // With numeric mode off, digits compare as characters: "track10" sorts before "track2".
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
    collator_.setNumericMode(false);
}

int FileListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int FileListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FileListModel::data(const QModelIndex &index, int role) const
{
    // An index past the last row yields an empty variant.
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const Row &r = rows_.at(index.row());
    const TFileListData &d = r.d;
    switch (role) {
    case Qt::DisplayRole:
    // Tooltips repeat the cell text, so a name cut off by the column can be read in full.
    case Qt::ToolTipRole:
        switch (index.column()) {
        case ColName:
            return d.nome_sempath;
        case ColDuration:
            return fileentries::durationText(d);
        case ColSize:
            // The picture size stays stored while showPictureSizes_ is off; only its display
            // switches.
            return fileentries::sizeText(d, showPictureSizes_ ? r.pictureSize : QString());
        case ColDate:
            return fileentries::dateText(d);
        case ColDir:
            return showDir_ ? d.dir : QString();
        }
        break;
    case Qt::DecorationRole:
        // imgidx indexes icons_, so the icon list must follow the kind numbers; an index outside
        // it gets no icon.
        if (index.column() == ColName && d.imgidx >= 0 && d.imgidx < icons_.size())
            return icons_.at(d.imgidx);
        break;
    case Qt::TextAlignmentRole:
        if (index.column() == ColSize)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    // Hands the whole entry to a caller in one QVariant.
    case EntryRole:
        return QVariant::fromValue(d);
    }
    return {};
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole) {
        static const char *captions[] = {"Name", "Duration", "Size (kB)", "Date Modified", "Directory"};
        if (section >= 0 && section < ColumnCount)
            return QString::fromLatin1(captions[section]);
    }
    if (role == Qt::ToolTipRole && section == ColDuration)
        return QStringLiteral("Duration sort may take time the first time, click again or press ESC to abort "
                              "the sort.");
    if (role == Qt::BackgroundRole && section == highlighted_)
        return QColor(0x00, 0xFF, 0x00);
    return {};
}

Qt::ItemFlags FileListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    if (index.row() < rows_.size() && isEditable(rows_.at(index.row()).d, index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

void FileListModel::clear()
{
    beginResetModel();
    rows_.clear();
    byPath_.clear();
    endResetModel();
}

void FileListModel::append(const QList<TFileListData> &entries)
{
    // Returns before beginInsertRows, whose range would otherwise end before it starts.
    if (entries.isEmpty())
        return;
    const int first = int(rows_.size());
    beginInsertRows({}, first, first + int(entries.size()) - 1);
    rows_.reserve(rows_.size() + entries.size());
    for (const TFileListData &d : entries) {
        // The path is indexed with the row it is about to take; a second entry with the same path
        // replaces the first in byPath_, so rowOf finds only the later one.
        byPath_.insert(d.path(), int(rows_.size()));
        rows_.append(Row{d, {}});
    }
    endInsertRows();
}

void FileListModel::setDuration(int row, qint64 us)
{
    if (row < 0 || row >= rows_.size())
        return;
    rows_[row].d.duration = us;
    emit dataChanged(index(row, ColDuration), index(row, ColDuration));
}

void FileListModel::setSize(int row, qint64 size)
{
    if (row < 0 || row >= rows_.size())
        return;
    rows_[row].d.size = size;
    emit dataChanged(index(row, ColSize), index(row, ColSize));
}

void FileListModel::setName(int row, const QString &name)
{
    if (row < 0 || row >= rows_.size())
        return;
    TFileListData &d = rows_[row].d;
    // path() is read before and after the name changes, so byPath_ follows the rename.
    byPath_.remove(d.path());
    d.nome_sempath = name;
    byPath_.insert(d.path(), row);
    // The whole row is announced changed, from the name to the last column.
    emit dataChanged(index(row, ColName), index(row, ColumnCount - 1));
}

void FileListModel::setPictureSize(int row, const QString &text)
{
    if (row < 0 || row >= rows_.size())
        return;
    rows_[row].pictureSize = text;
    emit dataChanged(index(row, ColSize), index(row, ColSize));
}

void FileListModel::setShowDir(bool on)
{
    if (showDir_ == on)
        return;
    showDir_ = on;
    // With no rows, there is no valid range to announce.
    if (!rows_.isEmpty())
        emit dataChanged(index(0, ColDir), index(int(rows_.size()) - 1, ColDir));
}

void FileListModel::setShowPictureSizes(bool on)
{
    if (showPictureSizes_ == on)
        return;
    showPictureSizes_ = on;
    if (!rows_.isEmpty())
        emit dataChanged(index(0, ColSize), index(int(rows_.size()) - 1, ColSize));
}

void FileListModel::setHighlightedColumn(int column)
{
    // The old column is repainted too, so the lime moves rather than spreading; -1 means no
    // column.
    const int old = highlighted_;
    highlighted_ = column;
    if (old >= 0)
        emit headerDataChanged(Qt::Horizontal, old, old);
    if (column >= 0)
        emit headerDataChanged(Qt::Horizontal, column, column);
}

int FileListModel::compareEntries(const TFileListData &a, const TFileListData &b, int column, bool ascendente,
                                  const QCollator &names)
{
    const bool fa = a.isFolder();
    const bool fb = b.isFolder();
    // A folder A against a file B gives -1 ascending and +1 descending; sortBy then takes c > 0 as
    // "before", so A leads both ways.
    if (fa != fb) {
        // The folder first in both directions: the descending sort reverses this answer.
        const int folderFirst = fa ? -1 : 1;
        return ascendente ? folderFirst : -folderFirst;
    }
    const auto cmp64 = [](qint64 x, qint64 y) { return x < y ? -1 : (x > y ? 1 : 0); };
    switch (column) {
    case ColName:
        return names.compare(a.nome_sempath, b.nome_sempath);
    case ColDuration:
        // Two folders tie in these columns and keep their order, since the sort is stable.
        return fa ? 0 : cmp64(a.duration, b.duration);
    case ColSize:
        return fa ? 0 : cmp64(a.size, b.size);
    case ColDate:
        // data_mod is "yyyy/MM/dd hh:mm:ss", so text order is time order.
        return fa ? 0 : a.data_mod.compare(b.data_mod, Qt::CaseInsensitive);
    case ColDir:
        return a.dir.compare(b.dir, Qt::CaseInsensitive);
    }
    return 0;
}

void FileListModel::sortBy(int column, bool ascendente)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Taken before the rows move, so that each persistent index can be mapped from its old row to
    // its new one.
    const QModelIndexList persistent = persistentIndexList();

    QList<int> order(rows_.size());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    if (column == ColName) {
        // Every refresh ends with this sort: collation keys made once per row keep it short.
        std::vector<QCollatorSortKey> keys;
        keys.reserve(size_t(rows_.size()));
        for (const Row &r : rows_)
            keys.push_back(collator_.sortKey(r.d.nome_sempath));
        // Folder-against-file pairs still go through compareEntries; only pairs of the same kind
        // use the precomputed keys.
        std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
            const TFileListData &a = rows_.at(x).d;
            const TFileListData &b = rows_.at(y).d;
            const int c = a.isFolder() != b.isFolder() ? compareEntries(a, b, column, ascendente, collator_)
                                                       : keys[size_t(x)].compare(keys[size_t(y)]);
            return ascendente ? c < 0 : c > 0;
        });
    } else {
        std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
            const int c = compareEntries(rows_.at(x).d, rows_.at(y).d, column, ascendente, collator_);
            return ascendente ? c < 0 : c > 0;
        });
    }
    QList<Row> sorted;
    sorted.reserve(rows_.size());
    QList<int> newRowOf(rows_.size());
    for (int i = 0; i < order.size(); ++i) {
        // Rows are moved out; rows_ is replaced right after, before anything reads it.
        sorted.append(std::move(rows_[order[i]]));
        // Maps old row to new: for order {2, 0, 1}, row 2 becomes 0, row 0 becomes 1 and row 1
        // becomes 2.
        newRowOf[order[i]] = i;
    }
    rows_ = std::move(sorted);
    // byPath_ still holds the old rows until it is rebuilt here.
    reindex();

    QModelIndexList to;
    to.reserve(persistent.size());
    for (const QModelIndex &from : persistent)
        to.append(index(newRowOf.at(from.row()), from.column()));
    changePersistentIndexList(persistent, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void FileListModel::reindex()
{
    byPath_.clear();
    byPath_.reserve(rows_.size());
    for (int i = 0; i < rows_.size(); ++i)
        byPath_.insert(rows_.at(i).d.path(), i);
}

} // namespace browser
