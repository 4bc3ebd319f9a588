#include "CopyJob.h"

namespace mainwindow
{

CopyJob::CopyJob(const PgSettings &settings, PgState &g, AddTarget &page, CartProbe &probe,
                 platform::MessageService &messages, QObject *parent)
    : QObject(parent), settings_(settings), g_(g), page_(page), probe_(probe), messages_(messages)
{
    pool_.setMaxThreadCount(1);
}

CopyJob::~CopyJob()
{
    if (cancel_)
        *cancel_ = true;
    pool_.waitForDone(); // the file under way: the probes have deadlines of their own
}

bool CopyJob::start(FileSelection &selection)
{
    if (walk_)
        return false;
    walk_ = std::make_unique<AddWalk>(settings_, g_, page_, selection, messages_);
    list_ = &selection;
    probed_ = 0;
    if (!walk_->start() || walk_->probes().isEmpty()) {
        walk_->walkOn(); // no slot: nothing; else folders, pictures and a page file only
        end();
        return true;
    }
    const quint64 job = ++job_;
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    pool_.start([this, job, cancel = cancel_, probes = walk_->probes()] {
        for (const AddWalk::Probe &p : probes) {
            if (*cancel)
                return;
            AddWalk::Answer a = AddWalk::ask(probe_, p);
            // The job outlives its worker (the destructor waits for it); a call still queued when
            // the job goes is dropped with it.
            QMetaObject::invokeMethod(
                this, [this, job, a = std::move(a)] { answered(job, a); }, Qt::QueuedConnection);
        }
    });
    return true;
}

void CopyJob::answered(quint64 job, const AddWalk::Answer &a)
{
    if (job != job_ || !walk_)
        return; // a walk that was cut short
    walk_->deliver(a);
    const bool over = walk_->walkOn();
    if (!walk_)
        return; // ended meanwhile, inside a message box of this walk
    emit progress(++probed_, int(walk_->probes().size()));
    if (over)
        end();
}

void CopyJob::end()
{
    if (cancel_)
        *cancel_ = true; // the files the walk no longer needs
    cancel_.reset();
    walk_.reset();
    FileSelection *list = std::exchange(list_, nullptr);
    emit finished(list->hasSelection());
}

} // namespace mainwindow
