#include "PlayLogWriter.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/FailureText.h"
#include "platform/MessageService.h"
#include "platform/Paths.h"
#include "platform/SafeOpen.h"
#include "platform/TextCodec.h"

namespace playout
{

namespace
{

// Enough of a day file to tell its encoding; a day's log is far smaller.
constexpr qint64 kEncodingProbe = 256 * 1024;
// A day file converted whole to UTF-8 is read whole; beyond this it is not the program's log.
constexpr qint64 kMaxConverted = 64 * 1024 * 1024;

// The encoding of a day file's bytes, a head cut anywhere included.
platform::TextEncoding encodingOf(const QByteArray &head, bool cut)
{
    // The probe may end inside a character: try the cut at each of the last three bytes.
    for (int drop = 0; drop <= (cut ? 3 : 0) && drop < head.size(); ++drop) {
        const platform::TextEncoding e = platform::decodeText(head.left(head.size() - drop)).encoding;
        if (e != platform::TextEncoding::Windows1252 || drop == 3 || !cut)
            return e;
    }
    return platform::decodeText(head).encoding;
}

// Appends bytes as one whole: a write cut short is taken back, so the file never holds part of
// a line. Never blocks on a pipe named like a day file, never follows a link planted in the logs
// folder, never writes a day file that has no write bit (root could). Answers why it failed
// ("" when written).
QString appendWhole(const QString &path, const QByteArray &bytes, platform::SaveSystem &sys)
{
    const QByteArray name = QFile::encodeName(path);
    int fd;
    do {
        fd = ::open(name.constData(),
                    O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // Created if missing: a missing name is a missing folder; a link is refused, not looped.
        const int err = errno;
        return err == ENOENT  ? QStringLiteral("Folder not found")
               : err == ELOOP ? QStringLiteral("It is a symbolic link")
                              : platform::failureText(err);
    }
    struct stat st {
    };
    int err = 0;
    if (::fstat(fd, &st) != 0)
        err = errno;
    else if (!S_ISREG(st.st_mode))
        err = EISDIR;
    else if ((st.st_mode & 0222) == 0)
        err = EACCES;
    const off_t before = st.st_size;
    qsizetype done = 0;
    while (err == 0 && done < bytes.size()) {
        const ssize_t n = sys.write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            err = n < 0 ? errno : ENOSPC;
        else
            done += n;
    }
    if (err == 0 && sys.fsync(fd) != 0)
        err = errno;
    if (err != 0 && done > 0)
        (void)::ftruncate(fd, before);
    if (sys.close(fd) != 0 && err == 0)
        err = errno;
    return err == 0 ? QString() : platform::failureText(err);
}

} // namespace

PlayLogWriter::PlayLogWriter(const platform::Clock &clock, platform::MessageService &messages,
                             platform::SaveSystem &sys, Mode mode)
    : clock_(clock), messages_(messages), sys_(sys)
{
    if (mode == Mode::Thread)
        thread_ = std::thread([this] { writerLoop(); });
}

PlayLogWriter::~PlayLogWriter()
{
    if (!thread_.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void PlayLogWriter::writerLoop()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return quit_ || !queue_.empty(); });
        if (queue_.empty())
            return; // quit, with every line written
        Line line = std::move(queue_.front());
        queue_.pop_front();
        writing_ = true;
        lock.unlock();
        const QString why = writeLine(line.path, line.text);
        lock.lock();
        writing_ = false;
        line.ok = why.isEmpty();
        line.why = why;
        line.text.clear();
        written_.push_back(std::move(line));
        if (written_.size() == 1)
            QMetaObject::invokeMethod(
                &home_, [this] { settleWritten(); }, Qt::QueuedConnection);
        if (queue_.empty())
            idle_.notify_all();
    }
}

void PlayLogWriter::flush()
{
    if (thread_.joinable()) {
        std::unique_lock<std::mutex> lock(mutex_);
        idle_.wait(lock, [this] { return queue_.empty() && !writing_; });
    }
    settleWritten();
}

