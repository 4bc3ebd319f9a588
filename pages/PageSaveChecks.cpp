/*
 * Decides whether a page save may replace its target by asking the operator Yes/No questions
 * through the MessageService. confirmPageSave runs its checks in order. Only when the target is
 * the page's own file and a seen record exists, it first asks about a file that was cut short at
 * load, then compares the bytes now on disk with those last seen. Last, for any target, it reads
 * the bytes about to be written back into a scratch table and asks when some slots would not
 * survive. A No to any question stops the save.
 */
#include "pages/PageSaveChecks.h"

#include <QDir>
#include <QFileInfo>

#include "pages/PageFile.h"
#include "platform/MessageService.h"
#include "platform/SafeOpen.h"

namespace pages
{

namespace
{

// True only for a Yes; any other result counts as No.
bool ask(platform::MessageService &messages, const QString &text, const QString &title)
{
    return messages.show(text, title, platform::MsgIcon::Warning, platform::MsgButtons::YesNo) ==
           platform::MsgResult::Yes;
}

} // namespace

bool samePageFile(const QString &a, const QString &b)
{
    // An empty name never matches, so a page without a file never counts as its target.
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QFileInfo fa(a), fb(b);
    // The textual check comes first and needs no existing file: with the same folder, "a/../b.rot"
    // and "b.rot" clean to one path.
    if (QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath()))
        return true;
    // canonicalFilePath is empty for a file that does not exist, so two missing files never match
    // through links.
    const QString ca = fa.canonicalFilePath(), cb = fb.canonicalFilePath();
    return !ca.isEmpty() && ca == cb;
}

QList<int> slotsLostInFile(const PageTable &table, const QByteArray &bytes, int count)
{
    // The scratch table has the page's size and starts empty, so cells the file does not name
    // compare as empty.
    PageTable back(table.colCount(), table.rowCount());
    // When the bytes do not parse at all, every slot is compared with an empty table, so each slot
    // with content in the compared columns is reported.
    if (!readPageFile(bytes, back))
        return changedSlots(PageTable(table.colCount(), table.rowCount()), table, count);
    return changedSlots(back, table, count);
}

bool confirmPageSave(platform::MessageService &messages, const SaveTarget &target, const PageTable &table,
                     const QByteArray &bytes, int count)
{
    // The disk can only be checked against a save over the page's own file, and only when the page
    // has a record of what it last read or wrote.
    if (target.seen && samePageFile(target.path, target.ownFile)) {
        if (target.seen->cutShort &&
            !ask(messages,
                 QStringLiteral("\"%1\" was cut short when it was loaded: the page holds only what was "
                                "read from it. Replace the file with what the page now holds?")
                     .arg(target.path),
                 QStringLiteral("Page file cut short")))
            return false;
        // The file is read again and compared with seen->bytes in full, not by time stamps.
        const platform::ReadFileResult now = platform::readSmallFile(target.path);
        // A file that is gone has nothing to lose; any other change since it was read or written
        // is someone else's work.
        if (now.status != platform::OpenStatus::NotFound && now.bytes != target.seen->bytes &&
            !ask(messages,
                 QStringLiteral("\"%1\" was changed on disk since this page was loaded or saved. Replace "
                                "it with what the page holds?")
                     .arg(target.path),
                 QStringLiteral("Page file changed")))
            return false;
    }
    // This runs for every target, Save as included, and only after the questions about the own
    // file were answered Yes.
    const QList<int> lost = slotsLostInFile(table, bytes, count);
    if (!lost.isEmpty() &&
        !ask(messages,
             QStringLiteral("Saved in \"%2\", the names of %1 cannot be kept as they are (a file "
                            "name that is not UTF-8 text, or a TAB and a BS in one name): opened again, "
                            "the page will not find those files. Save anyway?")
                 .arg(slotsNamed(target.slotNoun, lost), target.path),
             QStringLiteral("Names a page file cannot keep")))
        return false;
    return true;
}

} // namespace pages
