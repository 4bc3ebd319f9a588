// Any bytes as an earlier day file and a line: after the line is logged, the file reads as the
// earlier text followed by the line, whatever encoding the earlier bytes were in.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <cstdlib>

#include "fuzz/ScratchFolder.h"

#include "platform/Clock.h"
#include "platform/MessageService.h"
#include "platform/TextCodec.h"
#include "playout/PlayLogWriter.h"

namespace
{

class NoMessages : public platform::MessageService
{
public:
    platform::MsgResult show(const QString &, const QString &, platform::MsgIcon,
                             platform::MsgButtons) override
    {
        std::abort(); // a writable folder must never be reported
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    // "<earlier file bytes>\0<line in UTF-8>"
    const qsizetype cut = bytes.lastIndexOf('\0');
    const QByteArray earlier = cut < 0 ? bytes : bytes.left(cut);
    const QString line = cut < 0 ? QString() : QString::fromUtf8(bytes.mid(cut + 1));

    static const QString folder = scratchFolder() + QStringLiteral("/fuzz_playlogwriter-%1").arg(getpid());
    QDir().mkpath(folder);
    platform::ManualClock clock;
    const QString path = playout::PlayLogWriter::dayFile(folder, clock.now());
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(earlier) != earlier.size())
            std::abort();
    }
    NoMessages messages;
    playout::PlayLogWriter log(clock, messages);
    if (!log.grava_log(folder, line))
        std::abort();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        std::abort();
    const QString after = platform::decodeText(f.readAll()).text;
    if (after != platform::decodeText(earlier).text + line + QStringLiteral("\r\n"))
        std::abort();
    QFile::remove(path);
    return 0;
}
