#pragma once
// Every rewrite of a user's file goes through here: a uniquely named temporary file in the same
// folder, every write checked, fsync, one atomic rename. A failure (a full disk included) leaves
// the old file byte-identical and is reported with the file's name. QSaveFile is not enough: it
// buffers, and its commit() can report success after the final flush failed.
// An existing file the user may not write is never replaced (root included: a file without any
// write bit is refused). Every save first removes from its folder the temporary files that
// killed saves left there (TempFiles.h).
#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace platform
{

struct WriteResult {
    bool ok = false;
    QString error; // readable reason when !ok
    explicit operator bool() const { return ok; }
};

// The system calls of a save; tests derive from it to make a chosen step fail (a full disk, a
// short write) without needing a full file system. Each returns what the system call does and
// sets errno.
class SaveSystem
{
public:
    virtual ~SaveSystem() = default;
    virtual ssize_t write(int fd, const char *data, size_t n);
    virtual int fsync(int fd);
    virtual int close(int fd);
    virtual int rename(const char *from, const char *to);

    // The real calls; stateless.
    static SaveSystem &real();
};

// Follow: a link is followed, the file it names is replaced and the link stays. Refuse: a link
// at path fails the save (for files written where others may plant links: logs, exports).
enum class Links { Follow, Refuse };

WriteResult writeFileAtomic(const QString &path, const QByteArray &bytes,
                            SaveSystem &sys = SaveSystem::real(), Links links = Links::Follow);

// Whether the user may write the existing file at path (a missing one: yes), root included: a
// file without any write bit is refused. Writers that change a file in place (tags) ask first.
WriteResult checkWritable(const QString &path);
// The rule itself, for an existing file whose mode is known: write access and a write bit.
bool mayWrite(const QByteArray &name, unsigned mode);

// A file under the save helper's temporary name beside target, for writers that must hand a
// library a path: locked while this lives, removed with it; if the program is killed, the next
// sweep of the folder removes it.
class TemporaryBeside
{
public:
    explicit TemporaryBeside(const QString &target);
    ~TemporaryBeside();
    TemporaryBeside(const TemporaryBeside &) = delete;
    TemporaryBeside &operator=(const TemporaryBeside &) = delete;

    bool isValid() const { return fd_ >= 0; }
    const QByteArray &nativePath() const { return path_; }
    QString errorString() const;

private:
    int fd_ = -1;
    int err_ = 0;
    QByteArray path_;
};

} // namespace platform
