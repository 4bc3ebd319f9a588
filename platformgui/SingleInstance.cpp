#include "platformgui/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <cerrno>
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

QString socketNameFor(const QString &title)
{
    const QString folder = privateFolder();
    if (folder.isEmpty())
        return {};
    const QByteArray hash =
        QCryptographicHash::hash(title.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    return folder + QStringLiteral("/zorvant2-%1").arg(QString::fromLatin1(hash));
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

SingleInstance::SingleInstance(const QString &title, QObject *parent)
    : QObject(parent), name_(socketNameFor(title))
{
}

SingleInstance::~SingleInstance() = default;

void SingleInstance::release()
{
    if (server_)
        server_->close();
    server_.reset();
}

bool SingleInstance::claim()
{
    if (name_.isEmpty())
        return true; // no private folder: run unguarded rather than listen where others can
    {
        QLocalSocket probe;
        probe.connectToServer(name_);
        // Only an instance of this user is asked; anyone else listening there is no instance.
        if (probe.waitForConnected(500) && peerIsThisUser(probe.socketDescriptor())) {
            probe.write("activate\n");
            probe.waitForBytesWritten(500);
            probe.disconnectFromServer();
            return false;
        }
    }
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name_)) {
        // Nobody of ours answered, so what lies there is stale: remove it and listen again.
        QLocalServer::removeServer(name_);
        if (!server_->listen(name_))
            return true; // no guard possible; still run rather than refuse to start
    }
    connect(server_.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *s = server_->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            if (peerIsThisUser(s->socketDescriptor()))
                emit activationRequested();
            else
                s->abort();
        }
    });
    return true;
}

} // namespace platform
