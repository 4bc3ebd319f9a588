#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platformgui/QtColor.h"
#include "platformgui/SingleInstance.h"
#include "support/testsupport.h"

using namespace platform;

TEST(TColor, ConvertsStoredColours)
{
    EXPECT_EQ(clBtnFace, -16777201);
    EXPECT_EQ(colorFromText("-16777201"), clBtnFace);
    EXPECT_EQ(colorFromText("255"), clRed);
    EXPECT_EQ(colorFromText("$0000FF00"), clLime);
    EXPECT_EQ(colorFromText("clYellow"), clYellow);
    EXPECT_FALSE(colorFromText("red-ish").has_value());
    EXPECT_EQ(colorToText(clBtnFace), "-16777201");
    EXPECT_EQ(toQColor(clRed), QColor(255, 0, 0));
    EXPECT_EQ(fromQColor(QColor(0x12, 0x34, 0x56)), 0x563412);
    QPalette pal;
    pal.setColor(QPalette::Button, QColor(1, 2, 3));
    EXPECT_EQ(toQColor(clBtnFace, pal), QColor(1, 2, 3));
}

TEST(SingleInstance, SecondStartSeesTheFirstAndStaleSocketIsRecovered)
{
    const QString title = QStringLiteral("Zorvant2 test %1").arg(QCoreApplication::applicationPid());
    {
        SingleInstance first(title);
        ASSERT_TRUE(first.claim());
        QSignalSpy spy(&first, &SingleInstance::activationRequested);
        SingleInstance second(title);
        EXPECT_FALSE(second.claim());
        EXPECT_TRUE(spy.wait(2000));
    }
    // A socket file left behind by a crashed run: nobody listens on it.
    SingleInstance probe(title);
    const QString name = probe.socketName();
    zvtest::writeFile(name, "");
    SingleInstance third(title);
    EXPECT_TRUE(third.claim());
}

namespace
{

// Sets an environment variable for the scope of a test (each test process has its own).
class EnvVar
{
public:
    EnvVar(const char *name, const QByteArray &value)
        : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvVar()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char *name_;
    QByteArray old_;
    bool had_;
};

QString folderOf(const QString &socket)
{
    return QFileInfo(socket).path();
}

} // namespace

TEST(SingleInstance, SocketOnlyInAPrivateFolder)
{
    zvtest::TempDir dir;
    const EnvVar tmp("TMPDIR", QFile::encodeName(dir.path()));
    const QString own = dir.path() + QStringLiteral("/zorvant2-%1").arg(::getuid());
    const QString title = QStringLiteral("Zorvant2 private %1").arg(QCoreApplication::applicationPid());
    QDir().mkpath(dir.file("shared"));
    QFile::setPermissions(dir.file("shared"), QFileDevice::Permissions(0x7777));
    QDir().mkpath(dir.file("runtime"));
    QFile::setPermissions(dir.file("runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    struct Case {
        const char *what;
        QByteArray runtime; // null: unset
        QString folder;
    };
    const Case cases[] = {
        {"private runtime folder", QFile::encodeName(dir.file("runtime")), dir.file("runtime")},
        {"no runtime folder", QByteArray(), own},
        {"runtime folder open to others", QFile::encodeName(dir.file("shared")), own},
        {"runtime folder missing", QFile::encodeName(dir.file("gone")), own},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const EnvVar runtime("XDG_RUNTIME_DIR", c.runtime);
        SingleInstance one(title);
        EXPECT_EQ(folderOf(one.socketName()), c.folder);
        EXPECT_EQ(QFileInfo(c.folder).permissions() & 0x0077, 0);
        ASSERT_TRUE(one.claim());
        SingleInstance two(title);
        EXPECT_FALSE(two.claim());
    }

    // The fallback folder made by someone else, or opened up: not used, the program runs unguarded.
    const EnvVar runtime("XDG_RUNTIME_DIR", QByteArray());
    ASSERT_TRUE(QFile::setPermissions(own, QFileDevice::Permissions(0x7777)));
    SingleInstance open(title);
    EXPECT_EQ(open.socketName(), "");
    EXPECT_TRUE(open.claim());
    ASSERT_TRUE(
        QFile::setPermissions(own, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    if (::getuid() == 0) { // only root can give a folder away
        ASSERT_EQ(::chown(QFile::encodeName(own).constData(), 65534, 65534), 0);
        SingleInstance foreign(title);
        EXPECT_EQ(foreign.socketName(), "");
    }
}

TEST(SingleInstance, AnotherUsersListenerIsNoInstance)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to listen as another user";
    const QString title = QStringLiteral("Zorvant2 peer %1").arg(QCoreApplication::applicationPid());
    const QString name = SingleInstance(title).socketName();
    ASSERT_FALSE(name.isEmpty());
    // A child binds the name, becomes another user, then listens: its credentials are that user's.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        struct sockaddr_un addr {
        };
        addr.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(name);
        std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
        ::unlink(path.constData());
        if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::setgid(65534) != 0 ||
            ::setuid(65534) != 0 || ::listen(fd, 4) != 0)
            std::_Exit(1);
        (void)::write(ready[1], "r", 1);
        for (;;) {
            const int c = ::accept(fd, nullptr, nullptr);
            if (c >= 0)
                ::close(c);
        }
    }
    char r = 0;
    ASSERT_EQ(::read(ready[0], &r, 1), 1);
    SingleInstance first(title);
    EXPECT_TRUE(first.claim()); // not told to exit by a stranger's socket
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
}
