/*
 * Finds which cart and jingle slots play any of a list of paths, so the operator can see what a
 * rename or delete would affect. plays judges one slot, slotsOf gathers a table's matching slot
 * numbers into slotsNamed text, and slotsUsingFiles walks every cart page and then the optional
 * jingle page, joining the non-empty parts with "; ".
 */
#include "pages/FileUses.h"

#include <QDir>

#include "pages/JinglePage.h"
#include "pages/PageController.h"

namespace pages
{

namespace
{

QString cleaned(const QString &path)
{
    return QDir::cleanPath(path);
}

bool plays(const PageTable &t, int n, const QStringList &paths)
{
    const QString kind = t.cell(n, PageTable::ColKind);
    // A slot with no file or no kind plays nothing, and neither does a time cart ("H").
    if (t.cell(n, PageTable::ColFile).isEmpty() || kind.isEmpty() || kind == QLatin1String("H"))
        return false;
    const QString file = cleaned(cartPath(t, n));
    for (const QString &p : paths) {
        // cleanPath drops a folder's trailing "/", so it is added back before the prefix test:
        // "/a/b/" matches "/a/b/c.mp3" and "/a/b/d/e.mp3" but not "/a/bc.mp3".
        const bool folder = p.endsWith(QLatin1Char('/'));
        if (folder ? file.startsWith(cleaned(p) + QLatin1Char('/')) : file == cleaned(p))
            return true;
    }
    return false;
}

QString slotsOf(const PageTable &t, int count, const QStringList &paths, const QString &noun)
{
    QList<int> found;
    for (int n = 1; n <= count; ++n)
        if (plays(t, n, paths))
            found.append(n);
    if (found.isEmpty())
        return {};
    return slotsNamed(noun, found);
}

} // namespace

QString slotsUsingFiles(const PageController &pages, const JinglePage *jingles, const QStringList &paths)
{
    QStringList parts;
    for (int p = 1; p <= kPages; ++p) {
        const QString s = slotsOf(pages.table(p), PageTable::kCarts, paths, QStringLiteral("cart"));
        if (!s.isEmpty())
            parts << QStringLiteral("page %1: %2").arg(p).arg(s);
    }
    if (jingles) {
        const QString s = slotsOf(jingles->table(), kJingles, paths, QStringLiteral("jingle"));
        if (!s.isEmpty())
            parts << QStringLiteral("jingle page: ") + s;
    }
    return parts.join(QStringLiteral("; "));
}

} // namespace pages
