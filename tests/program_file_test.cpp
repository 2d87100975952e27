#include "zx81/program_file.h"

#include <gtest/gtest.h>

using namespace zx81;

namespace {

// A memory image from start up to eline - 1 (or of length bytes) with E_LINE at
// elineOffset. The bytes run through every value, so flagged bytes (128 and more) come
// early, as in real system variables, and a reader that looked for the name's end inside
// the image would be caught.
QByteArray Image(int start, int elineOffset, int eline, qsizetype length)
{
    QByteArray image;
    for (qsizetype offset = 0; offset < (length < 0 ? eline - start : length); ++offset)
        image += static_cast<char>((offset * 7 + 200) & 0xFF);
    image[elineOffset] = static_cast<char>(eline & 0xFF);
    image[elineOffset + 1] = static_cast<char>(eline >> 8);
    return image;
}
QByteArray Zx81Image(int eline, qsizetype length = -1)
{
    return Image(kZx81ImageStart, kZx81ElineOffset, eline, length);
}
QByteArray Zx80Image(int eline, qsizetype length = -1)
{
    return Image(kZx80ImageStart, kZx80ElineOffset, eline, length);
}

// Cassette names as the emulated ZX81 sends them: the last code flagged with bit 7.
const QByteArray kPong("\x35\x34\x33\xAC", 4);                                // PONG
const QByteArray kGamesPong("\x2C\x26\x32\x2A\x38\x18\x35\x34\x33\xAC", 10);  // GAMES/PONG
const QByteArray kOneLetter("\xA6", 1);                                       // A
const QByteArray kListing("\x29\x2E\x37\x2A\x28\x39\x34\x37\x3E\x00\x00\x00\x00\x00\x00\x00\x80",
                          17);  // Directory_Listing, the generated listing's name

}  // namespace

TEST(ProgramFile, Zx81FilesReadBackTheImageWrittenWhateverTheNameLength)
{
    const QByteArray image = Zx81Image(16600);
    ASSERT_EQ(image.size(), 16600 - kZx81ImageStart);
    for (const QByteArray& name : {kPong, kGamesPong, kOneLetter, kListing}) {
        const QByteArray p81 = Zx81FileBytes(name, image, true);
        EXPECT_EQ(p81.size(), name.size() + image.size());
        EXPECT_TRUE(p81.startsWith(name));
        EXPECT_EQ(StoredName(p81), name);
        const ProgramImage read = ReadImage(p81, {Machine::Zx81, true});
        EXPECT_TRUE(read.isProgram()) << read.failure().toStdString();
        EXPECT_EQ(read.storedName, name);
        EXPECT_EQ(read.program(), image) << "name of " << name.size() << " bytes";
    }
    const QByteArray p = Zx81FileBytes(kPong, image, false);
    EXPECT_EQ(p, image);
    EXPECT_EQ(ReadImage(p, {Machine::Zx81, false}).program(), image);
    EXPECT_EQ(ReadImage(p, {Machine::Zx81, false}).storedName, std::nullopt);
}

