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

// The settings a start-up reads from the file's bytes (nothing when there is no file):
// missing lines keep their defaults, the program directory standing for line 1.
StoredSettings ParseSettings(const std::optional<QByteArray>& file, const QString& programDir);

// The file's bytes as the Exit action writes them.
QByteArray FormatSettings(const StoredSettings& settings);

// "True" or "False" in any letter case, or a number (0 is false); nothing otherwise.
std::optional<bool> ReadTruthValue(const QString& text);

// The number at the start of text, blanks skipped; 0 when there is none.
double ReadNumber(const QString& text);

}  // namespace app
