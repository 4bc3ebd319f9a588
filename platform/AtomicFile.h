#pragma once
// Every rewrite of a user's file goes through here: a uniquely named temporary file in the same
// folder, every write checked, fsync, one atomic rename. A failure (a full disk included) leaves
// the old file byte-identical and is reported with the file's name. QSaveFile is not enough: it
// buffers, and its commit() can report success after the final flush failed.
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

WriteResult writeFileAtomic(const QString &path, const QByteArray &bytes,
                            SaveSystem &sys = SaveSystem::real());

} // namespace platform
