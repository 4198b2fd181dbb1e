/*
 * Builds the shared window font, sized in pixels so that it does not vary with screen resolution.
 */
#include "platform/ui/window_look.h"

#include <QStringList>

namespace korvanex {

QFont windowFont(int pixelSize, bool bold) {
    QFont font(QStringList{QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

}  // namespace korvanex
