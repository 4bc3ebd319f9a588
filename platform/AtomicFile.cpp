#include "AtomicFile.h"

#include <QSaveFile>

namespace platform {

WriteResult writeFileAtomic(const QString &path, const QByteArray &bytes)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {false, QStringLiteral("Unable to write to %1: %2").arg(path, f.errorString())};
    if (f.write(bytes) != bytes.size()) {
        const QString why = f.errorString();
        f.cancelWriting();
        return {false, QStringLiteral("Unable to write to %1: %2").arg(path, why)};
    }
    if (!f.commit())
        return {false, QStringLiteral("Unable to write to %1: %2").arg(path, f.errorString())};
    return {true, {}};
}

}  // namespace platform
