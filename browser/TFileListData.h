#pragma once
// One entry of the file browser list. Parts of the main window that take files from the list
// (copy onto carts, drag and drop, jingles, tags, rename) read these records.
#include <QString>
#include <QtGlobal>

namespace browser
{

struct TFileListData {
    // Kind, also the entry's icon.
    enum ImgIdx : qint32 { Audio = 0, Video = 1, Picture = 2, OtherFile = 3, Folder = 4, Parent = 5 };
    enum Tipo : qint32 { TipoFolder = 0, TipoFile = 1 };

    qint32 imgidx = OtherFile;
    qint32 tipo = TipoFile;
    QString nome_sempath; // name as the file system gives it
    QString ext;          // ".mp3", lower case; empty for folders
    qint64 duration = 0;  // microseconds; 0 = not read yet, -1 = unreadable
    qint64 size = 0;      // bytes div 1000; -1 = unreadable; 0 for folders
    QString data_mod;     // files "yyyy/MM/dd hh:mm:ss", folders "dir", the parent entry " "
    QString dir;          // folder holding the entry, ending in "/"

    QString path() const { return dir + nome_sempath; }
    bool isFolder() const { return tipo == TipoFolder; }
    bool isMedia() const { return imgidx == Audio || imgidx == Video; }

    bool operator==(const TFileListData &) const = default;
};

} // namespace browser
