/*
 * Keeps the cart pages: one PageTable per page, each page's file name and last-seen bytes, and a
 * saved_ copy that unsaved work is measured against, with page_ naming the page the view shows.
 * Every load reads into a copy first and only then lets applyLoaded replace the table, convert old
 * layouts, mark it saved and repaint. Every save checks and writes the same bytes and only
 * afterwards adopts a new name. Slots held by a channel survive emptying. The total label shows
 * either the page's summed length or, with AUTO, the running finish-time sum from
 * calcula_timefinished, which wraps from the given cart to the end and back to the start.
 */
#include "pages/PageController.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>

#include "pages/CartColours.h"
#include "pages/MixTiming.h"
#include "pages/PageFile.h"
#include "pages/TimeFormats.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/FileChooser.h"
#include "platform/IniFile.h"
#include "platform/MessageService.h"
#include "platform/Paths.h"
#include "settings/SettingsFile.h"

using namespace platform;

namespace pages
{

namespace
{

const QString kTitle = QStringLiteral("Zorvant");
const QString kFilter = QStringLiteral("rot (*.rot)");
const QString kExt = QStringLiteral("rot");

// Fallback texts for the two message labels, used when msgText_ is unset or returns ""; any other
// name gets "".
QString builtInText(const QString &name)
{
    if (name == QLatin1String("msg101"))
        return QStringLiteral("O cartucho nº  ");
    if (name == QLatin1String("msg102"))
        return QStringLiteral(" ainda está tocando. Aguarde-o parar.");
    return {};
}

QString folderOf(const QString &path)
{
    return addslash(QFileInfo(path).absolutePath());
}

// Parses a colour cell as a decimal integer. A cell that is not one gives nullopt, so each caller
// picks its own default: clBtnFace after a load, color_cart on a page switch.
std::optional<TColor> integerColor(const QString &text)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok ? std::optional<TColor>(v) : std::nullopt;
}

} // namespace

PageController::PageController(PgSettings &settings, PgState &state, CartSlotsView &view,
                               MessageService &messages, FileChooser &files, const Clock &clock)
    : cfg_(settings), g_(state), view_(view), messages_(messages), files_(files), clock_(clock)
{
    // Every page starts with its slots in their design colours.
    for (PageTable &t : asg_page_)
        for (int n = 1; n <= PageTable::kCarts; ++n)
            t.setCell(n, PageTable::ColColour, colorToText(cor_cart(n)));
    // Taken after the design colours are written, so a fresh page reports no unsaved carts.
    saved_ = asg_page_;
}

TColor PageController::cor_cart(int n) const
{
    return designGrey(n);
}

bool PageController::isGhost(int n) const
{
    return !slotFilled(table(page_), n);
}

QString PageController::slotCaption(int n) const
{
    if (isGhost(n))
        return {};
    const PageTable &t = table(page_);
    QString caption = Monta_Caption(cfg_.cfg_use_tag, t.cell(n, PageTable::ColTitle),
                                    t.cell(n, PageTable::ColArtist), t.cell(n, PageTable::ColFile));
    // Time carts ("H") have no file to check. Any other slot whose file is absent shows "<NOK> "
    // and its full path, with "&" doubled so the button shows it.
    if (!caption.isEmpty() && t.cell(n, PageTable::ColKind) != QLatin1String("H")) {
        const QString path = cartPath(t, n);
        const bool exists = fileExists_ ? fileExists_(path) : cartFileExists(path);
        if (!exists)
            caption = QStringLiteral("<NOK> ") + QString(path).replace(QLatin1Char('&'), QLatin1String("&&"));
    }
    return caption;
}

QString PageController::label(int n) const
{
    return n >= 1 && n <= PageTable::kCarts ? labels_[n] : QString();
}

// The view gets the caption for any n, while labels_ keeps only slots 1..kCarts.
void PageController::setLabel(int n, const QString &text)
{
    if (n >= 1 && n <= PageTable::kCarts)
        labels_[n] = text;
    view_.setCaption(n, text);
}

