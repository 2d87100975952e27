#include "printer/printout_image.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cstring>

namespace printer {

namespace {

quint32 Read32(const QByteArray& bytes, qsizetype at)
{
    const auto b = [&](qsizetype i) -> quint32 {
        return static_cast<unsigned char>(bytes[at + i]);
    };
    return b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
}

quint16 Read16(const QByteArray& bytes, qsizetype at)
{
    return static_cast<quint16>(static_cast<unsigned char>(bytes[at]) |
                                static_cast<unsigned char>(bytes[at + 1]) << 8);
}

constexpr qsizetype kFileHeaderBytes = 14;
constexpr qsizetype kInfoHeaderBytes = 40;

}  // namespace

std::optional<PrintoutImage> PrintoutImage::Decode(const QByteArray& file, QString* error)
{
    return Read(file, nullptr, error);
}

std::optional<PrintoutImage> PrintoutImage::Over(const QByteArray& kept, QString* error)
{
    return Read(kept, &kept, error);
}

std::optional<PrintoutImage> PrintoutImage::Read(const QByteArray& file, const QByteArray* kept,
                                                 QString* error)
{
    PrintoutImage image;
    if (file.size() >= kFileHeaderBytes + kInfoHeaderBytes && file.startsWith("BM")) {
        const qsizetype infoSize = Read32(file, 14);
        const auto width = static_cast<qint32>(Read32(file, 18));
        const auto height = static_cast<qint32>(Read32(file, 22));
        const bool oneBitRows = infoSize >= kInfoHeaderBytes && Read16(file, 26) == 1 &&
                                Read16(file, 28) == 1 && Read32(file, 30) == 0;
        if (oneBitRows && width > 0 && height != 0 && height != INT32_MIN) {
            const qint64 rows = height > 0 ? height : -qint64{height};
            const qint64 stride = (qint64{width} + 31) / 32 * 4;
            const qint64 rowsOffset = Read32(file, 10);
            const qint64 paletteOffset = kFileHeaderBytes + infoSize;
            if (rowsOffset + stride * rows <= file.size() && paletteOffset + 8 <= file.size()) {
                if (kept)
                    image.kept_ = kept;
                else
                    image.file_ = file;
                image.rowsOffset_ = rowsOffset;
                image.stride_ = stride;
                image.bottomUp_ = height > 0;
                for (int entry = 0; entry < 2; ++entry) {
                    const qsizetype at = paletteOffset + qsizetype{4} * entry;
                    image.palette_.append(qRgb(static_cast<unsigned char>(file[at + 2]),
                                               static_cast<unsigned char>(file[at + 1]),
                                               static_cast<unsigned char>(file[at])));
                }
                image.width_ = width;
                image.height_ = rows;
                return image;
            }
        }
    }

    // Some other picture put in the printout's place: shown as it is, if it is one.
    QByteArray copy = file;
    QBuffer buffer(&copy);
    QImageReader reader(&buffer);
    image.decoded_ = reader.read();
    if (image.decoded_.isNull()) {
        if (error) *error = QStringLiteral("Invalid picture");
        return std::nullopt;
    }
    image.width_ = image.decoded_.width();
    image.height_ = image.decoded_.height();
    return image;
}

QImage PrintoutImage::rows(qint64 first, int count) const
{
    const qint64 begin = std::clamp<qint64>(first, 0, height_);
    const qint64 end = std::clamp<qint64>(first + count, begin, height_);
    if (end == begin) return {};
    if (!decoded_.isNull())
        return decoded_.copy(0, static_cast<int>(begin), width_, static_cast<int>(end - begin));

    QImage out(width_, static_cast<int>(end - begin), QImage::Format_Mono);
    if (out.isNull()) return {};  // wider than any picture the toolkit can hold
    out.setColorTable(palette_);
    const QByteArray& file = kept_ ? *kept_ : file_;
    const qsizetype bytes = std::min<qsizetype>(stride_, out.bytesPerLine());
    for (qint64 y = begin; y < end; ++y) {
        const qint64 stored = bottomUp_ ? height_ - 1 - y : y;
        const qint64 at = rowsOffset_ + stored * stride_;
        uchar* row = out.scanLine(static_cast<int>(y - begin));
        if (at + bytes <= file.size())
            std::memcpy(row, file.constData() + at, static_cast<size_t>(bytes));
        else
            std::memset(row, 0, static_cast<size_t>(out.bytesPerLine()));
    }
    return out;
}

}  // namespace printer
