#include "platform/file_io.h"
#include "platform/paths.h"
#include "request/display.h"
#include "transfer/cassette_name.h"
#include "transfer/failed_save.h"
#include "transfer/outcome.h"
#include "transfer/received_file.h"
#include "transfer/transfer_steps.h"
#include "transfer/transfers.h"
#include "zx81/charset.h"
#include "zx81/program_file.h"

namespace transfer {

using request::Detail;

namespace {

// The name a save of these cassette name bytes is known by: its base name.
QString SaveName(const request::Context& context, const QByteArray& name)
{
    return ResolveCassetteName(zx81::DecodeZX81Name(name), Side::Save, context.settings.PcPathMode,
                               context.settings.DefaultPath, context.state.TransferPath)
        .baseName;
}

// A save that Reset stopped before its file was made: nothing is touched, and the rest of
// the program is dropped. The line names the save once its name has come.
void StopBeforeTheFile(request::Context& context, QByteArray& buffer, const QByteArray& collected)
{
    const QString save = QStringLiteral("save");
    if (context.state.NameComplete) {
        (void)StopSave(context, buffer, kZx81Layout, true, SaveName(context, collected));
        return;
    }
    const QByteArray name = collected + StopSave(context, buffer, kZx81Layout, false, {});
    context.display.setOutcome(NameEnd(name) >= 0 ? StoppedOutcome(save, SaveName(context, name))
                                                  : StoppedBeforeNameOutcome(save));
}

}  // namespace

void ReceiveZX81Program(request::Context& context, QByteArray& buffer)
{
    request::TransferState& state = context.state;
    request::Display& display = context.display;

    // A name longer than the longest path names no file; waiting for its end would only
    // grow the buffer and the dump.
    const CollectedName name = CollectName(context, buffer, platform::kLongestHostPath);
    if (name.stopped) return StopBeforeTheFile(context, buffer, name.bytes);
    if (!state.NameComplete) {
        display.ShowNameDump(name.bytes);
        FailSave(context, buffer, kZx81Layout,
                 QStringLiteral("a name longer than %1 bytes names no file in %2")
                     .arg(Count(platform::kLongestHostPath), RealFolder(state.TransferPath)),
                 false);
        return;
    }

    const ResolvedName resolved = ResolveCassetteName(
        zx81::DecodeZX81Name(name.bytes), Side::Save, context.settings.PcPathMode,
        context.settings.DefaultPath, state.TransferPath);
    state.TransferPath = resolved.TransferPath;
    display.ShowNameDump(name.bytes);
    display.setDetail(Detail::Filename, resolved.baseName);
    display.setDetail(Detail::Filepath, state.TransferPath);

    // The format is taken once: changing it during the transfer does not touch this file.
    const QString format = context.options.zx81Format();
    const bool isP81 = format.compare(QLatin1String("P81"), Qt::CaseInsensitive) == 0;
    ReceivedFile file;
    if (resolved.outsideDirectory) {
        FailSave(context, buffer, kZx81Layout, NeedsPcFilePath(resolved.baseName));
        return;
    }
    if (!file.open(platform::ResolveForWrite(state.TransferPath + resolved.baseName +
                                             QLatin1Char('.') + format))) {
        FailSave(context, buffer, kZx81Layout,
                 CannotWrite(RealFolder(state.TransferPath), file.errorString()));
        return;
    }
    if (isP81 && !file.write(name.bytes)) {
        const QString reason = CannotWrite(RealPath(file.path()), file.errorString());
        file.abandon();
        FailSave(context, buffer, kZx81Layout, reason);
        return;
    }

    ReceiveImage(context, buffer, file, kZx81Layout);
}

}  // namespace transfer
