/*
 * Shows files found on several discs as a tree of two levels, a row for each group and below it a
 * row for each copy, and exports them as CSV. A copy is looked up by its disc number and file
 * number in the vector of discs, so the model owns groups and discs together. copyAt() tells the
 * two levels apart for data(), for the state of the "Ordner öffnen" button and for openFolder().
 * The window also uses the disc number as index into m_wanted, so that vector must run parallel to
 * the discs.
 */
#include "search_window/duplicates_window.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStandardPaths>
#include <QTreeView>

#include "catalogue/result_table.h"
#include "platform/ui/application.h"
#include "platform/ui/handler_connection.h"
#include "platform/ui/text_codec.h"
#include "search_window/check_progress_dialog.h"
#include "search_window/csv_file.h"
#include "search_window/folder_opener.h"
#include "search_window/list_window.h"

namespace korvanex {

namespace {

// Child rows carry their group's number + 1 as internal id; group rows carry 0.
constexpr quintptr kGroupRow = 0;

}  // namespace

// The numbers in `groups` must index this very `discs`. Neither vector changes later, so the model
// needs no reset or insert signals.
DuplicatesModel::DuplicatesModel(std::vector<DiscFiles> discs, std::vector<DuplicateGroup> groups,
                                 QObject* parent)
    : QAbstractItemModel(parent), m_discs(std::move(discs)), m_groups(std::move(groups)) {}

QModelIndex DuplicatesModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column < 0 || column >= ColumnCount)
        return {};
    if (!parent.isValid()) {
        return row < static_cast<int>(m_groups.size()) ? createIndex(row, column, kGroupRow)
                                                       : QModelIndex();
    }
    if (parent.internalId() != kGroupRow)
        return {};
    const auto& group = m_groups[static_cast<std::size_t>(parent.row())];
    if (row >= static_cast<int>(group.copies.size()))
        return {};
    // The row names the copy and the id its group: the second copy in the group at row 4 gets row
    // 1 and id 5.
    return createIndex(row, column, static_cast<quintptr>(parent.row()) + 1);
}

QModelIndex DuplicatesModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == kGroupRow)
        return {};
    // Takes the + 1 back, so id 5 leads to the group at row 4. Parents are given in column 0, the
    // column that has the children.
    return createIndex(static_cast<int>(child.internalId() - 1), 0, kGroupRow);
}

int DuplicatesModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return static_cast<int>(m_groups.size());
    // By Qt's convention for trees only the first column of a row has children; copies have none.
    if (parent.internalId() != kGroupRow || parent.column() != 0)
        return 0;
    return static_cast<int>(m_groups[static_cast<std::size_t>(parent.row())].copies.size());
}

int DuplicatesModel::columnCount(const QModelIndex&) const {
    return ColumnCount;
}

// Null for a group row or an invalid index. The pointer leads into m_groups and holds as long as
// the model lives.
const DuplicateGroup::Copy* DuplicatesModel::copyAt(const QModelIndex& index) const {
    if (!index.isValid() || index.internalId() == kGroupRow)
        return nullptr;
    const auto& group = m_groups[index.internalId() - 1];
    return &group.copies[static_cast<std::size_t>(index.row())];
}

QVariant DuplicatesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (role == Qt::TextAlignmentRole && index.column() == SizeColumn)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    if (const DuplicateGroup::Copy* copy = copyAt(index)) {
        const FileFacts& file = m_discs[copy->disc].files[copy->file];
        switch (index.column()) {
            case NameColumn:
                return displayText(file.name);
            case DiscColumn:
                return displayText(m_discs[copy->disc].description);
            case FolderColumn:
                return displayText(file.folder);
        }
        // The size stays empty for a copy, as the group's row shows it.
        return {};
    }
    const DuplicateGroup& group = m_groups[static_cast<std::size_t>(index.row())];
    // front() needs a group with at least one copy. The group goes by the name of its first copy;
    // a copy named otherwise shows that in its own row.
    const DuplicateGroup::Copy& first = group.copies.front();
    switch (index.column()) {
        case NameColumn:
            return displayText(m_discs[first.disc].files[first.file].name);
        case SizeColumn:
            return germanBytes(static_cast<std::uint64_t>(group.size));
        case DiscColumn:
            return germanNumberText(group.copies.size()) + QStringLiteral(" Kopien");
    }
    return {};
}

QVariant DuplicatesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    return columnCaption({"Dateiname", "Größe", "CD-ROM", "In Ordner"}, section, orientation, role);
}

