#pragma once
// At start, the folders the program writes lose the temporary files that saves killed before
// (a power cut, kill -9) left in them; every later save sweeps its own folder.
#include <QStringList>

#include "settings/Pgglobal.h"

namespace platform
{
class IniFile;
}

namespace mainwindow
{

// The data folder, the logs, the browser's folder (tags are saved there), the page folders and
// the folders of the page files the settings name; each once.
QStringList foldersWritten(const PgSettings &g, const platform::IniFile &ini);
// Sweeps those folders on a worker: a folder on a slow or vanished share never holds the window.
// A save that starts meanwhile is safe: its temporary stays locked while it is written.
void sweepAtStart(const PgSettings &g, const platform::IniFile &ini);

} // namespace mainwindow
