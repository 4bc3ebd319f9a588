#pragma once
// The browser's filter: accent folding and the name test.
#include <QString>

namespace browser
{

namespace filelistfilter
{

// Folds each UTF-16 unit to one US-ASCII character: accented letters to their base letter,
// characters with no ASCII likeness to "?".
QString remove_acentos(const QString &s);
// The mask of a refresh: "*" + folded lower-case filter + "*", or "*.*" without a filter.
QString mascara(const QString &filtro);
// Whether a file name passes the mask: a one-character filter matches the initial, a longer
// one anywhere in the name (no wildcards). "*.*" passes everything.
bool passaFiltro(const QString &name, const QString &mask);

} // namespace filelistfilter

} // namespace browser
