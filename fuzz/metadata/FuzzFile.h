#pragma once
// The readers take file names: each input goes into an in-memory file reached by its /proc path.
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

class FuzzFile
{
public:
    FuzzFile()
    {
        fd_ = memfd_create("zvfuzz", 0);
        if (fd_ < 0)
            std::abort();
        path_ = QStringLiteral("/proc/self/fd/%1").arg(fd_);
    }
    const QString &put(const uint8_t *data, size_t size)
    {
        if (ftruncate(fd_, 0) != 0 || (size && pwrite(fd_, data, size, 0) != ssize_t(size)))
            std::abort();
        return path_;
    }

private:
    int fd_;
    QString path_;
};
