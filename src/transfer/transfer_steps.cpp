#include "transfer/transfer_steps.h"

#include "link/serial_port.h"
#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>

namespace transfer {

void ReportFailure(serial::Context& context, QByteArray& buffer, const QString& text)
{
    buffer.clear();
    ReportFailure(context, text);
}

void ReportFailure(serial::Context& context, const QString& text)
{
    context.messages.show(kErrorTitle, text);
}

void YieldPass(serial::Context& context, bool waitingForPeer)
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
    return ChosenFile{native.left(slash + 1), native.mid(slash + 1, dot - slash - 1).toUpper(),
                      native.mid(dot + 1).toUpper()};
}

std::optional<QString> ExistingFile(const QString& path)
{
    const std::optional<QString> found = platform::FindExisting(path);
    if (!found || !QFileInfo(*found).isFile()) return std::nullopt;
    return found;
}

}  // namespace transfer
