/*
 * Narrows a font by estimating the stretch from the measured width, then lowering it until the
 * text fits.
 */
#include "platform/ui/fitting_font.h"

#include <QFontMetrics>

#include <algorithm>

namespace korvanex {

QFont fontFitting(QFont font, const QString& text, int room, int minimumStretch) {
    const int natural = QFontMetrics(font).horizontalAdvance(text);
    for (int stretch = 100; natural > room && stretch > minimumStretch;) {
        // Width 200 in room 150 tries 75, then 74; `stretch - 1` makes sure the loop ends.
        stretch = std::max(minimumStretch, std::min(stretch - 1, 100 * room / natural));
        font.setStretch(stretch);
        if (QFontMetrics(font).horizontalAdvance(text) <= room)
            break;
    }
    return font;
}

}  // namespace korvanex
