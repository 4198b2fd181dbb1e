#pragma once

#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QVector>

class QLabel;

namespace korvanex {

// Pictures of one size drawn with one colour keyed out, over a background colour (the
// button face), so the pictures need no alpha channel of their own.
class ImageList {
public:
    ImageList(QSize size, QColor transparent, QColor background);

    // Adds `picture` (cut or padded to the list's size) as the next frame.
    void add(const QPixmap& picture);
    int count() const { return static_cast<int>(m_frames.size()); }
    // Frame `index` with the keyed colour replaced by the background.
    const QPixmap& frame(int index) const { return m_frames.at(index); }
    // Draws frame `index` onto the picture control at 0, 0.
    void draw(QLabel* target, int index) const;

private:
    QSize m_size;
    QColor m_transparent;
    QColor m_background;
    QVector<QPixmap> m_frames;
};

}  // namespace korvanex
