/*
 * Folds names and filter text to lower-case ASCII so that a typed filter matches accented names,
 * and tests a name against the mask a refresh builds. mascara wraps the folded filter in stars and
 * passaFiltro strips them again, so both must keep that shape.
 */
#include "browser/FileListFilter.h"

#include <QHash>

namespace browser
{

namespace filelistfilter
{

namespace
{

// Letters and signs that Unicode does not decompose into an ASCII base.
QChar fromTable(char16_t u)
{
    // Static, so the table is built once, on the first call.
    static const QHash<char16_t, char> table{
        {u'Ø', 'O'}, {u'ø', 'o'}, {u'Đ', 'D'}, {u'đ', 'd'}, {u'Ð', 'D'},  {u'ð', 'd'},  {u'Ł', 'L'},
        {u'ł', 'l'}, {u'Æ', 'A'}, {u'æ', 'a'}, {u'Œ', 'O'}, {u'œ', 'o'},  {u'ß', 's'},  {u'ı', 'i'},
        {u'Ħ', 'H'}, {u'ħ', 'h'}, {u'Ŧ', 'T'}, {u'ŧ', 't'}, {u'‘', '\''}, {u'’', '\''}, {u'‚', ','},
        {u'“', '"'}, {u'”', '"'}, {u'„', '"'}, {u'–', '-'}, {u'—', '-'},  {u'‐', '-'},  {u'‹', '<'},
        {u'›', '>'}, {u'«', '<'}, {u'»', '>'}, {u'×', 'x'}, {u'·', '.'},  {u'…', '.'},
    };
    const auto it = table.constFind(u);
    return it == table.cend() ? QChar() : QChar::fromLatin1(*it);
}

QChar fold(QChar c)
{
    // ASCII passes as it is, so a plain name is never changed.
    if (c.unicode() < 0x80)
        return c;
    // One output unit per input unit, so the folded text keeps the input's length.
    if (c.isSurrogate())
        return QLatin1Char('?');
    // Compatibility decomposition: "ç" is "c" + cedilla, a full-width "Ａ" is "A".
    const QString d = QString(c).normalized(QString::NormalizationForm_KD);
    // Only a printable ASCII first unit is taken; anything else falls through to the table, then
    // to "?".
    if (!d.isEmpty() && d.at(0).unicode() < 0x80 && d.at(0).unicode() >= 0x20)
        return d.at(0);
    const QChar t = fromTable(c.unicode());
    return t.isNull() ? QLatin1Char('?') : t;
}

} // namespace

QString remove_acentos(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s)
        out.append(fold(c));
    return out;
}

QString mascara(const QString &filtro)
{
    if (filtro.isEmpty())
        return QStringLiteral("*.*");
    return QLatin1Char('*') + remove_acentos(filtro).toLower() + QLatin1Char('*');
}

bool passaFiltro(const QString &name, const QString &mask)
{
    if (mask == QLatin1String("*.*"))
        return true;
    // Strips the two stars that mascara added.
    const QString f = mask.mid(1, mask.size() - 2);
    if (f.isEmpty())
        return true;
    const QString n = remove_acentos(name).toLower();
    // One character matches the initial only: "a" passes "Abba" but not "Bach".
    if (f.size() == 1)
        return !n.isEmpty() && n.at(0) == f.at(0);
    return n.contains(f);
}

} // namespace filelistfilter

} // namespace browser
