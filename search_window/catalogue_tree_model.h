#pragma once

#include <QAbstractItemModel>

#include <memory>

#include "catalogue/catalogue_tree.h"

namespace korvanex {

// A read-only tree model over a CatalogueTree with the columns "Name", "Dateien" (files in a
// folder, members in an archive), "Gesamt" (everything below a folder), "Größe" and "Datum". Texts
// and icons are made only for the rows a view asks about, so a catalogue of any size opens at once.
class CatalogueTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // Size and date come from the catalogue's details: a file's size and time, a folder's
    // bytes below it; empty without details.
    enum Column {
        NameColumn = 0,
        FilesColumn = 1,
        TotalColumn = 2,
        SizeColumn = 3,
        DateColumn = 4,
        ColumnCount = 5
    };

    explicit CatalogueTreeModel(CatalogueTree tree, QObject* parent = nullptr);

    const CatalogueTree& tree() const { return m_tree; }
    // The node behind an index; the top node for an invalid one.
    CatalogueTree::Id nodeOf(const QModelIndex& index) const;
    QModelIndex indexOf(CatalogueTree::Id id) const;

    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    CatalogueTree m_tree;
};

}  // namespace korvanex
