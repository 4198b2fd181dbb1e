#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <string>

#include "catalogue/result_table.h"
#include "platform/drives/disc_match.h"

class QAction;
class QMenu;
class QTableView;

namespace korvanex {

class ResultModel;

// The result list's own commands, in its context menu: "Ordner öffnen" (also a double click on
// a row and Enter on the selected row), "Kopieren" (the selected rows as tab-separated text on
// the clipboard, also Ctrl+C) and "Ergebnisliste speichern..." (the rows shown as a CSV file).
// Rows can be selected several at a time (Ctrl and Shift with the mouse, Ctrl+A).
class ResultActions : public QObject {
    Q_OBJECT
public:
    // What is known of the disc of the run's catalogue `index` (the model's catalogue index).
    using DiscOf = std::function<DiscWanted(std::uint32_t index)>;

    // view and model belong to the window and must outlive this object.
    ResultActions(QTableView* view, ResultModel* model, DiscOf discOf);

    // "Ordner öffnen" for `row`; nothing for a row that does not exist.
    void openFolder(int row);
    // The selected rows, in list order, as the clipboard gets them.
    std::string selectedRowsText() const;
    void copySelectedRows();
    // Asks for a file name (appending ".csv" to a name without extension), asks before
    // replacing an existing file, and writes every row in one replacement of the file. The
    // dialog starts in the folder of the last list saved in this run, else in the documents
    // folder, proposing "Ergebnisliste.csv". Throws
    // std::runtime_error with the German text when the file cannot be written.
    void saveResultList();
    // Every row of the list as CSV, as saveResultList writes it. A cell typed over in place is
    // written as shown.
    std::string csvText() const;

    QMenu* menu() const { return m_menu; }
    QAction* openFolderAction = nullptr;
    QAction* copyAction = nullptr;
    QAction* saveAction = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void appendRow(std::string& out, const ResultTableWriter& writer, int row,
                   bool withDetails) const;
    void updateActions();

    QTableView* m_view;
    ResultModel* m_model;
    DiscOf m_discOf;
    QMenu* m_menu;
    QString m_lastSaveFolder;  // where the last list of this run was saved
};

}  // namespace korvanex
