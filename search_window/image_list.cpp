/*
 * Merges each picture with the background once, when it is added, so that drawing only hands a
 * finished pixmap to the label.
 */
#include "search_window/image_list.h"

#include <QBitmap>
#include <QLabel>
#include <QPainter>

namespace korvanex {

ImageList::ImageList(QSize size, QColor transparent, QColor background)
    : m_size(size), m_transparent(transparent), m_background(background) {}

void ImageList::add(const QPixmap& picture) {
    QPixmap frame(m_size);
    frame.fill(m_background);
    QPixmap keyed = picture.copy(QRect(QPoint(0, 0), m_size));
    // MaskInColor makes the pixels of the keyed colour transparent, so the fill shows through.
    keyed.setMask(keyed.createMaskFromColor(m_transparent, Qt::MaskInColor));
    QPainter painter(&frame);
    painter.drawPixmap(0, 0, keyed);
    painter.end();
    m_frames.append(frame);
}

void ImageList::draw(QLabel* target, int index) const {
    target->setPixmap(frame(index));
    // Paints at once instead of at the next event loop pass.
    target->repaint();
}

}  // namespace korvanex
