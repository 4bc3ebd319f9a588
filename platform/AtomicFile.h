#pragma once
// Every rewrite of a user's file goes through a temporary file in the same folder and one
// atomic rename, so a failure leaves the old file as it was.
#include <QByteArray>
#include <QString>

namespace platform {

struct WriteResult {
    bool ok = false;
    QString error;  // readable reason when !ok
    explicit operator bool() const { return ok; }
};

WriteResult writeFileAtomic(const QString &path, const QByteArray &bytes);

}  // namespace platform
