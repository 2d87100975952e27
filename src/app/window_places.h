#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

// What the side windows remember between runs, in a file of its own, "Tolvane-windows.ini"
// beside "Tolvane.ini" (which keeps its six lines as they are): where each window stood,
// the Printer Output window's zoom and the Program Listing window's recent files. UTF-8,
// one "Name=value" a line:
//   Options=100,200,320,339      a window's frame: left, top, width, height
//   PrintoutZoom=2               1, 2 or 3 dots to a pixel, or 0 for the width of the window
//   Recent=/home/ann/zx/PONG.P81 one line per file, the newest first
// Lines it does not know are passed over.
namespace app {

struct WindowPlaces {
    std::map<QString, QRect> frames;  // by window: "Options", "Printout", "Listing"
    std::optional<int> printoutZoom;
    QStringList recentFiles;
};

QString WindowPlacesPath(const QString& settingsPath);

WindowPlaces ParseWindowPlaces(const QByteArray& text);
QByteArray FormatWindowPlaces(const WindowPlaces& places);

}  // namespace app
