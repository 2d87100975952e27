#include "app/port_choice.h"

#include "platform/file_io.h"

#include <QDir>
#include <QFileInfo>

namespace app {

namespace {
constexpr QByteArrayView kKey = "Port=";
constexpr QByteArrayView kEarlierKey = "Chosen=";

// The names after key on the file's lines, in order.
QStringList Values(const QString& path, QByteArrayView key)
{
    QStringList values;
    const std::optional<QByteArray> bytes =
        platform::ReadWholeFile(path, platform::kLongestSettingsFile);
    if (!bytes) return values;
    for (QByteArray line : bytes->split('\n')) {
        line = line.trimmed();
        if (line.startsWith(key) && line.size() > key.size())
            values << QString::fromUtf8(line.mid(key.size()));
    }
    return values;
}
}  // namespace

QString PortChoicePath(const QString& settingsPath)
{
    return QFileInfo(settingsPath).dir().filePath(QStringLiteral("Tolvane-port.ini"));
}

std::optional<QString> LoadPortChoice(const QString& path)
{
    const QStringList devices = Values(path, kKey);
    if (devices.isEmpty()) return std::nullopt;
    return devices.first();
}

QStringList LoadChosenDevices(const QString& path)
{
    QStringList devices = Values(path, kKey).mid(0, 1) + Values(path, kEarlierKey);
    devices.removeDuplicates();
    return devices;
}

std::optional<QString> SavePortChoice(const QString& path, const QString& device,
                                      const QStringList& earlier)
{
    QByteArray bytes = kKey.toByteArray() + device.toUtf8() + "\r\n";
    qsizetype kept = 1;
    QStringList written{device};
    for (const QString& other : earlier) {
        if (kept == kRememberedDevices) break;
        if (other.isEmpty() || written.contains(other)) continue;
        bytes += kEarlierKey.toByteArray() + other.toUtf8() + "\r\n";
        written << other;
        ++kept;
    }
    return platform::WriteFileSafely(platform::ThroughLinks(path), bytes);
}

QString ChooseDevice(const std::optional<QString>& commandLine,
                     const std::optional<QString>& remembered, const QString& builtIn)
{
    if (commandLine && !commandLine->isEmpty()) return *commandLine;
    if (remembered && !remembered->isEmpty()) return *remembered;
    return builtIn;
}

}  // namespace app
