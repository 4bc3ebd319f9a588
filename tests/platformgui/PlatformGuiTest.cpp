#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Clock.h"
#include "platformgui/QtColor.h"
#include "platformgui/QtMessageService.h"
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

// A folder only its owner may enter, as a runtime folder must be.
QString privateDir(const zvtest::TempDir &dir, const char *name)
{
    QDir().mkpath(dir.file(name));
    QFile::setPermissions(dir.file(name),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return dir.file(name);
}

} // namespace

// The lock beside the settings file finds the copy that runs on them whatever runtime folder
// either start has; copies with settings of their own run side by side in one runtime folder.
TEST(SingleInstance, OneCopyPerSettingsFileWhateverTheRuntimeFolder)
{
    zvtest::TempDir dir;
    const QString title = QStringLiteral("Zorvant2 lock %1").arg(QCoreApplication::applicationPid());
    const QString lock = dir.file("config/zorvant2.lock"), otherLock = dir.file("other/zorvant2.lock");
    const QByteArray a = QFile::encodeName(privateDir(dir, "runtimeA"));
    const QByteArray b = QFile::encodeName(privateDir(dir, "runtimeB"));
    auto first = [&] {
        const EnvVar runtime("XDG_RUNTIME_DIR", a);
        return std::make_unique<SingleInstance>(title, lock);
    }();
    ASSERT_EQ(first->claim(), SingleInstance::Claim::First); // makes the missing config folder
    QSignalSpy spy(first.get(), &SingleInstance::activationRequested);
    {
        const EnvVar runtime("XDG_RUNTIME_DIR", b);
        SingleInstance second(title, lock);
        EXPECT_EQ(second.claim(), SingleInstance::Claim::Activated);
        EXPECT_EQ(spy.count(), 1);
    }
    {
        const EnvVar runtime("XDG_RUNTIME_DIR", a);
        SingleInstance beside(title, otherLock);
        EXPECT_EQ(beside.claim(), SingleInstance::Claim::First);
    }
    // Once the first has let go, a new start is the first; a socket file left behind by a crashed
    // run (nobody listens on it) is no obstacle.
    const QString socket = first->socketName();
    first->release();
    zvtest::writeFile(socket, "");
    const EnvVar runtime("XDG_RUNTIME_DIR", a);
    SingleInstance again(title, lock);
    EXPECT_EQ(again.claim(), SingleInstance::Claim::First);
}

