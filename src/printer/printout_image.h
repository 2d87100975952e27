#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVector>

#include <optional>

namespace printer {

// The printout as the Printer Output window shows it, read from the bitmap file's bytes.
// A printout of 1-bit uncompressed rows (what printing writes) stays as the file's bytes
// and is turned into pixels only a few rows at a time, so a printout of any length costs
// no more than its file; any other picture in its place is decoded whole.
class PrintoutImage {
public:
    // The picture in file, or nothing with the reason in error.
    static std::optional<PrintoutImage> Decode(const QByteArray& file, QString* error = nullptr);
    // The same over bytes kept elsewhere, which must outlive the image: 1-bit rows are
    // read from there as they are drawn, never copied, so that the owner may add to them
    // in place. Rows past the end of what the owner holds by then are left blank.
    static std::optional<PrintoutImage> Over(const QByteArray& kept, QString* error = nullptr);

    int width() const { return width_; }
    qint64 height() const { return height_; }

    // count rows from row first (0 is the top row), clipped to the picture.
    QImage rows(qint64 first, int count) const;

private:
    static std::optional<PrintoutImage> Read(const QByteArray& file, const QByteArray* kept,
                                             QString* error);

    QByteArray file_;
    const QByteArray* kept_ = nullptr;  // the bytes, when they are kept elsewhere
    qsizetype rowsOffset_ = 0;
    qsizetype stride_ = 0;
    bool bottomUp_ = true;
    QVector<QRgb> palette_;
    QImage decoded_;  // a picture that is not 1-bit rows
    int width_ = 0;
    qint64 height_ = 0;
};

}  // namespace printer
