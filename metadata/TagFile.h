#pragma once
// File access for the tag readers and writers. Reading goes through a small cached window so a
// tag walk costs one or two system calls; every write goes through TagFileSystem so tests can
// make any step fail.
#include <QByteArray>
#include <QString>
#include <sys/types.h>

namespace metadata
{

// Read-only view of one file. readAt() serves small reads from an 8 KB window.
class TagFile
{
public:
    TagFile() = default;
    ~TagFile();
    TagFile(const TagFile &) = delete;
    TagFile &operator=(const TagFile &) = delete;

    bool open(const QString &path);
    bool isOpen() const { return fd_ >= 0; }
    qint64 size() const { return size_; }
    // Up to n bytes at offset; returns the count read (short at the end of the file), -1 on error.
    qint64 readAt(qint64 offset, char *buf, qint64 n);
    // Like readAt, into a byte array sized to what was read; false on error.
    bool readBytes(qint64 offset, qint64 n, QByteArray &out);

private:
    int fd_ = -1;
    qint64 size_ = 0;
    QByteArray window_;
    qint64 windowStart_ = 0;
};

// The write operations of the tag writers. The real one calls the system; tests derive from it
// and make a chosen step fail.
class TagFileSystem
{
public:
    virtual ~TagFileSystem() = default;
    virtual int openReadWrite(const QByteArray &path);
    // Creates a new file of a unique name in the folder of `beside` for writing with the given
    // mode and stores its name in `created`; no existing file or link is touched. The file is
    // locked until its last descriptor closes (platform/TempFiles.h).
    virtual int createTemp(const QByteArray &beside, mode_t mode, QByteArray &created);
    virtual qint64 writeAt(int fd, const char *data, qint64 n, qint64 offset);
    virtual bool truncate(int fd, qint64 size);
    virtual bool sync(int fd);
    virtual bool setMode(const QByteArray &path, mode_t mode);
    virtual bool rename(const QByteArray &from, const QByteArray &to);
    virtual void remove(const QByteArray &path);
    virtual void close(int fd);

    // The system's own file operations; stateless, shared by every writer that gets no other.
    static TagFileSystem &system();
};

// True when the user may replace the file: the system grants write access and the file has a
// write bit (root is granted access to read-only files too). Else errno is EACCES.
bool userMayWrite(const QByteArray &path);

// Writes all n bytes (repeating short writes); false when any write fails.
bool writeAllAt(TagFileSystem &fs, int fd, const char *data, qint64 n, qint64 offset);

// Opens a file the user may write (see userMayWrite) for writing in place.
class WritableFile
{
public:
    WritableFile(TagFileSystem &fs, const QByteArray &path);
    ~WritableFile();
    WritableFile(const WritableFile &) = delete;
    WritableFile &operator=(const WritableFile &) = delete;
    int fd() const { return fd_; }
    qint64 size() const { return size_; }

private:
    TagFileSystem &fs_;
    int fd_ = -1;
    qint64 size_ = 0;
};

} // namespace metadata
