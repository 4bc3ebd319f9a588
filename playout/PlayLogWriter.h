#pragma once
// grava_log: one line appended to the day's play-log file "<logs>/mmddyyyy.txt". The date is
// that of the moment of writing, so a play that ends after midnight goes to the new day's file.
#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/AtomicFile.h"

namespace platform
{
class Clock;
class MessageService;
} // namespace platform

namespace playout
{

class PlayLogWriter
{
public:
    // Inline writes on the calling thread; Thread hands each line to a writer thread of its own,
    // which writes them in order, so that the caller (the GUI thread) never waits on the disk.
    enum class Mode { Inline, Thread };
    // sys: the system calls of the writes (tests make them fail).
    PlayLogWriter(const platform::Clock &clock, platform::MessageService &messages,
                  platform::SaveSystem &sys = platform::SaveSystem::real(), Mode mode = Mode::Inline);
    // Writes what is still queued first.
    ~PlayLogWriter();
    PlayLogWriter(const PlayLogWriter &) = delete;
    PlayLogWriter &operator=(const PlayLogWriter &) = delete;

    // Appends s and CR LF to the day's file in folder (the day of this call), in the file's own
    // encoding; the line is written whole or not at all, and synced. A folder that cannot be
    // written is reported once (not at every line: playing goes on) and the line is lost; once a
    // line there is written again, the next failure is reported again. With the writer thread
    // the report comes on this object's thread after the write, and the call answers true once
    // the line is queued.
    bool grava_log(const QString &folder, const QString &s);
    // Thread mode: returns once every queued line is written, with the reports of failed ones shown.
    void flush();

    static QString dayFile(const QString &folder, const QDateTime &now);

private:
    struct Line {
        QString folder;
        QString path;
        QString text;
        bool ok = false; // once written
        QString why;     // the cause when it failed
    };
    // "" when written, else the cause.
    QString writeLine(const QString &path, const QString &line);
    void settle(const Line &line);
    void settleWritten();
    void writerLoop();

    const platform::Clock &clock_;
    platform::MessageService &messages_;
    platform::SaveSystem &sys_;
    QSet<QString> reported_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Line> queue_;    // under mutex_
    std::vector<Line> written_; // under mutex_: outcomes not yet settled here
    bool writing_ = false;      // under mutex_
    bool quit_ = false;         // under mutex_
    QObject home_;              // outcomes are settled on its thread
    std::thread thread_;
};

} // namespace playout
