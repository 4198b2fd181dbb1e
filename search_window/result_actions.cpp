/*
 * Gives the result table its context menu, keys and double click, and turns its rows into text.
 * Opening a folder passes the row's catalogue bytes and its disc to openHitFolder. Copying and
 * saving both build their rows with appendRow, which prefers text the user typed into a cell, so
 * clipboard and CSV agree on the contents. The delegate holds back the in-place editor after a
 * double click.
 */
#include "search_window/result_actions.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QTableView>

#include <errno.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "catalogue/format.h"
#include "catalogue/hit_details.h"
#include "platform/fs/case_path.h"
#include "platform/fs/file_io.h"
#include "platform/fs/file_system.h"
#include "platform/text/system_error_text.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/handler_connection.h"
#include "platform/ui/text_codec.h"
#include "search_window/csv_file.h"
#include "search_window/folder_opener.h"
#include "search_window/result_model.h"

namespace korvanex {

namespace {

// The list's cells stay editable in place, but a double click opens the folder only: the
// edit that the click on an already selected row has scheduled is not started.
class NoEditAfterDoubleClick : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Notes the row and starts the clock that createEditor checks.
    void doubleClicked(int row) {
        m_row = row;
        m_since.start();
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        // With a double click interval of 400 ms, this row gets no editor for 650 ms, while other
        // rows can be edited at once. The clock is invalid until the first double click. Returning
        // nullptr means that no editor opens.
        if (index.row() == m_row && m_since.isValid() &&
            m_since.elapsed() < QApplication::doubleClickInterval() + 250)
            return nullptr;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

private:
    // Matches no valid index, so nothing is held back at first.
    int m_row = -1;
    QElapsedTimer m_since;
};

}  // namespace

// The view is the parent, so it deletes this object together with itself.
ResultActions::ResultActions(QTableView* view, ResultModel* model, DiscOf discOf)
    : QObject(view), m_view(view), m_model(model), m_discOf(std::move(discOf)) {
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    m_view->installEventFilter(this);

    m_menu = new QMenu(m_view);
    m_menu->setObjectName(QStringLiteral("ResultMenu"));
    auto action = [this](const char* name, const QString& text, std::function<void()> run) {
        QAction* a = m_menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connectHandler(a, &QAction::triggered, this, std::move(run));
        return a;
    };
    openFolderAction = action("OrdnerOeffnen", QStringLiteral("Ordner öffnen"), [this] {
        // Without a current cell the row is -1, which openFolder ignores.
        openFolder(m_view->currentIndex().isValid() ? m_view->currentIndex().row() : -1);
    });
    copyAction = action("Kopieren", QStringLiteral("Kopieren"), [this] { copySelectedRows(); });
    m_menu->addSeparator();
    saveAction = action("ErgebnislisteSpeichern", QStringLiteral("Ergebnisliste speichern..."),
                        [this] { saveResultList(); });
    QFont bold = openFolderAction->font();
    bold.setBold(true);
    openFolderAction->setFont(bold);  // what the double click does

    connect(m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The enabled states are worked out just before the menu appears, so changes to rows or
        // selection need not be tracked.
        updateActions();
        m_menu->popup(m_view->viewport()->mapToGlobal(at));
    });
    auto* delegate = new NoEditAfterDoubleClick(m_view);
    m_view->setItemDelegate(delegate);
    connectHandler(m_view, &QAbstractItemView::doubleClicked, this,
                   [this, delegate](const QModelIndex& index) {
                       // The delegate has to know first: openFolder may wait in the disc box's own
                       // event loop, where the scheduled edit would otherwise come due.
                       delegate->doubleClicked(index.row());
                       openFolder(index.row());
                   });
}

void ResultActions::updateActions() {
    const bool hasRows = m_model->rowCount() > 0;
    // Opening works on the current cell, copying on the selection; the two can differ, so each has
    // its own test.
    openFolderAction->setEnabled(hasRows && m_view->currentIndex().isValid());
    copyAction->setEnabled(hasRows && m_view->selectionModel()->hasSelection());
    saveAction->setEnabled(hasRows);
}

