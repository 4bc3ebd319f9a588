#pragma once
// The browser's folder scan. varre_pasta walks one folder (and, recursively, its tree) and hands
// every listed entry to a sink; FolderScanWorker runs it on its own thread and reports in
// batches by queued calls.
#include "browser/TFileListData.h"

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>

namespace browser
{

namespace folderscan
{

struct Options {
    QString mascara = QStringLiteral("*.*"); // from filelistfilter::mascara
    bool recursivo = false;
};

using Sink = std::function<void(TFileListData &&)>;

// Lists pasta: without recursion its folders (and ".." below the root) and its listed files;
// with recursion the listed files of the whole tree and no folders, a folder's files before
// those of its sub-folders. Links to folders are not followed; dot-files and special files are
// not listed. Stops at every level once abort is set.
void varre_pasta(const QString &pasta, const Options &opt, const std::atomic<bool> &abort, const Sink &sink);

} // namespace folderscan

class FolderScanWorker : public QObject
{
    Q_OBJECT
public:
    // abort belongs to the caller and outlives the worker.
    explicit FolderScanWorker(const std::atomic<bool> &abort, QObject *parent = nullptr);

public slots:
    // Worker thread. Runs one scan; batch() and finished() carry its generation.
    void scan(quint64 generation, const QString &pasta, const folderscan::Options &opt);

signals:
    void batch(quint64 generation, const QList<TFileListData> &entries);
    void finished(quint64 generation);

private:
    const std::atomic<bool> &abort_;
};

} // namespace browser

Q_DECLARE_METATYPE(browser::folderscan::Options)
