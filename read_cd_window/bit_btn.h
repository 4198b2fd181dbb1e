#pragma once

#include <QIcon>
#include <QPushButton>

namespace korvanex {

// A push button with its glyph above the caption, in its normal or greyed form by the
// button's enabled state. The caption keeps its "&" mnemonic. It becomes the window's default
// button only when told so; Enter presses it while it has the focus.
class BitBtn : public QPushButton {
    Q_OBJECT
public:
    explicit BitBtn(QWidget* parent = nullptr);

    // normal and greyed: the glyph's two images.
    void setGlyph(const QPixmap& normal, const QPixmap& greyed);
    // The glyph's name, for tests and pictures ("retry", "ok", "cancel").
    void setGlyphName(const QString& name) { m_glyphName = name; }
    QString glyphName() const { return m_glyphName; }

    // The font the caption is drawn in: the button's own, narrowed where the caption would
    // otherwise run over the button's frame (the stand-in font is wider than the one the
    // button was made for), down to three quarters of its width.
    QFont captionFont() const;
    // Room the caption has between the frame's sides.
    int captionRoom() const { return width() - 2 * kCaptionMargin; }
    static constexpr int kCaptionMargin = 4;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPixmap m_normal;
    QPixmap m_greyed;
    QString m_glyphName;
};

}  // namespace korvanex
