#include "platform/TempFiles.h"

#include "platform/FileNames.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{

namespace
{

constexpr int kMaxSuffix = 13; // a 64-bit number in base 36
// Tag rewrites of older versions took no lock: theirs go once nothing has written them for this
// long (a rewrite writes its file block after block).
constexpr time_t kUnlockedAge = 600;

QByteArray randomSuffix()
{
    return QByteArray::number(QRandomGenerator::global()->generate64(), 36);
}

bool suffixOk(const char *s)
{
    const size_t n = std::strlen(s);
    if (n == 0 || n > size_t(kMaxSuffix))
        return false;
    for (const char *c = s; *c; ++c)
        if (!((*c >= '0' && *c <= '9') || (*c >= 'a' && *c <= 'z')))
            return false;
    return true;
}

// ".<name>.tmp-" + suffix; `legacy` tells the unlocked ".tag-" kind.
bool ourName(const char *name, bool &legacy)
{
    if (name[0] != '.')
        return false;
    for (const bool tag : {false, true}) {
        const char *kind = tag ? ".tag-" : ".tmp-";
        // The last occurrence: a base name may hold the marker itself.
        const char *at = nullptr;
        for (const char *p = std::strstr(name + 1, kind); p; p = std::strstr(p + 1, kind))
            at = p;
        if (at && at > name + 1 && suffixOk(at + 5)) {
            legacy = tag;
            return true;
        }
    }
    return false;
}

int openNew(const char *name, mode_t mode)
{
    int fd;
    do {
        fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash >= 0 ? path.left(slash + 1) : QByteArray();
}

int createTemporaryBeside(const QByteArray &target, mode_t mode, QByteArray &created)
{
    const QByteArray dir = folderOf(target);
    const QByteArray prefix = dir + '.' + target.mid(dir.size()).left(200) + ".tmp-";
    // Made unnamed, locked, then given its name: a sweep never sees it unlocked. File systems
    // without unnamed files get the name at once and the lock right after.
    int fd = ::open(dir.isEmpty() ? "." : dir.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd >= 0) {
        (void)::flock(fd, LOCK_EX | LOCK_NB);
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
        for (int attempt = 0; attempt < 100; ++attempt) {
            created = prefix + randomSuffix();
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, created.constData(), AT_SYMLINK_FOLLOW) == 0)
                return fd;
            if (errno != EEXIST)
                break;
        }
        ::close(fd);
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        created = prefix + randomSuffix();
        fd = openNew(created.constData(), mode);
        if (fd >= 0) {
            (void)::flock(fd, LOCK_EX | LOCK_NB);
            return fd;
        }
        if (errno != EEXIST)
            break;
    }
    created.clear();
    return -1;
}

int sweepTemporaries(const QByteArray &folder)
{
    const int dfd = ::open(folder.isEmpty() ? "." : folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0)
        return 0;
    DIR *d = ::fdopendir(dfd);
    if (!d) {
        ::close(dfd);
        return 0;
    }
    int removed = 0;
    while (const dirent *e = ::readdir(d)) {
        bool legacy = false;
        if (!ourName(e->d_name, legacy))
            continue;
        const int fd = ::openat(dfd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            continue;
        struct stat st {
        }, now{};
        // A writer still at work holds its file locked; the name must still be this file.
        const bool stale = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                           (!legacy || ::time(nullptr) - st.st_mtime >= kUnlockedAge) &&
                           ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                           ::fstatat(dfd, e->d_name, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
                           now.st_ino == st.st_ino && now.st_dev == st.st_dev;
        if (stale && ::unlinkat(dfd, e->d_name, 0) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(d);
    return removed;
}

int sweepTemporaries(const QString &folder)
{
    QByteArray f = encodePath(folder);
    if (!f.isEmpty() && !f.endsWith('/'))
        f += '/';
    return sweepTemporaries(f);
}

} // namespace platform
