/*
 * Builds the program's folder paths from the environment and from Qt's application and home
 * folders. Every folder it returns goes through addslash, so it ends in a separator, and
 * dataFolder builds on pasta_especial.
 */
#include "Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform
{

namespace
{
bool isSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}
} // namespace

QString addslash(const QString &s)
{
    if (s.isEmpty())
        return QStringLiteral("/");
    // Either separator counts as an ending, so "/x/" and "C:\x\" come back unchanged and "/x"
    // becomes "/x/".
    return isSeparator(s.back()) ? s : s + QLatin1Char('/');
}

QString ultima_pasta(const QString &path)
{
    // The later of the two separators wins, so "a/b\c" gives "c", and a path ending in a separator
    // gives "".
    const qsizetype at = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return at < 0 ? QStringLiteral("--") : path.mid(at + 1);
}

QString pasta_especial(int csidl)
{
    switch (csidl) {
    case CSIDL_COMMON_APPDATA: {
        QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
        // An empty or relative XDG_CONFIG_HOME is ignored in favour of the home folder's .config.
        if (home.isEmpty() || !QDir::isAbsolutePath(home))
            home = QDir::homePath() + QStringLiteral("/.config");
        return addslash(home);
    }
    case CSIDL_PERSONAL:
        return addslash(QDir::homePath());
    default:
        return {};
    }
}

QString toNativeSeparators(const QString &path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

QString dataFolder()
{
    return pasta_especial(CSIDL_COMMON_APPDATA) + QStringLiteral("Dravonel/Zorvant2/");
}

bool ensureDataFolder()
{
    return QDir().mkpath(dataFolder());
}

QString programFolder()
{
    const QString exeDir = QCoreApplication::applicationDirPath();
    // Prefers the installed share folder beside the executable's folder, recognised by the
    // language file in it, and falls back to the executable's own folder.
    const QString installed = QDir::cleanPath(exeDir + QStringLiteral("/../share/zorvant2"));
    if (QFileInfo::exists(installed + QStringLiteral("/english.lng")))
        return addslash(installed);
    return addslash(exeDir);
}

} // namespace platform
