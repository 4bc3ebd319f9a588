#pragma once
// Which carts and jingles of the open pages play a file: asked before the file is renamed or
// deleted, so the operator can keep it.
#include <QString>
#include <QStringList>

namespace pages
{

class PageController;
class JinglePage;

// The slots that play one of paths (a path ending in "/" is a folder: every file in it counts),
// as "page 1: carts 3 and 5; page 4: cart 2; jingle page: jingle 7"; "" when none does.
QString slotsUsingFiles(const PageController &pages, const JinglePage *jingles, const QStringList &paths);

} // namespace pages
