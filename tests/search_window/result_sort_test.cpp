/*
 * Checks sorting of the result list, by real clicks on the captions and by calling the handler
 * directly. Each test registers a disc, searches for everything and compares the rows before and
 * after sorting. Sorting is stable with respect to the order in which the hits were found,
 * whatever sort came before, and the model's row numbers change with it. Selection, typed texts
 * and copied rows therefore have to move along with their hits.
 */
#include "search_window_fixture.h"

#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTest>

#include "search_window/result_actions.h"
#include "search_window/result_model.h"

namespace korvanex::testing {
namespace {

// The names tell a reader's order from a byte order: by bytes, modell_10 would come before
// modell_9, Modell_2 before both and the umlaut last.
const std::vector<std::string> kDisc{folder("D:\\PROJEKT\\"), file("modell_10.dwg"),
                                     file("Modell_2.dwg"),    file("\xc3\xa4nderung.txt"),
                                     folder("D:\\ALT\\"),     file("zeichnung.dwg"),
                                     file("modell_9.dwg")};

class ResultSort : public SearchWindowTest {
protected:
    std::vector<QString> column(int c) const {
        std::vector<QString> texts;
        // Cells follow the visible columns: 0 name, 1 catalogue, 2 folder.
        for (const auto& row : resultRows())
            texts.push_back(row[static_cast<std::size_t>(c)]);
        return texts;
    }
    // Clicks the caption of `logical` as the user does.
    void clickCaption(int logical) {
        // The position is relative to the header's viewport, so the click goes there. The middle
        // of the section keeps clear of its edges, where a press would start resizing the column.
        QHeaderView* header = form->ListView1->horizontalHeader();
        const int x = header->sectionViewportPosition(logical) + header->sectionSize(logical) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    }
};

// Names in the order a reader expects, a second click the other way round, and a new search
// back in the order found.
TEST_F(ResultSort, CaptionClicksSortAndANewSearchShowsTheFoundOrder) {
    registerCatalogues({"Zeichnungen", "Archiv"}, kDisc);
    TSearchForm& w = openWindow();
    w.resize(700, 600);
    w.ComboBox1->setEditText("*");
    w.BitBtn1Click();
    const std::vector<QString> found = column(0);
    // Five files on each of two discs; the folder lines give no rows.
    ASSERT_EQ(found.size(), 10u);
    const QHeaderView* header = w.ListView1->horizontalHeader();
    EXPECT_FALSE(header->isSortIndicatorShown());

    clickCaption(ResultModel::NameColumn);
    EXPECT_EQ(column(0),
              (std::vector<QString>{"änderung.txt", "änderung.txt", "Modell_2.dwg", "Modell_2.dwg",
                                    "modell_9.dwg", "modell_9.dwg", "modell_10.dwg",
                                    "modell_10.dwg", "zeichnung.dwg", "zeichnung.dwg"}));
    // Equal names keep the order found: the first disc's row first.
    EXPECT_EQ(resultRows()[0][1], "Zeichnungen");
    EXPECT_EQ(resultRows()[1][1], "Archiv");
    EXPECT_TRUE(header->isSortIndicatorShown());
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);

    // The second click on the same caption reverses the order of the names only. Reversing the
    // whole list would put the row from Archiv first.
    clickCaption(ResultModel::NameColumn);
    EXPECT_EQ(column(0).front(), "zeichnung.dwg");
    EXPECT_EQ(resultRows()[0][1], "Zeichnungen") << "equal rows keep the found order";
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);

    // Archiv was searched second but sorts first. The list was in descending name order just
    // before, so finding found[0] on top shows that ties go back to the search order and not to
    // the previous sort.
    clickCaption(ResultModel::CatalogueColumn);
    EXPECT_EQ(column(1).front(), "Archiv");
    EXPECT_EQ(column(0)[0], found[0]) << "within a disc, the order found";
    clickCaption(ResultModel::FolderColumn);
    EXPECT_EQ(column(2).front(), "D:\\ALT\\");
    EXPECT_EQ(w.sortColumn(), ResultModel::FolderColumn);

    // Started with the sorted results still shown: the run itself has to drop the sort, the
    // indicator and the sort column.
    w.BitBtn1Click();
    EXPECT_EQ(column(0), found);
    EXPECT_FALSE(header->isSortIndicatorShown());
    EXPECT_EQ(w.sortColumn(), -1);
}

// The selected row, a text typed over a cell and what the commands read follow their row.
TEST_F(ResultSort, SelectionAndEditsFollowTheirRows) {
    registerCatalogues({"Zeichnungen"}, kDisc);
    TSearchForm& w = openWindow();
    w.ComboBox1->setEditText("*");
    w.BitBtn1Click();
    ResultModel& model = *w.resultModel();
    // Row 0 is modell_10.dwg: select it and type over its folder cell.
    w.ListView1->setCurrentIndex(model.index(0, 0));
    model.setData(model.index(0, ResultModel::FolderColumn), QStringLiteral("getippt"));
    w.ListView1ColumnClick(ResultModel::NameColumn);
    const int now = w.ListView1->currentIndex().row();
    EXPECT_EQ(model.nameBytes(now), "modell_10.dwg");
    // Ascending order is änderung, Modell_2, modell_9, modell_10, zeichnung, which moves the row
    // from 0 to 3.
    EXPECT_EQ(now, 3);
    EXPECT_EQ(model.text(now, ResultModel::FolderColumn), "getippt");
    // Row 0 is now änderung.txt; an edit kept by row number would show up here.
    EXPECT_EQ(model.text(0, ResultModel::FolderColumn), "D:\\PROJEKT\\");
    EXPECT_TRUE(w.ListView1->selectionModel()->isRowSelected(now, {}));
    // The copied line carries the typed folder text instead of the stored one.
    EXPECT_EQ(w.resultActions()->selectedRowsText(), "modell_10.dwg\tZeichnungen\tgetippt\n");
}

}  // namespace
}  // namespace korvanex::testing
