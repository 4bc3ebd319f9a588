#pragma once
// Shared helpers for every test executable: a temporary folder that cleans up after itself,
// small file helpers, and the per-process sandbox set up by test_main.cpp.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace zvtest
{

// A fresh folder under the process sandbox, removed with the object.
class TempDir
{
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

// Files named by their own bytes (names that are no UTF-8 text, which QTemporaryDir's removal does
// not see), unlinked with the object.
struct RemovedAtEnd {
    QList<QByteArray> paths;
    ~RemovedAtEnd();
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

// The Python interpreter that has mutagen (mid3v2's own); the test fails when it is missing.
QString mutagenPython();

// A named pipe, and a sparse file of `size` bytes of zeros (but for the pieces written at their
// offsets): the odd files a user can name.
void makeFifo(const QString &path);
void makeSparseFile(const QString &path, qint64 size, const QList<QPair<qint64, QByteArray>> &pieces = {});

// The most memory this process has held so far (its peak resident set), in bytes.
qint64 peakResidentBytes();

// Ends the test process with a message when it is still alive after `ms`: a call that blocks
// (a pipe opened for reading, a whole 2 GB file read) fails the run instead of hanging it.
class Watchdog
{
public:
    Watchdog(int ms, QString what);
    ~Watchdog();
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread thread_;
};

// Runs `fn` in a child process whose files may not grow past `limit` bytes (RLIMIT_FSIZE):
// every write beyond it fails as on a full disk, the one crossing it is cut short. Returns what
// fn returned (an error text, "" for success); "<crashed>" when the child did not exit normally.
QString runWithFileSizeLimit(qint64 limit, const std::function<QString()> &fn);
// Runs `fn` in a child process as the user "nobody" (the test must run as root); returns as above.
QString runAsNobody(const std::function<QString()> &fn);

} // namespace zvtest
