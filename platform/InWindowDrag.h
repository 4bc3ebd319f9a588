#pragma once
// What a drag inside the main window carries: the kind of control it started on and which one.
// Drops tell it from a desktop drop by this format and by the process that wrote it, since a
// file list entry fills one cart while files from the desktop fill several.
#include <QByteArray>
#include <QCoreApplication>
#include <QDataStream>
#include <QIODevice>
#include <QMimeData>
#include <QString>
#include <optional>

namespace platform
{

struct InWindowDrag {
    enum Kind : qint32 { ListEntry = 1, Cart = 2, Jingle = 3, Clock = 4 };
    Kind kind = ListEntry;
    qint32 index = 0; // cart or jingle number
    QString folder;   // a list entry: its folder (ending in "/") and name
    QString name;
    bool folderEntry = false; // a list entry that is a folder or the parent entry
};

inline const QString kInWindowDragMime = QStringLiteral("application/x-zorvant2-drag");

inline void putInWindowDrag(QMimeData &mime, const InWindowDrag &d)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint64(QCoreApplication::applicationPid()) << qint32(d.kind) << d.index << d.folder << d.name
        << d.folderEntry;
    mime.setData(kInWindowDragMime, bytes);
}

// The drag of this very process, or nothing (a desktop drop, another program's drag).
inline std::optional<InWindowDrag> takeInWindowDrag(const QMimeData *mime)
{
    if (!mime || !mime->hasFormat(kInWindowDragMime))
        return std::nullopt;
    QDataStream in(mime->data(kInWindowDragMime));
    qint64 pid = 0;
    qint32 kind = 0;
    InWindowDrag d;
    in >> pid >> kind >> d.index >> d.folder >> d.name >> d.folderEntry;
    if (in.status() != QDataStream::Ok || pid != QCoreApplication::applicationPid() ||
        kind < InWindowDrag::ListEntry || kind > InWindowDrag::Clock)
        return std::nullopt;
    d.kind = static_cast<InWindowDrag::Kind>(kind);
    return d;
}

} // namespace platform