void PlayLogWriter::settleWritten()
{
    std::vector<Line> written;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        written.swap(written_);
    }
    for (const Line &line : written)
        settle(line);
}

void PlayLogWriter::settle(const Line &line)
{
    const QString key = platform::addslash(platform::toNativeSeparators(line.folder));
    if (line.ok) {
        // Told again when the folder fails anew after it worked: a lost line is never silent.
        reported_.remove(key);
    } else if (!reported_.contains(key)) {
        reported_.insert(key);
        messages_.message(QStringLiteral("Cannot write to log file : ") + line.path + QStringLiteral(": ") +
                          line.why);
    }
}

QString PlayLogWriter::dayFile(const QString &folder, const QDateTime &now)
{
    return platform::addslash(platform::toNativeSeparators(folder)) +
           now.toString(QStringLiteral("MMddyyyy")) + QStringLiteral(".txt");
}

bool PlayLogWriter::grava_log(const QString &folder, const QString &s)
{
    const QString path = dayFile(folder, clock_.now());
    const QString line = s + QStringLiteral("\r\n");
    if (thread_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back(Line{folder, path, line, false, {}});
        }
        wake_.notify_one();
        return true;
    }
    const QString why = writeLine(path, line);
    Line written{folder, path, QString(), why.isEmpty(), why};
    settle(written);
    return written.ok;
}

QString PlayLogWriter::writeLine(const QString &path, const QString &line)
{
    // The file stays in one encoding: Windows-1252 while every line fits, UTF-8 with a BOM from
    // the first line that does not (the file is then converted once, atomically); a file that
    // is already UTF-8, with a BOM or without, or UTF-16, gets its lines in that encoding.
    using platform::TextEncoding;
    const platform::ReadFileResult head = platform::readFileHead(path, kEncodingProbe);
    const bool fresh = (head.status == platform::OpenStatus::NotFound && !QFileInfo::exists(path)) ||
                       (head && head.bytes.isEmpty());
    if (fresh)
        return appendWhole(path, platform::encodeLegacyOrUtf8Bom(line), sys_);
    if (!head)
        return platform::openStatusText(head.status);
    const bool whole = head.bytes.size() < kEncodingProbe;
    const TextEncoding enc = encodingOf(head.bytes, !whole);
    QByteArray bytes;
    if (enc != TextEncoding::Windows1252) {
        // The line alone, without the BOM its encoding puts in front.
        bytes = platform::encodeText(line, enc);
        bytes = bytes.mid(enc == TextEncoding::Utf8Bom ? 3 : enc == TextEncoding::Utf8 ? 0 : 2);
    } else if (platform::isWindows1252Lossless(line)) {
        bytes = platform::toWindows1252(line);
    }
    // Appending must leave the earlier lines reading as they did: an ASCII file taking bytes
    // that form UTF-8, a UTF-16 file of odd length. Where it would not, the file is
    // rewritten whole, atomically.
    const bool appends = !bytes.isEmpty() && (!whole || platform::decodeText(head.bytes + bytes).text ==
                                                            platform::decodeText(head.bytes).text + line);
    if (appends)
        return appendWhole(path, bytes, sys_);
    const platform::ReadFileResult all = platform::readSmallFile(path, kMaxConverted);
    if (!all)
        return platform::openStatusText(all.status);
    const QString old = platform::decodeText(all.bytes).text;
    const platform::WriteResult r = platform::writeFileAtomic(
        path, platform::encodeText(old + line, TextEncoding::Utf8Bom), sys_, platform::Links::Refuse);
    if (r.ok)
        return {};
    // The save helper names the file and then the cause; the one failure it words otherwise is
    // a file without a write bit.
    const QString named = QStringLiteral("Unable to write to ") + path + QStringLiteral(": ");
    QString why = r.error.startsWith(named) ? r.error.mid(named.size()) : platform::failureText(EACCES);
    why[0] = why[0].toUpper();
    return why;
}

} // namespace playout
