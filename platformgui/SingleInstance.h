#pragma once
// One running program per settings file. The first start holds a lock on a file beside the
// settings file (so copies started with different runtime folders still see each other) and
// listens on a local socket whose path it writes into that lock file; a later start finds the lock
// held, connects, asks the first to come to the front and waits for its answer. Copies with
// settings files of their own run side by side.
// The socket lives only in a private folder ($XDG_RUNTIME_DIR, else a 0700 folder of the user's
// own in the temporary folder, checked before use), and both ends check that the other is run by
// the same user.
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>

class QLocalServer;

namespace platform
{

// True when the process at the other end of a connected local socket runs as this user.
bool peerIsThisUser(qintptr socketDescriptor);

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // lockFile: the lock beside the settings file; its folder is made when missing.
    SingleInstance(const QString &title, const QString &lockFile, QObject *parent = nullptr);
    ~SingleInstance() override;

    enum class Claim {
        First,       // this process holds the lock (and the socket): it runs
        Activated,   // another copy runs on these settings and has come to the front
        NotAnswering // another copy holds the lock and gave no answer in time
    };
    Claim claim(std::chrono::milliseconds answerWithin = std::chrono::milliseconds(2000));
    // Stops answering and frees the lock and the socket, so a new start is the first again while
    // this process ends.
    void release();
    // "" when no private folder could be had (the lock alone then guards).
    QString socketName() const { return name_; }

signals:
    // Another start asked this instance to come to the front.
    void activationRequested();

private:
    bool listen();
    Claim askTheFirst(std::chrono::milliseconds answerWithin);

    QString name_;
    QString lockFile_;
    int lockFd_ = -1;
    std::unique_ptr<QLocalServer> server_;
};

} // namespace platform
