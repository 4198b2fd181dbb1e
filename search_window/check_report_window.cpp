/*
 * Turns the findings of a check into a table, a CSV text and a target for opening a folder. The
 * constructor moves them into FindingsModel, where the list, openFolder() and csvText() read them;
 * nothing changes them afterwards, so a row number in the view is also an index into the vector.
 * The disc passed in is kept for openFolder(), and saveReport() hands csvText() to saveCsvFile()
 * as a callback.
 */
#include "search_window/check_report_window.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>

#include "catalogue/result_table.h"
#include "platform/ui/application.h"
#include "platform/ui/handler_connection.h"
#include "platform/ui/text_codec.h"
#include "search_window/csv_file.h"
#include "search_window/folder_opener.h"
#include "search_window/list_window.h"

namespace korvanex {

namespace {

// data(), the captions in headerData() and the fields in csvText() follow this order, so a new
// column has to go into each of them.
enum Column { KindColumn, NameColumn, FolderColumn, ColumnCount };

}  // namespace

FindingsModel::FindingsModel(std::vector<CheckFinding> findings, QObject* parent)
    : QAbstractTableModel(parent), m_findings(std::move(findings)) {}

int FindingsModel::rowCount(const QModelIndex& parent) const {
    // In a table a valid parent is a cell, and cells have no children; a count other than 0 would
    // make it look like a tree.
    return parent.isValid() ? 0 : static_cast<int>(m_findings.size());
}

int FindingsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FindingsModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    // The row is used unchecked. It is in range for indexes this model made, as the vector keeps
    // its length.
    const CheckFinding& finding = m_findings[static_cast<std::size_t>(index.row())];
    switch (index.column()) {
        case KindColumn:
            return QString::fromUtf8(findingWord(finding.kind));
        case NameColumn:
            return displayText(finding.name);
        case FolderColumn:
            return displayText(finding.folder);
    }
    return {};
}

QVariant FindingsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    return columnCaption({"Befund", "Dateiname", "In Ordner"}, section, orientation, role);
}

CheckReportWindow::CheckReportWindow(QWidget* parent, const QString& title, const QString& summary,
                                     std::vector<CheckFinding> findings, DiscWanted disc)
    : QDialog(parent), m_disc(std::move(disc)) {
    setObjectName(QStringLiteral("CheckReport"));
    setWindowTitle(title);
    m_model = new FindingsModel(std::move(findings), this);

    summaryLabel = new QLabel(summary, this);
    summaryLabel->setObjectName(QStringLiteral("CheckSummary"));
    summaryLabel->setWordWrap(true);

    list = new QTableView(this);
    list->setObjectName(QStringLiteral("CheckFindings"));
    list->setModel(m_model);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->verticalHeader()->hide();
    list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list->setShowGrid(false);
    list->setColumnWidth(KindColumn, 80);
    list->setColumnWidth(NameColumn, 200);
    list->horizontalHeader()->setStretchLastSection(true);
    // Without findings the list and two of the buttons are hidden and the window shrinks to 420 x
    // 120 instead of 640 x 400.
    list->setVisible(m_model->rowCount() > 0);
    connectHandler(list, &QAbstractItemView::doubleClicked, this,
                   [this](const QModelIndex& index) { openFolder(index.row()); });

    const ListWindowButtons buttons =
        makeListWindowButtons(this, "Check", QStringLiteral("Bericht speichern..."));
    openFolderButton = buttons.openFolder;
    saveButton = buttons.save;
    closeButton = buttons.close;
    // Enter closes the report.
    closeButton->setDefault(true);
    const bool any = m_model->rowCount() > 0;
    // With nothing to show, the sentence stands alone.
    openFolderButton->setVisible(any);
    saveButton->setVisible(any);
    // With no current row the index is invalid and its row() is -1, which openFolder() turns away.
    connectHandler(openFolderButton, &QPushButton::clicked, this,
                   [this] { openFolder(list->currentIndex().row()); });
    connectHandler(saveButton, &QPushButton::clicked, this, &CheckReportWindow::saveReport);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    // Gives "Ordner öffnen" a target from the start.
    if (any)
        list->setCurrentIndex(m_model->index(0, 0));

    layOutListWindow(this, summaryLabel, list, buttons);
    resize(any ? 640 : 420, any ? 400 : 120);
}

void CheckReportWindow::openFolder(int row) {
    if (row < 0 || row >= m_model->rowCount())
        return;
    const CheckFinding& finding = m_model->findings()[static_cast<std::size_t>(row)];
    openHitFolder(this, m_disc, finding.folder, finding.name);
}

// Takes the strings as the findings hold them, not the display texts of the model. Without
// findings only the start with the captions is returned.
std::string CheckReportWindow::csvText() const {
    const ResultTableWriter writer(ResultTableWriter::Form::Csv);
    std::string out;
    writer.appendStart(out, {"Befund", "Dateiname", "In Ordner"});
    for (const CheckFinding& finding : m_model->findings())
        writer.appendRow(out, {findingWord(finding.kind), finding.name, finding.folder});
    return out;
}

// csvText() runs only once a name is chosen and any replacement is confirmed, so cancelling costs
// nothing. A failed write leaves this method as the exception from saveCsvFile().
void CheckReportWindow::saveReport() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    saveCsvFile(this, QDir(documents).filePath(QStringLiteral("Prüfbericht.csv")),
                [this] { return csvText(); });
}

}  // namespace korvanex
