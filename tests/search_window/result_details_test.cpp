/*
 * Checks the size and date columns of the result list and what depends on them: sorting, copied
 * rows, CSV and the deletion of catalogues. The tests register one and the same disc under several
 * names and write a details file for some of them, so rows with and without details stand side by
 * side. Details are tied to a catalogue line by its byte offset, and the expected values below
 * follow from the order of the lines in the disc.
 */
#include "search_window_fixture.h"

#include <QComboBox>
#include <QDateTime>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTest>

#include "catalogue/details_file.h"
#include "catalogue/hit_details.h"
#include "search_window/result_actions.h"
#include "search_window/result_model.h"

namespace korvanex::testing {
namespace {

// Four of the six lines can be hits: gross.bin, klein.txt, paket.zip and innen.txt, in that order.
// The row numbers in the tests count on it.
const std::vector<std::string> kDisc{folder("D:\\"),        file("gross.bin"), file("klein.txt"),
                                     folder("D:\\DATEN\\"), zip("paket.zip"),  member("innen.txt")};

// Nanoseconds per second. Times are written below in seconds, and 1700000000 times this still fits
// in 64 signed bits.
constexpr std::int64_t kNs = 1000000000;

// The details of kDisc: every record at its line's offset.
DiscDetails discDetails() {
    DiscDetails details;
    std::uint64_t offset = 0;
    // Both arrays run parallel to kDisc; the zeros at 0 and 3 stand at the folder lines and are
    // never read.
    const std::uint64_t sizes[] = {0, 1234567, 5, 0, 300, kUnknownSize};
    const std::int64_t times[] = {0, 1700000000, 1600000000, 0, 1650000000, kUnknownTime};
    for (std::size_t i = 0; i < kDisc.size(); ++i) {
        // The first byte tells the kind of line: 0x02 gets no record, and 0x04 gets the member
        // flag. An unknown time is passed on unscaled, because multiplying it would turn the
        // marker into an ordinary number.
        if (kDisc[i][0] != 0x02) {
            details.files.push_back({offset,
                                     sizes[i],
                                     times[i] == kUnknownTime ? kUnknownTime : times[i] * kNs,
                                     kDisc[i][0] == 0x04 ? kDetailMember : 0u,
                                     {}});
        }
        // Advanced for folder lines too, although they have no record; otherwise the records after
        // them would point into the wrong lines.
        offset += kDisc[i].size() + 2;  // the line and its CR LF
    }
    return details;
}

class ResultDetails : public SearchWindowTest {
protected:
    // The cast holds only while the list shows a ResultModel directly, with no proxy between; a
    // window must be open first.
    ResultModel& model() const { return *static_cast<ResultModel*>(form->ListView1->model()); }
    QString cell(int row, int column) const {
        return model().data(model().index(row, column)).toString();
    }
    void search() {
        TSearchForm& w = openWindow();
        w.resize(900, 600);
        w.ComboBox1->setEditText("*");
        w.BitBtn1Click();
    }
};

TEST_F(ResultDetails, SizeAndDateBesideTheHitsWhereTheCatalogueHasDetails) {
    registerCatalogues({"Neu", "Alt"}, kDisc);
    ASSERT_FALSE(writeDetailsFile(path("Neu.qmv"), discDetails()));
    search();
    // Two catalogues with four hits each: rows 0 to 3 come from Neu, rows 4 to 7 from Alt.
    ASSERT_EQ(model().rowCount(), 8);
    EXPECT_EQ(model().columnCount(), 5);
    EXPECT_EQ(model().headerData(3, Qt::Horizontal).toString(), "Größe");
    EXPECT_EQ(model().headerData(4, Qt::Horizontal).toString(), "Datum");

    // Formatted here through the same local time zone, so the expectation holds wherever the test
    // runs.
    const QString date =
        QDateTime::fromSecsSinceEpoch(1700000000).toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    const struct {
        int row;
        const char* name;
        const char* size;
        QString date;
    } table[] = {
        {0, "gross.bin", "1.234.567", date},
        {1, "klein.txt", "5",
         QDateTime::fromSecsSinceEpoch(1600000000).toString(QStringLiteral("dd.MM.yyyy HH:mm"))},
        {3, "innen.txt", "", ""},  // a member the archive gave neither
        {4, "gross.bin", "", ""},  // the catalogue without details
    };
    for (const auto& row : table) {
        EXPECT_EQ(cell(row.row, ResultModel::NameColumn), row.name) << row.row;
        EXPECT_EQ(cell(row.row, ResultModel::SizeColumn), row.size) << row.row;
        EXPECT_EQ(cell(row.row, ResultModel::DateColumn), row.date) << row.row;
    }
    EXPECT_EQ(model().sizeOf(0), 1234567u);
    EXPECT_EQ(model().modifiedOf(1), 1600000000 * kNs);

    // By size: known sizes ascending, then the rows without one in the order found.
    model().sort(ResultModel::SizeColumn, Qt::AscendingOrder);
    std::vector<QString> sizes;
    for (int row = 0; row < model().rowCount(); ++row)
        sizes.push_back(cell(row, ResultModel::SizeColumn));
    // The blanks are innen.txt of Neu and the four rows of Alt, five in all. They follow the known
    // sizes and are not treated as zero.
    EXPECT_EQ(sizes, (std::vector<QString>{"5", "300", "1.234.567", "", "", "", "", ""}));
    EXPECT_EQ(cell(3, ResultModel::CatalogueColumn), "Neu") << "the member, found first";
    // Turning the order round must not lift the undated rows to the top: the newest known date,
    // 1700000000, comes first.
    model().sort(ResultModel::DateColumn, Qt::DescendingOrder);
    EXPECT_EQ(cell(0, ResultModel::NameColumn), "gross.bin");
    EXPECT_EQ(cell(0, ResultModel::CatalogueColumn), "Neu");
}

TEST_F(ResultDetails, CopyAndCsvCarrySizeInBytesAndIsoDate) {
    registerCatalogues({"Neu", "Alt"}, kDisc);
    ASSERT_FALSE(writeDetailsFile(path("Neu.qmv"), discDetails()));
    search();
    // The expected date text comes from the function for detail times, not from the pattern the
    // cells use.
    FileDetails gross;
    gross.modifiedNs = 1700000000 * kNs;
    const std::string date = detailTimeText(gross);
    form->ListView1->selectionModel()->select(
        model().index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    form->ListView1->selectionModel()->select(
        model().index(4, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The row from Alt keeps its two empty fields at the end, so both copied lines have five
    // columns.
    EXPECT_EQ(form->resultActions()->selectedRowsText(),
              "gross.bin\tNeu\tD:\\\t1234567\t" + date + "\ngross.bin\tAlt\tD:\\\t\t\n");
    const std::string csv = form->resultActions()->csvText();
    // The header is cut out up to and including its first CR LF; the UTF-8 byte order mark stands
    // before the first caption.
    EXPECT_EQ(csv.substr(0, csv.find("\r\n") + 2),
              "\xEF\xBB\xBF"
              "Dateiname,CD-ROM,In Ordner,Größe,Datum\r\n");
    EXPECT_NE(csv.find("gross.bin,Neu,D:\\,1234567," + date + "\r\n"), std::string::npos) << csv;
}

TEST_F(ResultDetails, WithoutDetailsTheListAndItsExportsAreAsBefore) {
    registerCatalogues({"Alt"}, kDisc);
    search();
    ASSERT_EQ(model().rowCount(), 4);
    EXPECT_EQ(cell(0, ResultModel::SizeColumn), "");
    const std::string csv = form->resultActions()->csvText();
    // Without any details the two columns are missing altogether, header included, rather than
    // being there and empty.
    EXPECT_EQ(csv,
              "\xEF\xBB\xBF"
              "Dateiname,CD-ROM,In Ordner\r\n"
              "gross.bin,Alt,D:\\\r\nklein.txt,Alt,D:\\\r\npaket.zip,Alt,D:\\DATEN\\\r\n"
              "innen.txt,Alt,D:\\DATEN\\paket.zip\r\n");
}

TEST_F(ResultDetails, DeletingACatalogueDeletesItsDetailsToo) {
    registerCatalogues({"A", "B", "C"}, kDisc);
    for (const char* name : {"A.qmv", "B.qmv", "C.qmv"})
        ASSERT_FALSE(writeDetailsFile(path(name), discDetails()));
    openWindow();
    mark({1});
    // The first answer confirms removing the entry, the second decides about its files.
    dialogs.boxAnswers = {BoxButton::Yes, BoxButton::Yes};
    form->loeschen1Click();
    EXPECT_FALSE(exists("B.qmv"));
    EXPECT_FALSE(exists("B.qmv.details"));
    EXPECT_TRUE(exists("A.qmv.details") && exists("C.qmv.details"));

    // Entries removed without their files keep both.
    mark({0});
    dialogs.boxAnswers = {BoxButton::Yes, BoxButton::No};
    form->loeschen1Click();
    EXPECT_TRUE(exists("A.qmv") && exists("A.qmv.details"));
}

}  // namespace
}  // namespace korvanex::testing
