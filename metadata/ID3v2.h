#pragma once
// The ID3v2 tag at the start of an audio file: read from versions 2.2, 2.3 and 2.4 into a fixed
// set of text fields, written back as version 2.3. A save writes the fields changed since the
// read; the other frames go over as they were.
#include "ID3v2Frames.h"

#include <QString>

namespace metadata
{

class TagFileSystem;

class TID3v2
{
public:
    // fs: where writes go; the system's file operations when null.
    explicit TID3v2(TagFileSystem *fs = nullptr);

    void ResetData();
    bool ReadFromFile(const QString &FileName);
    bool SaveToFile(const QString &FileName);
    bool RemoveFromFile(const QString &FileName);

    bool Exists() const { return FExists; }
    quint8 VersionID() const { return FVersionID; }
    qint64 Size() const { return FSize; }
    QString Title() const { return FTitle; }
    QString Artist() const { return FArtist; }
    QString Album() const { return FAlbum; }
    quint16 Track() const { return FTrack; }
    QString TrackString() const { return FTrackString; }
    QString Year() const { return FYear; }
    QString Genre() const { return FGenre; }
    QString Comment() const { return FComment; }
    QString Composer() const { return FComposer; }
    QString Encoder() const { return FEncoder; }
    QString Copyright() const { return FCopyright; }
    QString Language() const { return FLanguage; }
    QString Link() const { return FLink; }

    void setTitle(const QString &value);
    void setArtist(const QString &value);
    void setAlbum(const QString &value);
    void setTrack(quint16 value) { FTrack = value; }
    void setYear(const QString &value);
    void setGenre(const QString &value);
    void setComment(const QString &value);
    void setComposer(const QString &value);
    void setEncoder(const QString &value);
    void setCopyright(const QString &value);
    void setLanguage(const QString &value);
    void setLink(const QString &value);

    // Room the writer aims at for a new tag, and its block size for copying files.
    static constexpr qint64 kTagBudget = 4096;
    static constexpr qint64 kCopyBlock = 1048576;

private:
    struct Fields {
        QString title, artist, album, year, genre, comment, composer, encoder, copyright, language, link;
        quint16 track = 0;
    };
    TagFileSystem &fs() const;

    TagFileSystem *Ffs;
    bool FExists = false;
    quint8 FVersionID = 0;
    qint64 FSize = 0;
    QString FTitle, FArtist, FAlbum;
    quint16 FTrack = 0;
    QString FTrackString;
    QString FYear, FGenre, FComment, FComposer, FEncoder, FCopyright, FLanguage, FLink;
    Fields FRead; // the fields as read, to tell what a save changes
};

} // namespace metadata
