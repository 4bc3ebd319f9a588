#pragma once
// A stand-in for the file list's selection, for the actions that walk it.
#include "browser/TFileListData.h"
#include "mainwindow/AddSelected.h"

namespace chtest
{

using namespace mainwindow;

// Entries of the file list as AddSelected and Copy walk them, every one added also selected.
class FakeSelection : public FileSelection
{
public:
    QList<browser::TFileListData> entries;
    QList<int> selected;
    QList<int> selectedIds() const override { return selected; }
    browser::TFileListData entry(int id) const override { return entries[id]; }
    void deselect(int id) override { selected.removeAll(id); }
    bool hasSelection() const override { return !selected.isEmpty(); }
    void add(const QString &name, qint32 imgidx = browser::TFileListData::Audio,
             const QString &dir = "/music/")
    {
        browser::TFileListData d;
        d.nome_sempath = name;
        d.ext = name.mid(name.lastIndexOf('.')).toLower();
        d.dir = dir;
        d.imgidx = imgidx;
        d.tipo = imgidx == browser::TFileListData::Folder ? browser::TFileListData::TipoFolder
                                                          : browser::TFileListData::TipoFile;
        selected << entries.size();
        entries << d;
    }
};

} // namespace chtest
