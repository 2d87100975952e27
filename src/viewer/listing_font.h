#pragma once

#include <QFont>
#include <QString>

namespace viewer {

// Every character the Program Listing window draws in a listing's font: the machine's
// characters and the signs of a byte that is no character (its block graphics it draws
// itself).
QString ListingCharacters();

// A font in which all those characters have one advance, so that the columns of a listing
// stand under each other: preferred when it holds, else the first installed font that does.
// A font that calls itself fixed-pitch may not be one for every character (and one that
// says it is not may well be).
QFont ListingFont(const QFont& preferred);

// True when every character of characters has the same advance in font.
bool OneAdvance(const QFont& font, const QString& characters);

}  // namespace viewer
