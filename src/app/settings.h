#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// "Tolvane.ini": six CR LF lines whose meaning is their position.
namespace app {

struct StoredSettings {
    QString DefaultPath;
    qint16 PcPathMode = 0;
    bool showOptions = false;   // the File Options window was visible at exit
    bool showPrintout = false;  // the Printer Output window was visible at exit
    QString zx81Format = QStringLiteral("P81");
    QString zx80Format = QStringLiteral("P80");
};

// The lines the file holds; whatever follows them is not read.
inline constexpr int kSettingsLines = 6;

// What a start-up takes from the file.
struct SettingsRead {
    StoredSettings settings;
    // Why the file was not used, its settings then being the defaults; empty when it was
    // (or there was none). A file that was not used is left as it is.
    QString notUsed;
};

// The settings a start-up reads from the file's bytes (nothing when there is no file):
// missing lines keep their defaults, the program directory standing for line 1. A
// directory that no name of this system's file names can stand for (bytes that are not
// valid in their encoding) leaves the file unused: no other directory is put in its place.
SettingsRead ParseSettings(const std::optional<QByteArray>& file, const QString& programDir);

// The file's bytes as the Exit action writes them; the directory in the file names'
// own encoding, so that it is read back byte for byte.
QByteArray FormatSettings(const StoredSettings& settings);

// "True" or "False" in any letter case, or a number (0 is false); nothing otherwise.
std::optional<bool> ReadTruthValue(const QString& text);

// The number at the start of text, blanks skipped; 0 when there is none.
double ReadNumber(const QString& text);

}  // namespace app
