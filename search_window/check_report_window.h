#pragma once

#include <QAbstractTableModel>
#include <QDialog>

#include <vector>

#include "catalogue/disc_check.h"
#include "platform/drives/disc_match.h"

class QLabel;
class QPushButton;
class QTableView;

namespace korvanex {

// The findings of a check as a list: "Befund", "Dateiname", "In Ordner".
class FindingsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit FindingsModel(std::vector<CheckFinding> findings, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    const std::vector<CheckFinding>& findings() const { return m_findings; }

private:
    std::vector<CheckFinding> m_findings;
};

// What a check found, in a window of its own: a sentence that says the outcome (all in order,
// or how many files differ), the findings in a list, "Ordner öffnen" for the selected row (on
// the disc that was checked against), "Bericht speichern..." (the list as CSV) and "Schließen".
class CheckReportWindow : public QDialog {
    Q_OBJECT
public:
    // `summary` is the outcome's sentence; `disc` the disc "Ordner öffnen" asks for.
    CheckReportWindow(QWidget* parent, const QString& title, const QString& summary,
                      std::vector<CheckFinding> findings, DiscWanted disc);

    // "Ordner öffnen" for `row`; nothing for a row that does not exist.
    void openFolder(int row);
    // The findings as the CSV file "Bericht speichern..." writes.
    std::string csvText() const;
    void saveReport();

    QLabel* summaryLabel = nullptr;
    QTableView* list = nullptr;
    QPushButton* openFolderButton = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* closeButton = nullptr;

private:
    FindingsModel* m_model = nullptr;
    DiscWanted m_disc;
};

}  // namespace korvanex
