#pragma once

#include <QAbstractItemModel>
#include <QWidget>

#include <vector>

#include "catalogue/duplicate_files.h"
#include "platform/drives/disc_match.h"

class QLabel;
class QPushButton;
class QTreeView;

namespace korvanex {

// Files on several discs, for the window: a group's row shows the name, the size and how many
// copies there are; its children are the copies with their disc and folder.
class DuplicatesModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Column { NameColumn, SizeColumn, DiscColumn, FolderColumn, ColumnCount };

    DuplicatesModel(std::vector<DiscFiles> discs, std::vector<DuplicateGroup> groups,
                    QObject* parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const std::vector<DiscFiles>& discs() const { return m_discs; }
    const std::vector<DuplicateGroup>& groups() const { return m_groups; }
    // The copy a child row stands for; nullptr for a group's row.
    const DuplicateGroup::Copy* copyAt(const QModelIndex& index) const;

private:
    std::vector<DiscFiles> m_discs;
    std::vector<DuplicateGroup> m_groups;
};

// "Doppelte Dateien": the groups of files present on more than one disc, largest first, with
// "Ordner öffnen" for a copy (asking for its disc), "Liste speichern..." (every copy as a CSV
// row with its group's size) and "Schließen".
class DuplicatesWindow : public QWidget {
    Q_OBJECT
public:
    // `wanted[i]` is what is known of the disc of discs[i], for "Ordner öffnen".
    DuplicatesWindow(QWidget* parent, std::vector<DiscFiles> discs,
                     std::vector<DuplicateGroup> groups, std::vector<DiscWanted> wanted);

    void openFolder(const QModelIndex& index);
    std::string csvText() const;
    void saveList();

    QLabel* summaryLabel = nullptr;
    QTreeView* view = nullptr;
    QPushButton* openFolderButton = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* closeButton = nullptr;
    DuplicatesModel* model = nullptr;

private:
    std::vector<DiscWanted> m_wanted;
};

}  // namespace korvanex
