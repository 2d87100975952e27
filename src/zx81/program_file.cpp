#include "zx81/program_file.h"

#include <algorithm>

namespace zx81 {

std::optional<ProgramKind> KindOfFile(const QString& fileName)
{
    const QString suffix = fileName.mid(fileName.lastIndexOf(u'.') + 1).toUpper();
    if (!fileName.contains(u'.')) return std::nullopt;
    if (suffix == QLatin1String("P81")) return ProgramKind{Machine::Zx81, true};
    if (suffix == QLatin1String("P") || suffix == QLatin1String("81"))
        return ProgramKind{Machine::Zx81, false};
    if (suffix == QLatin1String("P80") || suffix == QLatin1String("O") ||
        suffix == QLatin1String("80"))
        return ProgramKind{Machine::Zx80, false};
    return std::nullopt;
}

std::optional<int> ImageEline(const QByteArray& image, int offset)
{
    if (offset < 0 || image.size() < offset + 2) return std::nullopt;
    return static_cast<quint8>(image[offset]) + 256 * static_cast<quint8>(image[offset + 1]);
}

QByteArray StoredName(const QByteArray& p81File)
{
    const auto end = std::find_if(p81File.begin(), p81File.end(),
                                  [](char byte) { return static_cast<quint8>(byte) >= 128; });
    if (end == p81File.end()) return {};
    return p81File.left(end - p81File.begin() + 1);
}

ProgramImage ReadImage(const QByteArray& fileBytes, ProgramKind kind)
{
    ProgramImage read;
    read.layout = LayoutOf(kind.machine);
    read.image = fileBytes;
    if (kind.named) {
        const QByteArray name = StoredName(fileBytes);
        if (name.isEmpty()) {
            read.fault = ImageFault::NameNeverEnds;
            read.image.clear();
            return read;
        }
        read.storedName = name;
        read.image = fileBytes.mid(name.size());
    }
    read.eline = ImageEline(read.image, read.layout.elineOffset());
    if (read.image.size() < read.layout.dumpBytes())
        read.fault = ImageFault::TooShort;
    else if (*read.eline < read.layout.smallestEline())
        read.fault = ImageFault::ElineTooSmall;
    else if (read.image.size() < *read.eline - read.layout.start)
        read.fault = ImageFault::EndsBeforeEline;
    return read;
}

QByteArray ProgramImage::program() const
{
    if (!eline) return image;
    return image.left(std::max(0, *eline - layout.start));
}

qsizetype ProgramImage::surplus() const
{
    return image.size() - program().size();
}

QString ProgramImage::failure() const
{
    switch (fault) {
    case ImageFault::None:
        break;
    case ImageFault::NameNeverEnds:
        return QStringLiteral("the cassette name never ends: no byte of 128 or more");
    case ImageFault::TooShort:
        return QStringLiteral("%1 is too short for the %2 system variables (%3)")
            .arg(BytesText(image.size()), MachineName(layout.machine))
            .arg(layout.programStart - layout.start);
    case ImageFault::ElineTooSmall:
        return QStringLiteral("E_LINE (%1) lies before the end of E_LINE itself (%2)")
            .arg(eline.value_or(0))
            .arg(layout.smallestEline());
    case ImageFault::EndsBeforeEline:
        return QStringLiteral("the image ends %1 before E_LINE (%2)")
            .arg(BytesText(qint64{eline.value_or(0)} - layout.start - image.size()))
            .arg(eline.value_or(0));
    }
    return {};
}

QString MachineName(Machine machine)
{
    return machine == Machine::Zx81 ? QStringLiteral("ZX81") : QStringLiteral("ZX80");
}

QString BytesText(qint64 count)
{
    return count == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(count);
}

QByteArray Zx81FileBytes(const QByteArray& cassetteName, const QByteArray& image, bool isP81)
{
    return isP81 ? cassetteName + image : image;
}

}  // namespace zx81
