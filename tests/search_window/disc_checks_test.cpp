// The disc checks from the window: the progress window, the report and the duplicates window,
// over catalogues that korvanex-cli reads from real trees.

#include "search_window/disc_checks.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <atomic>
#include <functional>

#include "search_window/check_progress_dialog.h"
#include "search_window/check_report_window.h"
#include "search_window/duplicates_window.h"
#include "support/cli_runner.h"
#include "support/scripted_dialogs.h"

namespace korvanex::testing {
namespace {

// Runs `inspect` on the first top-level widget of type T once it is shown, then closes it.
template <typename T>
void whenShown(std::function<void(T*)> inspect) {
    // Set up before the call under test, because the report window holds that call until it is
    // closed; the inspection has to run from the event loop meanwhile. The timer has no parent and
    // keeps polling until a match is shown, then disposes of itself.
    auto* timer = new QTimer;
    timer->setInterval(20);
    // inspect is copied into the handler since the parameter is gone once whenShown returns. What
    // the caller's lambda captures by reference must live until the window has been seen.
    QObject::connect(timer, &QTimer::timeout, [timer, inspect] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* found = qobject_cast<T*>(widget);
            if (found && found->isVisible()) {
                // Stopped first, so an event loop run by inspect cannot enter the handler again.
                // deleteLater is needed because the timer is still emitting the signal that runs
                // this code.
                timer->stop();
                timer->deleteLater();
                inspect(found);
                // Closing the window lets the blocked call return to the test.
                found->close();
                return;
            }
        }
    });
    timer->start();
}

// Takes the top-level rows as displayed text; children of a tree model are not visited.
std::vector<QStringList> rowsOf(const QAbstractItemModel* model) {
    std::vector<QStringList> rows;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < model->columnCount(); ++c)
            row << model->index(r, c).data().toString();
        rows.push_back(row);
    }
    return rows;
}

class DiscChecksTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The scripted dialogs are a member of the fixture, so TearDown takes them out again
        // before they are destroyed.
        setDialogs(&dialogs);
        disc = dir.path() + "/disc";
        makeFolder(disc + "/Texte");
        writeFile(disc + "/liesmich.txt", "Bitte lesen.\n");
        writeFile(disc + "/Texte/brief.txt", "Sehr geehrte Damen und Herren,\n");
        catalog = dir.path() + "/disc.qmv";
        // Checksums in the catalogue let the checks compare contents and not just names and sizes.
        const auto scanned = run({"scan", "--checksums", disc, catalog});
        ASSERT_EQ(scanned.exitCode, 0) << scanned.err;
    }
    void TearDown() override { setDialogs(nullptr); }

    TempDir dir;
    ScriptedDialogs dialogs{ScriptedDialogs::Unscripted::Default};
    std::string disc, catalog;
};

TEST_F(DiscChecksTest, ABackupThatHoldsEverythingIsSaidToBeComplete) {
    const std::string backup = dir.path() + "/backup";
    makeFolder(backup + "/alt");
    // Same content as Texte/brief.txt under another name and folder, and the second file differs
    // in the case of its name. Both must still count as backed up.
    writeFile(backup + "/alt/kopie.txt", "Sehr geehrte Damen und Herren,\n");
    writeFile(backup + "/LIESMICH.TXT", "Bitte lesen.\n");
    dialogs.folderAnswers = {QString::fromStdString(backup)};
    QString summary;
    // Starts as true, so only the inspection can turn it false.
    bool listShown = true;
    whenShown<CheckReportWindow>([&](CheckReportWindow* report) {
        summary = report->summaryLabel->text();
        listShown = report->list->isVisibleTo(report);
    });
    checkBackup(nullptr, CheckedCatalogue{catalog, DiscWanted{"", "", "Urlaub"}});
    EXPECT_TRUE(
        summary.startsWith(QStringLiteral("Die Sicherung ist vollständig: alle 2 Dateien "
                                          "der CD »Urlaub«")))
        << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("Inhalt verglichen"))) << summary.toStdString();
    EXPECT_FALSE(listShown);
    ASSERT_EQ(dialogs.folderTitles.size(), 1u);
}

TEST_F(DiscChecksTest, WhatABackupLacksIsListedAndSavedAsCsv) {
    const std::string backup = dir.path() + "/backup";
    makeFolder(backup);
    writeFile(backup + "/liesmich.txt", "Bitte lesen.\n");
    dialogs.folderAnswers = {QString::fromStdString(backup)};
    std::vector<QStringList> rows;
    std::string csv;
    whenShown<CheckReportWindow>([&](CheckReportWindow* report) {
        rows = rowsOf(report->list->model());
        // Taken while the window is still open; it is closed right after the inspection.
        csv = report->csvText();
    });
    checkBackup(nullptr, CheckedCatalogue{catalog, DiscWanted{"", "", "Urlaub"}});
    ASSERT_EQ(rows.size(), 1u);
    // The folder comes from the catalogue, where "Texte" is upper-cased and the scanned folder
    // stands as D:\.
    EXPECT_EQ(rows[0], (QStringList{"fehlt", "brief.txt", "D:\\TEXTE\\"}));
    // A UTF-8 byte order mark and CRLF line ends. The literal is split because "Bef" are hex
    // digits and would be drawn into the escape before them.
    EXPECT_EQ(csv,
              "\xEF\xBB\xBF"
              "Befund,Dateiname,In Ordner\r\nfehlt,brief.txt,D:\\TEXTE\\\r\n");
}

