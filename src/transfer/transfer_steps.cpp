#include "transfer/transfer_steps.h"

#include "platform/paths.h"
#include "port/run_aside.h"
#include "port/serial_port.h"
#include "request/display.h"
#include "transfer/failed_save.h"
#include "transfer/outcome.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace transfer {

void ReportFailure(request::Context& context, QByteArray& buffer, Direction direction,
                   const QString& reason)
{
    buffer.clear();
    ReportFailure(context, direction, reason);
}

void ReportFailure(request::Context& context, Direction direction, const QString& reason)
{
    const bool saving = direction == Direction::Receiving;
    context.display.setOutcome(saving ? NotSavedOutcome(reason) : NotSentOutcome(reason));
    context.messages.showWithReason(kErrorTitle, saving ? kInvalidFilename : kInvalidFile, reason);
}

void YieldPass(request::Context& context, bool waitingForPeer)
{
    if (waitingForPeer)
        context.yield();
    else
        context.serveEvents();
}

qsizetype NameEnd(const QByteArray& bytes, qsizetype from)
{
    for (qsizetype i = from; i < bytes.size(); ++i)
        if (static_cast<quint8>(bytes[i]) >= 128) return i;
    return -1;
}

CollectedName CollectName(request::Context& context, QByteArray& buffer, qsizetype longest)
{
    // The buffer only grows while the name comes, a byte a pass at the slowest: each pass
    // looks only at what it brought, or a long name would cost its length at every pass.
    qsizetype unflagged = 0;
    for (;;) {
        request::ReadChunk(context, buffer);
        const qsizetype end = NameEnd(buffer, unflagged);
        unflagged = buffer.size();
        std::optional<QByteArray> name;
        if (end >= 0 && (longest < 0 || end <= longest)) {
            name = buffer.left(end + 1);
            buffer.remove(0, end + 1);
            context.state.NameComplete = true;
        } else if (longest >= 0 && buffer.size() > longest) {
            name = buffer.left(longest + 1);
            buffer.remove(0, longest + 1);
        }
        YieldPass(context, !name);
        if (context.state.AbortFlag) {
            if (name) return {*name, true};
            CollectedName part{buffer, true};
            buffer.clear();
            return part;
        }
        if (name) return {*name, false};
    }
}