bool ResultActions::eventFilter(QObject* watched, QEvent* event) {
    // Keys typed into a cell's editor go to the editor, not to the view.
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            m_view->currentIndex().isValid()) {
            // Event filters are called directly, not through connectHandler, so the work is
            // wrapped in runHandler here.
            Application::runHandler([this] { openFolder(m_view->currentIndex().row()); });
            return true;
        }
        if (key->matches(QKeySequence::Copy)) {
            Application::runHandler([this] { copySelectedRows(); });
            // Stops the key here. The view's own handling of Copy would put the text of the
            // current cell alone on the clipboard.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void ResultActions::openFolder(int row) {
    if (row < 0 || row >= m_model->rowCount())
        return;
    // The bytes of the catalogue, not text edited in the cell, since the path has to match the
    // disc. They are copied because a folder hit changes both below.
    std::string folder(m_model->folderBytes(row));
    std::string name(m_model->nameBytes(row));
    if (m_model->isFolder(row)) {
        // A folder found by its name opens itself, not the folder that holds it.
        folder += name;
        // For folder `DATA\` and name `IMG` the call gets `DATA\IMG` and an empty name.
        name.clear();
    }
    openHitFolder(m_view->window(), m_discOf(m_model->catalogueIndex(row)), folder, name);
}

// Appends one row for either output form; `writer` decides the format. `withDetails` must be the
// same for all rows of a text, or their column counts would differ.
void ResultActions::appendRow(std::string& out, const ResultTableWriter& writer, int row,
                              bool withDetails) const {
    using Column = ResultModel::Column;
    // A null pointer means there is no typed text for that cell, and the catalogue's value is used
    // instead.
    const QString* name = m_model->editedText(row, Column::NameColumn);
    const QString* disc = m_model->editedText(row, Column::CatalogueColumn);
    const QString* folder = m_model->editedText(row, Column::FolderColumn);
    // Typed text is UTF-8, which the display rule keeps as it is.
    const std::string nameText = name ? userBytes(*name) : std::string(m_model->nameBytes(row));
    const std::string discText = disc ? userBytes(*disc) : m_model->catalogueDescription(row);
    const std::string folderText =
        folder ? userBytes(*folder) : std::string(m_model->folderBytes(row));
    if (!withDetails) {
        writer.appendRow(out, nameText, discText, folderText);
        return;
    }
    // Size in bytes and the date in ISO 8601, as korvanex-cli search --details gives them.
    FileDetails file;
    // A row without details still gets its two columns, left empty, so it lines up with the
    // others.
    const bool known = m_model->fileDetails(row, file);
    writer.appendRow(out, nameText, discText, folderText, known ? detailSizeText(file) : "",
                     known ? detailTimeText(file) : "");
}

// Builds the clipboard text from the selected cells, one line per row in table order, whatever
// order they were selected in.
std::string ResultActions::selectedRowsText() const {
    std::vector<int> rows;
    for (const QItemSelectionRange& range : m_view->selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(row);
    }
    // Ranges can share rows, for instance when single cells are selected. Rows 2 to 4 and 3 to 5
    // collect as 2, 3, 4, 3, 4, 5 and end as 2, 3, 4, 5. unique only drops neighbours, so the sort
    // must come first.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    const ResultTableWriter writer(ResultTableWriter::Form::TabSeparated);
    // Without any details in the list the text is the three columns it always was.
    const bool withDetails = m_model->hasDetails();
    std::string out;
    for (const int row : rows) {
        if (row < m_model->rowCount())
            appendRow(out, writer, row, withDetails);
    }
    return out;
}

void ResultActions::copySelectedRows() {
    const std::string text = selectedRowsText();
    // With nothing selected the clipboard keeps what it held.
    if (!text.empty())
        QGuiApplication::clipboard()->setText(
            QString::fromUtf8(text.data(), qsizetype(text.size())));
}

std::string ResultActions::csvText() const {
    const ResultTableWriter writer(ResultTableWriter::Form::Csv);
    // Decided once for the whole list, so that the start of the text and its rows have the same
    // columns. One row with details is not needed in every line: the others leave theirs empty.
    const bool withDetails = m_model->hasDetails();
    std::string out;
    if (withDetails)
        writer.appendStartWithDetails(out);
    else
        writer.appendStart(out);
    // Takes the whole list, regardless of the selection.
    const int rows = m_model->rowCount();
    for (int row = 0; row < rows; ++row)
        appendRow(out, writer, row, withDetails);
    return out;
}

void ResultActions::saveResultList() {
    // Suggests the folder of the last save made through this object, or the documents folder
    // before the first one.
    const QString folder =
        !m_lastSaveFolder.isEmpty()
            ? m_lastSaveFolder
            : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const std::optional<QString> chosen =
        saveCsvFile(m_view->window(), QDir(folder).filePath(QStringLiteral("Ergebnisliste.csv")),
                    [this] { return csvText(); });
    // An empty result leaves the remembered folder unchanged.
    if (chosen)
        m_lastSaveFolder = QFileInfo(*chosen).absolutePath();
}

}  // namespace korvanex
