/*
 * Fills the visible cart page from the browser selection. start fixes the lime slot and lists a
 * probe for each video and audio entry up to the first page file. walkOn then uses the delivered
 * answers in that same order, writing rows, captions and colours through AddTarget. Folders and
 * pictures get no probe in either pass, which keeps each answer matched to its entry. Each file
 * added moves cart_sel and the lime to the next empty slot. walkOn pauses when an answer has not
 * arrived yet, and finish runs once when the walk ends.
 */
#include "AddSelected.h"

#include "audio/ErrorText.h"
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
    // The row number is the slot itself, so slot 7 holds "7" in ColNumber. Free text (file,
    // folder, artist, title) passes through cellText, the kind is always "M", and the time text is
    // written as given.
    t.setCell(n, pages::PageTable::ColFile, pages::cellText(name));
    t.setCell(n, pages::PageTable::ColNumber, QString::number(n));
    t.setCell(n, pages::PageTable::ColKind, QStringLiteral("M"));
    t.setCell(n, pages::PageTable::ColFolder, pages::cellText(folder));
    t.setCell(n, pages::PageTable::ColArtist, pages::cellText(artist));
    t.setCell(n, pages::PageTable::ColTitle, pages::cellText(title));
    t.setCell(n, pages::PageTable::ColTime, tempo);
    t.setCell(n, pages::PageTable::ColLength, pages::formatLengthCell(ms));
}

bool isFolder(const browser::TFileListData &d)
{
    // Folders, and the parent entry that a Ctrl+A selection takes along, are not carts.
    return d.imgidx == browser::TFileListData::Folder || d.imgidx == browser::TFileListData::Parent;
}

bool isPageFile(const browser::TFileListData &d)
{
    // Page files are known by their extension alone: an entry with ext ".rot" opens as a whole
    // page instead of becoming a cart.
    return d.ext == QLatin1String(".rot");
}

// The first slot from `from` on whose button shows nothing; 0 when there is none.
int emptySlotFrom(const AddTarget &page, int from)
{
    // Slots count from 1, which leaves 0 free to mean none. With from past kCartsPerPage the loop
    // does not run, so after the last slot is filled the result is 0.
    for (int i = from; i <= playout::kCartsPerPage; ++i)
        if (page.caption(i).isEmpty())
            return i;
    return 0;
}

} // namespace

AddWalk::Answer AddWalk::ask(CartProbe &probe, const Probe &p)
{
    Answer a;
    // It touches no walk state, so answers can be made away from the window and handed to deliver.
    if (p.video)
        a.videoMs = probe.videoDuration(p.folder + p.name);
    else
        a.audio = probe.audio(p.folder, p.name);
    return a;
}

AddWalk::AddWalk(const PgSettings &settings, PgState &g, AddTarget &page, FileSelection &list,
                 platform::MessageService &messages)
    : settings_(settings), g_(g), page_(page), list_(list), messages_(messages)
{
}

bool AddWalk::start()
{
    // A lime panel marks the chosen slot. Without one, the first empty slot from 1 takes the lime:
    // with slots 1 to 3 captioned, it becomes 4. A page with no empty slot ends the walk before
    // anything is probed.
    if (page_.panelColour(g_.cart_sel) != platform::clLime) {
        const int first = emptySlotFrom(page_, 1);
        if (first == 0) {
            over_ = true;
            return false;
        }
        g_.cart_sel = first;
        page_.setPanelColour(first, platform::clLime);
    }
    pageShown_ = page_.visiblePage();
    ids_ = list_.selectedIds();
    // Pictures and folders get no probe, and the list stops at the first page file, matching the
    // order in which walkOn takes answers.
    for (int id : std::as_const(ids_)) {
        const browser::TFileListData d = list_.entry(id);
        if (isFolder(d) || d.imgidx == browser::TFileListData::Picture)
            continue;
        if (isPageFile(d))
            break;
        probes_.append(Probe{d.imgidx == browser::TFileListData::Video, d.dir, d.nome_sempath});
    }
    return true;
}

void AddWalk::deliver(const Answer &a)
{
    answers_.append(a);
}

