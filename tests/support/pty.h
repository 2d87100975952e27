#pragma once

#include <QByteArray>
#include <QString>

// A pseudo-terminal pair: the program opens the device end as its serial port, the test
// plays the emulated machine on the other end.
class Pty {
public:
    Pty();
    ~Pty();
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    bool ok() const { return master_ >= 0; }
    const QString& deviceName() const { return deviceName_; }

    bool write(const QByteArray& bytes);
    // Reads what arrives within msecs, up to `count` bytes.
    QByteArray read(qsizetype count, int msecs);
    // Reads what has arrived, without waiting.
    QByteArray readWaiting();
    // Closes the machine's end, as a cable pulled out.
    void closeFarEnd();

private:
    int master_ = -1;
    QString deviceName_;
};
