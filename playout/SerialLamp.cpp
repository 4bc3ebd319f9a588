/*
 * Ties the serial-port option to a lamp. config_serial opens or closes the SerialLine as the
 * option says, and runs a 100 ms timer only while the port is open. Each poll passes visibility
 * and CTS to the lamp callback. The Qt line opens the port read-only and words open failures for
 * the operator, and serialDevice turns COM names into ttyS paths first.
 */
#include "playout/SerialLamp.h"

#include <QRegularExpression>
#include <QSerialPort>

#include "platform/MessageService.h"

namespace playout
{

namespace
{

class QtSerialLine final : public SerialLine
{
public:
    QString open(const QString &device) override
    {
        port_.setPortName(device);
        port_.setBaudRate(300);
        port_.setDataBits(QSerialPort::Data8);
        port_.setParity(QSerialPort::NoParity);
        port_.setStopBits(QSerialPort::OneStop);
        port_.setFlowControl(QSerialPort::NoFlowControl);
        if (!port_.open(QIODevice::ReadOnly))
            return reason(device);
        // DTR and RTS can only be set on an open port, so they follow the open.
        port_.setDataTerminalReady(true);
        port_.setRequestToSend(false);
        return {};
    }
    void close() override { port_.close(); }
    bool isOpen() const override { return port_.isOpen(); }
    bool cts() const override
    {
        // pinoutSignals needs an open port, so a closed one reads as no CTS.
        return port_.isOpen() && (port_.pinoutSignals() & QSerialPort::ClearToSendSignal);
    }

private:
    // The cause in the terms of this system, so the operator knows what to change.
    QString reason(const QString &device)
    {
        switch (port_.error()) {
        case QSerialPort::PermissionError:
            return QStringLiteral(
                       "%1: permission denied or in use (the user must be in the \"dialout\" group)")
                .arg(device);
        case QSerialPort::DeviceNotFoundError:
            return QStringLiteral("%1: no such device").arg(device);
        default:
            return QStringLiteral("%1: %2").arg(device, port_.errorString());
        }
    }
    // Mutable because pinoutSignals is not const while cts() is.
    mutable QSerialPort port_;
};

} // namespace

std::unique_ptr<SerialLine> makeSerialLine()
{
    return std::make_unique<QtSerialLine>();
}

QString serialDevice(const QString &port)
{
    // Built once; COM0 and names with a leading zero such as COM01 do not match and pass through
    // as device paths, while COM3 gives /dev/ttyS2.
    static const QRegularExpression com(QStringLiteral("^COM([1-9][0-9]*)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = com.match(port.trimmed());
    if (m.hasMatch())
        return QStringLiteral("/dev/ttyS%1").arg(m.captured(1).toInt() - 1);
    return port.trimmed();
}

SerialLamp::SerialLamp(SerialLine &line, platform::MessageService &messages,
                       std::function<void(bool, bool)> lamp, QObject *parent)
    : QObject(parent), line_(line), messages_(messages), lamp_(std::move(lamp))
{
    // CTS has no change notice on Linux: the line is looked at ten times a second.
    ctsTimer_.setInterval(100);
    connect(&ctsTimer_, &QTimer::timeout, this, &SerialLamp::poll);
}

void SerialLamp::config_serial(bool on, const QString &port)
{
    // Set on every application of the option, before any early return.
    primeiro_pulso = true;
    if (on) {
        if (!line_.isOpen()) {
            const QString why = line_.open(serialDevice(port));
            if (!why.isEmpty()) {
                // The lamp keeps its state; the next application of the option tries again.
                messages_.error(QStringLiteral("Serial port is not configured or is in use by other "
                                               "application. In CONFIG uncheck \"trigger by serial port\" "
                                               "or check the serial device: %1.")
                                    .arg(why));
                // Leaves the timer and visibility as they were and skips the poll.
                return;
            }
        }
        visible_ = line_.isOpen();
    } else {
        if (line_.isOpen())
            line_.close();
        visible_ = false;
    }
    if (line_.isOpen())
        ctsTimer_.start();
    else
        ctsTimer_.stop();
    // One look at once, so the lamp shows the new state without waiting for the first tick.
    poll();
}

void SerialLamp::closeSerial()
{
    ctsTimer_.stop();
    if (line_.isOpen())
        line_.close();
}

void SerialLamp::poll()
{
    // Lit only while visible, so a closed port never shows as lit.
    if (lamp_)
        lamp_(visible_, visible_ && line_.cts());
}

} // namespace playout