// ---- loading and saving -----------------------------------------------------------------------

PageLoad PageController::readInto(const QString &path, PageTable &into)
{
    return loadPageFile(path, into, messages_, QStringLiteral("page file"));
}

void PageController::applyLoaded(const QString &path, PageTable loaded, const PageLoad &load)
{
    // Order matters here. The table is swapped in, sized and given its footer before conversion,
    // and colours are dropped before markSaved, so changes from conversion and dropReservedColours
    // do not show as unsaved work. Painting and the total come last, from the final table.
    seen_[idx(page_)] = {load.bytes, load.cutShort};
    nome_selecao_[idx(page_)] = path;
    view_.setPageCaption(page_, pageButtonText(path));
    cfg_.ultima_pasta_rot = folderOf(path);
    PageTable &t = currentTable();
    t = std::move(loaded);
    t.setRowCount(PageTable::kRows);
    t.writeFooter();
    g_.cart_sel = 1;
    if (startOver_)
        startOver_();
    if (t.colCount() != PageTable::kColumns)
        Converte_grid1(t);
    dropReservedColours(t);
    markSaved(page_);
    paintSlotsAfterLoad();
    atualiza_total();
}

void PageController::paintSlotsAfterLoad()
{
    const PageTable &t = currentTable();
    for (int n = 1; n <= PageTable::kCarts; ++n) {
        setLabel(n, slotCaption(n));
        // A colour cell that is not a number paints the button clBtnFace.
        view_.setCartColor(n, integerColor(t.cell(n, PageTable::ColColour)).value_or(clBtnFace));
        const QString tempo = t.cell(n, PageTable::ColTime);
        view_.setDuracao(n, tempo.isEmpty() ? QStringLiteral("00:00") : tempo);
    }
}

QString PageController::pageButtonText(const QString &path)
{
    // The file name without its ".rot".
    const QString name = QFileInfo(path).fileName();
    // qMax stops names shorter than four characters from giving a negative count: "morning.rot"
    // gives "morning", and "ab" gives "".
    return name.left(qMax<qsizetype>(0, name.size() - 4));
}

bool PageController::Carrega_roteiro(const QString &pasta_rot)
{
    // Unlike Open, the copy is not emptied before the file is read onto it.
    PageTable loaded = currentTable();
    const PageLoad load = readInto(pasta_rot, loaded);
    if (!load)
        return false;
    applyLoaded(pasta_rot, std::move(loaded), load);
    return true;
}

// Shows the message and returns true when either channel holds a cart on the current page. Channel
// 1 is checked first, so its cart number is the one named.
bool PageController::refuseWhilePlaying()
{
    const ChannelHold c1 = canal(1);
    const ChannelHold c2 = canal(2);
    int busy = 0;
    if (c1.cart != 0 && c1.pagina == page_)
        busy = c1.cart;
    else if (c2.cart != 0 && c2.pagina == page_)
        busy = c2.cart;
    if (busy == 0)
        return false;
    // The message window's captions; its design texts while it has none.
    auto text = [&](const QString &name) {
        const QString t = msgText_ ? msgText_(name) : QString();
        return t.isEmpty() ? builtInText(name) : t;
    };
    messages_.message(text(QStringLiteral("msg101")) + QString::number(busy) +
                      text(QStringLiteral("msg102")));
    return true;
}

// Works like bt_openClick for a given path, but without the file dialog and without writing the
// settings key.
void PageController::OpenPlaylist2(const QString &rotname)
{
    if (refuseWhilePlaying())
        return;
    // Read first into what the page will hold once emptied, so a bad file changes nothing.
    PageTable loaded = currentTable();
    // The copy gets the same emptying the live page gets below (clearCells, then the idle-row
    // reset limpa_grid applies). The file is thus read onto what the page will hold, with held
    // slots kept.
    loaded.clearCells();
    clearIdleRows(loaded);
    const PageLoad load = readInto(rotname, loaded);
    // The file is read before the operator is asked, so an unreadable file asks nothing and Cancel
    // throws the read copy away.
    if (!load || !askToKeepWork(page_))
        return;
    currentTable().clearCells();
    limpa_grid();
    applyLoaded(rotname, std::move(loaded), load);
}

