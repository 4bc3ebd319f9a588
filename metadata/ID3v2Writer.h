#pragma once
// Places a new ID3v2.3 tag in a file: over the old tag when it has room, else by rewriting the
// file through a temporary file and one atomic rename. Frames of the old tag go over as they
// were unless they belong to a field the save changes.
#include "ID3v2Frames.h"

#include <QPair>
#include <QString>
#include <QVector>

namespace metadata
{

class TagFileSystem;

// What one save changes: the fields whose old frames go, and the new frames written for them.
struct TagEdit {
    enum Field : quint32 {
        Title = 1 << 0,
        Artist = 1 << 1,
        Album = 1 << 2,
        Track = 1 << 3,
        Year = 1 << 4,
        Genre = 1 << 5,
        Comment = 1 << 6,
        Composer = 1 << 7,
        Encoder = 1 << 8,
        Copyright = 1 << 9,
        Language = 1 << 10,
        Link = 1 << 11,
    };
    quint32 changed = 0;
    QVector<QPair<QByteArray, QByteArray>> frames; // version 2.3 identifier and content
};

class ID3v2Writer
{
public:
    explicit ID3v2Writer(TagFileSystem &fs) : fs_(fs) {}

    // False, and the file untouched, when the user may not write it (errno EACCES) or a step fails.
    bool WriteTag(const QString &FileName, const TagEdit &edit);
    // Rewrites the file without its tag; false when it has none or its size can't be trusted.
    bool RewriteWithoutTag(const QString &FileName);

private:
    bool OverwriteTag(const QByteArray &path, const QByteArray &tag);
    bool RewriteWithTag(const QByteArray &path, const QByteArray &tag, qint64 audioStart);

    TagFileSystem &fs_;
};

} // namespace metadata