TEST_F(DiscChecksTest, CancellingTheFolderQuestionChecksNothing) {
    // nullopt is the answer of a cancelled folder dialog.
    dialogs.folderAnswers = {std::nullopt};
    checkBackup(nullptr, CheckedCatalogue{catalog, DiscWanted{"", "", "Urlaub"}});
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<CheckReportWindow*>(widget), nullptr);
}

TEST_F(DiscChecksTest, DuplicatesAcrossTheDiscsAreGroupedInTheirWindow) {
    const std::string other = dir.path() + "/other";
    makeFolder(other);
    writeFile(other + "/liesmich.txt", "Bitte lesen.\n");
    const std::string otherCatalog = dir.path() + "/other.qmv";
    ASSERT_EQ(run({"scan", "--checksums", other, otherCatalog}).exitCode, 0);
    // Returns with its window still open, unlike checkBackup, so the test looks for the window
    // afterwards and closes it itself.
    showDuplicates(nullptr, {CheckedCatalogue{catalog, DiscWanted{"", "", "Erste"}},
                             CheckedCatalogue{otherCatalog, DiscWanted{"", "", "Zweite"}}});
    DuplicatesWindow* window = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<DuplicatesWindow*>(widget))
            window = found;
    }
    ASSERT_NE(window, nullptr);
    const QAbstractItemModel* model = window->view->model();
    // brief.txt is on one disc only, so liesmich.txt forms the single group.
    ASSERT_EQ(model->rowCount(), 1);
    const QModelIndex group = model->index(0, 0);
    EXPECT_EQ(group.data().toString(), QStringLiteral("liesmich.txt"));
    EXPECT_EQ(model->index(0, 2).data().toString(), QStringLiteral("2 Kopien"));
    ASSERT_EQ(model->rowCount(group), 2);
    // Column 2 holds the number of copies in a group's row but the disc in the rows below it.
    EXPECT_EQ(model->index(1, 2, group).data().toString(), QStringLiteral("Zweite"));
    // The file is flat: the group number is repeated on each copy's line. 13 is the byte count of
    // "Bitte lesen." and its newline.
    EXPECT_EQ(window->csvText(),
              "\xEF\xBB\xBF"
              "Gruppe,Größe,Dateiname,CD-ROM,In Ordner\r\n"
              "1,13,liesmich.txt,Erste,D:\\\r\n"
              "1,13,liesmich.txt,Zweite,D:\\\r\n");
    window->close();
}

TEST(CheckProgressDialogTest, AbbrechenStopsTheWorkAndTheWindowWaitsForIt) {
    CheckProgress progress;
    progress.filesTotal = 10;
    CheckProgressDialog window(nullptr, QStringLiteral("Prüfen"), progress);
    // run blocks the test's thread, so the click is scheduled beforehand. By then the work has
    // normally set its 3, and refresh shows it without waiting for the window's own update.
    QTimer::singleShot(100, &window, [&] {
        window.refresh();
        EXPECT_EQ(window.filesLabel->text(), QStringLiteral("3 von 10"));
        QTest::mouseClick(window.cancelButton, Qt::LeftButton);
    });
    // Atomic because the work sets it on another thread.
    std::atomic<bool> sawStop{false};
    window.run([&] {
        progress.filesDone = 3;
        while (!progress.stop)
            QThread::msleep(5);
        // Set after the loop has seen the stop. Finding it true behind run proves that run waited
        // for the work to end.
        sawStop = true;
    });
    EXPECT_TRUE(sawStop);
    EXPECT_FALSE(window.cancelButton->isEnabled());
}

TEST(CheckProgressDialogTest, AFailureOfTheWorkArrivesOnTheCallersThread) {
    CheckProgress progress;
    CheckProgressDialog window(nullptr, QStringLiteral("Prüfen"), progress);
    // The exception is thrown on the work's thread and has to come out of run, where a caller can
    // catch it.
    EXPECT_THROW(window.run([] { throw std::runtime_error("kaputt"); }), std::runtime_error);
}

TEST(GermanNumbers, GroupDigitsAndNameBytes) {
    EXPECT_EQ(germanNumberText(0), QStringLiteral("0"));
    EXPECT_EQ(germanNumberText(1234567), QStringLiteral("1.234.567"));
    EXPECT_EQ(germanBytes(512), QStringLiteral("512 Bytes"));
    // 1536 / 1024 is 1.5, written with a decimal comma.
    EXPECT_EQ(germanBytes(1536), QStringLiteral("1,5 KB"));
    // The ull suffix on the first factor makes the whole product 64 bits wide; 5,368,709,120 would
    // overflow an int.
    EXPECT_EQ(germanBytes(5ull * 1024 * 1024 * 1024), QStringLiteral("5,0 GB"));
}

}  // namespace
}  // namespace korvanex::testing
