#pragma once
// grava_log: one line appended to the day's play-log file "<logs>/mmddyyyy.txt". The date is
// that of the moment of writing, so a play that ends after midnight goes to the new day's file.
#include <QDateTime>
#include <QSet>
#include <QString>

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
    // sys: the system calls of the writes (tests make them fail).
    PlayLogWriter(const platform::Clock &clock, platform::MessageService &messages,
                  platform::SaveSystem &sys = platform::SaveSystem::real());

    // Appends s and CR LF to the day's file in folder, in the file's own encoding; the line is
    // written whole or not at all. A folder that cannot be written is reported once (not at
    // every line: playing goes on) and the line is lost; once a line there is written again, the
    // next failure is reported again.
    bool grava_log(const QString &folder, const QString &s);

    static QString dayFile(const QString &folder, const QDateTime &now);

private:
    const platform::Clock &clock_;
    platform::MessageService &messages_;
    platform::SaveSystem &sys_;
    QSet<QString> reported_;
};

} // namespace playout
