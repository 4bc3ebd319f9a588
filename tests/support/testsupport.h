#pragma once
// Shared helpers for every test executable: a temporary folder that cleans up after itself,
// small file helpers, and the per-process sandbox set up by test_main.cpp.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace zvtest {

// A fresh folder under the process sandbox, removed with the object.
class TempDir {
public:
    TempDir();
    QString path() const { return dir_.path(); }
    // Absolute path of a name inside the folder.
    QString file(const QString &name) const;
    // Folder path with the trailing "/" the program stores folders with.
    QString slashed() const { return dir_.path() + QLatin1Char('/'); }

private:
    QTemporaryDir dir_;
};

// Writes bytes to a file, creating parent folders; aborts the test on failure.
void writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);

// The folder the test process was given as $XDG_CONFIG_HOME (fresh per process).
QString configHome();
// Source tree root, for checked-in fixtures and resources.
QString sourceDir();
// Folder the program's executable and its files (english.lng, pictures) are built into.
QString programDir();

}  // namespace zvtest
