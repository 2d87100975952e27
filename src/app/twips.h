#pragma once

#include <QRect>

namespace app {

// Window layouts are given in twips; 15 twips make one pixel at 96 dots per inch, and the
// toolkit scales logical pixels with the display.
constexpr int kTwipsPerPixel = 15;
constexpr int Px(int twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; }
inline QRect TwipRect(int left, int top, int width, int height)
{
    return {Px(left), Px(top), Px(width), Px(height)};
}

}  // namespace app
