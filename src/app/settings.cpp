#include "app/settings.h"

#include "platform/paths.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <limits>

namespace app {

namespace {

// Up to six lines, each read up to its CR, its LF or its CR LF: a file edited where lines
// end in LF alone reads as the same six lines. A line is only there when some byte of it is.
QList<QByteArray> SettingsLines(const QByteArray& file)
{
    QList<QByteArray> lines;
    qsizetype pos = 0;
    while (lines.size() < kSettingsLines && pos < file.size()) {
        qsizetype end = pos;
        while (end < file.size() && file[end] != '\r' && file[end] != '\n') ++end;
        lines << file.mid(pos, end - pos);
        pos = end + 1;
        if (end < file.size() && file[end] == '\r' && pos < file.size() && file[pos] == '\n') ++pos;
    }
    return lines;
}

}  // namespace

double ReadNumber(const QString& text)
{
    static const QRegularExpression number(
        QStringLiteral(R"(^[ \t]*([+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?))"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch()) return 0;
    bool ok = false;
    const double value = match.captured(1).toDouble(&ok);
    return ok ? value : 0;
}

std::optional<bool> ReadTruthValue(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
    if (trimmed.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok) return std::nullopt;
    return value != 0;
}

SettingsRead ParseSettings(const std::optional<QByteArray>& file, const QString& programDir)
{
    SettingsRead read;
    StoredSettings& settings = read.settings;
    settings.DefaultPath = programDir;
    QString pcPathMode = QStringLiteral("0");
    QString showOptions = QStringLiteral("False");
    QString showPrintout = QStringLiteral("False");

    const QList<QByteArray> lines = file ? SettingsLines(*file) : QList<QByteArray>();
    if (!lines.isEmpty()) {
        const std::optional<QString> dir = platform::DecodeFileName(lines[0]);
        if (!dir) {
            read.notUsed = QStringLiteral("its directory is not valid UTF-8");
            return read;
        }
        settings.DefaultPath = *dir;
    }
    // The other lines are words and numbers the program writes in ASCII.
    QString* targets[] = {nullptr,       &pcPathMode,          &showOptions,
                          &showPrintout, &settings.zx81Format, &settings.zx80Format};
    for (qsizetype i = 1; i < lines.size(); ++i) *targets[i] = QString::fromUtf8(lines[i]);

    if (settings.zx81Format != QLatin1String("P81") && settings.zx81Format != QLatin1String("P"))
        settings.zx81Format = QStringLiteral("P81");
    if (settings.zx80Format != QLatin1String("P80") && settings.zx80Format != QLatin1String("O"))
        settings.zx80Format = QStringLiteral("P80");

    // Rounded half to even; a value that does not fit 16 bits leaves the mode at 0.
    const double mode = std::nearbyint(ReadNumber(pcPathMode));
    if (mode >= std::numeric_limits<qint16>::min() && mode <= std::numeric_limits<qint16>::max())
        settings.PcPathMode = static_cast<qint16>(mode);

    // A truth value that cannot be read shows its window.
    settings.showOptions = ReadTruthValue(showOptions).value_or(true);
    settings.showPrintout = ReadTruthValue(showPrintout).value_or(true);
    return read;
}

QByteArray FormatSettings(const StoredSettings& settings)
{
    const QString crlf = QStringLiteral("\r\n");
    // A number is written with its sign position (a space when not negative) and a space.
    const QString mode = (settings.PcPathMode < 0 ? QString() : QStringLiteral(" ")) +
                         QString::number(settings.PcPathMode) + QLatin1Char(' ');
    const auto truth = [](bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); };
    const QString rest = mode + crlf + truth(settings.showOptions) + crlf +
                         truth(settings.showPrintout) + crlf + settings.zx81Format + crlf +
                         settings.zx80Format + crlf;
    return platform::EncodeFileName(settings.DefaultPath) + crlf.toLatin1() + rest.toUtf8();
}

}  // namespace app