void PageController::bt_openClick()
{
    if (refuseWhilePlaying())
        return;
    const QString current = nome_selecao(page_);
    const QString folder = current.isEmpty() ? cfg_.ultima_pasta_rot : folderOf(current);
    const QString path = files_.openFile(kTitle, folder, kFilter);
    if (path.isEmpty())
        return;
    PageTable loaded = currentTable();
    loaded.clearCells();
    clearIdleRows(loaded);
    const PageLoad load = readInto(path, loaded);
    if (!load || !askToKeepWork(page_))
        return;
    currentTable().clearCells();
    limpa_grid();
    applyLoaded(path, std::move(loaded), load);
    SaveDadosPage(QString::number(page_), path);
}

void PageController::bt_newClick()
{
    if (!askToKeepWork(page_))
        return;
    // New forgets the file and its seen bytes, empties the idle slots and marks the emptied page
    // as the reference; the page's settings key becomes "".
    nome_selecao_[idx(page_)].clear();
    seen_[idx(page_)] = {};
    limpa_grid();
    markSaved(page_);
    atualiza_total();
    SaveDadosPage(QString::number(page_), QString());
}

// Returns the first page whose file samePageFile matches path, or 0 when none does.
int PageController::pageOfFile(const QString &path) const
{
    for (int q = 1; q <= kPages; ++q)
        if (samePageFile(nome_selecao(q), path))
            return q;
    return 0;
}

bool PageController::refuseOthersFile(int p, const QString &path)
{
    // Two pages on one file would each replace the other's carts at the next start.
    QString holder;
    // Other pages are checked first, and the loop stops at the first holder. The jingle page is
    // checked only when no page holds the file and jingleFile_ is set.
    for (int q = 1; q <= kPages && holder.isEmpty(); ++q)
        if (q != p && samePageFile(nome_selecao(q), path))
            holder = QStringLiteral("page %1").arg(q);
    if (holder.isEmpty() && jingleFile_ && samePageFile(jingleFile_(), path))
        holder = QStringLiteral("the jingle page");
    if (holder.isEmpty())
        return false;
    messages_.error(
        QStringLiteral("\"%1\" is the file of %2. Page %3 is not saved there: choose another name.")
            .arg(path, holder)
            .arg(p));
    return true;
}

// Writes page p without changing its name. The bytes are built once, checked by confirmPageSave
// and then written, so seen_ holds exactly what went to the file. markSaved follows only a
// successful write.
bool PageController::writePage(int p, const QString &path)
{
    const QByteArray bytes = writePageFile(table(p));
    const SaveTarget target{path, nome_selecao(p), &seen_[idx(p)], QStringLiteral("cart")};
    if (!confirmPageSave(messages_, target, table(p), bytes, PageTable::kCarts))
        return false;
    const WriteResult r = writeFileAtomic(path, bytes);
    if (!r) {
        messages_.error(QStringLiteral("Cannot save page file \"%1\": %2").arg(path, r.error));
        return false;
    }
    seen_[idx(p)] = {bytes, false};
    markSaved(p);
    return true;
}

bool PageController::savePage(int p)
{
    // askToKeepWork calls this for any page p, not only the shown one. With a name, it writes
    // there with no dialog and no refuseOthersFile check; without one, it asks for a path in
    // pasta_scripts.
    const QString current = nome_selecao(p);
    if (!current.isEmpty())
        return writePage(p, current);
    const QString path = files_.saveFile(kTitle, cfg_.pasta_scripts, QString(), kFilter, kExt);
    // The page takes the new name only once it is written.
    if (path.isEmpty() || refuseOthersFile(p, path) || !writePage(p, path))
        return false;
    nome_selecao_[idx(p)] = path;
    view_.setPageCaption(p, pageButtonText(path));
    cfg_.ultima_pasta_rot = folderOf(path);
    SaveDadosPage(QString::number(p), path);
    return true;
}