// A copy that holds the lock and does not answer (frozen, or its socket gone) is told as such
// once the wait is over, not taken for none.
TEST(SingleInstance, ACopyThatHoldsTheLockAndDoesNotAnswerIsTold)
{
    zvtest::TempDir dir;
    const QString title = QStringLiteral("Zorvant2 mute %1").arg(QCoreApplication::applicationPid());
    const EnvVar runtime("XDG_RUNTIME_DIR", QFile::encodeName(privateDir(dir, "runtime")));
    const QString lock = dir.file("zorvant2.lock");
    const int held = ::open(QFile::encodeName(lock).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // Listens but never answers: connections wait in its queue, as with a frozen program.
    QLocalServer mute;
    ASSERT_TRUE(mute.listen(dir.file("runtime/mute")));
    struct Case {
        const char *what;
        QByteArray written;
    };
    const Case cases[] = {{"listening, no answer", QFile::encodeName(mute.fullServerName())},
                          {"nothing listening there", QFile::encodeName(dir.file("runtime/gone"))},
                          {"no socket written", {}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(::ftruncate(held, 0), 0);
        ASSERT_EQ(::pwrite(held, c.written.constData(), size_t(c.written.size()), 0), c.written.size());
        SingleInstance second(title, lock);
        EXPECT_EQ(second.claim(std::chrono::milliseconds(300)), SingleInstance::Claim::NotAnswering);
    }
    ::close(held);
    SingleInstance after(title, lock);
    EXPECT_EQ(after.claim(), SingleInstance::Claim::First);
}

TEST(SingleInstance, SocketOnlyInAPrivateFolder)
{
    zvtest::TempDir dir;
    const EnvVar tmp("TMPDIR", QFile::encodeName(dir.path()));
    const QString own = dir.path() + QStringLiteral("/zorvant2-%1").arg(::getuid());
    const QString lock = dir.file("config/zorvant2.lock");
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
        SingleInstance one(title, lock);
        EXPECT_EQ(folderOf(one.socketName()), c.folder);
        EXPECT_EQ(QFileInfo(c.folder).permissions() & 0x0077, 0);
        ASSERT_EQ(one.claim(), SingleInstance::Claim::First);
        SingleInstance two(title, lock);
        EXPECT_EQ(two.claim(), SingleInstance::Claim::Activated);
    }

    // The fallback folder made by someone else, or opened up: not used, the program runs unguarded.
    const EnvVar runtime("XDG_RUNTIME_DIR", QByteArray());
    ASSERT_TRUE(QFile::setPermissions(own, QFileDevice::Permissions(0x7777)));
    SingleInstance open(title, lock);
    EXPECT_EQ(open.socketName(), "");
    EXPECT_EQ(open.claim(), SingleInstance::Claim::First); // the lock alone guards
    ASSERT_TRUE(
        QFile::setPermissions(own, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    if (::getuid() == 0) { // only root can give a folder away
        ASSERT_EQ(::chown(QFile::encodeName(own).constData(), 65534, 65534), 0);
        SingleInstance foreign(title, lock);
        EXPECT_EQ(foreign.socketName(), "");
    }
}

TEST(SingleInstance, AnotherUsersListenerIsNoInstance)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to listen as another user";
    const QString title = QStringLiteral("Zorvant2 peer %1").arg(QCoreApplication::applicationPid());
    zvtest::TempDir dir;
    const QString lock = dir.file("zorvant2.lock");
    const QString name = SingleInstance(title, lock).socketName();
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
    SingleInstance first(title, lock);
    EXPECT_EQ(first.claim(), SingleInstance::Claim::First); // not told to exit by a stranger's socket
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
}

// Failure notices of the playout: every flag that keeps them from taking the keyboard (the
// offscreen platform activates any window it shows; the program under X shows that they do not),
// and one box for each cart and file, which counts the repeats.
TEST(NoticeBox, AskNotToBeActivatedAndOneBoxCountsTheRepeatsOfOneFailure)
{
    QWidget main;
    main.show();

    struct Step {
        QString text;  // empty: the operator closes the box of `about`
        QString about; // what failed
    };
    struct Case {
        const char *what;
        std::vector<Step> steps;
        QStringList boxes; // the texts of the boxes left open
    };
    const QString a = QStringLiteral("cart 1/3 /music/gone.wav");
    const QString b = QStringLiteral("cart 1/4 /music/also gone.wav");
    const std::vector<Case> cases = {
        {"one failure", {{"E1555[2]- gone.wav", a}}, {"E1555[2]- gone.wav"}},
        {"the same failure three times",
         {{"E1555[2]- gone.wav", a}, {"E1555[2]- gone.wav", a}, {"E1555[2]- gone.wav", a}},
         {"E1555[2]- gone.wav\n\n3 times, the last at 10:00:02."}},
        {"the same cart and file, cued and then started",
         {{"E3540[2]- gone.wav", a}, {"E1851[2]- gone.wav not found", a}},
         {"E1851[2]- gone.wav not found\n\n2 times, the last at 10:00:01."}},
        {"two files",
         {{"E1555[2]- gone.wav", a}, {"E1555[2]- also gone.wav", b}},
         {"E1555[2]- also gone.wav", "E1555[2]- gone.wav"}},
        {"closed, then the same failure again",
         {{"E1555[2]- gone.wav", a}, {"E1555[2]- gone.wav", a}, {"", a}, {"E1555[2]- gone.wav", a}},
         {"E1555[2]- gone.wav"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        platform::ManualClock clock(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
        QtMessageService messages(&main, &clock);
        for (const Step &s : c.steps) {
            if (s.text.isEmpty()) {
                ASSERT_TRUE(messages.noticeBox(s.about));
                messages.noticeBox(s.about)->close();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            } else {
                messages.notice(s.text, s.about);
                QCoreApplication::processEvents();
                clock.advance(1000);
            }
        }
        QStringList texts;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (!box || !box->isVisible())
                continue;
            texts << box->text();
            // Every flag that keeps a window system (and a window manager) from activating it.
            EXPECT_TRUE(box->testAttribute(Qt::WA_ShowWithoutActivating));
            EXPECT_TRUE(box->windowFlags() & Qt::WindowDoesNotAcceptFocus);
            EXPECT_EQ(box->windowModality(), Qt::NonModal);
            EXPECT_TRUE(box->testAttribute(Qt::WA_DeleteOnClose));
        }
        texts.sort();
        EXPECT_EQ(texts, c.boxes);
    } // the service closes its boxes
}
