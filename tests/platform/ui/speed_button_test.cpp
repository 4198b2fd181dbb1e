#include "platform/ui/speed_button.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QPixmap>
#include <QStyle>
#include <QStyleFactory>

#include <memory>

namespace korvanex::testing {
namespace {

QImage picture(SpeedButton& button, bool down) {
    button.setChecked(down);
    return button.grab().toImage();
}

int brightness(QRgb colour) {
    return qGray(colour);
}

// In every style the switch is raised while up (light upper-left edge, plain button face) and
// sunken while down (dark upper-left edge, a highlighted face), with the glyph moved.
TEST(SpeedButton, UpAndDownDifferInEveryStyle) {
    QPixmap glyph(32, 32);
    glyph.fill(Qt::red);
    for (const QString& key : QStyleFactory::keys()) {
        SCOPED_TRACE(key.toStdString());
        std::unique_ptr<QStyle> style(QStyleFactory::create(key));
        ASSERT_NE(style, nullptr);
        SpeedButton button;
        button.setStyle(style.get());
        button.setPalette(style->standardPalette());
        button.setIcon(QIcon(glyph));
        button.setIconSize(QSize(32, 32));
        button.resize(57, 49);
        EXPECT_TRUE(button.isCheckable());
        EXPECT_EQ(button.focusPolicy(), Qt::NoFocus);

        const QImage up = picture(button, false);
        const QImage down = picture(button, true);
        EXPECT_GT(brightness(up.pixel(1, 1)), brightness(down.pixel(1, 1)))
            << "the upper-left edge is light while up, dark while down";
        EXPECT_GT(brightness(down.pixel(55, 47)), brightness(down.pixel(1, 1)));
        const QColor face = button.palette().color(QPalette::Button);
        EXPECT_EQ(QColor(up.pixel(5, 5)), face);
        // A face pixel of the checker is either the highlighted face or the light colour;
        // two neighbours are never both the plain face.
        EXPECT_TRUE(QColor(down.pixel(5, 5)) != face || QColor(down.pixel(6, 5)) != face);
        EXPECT_TRUE(QColor(down.pixel(5, 5)) == button.downFaceColor() ||
                    QColor(down.pixel(6, 5)) == button.downFaceColor());
        // The glyph's first column: 12 while up (centred in 57), 13 while down.
        EXPECT_EQ(QColor(up.pixel(12, 24)), QColor(Qt::red));
        EXPECT_NE(QColor(down.pixel(12, 24)), QColor(Qt::red));
        EXPECT_EQ(QColor(down.pixel(13, 24)), QColor(Qt::red));
    }
}

}  // namespace
}  // namespace korvanex::testing