QString PageController::unsavedText(int p) const
{
    const QList<int> carts = unsavedCarts(p);
    if (carts.isEmpty())
        return {};
    const QString name = nome_selecao(p);
    // For example, page 2 read from "morning.rot" with carts 3 and 5 changed gives "Page 2
    // (morning.rot): carts " followed by slotList's text. A page without a file drops the
    // parenthesis.
    return QStringLiteral("Page %1%2: %3 %4")
        .arg(p)
        .arg(name.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(QFileInfo(name).fileName()))
        .arg(carts.size() == 1 ? QStringLiteral("cart") : QStringLiteral("carts"), slotList(carts));
}

bool PageController::askToKeepWork(int p)
{
    const QString what = unsavedText(p);
    if (what.isEmpty())
        return true;
    // Save returns savePage's result, so a cancelled dialog or a failed write cancels the
    // replacement too. Don't save lets it go on. Cancel, or any other answer, stops it.
    switch (messages_.show(QStringLiteral("These changes are not saved:\n%1\n\nSave them first?").arg(what),
                           QStringLiteral("Unsaved changes"), MsgIcon::Question,
                           MsgButtons::SaveDiscardCancel)) {
    case MsgResult::Yes:
        return savePage(p);
    case MsgResult::No:
        return true;
    default:
        return false;
    }
}

void PageController::bt_saveClick()
{
    // A page with a file is written in place; a page without one goes through Save as.
    const QString current = nome_selecao(page_);
    if (current.isEmpty()) {
        bt_saveasClick();
        return;
    }
    writePage(page_, current);
}

void PageController::bt_saveasClick()
{
    const QString current = nome_selecao(page_);
    const QString folder = current.isEmpty() ? cfg_.pasta_scripts : folderOf(current);
    const QString name = current.isEmpty() ? QString() : QFileInfo(current).fileName();
    const QString path = files_.saveFile(kTitle, folder, name, kFilter, kExt);
    if (path.isEmpty() || refuseOthersFile(page_, path))
        return;
    // The page takes the new name only once it is written.
    if (!writePage(page_, path))
        return;
    // The name, page button, last folder and settings key change only after writePage succeeded.
    nome_selecao_[idx(page_)] = path;
    view_.setPageCaption(page_, pageButtonText(path));
    cfg_.ultima_pasta_rot = folderOf(path);
    SaveDadosPage(QString::number(page_), path);
}

bool PageController::SaveDadosPage(const QString &pagina, const QString &pasta)
{
    // For example, pagina "3" writes key "page3" in section Config, the form LoadDadosPages reads
    // back. Errors are shown, and the method then returns false.
    IniFile ini(settings::settingsPath(cfg_));
    const WriteResult r = ini.writeString(QStringLiteral("Config"), QStringLiteral("page") + pagina, pasta);
    if (!r)
        messages_.error(r.error);
    return r.ok;
}

void PageController::LoadDadosPages()
{
    const IniFile ini = IniFile::readOnce(settings::settingsPath(cfg_)); // one parse for the seven keys
    for (int i = 1; i <= kPages; ++i) {
        // page_ moves to each page in turn because Carrega_roteiro and applyLoaded work on the
        // current page.
        page_ = i;
        const QString path = ini.readString(QStringLiteral("Config"), QStringLiteral("page%1").arg(i));
        // An unreadable file is reported by the load; the other pages still load.
        if (!path.isEmpty())
            Carrega_roteiro(path);
    }
    // Page 1 is repainted once every page is read, since each load painted the view for its own
    // page.
    muda_pagina(1);
    const QString jingles = ini.readString(QStringLiteral("Config"), QStringLiteral("pagejingle"));
    if (!jingles.isEmpty() && loadJingles_)
        loadJingles_(jingles);
}