void ReceiveImage(request::Context& context, QByteArray& buffer, ReceivedFile& file,
                  const ImageLayout& layout)
{
    request::TransferState& state = context.state;
    request::Display& display = context.display;
    for (;;) {
        request::ReadChunk(context, buffer);
        if (!buffer.isEmpty()) {
            const auto b = static_cast<quint8>(buffer.front());
            buffer.remove(0, 1);
            const int address = state.CurrentAddress;
            if (address < layout.dumpEnd) display.AppendDumpLine(address, b);
            bool written = file.hold(static_cast<char>(b));
            bool failed = false;
            if (address == layout.elineAddress) state.EndAddress = b;
            if (address == layout.elineAddress + 1) {
                state.EndAddress += 256 * b;
                display.setDetail(request::Detail::StartAddr, ReceiveForm(layout.start));
                display.setDetail(request::Detail::FileLength, QStringLiteral("-"));
                display.setDetail(request::Detail::ProgramLength,
                                  ReceiveForm(state.EndAddress - layout.start));
                display.setDetail(request::Detail::EndAddr, ReceiveForm(state.EndAddress - 1));
                // An E_LINE that CurrentAddress, already past it, can never reach ends the
                // save here.
                if (state.EndAddress < layout.smallestEline())
                    failed = true;
                else
                    display.setProgressMax(state.EndAddress - layout.start + 1);
            }
            state.CurrentAddress = address + 1;
            display.setProgressValue(state.CurrentAddress - layout.start);
            // The bytes of a pass reach the file system together, at its last byte or the
            // program's: a refusal still shows while the machine sends.
            if (written && (buffer.isEmpty() || state.CurrentAddress == state.EndAddress))
                written = file.flush();
            if (failed || !written) {
                const QString reason =
                    written ? QStringLiteral(
                                  "%1: the program's end, %2, lies inside its system "
                                  "variables")
                                  .arg(RealPath(file.path()))
                                  .arg(state.EndAddress)
                            : CannotWrite(RealPath(file.path()), file.errorString());
                port::RunAside([&] { file.abandon(); });
                FailSave(context, buffer, layout, reason);
                return;
            }
        }
        const bool done = state.CurrentAddress == state.EndAddress;
        YieldPass(context, buffer.isEmpty() && !done);
        if (done) {
            // The machine has sent its program; it waits while the file is put in place,
            // which a slow disk's sync may make long: the windows live meanwhile, and what
            // the link brings stays in the port, as in any other wait of the burst. The save
            // is told, and the next request taken, only once the file is in place.
            context.port.setDtr(false);
            const QString fileName = QFileInfo(file.path()).fileName();
            bool placed = false;
            port::RunAside([&] { placed = file.complete(); });
            if (placed) {
                state.TransferredFile = file.path();
                display.setOutcome(SavedOutcome(fileName, RealFolderOf(file.path()),
                                                state.EndAddress - layout.start, file.size()));
            } else
                ReportFailure(context, buffer, Direction::Receiving,
                              CannotWrite(RealPath(file.path()), file.errorString()));
            buffer.clear();
            return;
        }
        if (state.AbortFlag) {
            port::RunAside([&] { file.abandon(); });
            // The machine sends the rest of its program regardless.
            (void)StopSave(
                context, buffer, layout, true, display.detail(request::Detail::Filename),
                KeptNote(QFileInfo(file.path()).fileName(), file.hadOldFile(), file.size()));
            return;
        }
    }
}

void SendImage(request::Context& context, const QString& file, const QByteArray& name,
               const zx81::ProgramImage& program)
{
    // The four shown values are signed 16-bit numbers: no end address beyond 32767.
    constexpr int kLargestEline = 32768;
    const ImageLayout& layout = program.layout;
    const QByteArray& image = program.image;
    QString refusal = program.failure();
    if (refusal.isEmpty() && image.size() > kLargestImage)
        refusal = QStringLiteral("%1, more than the %2 a load can show")
                      .arg(zx81::BytesText(image.size()))
                      .arg(kLargestImage);
    if (refusal.isEmpty() && *program.eline > kLargestEline)
        refusal = QStringLiteral("E_LINE (%1) lies past %2, the highest a load can show")
                      .arg(*program.eline)
                      .arg(kLargestEline);
    if (!refusal.isEmpty()) {
        ReportFailure(context, Direction::Sending,
                      NoProgramIn(RealPath(file), zx81::MachineName(layout.machine), refusal));
        return;
    }
    const int eline = *program.eline;
    request::TransferState& state = context.state;
    request::Display& display = context.display;
    const QString fileName = display.detail(request::Detail::Filename);
    state.EndAddress = eline;
    display.AppendDumpLines(layout.start, QByteArrayView(image).first(std::min<qsizetype>(
                                              image.size(), layout.dumpBytes())));
    const QByteArray data = name + program.program();
    display.setDetail(request::Detail::FileLength, SendForm(image.size()));
    display.setDetail(request::Detail::ProgramLength, SendForm(eline - layout.start));
    display.setDetail(request::Detail::StartAddr, SendForm(layout.start));
    display.setDetail(request::Detail::EndAddr, SendForm(eline - 1));
    display.setProgressMax(static_cast<int>(data.size()));
    display.setStatus(QString::fromLatin1(request::kStatusSending));

    // The PC reads nothing while it sends.
    context.port.setDtr(false);
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (const std::optional<QString> refusal = context.port.writeByte(data[i])) {
            ReportFailure(context, Direction::Sending,
                          QStringLiteral("the link took %1 of %2 bytes of %3: %4")
                              .arg(Count(i), Count(data.size()), RealPath(file), *refusal));
            return;
        }
        display.setProgressValue(static_cast<int>(i + 1));
        // The port holds the writes back to the line's pace: no sleep is needed here.
        context.serveEvents();
        if (state.AbortFlag && i + 1 < data.size()) {
            display.setOutcome(SendResetOutcome(fileName, i + 1, data.size()));
            return;
        }
    }
    state.TransferredFile = file;
    display.setOutcome(SentOutcome(fileName, RealFolderOf(file), eline - layout.start,
                                   QFileInfo(file).size(), image.size()));
}

