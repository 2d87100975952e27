#pragma once

#include "zx81/program_file.h"

#include <QByteArray>
#include <QString>

#include <vector>

// A program's BASIC lines as the machine's LIST shows them: keywords spelled out with the
// machine's own spacing, the ZX81's hidden five-byte numbers skipped, inverse characters,
// block graphics and the bytes that are no characters kept apart so that each can be
// written in the form its reader needs.
namespace zx81 {

// One place on the listed line.
struct Glyph {
    enum class Kind : quint8 {
        Char,     // code: the character (a letter, a digit, a sign or "£")
        Graphic,  // code: kGreyGraphic or one of its halves, else a mask of quadrants
        Byte,     // code: a byte that LIST has no character for (machine code in a REM)
    };
    Kind kind = Kind::Char;
    bool inverse = false;
    char16_t code = u' ';
};

// Graphic codes: a mask of the black quadrants, or one of the grey patterns.
inline constexpr char16_t kTopLeft = 1;
inline constexpr char16_t kTopRight = 2;
inline constexpr char16_t kBottomLeft = 4;
inline constexpr char16_t kBottomRight = 8;
inline constexpr char16_t kGreyGraphic = 16;    // the whole cell grey
inline constexpr char16_t kGreyUpperHalf = 17;  // grey above, white below
inline constexpr char16_t kGreyLowerHalf = 18;  // white above, grey below

struct BasicLine {
    int number = 0;
    std::vector<Glyph> glyphs;
};

// The lines of a program area: for the ZX81 the bytes from 16509 up to D_FILE, for the
// ZX80 the bytes from 16424 up to VARS. Listing stops where the machine's LIST stops (a
// line number of 16384 or more); a line that runs past the area's end sets fault and
// ends the listing there.
struct BasicListing {
    std::vector<BasicLine> lines;
    QString fault;
};
BasicListing ListBasic(Machine machine, const QByteArray& programArea);

// How a listing is written as text. Unicode: graphics as block elements, inverse
// graphics as their inverted pictures. Ascii: graphics as a backslash and two signs, "£"
// as "`". In both, a run of inverse characters stands in "[" and "]" (neither is in the
// machine's character set) and a byte that is no character as "{" two hex digits "}".
enum class TextForm { Unicode, Ascii };

// "  10 PRINT ..." as LIST shows it: the line number right-aligned in four places.
QString LineText(const BasicLine& line, TextForm form);
// The line number as the machine prints it: four places, a number of 10000 or more with
// the letter that follows "9" in the machine's character set in the thousands place.
QString LineNumberText(int number);
// One glyph alone (an inverse character in its brackets).
QString GlyphText(const Glyph& glyph, TextForm form);
// Glyphs one after another, runs of inverse characters in brackets.
QString GlyphsText(const std::vector<Glyph>& glyphs, TextForm form);
// A cassette name in ZX81 codes as the machine prints it: the last code counted without
// the flag that ends the name; codes of 64 and more, which are no characters, left out.
QString NameText(const QByteArray& codes, TextForm form);

}  // namespace zx81