// ---- emptying and switching -------------------------------------------------------------------

bool PageController::held(int n) const
{
    // Playing, or cued or paused on a channel: its cart still goes on the air from this slot.
    if (marked(n))
        return true;
    // Besides marked slots, a slot is held when channel 1 or 2 holds this cart number on the
    // current page.
    for (int k : {1, 2}) {
        const ChannelHold c = canal(k);
        if (c.cart == n && c.pagina == page_)
            return true;
    }
    return false;
}

void PageController::clearIdleRows(PageTable &t) const
{
    for (int n = 1; n <= PageTable::kCarts; ++n) {
        if (held(n))
            continue; // a slot on a channel stays as it is
        // The listed columns are emptied, the length becomes "0" and the colour becomes the slot's
        // design colour; the other columns keep their text.
        for (int c : {0, 1, 2, 3, 4, 6, 8})
            t.setCell(n, c, QString());
        t.setCell(n, PageTable::ColLength, QStringLiteral("0"));
        t.setCell(n, PageTable::ColColour, colorToText(cor_cart(n)));
    }
}

void PageController::limpa_grid()
{
    // Only idle slots are emptied, on screen and in the table; held slots keep their caption,
    // duration and panel. The page also loses its name, and its button shows its number.
    for (int n = 1; n <= PageTable::kCarts; ++n) {
        if (held(n))
            continue;
        setLabel(n, QString());
        view_.setNcartColor(n, clBtnFace);
        view_.setDuracao(n, QStringLiteral("00:00"));
    }
    clearIdleRows(currentTable());
    view_.setTotal(QStringLiteral("00:00:00"));
    // cart_sel goes back to 1 when there is no startOver_ callback or the callback returns true.
    // When slot 1 is idle, it is selected in any case and its panel turns lime.
    if (!startOver_ || startOver_())
        g_.cart_sel = 1;
    if (!held(1)) {
        g_.cart_sel = 1;
        view_.setNcartColor(1, clLime);
    }
    view_.setPageCaption(page_, QString::number(page_));
    nome_selecao_[idx(page_)].clear();
}

void PageController::muda_pagina(int nova_pag)
{
    const int sel = g_.cart_sel;
    // The page being left remembers its selection only if that panel is lime, and 0 otherwise.
    select_cart_[idx(page_)] =
        (sel >= 1 && sel <= PageTable::kCarts && view_.ncartColor(sel) == clLime) ? sel : 0;
    page_ = qBound(1, nova_pag, kPages);
    g_.cart_sel = select_cart_[idx(page_)];
    view_.setCurrentPageButton(page_);

    const ChannelHold c1 = canal(1);
    const ChannelHold c2 = canal(2);
    // Finish-time boxes are kept only when both channels hold carts on the page switched to.
    const bool bothHere = c1.cart != 0 && c1.pagina == page_ && c2.cart != 0 && c2.pagina == page_;
    const PageTable &t = currentTable();
    for (int n = 1; n <= PageTable::kCarts; ++n) {
        if (!bothHere)
            view_.hideFinishTime(n);
        setLabel(n, slotCaption(n));
        // Here a colour cell that is not a number falls back to the configured color_cart.
        view_.setCartColor(n, integerColor(t.cell(n, PageTable::ColColour)).value_or(cfg_.color_cart));
        view_.setNcartColor(n, clBtnFace);
        const QString tempo = t.cell(n, PageTable::ColTime);
        view_.setDuracao(n, tempo.isEmpty() ? QStringLiteral("00:00") : tempo);
    }
    atualiza_total();
    // A held cart without its state colour (stopped by the operator, fading out) stays idle.
    for (const ChannelHold &c : {c1, c2})
        if (c.cart >= 1 && c.cart <= PageTable::kCarts && c.pagina == page_ &&
            (c.cor == clRed || c.cor == clYellow)) {
            view_.setNcartColor(c.cart, c.cor);
            view_.setCartColor(c.cart, c.cor);
        }
    // A restored selection turns lime unless a held cart painted it red or yellow. A page with no
    // remembered selection gets cart_sel = kCarts with no lime panel.
    if (g_.cart_sel != 0) {
        const TColor panel = view_.ncartColor(g_.cart_sel);
        if (panel != clRed && panel != clYellow)
            view_.setNcartColor(g_.cart_sel, clLime);
    } else {
        g_.cart_sel = PageTable::kCarts;
    }
}

