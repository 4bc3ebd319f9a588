#pragma once
// Copy's walk with its probes on a worker: the window goes on (paint, timers, clicks) while files
// are probed, and each answer comes back to the GUI thread by a queued call that fills its slot.
#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <memory>

#include "mainwindow/AddSelected.h"

namespace mainwindow
{

class CopyJob : public QObject
{
    Q_OBJECT
public:
    // probe is called on the worker and must outlive the job.
    CopyJob(const PgSettings &settings, PgState &g, AddTarget &page, CartProbe &probe,
            platform::MessageService &messages, QObject *parent = nullptr);
    ~CopyJob() override;

    // GUI thread. bt_copyClick over the selection, which must live until finished(); false,
    // nothing done, while a walk is under way.
    bool start(FileSelection &selection);
    bool running() const { return walk_ != nullptr; }

signals:
    // A probed file has been added or reported: probed of the total the walk may probe.
    void progress(int probed, int total);
    // The walk is over; entriesLeft: the list still has selected entries (Copy stays enabled).
    void finished(bool entriesLeft);

private:
    void answered(quint64 job, const AddWalk::Answer &a);
    void end();

    const PgSettings &settings_;
    PgState &g_;
    AddTarget &page_;
    CartProbe &probe_;
    platform::MessageService &messages_;
    QThreadPool pool_; // one thread: a walk cut short ends its file before the next walk probes
    std::shared_ptr<std::atomic<bool>> cancel_;
    std::unique_ptr<AddWalk> walk_;
    FileSelection *list_ = nullptr;
    quint64 job_ = 0;
    int probed_ = 0;
};

} // namespace mainwindow