DuplicatesWindow::DuplicatesWindow(QWidget* parent, std::vector<DiscFiles> discs,
                                   std::vector<DuplicateGroup> groups,
                                   std::vector<DiscWanted> wanted)
    : QWidget(parent, Qt::Window), m_wanted(std::move(wanted)) {
    setObjectName(QStringLiteral("DuplicatesWindow"));
    // Closing destroys the window together with the model and its data, so no pointer to it may be
    // used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Doppelte Dateien"));
    model = new DuplicatesModel(std::move(discs), std::move(groups), this);

    // Two groups with two and three copies give "2 Dateien liegen auf mehr als einer CD, zusammen
    // 5 Kopien."
    std::uint64_t copies = 0;
    for (const DuplicateGroup& group : model->groups())
        copies += group.copies.size();
    summaryLabel =
        new QLabel(model->groups().empty()
                       ? QStringLiteral("Keine Datei liegt auf mehr als einer CD.")
                       : germanNumberText(model->groups().size()) +
                             QStringLiteral(" Dateien liegen auf mehr als einer CD, zusammen ") +
                             germanNumberText(copies) + QStringLiteral(" Kopien."),
                   this);
    summaryLabel->setObjectName(QStringLiteral("DuplicatesSummary"));

    view = new QTreeView(this);
    view->setObjectName(QStringLiteral("DuplicatesList"));
    view->setModel(model);
    // Lets the view take one row's height for all instead of measuring each, which counts in long
    // lists.
    view->setUniformRowHeights(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setColumnWidth(DuplicatesModel::NameColumn, 220);
    view->setColumnWidth(DuplicatesModel::SizeColumn, 80);
    view->setColumnWidth(DuplicatesModel::DiscColumn, 140);
    connectHandler(view, &QAbstractItemView::doubleClicked, this,
                   [this](const QModelIndex& index) { openFolder(index); });

    const ListWindowButtons buttons =
        makeListWindowButtons(this, "Duplicates", QStringLiteral("Liste speichern..."));
    openFolderButton = buttons.openFolder;
    saveButton = buttons.save;
    closeButton = buttons.close;
    saveButton->setEnabled(!model->groups().empty());
    // Off until a copy becomes current, as a group has no single folder to open. The connection
    // below has to follow setModel(), which gives the view the selection model it listens to.
    openFolderButton->setEnabled(false);
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                openFolderButton->setEnabled(model->copyAt(current) != nullptr);
            });
    connectHandler(openFolderButton, &QPushButton::clicked, this,
                   [this] { openFolder(view->currentIndex()); });
    connectHandler(saveButton, &QPushButton::clicked, this, &DuplicatesWindow::saveList);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    // A plain QWidget does not close on Escape as a QDialog does.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    layOutListWindow(this, summaryLabel, view, buttons);
    resize(720, 460);
}

void DuplicatesWindow::openFolder(const QModelIndex& index) {
    // Double clicks on group rows arrive here too and end at the null copy.
    const DuplicateGroup::Copy* copy = model->copyAt(index);
    if (!copy)
        return;
    const FileFacts& file = model->discs()[copy->disc].files[copy->file];
    openHitFolder(this, m_wanted[copy->disc], file.folder, file.name);
}

std::string DuplicatesWindow::csvText() const {
    const ResultTableWriter writer(ResultTableWriter::Form::Csv);
    std::string out;
    writer.appendStart(out, {"Gruppe", "Größe", "Dateiname", "CD-ROM", "In Ordner"});
    std::size_t number = 0;
    for (const DuplicateGroup& group : model->groups()) {
        // Number and size are repeated for each copy, so a line keeps its group even when the
        // table is sorted anew: a first group with three copies gives three lines starting with 1.
        // The size is in plain bytes, 1536 where the view says "1,5 KB".
        const std::string groupText = std::to_string(++number);
        const std::string size = std::to_string(group.size);
        for (const DuplicateGroup::Copy& copy : group.copies) {
            const DiscFiles& disc = model->discs()[copy.disc];
            const FileFacts& file = disc.files[copy.file];
            writer.appendRow(out, {groupText, size, file.name, disc.description, file.folder});
        }
    }
    return out;
}

// The list is turned into text only after the name is settled; a cancelled dialog leaves nothing
// to undo.
void DuplicatesWindow::saveList() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    saveCsvFile(this, QDir(documents).filePath(QStringLiteral("Doppelte Dateien.csv")),
                [this] { return csvText(); });
}

}  // namespace korvanex
