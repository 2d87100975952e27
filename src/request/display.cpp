#include "request/display.h"

#include <algorithm>

namespace request {

namespace {

QString Hex2(quint8 value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

}  // namespace

QString NameDumpText(const QByteArray& name)
{
    QString text = QStringLiteral("Filename: ");
    for (char byte : name) text += Hex2(static_cast<quint8>(byte)) + QLatin1Char(' ');
    return text + QStringLiteral("\r\n");
}

QString DumpLineText(int address, quint8 value)
{
    return QString::number(address) + QLatin1Char('=') + Hex2(value) + QStringLiteral("\r\n");
}

void Display::ResetDetails()
{
    for (Detail which : {Detail::Filename, Detail::FileLength, Detail::ProgramLength,
                         Detail::StartAddr, Detail::EndAddr})
        setDetail(which, QString());
    ClearProgramInfo();
    setProgressMin(0);
    setProgressMax(13);
    setProgressValue(0);
}

void Display::ShowNameDump(const QByteArray& name)
{
    programInfo_ = NameDumpText(name);
    notify(Field::ProgramInfoReplaced);
}

void Display::AppendDumpLine(int address, quint8 value)
{
    const QString line = DumpLineText(address, value);
    programInfo_ += line;
    notify(Field::ProgramInfoAppended, Detail::Filename, line);
}

void Display::ClearProgramInfo()
{
    programInfo_.clear();
    notify(Field::ProgramInfoReplaced);
}

void Display::setDetail(Detail which, const QString& text)
{
    details_[static_cast<int>(which)] = text;
    notify(Field::Detail, which);
}

void Display::setStatus(const QString& text)
{
    status_ = text;
    notify(Field::Status);
}

void Display::setOutcome(const QString& text)
{
    outcome_ = text;
    notify(Field::Outcome);
}

void Display::setProgressMin(int value)
{
    progressMin_ = value;
    notify(Field::Progress);
}

void Display::setProgressMax(int value)
{
    // A range with no room for progress could show no value, and 0 at the end of the
    // request would not fit.
    if (value <= progressMin_) return;
    progressMax_ = value;
    notify(Field::Progress);
}

void Display::setProgressValue(int value)
{
    progressValue_ = std::clamp(value, progressMin_, progressMax_);
    notify(Field::Progress);
}

void Display::notify(Field field, Detail which, const QString& text)
{
    if (changed_) changed_(field, which, text);
}

}  // namespace request
