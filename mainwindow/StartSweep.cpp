/*
 * Gathers the folders the program writes, from the settings and from the page files named under
 * Config in the ini file, then sweeps their temporary files on a pool thread.
 */
#include "mainwindow/StartSweep.h"

#include <QFileInfo>
#include <QThreadPool>

#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/TempFiles.h"

namespace mainwindow
{

QStringList foldersWritten(const PgSettings &g, const platform::IniFile &ini)
{
    QStringList folders{g.pasta_dados, g.pasta_logs, g.pasta_atual, g.pasta_scripts, g.ultima_pasta_rot};
    QStringList keys{QStringLiteral("pagejingle")};
    for (int i = 1; i <= 6; ++i)
        keys.append(QStringLiteral("page%1").arg(i));
    for (const QString &key : keys) {
        const QString file = ini.readString(QStringLiteral("Config"), key);
        if (!file.isEmpty())
            folders.append(QFileInfo(platform::toNativeSeparators(file)).path());
    }
    QStringList out;
    for (const QString &f : folders) {
        // Folders are compared after toNativeSeparators and addslash, so two spellings of one
        // folder count once; the emptiness test is on the entry as given.
        const QString folder = platform::addslash(platform::toNativeSeparators(f));
        if (!f.isEmpty() && !out.contains(folder))
            out.append(folder);
    }
    return out;
}

void sweepAtStart(const PgSettings &g, const platform::IniFile &ini)
{
    // The list is built on the calling thread and moved into the task, so the pool thread reads
    // neither g nor ini.
    QThreadPool::globalInstance()->start([folders = foldersWritten(g, ini)] {
        for (const QString &folder : folders)
            platform::sweepTemporaries(folder);
    });
}

} // namespace mainwindow
