#pragma once
// Hands the engine's notices to the thread of a QObject (the GUI thread): the callback given to
// System::onEvent posts a queued call, and the signal fires there unless the stream was freed
// meanwhile. The relay must not outlive the System it checks streams with.
#include "audio/System.h"

#include <QObject>

#include <memory>
#include <mutex>

namespace audio
{

class NoticeRelay : public QObject
{
    Q_OBJECT
public:
    explicit NoticeRelay(System &system, QObject *parent = nullptr);
    ~NoticeRelay() override;

    // For System::onEvent; safe to call from any thread, also after the relay is gone.
    NoticeCallback callback();

signals:
    void notice(quint32 stream, quint32 sync, int event);

private:
    struct Gate {
        std::mutex mutex;
        NoticeRelay *relay = nullptr;
    };
    void arrive(const Notice &n);

    System &system_;
    std::shared_ptr<Gate> gate_;
};

} // namespace audio
