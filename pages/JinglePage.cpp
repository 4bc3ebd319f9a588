/*
 * Runs the jingle page: a PageTable whose rows 1..kJingles are the jingles, the caption and
 * missing flag kept for each slot, and the file the page was read from or saved to. Loading reads
 * into a copy through readInto and only then calls applyLoaded, which swaps the table in, rebuilds
 * captions and face colours, and takes the result as saved_. Save as checks and writes one set of
 * bytes and records them in seen_. Unsaved work is the difference between the table and saved_.
 * Drops and pick modes edit single rows through setLabel, which keeps the view and labels_ in
 * step.
 */
#include "pages/JinglePage.h"

#include <QFileInfo>

#include "pages/PageFile.h"
#include "pages/TimeFormats.h"
#include "platform/AtomicFile.h"
#include "platform/FileChooser.h"
#include "platform/MediaKinds.h"
#include "platform/MessageService.h"
#include "platform/Paths.h"

namespace pages
{

namespace
{

// Dialog title, filter and default extension used by the Open and Save as file dialogs.
const QString kTitle = QStringLiteral("Zorvant");
const QString kFilter = QStringLiteral("rot (*.rot)");
const QString kExt = QStringLiteral("rot");

QString folderOf(const QString &path)
{
    return platform::addslash(QFileInfo(path).absolutePath());
}

QString doubled(QString s)
{
    return s.replace(QLatin1Char('&'), QLatin1String("&&"));
}

} // namespace

int clampJingleFont(int points)
{
    return qBound(kJingleFontMin, points, kJingleFontMax);
}

QString jingleCaption(bool useTag, const QString &duration, const QString &title, const QString &artist,
                      const QString &fileName)
{
    QString name;
    // qMax stops names shorter than four characters from giving a negative count: "intro.mp3"
    // gives "intro", and "ab" gives "".
    if (!useTag || title.isEmpty())
        name = fileName.left(qMax<qsizetype>(0, fileName.size() - 4));
    else if (!artist.isEmpty())
        name = title + QLatin1Char('-') + artist;
    else
        name = title;
    return doubled(QLatin1Char('[') + duration + QStringLiteral("] ") + name);
}

void Converte_grid2(PageTable &table)
{
    Converte_grid1(table);
}

JinglePage::JinglePage(const PgSettings &settings, PgState &state, QString &dir_jingles,
                       JingleSlotsView &view, platform::MessageService &messages,
                       platform::FileChooser &files, Services services)
    : cfg_(settings), g_(state), dir_jingles_(dir_jingles), view_(view), messages_(messages), files_(files),
      services_(std::move(services))
{
    // The reference starts as the initial table, so nothing counts as unsaved before any load.
    saved_ = asg7_jingle_;
}

QString JinglePage::unsavedText() const
{
    const QList<int> numbers = unsavedJingles();
    if (numbers.isEmpty())
        return {};
    return QStringLiteral("Jingle page%1: %2 %3")
        .arg(selecao_jingles_.isEmpty() ? QString()
                                        : QStringLiteral(" (%1)").arg(QFileInfo(selecao_jingles_).fileName()))
        .arg(numbers.size() == 1 ? QStringLiteral("jingle") : QStringLiteral("jingles"), slotList(numbers));
}

bool JinglePage::askToKeepWork()
{
    const QString what = unsavedText();
    if (what.isEmpty())
        return true;
    // Save runs Save as, and a false result (no name chosen, a refusal or a failed write) stops
    // the replacement. Don't save lets it go on. Cancel, or any other answer, stops it.
    switch (messages_.show(QStringLiteral("These changes are not saved:\n%1\n\nSave them first?").arg(what),
                           QStringLiteral("Unsaved changes"), platform::MsgIcon::Question,
                           platform::MsgButtons::SaveDiscardCancel)) {
    case platform::MsgResult::Yes:
        return saveAs();
    case platform::MsgResult::No:
        return true;
    default:
        return false;
    }
}

QString JinglePage::path(int n) const
{
    // An empty file cell gives "" rather than the folder on its own.
    return asg7_jingle_.cell(n, PageTable::ColFile).isEmpty() ? QString() : cartPath(asg7_jingle_, n);
}

QString JinglePage::text(const QString &label, const char *builtIn) const
{
    // Uses the built-in text when there is no msgText service or the service returns "".
    const QString t = services_.msgText ? services_.msgText(label) : QString();
    return t.isEmpty() ? QString::fromUtf8(builtIn) : t;
}

PageLoad JinglePage::readInto(const QString &path, PageTable &into)
{
    return loadPageFile(path, into, messages_, QStringLiteral("jingle page file"));
}

// Order matters here. The table is sized and given its footer before the column count is checked
// for Converte_grid2. jingle_ativo is set to 0. saved_ is taken last, so the conversion and the
// rebuilt rows do not count as unsaved work.
void JinglePage::applyLoaded(const QString &path, PageTable loaded, const PageLoad &load)
{
    selecao_jingles_ = path;
    inUse_ = true;
    seen_ = {load.bytes, load.cutShort};
    view_.setPageHint(QFileInfo(path).fileName());
    dir_jingles_ = folderOf(path);
    asg7_jingle_ = std::move(loaded);
    asg7_jingle_.setRowCount(PageTable::kRows);
    asg7_jingle_.writeFooter();
    if (asg7_jingle_.colCount() != PageTable::kColumns)
        Converte_grid2(asg7_jingle_);
    g_.jingle_ativo = 0;
    for (int n = 1; n <= kJingles; ++n) {
        const QString file = asg7_jingle_.cell(n, PageTable::ColFile);
        // A slot without a file keeps whatever caption it already shows; Open empties those
        // captions beforehand through newPage.
        if (!file.trimmed().isEmpty()) {
            const QString full = cartPath(asg7_jingle_, n);
            // Without a fileExists service, cartFileExists decides. A missing file gets "<NOK> "
            // and its full path and is flagged missing, so playable() refuses it.
            const bool exists =
                services_.fileExists ? services_.fileExists(full) : cartFileExists(full, true);
            // Loading shows the file's own name with its extension; no tags are read.
            setLabel(n,
                     exists ? QLatin1Char('[') + asg7_jingle_.cell(n, PageTable::ColTime) +
                                  QStringLiteral("] ") + doubled(file)
                            : QStringLiteral("<NOK> ") + doubled(full),
                     !exists);
        }
        bool number = false;
        // A colour cell that is not a number gives the button kJingleColour, while the cell keeps
        // the text that was read.
        const int colour = asg7_jingle_.cell(n, PageTable::ColColour).toInt(&number);
        view_.setFaceColour(n, number ? colour : kJingleColour);
    }
    saved_ = asg7_jingle_;
}

// Unlike Open, this does not check jingle_ativo, does not ask about unsaved work, does not empty
// the copy first and does not touch the settings key.
bool JinglePage::Carrega_Jingles(const QString &pasta_jingles)
{
    // Read on top of what the table holds, as the grid does; applied only once it was read.
    PageTable loaded = asg7_jingle_;
    const PageLoad load = readInto(pasta_jingles, loaded);
    if (!load)
        return false;
    applyLoaded(pasta_jingles, std::move(loaded), load);
    return true;
}

void JinglePage::newPage()
{
    for (int n = 1; n <= kJingles; ++n) {
        // The slot numbered by jingle_ativo is skipped, so its row, caption and face stay as they
        // are. saved_ is not touched either.
        if (n == g_.jingle_ativo)
            continue;
        setLabel(n, QString());
        for (int c : {PageTable::ColNumber, PageTable::ColKind, PageTable::ColTime, PageTable::ColFile,
                      PageTable::ColFolder})
            asg7_jingle_.setCell(n, c, QString());
        asg7_jingle_.setCell(n, PageTable::ColLength, QStringLiteral("0"));
        // Column 5 keeps the slot's colour; only the button shows the default.
        view_.setFaceColour(n, kJingleColour);
    }
}

// selecao_jingles_ stays set; inUse_, the tab hint and the settings key are what drop the file.
void JinglePage::bt_jinglenewClick()
{
    if (!askToKeepWork())
        return;
    newPage();
    inUse_ = false;
    seen_.cutShort = false; // nothing of the cut file is left to guard
    view_.setPageHint(QString());
    if (services_.saveDadosPage)
        services_.saveDadosPage(QStringLiteral("jingle"), QString());
}

void JinglePage::bt_jingleopenClick()
{
    // While jingle_ativo is non-zero, Open is refused with the message-window text naming that
    // jingle.
    if (g_.jingle_ativo != 0) {
        messages_.message(text(QStringLiteral("msg101"), "O cartucho nº  ") +
                          QString::number(g_.jingle_ativo) +
                          text(QStringLiteral("msg102"), " ainda está tocando. Aguarde-o parar."));
        return;
    }
    // The dialog opens in the page file's folder, or in dir_jingles_ when the page has no file.
    const QString folder = selecao_jingles_.isEmpty() ? dir_jingles_ : folderOf(selecao_jingles_);
    const QString file = files_.openFile(kTitle, folder, kFilter);
    if (file.isEmpty())
        return;
    // Read into an emptied copy first: a file that cannot be read leaves the page, its name and
    // the settings key as they were.
    PageTable loaded = asg7_jingle_;
    loaded.clearCells();
    const PageLoad load = readInto(file, loaded);
    // The file is read before the operator is asked, so an unreadable file asks nothing and Cancel
    // throws the read copy away.
    if (!load || !askToKeepWork())
        return;
    // The live table is emptied, and newPage clears the caption and face of every slot except the
    // active one, so slots the file leaves empty show nothing. applyLoaded then replaces the table
    // with the read copy.
    asg7_jingle_.clearCells();
    newPage();
    applyLoaded(file, std::move(loaded), load);
    if (services_.saveDadosPage)
        services_.saveDadosPage(QStringLiteral("jingle"), file);
}

void JinglePage::bt_jinglesaveasClick()
{
    saveAs();
}

// The steps run in order: a chosen name, no cart page on that file, confirmPageSave on the bytes,
// then the atomic write. Any failure returns false and leaves the page's name, seen_ and saved_
// unchanged.
bool JinglePage::saveAs()
{
    const QString folder = selecao_jingles_.isEmpty() ? dir_jingles_ : folderOf(selecao_jingles_);
    const QString name = selecao_jingles_.isEmpty() ? QString() : QFileInfo(selecao_jingles_).fileName();
    const QString file = files_.saveFile(kTitle, folder, name, kFilter, kExt);
    if (file.isEmpty())
        return false;
    // Two pages on one file would each replace the other's slots at the next start.
    if (const int page = services_.cartPageOfFile ? services_.cartPageOfFile(file) : 0; page != 0) {
        messages_.error(QStringLiteral("\"%1\" is the file of page %2. The jingle page is not saved "
                                       "there: choose another name.")
                            .arg(file)
                            .arg(page));
        return false;
    }
    // One set of bytes is checked, written and kept in seen_, so seen_ holds exactly what went to
    // the file.
    const QByteArray bytes = writePageFile(asg7_jingle_);
    if (!confirmPageSave(messages_, {file, selecao_jingles_, &seen_, QStringLiteral("jingle")}, asg7_jingle_,
                         bytes, kJingles))
        return false;
    // The page takes the new name only once it is written.
    const platform::WriteResult w = platform::writeFileAtomic(file, bytes);
    if (!w) {
        messages_.error(QStringLiteral("Cannot save jingle page file \"%1\": %2").arg(file, w.error));
        return false;
    }
    // Only after a successful write does the page count as saved and use the file; the tab hint
    // and settings key follow.
    seen_ = {bytes, false};
    inUse_ = true;
    saved_ = asg7_jingle_;
    selecao_jingles_ = file;
    dir_jingles_ = folderOf(file);
    view_.setPageHint(QFileInfo(file).fileName());
    if (services_.saveDadosPage)
        services_.saveDadosPage(QStringLiteral("jingle"), file);
    return true;
}

bool JinglePage::playable(int n) const
{
    // Needs an n in range, a file name that is not only spaces, and a file that was not flagged
    // missing at the last load.
    return inRange(n) && !asg7_jingle_.cell(n, PageTable::ColFile).trimmed().isEmpty() && !missing_[n];
}

QString JinglePage::label(int n) const
{
    return inRange(n) ? labels_[n] : QString();
}

// The view gets the caption for any n, while labels_ and missing_ hold only slots 1..kJingles.
void JinglePage::setLabel(int n, const QString &text, bool missing)
{
    view_.setCaption(n, text);
    if (!inRange(n))
        return;
    labels_[n] = text;
    missing_[n] = missing;
}

// Unlike the emptied source slot in moveJingle, this keeps the artist, title and colour columns.
void JinglePage::clearJingle(int n)
{
    setLabel(n, QString());
    for (int c : {PageTable::ColNumber, PageTable::ColKind, PageTable::ColTime, PageTable::ColFile,
                  PageTable::ColFolder})
        asg7_jingle_.setCell(n, c, QString());
    asg7_jingle_.setCell(n, PageTable::ColLength, QStringLiteral("0"));
}

void JinglePage::setJingleColour(int n, platform::TColor c)
{
    view_.setFaceColour(n, c);
    // Stored as decimal text, the form applyLoaded reads back with toInt.
    asg7_jingle_.setCell(n, PageTable::ColColour, QString::number(c));
}

} // namespace pages

