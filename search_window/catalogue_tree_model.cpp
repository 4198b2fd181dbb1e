/*
 * Presents a CatalogueTree to Qt's views as a read-only model with name, file count, total, size
 * and date columns. The model owns the tree and never changes it after construction. Each index
 * carries its node's id as internal id, and nodeOf and indexOf translate between the two: the
 * tree's top node corresponds to Qt's invalid index, so its children are the top rows. index,
 * parent and rowCount navigate by this rule, and data turns the node found into text, alignment or
 * icon.
 */
#include "search_window/catalogue_tree_model.h"

#include <QApplication>
#include <QDateTime>
#include <QIcon>
#include <QLocale>
#include <QStyle>

#include "platform/ui/text_codec.h"

namespace korvanex {

CatalogueTreeModel::CatalogueTreeModel(CatalogueTree tree, QObject* parent)
    : QAbstractItemModel(parent), m_tree(std::move(tree)) {}

// An invalid index yields the top node, which lets index and rowCount serve the root without a
// case of their own. data has to reject invalid indexes before it calls this.
CatalogueTree::Id CatalogueTreeModel::nodeOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<CatalogueTree::Id>(index.internalId())
                           : CatalogueTree::kTop;
}

// The index is in column 0, as Qt expects of a parent. row has to be the node's position among its
// parent's children, or views would lose track of the item.
QModelIndex CatalogueTreeModel::indexOf(CatalogueTree::Id id) const {
    if (id == CatalogueTree::kTop || id >= m_tree.size())
        return QModelIndex();
    return createIndex(m_tree.node(id).row, 0, quintptr(id));
}

// Ids and not pointers are stored, so an index is only meaningful for this model's tree. The
// bounds test comes before children is read; an empty catalogue therefore gives an invalid index
// for row 0.
QModelIndex CatalogueTreeModel::index(int row, int column, const QModelIndex& parent) const {
    const CatalogueTree::Node& node = m_tree.node(nodeOf(parent));
    if (row < 0 || column < 0 || column >= ColumnCount ||
        row >= static_cast<int>(node.children.size()))
        return QModelIndex();
    return createIndex(row, column, quintptr(node.children[static_cast<std::size_t>(row)]));
}

QModelIndex CatalogueTreeModel::parent(const QModelIndex& index) const {
    if (!index.isValid())
        return QModelIndex();
    // For a top row the parent is the top node, which indexOf turns into the invalid index Qt
    // expects there.
    return indexOf(m_tree.node(nodeOf(index)).parent);
}

int CatalogueTreeModel::rowCount(const QModelIndex& parent) const {
    // By Qt's convention only column 0 has children; without this test each cell of a row would
    // appear to have the same subtree.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return static_cast<int>(m_tree.node(nodeOf(parent)).children.size());
}

int CatalogueTreeModel::columnCount(const QModelIndex&) const {
    return ColumnCount;
}

bool CatalogueTreeModel::hasChildren(const QModelIndex& parent) const {
    return rowCount(parent) > 0;
}

QVariant CatalogueTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return QVariant();
    const CatalogueTree::Node& node = m_tree.node(nodeOf(index));
    using Kind = CatalogueTree::Kind;
    const bool folder = node.kind == Kind::Folder;
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
            case NameColumn:
                // Only a folder with an empty name gets this text; other nodes show their name as
                // it is.
                if (folder && node.name.empty())
                    return QStringLiteral("(ohne Ordner)");
                return displayText(node.name);
            case FilesColumn:
                // Folders and archives show their own count, and a plain file leaves the cell
                // blank instead of showing 0.
                return folder || node.kind == Kind::Archive ? QVariant(uint(node.files))
                                                            : QVariant();
            case TotalColumn:
                // Counts the files at every depth below a folder, so archives and files stay
                // blank.
                return folder ? QVariant(qulonglong(node.filesBelow)) : QVariant();
            case SizeColumn:
                if (node.size == korvanex::kUnknownSize)
                    return QVariant();
                // German grouping: 1234567 is shown as 1.234.567.
                return QLocale(QLocale::German).toString(qulonglong(node.size));
            case DateColumn: {
                if (node.modifiedNs == korvanex::kUnknownTime)
                    return QVariant();
                const std::int64_t ns = node.modifiedNs;
                // Rounds down for times before 1970, where integer division rounds towards zero:
                // -1500000000 ns gives -1 - 1 = -2 s, while -2000000000 ns has no remainder and
                // stays -2 s. fromSecsSinceEpoch then shows the result in local time.
                const std::int64_t seconds = ns / 1000000000 - (ns % 1000000000 < 0 ? 1 : 0);
                return QDateTime::fromSecsSinceEpoch(seconds).toString(
                    QStringLiteral("dd.MM.yyyy HH:mm"));
            }
            default:
                return QVariant();
        }
    }
    // The three number columns are aligned right so their digits line up; name and date keep the
    // view's default.
    if (role == Qt::TextAlignmentRole && index.column() != NameColumn &&
        index.column() != DateColumn)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::DecorationRole && index.column() == NameColumn) {
        // Made on the first request for an icon and shared by all models, since data runs for each
        // visible row and the style exists only once the application does. A later change of style
        // does not reach these icons.
        static const QIcon folderIcon = QApplication::style()->standardIcon(QStyle::SP_DirIcon);
        static const QIcon fileIcon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
        static const QIcon archiveIcon(QStringLiteral(":/search_window/zip.png"));
        if (folder)
            return folderIcon;
        return node.kind == Kind::Archive ? archiveIcon : fileIcon;
    }
    return QVariant();
}

QVariant CatalogueTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
        case NameColumn:
            return QStringLiteral("Name");
        case FilesColumn:
            return QStringLiteral("Dateien");
        case TotalColumn:
            return QStringLiteral("Gesamt");
        case SizeColumn:
            return QStringLiteral("Größe");
        case DateColumn:
            return QStringLiteral("Datum");
        default:
            return QVariant();
    }
}

Qt::ItemFlags CatalogueTreeModel::flags(const QModelIndex& index) const {
    // Rows can be selected but never edited, as ItemIsEditable is not among the flags.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace korvanex
