#pragma once
// The serial-port option: the port opens while the option is on and a lamp follows its CTS line.
// Nothing else happens on a CTS change. The line sits behind SerialLine so tests use a fake one.
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

namespace platform
{
class MessageService;
}

namespace playout
{

class SerialLine
{
public:
    virtual ~SerialLine() = default;
    // Opens the device at 300 baud, 8 data bits, no parity, one stop bit, no flow control, DTR on,
    // RTS off. Returns an empty text, or why the port could not be opened.
    virtual QString open(const QString &device) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual bool cts() const = 0;
};

// The line through QSerialPort.
std::unique_ptr<SerialLine> makeSerialLine();

// "COM1" is /dev/ttyS0, "COMn" /dev/ttyS(n-1); any other name is taken as the device path.
QString serialDevice(const QString &port);

class SerialLamp : public QObject
{
    Q_OBJECT
public:
    // lamp(visible, lit): ComLed1.
    SerialLamp(SerialLine &line, platform::MessageService &messages,
               std::function<void(bool visible, bool lit)> lamp, QObject *parent = nullptr);

    // Applies the option: opens a closed port when on, closes an open one when off.
    void config_serial(bool on, const QString &port);
    // Window end: the port closes.
    void closeSerial();
    // One look at the line (the timer's tick while the port is open).
    void poll();

    bool primeiro_pulso = false;

private:
    SerialLine &line_;
    platform::MessageService &messages_;
    std::function<void(bool, bool)> lamp_;
    QTimer ctsTimer_;
    bool visible_ = false;
};

} // namespace playout
