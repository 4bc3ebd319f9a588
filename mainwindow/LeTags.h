#pragma once
// The tag globals that cart captions are built from, filled from one file's tags.
#include "metadata/FileTags.h"

struct PgState;

namespace mainwindow
{

// Puts tags read by metadata::le_tags (possibly on a worker) into the tag globals.
void setTagGlobals(PgState &g, const metadata::FileTags &t);

// le_tags on the GUI thread: reads folder + name and fills the tag globals; returns what it read
// (its vbr is the pre-scan flag for the duration probe).
metadata::FileTags le_tags(PgState &g, const QString &folder, const QString &name);

} // namespace mainwindow
