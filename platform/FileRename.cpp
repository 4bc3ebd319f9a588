/*
 * Renames a file inside one folder without ever overwriting another file. moveNoReplace is the
 * single system step: renameat2 with RENAME_NOREPLACE, or a hard link and unlink where the file
 * system rejects the flag. renameNoReplace checks both names and makes one move. renameThroughX
 * makes two moves through "x" plus the new name, and tries to move the file back when the second
 * fails. Each failure becomes a message that names folder+from.
 */
#include "FileRename.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace platform
{

int RenameSystem::moveNoReplace(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // EINVAL or ENOSYS means the flag or the call is not supported; any other error, EEXIST
    // included, is a real refusal and is returned unchanged.
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    // File systems without the flag: a hard link cannot replace anything either.
    if (::link(from.constData(), to.constData()) != 0)
        return -1;
    // If the old name cannot be removed, the new link is removed again so the file is not left
    // under two names; errno is saved first because the cleanup unlink may overwrite it.
    if (::unlink(from.constData()) != 0) {
        const int e = errno;
        ::unlink(to.constData());
        errno = e;
        return -1;
    }
    return 0;
}

RenameSystem &RenameSystem::real()
{
    static RenameSystem sys;
    return sys;
}

bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

namespace
{

QString reason(int e)
{
    // With a no-replace move, EEXIST means the target name is taken, so it gets its own wording.
    return e == EEXIST ? QStringLiteral("a file of that name exists")
                       : QString::fromLocal8Bit(std::strerror(e));
}

RenameResult refused(const QString &path, const QString &why)
{
    return {false, QStringLiteral("Unable to rename file %1: %2").arg(path, why)};
}

} // namespace

RenameResult renameNoReplace(const QString &folder, const QString &from, const QString &to, RenameSystem &sys)
{
    if (!isPlainFileName(from))
        return refused(folder + from, QStringLiteral("not a file name"));
    if (!isPlainFileName(to))
        return refused(folder + from, QStringLiteral("\"%1\" is not a file name").arg(to));
    if (sys.moveNoReplace(QFile::encodeName(folder + from), QFile::encodeName(folder + to)) != 0)
        return refused(folder + from, reason(errno));
    return {true, {}};
}

RenameResult renameThroughX(const QString &folder, const QString &from, const QString &to, RenameSystem &sys)
{
    if (!isPlainFileName(to))
        return refused(folder + from, QStringLiteral("\"%1\" is not a file name").arg(to));
    const QString x = QLatin1Char('x') + to;
    // A name at the file system's limit has no room for the "x": it moves in one step.
    if (QFile::encodeName(x).size() > NAME_MAX)
        return renameNoReplace(folder, from, to, sys);
    if (!isPlainFileName(from))
        return refused(folder + from, QStringLiteral("not a file name"));
    if (sys.moveNoReplace(QFile::encodeName(folder + from), QFile::encodeName(folder + x)) != 0) {
        if (errno == EEXIST) // not the new name: the one on the way is taken
            return refused(folder + from, QStringLiteral("the file passes through the name \"%1\", and a "
                                                         "file of that name exists")
                                              .arg(x));
        return refused(folder + from, reason(errno));
    }
    if (sys.moveNoReplace(QFile::encodeName(folder + x), QFile::encodeName(folder + to)) == 0)
        return {true, {}};
    // The file now sits under the "x" name; the second move's error is kept because the move back
    // resets errno.
    const QString why = reason(errno);
    if (sys.moveNoReplace(QFile::encodeName(folder + x), QFile::encodeName(folder + from)) != 0)
        return refused(folder + from, why + QStringLiteral("; the file was left as %1").arg(folder + x));
    return refused(folder + from, why);
}

} // namespace platform
