#include "audio/NoticeRelay.h"

namespace audio
{

NoticeRelay::NoticeRelay(System &system, QObject *parent)
    : QObject(parent), system_(system), gate_(std::make_shared<Gate>())
{
    gate_->relay = this;
}

NoticeRelay::~NoticeRelay()
{
    std::lock_guard<std::mutex> lock(gate_->mutex);
    gate_->relay = nullptr;
}

NoticeCallback NoticeRelay::callback()
{
    return [gate = gate_](const Notice &n) {
        std::lock_guard<std::mutex> lock(gate->mutex);
        if (!gate->relay)
            return;
        // The gate keeps the relay from going away while the call is posted; Qt drops queued
        // calls whose receiver was deleted since.
        QMetaObject::invokeMethod(
            gate->relay, [relay = gate->relay, n] { relay->arrive(n); }, Qt::QueuedConnection);
    };
}

void NoticeRelay::arrive(const Notice &n)
{
    // The stream may have been freed while the notice was on its way.
    if (system_.exists(n.stream))
        emit notice(n.stream, n.sync, static_cast<int>(n.event));
}

} // namespace audio
