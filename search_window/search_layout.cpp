/*
 * Keeps most controls at their design distance from the window's right or bottom edge and shares
 * the result width among the columns.
 */
#include "search_window/search_layout.h"

namespace korvanex {

SearchLayout computeSearchLayout(int W, int H) {
    SearchLayout l{};
    l.pageControlWidth = W - 144;
    l.patternWidth = W - 248;
    l.bigButtonLeft = W + 344 - kDesignWidth;
    l.pictureLeft = W + 380 - kDesignWidth;
    l.resultWidth = W + 451 - kDesignWidth;
    l.resultHeight = H + 177 - kOpenHeight;
    const int L = l.resultWidth;
    // At the design width L is 451, giving columns of 106, 120 and 200.
    l.nameColumnWidth = L * 4 / 17;
    l.discColumnWidth = L * 4 / 15;
    l.folderColumnWidth = L * 4 / 9;
    return l;
}

WindowPosition startPosition(int screenWidth, int screenHeight) {
    return WindowPosition{(screenWidth - kDesignWidth) / 2, (screenHeight - kOpenHeight) / 2};
}

}  // namespace korvanex
