#include "AddSelected.h"

#include "mainwindow/LeTags.h"
#include "pages/PageTable.h"
#include "pages/TimeFormats.h"
#include "platform/MessageService.h"
#include "playout/CartSequence.h"
#include "settings/Pgglobal.h"

namespace mainwindow
{

namespace
{

// The row of slot n filled with a file.
void fillRow(pages::PageTable &t, int n, const QString &name, const QString &folder, const QString &title,
             const QString &artist, const QString &tempo, qint64 ms)
{
    t.setCell(n, pages::PageTable::ColFile, pages::cellText(name));
    t.setCell(n, pages::PageTable::ColNumber, QString::number(n));
    t.setCell(n, pages::PageTable::ColKind, QStringLiteral("M"));
    t.setCell(n, pages::PageTable::ColFolder, pages::cellText(folder));
    t.setCell(n, pages::PageTable::ColArtist, pages::cellText(artist));
    t.setCell(n, pages::PageTable::ColTitle, pages::cellText(title));
    t.setCell(n, pages::PageTable::ColTime, tempo);
    t.setCell(n, pages::PageTable::ColLength, pages::formatLengthCell(ms));
}

} // namespace

void AddSelected(const PgSettings &settings, PgState &g, AddTarget &page, FileSelection &list,
                 CartProbe &probe, platform::MessageService &messages)
{
    bool pageFull = false;
    const QList<int> ids = list.selectedIds();
    for (int id : ids) {
        const browser::TFileListData d = list.entry(id);
        // Folders, and the parent entry that a Ctrl+A selection takes along, are not carts.
        if (d.imgidx == browser::TFileListData::Folder || d.imgidx == browser::TFileListData::Parent) {
            list.deselect(id);
            continue;
        }
        if (pageFull)
            break;
        const QString name = d.nome_sempath;
        const QString folder = d.dir;
        if (d.ext == QLatin1String(".rot")) {
            page.openPageFile(folder + name);
            list.deselect(id);
            break;
        }
        pages::PageTable &t = page.visibleTable();
        const int n = g.cart_sel;
        bool added = false;
        if (d.imgidx == browser::TFileListData::Video || d.imgidx == browser::TFileListData::Picture) {
            std::optional<qint64> ms = 0; // a picture has no length
            if (d.imgidx == browser::TFileListData::Video)
                ms = probe.videoDuration(folder + name);
            if (!ms) {
                messages.message(QStringLiteral("E2060 - invalid format file: ") + folder + name);
            } else {
                fillRow(t, n, name, folder, QString(), QString(), pages::LongTimeToStr(*ms), *ms);
                QString caption = name;
                caption.replace(QLatin1String("&"), QLatin1String("&&"));
                page.setCaption(n, caption);
                added = true;
            }
        } else {
            const CartProbe::Audio a = probe.audio(folder, name);
            if (!a.ok) {
                messages.message(QStringLiteral("E2079[%1]- invalid file: ").arg(a.error) + folder + name);
            } else {
                setTagGlobals(g, a.tags);
                fillRow(t, n, name, folder, a.title, a.artist, pages::DurtoStr(a.durationMs), a.durationMs);
                page.setCaption(n, pages::Monta_Caption(settings.cfg_use_tag, a.title, a.artist, name));
                added = true;
            }
        }
        if (added) {
            page.setDurationLabel(n, t.cell(n, pages::PageTable::ColTime));
            page.setPanelColour(n, platform::clBtnFace);
            int next = 0;
            for (int i = n + 1; i <= playout::kCartsPerPage && next == 0; ++i) {
                if (page.caption(i).isEmpty())
                    next = i;
            }
            if (next != 0) {
                g.cart_sel = next;
                page.setPanelColour(next, platform::clLime);
            } else {
                pageFull = true;
            }
        }
        list.deselect(id);
        page.processPendingPaint();
    }
    page.atualiza_total();
}

bool bt_copyClick(const PgSettings &settings, PgState &g, AddTarget &page, FileSelection &list,
                  CartProbe &probe, platform::MessageService &messages)
{
    if (page.panelColour(g.cart_sel) != platform::clLime) {
        int first = 0;
        for (int i = 1; i <= playout::kCartsPerPage && first == 0; ++i) {
            if (page.caption(i).isEmpty())
                first = i;
        }
        if (first == 0)
            return list.hasSelection();
        g.cart_sel = first;
        page.setPanelColour(first, platform::clLime);
    }
    AddSelected(settings, g, page, list, probe, messages);
    return list.hasSelection();
}

} // namespace mainwindow