namespace pages
{

// Overwrites the row's file fields but not ColColour, so the slot keeps its colour. The caption
// uses the duration text put in ColTime: with useTag off, "a&b.mp3" gives "[" + that text + "]
// a&&b".
void JinglePage::fillFromFile(int n, const QString &name, const QString &folder, const QString &title,
                              const QString &artist, qint64 durationMs)
{
    PageTable &t = asg7_jingle_;
    t.setCell(n, PageTable::ColFile, cellText(name));
    t.setCell(n, PageTable::ColNumber, QString::number(n));
    t.setCell(n, PageTable::ColKind, QStringLiteral("M"));
    t.setCell(n, PageTable::ColFolder, cellText(folder));
    t.setCell(n, PageTable::ColArtist, cellText(artist));
    t.setCell(n, PageTable::ColTitle, cellText(title));
    t.setCell(n, PageTable::ColTime, DurtoStr(durationMs));
    t.setCell(n, PageTable::ColLength, formatLengthCell(durationMs));
    setLabel(n, jingleCaption(cfg_.cfg_use_tag, t.cell(n, PageTable::ColTime), title, artist, name));
}

bool JinglePage::moveJingle(int m, int n)
{
    PageTable &t = asg7_jingle_;
    // m equal to n is refused because emptying m would wipe what was just copied onto n.
    if (m == n || t.cell(m, PageTable::ColFile).isEmpty())
        return false;
    // n takes m's caption and missing flag before m is emptied. m then loses its artist and title
    // too, while each slot keeps its own colour.
    setLabel(n, labels_[m], missing_[m]);
    for (int c : {PageTable::ColFile, PageTable::ColFolder, PageTable::ColArtist, PageTable::ColTitle,
                  PageTable::ColTime, PageTable::ColLength})
        t.setCell(n, c, t.cell(m, c));
    t.setCell(n, PageTable::ColNumber, QString::number(n));
    t.setCell(n, PageTable::ColKind, QStringLiteral("M"));
    setLabel(m, QString());
    for (int c : {PageTable::ColNumber, PageTable::ColKind, PageTable::ColTime, PageTable::ColFile,
                  PageTable::ColFolder, PageTable::ColArtist, PageTable::ColTitle})
        t.setCell(m, c, QString());
    t.setCell(m, PageTable::ColLength, QStringLiteral("0"));
    return true;
}

bool JinglePage::copyFromCart(int n, const PageTable &cartPage, int c, const QString &cartCaption,
                              const QString &durationLabel)
{
    const QString file = cartPage.cell(c, PageTable::ColFile);
    const QString ext = mediakinds::extensionOf(file);
    // The extension must be non-empty and not in the video extension list. The cart's caption and
    // duration label form the jingle's caption, and the cart's colour column is not copied.
    if (ext.isEmpty() || mediakinds::inList(ext, QString::fromLatin1(mediakinds::kVideoExtensions)))
        return false;
    PageTable &t = asg7_jingle_;
    setLabel(n, QLatin1Char('[') + durationLabel + QStringLiteral("] ") + cartCaption);
    t.setCell(n, PageTable::ColFile, file);
    t.setCell(n, PageTable::ColNumber, QString::number(n));
    t.setCell(n, PageTable::ColKind, QStringLiteral("M"));
    for (int col : {PageTable::ColFolder, PageTable::ColArtist, PageTable::ColTitle, PageTable::ColTime,
                    PageTable::ColLength})
        t.setCell(n, col, cartPage.cell(c, col));
    return true;
}

} // namespace pages