QString ReceiveForm(qint64 value)
{
    return QString::number(value);
}

QString SendForm(qint64 value)
{
    return value < 0 ? QString::number(value) : QLatin1Char(' ') + QString::number(value);
}

std::optional<ChosenFile> SplitChosenPath(const QString& path)
{
    // Dialogs may hand back "/" where the host writes another separator.
    const QString native = QDir::toNativeSeparators(path);
    const qsizetype slash = native.lastIndexOf(platform::HostSeparator());
    const qsizetype dot = native.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot < slash) return std::nullopt;
    const QString spelled = native.mid(slash + 1, dot - slash - 1);
    const QString spelledExtension = native.mid(dot + 1);
    return ChosenFile{native.left(slash + 1), spelled.toUpper(), spelledExtension.toUpper(),
                      spelled, spelledExtension};
}

std::optional<ChosenFile> ChooseProgramFile(request::Context& context,
                                            request::FileDialogRequest::Mode mode,
                                            const QString& title, const QString& nameFilter,
                                            QString& format, const QString& note)
{
    request::FileDialogRequest request;
    request.mode = mode;
    request.title = title;
    // A program to send must exist; one to receive is written under any name.
    request.mustExist = mode == request::FileDialogRequest::Mode::Open;
    request.nameFilters = {nameFilter};
    request.defaultSuffix = format;
    request.startDirectory = context.settings.DefaultPath;
    request.note = note;
    const QString path = context.dialogs.run(request);
    if (path.isEmpty()) return std::nullopt;
    std::optional<ChosenFile> chosen = SplitChosenPath(path);
    if (!chosen) return std::nullopt;

    context.state.PickedPath = QDir::toNativeSeparators(path);
    context.state.TransferPath = chosen->directory;
    format = chosen->extension;
    context.settings.setDefaultPath(chosen->directory);
    context.options.setDirectory(chosen->directory);
    return chosen;
}

QString SpelledName(const request::TransferState& state, const QString& directory,
                    const QString& baseName)
{
    const std::optional<ChosenFile> picked = SplitChosenPath(state.PickedPath);
    if (picked && picked->directory == directory && picked->baseName == baseName)
        return picked->spelledBaseName;
    return baseName;
}

QString RealFolder(const QString& dir)
{
    QString folder = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
    if (const std::optional<QString> found = platform::FindExisting(folder)) folder = *found;
    folder = QDir::toNativeSeparators(folder);
    if (!folder.endsWith(platform::HostSeparator())) folder += platform::HostSeparator();
    return folder;
}

QString RealFolderOf(const QString& path)
{
    return RealFolder(QFileInfo(path).path());
}

QString RealPath(const QString& path)
{
    return RealFolderOf(path) + QFileInfo(path).fileName();
}

QString SpelledFileName(const request::TransferState& state, const QString& directory,
                        const QString& baseName, const QString& extension)
{
    const std::optional<ChosenFile> picked = SplitChosenPath(state.PickedPath);
    if (picked && picked->directory == directory && picked->baseName == baseName)
        return picked->spelledBaseName + u'.' + picked->spelledExtension;
    return baseName + extension;
}

std::optional<QString> ExistingFile(const QString& path)
{
    return platform::FindExistingFile(path);
}

}  // namespace transfer
