#pragma once

#include <string>

namespace korvanex {

// Outer sizes of the search window (menu bar included).
inline constexpr int kDesignWidth = 473;
inline constexpr int kClosedHeight = 266;  // result area closed
inline constexpr int kOpenHeight = 451;    // result area open

// Where the resizable controls go for one outer size.
struct SearchLayout {
    int pageControlWidth;
    int patternWidth;   // pattern box and catalogue list
    int bigButtonLeft;  // search and read buttons
    int pictureLeft;    // animation picture and collapse button
    int resultWidth;
    int resultHeight;  // negative while the result area is closed
    int nameColumnWidth;
    int discColumnWidth;
    int folderColumnWidth;
};

// The layout for the outer width and height, derived from the design sizes; every division
// truncates toward zero.
SearchLayout computeSearchLayout(int outerWidth, int outerHeight);

struct WindowPosition {
    int left;
    int top;
};

// Start position, centred for the height with the result area open, so the window need not
// move when it grows. May be negative on small screens.
WindowPosition startPosition(int screenWidth, int screenHeight);

}  // namespace korvanex
