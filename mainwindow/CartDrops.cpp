/*
 * Carries out drops onto the cart page and the jingle page. Drags from inside the window enter by
 * bt_cart1DragDrop or AGB1DragDrop and are routed by the source's kind to fromList, fromCart,
 * fromJingle or fromClock, or to the jingle page's own fill, move and copy. Desktop files enter by
 * dropFilesOnCart or dropFilesOnJingle, whose slots are chosen by planCartDrop and planJingleDrop
 * before any row is written. Each write goes to the current page's table, its label and duration
 * panel, then to the page total; a slot cued on a channel is cued again through recarrega_next,
 * and selectFirstEmpty moves the lime selection to the first empty cart.
 */
#include "mainwindow/CartDrops.h"

#include <QFileInfo>

#include "audio/ErrorText.h"
#include "pages/JinglePage.h"
#include "pages/PageController.h"
#include "pages/PageTable.h"
#include "pages/TimeFormats.h"
#include "platform/MediaKinds.h"
#include "platform/MessageService.h"
#include "platform/Paths.h"
#include "playout/CartSequence.h"
#include "playout/ChannelEngine.h"
#include "playout/TransportController.h"
#include "settings/Pgglobal.h"

namespace mainwindow
{

using pages::PageTable;
using platform::InWindowDrag;
using platform::TColor;

namespace
{

// Carts per page; cart indexes here are 1-based, so valid slots run from 1 to this value.
constexpr int kCarts = playout::kCartsPerPage;

// Doubles each ampersand so a Qt caption shows it literally instead of taking it as a mnemonic
// mark; "A&B" becomes "A&&B".
QString doubled(QString s)
{
    return s.replace(QLatin1Char('&'), QLatin1String("&&"));
}

QString nameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

// Folder part of a path with a trailing separator added by platform::addslash, so that folder +
// name, as used below, gives the path back.
QString folderOf(const QString &path)
{
    return platform::addslash(QFileInfo(path).path());
}

// Row n of a cart page filled with a file; every text through the cell rule.
void fillRow(PageTable &t, int n, const QString &name, const QString &folder, const QString &title,
             const QString &artist, const QString &tempo, qint64 ms)
{
    // The listed cells are all rewritten, so a slot that held something else keeps only the
    // columns not written here, such as its colour.
    t.setCell(n, PageTable::ColFile, pages::cellText(name));
    t.setCell(n, PageTable::ColNumber, QString::number(n));
    t.setCell(n, PageTable::ColKind, QStringLiteral("M"));
    t.setCell(n, PageTable::ColFolder, pages::cellText(folder));
    t.setCell(n, PageTable::ColArtist, pages::cellText(artist));
    t.setCell(n, PageTable::ColTitle, pages::cellText(title));
    t.setCell(n, PageTable::ColTime, tempo);
    t.setCell(n, PageTable::ColLength, pages::formatLengthCell(ms));
}

} // namespace

// Checks run in order: no extension, then the page-file extension, then the picture and video
// lists, then text; an extension that none of these match is taken as audio and handed to the
// audio probe.
FileKind fileKind(const QString &name)
{
    const QString ext = mediakinds::extensionOf(name);
    if (ext.isEmpty())
        return FileKind::Picture;
    if (ext == QLatin1String(".rot"))
        return FileKind::PageFile;
    if (mediakinds::inList(ext, QString::fromLatin1(mediakinds::kPictureExtensions)))
        return FileKind::Picture;
    if (mediakinds::inList(ext, QString::fromLatin1(mediakinds::kVideoExtensions)))
        return FileKind::Video;
    if (ext == QLatin1String(".txt"))
        return FileKind::Text;
    return FileKind::Audio;
}

// Walks the files once with a running slot that starts at r. Example: r = 3, cart 3 idle, cart 4
// playing, files a and b: a goes to 3, the skip loop passes 4, b goes to 5.
QList<CartDropStep> planCartDrop(const QList<DroppedFile> &files, int r,
                                 const std::function<bool(int)> &playing)
{
    QList<CartDropStep> steps;
    int slot = r;
    for (const DroppedFile &f : files) {
        if (f.folder)
            continue;
        // A playing cart stays on the air and on its button.
        while (slot <= kCarts && playing(slot))
            ++slot;
        // Out of range ends the plan rather than skipping the file: r below 1 gives no steps at
        // all, and passing the last slot drops the remaining files.
        if (slot < 1 || slot > kCarts)
            break;
        const FileKind kind = fileKind(nameOf(f.path));
        steps.append({slot, kind, f.path});
        // A page file replaces the whole page, so no file after it is planned; its own step still
        // carries a slot.
        if (kind == FileKind::PageFile)
            break;
        ++slot;
    }
    return steps;
}

// filled is asked anew on each step, so a jingle written by place earlier in this same walk is
// seen as taken and the next file moves on.
void planJingleDrop(const QList<DroppedFile> &files, int r, const std::function<bool(int)> &filled,
                    const std::function<bool(int, const DroppedFile &)> &place)
{
    // Nothing is placed when the target itself is out of range or already holds a jingle.
    if (r < 1 || r > pages::kJingles || filled(r))
        return;
    int pos = r;
    for (const DroppedFile &f : files) {
        // The next free position is looked for only above pos; when none is left the remaining
        // files are ignored, including ones that would have been skipped as non-audio.
        if (filled(pos)) {
            int next = 0;
            for (int p = pos + 1; p <= pages::kJingles && next == 0; ++p)
                if (!filled(p))
                    next = p;
            if (next == 0)
                return;
            pos = next;
        }
        // The free position is found before the kind test, so skipped files never move pos; pos
        // moves only after a file was written there.
        if (f.folder || fileKind(nameOf(f.path)) != FileKind::Audio)
            continue;
        place(pos, f);
        // Reaching the last jingle ends the walk after its place call, whatever the probe
        // answered.
        if (pos == pages::kJingles)
            return;
    }
}

CartDrops::CartDrops(const PgSettings &settings, PgState &g, pages::PageController &pages,
                     pages::CartSlotsView &view, playout::ChannelEngine &engine,
                     playout::TransportController &transport, CartProbe &probe,
                     platform::MessageService &messages, Services services)
    : cfg_(settings), g_(g), pages_(pages), view_(view), engine_(engine), transport_(transport),
      probe_(probe), messages_(messages), services_(std::move(services))
{
}

void CartDrops::setJingles(pages::JinglePage *page, pages::JingleSlotsView *buttons)
{
    jinglePage_ = page;
    jingleButtons_ = buttons;
}

// Label text from msgText when the service is set and gives something; otherwise the built-in
// UTF-8 text, so messages still read while the message-text window has no caption for the label.
QString CartDrops::text(const QString &label, const char *builtIn) const
{
    const QString t = services_.msgText ? services_.msgText(label) : QString();
    return t.isEmpty() ? QString::fromUtf8(builtIn) : t;
}

// Red and yellow are read from the engine for the page on screen only, so a cart with the same
// number on another page does not count.
bool CartDrops::isRed(int n) const
{
    return engine_.mark(pages_.page(), n) == playout::CartMark::Playing;
}

bool CartDrops::isYellow(int n) const
{
    return engine_.mark(pages_.page(), n) == playout::CartMark::Cued;
}

std::optional<qint64> CartDrops::probeVideo(const QString &path)
{
    // Reset first so that videoduration() reads 0 while the probe runs and stays 0 when it fails.
    videoduration_ = 0;
    const std::optional<qint64> d = probe_.videoDuration(path);
    if (d)
        videoduration_ = *d;
    return d;
}

void CartDrops::bt_cart1DragDrop(int n, const InWindowDrag &source)
{
    // Out-of-range targets and a cart dropped on itself end here before any message.
    if (n < 1 || n > kCarts || (source.kind == InWindowDrag::Cart && source.index == n))
        return;
    adiciona_dragdrop(n, source);
}

void CartDrops::bt_cart1DragDropOther(int n)
{
    if (n < 1 || n > kCarts)
        return;
    if (isRed(n)) {
        messages_.message(text(QStringLiteral("msg07"), "Este cartucho está tocando. Aguarde-o parar."));
        return;
    }
    messages_.message(text(QStringLiteral("msg08"), "Origem inválida"));
    selectFirstEmpty();
}

void CartDrops::adiciona_dragdrop(int n, const InWindowDrag &source)
{
    // A refused drag from the list leaves its selection as it was, so no later Enter copies it.
    const bool fromTheList = source.kind == InWindowDrag::ListEntry;
    // refused matters only for a list drag; the other source kinds leave the file list untouched.
    const auto refused = [&] {
        if (fromTheList && services_.restoreListSelection)
            services_.restoreListSelection();
    };
    // A playing target is refused for every source kind, before the switch.
    if (isRed(n)) {
        refused();
        messages_.message(text(QStringLiteral("msg07"), "Este cartucho está tocando. Aguarde-o parar."));
        return;
    }
    switch (source.kind) {
    case InWindowDrag::ListEntry:
        if (!fromList(n, source)) {
            refused();
            return;
        }
        break;
    // Cart and jingle sources return here; fromCart moves the selection itself and fromJingle does
    // not, so the shared selectFirstEmpty below runs only for list and clock drops.
    case InWindowDrag::Cart:
        fromCart(n, source.index);
        return;
    case InWindowDrag::Jingle:
        fromJingle(n, source.index);
        return;
    case InWindowDrag::Clock:
        if (!fromClock(n))
            return;
        break;
    }
    selectFirstEmpty();
}

bool CartDrops::fromList(int n, const InWindowDrag &source)
{
    // A folder is no picture: it fills nothing.
    if (source.folderEntry)
        return false;
    const QString &name = source.name;
    const QString &folder = source.folder;
    PageTable &t = pages_.currentTable();
    // Read before the row is written, because the cue state decides whether the channel is cued
    // again at the end.
    const bool yellow = isYellow(n);
    const FileKind kind = fileKind(name);
    // Videos and pictures skip the audio probe: a picture gets length 0 and no title or artist, a
    // video gets the probed length, and a failed video probe fills nothing.
    if (kind == FileKind::Video || kind == FileKind::Picture) {
        qint64 ms = 0;
        if (kind == FileKind::Video) {
            const std::optional<qint64> d = probeVideo(folder + name);
            if (!d) {
                messages_.message(QStringLiteral("E4330- invalid format file: ") + folder + name);
                return false;
            }
            ms = *d;
        }
        // The label is the file name itself, doubled so an ampersand in it shows.
        pages_.setLabel(n, doubled(name));
        fillRow(t, n, name, folder, QString(), QString(), pages::LongTimeToStr(ms), ms);
    } else {
        const CartProbe::Audio a = probe_.audio(folder, name);
        if (!a.ok) {
            messages_.message(QStringLiteral("E3241[%1] %2- invalid file: ")
                                  .arg(a.error)
                                  .arg(audio::errorText(a.error, folder + name)) +
                              folder + name);
            return false;
        }
        // Audio labels come from Monta_Caption with the cfg_use_tag setting, the probed title and
        // artist and the file name.
        pages_.setLabel(n, pages::Monta_Caption(cfg_.cfg_use_tag, a.title, a.artist, name));
        fillRow(t, n, name, folder, a.title, a.artist, pages::DurtoStr(a.durationMs), a.durationMs);
    }
    // The panel shows the time text just written to the row, so table and panel agree.
    view_.setDuracao(n, t.cell(n, PageTable::ColTime));
    pages_.atualiza_total();
    // A video on a loaded slot is cued again too: the channel must not keep the old cart.
    if (yellow)
        recarrega_next(n);
    // Only a list entry that filled a slot leaves the list's selection; the failures above
    // returned false and go through refused instead.
    if (services_.deselectListEntry)
        services_.deselectListEntry(folder + name);
    return true;
}

void CartDrops::fromCart(int n, int m)
{
    // A source index out of range is ignored without a message.
    if (m < 1 || m > kCarts)
        return;
    // A loaded cart is held by a channel: moving it away would leave that channel on an empty slot.
    if (isRed(m) || isRed(n)) {
        messages_.message(text(QStringLiteral("msg07"), "Este cartucho está tocando. Aguarde-o parar."));
        return;
    }
    // A cued source is refused, but a cued target is allowed and is cued again below after the
    // move.
    if (isYellow(m)) {
        messages_.message(
            text(QStringLiteral("msg13"), "Este cartucho está carregado como próximo. Descarregue-o antes."));
        return;
    }
    PageTable &t = pages_.currentTable();
    // An empty cart moves nothing: dropped on a filled one it must not wipe it.
    if (t.cell(m, PageTable::ColFile).isEmpty())
        return;
    // Label and panel are copied before the cells; the source row is then blanked with ColLength
    // "0" and panel "00:00", while its title, artist and colour cells stay.
    pages_.setLabel(n, pages_.label(m));
    view_.setDuracao(n, view_.duracao(m));
    for (int c : {PageTable::ColKind, PageTable::ColFile, PageTable::ColTime, PageTable::ColTitle,
                  PageTable::ColArtist, PageTable::ColLength, PageTable::ColFolder})
        t.setCell(n, c, t.cell(m, c));
    t.setCell(n, PageTable::ColNumber, QString::number(n));
    pages_.setLabel(m, QString());
    view_.setDuracao(m, QStringLiteral("00:00"));
    for (int c : {PageTable::ColNumber, PageTable::ColKind, PageTable::ColFile, PageTable::ColTime,
                  PageTable::ColFolder})
        t.setCell(m, c, QString());
    t.setCell(m, PageTable::ColLength, QStringLiteral("0"));
    pages_.atualiza_total();
    if (isYellow(n))
        recarrega_next(n);
    selectFirstEmpty();
}

void CartDrops::fromJingle(int n, int j)
{
    // Until setJingles has given both the page and its buttons, jingle drops do nothing.
    if (!jinglePage_ || !jingleButtons_ || j < 1 || j > pages::kJingles)
        return;
    const PageTable &jt = jinglePage_->table();
    if (jt.cell(j, PageTable::ColFile).isEmpty())
        return;
    PageTable &t = pages_.currentTable();
    // The jingle's "[mm:ss] " goes, all but its blank.
    pages_.setLabel(n, jingleButtons_->caption(j).mid(7));
    for (int c : {PageTable::ColFile, PageTable::ColTime, PageTable::ColTitle, PageTable::ColArtist,
                  PageTable::ColLength, PageTable::ColFolder})
        t.setCell(n, c, jt.cell(j, c));
    t.setCell(n, PageTable::ColNumber, QString::number(n));
    // The kind is set to "M" rather than copied from the jingle row, as fillRow also writes for
    // files.
    t.setCell(n, PageTable::ColKind, QStringLiteral("M"));
    view_.setDuracao(n, t.cell(n, PageTable::ColTime));
    pages_.atualiza_total();
    if (isYellow(n))
        recarrega_next(n);
}

bool CartDrops::fromClock(int n)
{
    // Only a cued slot is refused here; a playing one was already turned away in
    // adiciona_dragdrop.
    if (isYellow(n))
        return false;
    PageTable &t = pages_.currentTable();
    // A time cart has no file: the marker text fills ColFile and ColTitle, its kind is "H", and
    // its fixed 3000 ms shows as "0:03".
    const QString time = QStringLiteral("=== TIME ===");
    pages_.setLabel(n, time);
    t.setCell(n, PageTable::ColFile, time);
    t.setCell(n, PageTable::ColNumber, QString::number(n));
    t.setCell(n, PageTable::ColKind, QStringLiteral("H"));
    t.setCell(n, PageTable::ColFolder, QString());
    t.setCell(n, PageTable::ColArtist, QString());
    t.setCell(n, PageTable::ColTitle, time);
    t.setCell(n, PageTable::ColTime, QStringLiteral("0:03"));
    t.setCell(n, PageTable::ColLength, QStringLiteral("3000"));
    view_.setDuracao(n, QStringLiteral("0:03"));
    pages_.atualiza_total();
    return true;
}

void CartDrops::selectFirstEmpty()
{
    // A playing or cued cart keeps the colour it has; only idle buttons are painted here.
    const auto busy = [this](int n) { return isRed(n) || isYellow(n); };
    // The old selection is cleared first, so when no empty cart is found cart_sel stays as it was
    // but its button is no longer lime.
    if (!busy(g_.cart_sel))
        view_.setNcartColor(g_.cart_sel, platform::clBtnFace);
    // Filled idle carts before the first empty one are painted plain on the way, which removes any
    // pick highlight; carts after it are left alone. Example: carts 1 and 2 filled, 3 empty: 1 and
    // 2 go plain, 3 goes lime and becomes cart_sel.
    for (int i = 1; i <= kCarts; ++i) {
        if (!pages::slotFilled(pages_.currentTable(), i)) {
            g_.cart_sel = i;
            view_.setNcartColor(i, platform::clLime);
            return;
        }
        if (!busy(i))
            view_.setNcartColor(i, platform::clBtnFace);
    }
}

void CartDrops::recarrega_next(int n)
{
    // By cart and page: a title alone could name an unrelated cart on the other channel.
    const int page = pages_.page();
    // Both channels, 1 and 2, are checked; if each holds this cart of this page, each is ejected
    // and cued again.
    for (int k = 1; k <= 2; ++k) {
        const playout::ChannelState c = engine_.state(k);
        if (c.cart != n || c.pagina != page)
            continue;
        // Eject comes first so the channel lets go of the cart before cueCart loads slot n again.
        transport_.bt_ejectClick(k);
        engine_.cueCart(k, n);
    }
}

void CartDrops::dropFilesOnCart(int r, const QList<DroppedFile> &files)
{
    // As for a drop from inside the window: the cart on the air is refused, not stepped over to
    // overwrite the next one unasked. Later files of the drop still pass over playing carts.
    if (r >= 1 && r <= kCarts && isRed(r)) {
        messages_.message(text(QStringLiteral("msg07"), "Este cartucho está tocando. Aguarde-o parar."));
        return;
    }
    // The planner is given isRed for the page on screen; r itself is known not to be playing here,
    // so only later slots can be passed over.
    const QList<CartDropStep> steps = planCartDrop(files, r, [this](int s) { return isRed(s); });
    if (steps.isEmpty())
        return;
    PageTable &t = pages_.currentTable();
    for (const CartDropStep &s : steps) {
        const QString name = nameOf(s.path);
        const QString folder = folderOf(s.path);
        const int n = s.slot;
        // Cue state is taken per step before writing, as in fromList.
        const bool yellow = isYellow(n);
        switch (s.kind) {
        case FileKind::PageFile:
            // A page file opens the playlist and ends the drop at once, without the total and
            // selection updates below; the planner always puts it last.
            pages_.OpenPlaylist2(s.path);
            return;
        case FileKind::Text:
            // A text file writes nothing: its row, panel, label and cue stay, while its slot is
            // still used up by the plan.
            continue;
        case FileKind::Video:
        case FileKind::Picture: {
            qint64 ms = 0;
            if (s.kind == FileKind::Video) {
                const std::optional<qint64> d = probeVideo(s.path);
                if (!d) {
                    // A failed video probe stops the whole drop here, leaving later steps
                    // unwritten and the total not updated; a failed audio probe below only skips
                    // its slot.
                    messages_.message(QStringLiteral("2- invalid format file: ") + folder + name);
                    return;
                }
                ms = *d;
            }
            fillRow(t, n, name, folder, QString(), QString(), pages::LongTimeToStr(ms), ms);
            break;
        }
        case FileKind::Audio: {
            const CartProbe::Audio a = probe_.audio(folder, name);
            if (!a.ok) {
                messages_.message(
                    QStringLiteral("3 %1- invalid file: ").arg(audio::errorText(a.error, folder + name)) +
                    folder + name);
                continue;
            }
            fillRow(t, n, name, folder, a.title, a.artist, pages::DurtoStr(a.durationMs), a.durationMs);
            break;
        }
        }
        // Only a slot that was written changes its panel.
        view_.setNcartColor(n, platform::clBtnFace);
        // Desktop files are labelled by base name without extension, audio too, unlike list drops.
        // Example: "Spot A&B.mp3" gives "Spot A&&B".
        pages_.setLabel(n, doubled(QFileInfo(name).completeBaseName()));
        view_.setDuracao(n, t.cell(n, PageTable::ColTime));
        if (yellow)
            recarrega_next(n);
    }
    // The total and the selection are updated once, after all steps.
    pages_.atualiza_total();
    selectFirstEmpty();
}

void CartDrops::dropFilesOnJingle(int r, const QList<DroppedFile> &files)
{
    if (!jinglePage_ || !jingleButtons_)
        return;
    // A jingle counts as filled while its button has a caption.
    planJingleDrop(
        files, r, [this](int p) { return !jingleButtons_->caption(p).isEmpty(); },
        [this](int pos, const DroppedFile &f) {
            const QString name = nameOf(f.path);
            const QString folder = folderOf(f.path);
            const CartProbe::Audio a = probe_.audio(folder, name);
            if (!a.ok) {
                messages_.message(
                    QStringLiteral("E4273 %1- invalid file: ").arg(audio::errorText(a.error, folder + name)) +
                    folder + name);
                return false;
            }
            jinglePage_->fillFromFile(pos, name, folder, a.title, a.artist, a.durationMs);
            return true;
        });
}

void CartDrops::AGB1DragDrop(int n, const InWindowDrag &source)
{
    // Same guard as for carts: out of range, or a jingle dropped on itself, is ignored.
    if (n < 1 || n > pages::kJingles || (source.kind == InWindowDrag::Jingle && source.index == n))
        return;
    adiciona_dragdrop_jingle(n, source);
}

void CartDrops::AGB1DragDropOther(int n)
{
    if (n < 1 || n > pages::kJingles)
        return;
    // The jingle on the air is told apart by g_.jingle_ativo, not by the channel engine.
    if (n == g_.jingle_ativo)
        messages_.message(text(QStringLiteral("msg07"), "Este cartucho está tocando. Aguarde-o parar."));
    else
        messages_.message(text(QStringLiteral("msg08"), "Origem inválida"));
}

void CartDrops::adiciona_dragdrop_jingle(int n, const InWindowDrag &source)
{
    if (!jinglePage_)
        return;
    const QString playing = text(QStringLiteral("msg07"), "Este cartucho está tocando. Aguarde-o parar.");
    if (n == g_.jingle_ativo) {
        messages_.message(playing);
        return;
    }
    switch (source.kind) {
    case InWindowDrag::ListEntry: {
        const FileKind kind = fileKind(source.name);
        // Folders, videos and pictures are turned away without a message; every other kind, page
        // and text files included, goes to the audio probe.
        if (source.folderEntry || kind == FileKind::Video || kind == FileKind::Picture)
            return;
        const CartProbe::Audio a = probe_.audio(source.folder, source.name);
        if (!a.ok) {
            messages_.message(QStringLiteral("E4944[%1] %2- invalid file: ")
                                  .arg(a.error)
                                  .arg(audio::errorText(a.error, source.folder + source.name)) +
                              source.folder + source.name);
            return;
        }
        jinglePage_->fillFromFile(n, source.name, source.folder, a.title, a.artist, a.durationMs);
        return;
    }
    case InWindowDrag::Jingle:
        // The playing jingle can be neither the target nor the source of a move.
        if (source.index == g_.jingle_ativo) {
            messages_.message(playing);
            return;
        }
        jinglePage_->moveJingle(source.index, n);
        return;
    case InWindowDrag::Cart:
        if (source.index < 1 || source.index > kCarts)
            return;
        // The cart's row, label and duration panel are passed as they stand on the page on screen.
        jinglePage_->copyFromCart(n, pages_.currentTable(), source.index, pages_.label(source.index),
                                  view_.duracao(source.index));
        return;
    case InWindowDrag::Clock:
        // A time cart is not taken by the jingles.
        messages_.message(text(QStringLiteral("msg08"), "Origem inválida"));
        return;
    }
}

} // namespace mainwindow
