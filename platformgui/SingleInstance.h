#pragma once
// One running program per user: the first start listens on a local socket named after the window
// title; a later start connects, asks the first to come to the front, and learns it must exit.
// The socket lives only in a private folder ($XDG_RUNTIME_DIR, else a 0700 folder of the user's
// own in the temporary folder, checked before use), and both ends check that the other is run by
// the same user.
#include <QObject>
#include <QString>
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
    explicit SingleInstance(const QString &title, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the first: it now owns the socket. False when another runs
    // (it has been asked to come to the front).
    bool claim();
    // Stops answering and frees the name, so a new start is the first again while this process
    // ends.
    void release();
    // "" when no private folder could be had (the program then runs unguarded).
    QString socketName() const { return name_; }

signals:
    // Another start asked this instance to come to the front.
    void activationRequested();

private:
    QString name_;
    std::unique_ptr<QLocalServer> server_;
};

} // namespace platform
