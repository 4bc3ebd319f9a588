#pragma once
// Every path a user, a page file or the settings file names is opened here: without blocking
// (a named pipe would wait for a writer forever), and only when it is a regular file. Pipes,
// sockets, devices and folders are refused as no regular file, and each refusal says why.
#include <QByteArray>
#include <QString>

namespace platform
{

// Page, language and settings files are a few kilobytes by nature; anything larger is refused
// before it is read.
inline constexpr qint64 kSmallFileCap = 1024 * 1024;

enum class OpenStatus {
    Ok,
    NotFound,     // missing, or a folder on its path is
    NotRegular,   // a named pipe, socket, device or folder
    NoPermission, // the user may not read it
    LinkLoop,     // symbolic links that never end in a file
    TooLarge,     // past the size cap of its kind
    ReadError,    // any other failure of the open or the read
};

// The words shown to the user for a status ("" for Ok): "File not found", "Not a regular file" ...
QString openStatusText(OpenStatus status);

// A read-only descriptor of a regular file; closes itself.
class RegularFile
{
public:
    RegularFile() = default;
    ~RegularFile();
    RegularFile(RegularFile &&other) noexcept;
    RegularFile &operator=(RegularFile &&other) noexcept;
    RegularFile(const RegularFile &) = delete;
    RegularFile &operator=(const RegularFile &) = delete;

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // Size when it was opened.
    qint64 size() const { return size_; }
    // Gives the descriptor up to the caller, who closes it.
    int release();
    // Up to n bytes from offset (short only at the end of the file); nothing on error.
    bool readAt(qint64 offset, qint64 n, QByteArray &out) const;

private:
    friend class RegularFileOpener;
    int fd_ = -1;
    qint64 size_ = 0;
};

struct OpenedFile {
    RegularFile file;
    OpenStatus status = OpenStatus::NotFound;
    explicit operator bool() const { return status == OpenStatus::Ok; }
};

// Opens `path` for reading when it is a regular file no larger than maxSize (-1: any size).
// Takes the file-system name as it is (encodePath of a QString).
OpenedFile openRegularFile(const QByteArray &nativePath, qint64 maxSize = -1);
OpenedFile openRegularFile(const QString &path, qint64 maxSize = -1);

struct ReadFileResult {
    QByteArray bytes;
    OpenStatus status = OpenStatus::NotFound;
    explicit operator bool() const { return status == OpenStatus::Ok; }
};

// The whole of a small file (page, language, settings file), refused above maxSize.
ReadFileResult readSmallFile(const QString &path, qint64 maxSize = kSmallFileCap);

// The first n bytes of a regular file of any size ("" when it is shorter or cannot be read).
ReadFileResult readFileHead(const QString &path, qint64 n);

} // namespace platform
