/*
 * Draws a push button with the glyph stacked above the caption and handles Enter itself. The style
 * supplies the bevel and the focus frame; the position of glyph and caption is computed here from
 * the button's size. captionFont and paintEvent share captionRoom, so the font is fitted to the
 * same width the text is drawn in.
 */
#include "read_cd_window/bit_btn.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "platform/ui/fitting_font.h"

namespace korvanex {

BitBtn::BitBtn(QWidget* parent) : QPushButton(parent) {
    // A dialog would otherwise make the first such button its default when shown and the
    // focused one whenever the focus passes, so Enter in the description field would scan.
    setAutoDefault(false);
}

void BitBtn::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the number pad carries the keypad modifier, which is masked out. With Shift, Ctrl
    // or another modifier the key goes to the base class.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void BitBtn::setGlyph(const QPixmap& normal, const QPixmap& greyed) {
    m_normal = normal;
    m_greyed = greyed;
    update();
}

QFont BitBtn::captionFont() const {
    QString plain = text();
    // The mnemonic mark is not drawn as a character, so it must not count towards the width.
    plain.remove(QLatin1Char('&'));
    return fontFitting(font(), plain, captionRoom(), /*minimumStretch=*/75);
}

void BitBtn::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The frame as the style draws it, then glyph and caption stacked in the middle.
    const QString caption = option.text;
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    const QPixmap& glyph = isEnabled() ? m_normal : m_greyed;
    const QFontMetrics metrics = fontMetrics();
    const int gap = glyph.isNull() ? 0 : 2;
    // Pixmap sizes are in device pixels: a height of 32 at ratio 2 takes up 16 logical pixels.
    const int glyphHeight = glyph.isNull() ? 0 : glyph.height() / glyph.devicePixelRatio();
    const int glyphWidth = glyph.isNull() ? 0 : glyph.width() / glyph.devicePixelRatio();
    const int total = glyphHeight + gap + metrics.height();
    // With height 60, glyph 16, gap 2 and text 14, the stack is 32 high and starts at 14, or at 15
    // while pressed or checked.
    int top = (height() - total) / 2;
    if (isDown() || isChecked()) {
        top += 1;
    }
    if (!glyph.isNull()) {
        painter.drawPixmap((width() - glyphWidth) / 2, top, glyph);
    }
    const QRect textRect(kCaptionMargin, top + glyphHeight + gap, captionRoom(), metrics.height());
    option.text = caption;
    painter.setFont(captionFont());
    painter.drawItemText(textRect, Qt::AlignHCenter | Qt::TextShowMnemonic, option.palette,
                         isEnabled(), caption, QPalette::ButtonText);
    // The focus rectangle is worked out with the button's own font again, not the fitted one.
    painter.setFont(font());
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

}  // namespace korvanex
