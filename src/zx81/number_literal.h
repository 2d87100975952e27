#pragma once

#include "zx81/calculator.h"

#include <QByteArray>

#include <optional>

// Numbers typed in a BASIC line, read as each machine's editor reads them.
namespace zx81 {

// A number's digits in ZX81 codes, from a digit or a "." at start, read as DEC-TO-FP reads
// them when the line is entered: the digits, a fraction after ".", an exponent after "E"
// with its "+" or "-", spaces (code 0) passed over between any of them.
struct DecimalNumber {
    // Where the character address stands after the number: the first code that is not a
    // space after its last digit. The editor puts the hidden number in front of it.
    qsizetype end = 0;
    // Its five bytes, or nothing where the ROM stops with report 6 (too large, or so
    // small that a step of its conversion falls below the smallest number).
    std::optional<Zx81Float> value;
};
DecimalNumber Zx81DecimalNumber(const QByteArray& codes, qsizetype start);

// A ZX80 number: its digits (no spaces between them), read as INT-TO-HL reads them; end
// is the index after the last digit, value nothing above 32767, which the ZX80 refuses.
struct IntegerNumber {
    qsizetype end = 0;
    std::optional<int> value;
};
IntegerNumber Zx80IntegerNumber(const QByteArray& codes, qsizetype start);

}  // namespace zx81
