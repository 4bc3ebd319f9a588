#pragma once
// A writer killed while it held its temporary file beside target (a power cut, kill -9): the
// file stays, unlocked, as such a writer leaves it.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/TempFiles.h"

namespace zvtest
{

inline void killedWriter(const QString &target, const QByteArray &bytes = "partial")
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        QByteArray name;
        const int fd = platform::createTemporaryBeside(QFile::encodeName(target), 0666, name);
        std::_Exit(fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace zvtest
