#include "platform/file_io.h"
#include "platform/paths.h"
#include "request/display.h"
#include "transfer/failed_save.h"
#include "transfer/outcome.h"
#include "transfer/received_file.h"
#include "transfer/transfer_steps.h"
#include "transfer/transfers.h"
#include "zx81/program_file.h"

namespace transfer {

using request::Detail;

namespace {

const QString kZx80Filter = QStringLiteral("ZX80 Programs (*.P80 *.p80 *.O *.o *.80)");

}  // namespace

QString ChooseZX80File(request::Context& context, bool loadMode)
{
    const std::optional<ChosenFile> chosen = ChooseProgramFile(
        context,
        loadMode ? request::FileDialogRequest::Mode::Open : request::FileDialogRequest::Mode::Save,
        loadMode ? QStringLiteral("Send ZX80 Program") : QStringLiteral("Receive ZX80 Program"),
        kZx80Filter, context.state.ZX80Format);
    return chosen ? chosen->baseName : QString();
}

void ReceiveZX80Program(request::Context& context, const QString& name, QByteArray& buffer)
{
    request::TransferState& state = context.state;
    request::Display& display = context.display;

    // A base name with a dot of its own is received under that name, without extension.
    const QString extension =
        name.contains(QLatin1Char('.')) ? QString() : QLatin1Char('.') + state.ZX80Format;
    display.ClearProgramInfo();
    display.setDetail(Detail::Filename, name + extension);
    display.setDetail(Detail::Filepath, state.TransferPath);

    ReceivedFile file;
    // The file is written under the name the user picked, with the extension in upper case.
    const QString spelled = SpelledName(state, state.TransferPath, name);
    if (!file.open(platform::ResolveForWrite(state.TransferPath + spelled + extension))) {
        FailSave(context, buffer, kZx80Layout, CannotWrite(state.TransferPath, file.errorString()));
        return;
    }
    ReceiveImage(context, buffer, file, kZx80Layout);
}

void SendZX80Program(request::Context& context, QString& name)
{
    request::TransferState& state = context.state;
    request::Display& display = context.display;

    const QString fileName = name + QLatin1Char('.') + state.ZX80Format;
    display.ClearProgramInfo();
    display.setDetail(Detail::Filename, fileName);
    display.setDetail(Detail::Filepath, state.TransferPath);

    std::optional<QByteArray> bytes;
    QString error = QStringLiteral("no such file");
    const QString spelled = SpelledName(state, state.TransferPath, name);
    const QString wanted = state.TransferPath + spelled + QLatin1Char('.') + state.ZX80Format;
    const std::optional<QString> path = ExistingFile(wanted);
    if (path) bytes = platform::ReadWholeFile(*path, kLargestImage, &error);
    if (bytes)
        SendImage(context, *path, QByteArray(), zx81::ReadImage(*bytes, {zx81::Machine::Zx80}));
    else
        ReportFailure(context, kInvalidFile, CannotRead(wanted, error));
    name.clear();
}

}  // namespace transfer
