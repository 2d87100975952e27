#include "app/window_places.h"

#include <QDir>
#include <QFileInfo>
#include <QList>

namespace app {

namespace {

const QString kZoom = QStringLiteral("PrintoutZoom");
const QString kRecent = QStringLiteral("Recent");

std::optional<QRect> ParseFrame(const QString& value)
{
    const QStringList parts = value.split(u',');
    if (parts.size() != 4) return std::nullopt;
    int numbers[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = parts[i].trimmed().toInt(&ok);
        if (!ok) return std::nullopt;
    }
    if (numbers[2] <= 0 || numbers[3] <= 0) return std::nullopt;
    return QRect(numbers[0], numbers[1], numbers[2], numbers[3]);
}

}  // namespace

QString WindowPlacesPath(const QString& settingsPath)
{
    return QFileInfo(settingsPath).dir().filePath(QStringLiteral("Tolvane-windows.ini"));
}

WindowPlaces ParseWindowPlaces(const QByteArray& text)
{
    WindowPlaces places;
    for (QString line : QString::fromUtf8(text).split(u'\n')) {
        if (line.endsWith(u'\r')) line.chop(1);
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0) continue;
        const QString name = line.left(equals);
        const QString value = line.mid(equals + 1);
        if (name == kRecent) {
            if (!value.isEmpty()) places.recentFiles << value;
        } else if (name == kZoom) {
            bool ok = false;
            const int zoom = value.toInt(&ok);
            if (ok && zoom >= 0 && zoom <= 3) places.printoutZoom = zoom;
        } else if (const std::optional<QRect> frame = ParseFrame(value)) {
            places.frames[name] = *frame;
        }
    }
    return places;
}

QByteArray FormatWindowPlaces(const WindowPlaces& places)
{
    QString text;
    for (const auto& [name, frame] : places.frames)
        text += QStringLiteral("%1=%2,%3,%4,%5\n")
                    .arg(name)
                    .arg(frame.x())
                    .arg(frame.y())
                    .arg(frame.width())
                    .arg(frame.height());
    if (places.printoutZoom) text += QStringLiteral("%1=%2\n").arg(kZoom).arg(*places.printoutZoom);
    // A name with a line break in it could not be read back as one line.
    for (const QString& file : places.recentFiles)
        if (!file.contains(u'\n') && !file.contains(u'\r'))
            text += QStringLiteral("%1=%2\n").arg(kRecent, file);
    return text.toUtf8();
}

}  // namespace app
