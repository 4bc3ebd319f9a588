#pragma once
// One running program per user: the first start listens on a local socket named after the window
// title; a later start connects, asks the first to come to the front, and learns it must exit.
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;

namespace platform {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString &title, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the first: it now owns the socket. False when another runs
    // (it has been asked to come to the front).
    bool claim();
    QString socketName() const { return name_; }

signals:
    // Another start asked this instance to come to the front.
    void activationRequested();

private:
    QString name_;
    std::unique_ptr<QLocalServer> server_;
};

}  // namespace platform