bool AddWalk::walkOn()
{
    // A message box shown for one entry lets the next answer in: the walk already under way
    // takes it.
    if (walking_ || over_)
        return over_;
    walking_ = true;
    while (next_ < ids_.size()) {
        const int id = ids_.at(next_);
        const browser::TFileListData d = list_.entry(id);
        // Folders are deselected before the full-page and page-change check, so they leave the
        // selection even when the walk stops there.
        if (isFolder(d)) {
            list_.deselect(id);
            ++next_;
            continue;
        }
        // The walk writes where it began: another page shown meanwhile ends it.
        if (pageFull_ || page_.visiblePage() != pageShown_)
            break;
        if (isPageFile(d)) {
            page_.openPageFile(d.dir + d.nome_sempath);
            list_.deselect(id);
            break;
        }
        Answer a; // a picture has no length
        if (d.imgidx != browser::TFileListData::Picture) {
            // Returning without finish leaves next_ on this entry, so the next walkOn after a
            // deliver resumes here.
            if (answers_.isEmpty()) {
                walking_ = false;
                return false; // its probe is still under way
            }
            a = answers_.takeFirst();
        } else {
            // A present zero rather than an empty optional, so add accepts the picture with a 0 ms
            // length instead of reporting E2060.
            a.videoMs = 0;
        }
        ++next_;
        add(id, d, a);
    }
    // Every way out of the loop ends the walk, a break included; entries after a break stay
    // selected and are never visited.
    walking_ = false;
    finish();
    return true;
}

void AddWalk::add(int id, const browser::TFileListData &d, const Answer &a)
{
    const QString name = d.nome_sempath;
    const QString folder = d.dir;
    pages::PageTable &t = page_.visibleTable();
    const int n = g_.cart_sel;
    if (d.imgidx == browser::TFileListData::Video || d.imgidx == browser::TFileListData::Picture) {
        // A failed probe leaves cart_sel and the lime where they were, so the next file goes into
        // the same slot.
        if (!a.videoMs) {
            messages_.message(QStringLiteral("E2060 - invalid format file: ") + folder + name);
            list_.deselect(id);
            return;
        }
        fillRow(t, n, name, folder, QString(), QString(), pages::LongTimeToStr(*a.videoMs), *a.videoMs);
        QString caption = name;
        // Doubling & keeps Qt's button text from reading it as a shortcut marker, so "Rock & Roll"
        // shows as written.
        caption.replace(QLatin1String("&"), QLatin1String("&&"));
        page_.setCaption(n, caption);
    } else {
        if (!a.audio.ok) {
            messages_.message(QStringLiteral("E2079[%1] %2- invalid file: ")
                                  .arg(a.audio.error)
                                  .arg(audio::errorText(a.audio.error, folder + name)) +
                              folder + name);
            list_.deselect(id);
            return;
        }
        setTagGlobals(g_, a.audio.tags);
        fillRow(t, n, name, folder, a.audio.title, a.audio.artist, pages::DurtoStr(a.audio.durationMs),
                a.audio.durationMs);
        page_.setCaption(n, pages::Monta_Caption(settings_.cfg_use_tag, a.audio.title, a.audio.artist, name));
    }
    // The label copies the time cell just written, so video (LongTimeToStr) and audio (DurtoStr)
    // each keep their own format.
    page_.setDurationLabel(n, t.cell(n, pages::PageTable::ColTime));
    page_.setPanelColour(n, platform::clBtnFace);
    // The filled slot gives up the lime to the next empty slot after it. When none follows,
    // pageFull_ stops the walk at its next entry.
    if (const int next = emptySlotFrom(page_, n + 1); next != 0) {
        g_.cart_sel = next;
        page_.setPanelColour(next, platform::clLime);
    } else {
        pageFull_ = true;
    }
    list_.deselect(id);
}

void AddWalk::finish()
{
    // over_ makes every later walkOn return true at once. Answers that were never used, such as
    // those for entries after an early stop, are dropped.
    over_ = true;
    answers_.clear();
    page_.atualiza_total();
}

} // namespace mainwindow
