/*
 * Paints a checkable tool button entirely by itself, without calling the base class's painting.
 * One flag, true while the button is pressed or latched, selects the face colour, the bevel's
 * direction and the glyph's offset, so these agree in each paint.
 */
#include "platform/ui/speed_button.h"

#include <qdrawutil.h>
#include <QPainter>

namespace korvanex {

namespace {

// Mixes each channel in whole numbers, rounding down; percentOfB is expected within 0 to 100.
// Channels 200 and 100 at 35 percent give (200 * 65 + 100 * 35) / 100 = 165.
QColor mixed(const QColor& a, const QColor& b, int percentOfB) {
    auto channel = [percentOfB](int x, int y) {
        return (x * (100 - percentOfB) + y * percentOfB) / 100;
    };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()),
                  channel(a.blue(), b.blue()));
}

}  // namespace

SpeedButton::SpeedButton(QWidget* parent) : QToolButton(parent) {
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
}

QColor SpeedButton::downFaceColor() const {
    return mixed(palette().color(QPalette::Button), palette().color(QPalette::Highlight), 35);
}

void SpeedButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& colours = palette();
    const QRect face = rect();
    const bool down = isDown() || isChecked();
    if (down) {
        painter.fillRect(face, downFaceColor());
        // The checkered light of a latched switch; a pressed, unlatched one is plain.
        if (isChecked() && !isDown())
            painter.fillRect(face, QBrush(colours.color(QPalette::Light), Qt::Dense4Pattern));
    } else {
        painter.fillRect(face, colours.color(QPalette::Button));
    }
    // Drawn after the fills, which cover the whole rectangle and would paint over the bevel.
    qDrawWinPanel(&painter, face, colours, /*sunken=*/down);

    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    const QPixmap glyph =
        icon().pixmap(iconSize(), devicePixelRatio(), mode, isChecked() ? QIcon::On : QIcon::Off);
    // The pixmap is measured in device pixels and the widget in logical ones, so centring needs
    // the logical size. A 16-pixel glyph in a 24-pixel button lands at 4, or at 5 while down.
    const QSize shown = glyph.deviceIndependentSize().toSize();
    QPoint at((width() - shown.width()) / 2, (height() - shown.height()) / 2);
    if (down)
        at += QPoint(1, 1);
    painter.drawPixmap(at, glyph);
}

}  // namespace korvanex
