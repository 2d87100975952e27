#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The generated ZX81 program "Directory_Listing" that lists a directory's program files.
namespace zx81 {

// The machine code embedded when "Tolvane.bin" is absent: RET.
inline constexpr char kListingDefaultCode = static_cast<char>(201);

// Two bytes, low byte first; nothing for a value outside 0 to 65535.
std::optional<QByteArray> LittleEndian16(qint64 value);

struct ListingResult {
    QByteArray file;  // the whole program file, name header included for "P81"
    QString error;    // why it could not be built, when file is empty
};

// The listing program's file bytes for a directory text (with "/" separators, as the
// ZX81 shows it), the listed file names in order, the machine code for line 1 and the
// format ("P81" or "P"). Pure: no file system.
ListingResult BuildListingProgram(const QString& directoryText, const QStringList& fileNames,
                                  const QByteArray& machineCode, const QString& format);

}  // namespace zx81
