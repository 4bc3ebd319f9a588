#pragma once
// Time behind an interface, so controllers that depend on it (click guard, play log, day
// changes) can be driven exactly in tests.
#include <QDateTime>
#include <QElapsedTimer>

namespace platform
{

class Clock
{
public:
    virtual ~Clock() = default;
    // Wall-clock time, for texts and dated files.
    virtual QDateTime now() const = 0;
    // Monotonic milliseconds, for intervals.
    virtual qint64 elapsedMs() const = 0;
};

class SystemClock final : public Clock
{
public:
    SystemClock() { timer_.start(); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 elapsedMs() const override { return timer_.elapsed(); }

private:
    QElapsedTimer timer_;
};

// A clock that moves only when told to.
class ManualClock final : public Clock
{
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2024, 3, 15), QTime(10, 0)))
        : now_(std::move(start))
    {
    }
    QDateTime now() const override { return now_; }
    qint64 elapsedMs() const override { return elapsed_; }
    void advance(qint64 ms)
    {
        now_ = now_.addMSecs(ms);
        elapsed_ += ms;
    }
    void setNow(const QDateTime &t) { now_ = t; }

private:
    QDateTime now_;
    qint64 elapsed_ = 0;
};

} // namespace platform
