#include "support/printout_fixture.h"

#include "printer/bitmap.h"

#include <QDir>
#include <QFile>

PrintoutRig::PrintoutRig(SimulatedPeer::Pacing pacing) : Rig(pacing)
{
    settings.DefaultPath = dir.path() + QDir::separator();
}

QString PrintoutRig::printoutPath() const
{
    return dir.filePath(QStringLiteral("PrintOut.bmp"));
}

bool PrintoutRig::printoutExists() const
{
    return QFile::exists(printoutPath());
}

QByteArray PrintoutRig::printoutBytes() const
{
    QFile file(printoutPath());
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

void PrintoutRig::writePrintout(const QByteArray& bytes) const
{
    QFile file(printoutPath());
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) abort();
}

QImage PrintoutRig::printoutImage() const
{
    return QImage(printoutPath(), "BMP");
}

QByteArray Line(std::initializer_list<std::pair<int, int>> columns)
{
    QByteArray line(printer::kColumnsPerLine, '\0');
    for (auto [column, byte] : columns) line[column] = static_cast<char>(byte);
    return line;
}

QByteArray WireLine(const QByteArray& line)
{
    return QByteArray("\x31\x1B\x4C\x00\x01", 5) + line;
}

QByteArray BlankPrintout(qint64 lines)
{
    return *printer::PrintoutHeader(lines * 8) + QByteArray(lines * printer::kBandBytes, '\0');
}

bool IsDot(const QImage& image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 64;
}
