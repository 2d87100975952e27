#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The serial device the user picked in the File menu, remembered in a file of its own,
// "Tolvane-port.ini" beside "Tolvane.ini" (which keeps its six lines as they are). It
// holds a line "Port=" and the device name, in UTF-8, then a line "Chosen=" and a name
// for each device chosen before, the most recent first, so that the menu keeps them.
namespace app {

QString PortChoicePath(const QString& settingsPath);

// The remembered device; nothing when the file is missing or names none.
std::optional<QString> LoadPortChoice(const QString& path);
// The remembered device and those chosen before it, most recent first, each once.
QStringList LoadChosenDevices(const QString& path);
// Why the choice could not be written, when it could not. earlier: the devices chosen
// before, most recent first; the oldest beyond kRememberedDevices are forgotten.
std::optional<QString> SavePortChoice(const QString& path, const QString& device,
                                      const QStringList& earlier = {});
inline constexpr qsizetype kRememberedDevices = 16;

// The device the link uses: the one given with --port, else the remembered one, else
// the build's default.
QString ChooseDevice(const std::optional<QString>& commandLine,
                     const std::optional<QString>& remembered, const QString& builtIn);

}  // namespace app
