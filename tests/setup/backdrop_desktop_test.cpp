// The backdrop under a real window manager (openbox on an Xvfb of its own): maximised, its
// client area is the screen less the title bar, and the gradient is drawn for that height.

#include <gtest/gtest.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include <memory>

#include "fake_keyboard.h"
#include "platform/ui/application.h"
#include "setup/backdrop.h"
#include "support/desktop_session.h"

namespace korvanex::testing {
namespace {

testing::DesktopSession* g_desktop = nullptr;

TEST(BackdropDesktop, FirstRowRedAndLastRowBlackForTheRealClientHeight) {
    if (!g_desktop->unavailableReason().empty())
        GTEST_SKIP() << g_desktop->unavailableReason();
    testing::FakeKeyboard keys;
    auto* window = new TForm1(keys);
    // Until the window manager has framed and maximised it, and the size has stayed a while.
    QElapsedTimer timer;
    timer.start();
    QElapsedTimer still;
    still.start();
    QSize last;
    while (timer.elapsed() < 3000 && !(still.elapsed() > 300 && window->height() < 768)) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        if (window->size() != last) {
            last = window->size();
            still.restart();
        }
    }
    const int clientHeight = window->height();
    ASSERT_LT(clientHeight, 768) << "the title bar takes rows from the screen's height";

    const QImage shown = window->grab().toImage();
    ASSERT_EQ(shown.height(), clientHeight);
    const int h = (clientHeight + 1) / 128;
    const int top = clientHeight / 2 - 64 * h;
    ASSERT_GT(top, 0) << "128 bands of whole rows leave margins at this height";
    for (const int x : {0, shown.width() / 2, shown.width() - 1}) {
        EXPECT_EQ(shown.pixelColor(x, 0), QColor(255, 0, 0)) << "column " << x;
        EXPECT_EQ(shown.pixelColor(x, top - 1), QColor(255, 0, 0));
        EXPECT_EQ(shown.pixelColor(x, clientHeight - 1), QColor(0, 0, 0));
        EXPECT_EQ(shown.pixelColor(x, top + 127 * h - 1), QColor(2, 0, 0)) << "band 127's last row";
        EXPECT_EQ(shown.pixelColor(x, top + 127 * h), QColor(0, 0, 0)) << "band 128";
    }
    window->LEDStop();
    window->close();
}

}  // namespace
}  // namespace korvanex::testing

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no desktop.
    std::unique_ptr<korvanex::testing::DesktopSession> session;
    if (!GTEST_FLAG_GET(list_tests))
        session = std::make_unique<korvanex::testing::DesktopSession>();
    korvanex::testing::g_desktop = session.get();
    if (session && session->unavailableReason().empty()) {
        qputenv("DISPLAY", session->display().c_str());
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    korvanex::Application app(argc, argv, QStringLiteral("setup"));
    return RUN_ALL_TESTS();
}
