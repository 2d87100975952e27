#include "link/display.h"
#include "platform/paths.h"
#include "transfer/cassette_name.h"
#include "transfer/program_file.h"
#include "transfer/received_file.h"
#include "transfer/transfer_steps.h"
#include "transfer/transfers.h"
#include "zx81/charset.h"

namespace transfer {

using serial::Detail;

namespace {

// Addresses below this are the system variables, which are dumped.
constexpr int kZx81DumpEnd = kZx81ProgramStart;
// The emulated ZX81 has sent 13 bytes by the time it has sent E_LINE; a smaller E_LINE
// could never be reached.
constexpr int kZx81SmallestEline = kZx81ElineAddress + 2;

}  // namespace

void ReceiveZX81Program(serial::Context& context, QByteArray& buffer)
{
    serial::TransferState& state = context.state;
    serial::Display& display = context.display;

    QByteArray name;
    for (;;) {
        serial::ReadChunk(context, buffer);
        const qsizetype end = NameEnd(buffer);
        if (end >= 0) {
            name = buffer.left(end + 1);
            buffer.remove(0, end + 1);
            state.NameComplete = true;
        }
        YieldPass(context, end < 0);
        if (state.AbortFlag) {
            buffer.clear();
            return;
        }
        if (end >= 0) break;
    }

    const ResolvedName resolved =
        ResolveCassetteName(zx81::DecodeZX81Name(name), Side::Save, context.settings.PcPathMode,
                            context.settings.DefaultPath, state.TransferPath);
    state.TransferPath = resolved.TransferPath;
    display.ShowNameDump(name);
    display.setDetail(Detail::Filename, resolved.baseName);
    display.setDetail(Detail::Filepath, state.TransferPath);

    // The format is taken once: changing it during the transfer does not touch this file.
    const QString format = context.options.zx81Format();
    const bool isP81 = format.compare(QLatin1String("P81"), Qt::CaseInsensitive) == 0;
    ReceivedFile file;
    if (resolved.outsideDirectory ||
        !file.open(platform::ResolveForWrite(state.TransferPath + resolved.baseName +
                                             QLatin1Char('.') + format))) {
        ReportFailure(context, buffer, kInvalidFilename);
        return;
    }
    if (isP81 && !file.write(name)) {
        file.abandon();
        ReportFailure(context, buffer, kInvalidFilename);
        return;
    }

    for (;;) {
        serial::ReadChunk(context, buffer);
        if (!buffer.isEmpty()) {
            const auto b = static_cast<quint8>(buffer.front());
            buffer.remove(0, 1);
            const int address = state.CurrentAddress;
            if (address < kZx81DumpEnd) display.AppendDumpLine(address, b);
            bool failed = !file.write(static_cast<char>(b));
            if (address == kZx81ElineAddress) state.EndAddress = b;
            if (address == kZx81ElineAddress + 1) {
                state.EndAddress += 256 * b;
                display.setDetail(Detail::StartAddr, ReceiveForm(kZx81ImageStart));
                display.setDetail(Detail::FileLength, QStringLiteral("-"));
                display.setDetail(Detail::ProgramLength,
                                  ReceiveForm(state.EndAddress - kZx81ImageStart));
                display.setDetail(Detail::EndAddr, ReceiveForm(state.EndAddress - 1));
                display.setProgressMax(static_cast<float>(state.EndAddress - kZx81ImageStart + 1));
                failed = failed || state.EndAddress < kZx81SmallestEline;
            }
            state.CurrentAddress = address + 1;
            failed = !display.setProgressValue(
                         static_cast<float>(state.CurrentAddress - kZx81ImageStart)) ||
                     failed;
            if (failed) {
                file.abandon();
                ReportFailure(context, buffer, kInvalidFilename);
                return;
            }
        }
        const bool done = state.CurrentAddress == state.EndAddress;
        YieldPass(context, buffer.isEmpty() && !done);
        if (done) {
            if (!file.complete()) ReportFailure(context, buffer, kInvalidFilename);
            buffer.clear();
            return;
        }
        if (state.AbortFlag) {
            file.abandon();
            buffer.clear();
            return;
        }
    }
}

}  // namespace transfer
