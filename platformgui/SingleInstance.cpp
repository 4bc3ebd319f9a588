#include "platformgui/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{

namespace
{

// A folder only this user can enter: owned by us, a real folder (no link), no access for group
// or others. Anything else could let another user listen under our name or spoil the socket.
bool isPrivateFolder(const QString &path)
{
    struct stat st {
    };
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

QString privateFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (isPrivateFolder(runtime))
        return runtime;
    // No usable runtime folder: a folder of our own in the temporary folder, made 0700 and
    // checked, since another user may have made it first.
    const QString own = QDir::tempPath() + QStringLiteral("/zorvant2-%1").arg(::getuid());
    ::mkdir(QFile::encodeName(own).constData(), 0700);
    return isPrivateFolder(own) ? own : QString();
}

// Named after the title and the lock, so copies with settings files of their own never meet.
QString socketNameFor(const QString &title, const QString &lockFile)
{
    const QString folder = privateFolder();
    if (folder.isEmpty())
        return {};
    const QByteArray hash = QCryptographicHash::hash(
                                (title + QLatin1Char('\n') + QFileInfo(lockFile).absoluteFilePath()).toUtf8(),
                                QCryptographicHash::Sha1)
                                .toHex()
                                .left(12);
    return folder + QStringLiteral("/zorvant2-%1").arg(QString::fromLatin1(hash));
}

// What the copy that holds the lock wrote into it: the path of its socket.
QString socketOfLockHolder(const QString &lockFile)
{
    const int fd =
        ::open(QFile::encodeName(lockFile).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return {};
    char buf[4096];
    const ssize_t n = ::pread(fd, buf, sizeof buf, 0);
    ::close(fd);
    return n > 0 ? QFile::decodeName(QByteArray(buf, int(n))).trimmed() : QString();
}

enum class Asked { Answered, NoAnswer, NoConnection };

// Asks the copy listening at `name` to come to the front, and waits up to `within` for its answer.
// Events are handled meanwhile: the copy asked may run on this very thread.
Asked askToActivate(const QString &name, std::chrono::milliseconds within)
{
    QLocalSocket s;
    s.connectToServer(name);
    // Only an instance of this user is asked; anyone else listening there is no instance.
    if (!s.waitForConnected(int(within.count())) || !peerIsThisUser(s.socketDescriptor()))
        return Asked::NoConnection;
    s.write("activate\n");
    s.flush();
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&s, &QLocalSocket::readyRead, &loop, &QEventLoop::quit);
    QObject::connect(&s, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
    timeout.start(within);
    while (!s.canReadLine() && timeout.isActive() && s.state() == QLocalSocket::ConnectedState)
        loop.exec();
    return s.canReadLine() && s.readLine().startsWith("ok") ? Asked::Answered : Asked::NoAnswer;
}

} // namespace

bool peerIsThisUser(qintptr socketDescriptor)
{
    struct ucred cred {
    };
    socklen_t len = sizeof cred;
    return ::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 &&
           len == sizeof cred && cred.uid == ::getuid();
}

SingleInstance::SingleInstance(const QString &title, const QString &lockFile, QObject *parent)
    : QObject(parent), name_(socketNameFor(title, lockFile)), lockFile_(lockFile)
{
}

SingleInstance::~SingleInstance()
{
    release();
}

void SingleInstance::release()
{
    if (server_)
        server_->close();
    server_.reset();
    if (lockFd_ >= 0) {
        (void)!::ftruncate(lockFd_, 0); // no socket to ask any more
        ::close(lockFd_);               // and the lock goes with it
        lockFd_ = -1;
    }
}

SingleInstance::Claim SingleInstance::claim(std::chrono::milliseconds answerWithin)
{
    QDir().mkpath(QFileInfo(lockFile_).path());
    lockFd_ =
        ::open(QFile::encodeName(lockFile_).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd_ >= 0 && ::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(lockFd_);
        lockFd_ = -1;
        if (err == EWOULDBLOCK)
            return askTheFirst(answerWithin);
    }
    if (lockFd_ < 0 && !name_.isEmpty()) {
        // No lock to be had (a folder that cannot be written): the socket alone guards.
        const Asked a = askToActivate(name_, answerWithin);
        if (a != Asked::NoConnection)
            return a == Asked::Answered ? Claim::Activated : Claim::NotAnswering;
    }
    if (listen() && lockFd_ >= 0) {
        const QByteArray path = QFile::encodeName(server_->fullServerName());
        (void)!::ftruncate(lockFd_, 0);
        (void)!::pwrite(lockFd_, path.constData(), size_t(path.size()), 0);
    }
    return Claim::First;
}

SingleInstance::Claim SingleInstance::askTheFirst(std::chrono::milliseconds answerWithin)
{
    // The copy holding the lock writes its socket's path into it right after taking it; until
    // then the path there may be missing or a past run's.
    QElapsedTimer t;
    t.start();
    for (;;) {
        const auto left = answerWithin - std::chrono::milliseconds(t.elapsed());
        if (left <= std::chrono::milliseconds(0))
            return Claim::NotAnswering;
        const QString socket = socketOfLockHolder(lockFile_);
        if (!socket.isEmpty()) {
            const Asked a = askToActivate(socket, left);
            if (a == Asked::Answered)
                return Claim::Activated;
            if (a == Asked::NoAnswer)
                return Claim::NotAnswering;
        }
        QThread::msleep(50);
    }
}

bool SingleInstance::listen()
{
    if (name_.isEmpty())
        return false; // no private folder: never listen where others can
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name_)) {
        // Nobody of ours answered, so what lies there is stale: remove it and listen again.
        QLocalServer::removeServer(name_);
        if (!server_->listen(name_)) {
            server_.reset();
            return false;
        }
    }
    connect(server_.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *s = server_->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            if (peerIsThisUser(s->socketDescriptor())) {
                s->write("ok\n");
                s->flush();
                emit activationRequested();
            } else {
                s->abort();
            }
        }
    });
    return true;
}

} // namespace platform
