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

void ReceiveZX81Program(serial::Context& context, QByteArray& buffer)
{
    serial::TransferState& state = context.state;
    serial::Display& display = context.display;

    const std::optional<QByteArray> name = CollectName(context, buffer);
    if (!name) return;

    const ResolvedName resolved =
        ResolveCassetteName(zx81::DecodeZX81Name(*name), Side::Save, context.settings.PcPathMode,
                            context.settings.DefaultPath, state.TransferPath);
    state.TransferPath = resolved.TransferPath;
    display.ShowNameDump(*name);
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
    if (isP81 && !file.write(*name)) {
        file.abandon();
        ReportFailure(context, buffer, kInvalidFilename);
        return;
    }

    ReceiveImage(context, buffer, file, {kZx81ImageStart, kZx81ElineAddress, kZx81DumpEnd});
}

}  // namespace transfer
