// The backdrop's gradient, read back from the bitmap, and the lock-light chaser over a fake
// keyboard.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <vector>

#include "fake_keyboard.h"
#include "setup/backdrop.h"

namespace korvanex::testing {
namespace {

struct GradientRow {
    const char* name;
    int bitmapHeight;
    int clientHeight;
    std::vector<std::pair<int, int>> rowReds;  // row, red value at that row
};

// Names the row in test listings and failure messages.
void PrintTo(const GradientRow& row, std::ostream* os) {
    *os << row.name;
}

class GradientTest : public ::testing::TestWithParam<GradientRow> {};

TEST_P(GradientTest, BandsAndMarginsLieOnTheirRows) {
    const GradientRow& row = GetParam();
    QImage bitmap(1024, row.bitmapHeight, QImage::Format_RGB32);
    TForm1::paintGradient(bitmap, 1000, row.clientHeight);
    for (const auto& [y, red] : row.rowReds) {
        for (const int x : {0, 500, 1000}) {
            const QColor c = bitmap.pixelColor(x, y);
            EXPECT_EQ(c.red(), red) << "row " << y << " column " << x;
            EXPECT_EQ(c.green(), 0);
            EXPECT_EQ(c.blue(), 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    ClientHeights, GradientTest,
    ::testing::Values(
        // h = 5, top = 41: red margin 0..40, band 1 from 41, band 64 at 41 + 63 * 5,
        // band 128 from 676 to 681, black margin 681..722.
        GradientRow{"Client722On768",
                    768,
                    722,
                    {{0, 255},
                     {40, 255},
                     {41, 254},
                     {45, 254},
                     {46, 252},
                     {356, 128},
                     {675, 2},
                     {676, 0},
                     {681, 0},
                     {722, 0},
                     {767, 0}}},
        // h = 4, top = 31, black from 543.
        GradientRow{
            "Client575On600",
            600,
            575,
            {{0, 255}, {30, 255}, {31, 254}, {35, 252}, {538, 2}, {539, 0}, {543, 0}, {575, 0}}},
        // h = 3, top = 48, black from 432.
        GradientRow{
            "Client480On480",
            480,
            480,
            {{0, 255}, {47, 255}, {48, 254}, {51, 252}, {428, 2}, {429, 0}, {432, 0}, {479, 0}}},
        // h = 6 fills the bitmap: no margins; band 1 paints over row 0, band 128 ends it.
        GradientRow{"Client767On768",
                    768,
                    767,
                    {{0, 254}, {5, 254}, {6, 252}, {383, 128}, {761, 2}, {762, 0}, {767, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

class BackdropTest : public ::testing::Test {
protected:
    void SetUp() override { form = new TForm1(keyboard); }
    void TearDown() override { delete form.data(); }

    testing::FakeKeyboard keyboard;
    QPointer<TForm1> form;
};

TEST_F(BackdropTest, CoversTheScreenDisabledAndStartsTheChaser) {
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    EXPECT_EQ(form->windowTitle(), "Installation von Korvanex 1.5");
    EXPECT_FALSE(form->isEnabled());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
    ASSERT_TRUE(form->BackBitmap);
    EXPECT_EQ(form->BackBitmap->size(), screen);
    EXPECT_EQ(form->Timer1->interval(), 150);
    EXPECT_TRUE(form->Timer1->isActive());
    EXPECT_EQ(keyboard.log, "R");  // read and saved, nothing written yet

    // The window shows its bitmap.
    const QImage shown = form->grab().toImage();
    EXPECT_EQ(shown.pixelColor(0, 0), form->BackBitmap->pixelColor(0, 0));
    EXPECT_EQ(shown.pixelColor(10, screen.height() / 2),
              form->BackBitmap->pixelColor(10, screen.height() / 2));
}

TEST_F(BackdropTest, TheLitLightRunsNumCapsScroll) {
    form->LEDStop();
    keyboard.setLights(false, true, false);  // Caps Lock lit when the chaser starts
    keyboard.log.clear();
    form->LEDStart();
    EXPECT_EQ(form->LedPhase, 3);
    std::vector<std::string> seen;
    for (int tick = 0; tick < 7; ++tick) {
        form->Timer1Timer();
        seen.push_back(keyboard.lights());
        EXPECT_EQ(keyboard.written[0x41], 0x80);
    }
    // Caps stays lit through the first tick, is set again by the second, dark with the third.
    EXPECT_EQ(seen, (std::vector<std::string>{"NC-", "-C-", "--S", "N--", "-C-", "--S", "N--"}));
    EXPECT_EQ(keyboard.log, "R" + std::string("RWRWRWRWRWRWRW"));

    form->LEDStop();
    EXPECT_EQ(keyboard.lights(), "-C-");
    EXPECT_FALSE(form->Timer1->isActive());
}

TEST_F(BackdropTest, StoppingBeforeTheFirstTickChangesNoLight) {
    form->LEDStop();
    keyboard.setLights(true, false, true);
    form->LEDStart();
    form->LEDStop();
    EXPECT_EQ(keyboard.lights(), "N-S");
}

TEST_F(BackdropTest, ClosingRestoresTheLightsOnlyWhenTheChaserRuns) {
    form->LEDStop();
    keyboard.setLights(false, false, true);
    form->LEDStart();
    form->Timer1Timer();
    form->Timer1Timer();
    ASSERT_NE(keyboard.lights(), "--S");
    form->close();
    EXPECT_EQ(keyboard.lights(), "--S");
    EXPECT_FALSE(form->BackBitmap);

    // Stopped already: closing writes nothing.
    delete form.data();
    form = new TForm1(keyboard);
    form->LEDStop();
    keyboard.log.clear();
    form->close();
    EXPECT_EQ(keyboard.log, "");
}

TEST_F(BackdropTest, DestroyingARunningChaserRestoresTheLights) {
    form->LEDStop();
    keyboard.setLights(true, true, false);
    form->LEDStart();
    form->Timer1Timer();
    form->Timer1Timer();
    delete form.data();
    EXPECT_EQ(keyboard.lights(), "NC-");
}

TEST_F(BackdropTest, TheTimerDrivesTheChaser) {
    keyboard.log.clear();
    QTimer::singleShot(400, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    EXPECT_GE(keyboard.log.size(), 4u);  // at least two ticks of read and write
    EXPECT_EQ(keyboard.log.substr(0, 2), "RW");
}

}  // namespace
}  // namespace korvanex::testing
