#pragma once
// Places a new ID3v2.3 tag in a file: over the old tag when it has room, else by rewriting the
// file through "name~" and one atomic rename. Frames of the old tag that the new one does not
// write are carried over.
#include "ID3v2Frames.h"

#include <QString>

namespace metadata {

class TagFileSystem;

class ID3v2Writer {
public:
    explicit ID3v2Writer(TagFileSystem &fs) : fs_(fs) {}

    // info.Frame holds the slots to write (encoding byte and text); slotIds their identifiers.
    bool WriteTag(const QString &FileName, TagInfo &info, const char *const *slotIds);
    // Rewrites the file without its tag; false when it has none or its size can't be trusted.
    bool RewriteWithoutTag(const QString &FileName);

private:
    bool OverwriteTag(const QByteArray &path, const QByteArray &tag);
    bool RewriteWithTag(const QByteArray &path, const QByteArray &tag, qint64 audioStart);

    TagFileSystem &fs_;
};

}  // namespace metadata
