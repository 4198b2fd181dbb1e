// The search window under a real window manager (openbox on an Xvfb of its own), where the
// frame and the maximised state are the window manager's, not the toolkit's.

#include "search_window_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QScreen>
#include <QTableView>

#include <functional>
#include <memory>

#include "platform/ui/application.h"
#include "support/desktop_session.h"

namespace korvanex::testing {
namespace {

testing::DesktopSession* g_desktop = nullptr;

// Runs the event loop until `done` holds and the frame of `window` has not moved for a
// quarter of a second (the window manager answers in steps), or until three seconds passed.
bool waitUntil(const QWidget& window, const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    QElapsedTimer still;
    still.start();
    QRect last;
    while (timer.elapsed() < 3000) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        const QRect frame = window.frameGeometry();
        if (frame != last) {
            last = frame;
            still.restart();
        }
        if (still.elapsed() > 250 && done())
            return true;
    }
    return false;
}

class SearchWindowDesktop : public SearchWindowTest {
protected:
    void SetUp() override {
        if (!g_desktop->unavailableReason().empty())
            GTEST_SKIP() << g_desktop->unavailableReason();
        SearchWindowTest::SetUp();
    }
};

// Maximised, a search that opens the result area keeps the whole frame on the screen, status
// line included, and restoring gives back the size the window had, with the area open;
// collapsing while maximised restores to the closed height.
TEST_F(SearchWindowDesktop, SearchFromAMaximisedWindowStaysOnTheScreen) {
    registerCatalogues({"Eins"}, {folder("D:\\"), file("a.txt")});
    TSearchForm& w = openWindow();
    ASSERT_TRUE(waitUntil(w, [&] { return w.frameGeometry() != w.geometry(); }))
        << "the window manager gave the window a frame";
    w.resize(520, 266);
    ASSERT_TRUE(waitUntil(w, [&] { return w.width() == 520; }));
    w.showMaximized();
    ASSERT_TRUE(waitUntil(w, [&] { return w.isMaximized() && w.width() > 520; }));
    ASSERT_EQ(w.height(), 266) << "the size limit holds the maximised height";
    const QRect screen = w.screen()->availableGeometry();

    // Where the X server has the window now (the toolkit's own idea of the position may lag
    // behind the window manager's moves); the frame adds the title bar above it.
    auto onScreen = [&] {
        const int titleBar = w.geometry().y() - w.frameGeometry().y();
        const int top = w.mapToGlobal(QPoint(0, 0)).y() - titleBar;
        const int bottom = w.mapToGlobal(QPoint(0, w.height())).y();
        return top >= screen.top() && bottom <= screen.bottom() + 1;
    };
    w.BitBtn1Click();
    EXPECT_TRUE(waitUntil(w, [&] { return w.height() > 266 && onScreen(); }))
        << "window at " << w.mapToGlobal(QPoint(0, 0)).y() << " high " << w.height();
    EXPECT_TRUE(w.isMaximized());

    w.showNormal();
    EXPECT_TRUE(waitUntil(w, [&] { return !w.isMaximized() && w.size() == QSize(520, 451); }))
        << w.width() << "x" << w.height();

    w.showMaximized();
    ASSERT_TRUE(waitUntil(w, [&] { return w.isMaximized() && w.width() > 520; }));
    w.BitBtn3Click();
    EXPECT_TRUE(waitUntil(w, [&] { return w.height() == 266; }));
    w.showNormal();
    EXPECT_TRUE(waitUntil(w, [&] { return !w.isMaximized() && w.size() == QSize(520, 266); }))
        << w.width() << "x" << w.height();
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
    korvanex::Application app(argc, argv, QStringLiteral("Korvanex 1.0"));
    return RUN_ALL_TESTS();
}
