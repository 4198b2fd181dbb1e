#pragma once

#include <QToolButton>

namespace korvanex {

// A toggle button that draws its own face, so that up and down read at a glance whatever the
// widget style: up is a raised bevel on the button face; down is a sunken bevel on a
// highlighted, checkered face with the glyph moved one pixel down and right, as such switches
// look on the desktops the program comes from. Checkable from the start; takes no focus.
class SpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit SpeedButton(QWidget* parent = nullptr);

    // The face colour while down: the button face mixed with the style's highlight colour.
    QColor downFaceColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace korvanex
