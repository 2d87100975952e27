#include "transfer/transfer_steps.h"

#include "platform/paths.h"
#include "port/serial_port.h"
#include "request/display.h"
#include "transfer/failed_save.h"
#include "transfer/outcome.h"

#include <QDir>
#include <QFileInfo>

namespace transfer {

void ReportFailure(request::Context& context, QByteArray& buffer, const QString& text,
                   const QString& reason)
{
    buffer.clear();
    ReportFailure(context, text, reason);
}

void ReportFailure(request::Context& context, const QString& text, const QString& reason)
{
    context.display.setOutcome(text == kInvalidFilename ? NotSavedOutcome(reason)
                                                        : NotSentOutcome(reason));
    context.messages.showWithReason(kErrorTitle, text, reason);
}

void YieldPass(request::Context& context, bool waitingForPeer)
{
    if (!waitingForPeer) {
        context.serveEvents();
        return;
    }
    context.port.setDtr(true);
    context.yield();
    context.port.setDtr(false);
}

qsizetype NameEnd(const QByteArray& bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (static_cast<quint8>(bytes[i]) >= 128) return i;
    return -1;
}

CollectedName CollectName(request::Context& context, QByteArray& buffer, qsizetype longest)
{
    for (;;) {
        request::ReadChunk(context, buffer);
        const qsizetype end = NameEnd(buffer);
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
    // By the time E_LINE's high byte has come, CurrentAddress is past it: a smaller
    // E_LINE could never be reached.
    const int smallestEline = layout.elineAddress + 2;
    for (;;) {
        request::ReadChunk(context, buffer);
        if (!buffer.isEmpty()) {
            const auto b = static_cast<quint8>(buffer.front());
            buffer.remove(0, 1);
            const int address = state.CurrentAddress;
            if (address < layout.dumpEnd) display.AppendDumpLine(address, b);
            const bool written = file.write(static_cast<char>(b));
            bool failed = !written;
            if (address == layout.elineAddress) state.EndAddress = b;
            if (address == layout.elineAddress + 1) {
                state.EndAddress += 256 * b;
                display.setDetail(request::Detail::StartAddr, ReceiveForm(layout.start));
                display.setDetail(request::Detail::FileLength, QStringLiteral("-"));
                display.setDetail(request::Detail::ProgramLength,
                                  ReceiveForm(state.EndAddress - layout.start));
                display.setDetail(request::Detail::EndAddr, ReceiveForm(state.EndAddress - 1));
                display.setProgressMax(static_cast<float>(state.EndAddress - layout.start + 1));
                failed = failed || state.EndAddress < smallestEline;
            }
            state.CurrentAddress = address + 1;
            // The progress bar refuses a value past its maximum: a failure too.
            failed = !display.setProgressValue(
                         static_cast<float>(state.CurrentAddress - layout.start)) ||
                     failed;
            if (failed) {
                const QString reason =
                    written ? QStringLiteral(
                                  "%1: the program's end, %2, lies inside its system "
                                  "variables")
                                  .arg(RealPath(file.path()))
                                  .arg(state.EndAddress)
                            : CannotWrite(RealPath(file.path()), file.errorString());
                file.abandon();
                FailSave(context, buffer, layout, reason);
                return;
            }
        }
        const bool done = state.CurrentAddress == state.EndAddress;
        YieldPass(context, buffer.isEmpty() && !done);
        const QString fileName = QFileInfo(file.path()).fileName();
        if (done) {
            if (file.complete()) {
                state.TransferredFile = file.path();
                display.setOutcome(SavedOutcome(fileName, RealFolderOf(file.path()),
                                                state.EndAddress - layout.start, file.size()));
            } else
                ReportFailure(context, buffer, kInvalidFilename,
                              CannotWrite(RealPath(file.path()), file.errorString()));
            buffer.clear();
            return;
        }
        if (state.AbortFlag) {
            file.abandon();
            // The machine sends the rest of its program regardless.
            (void)StopSave(context, buffer, layout, true, display.detail(request::Detail::Filename),
                           KeptNote(fileName, file.hadOldFile(), file.size()));
            return;
        }
    }
}

void SendImage(request::Context& context, const QString& file, const QByteArray& name,
               const QByteArray& image, const ImageLayout& layout)
{
    // An end address beyond 32767 cannot be shown either.
    constexpr int kLargestEline = 32768;
    const std::optional<int> eline = zx81::ImageEline(image, layout.elineAddress - layout.start);
    const int dumpBytes = layout.dumpEnd - layout.start;
    if (image.size() < dumpBytes || image.size() > kLargestImage || !eline ||
        *eline < layout.elineAddress + 2 || *eline > kLargestEline ||
        image.size() < *eline - layout.start) {
        ReportFailure(context, kInvalidFile,
                      NoProgramIn(RealPath(file), layout.start == zx81::kZx81ImageStart
                                                      ? QStringLiteral("ZX81")
                                                      : QStringLiteral("ZX80")));
        return;
    }
    request::TransferState& state = context.state;
    request::Display& display = context.display;
    const QString fileName = display.detail(request::Detail::Filename);
    state.EndAddress = *eline;
    for (int i = 0; i < dumpBytes; ++i)
        display.AppendDumpLine(layout.start + i, static_cast<quint8>(image[i]));
    const QByteArray data = name + image.left(*eline - layout.start);
    display.setDetail(request::Detail::FileLength, SendForm(image.size()));
    display.setDetail(request::Detail::ProgramLength, SendForm(*eline - layout.start));
    display.setDetail(request::Detail::StartAddr, SendForm(layout.start));
    display.setDetail(request::Detail::EndAddr, SendForm(*eline - 1));
    display.setProgressMax(static_cast<float>(data.size()));
    display.setStatus(QStringLiteral("Sending..."));

    for (qsizetype i = 0; i < data.size(); ++i) {
        if (!context.port.writeByte(data[i])) {
            ReportFailure(context, kInvalidFile,
                          QStringLiteral("the link took %1 of %2 bytes of %3")
                              .arg(Count(i), Count(data.size()), RealPath(file)));
            return;
        }
        (void)display.setProgressValue(static_cast<float>(i + 1));
        // The port holds the writes back to the line's pace: no sleep is needed here.
        context.serveEvents();
        if (state.AbortFlag && i + 1 < data.size()) {
            display.setOutcome(SendResetOutcome(fileName, i + 1, data.size()));
            return;
        }
    }
    state.TransferredFile = file;
    display.setOutcome(
        SentOutcome(fileName, RealFolderOf(file), *eline - layout.start, QFileInfo(file).size()));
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
                                            const QString& title, const QString& filter,
                                            QString& format)
{
    request::FileDialogRequest request;
    request.mode = mode;
    request.title = title;
    request.filter = filter;
    request.defaultExt = format;
    request.initDir = context.settings.DefaultPath;
    request.flags = mode == request::FileDialogRequest::Mode::Open ? request::kOpenProgramFlags
                                                                   : request::kSaveProgramFlags;
    const QString path = context.dialogs.run(request);
    if (path.isEmpty()) return std::nullopt;
    const std::optional<ChosenFile> chosen = SplitChosenPath(path);
    if (!chosen) return std::nullopt;

    context.state.PickedPath = QDir::toNativeSeparators(path);
    context.state.TransferPath = chosen->directory;
    format = chosen->extension;
    context.settings.DefaultPath = chosen->directory;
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
    const std::optional<QString> found = platform::FindExisting(path);
    if (!found || !QFileInfo(*found).isFile()) return std::nullopt;
    return found;
}

}  // namespace transfer
