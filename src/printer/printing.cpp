#include "printer/printing.h"

#include "port/serial_port.h"
#include "printer/bitmap.h"
#include "printer/printout_file.h"
#include "request/display.h"

namespace printer {

namespace {

// ESC "1" (7/72-inch line spacing), then ESC "L" 0 1: a bit image of 256 columns.
const QByteArray kLineHeader("\x31\x1B\x4C\x00\x01", 5);
constexpr qsizetype kLineBytes = 5 + kColumnsPerLine;  // after the ESC

// The idle clock's readings: whole seconds of the context's clock.
qint64 IdleReading(const request::Context& context)
{
    return std::chrono::duration_cast<std::chrono::seconds>(context.clock()).count();
}

enum class Wait {
    Complete,
    Silent,   // the link fell idle
    Stopped,  // Reset, or Exit
};

// Collects bytes, DTR raised, until buffer holds count of them, yielding between passes as
// every transfer does: the windows stay alive while the emulated machine prints, and Reset
// is seen. The link has fallen idle at a whole-second reading more than one second past the
// last activity. Reset stops the wait only where stoppable; Exit always does. DTR is low
// when the wait does not complete, as the PC reads no more.
Wait WaitForBytes(request::Context& context, QByteArray& buffer, qsizetype count, qint64& idleClock,
                  bool stoppable)
{
    port::SerialPort& port = context.port;
    while (buffer.size() < count) {
        port.setDtr(true);
        const QByteArray arrived = port.readAll();
        if (!arrived.isEmpty()) {
            idleClock = IdleReading(context);
            buffer += arrived;
            if (buffer.size() >= count) break;
        } else if (IdleReading(context) - idleClock > 1) {
            port.setDtr(false);
            return Wait::Silent;
        }
        context.yield();
        if (context.state.Exiting || (stoppable && context.state.AbortFlag)) {
            port.setDtr(false);
            return Wait::Stopped;
        }
    }
    return Wait::Complete;
}

// Drops the first count bytes of a line that is not printed, from buffer and the link: the
// emulated machine sends the whole line regardless, and none of it may be read as commands.
// When the link falls idle first, what came is dropped. What follows the line stays in
// buffer for the dispatcher.
void DropLine(request::Context& context, QByteArray& buffer, qsizetype count, qint64 idleClock)
{
    if (WaitForBytes(context, buffer, count, idleClock, false) != Wait::Complete) {
        buffer.clear();
        return;
    }
    // As after a line that is printed: the machine waits, and a byte it had started is
    // the dispatcher's with the rest.
    context.port.setDtr(false);
    buffer.remove(0, count);
    buffer += context.port.readAll();
}

QString HeaderText(const QByteArray& header)
{
    QStringList bytes{QStringLiteral("27")};  // the ESC the dispatcher took
    for (char b : header) bytes << QString::number(static_cast<quint8>(b));
    return bytes.join(u' ');
}

}  // namespace

QString DroppedLineOutcome(const QByteArray& header)
{
    return QStringLiteral("A printer line was dropped: its header came as %1, not %2")
        .arg(HeaderText(header), HeaderText(kLineHeader));
}

void Printing(request::Context& context, QByteArray& buffer)
{
    context.port.setDtr(false);
    qint64 idleClock = IdleReading(context);
    const auto stop = [&](qsizetype rest) {
        context.display.setOutcome(kStoppedLineOutcome);
        if (!context.state.Exiting) DropLine(context, buffer, rest, idleClock);
    };

    switch (WaitForBytes(context, buffer, kLineHeader.size(), idleClock, true)) {
    case Wait::Silent:
        buffer.clear();
        return;
    case Wait::Stopped:
        return stop(kLineBytes);
    case Wait::Complete:
        break;
    }
    if (!buffer.startsWith(kLineHeader)) {
        // A header that came garbled: its columns are dots, never commands.
        context.display.setOutcome(DroppedLineOutcome(buffer.left(kLineHeader.size())));
        DropLine(context, buffer, kLineBytes, idleClock);
        return;
    }
    buffer.remove(0, kLineHeader.size());

    idleClock = IdleReading(context);
    switch (WaitForBytes(context, buffer, kColumnsPerLine, idleClock, true)) {
    case Wait::Silent:
        buffer.clear();  // the partial line is never printed
        return;
    case Wait::Stopped:
        return stop(kColumnsPerLine);
    case Wait::Complete:
        break;
    }
    // The machine waits while the line is added; a byte it had started by then (the
    // next line's ESC) is the dispatcher's with the rest.
    context.port.setDtr(false);
    AddToBitmap(context, buffer, Placing::Aside);
    buffer.remove(0, kColumnsPerLine);
    buffer += context.port.readAll();
}

}  // namespace printer