// ---- total and finish times -------------------------------------------------------------------

void PageController::makeTimeCart(int n)
{
    // A time cart has kind "H", a fixed length of 3000 ms shown as "0:03", the marker text as both
    // title and file, and no folder or artist.
    PageTable &t = currentTable();
    const QString time = QStringLiteral("=== TIME ===");
    t.setCell(n, PageTable::ColNumber, QString::number(n));
    t.setCell(n, PageTable::ColKind, QStringLiteral("H"));
    t.setCell(n, PageTable::ColFile, time);
    t.setCell(n, PageTable::ColTime, QStringLiteral("0:03"));
    t.setCell(n, PageTable::ColTitle, time);
    t.setCell(n, PageTable::ColArtist, QString());
    t.setCell(n, PageTable::ColLength, QStringLiteral("3000"));
    t.setCell(n, PageTable::ColFolder, QString());
    setLabel(n, time);
    view_.setDuracao(n, QStringLiteral("0:03"));
    atualiza_total();
}

void PageController::lbl_clockDblClick()
{
    const auto firstEmpty = [this](int from) {
        for (int n = from; n <= PageTable::kCarts; ++n)
            if (view_.caption(n).isEmpty())
                return n;
        return 0;
    };
    // The lime target is what the operator picked, and takes the time cart whatever it held;
    // without one (as at start) the first empty cart does, and a full page takes none.
    int target = g_.cart_sel;
    if (target < 1 || target > PageTable::kCarts || view_.ncartColor(target) != platform::clLime) {
        target = firstEmpty(1);
        if (target == 0)
            return;
    }
    makeTimeCart(target);
    view_.setNcartColor(target, platform::clBtnFace);
    g_.cart_sel = target;
    // The search starts at target, which now has a caption. For example, with target 5, cart 6
    // filled and cart 7 empty, cart 7 turns lime. With no empty cart left, cart_sel stays on
    // target with a plain panel.
    if (const int next = firstEmpty(target); next != 0) {
        g_.cart_sel = next;
        view_.setNcartColor(next, platform::clLime);
    }
}

int PageController::procura_primeiro_cheio() const
{
    // Judged by the view's captions; returns 1 when every caption is empty.
    for (int n = 1; n <= PageTable::kCarts; ++n)
        if (!view_.caption(n).isEmpty())
            return n;
    return 1;
}

void PageController::atualiza_total()
{
    const bool autoOn = autoOn_ && autoOn_();
    if (autoOn) {
        if (canal(1).cart != 0 || canal(2).cart != 0)
            return; // the channel monitors keep the column while a channel holds a cart
        showFinishTimes(procura_primeiro_cheio(), 0);
        return;
    }
    // Without AUTO, the total is the sum of the length cells of filled slots, skipping time carts
    // while pasta_time is empty. For example, 60000 + 90000 plus a time cart with a time folder
    // set gives 153000 ms.
    const PageTable &t = currentTable();
    double total = 0;
    for (int n = 1; n <= PageTable::kCarts; ++n) {
        if (isGhost(n))
            continue;
        const bool timeCart = t.cell(n, PageTable::ColKind) == QLatin1String("H");
        if (timeCart && cfg_.pasta_time.isEmpty())
            continue; // a time cart lasts only while there is a time announcement
        if (const auto ms = parseLengthCell(t.cell(n, PageTable::ColLength)))
            total += *ms;
    }
    tempo_total_ = total;
    view_.setTotal(ms_to_hhmmss(tempo_total_));
}

