#include "printer/printing.h"

#include "port/serial_port.h"
#include "printer/bitmap.h"
#include "printer/printout_file.h"

namespace printer {

namespace {

// ESC "1" (7/72-inch line spacing), then ESC "L" 0 1: a bit image of 256 columns.
const QByteArray kLineHeader("\x31\x1B\x4C\x00\x01", 5);

// How long one pass may wait, DTR raised, for the emulated machine's next byte. It
// returns as soon as a byte comes, so it costs the line nothing, and it keeps the wait
// for a line from spinning a core while the link is quiet.
constexpr int kPassWaitMs = 5;

// The idle clock's readings: whole seconds of the context's clock.
qint64 IdleReading(const request::Context& context)
{
    return std::chrono::duration_cast<std::chrono::seconds>(context.clock()).count();
}

// Collects bytes, DTR raised, until buffer holds count of them. False when the link fell
// idle: a whole-second reading more than one second past the last activity; DTR is then
// low, as the PC reads no more.
bool WaitForBytes(request::Context& context, QByteArray& buffer, qsizetype count, qint64& idleClock)
{
    port::SerialPort& port = context.port;
    while (buffer.size() < count) {
        port.setDtr(true);
        if (port.bytesWaiting() == 0) port.waitForInput(kPassWaitMs);
        if (port.bytesWaiting() > 0) idleClock = IdleReading(context);
        buffer += port.readAll();
        if (IdleReading(context) - idleClock > 1) {
            port.setDtr(false);
            return false;
        }
    }
    return true;
}

}  // namespace

void Printing(request::Context& context, QByteArray& buffer)
{
    context.port.setDtr(false);
    qint64 idleClock = IdleReading(context);

    if (!WaitForBytes(context, buffer, kLineHeader.size(), idleClock)) {
        buffer.clear();
        return;
    }
    const bool headerMatches = buffer.startsWith(kLineHeader);
    buffer.remove(0, kLineHeader.size());
    if (!headerMatches) return;

    idleClock = IdleReading(context);
    if (!WaitForBytes(context, buffer, kColumnsPerLine, idleClock)) {
        buffer.clear();  // the partial line is never printed
        return;
    }
    // The machine waits while the line is added; a byte it had started by then (the
    // next line's ESC) is the dispatcher's with the rest.
    context.port.setDtr(false);
    AddToBitmap(context, buffer);
    buffer.remove(0, kColumnsPerLine);
    buffer += context.port.readAll();
}

}  // namespace printer
