#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace zvtest {

TempDir::TempDir() : dir_(QDir::tempPath() + QStringLiteral("/zvtest-XXXXXX"))
{
    if (!dir_.isValid())
        ADD_FAILURE() << "cannot create temporary folder";
}

QString TempDir::file(const QString &name) const { return dir_.filePath(name); }

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    return f.readAll();
}

QString configHome() { return qEnvironmentVariable("XDG_CONFIG_HOME"); }
QString sourceDir() { return QStringLiteral(ZV_SOURCE_DIR); }
QString programDir() { return QStringLiteral(ZV_PROGRAM_DIR); }

}  // namespace zvtest