// Every reading of a program file's bytes: what a load sends, what is left over, and why
// the emulated machine could not load it.
TEST(ProgramFile, TheReaderGivesTheImageItsEndAndWhyItIsNoProgram)
{
    const ProgramKind p{Machine::Zx81, false};
    const ProgramKind p81{Machine::Zx81, true};
    const ProgramKind o{Machine::Zx80, false};
    const QByteArray image = Zx81Image(16600);
    const QByteArray surplus("\x76\x76\x80\x01", 4);
    const QByteArray shortImage = image.left(150);  // E_LINE says 207 bytes
    QByteArray elineInsideItself = image;
    elineInsideItself[kZx81ElineOffset] = static_cast<char>(16405 & 0xFF);
    elineInsideItself[kZx81ElineOffset + 1] = static_cast<char>(16405 >> 8);
    const QByteArray zx80 = Zx80Image(16464);  // 80 bytes

    const struct {
        const char* what;
        QByteArray file;
        ProgramKind kind;
        ImageFault fault;
        QByteArray program;  // what a load sends of it
        qsizetype surplus;
        QString failure = {};
    } cases[] = {
        {".P with surplus", image + surplus, p, ImageFault::None, image, 4},
        {".P81 with surplus", kGamesPong + image + surplus, p81, ImageFault::None, image, 4},
        {"only the system variables", kPong + Zx81Image(kZx81ProgramStart), p81, ImageFault::None,
         Zx81Image(kZx81ProgramStart), 0},
        {"E_LINE right after itself", Zx81Image(16406, 116), p, ImageFault::None,
         Zx81Image(16406, 13), 103},
        {"short .P", shortImage, p, ImageFault::EndsBeforeEline, shortImage, 0,
         "the image ends 57 bytes before E_LINE (16600)"},
        {"short .P81", kPong + shortImage, p81, ImageFault::EndsBeforeEline, shortImage, 0},
        {"115 bytes", image.left(115), p, ImageFault::TooShort, image.left(115), 0,
         "115 bytes is too short for the ZX81 system variables (116)"},
        {"no E_LINE", image.left(12), p, ImageFault::TooShort, image.left(12), 0},
        {".P81 name only", kPong, p81, ImageFault::TooShort, QByteArray(), 0,
         "0 bytes is too short for the ZX81 system variables (116)"},
        {".P81 without a flagged byte", QByteArray("\x35\x34\x33\x2C", 4), p81,
         ImageFault::NameNeverEnds, QByteArray(), 0,
         "the cassette name never ends: no byte of 128 or more"},
        {"E_LINE inside itself", elineInsideItself, p, ImageFault::ElineTooSmall,
         elineInsideItself.left(12), 195,
         "E_LINE (16405) lies before the end of E_LINE itself (16406)"},
        {"a ZX80 file with surplus", zx80 + QByteArray(20, '\x55'), o, ImageFault::None, zx80, 20},
        {"39 ZX80 bytes", Zx80Image(16423, 39), o, ImageFault::None, Zx80Image(16423, 39), 0},
        {"38 ZX80 bytes", Zx80Image(16423, 38), o, ImageFault::TooShort, Zx80Image(16423, 38), 0,
         "38 bytes is too short for the ZX80 system variables (40)"},
        {"ZX80 E_LINE inside itself", Zx80Image(16395, 100), o, ImageFault::ElineTooSmall,
         Zx80Image(16395, 100).left(11), 89},
        {"a short ZX80 file", zx80.left(50), o, ImageFault::EndsBeforeEline, zx80.left(50), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramImage read = ReadImage(c.file, c.kind);
        EXPECT_EQ(read.fault, c.fault);
        EXPECT_EQ(read.isProgram(), c.fault == ImageFault::None);
        EXPECT_EQ(read.failure().isEmpty(), c.fault == ImageFault::None);
        EXPECT_EQ(read.program(), c.program);
        EXPECT_EQ(read.surplus(), c.surplus);
        EXPECT_EQ(read.storedName.has_value(),
                  c.kind.named && c.fault != ImageFault::NameNeverEnds);
        if (!c.failure.isEmpty()) {
            EXPECT_EQ(read.failure(), c.failure);
        }
    }
}

TEST(ProgramFile, ElineIsTheLittleEndianWordAtItsOffset)
{
    EXPECT_EQ(ImageEline(Zx81Image(16509), kZx81ElineOffset), 16509);
    EXPECT_EQ(ImageEline(Zx80Image(16400), kZx80ElineOffset), 16400);
    EXPECT_EQ(ImageEline(QByteArray(12, '\0'), kZx81ElineOffset), std::nullopt);
    EXPECT_EQ(ImageEline(QByteArray("\0\0\0\0\0\0\0\0\0\0\0\x34\x12", 13), kZx81ElineOffset),
              0x1234);
}
