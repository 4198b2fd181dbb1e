#include "search_window/result_model.h"

#include <gtest/gtest.h>
#include <QSignalSpy>

namespace korvanex::testing {
namespace {

QString cell(const ResultModel& model, int row, int column) {
    return model.data(model.index(row, column)).toString();
}

class ResultModelTest : public ::testing::Test {
protected:
    void SetUp() override { model.startRun({"Eins", "Zw\xe4i"}); }
    ResultModel model;
};

// Views learn of rows only per batch: one insertion for all rows added since the last one.
TEST_F(ResultModelTest, RowsReachTheViewsOneBatchAtATime) {
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.addRow(0, "a.txt", "D:\\");
    model.addRow(0, "b.txt", "D:\\");
    model.addRow(1, "c.txt", "D:\\X\\");
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.addedRows(), 3u);
    model.publishRows();
    model.publishRows();  // nothing new: no signal
    model.addRow(1, "d.txt", "D:\\X\\");
    model.publishRows();
    ASSERT_EQ(inserted.count(), 2);
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    EXPECT_EQ(inserted[0][2].toInt(), 2);
    EXPECT_EQ(inserted[1][1].toInt(), 3);
    EXPECT_EQ(inserted[1][2].toInt(), 3);
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0) << "a flat list";
}

// Texts by the display rule (UTF-8, else Windows-1252), the description through the index.
TEST_F(ResultModelTest, CellsShowTheStoredBytes) {
    model.addRow(1, "gr\xfc\xdf.txt", "D:\\\xc4RGER\\");
    model.addRow(0, "\xc3\xa4.txt", "D:\\");
    model.publishRows();
    EXPECT_EQ(cell(model, 0, 0), QStringLiteral("grüß.txt"));
    EXPECT_EQ(cell(model, 0, 1), QStringLiteral("Zwäi"));
    EXPECT_EQ(cell(model, 0, 2), QStringLiteral("D:\\ÄRGER\\"));
    EXPECT_EQ(cell(model, 1, 0), QStringLiteral("ä.txt"));
    EXPECT_EQ(cell(model, 1, 1), QStringLiteral("Eins"));
    EXPECT_EQ(model.nameBytes(0), "gr\xfc\xdf.txt");
    EXPECT_EQ(model.catalogueIndex(0), 1u);
    EXPECT_EQ(model.catalogueDescription(0), "Zw\xe4i");
    EXPECT_EQ(model.folderBytes(0), "D:\\\xc4RGER\\");
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Dateiname");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "CD-ROM");
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "In Ordner");
}

// An edit in place changes the text of that one cell and nothing else.
TEST_F(ResultModelTest, EditInPlaceChangesOnlyThatCell) {
    model.addRow(0, "a.txt", "D:\\");
    model.addRow(0, "b.txt", "D:\\");
    model.publishRows();
    EXPECT_TRUE(model.flags(model.index(0, 2)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.setData(model.index(1, 2), QStringLiteral("anders")));
    EXPECT_EQ(cell(model, 1, 2), "anders");
    EXPECT_EQ(cell(model, 0, 2), "D:\\");
    EXPECT_EQ(cell(model, 1, 0), "b.txt");
    EXPECT_EQ(model.folderBytes(1), "D:\\") << "the stored row stays";
}

// Emptying drops published and waiting rows and the edits, with one reset.
TEST_F(ResultModelTest, ClearEmptiesEverything) {
    model.addRow(0, "a.txt", "D:\\");
    model.publishRows();
    model.setData(model.index(0, 0), QStringLiteral("x"));
    model.addRow(0, "b.txt", "D:\\");
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.clear();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.addedRows(), 0u);
    model.addRow(0, "c.txt", "D:\\");
    model.publishRows();
    EXPECT_EQ(cell(model, 0, 0), "c.txt");
}

}  // namespace

}  // namespace korvanex::testing
