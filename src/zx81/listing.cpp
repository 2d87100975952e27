#include "zx81/listing.h"

#include "zx81/charset.h"
#include "zx81/program_file.h"

#include <vector>

namespace zx81 {

namespace {

// Appends bytes and 16-bit words, remembering whether any word did not fit.
class ByteWriter {
public:
    explicit ByteWriter(QByteArray& out) : out_(out) {}

    void byte(int value) { out_.append(static_cast<char>(value)); }
    void zeros(int count) { out_.append(count, '\0'); }
    void word(qint64 value)
    {
        const std::optional<QByteArray> bytes = LittleEndian16(value);
        if (bytes)
            out_.append(*bytes);
        else
            fits_ = false;
    }
    bool fits() const { return fits_; }

private:
    QByteArray& out_;
    bool fits_ = true;
};

// The ZX81 keeps line numbers high byte first, unlike every other word.
void AppendLine(ByteWriter& writer, QByteArray& program, int number, const QByteArray& tokens)
{
    writer.byte(number >> 8);
    writer.byte(number & 0xFF);
    writer.word(tokens.size() + 1);
    program.append(tokens);
    writer.byte(kNewline);
}

// A number as a ZX81 string literal, "16516" for VAL.
QByteArray QuotedNumber(int number)
{
    QByteArray digits = MakeListingEntry(QString::number(number));
    digits.chop(1);
    return static_cast<char>(kQuoteCode) + digits + static_cast<char>(kQuoteCode);
}

QByteArray Tokens(std::initializer_list<int> tokens)
{
    QByteArray out;
    for (int t : tokens) out.append(static_cast<char>(t));
    return out;
}

// The program's lines for the machine code, the directory's entry and the file entries;
// line1Size receives the size of line 1, whose end NXTLIN names. False when a length does
// not fit its 16 bits.
bool AppendProgram(QByteArray& program, qint64& line1Size, const QByteArray& machineCode,
                   const QByteArray& pathEntry, const QByteArray& fileEntries)
{
    ByteWriter lines(program);
    AppendLine(lines, program, 1, Tokens({kTokenRem, kNewline, kNewline}) + machineCode);
    line1Size = program.size();
    AppendLine(lines, program, 5, Tokens({kTokenCls}));
    AppendLine(lines, program, 10,
               Tokens({kTokenPrint, kTokenUsr, kTokenVal}) + QuotedNumber(kListingCodeAddress));
    AppendLine(lines, program, 20, Tokens({kTokenRem}) + pathEntry);
    AppendLine(lines, program, 30, Tokens({kTokenRem}) + fileEntries);
    AppendLine(lines, program, 40,
               Tokens({kTokenGoto, kTokenVal}) + QuotedNumber(kListingLoopLine));
    return lines.fits();
}

// The last entry of a listing that cannot hold every name: how many were left out.
QString MoreEntryText(qsizetype leftOut)
{
    return QStringLiteral("...%1 MORE").arg(leftOut);
}

// The entries of the names that have a ZX81 form, in order, as many as room bytes hold;
// when some are left out, the last entry says how many.
QByteArray FileEntries(const QStringList& fileNames, qint64 room)
{
    std::vector<QByteArray> entries;
    qint64 all = 0;
    for (const QString& name : fileNames) {
        QByteArray entry = MakeListingEntry(name);
        if (entry.isEmpty()) continue;
        all += entry.size();
        entries.push_back(std::move(entry));
    }
    QByteArray listed;
    if (all <= room || entries.empty()) {
        listed.reserve(all);
        for (const QByteArray& entry : entries) listed.append(entry);
        return listed;
    }
    // Each name taken adds at least two bytes and takes at most one digit off the count.
    std::size_t taken = 0;
    while (taken < entries.size() && listed.size() + entries[taken].size() +
                                             MakeListingEntry(MoreEntryText(static_cast<qsizetype>(
                                                                  entries.size() - taken - 1)))
                                                 .size() <=
                                         room)
        listed.append(entries[taken++]);
    return listed + MakeListingEntry(MoreEntryText(static_cast<qsizetype>(entries.size() - taken)));
}

const QString kTooLarge =
    QStringLiteral("Overflow: the listing does not fit the ZX81's 16-bit address space");

}  // namespace

std::optional<QByteArray> LittleEndian16(qint64 value)
{
    if (value < 0 || value > 0xFFFF) return std::nullopt;
    QByteArray bytes;
    bytes.append(static_cast<char>(value & 0xFF));
    bytes.append(static_cast<char>(value >> 8));
    return bytes;
}

ListingResult BuildListingProgram(const QString& directoryText, const QStringList& fileNames,
                                  const QByteArray& machineCode, const QString& format)
{
    // The path ends with the line's NEWLINE on the ZX81 screen, not with the 128.
    QByteArray pathEntry = MakeListingEntry(directoryText);
    if (pathEntry.isEmpty())
        return {{},
                QStringLiteral("The directory %1 cannot be written in ZX81 characters")
                    .arg(directoryText)};
    pathEntry.chop(1);

    // Every byte of line 30's entries moves E_LINE by one; the rest of the program is the
    // same whatever the names.
    QByteArray program;
    qint64 line1Size = 0;
    if (!AppendProgram(program, line1Size, machineCode, pathEntry, {})) return {{}, kTooLarge};
    const qint64 room =
        kListingElineLimit - (zx81::kZx81ProgramStart + program.size() + kDisplayFileSize + 1);

    // A name the ZX81 cannot show gives an empty entry and is left out.
    const QByteArray fileEntries = FileEntries(fileNames, room);
    program.clear();
    if (!AppendProgram(program, line1Size, machineCode, pathEntry, fileEntries))
        return {{}, kTooLarge};

    const qint64 dFile = zx81::kZx81ProgramStart + program.size();
    const qint64 vars = dFile + kDisplayFileSize;
    const qint64 eLine = vars + 1;
    const qint64 nxtLin = zx81::kZx81ProgramStart + line1Size;
    program.append(kDisplayFileSize, static_cast<char>(kNewline));
    program.append(static_cast<char>(kVariablesEnd));

    // The image's first 116 bytes, addresses 16393 to 16508.
    QByteArray systemVariables;
    ByteWriter sv(systemVariables);
    sv.byte(0);                 // VERSN
    sv.word(kListingLoopLine);  // E_PPC
    sv.word(dFile);             // D_FILE
    sv.word(dFile + 1);         // DF_CC
    sv.word(vars);              // VARS
    sv.word(0);                 // DEST
    sv.word(eLine);             // E_LINE
    sv.word(eLine + 4);         // CH_ADD
    sv.word(0);                 // X_PTR
    sv.word(eLine + 5);         // STKBOT
    sv.word(eLine + 5);         // STKEND
    sv.byte(0);                 // BERG
    sv.word(16477);             // MEM: MEMBOT
    sv.byte(0);                 // (spare)
    sv.byte(2);                 // DF_SZ
    sv.word(10);                // S_TOP
    sv.word(0xFFFF);            // LAST_K
    sv.byte(0);                 // DB_ST
    sv.byte(55);                // MARGIN
    sv.word(nxtLin);            // NXTLIN
    sv.word(0);                 // OLDPPC
    sv.byte(0);                 // FLAGX
    sv.word(0);                 // STRLEN
    sv.word(3213);              // T_ADDR
    sv.word(0);                 // SEED
    sv.word(59104);             // FRAMES
    sv.byte(0);                 // COORDS: x
    sv.byte(0);                 // COORDS: y
    sv.byte(188);               // PR_CC
    sv.byte(33);                // S_POSN: column
    sv.byte(24);                // S_POSN: line
    sv.byte(64);                // CDFLAG
    sv.zeros(32);               // PRBUFF
    sv.byte(kNewline);          //   its closing NEWLINE
    sv.zeros(30);               // MEMBOT
    sv.zeros(2);                // (spare)
    if (!sv.fits()) return {{}, kTooLarge};
    Q_ASSERT(systemVariables.size() == zx81::kZx81ProgramStart - zx81::kZx81ImageStart);

    return {zx81::Zx81FileBytes(EncodeZX81Name(kListingName), systemVariables + program,
                                format == kNameHeaderFormat),
            {}};
}

}  // namespace zx81
