/*
 * Checks the search window's geometry, first as plain numbers and then on an open window.
 * computeSearchLayout and startPosition are compared with tables worked out by hand, without a
 * window. The window tests then look for the same numbers on the controls: the row for 600 x 266
 * returns as the widths and positions after a resize. The height is tied to the result area: fixed
 * at 266 while it is closed, free up to the screen's height once a search has opened it, and fixed
 * again after the collapse.
 */
#include "search_window_fixture.h"

#include "search_window/search_layout.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace korvanex::testing {
namespace {

TEST(SearchLayoutNumbers, FollowTheOuterSize) {
    struct Row {
        int W, H;
        SearchLayout expected;
    };
    // The first five values grow with the window's width: from 473 to 600 each gains 127, such as
    // 329 to 456. The result height is H - 274, so 451 gives 177 and 266 gives -8. The columns
    // grow in proportion to the list and together stay narrower than it, 426 of 451.
    const Row rows[] = {
        // Design size, result area closed: the list has a negative height.
        {473, 266, {329, 225, 344, 380, 451, -8, 106, 120, 200}},
        {473, 451, {329, 225, 344, 380, 451, 177, 106, 120, 200}},
        {600, 266, {456, 352, 471, 507, 578, -8, 136, 154, 256}},
        {1024, 768, {880, 776, 895, 931, 1002, 494, 235, 267, 445}},
    };
    for (const Row& row : rows) {
        const SearchLayout got = computeSearchLayout(row.W, row.H);
        const SearchLayout& e = row.expected;
        SCOPED_TRACE(::testing::Message() << row.W << "x" << row.H);
        EXPECT_EQ(got.pageControlWidth, e.pageControlWidth);
        EXPECT_EQ(got.patternWidth, e.patternWidth);
        EXPECT_EQ(got.bigButtonLeft, e.bigButtonLeft);
        EXPECT_EQ(got.pictureLeft, e.pictureLeft);
        EXPECT_EQ(got.resultWidth, e.resultWidth);
        EXPECT_EQ(got.resultHeight, e.resultHeight);
        EXPECT_EQ(got.nameColumnWidth, e.nameColumnWidth);
        EXPECT_EQ(got.discColumnWidth, e.discColumnWidth);
        EXPECT_EQ(got.folderColumnWidth, e.folderColumnWidth);
    }
}

TEST(SearchStartPosition, CentresForTheOpenHeightAndMayBeNegative) {
    struct Row {
        int screenW, screenH, left, top;
    };
    // Half of what the screen leaves beside a window of 473 x 451: (1024 - 473) / 2 = 275 and (768
    // - 451) / 2 = 158. A height of 400 gives -51 / 2 = -25, rounded toward zero.
    const Row rows[] = {
        {1024, 768, 275, 158},
        {1024, 400, 275, -25},  // smaller than the open window
        {800, 600, 163, 74},
        {472, 450, 0, 0},  // -1 div 2 truncates toward zero
    };
    for (const Row& row : rows) {
        const WindowPosition pos = startPosition(row.screenW, row.screenH);
        EXPECT_EQ(pos.left, row.left) << row.screenW << "x" << row.screenH;
        EXPECT_EQ(pos.top, row.top) << row.screenW << "x" << row.screenH;
    }
}

class SearchWindowLayout : public SearchWindowTest {};

TEST_F(SearchWindowLayout, StartsAtDesignSizeCentredWithPatternBoxFocusedAndAreaClosed) {
    TSearchForm& w = openWindow();
    EXPECT_EQ(w.windowTitle(), "Korvanex");
    EXPECT_EQ(w.size(), QSize(473, 266));
    const QRect screen = w.screen()->geometry();
    const WindowPosition pos = startPosition(screen.width(), screen.height());
    EXPECT_EQ(w.pos(), QPoint(pos.left, pos.top));
    // The window becomes active only through the event loop, and before that no widget holds the
    // application's focus.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.isActiveWindow(); }, 1000));
    EXPECT_EQ(QApplication::focusWidget(), w.ComboBox1);
    EXPECT_FALSE(w.ListView1->isVisible());
    EXPECT_FALSE(w.BitBtn3->isVisible());
    EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet1);
    EXPECT_EQ(w.statusText(0), "v1.5");
    EXPECT_EQ(w.statusBar()->height(), 22);
}

TEST_F(SearchWindowLayout, WidthSixHundredMovesAndSizesTheControls) {
    TSearchForm& w = openWindow();
    w.resize(600, 266);
    EXPECT_EQ(w.PageControl1->width(), 456);
    EXPECT_EQ(w.ComboBox1->width(), 352);
    EXPECT_EQ(w.ListBox1->width(), 352);
    EXPECT_EQ(w.BitBtn1->x(), 471);
    EXPECT_EQ(w.BitBtn2->x(), 471);
    EXPECT_EQ(w.Image1->x(), 507);
    EXPECT_EQ(w.BitBtn3->x(), 507);
    EXPECT_EQ(w.ListView1->width(), 578);
    // The computed height is 266 - 274 = -8, but a widget cannot be less than 0 high.
    EXPECT_EQ(w.ListView1->height(), 0);  // closed area: no room at all
    EXPECT_EQ(w.ListView1->columnWidth(0), 136);
    EXPECT_EQ(w.ListView1->columnWidth(1), 154);
    EXPECT_EQ(w.ListView1->columnWidth(2), 256);
}

TEST_F(SearchWindowLayout, SizeLimitsFixTheHeightUntilASearchOpensTheArea) {
    registerCatalogues({"Eins"}, {folder("D:\\"), file("a.txt")});
    TSearchForm& w = openWindow();
    const int screenHeight = w.screen()->geometry().height();

    EXPECT_EQ(w.minimumSize(), QSize(473, 266));
    EXPECT_EQ(w.maximumHeight(), 266);
    // Both measures are out of bounds: 300 is raised to 473 and 400 cut to 266.
    w.resize(300, 400);  // dragging: never narrower than 473, never higher
    EXPECT_EQ(w.size(), QSize(473, 266));
    w.resize(700, 266);
    EXPECT_EQ(w.width(), 700);

    w.BitBtn1Click();
    EXPECT_EQ(w.minTrackHeight(), 266);
    EXPECT_EQ(w.maxTrackHeight(), screenHeight);
    EXPECT_EQ(w.maximumHeight(), screenHeight);
    // On a screen lower than 451 the opened window takes the screen's height instead.
    EXPECT_EQ(w.height(), std::min(451, screenHeight));
    EXPECT_EQ(w.ListView1->height(), w.height() - 274);
    w.resize(700, 300);
    EXPECT_EQ(w.height(), 300);

    w.BitBtn3Click();
    EXPECT_EQ(w.maxTrackHeight(), 266);
    EXPECT_EQ(w.height(), 266);
    // Accepted while the area was open, this height is cut back to 266 now that the collapse has
    // restored the limit.
    w.resize(700, 400);
    EXPECT_EQ(w.height(), 266);
}

}  // namespace
}  // namespace korvanex::testing
