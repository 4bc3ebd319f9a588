#pragma once
// Copy's walk run by its job as the window runs it, the probes on the job's worker.
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "mainwindow/CopyJob.h"

namespace zvtest
{

// Starts the walk and waits for its end; true when entries stay selected (Copy stays enabled).
inline bool copyAndWait(const PgSettings &settings, PgState &g, mainwindow::AddTarget &page,
                        browser::FileSelection &list, mainwindow::CartProbe &probe,
                        platform::MessageService &messages)
{
    mainwindow::CopyJob job(settings, g, page, probe, messages);
    QSignalSpy done(&job, &mainwindow::CopyJob::finished);
    EXPECT_TRUE(job.start(list));
    if (done.isEmpty() && !done.wait(20000)) {
        ADD_FAILURE() << "the Copy walk did not end";
        return false;
    }
    return done.first().first().toBool();
}

} // namespace zvtest
