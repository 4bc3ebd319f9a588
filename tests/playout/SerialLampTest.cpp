// The serial option: the port opens and closes with it, the lamp shows while it is open and
// follows CTS; a port that cannot be opened is told with its cause and changes nothing.
#include "playout/SerialLamp.h"

#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/RecordingMessages.h"

using namespace playout;

namespace
{

// A SerialLine whose open() succeeds only while failure is empty. It counts opens and closes and
// records the device path, so tests can check what SerialLamp asked for.
class FakeLine : public SerialLine
{
public:
    QString failure; // what open() answers; empty opens
    QString opened;
    bool open_ = false, cts_ = false;
    int opens = 0, closes = 0;
    QString open(const QString &device) override
    {
        ++opens;
        opened = device;
        // The port counts as open only when no failure text is set, so a failing open leaves
        // isOpen() false.
        open_ = failure.isEmpty();
        return failure;
    }
    void close() override
    {
        ++closes;
        open_ = false;
    }
    bool isOpen() const override { return open_; }
    bool cts() const override { return cts_; }
};

struct Lamp {
    bool visible = false, lit = false;
    int updates = 0;
    // The returned callback captures this, so the Lamp must outlive any use of it. Each call
    // records visibility and lit state and bumps updates.
    std::function<void(bool, bool)> fn()
    {
        return [this](bool v, bool l) {
            visible = v;
            lit = l;
            ++updates;
        };
    }
};

} // namespace

TEST(SerialLamp, OpensWithTheOptionFollowsCtsAndClosesWhenOff)
{
    FakeLine line;
    zvtest::RecordingMessages msgs;
    Lamp lamp;
    SerialLamp s(line, msgs, lamp.fn());
    // COM1 maps to /dev/ttyS0: the port number less one.
    s.config_serial(true, "COM1");
    EXPECT_EQ(line.opened, "/dev/ttyS0");
    EXPECT_TRUE(lamp.visible);
    EXPECT_FALSE(lamp.lit);
    EXPECT_TRUE(s.primeiro_pulso);
    line.cts_ = true;
    // Here poll is what carries the new CTS level into the lamp's lit state.
    s.poll();
    EXPECT_TRUE(lamp.lit);
    // Applying the option again keeps the open port.
    s.config_serial(true, "COM1");
    // opens stays at 1 because re-enabling with the same port reuses the open line.
    EXPECT_EQ(line.opens, 1);
    EXPECT_TRUE(lamp.visible && lamp.lit);
    s.config_serial(false, "COM1");
    EXPECT_EQ(line.closes, 1);
    EXPECT_FALSE(lamp.visible);
    EXPECT_FALSE(lamp.lit);
    EXPECT_TRUE(msgs.shown.isEmpty());
}

TEST(SerialLamp, APortThatCannotOpenIsToldWithItsCauseAndTheLampKeepsItsState)
{
    FakeLine line;
    zvtest::RecordingMessages msgs;
    Lamp lamp;
    SerialLamp s(line, msgs, lamp.fn());
    line.failure = "/dev/ttyS0: permission denied or in use (the user must be in the \"dialout\" group)";
    s.config_serial(true, "COM1");
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_TRUE(
        msgs.texts()[0].startsWith("Serial port is not configured or is in use by other application."));
    EXPECT_TRUE(msgs.texts()[0].contains("dialout"));
    EXPECT_FALSE(lamp.visible);
    // updates stays 0, so a failed open never calls the lamp callback, not even to hide it.
    EXPECT_EQ(lamp.updates, 0);
    // The next application tries again, and off with a closed port closes nothing.
    line.failure.clear();
    s.config_serial(true, "COM3");
    // COM3 gives /dev/ttyS2, and a fresh attempt follows the earlier failure.
    EXPECT_EQ(line.opened, "/dev/ttyS2");
    EXPECT_TRUE(lamp.visible);
    s.closeSerial();
    EXPECT_FALSE(line.isOpen());
}

TEST(SerialLamp, PortNames)
{
    EXPECT_EQ(serialDevice("COM1"), "/dev/ttyS0");
    EXPECT_EQ(serialDevice("com2"), "/dev/ttyS1");
    // COM10 giving ttyS9 shows the whole number is read, not just one digit.
    EXPECT_EQ(serialDevice("COM10"), "/dev/ttyS9");
    EXPECT_EQ(serialDevice("/dev/ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(serialDevice(" COM1 "), "/dev/ttyS0");
}

TEST(SerialLamp, TheRealLineOpensAPseudoTerminalAndTellsAMissingDevice)
{
    int master = -1, slave = -1;
    char name[256] = {};
    // openpty yields a real terminal device, so the real line can be opened without serial
    // hardware.
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    const auto line = makeSerialLine();
    EXPECT_EQ(line->open(QString::fromLocal8Bit(name)), "");
    EXPECT_TRUE(line->isOpen());
    line->close();
    EXPECT_FALSE(line->isOpen());
    ::close(slave);
    ::close(master);

    // The same line object tries a device that does not exist. The cause comes back as open's
    // return text.
    const QString why = line->open("/dev/ttyZV-missing");
    EXPECT_FALSE(line->isOpen());
    EXPECT_TRUE(why.contains("/dev/ttyZV-missing: no such device")) << why.toStdString();
}
