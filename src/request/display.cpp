#include "request/display.h"

#include <algorithm>
#include <charconv>

namespace request {

namespace {

// A dump line grows the program info text by a few characters for every byte on the link:
// it is written into a buffer of its own and appended as it stands, with no text made on
// the way for each of its parts.
constexpr char kHexDigits[] = "0123456789ABCDEF";

char* PutHex2(char* out, quint8 value)
{
    *out++ = kHexDigits[value >> 4];
    *out++ = kHexDigits[value & 0x0F];
    return out;
}

// Room for the widest address ("-2147483648"), "=", two digits and CR LF.
using DumpLine = std::array<char, 16>;

// Writes the dump line of value at address from out, which has room for a DumpLine, and
// returns where it ends.
char* PutDumpLine(char* out, int address, quint8 value)
{
    out = std::to_chars(out, out + std::tuple_size_v<DumpLine>, address).ptr;
    *out++ = '=';
    out = PutHex2(out, value);
    *out++ = '\r';
    *out++ = '\n';
    return out;
}

QLatin1StringView FormatDumpLine(DumpLine& line, int address, quint8 value)
{
    return {line.data(), PutDumpLine(line.data(), address, value) - line.data()};
}

}  // namespace

QString NameDumpText(const QByteArray& name)
{
    const QLatin1StringView start("Filename: ");
    QString text;
    text.reserve(start.size() + 3 * name.size() + 2);
    text += start;
    for (char byte : name) {
        char digits[3];
        PutHex2(digits, static_cast<quint8>(byte));
        digits[2] = ' ';
        text += QLatin1StringView(digits, 3);
    }
    text += QLatin1StringView("\r\n");
    return text;
}

QString DumpLineText(int address, quint8 value)
{
    DumpLine line;
    return FormatDumpLine(line, address, value);
}

void Display::ResetDetails()
{
    if (detailsReset_) return;  // nothing was set since they were reset
    for (Detail which : {Detail::Filename, Detail::FileLength, Detail::ProgramLength,
                         Detail::StartAddr, Detail::EndAddr})
        setDetail(which, QString());
    ClearProgramInfo();
    setProgressMin(0);
    setProgressMax(13);
    setProgressValue(0);
    detailsReset_ = true;
}

void Display::ShowNameDump(const QByteArray& name)
{
    programInfo_ = NameDumpText(name);
    detailsReset_ = false;
    notify(Field::ProgramInfoReplaced);
}

void Display::AppendDumpLine(int address, quint8 value)
{
    DumpLine buffer;
    const QLatin1StringView line = FormatDumpLine(buffer, address, value);
    programInfo_ += line;
    detailsReset_ = false;
    // Only a window that mirrors the text needs the line as a text of its own.
    if (changed_) notify(Field::ProgramInfoAppended, Detail::Filename, line);
}

void Display::AppendDumpLines(int address, QByteArrayView bytes)
{
    if (bytes.isEmpty()) return;
    // Written in place, each line where the last one ended.
    QByteArray lines(bytes.size() * static_cast<qsizetype>(std::tuple_size_v<DumpLine>),
                     Qt::Uninitialized);
    char* out = lines.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out = PutDumpLine(out, address + static_cast<int>(i), static_cast<quint8>(bytes[i]));
    const QLatin1StringView text(lines.constData(), out - lines.constData());
    programInfo_ += text;
    detailsReset_ = false;
    if (changed_) notify(Field::ProgramInfoAppended, Detail::Filename, text);
}

void Display::ClearProgramInfo()
{
    if (programInfo_.isEmpty()) return;
    programInfo_.clear();
    detailsReset_ = false;
    notify(Field::ProgramInfoReplaced);
}

void Display::setDetail(Detail which, const QString& text)
{
    QString& detail = details_[static_cast<int>(which)];
    if (detail == text) return;
    detail = text;
    detailsReset_ = false;
    notify(Field::Detail, which);
}

void Display::setStatus(const QString& text)
{
    if (status_ == text) return;
    status_ = text;
    notify(Field::Status);
}

void Display::setOutcome(const QString& text)
{
    if (outcome_ == text) return;
    outcome_ = text;
    notify(Field::Outcome);
}

void Display::setProgressMin(int value)
{
    if (progressMin_ == value) return;
    progressMin_ = value;
    detailsReset_ = false;
    notify(Field::Progress);
}

void Display::setProgressMax(int value)
{
    // A range with no room for progress could show no value, and 0 at the end of the
    // request would not fit.
    if (value <= progressMin_ || value == progressMax_) return;
    progressMax_ = value;
    detailsReset_ = false;
    notify(Field::Progress);
}

void Display::setProgressValue(int value)
{
    value = std::clamp(value, progressMin_, progressMax_);
    if (progressValue_ == value) return;
    progressValue_ = value;
    detailsReset_ = false;
    notify(Field::Progress);
}

void Display::notify(Field field, Detail which)
{
    static const QString kNoText;
    if (changed_) changed_(field, which, kNoText);
}

void Display::notify(Field field, Detail which, const QString& text)
{
    if (changed_) changed_(field, which, text);
}

}  // namespace request
