#include "platform/file_io.h"
#include "platform/paths.h"
#include "request/display.h"
#include "transfer/cassette_name.h"
#include "transfer/failed_save.h"
#include "transfer/outcome.h"
#include "transfer/transfer_steps.h"
#include "transfer/transfers.h"
#include "zx81/charset.h"
#include "zx81/directory_program.h"
#include "zx81/program_file.h"

#include <QFile>

namespace transfer {

using request::Detail;

namespace {

// The name a load of these cassette name bytes is known by.
QString LoadName(const QByteArray& name, const QString& pcBaseName)
{
    return pcBaseName.isEmpty() ? zx81::DecodeZX81Name(name) : pcBaseName;
}

bool IsP81(const QString& extension)
{
    return extension.compare(QLatin1String(".P81"), Qt::CaseInsensitive) == 0;
}

// The file to send for base name and extension in TransferPath: that file, else the
// first entry of the default format list that exists there. tried gets the extensions
// looked for, in order.
std::optional<QString> FindByName(request::Context& context, const QString& baseName,
                                  QString& extension, QStringList& tried)
{
    const QString& directory = context.state.TransferPath;
    const QString stem = directory + SpelledName(context.state, directory, baseName);
    tried = {extension};
    for (const QString& format : context.options.zx81FormatItems()) {
        const QString other = QLatin1Char('.') + format;
        if (!tried.contains(other, Qt::CaseInsensitive)) tried << other;
    }
    QStringList paths;
    for (const QString& candidate : tried) paths << stem + candidate;
    const auto found = platform::FindFirstExistingFile(paths);
    if (!found) return std::nullopt;
    extension = tried[found->first];
    return found->second;
}

// The "Send ZX81 Program" dialog, saying in a note why it asks when there is a reason.
std::optional<request::Zx81Choice> ChooseFile(request::Context& context, const QString& note)
{
    // Reset came first: the load asks nothing of the user.
    if (context.state.AbortFlag) {
        context.display.setOutcome(StoppedBeforeChoiceOutcome(QStringLiteral("load")));
        return std::nullopt;
    }
    const std::optional<ChosenFile> chosen = ChooseProgramFile(
        context, request::FileDialogRequest::Mode::Open, QStringLiteral("Send ZX81 Program"),
        QStringLiteral("ZX81 Programs (*.P81 *.p81 *.P *.p *.81)"), context.state.ZX81Format, note);
    if (!chosen) return std::nullopt;
    return request::Zx81Choice{zx81::EncodeZX81Name(chosen->baseName), chosen->baseName};
}

}  // namespace

std::optional<request::Zx81Choice> ChooseZX81File(request::Context& context)
{
    return ChooseFile(context, {});
}

void SendZX81Program(request::Context& context, QByteArray& buffer, const QString& pcBaseName,
                     QString& defaultExtension)
{
    request::TransferState& state = context.state;
    request::Display& display = context.display;

    // The name the emulated ZX81 asked for; what follows its flagged byte is dropped.
    const CollectedName collected = CollectName(context, buffer);
    if (collected.stopped) {
        const QString load = QStringLiteral("load");
        QByteArray asked = collected.bytes;
        if (!state.NameComplete) {
            // The machine sends the rest of the name regardless.
            display.setOutcome(StoppedOutcome(load, {}));
            asked += DropRest(context, buffer, nullptr, false);
        }
        display.setOutcome(NameEnd(asked) >= 0 ? StoppedOutcome(load, LoadName(asked, pcBaseName))
                                               : StoppedBeforeNameOutcome(load));
        buffer.clear();
        return;
    }
    const QByteArray name = collected.bytes;
    buffer = name;

    const QString text = LoadName(name, pcBaseName);
    const ResolvedName resolved =
        ResolveCassetteName(text, Side::Load, context.settings.PcPathMode,
                            context.settings.DefaultPath, state.TransferPath);
    state.TransferPath = resolved.TransferPath;
    QString baseName = resolved.baseName;
    if (resolved.listing) {
        BuildDirectoryListing(context, state.TransferPath);
        baseName = zx81::kDirectoryProgramName;
    }
    display.ShowNameDump(name);
    QString extension = resolved.extension;
    if (extension.isEmpty())
        extension = QLatin1Char('.') +
                    (pcBaseName.isEmpty() ? context.options.zx81Format() : defaultExtension);
    display.setDetail(Detail::Filename, baseName + extension);
    display.setDetail(Detail::Filepath, state.TransferPath);

    // A name that reaches outside the transfer directory names no file by itself.
    std::optional<QString> path;
    QStringList tried;
    if (!resolved.outsideDirectory) path = FindByName(context, baseName, extension, tried);
    if (!path) {
        // The dialog and the last-transfer line say which name was not found, and where.
        const QString missing =
            resolved.outsideDirectory
                ? NoFolderForLoad(text)
                : NoFileForLoad(text, baseName, tried, RealFolder(state.TransferPath));
        display.setOutcome(missing);
        const std::optional<request::Zx81Choice> choice = ChooseFile(context, missing);
        if (!choice) {
            if (!state.AbortFlag)
                display.setOutcome(
                    NotSentOutcome(missing + QStringLiteral("; no file was chosen")));
            buffer.clear();
            return;
        }
        baseName = choice->baseName;
        extension = QLatin1Char('.') + state.ZX81Format;
        path = ExistingFile(state.TransferPath + SpelledName(state, state.TransferPath, baseName) +
                            extension);
    }
    display.setDetail(Detail::Filename, baseName + extension);
    display.setDetail(Detail::Filepath, state.TransferPath);

    std::optional<QByteArray> bytes;
    QString error = QStringLiteral("no such file");
    // Nothing longer can be sent: the image, after a stored name that a save could take.
    if (path)
        bytes = platform::ReadWholeFile(
            *path, kLargestImage + (IsP81(extension) ? platform::kLongestHostPath : 0), &error);
    if (!bytes) {
        ReportFailure(
            context, buffer, Direction::Sending,
            CannotRead(RealPath(path.value_or(state.TransferPath + baseName + extension)), error));
        return;
    }
    SendImage(context, *path, name,
              zx81::ReadImage(*bytes, {zx81::Machine::Zx81, IsP81(extension)}));
    // The generated listing is only there to be sent: however the send ended, it goes.
    if (baseName == zx81::kDirectoryProgramName) {
        if (auto listing =
                ExistingFile(state.TransferPath + zx81::kDirectoryProgramName + extension))
            QFile::remove(*listing);
    }
    buffer.clear();
}

}  // namespace transfer
