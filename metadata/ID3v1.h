#pragma once
// The 128-byte ID3v1 / ID3v1.1 tag at the end of an audio file.
#include <QByteArray>
#include <QString>

namespace metadata
{

class TagFileSystem;

class TID3v1
{
public:
    // fs: where writes go; the system's file operations when null.
    explicit TID3v1(TagFileSystem *fs = nullptr);

    void ResetData();
    bool ReadFromFile(const QString &FileName);
    bool RemoveFromFile(const QString &FileName);
    bool SaveToFile(const QString &FileName);

    bool Exists() const { return FExists; }
    quint8 VersionID() const { return FVersionID; }
    QString Title() const { return FTitle; }
    QString Artist() const { return FArtist; }
    QString Album() const { return FAlbum; }
    QString Year() const { return FYear; }
    QString Comment() const { return FComment; }
    quint8 Track() const { return FTrack; }
    quint8 GenreID() const { return FGenreID; }
    QString Genre() const;

    void setTitle(const QString &value);
    void setArtist(const QString &value);
    void setAlbum(const QString &value);
    void setYear(const QString &value);
    void setComment(const QString &value);
    void setTrack(quint8 value) { FTrack = value; }
    void setGenreID(quint8 value) { FGenreID = value; }

    // The 128-byte block SaveToFile writes for the current fields.
    QByteArray BuildTagBlock() const;

    static constexpr int kTagSize = 128;
    static constexpr int kGenreCount = 148;
    // Name of a genre id, empty for ids without a name.
    static QString GenreName(int id);

private:
    TagFileSystem &fs() const;

    TagFileSystem *Ffs;
    bool FExists = false;
    quint8 FVersionID = 1;
    QString FTitle, FArtist, FAlbum, FYear, FComment;
    quint8 FTrack = 0;
    quint8 FGenreID = 255;
    QByteArray FRead; // the block as read: fields left as they were keep their bytes
};

} // namespace metadata
