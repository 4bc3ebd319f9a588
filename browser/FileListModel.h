#pragma once
// The rows of the browser list, one TFileListData each, and the list's sort.
#include "browser/TFileListData.h"

#include <QAbstractTableModel>
#include <QCollator>
#include <QHash>
#include <QIcon>
#include <QList>

namespace browser
{

class FileListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { ColName = 0, ColDuration, ColSize, ColDate, ColDir, ColumnCount };
    enum Role { EntryRole = Qt::UserRole + 1 };

    explicit FileListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Only the name of a real entry ("." and ".." are not) is edited in place.
    static bool isEditable(const TFileListData &d, int column)
    {
        return column == ColName && d.nome_sempath != QLatin1String(".") &&
               d.nome_sempath != QLatin1String("..");
    }

    void clear();
    void append(const QList<TFileListData> &entries);
    const TFileListData &entry(int row) const { return rows_.at(row).d; }
    int rowOf(const QString &path) const { return byPath_.value(path, -1); }

    // Probe answers for a row; they repaint only that row.
    void setDuration(int row, qint64 us);
    void setSize(int row, qint64 size);
    void setPictureSize(int row, const QString &text);
    // A rename in place: only the name changes, kind and icon stay.
    void setName(int row, const QString &name);
    QString pictureSize(int row) const { return rows_.at(row).pictureSize; }

    // The "Directory" column shows the folder only while "Sub" is checked.
    void setShowDir(bool on);
    // Picture sizes replace the size in kB only while durations are read.
    void setShowPictureSizes(bool on);
    void setIcons(const QList<QIcon> &byImgidx) { icons_ = byImgidx; }
    // Header column painted lime while it is being sorted.
    void setHighlightedColumn(int column);

    // Sort comparison of the list: < 0, 0, > 0 before the direction is applied. Folders come
    // before files in both directions and in every column.
    static int compareEntries(const TFileListData &a, const TFileListData &b, int column, bool ascendente,
                              const QCollator &names);
    // Stable sort of every row by a column; selection and focus follow their entries.
    void sortBy(int column, bool ascendente);

private:
    struct Row {
        TFileListData d;
        QString pictureSize; // "WxH" once read, while durations are shown
    };
    void reindex();

    QList<Row> rows_;
    QHash<QString, int> byPath_;
    QList<QIcon> icons_;
    bool showDir_ = false;
    bool showPictureSizes_ = false;
    int highlighted_ = -1;
    QCollator collator_;
};

} // namespace browser
