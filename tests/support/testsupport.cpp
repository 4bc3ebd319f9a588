/*
 * Implements the shared test helpers: file and folder makers that record a GoogleTest failure and
 * let the test go on, readings from the environment and the build, a watchdog thread that ends the
 * process when time runs out, and a fork-based runner. The runner sets a limit or drops privileges
 * in a child process only, then carries the callback's text back to the parent through a pipe.
 */
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zvtest
{

TempDir::TempDir() : dir_(QDir::tempPath() + QStringLiteral("/zvtest-XXXXXX"))
{
    // A folder that could not be made only records a failure; the object still exists, with an
    // invalid dir_.
    if (!dir_.isValid())
        ADD_FAILURE() << "cannot create temporary folder";
}

QString TempDir::file(const QString &name) const
{
    return dir_.filePath(name);
}

RemovedAtEnd::~RemovedAtEnd()
{
    // Each path is unlinked by its raw bytes, so names that are not valid UTF-8 are still found;
    // failures are ignored.
    for (const QByteArray &p : paths)
        ::unlink(p.constData());
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // Missing parent folders are made first; a short write counts as a failure just like a failed
    // open.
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

QString configHome()
{
    return qEnvironmentVariable("XDG_CONFIG_HOME");
}
QString sourceDir()
{
    return QStringLiteral(ZV_SOURCE_DIR);
}
QString programDir()
{
    return QStringLiteral(ZV_PROGRAM_DIR);
}

QString mutagenPython()
{
    const QString mid3v2 = QStandardPaths::findExecutable(QStringLiteral("mid3v2"));
    QFile f(mid3v2);
    if (mid3v2.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "mid3v2 (python3-mutagen) is not installed";
        return {};
    }
    // The first line of the script is its interpreter line: the first two bytes ("#!") are dropped
    // and the rest trimmed, so "#!/usr/bin/python3\n" gives "/usr/bin/python3".
    return QString::fromUtf8(f.readLine().mid(2)).trimmed();
}

void makeFifo(const QString &path)
{
    if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
        ADD_FAILURE() << "cannot make fifo " << path.toStdString();
}

qint64 peakResidentBytes()
{
    struct rusage u {
    };
    ::getrusage(RUSAGE_SELF, &u);
    // On Linux ru_maxrss is in kilobytes, hence the factor 1024.
    return qint64(u.ru_maxrss) * 1024;
}

void makeSparseFile(const QString &path, qint64 size, const QList<QPair<qint64, QByteArray>> &pieces)
{
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // ftruncate sets the length without writing any data, so the file stays sparse; each later
    // piece runs only while ok still holds.
    bool ok = fd >= 0 && ::ftruncate(fd, off_t(size)) == 0;
    for (const auto &[at, bytes] : pieces)
        ok = ok && ::pwrite(fd, bytes.constData(), size_t(bytes.size()), off_t(at)) == bytes.size();
    if (!ok)
        ADD_FAILURE() << "cannot make sparse file " << path.toStdString();
    // The descriptor is closed even when a step failed.
    if (fd >= 0)
        ::close(fd);
}

Watchdog::Watchdog(int ms, QString what)
{
    thread_ = std::thread([this, ms, what = std::move(what)] {
        std::unique_lock<std::mutex> lock(m_);
        // The predicate guards against spurious wakeups; only a real timeout with done_ still
        // false ends the process.
        if (!cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return done_; })) {
            std::fprintf(stderr, "watchdog: %s did not return within %d ms\n", qPrintable(what), ms);
            std::fflush(stderr);
            // _Exit ends the process at once, without destructors, so a call that is still blocked
            // cannot keep the run alive.
            std::_Exit(3);
        }
    });
}

Watchdog::~Watchdog()
{
    {
        // done_ is set under the lock so the waiting thread cannot check it and then miss the
        // notify.
        std::lock_guard<std::mutex> lock(m_);
        done_ = true;
    }
    cv_.notify_all();
    thread_.join();
}

namespace
{

QString runInChild(const std::function<bool()> &prepare, const std::function<QString()> &fn)
{
    int fds[2];
    if (::pipe(fds) != 0) {
        ADD_FAILURE() << "pipe failed";
        return QStringLiteral("<crashed>");
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // A failed prepare exits with 1, which the parent reports as "<crashed>".
        if (!prepare())
            std::_Exit(1);
        const QByteArray out = fn().toUtf8();
        qsizetype done = 0;
        while (done < out.size()) {
            const ssize_t n = ::write(fds[1], out.constData() + done, size_t(out.size() - done));
            if (n <= 0)
                break;
            done += n;
        }
        std::_Exit(0); // no atexit handlers or leak checks of the parent's objects
    }
    ::close(fds[1]);
    QByteArray got;
    char buf[4096];
    ssize_t n;
    // The read is retried on EINTR; any other error ends the loop with what has been read so far.
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            got.append(buf, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("<crashed>");
    return QString::fromUtf8(got);
}

} // namespace

QString runWithFileSizeLimit(qint64 limit, const std::function<QString()> &fn)
{
    return runInChild(
        [limit] {
            // The signal is ignored in the child only; the limit is set as both the soft and the
            // hard value.
            std::signal(SIGXFSZ, SIG_IGN); // a write past the limit then fails with EFBIG
            const struct rlimit rl {
                rlim_t(limit), rlim_t(limit)
            };
            return ::setrlimit(RLIMIT_FSIZE, &rl) == 0;
        },
        fn);
}

QString runAsNobody(const std::function<QString()> &fn)
{
    // The group is changed first: after setuid the process could no longer change it.
    return runInChild([] { return ::setgid(65534) == 0 && ::setuid(65534) == 0; }, fn);
}

} // namespace zvtest