void PageController::showFinishTimes(int cart, qint64 elapsed)
{
    // tempo_total_ is restored after the column is drawn, so the label shows the running sum to
    // the last cart while the stored total stays as it was.
    const double before = tempo_total_;
    calcula_timefinished(cart, elapsed);
    view_.setTotal(ms_to_hhmmss(tempo_total_));
    tempo_total_ = before;
}

void PageController::autoSwitched(bool on, bool bothFree)
{
    if (on) {
        if (bothFree)
            showFinishTimes(procura_primeiro_cheio(), 0);
        return;
    }
    // Counted afresh: the total kept may be another page's, from before a page switch that
    // AUTO left uncounted.
    atualiza_total();
    for (int n = 1; n <= PageTable::kCarts; ++n)
        view_.hideFinishTime(n);
}

bool PageController::counts(int n) const
{
    // A slot counts only with a non-empty length cell and a caption on its button. A cleared slot
    // has length "0" but no caption, so it does not count.
    return !table(page_).cell(n, PageTable::ColLength).isEmpty() && !view_.caption(n).isEmpty();
}

void PageController::calcula_timefinished(int cart, qint64 elapsed)
{
    // Each shown finish time is now plus the running sum. Example without mix: cart 3 of 60000 ms
    // that has played 20000 shows now+40 s, and cart 4 of 30000 shows now+70 s. With MIX, a mix
    // time of 5000 and no FADE, cart 4 starts 5000 before cart 3 ends (60000 − 55000), so it shows
    // now+65 s.
    cart = qBound(1, cart, PageTable::kCarts);
    const PageTable &t = currentTable();
    const QDateTime now = clock_.now();
    const bool mix = cfg_.cfg_mix;
    const MixTimes mixTimes{mix, cfg_.cfg_fade, cfg_.time_mix, cfg_.timefadeout};
    const bool stopblank = cfg_.cfg_stopblank;
    tempo_total_ = 0;
    bool stop = false;
    // Each cart overlaps the one before by what the channels really mix (a time cart plays on no
    // channel: the carts around it overlap each other).
    double before = -1;

    // One slot of either pass; the second pass counts time carts whatever the time folder.
    auto visit = [&](int n, bool secondPass) {
        // A slot that does not count hides its box and, with stopblank, ends the count for every
        // slot visited after it.
        if (!counts(n)) {
            view_.hideFinishTime(n);
            if (stopblank)
                stop = true;
            return;
        }
        if (stop) {
            view_.hideFinishTime(n);
            return;
        }
        const auto ms = parseLengthCell(t.cell(n, PageTable::ColLength));
        if (!ms)
            return; // passed over: the box keeps its state
        const bool timeCart = t.cell(n, PageTable::ColKind) == QLatin1String("H");
        if (secondPass || !timeCart || !cfg_.pasta_time.isEmpty())
            tempo_total_ += *ms;
        // The playing cart subtracts its elapsed time instead of an overlap. In the first pass, a
        // time cart neither subtracts an overlap nor becomes the reference, so the carts on either
        // side of it overlap each other.
        if (n == cart && !secondPass)
            tempo_total_ -= elapsed;
        else if (mix && (secondPass || !timeCart) && before >= 0)
            tempo_total_ -= static_cast<double>(mixOverlapMs(std::llround(before), mixTimes));
        if (!timeCart)
            before = *ms;
        view_.showFinishTime(n, TimeToStr(now.addMSecs(std::llround(tempo_total_))));
    };

    // The first pass runs from cart to the last slot; the second wraps round to the slots before
    // cart.
    for (int n = cart; n <= PageTable::kCarts; ++n)
        visit(n, false);
    // A stop in the first pass hides the slots before cart instead of counting them.
    if (stop) {
        for (int n = 1; n < cart; ++n)
            view_.hideFinishTime(n);
        return;
    }
    for (int n = 1; n < cart; ++n)
        visit(n, true);
}

} // namespace pages
