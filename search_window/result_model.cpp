#include "search_window/result_model.h"

#include "catalogue/result_order.h"
#include "platform/ui/text_codec.h"

#include <algorithm>
#include <climits>

namespace korvanex {

ResultModel::ResultModel(QObject* parent) : QAbstractTableModel(parent) {}

void ResultModel::startRun(std::vector<std::string> catalogueDescriptions) {
    clear();
    m_catalogues = std::move(catalogueDescriptions);
}

void ResultModel::addRow(std::uint32_t catalogue, std::string_view name, std::string_view folder) {
    // A view counts rows in int; hits beyond that are not kept.
    if (m_rows.size() < static_cast<std::size_t>(INT_MAX))
        m_rows.append(catalogue, name, folder);
}

void ResultModel::publishRows() {
    const int total = static_cast<int>(m_rows.size());
    if (total == m_published)
        return;
    beginInsertRows(QModelIndex(), m_published, total - 1);
    if (!m_order.empty()) {
        for (int row = m_published; row < total; ++row)
            m_order.push_back(static_cast<std::uint32_t>(row));
    }
    m_published = total;
    endInsertRows();
}

void ResultModel::publishSomeRows() {
    const std::size_t waiting = m_rows.size() - static_cast<std::size_t>(m_published);
    if (waiting > 0 && waiting >= static_cast<std::size_t>(m_published) / 4)
        publishRows();
}

void ResultModel::clear() {
    beginResetModel();
    m_rows.clear();
    std::vector<std::uint32_t>().swap(m_order);
    m_published = 0;
    m_edits.clear();
    m_edits.squeeze();
    endResetModel();
}

int ResultModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_published;
}

int ResultModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

std::string_view ResultModel::nameBytes(int row) const {
    return m_rows.name(stored(row));
}

std::uint32_t ResultModel::catalogueIndex(int row) const {
    return m_rows.catalogue(stored(row));
}

const std::string& ResultModel::catalogueDescription(int row) const {
    return m_catalogues[catalogueIndex(row)];
}

std::string_view ResultModel::folderBytes(int row) const {
    return m_rows.folder(stored(row));
}

const QString* ResultModel::editedText(int row, int column) const {
    if (m_edits.isEmpty())
        return nullptr;
    const auto edited = m_edits.constFind(qint64(stored(row)) * ColumnCount + column);
    return edited != m_edits.constEnd() ? &*edited : nullptr;
}

QString ResultModel::text(int row, int column) const {
    if (const QString* edited = editedText(row, column))
        return *edited;
    switch (column) {
        case NameColumn:
            return displayText(std::string(nameBytes(row)));
        case CatalogueColumn:
            return displayText(catalogueDescription(row));
        case FolderColumn:
            return displayText(std::string(folderBytes(row)));
        default:
            return QString();
    }
}

QVariant ResultModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_published)
        return QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    return text(index.row(), index.column());
}

QVariant ResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
        case NameColumn:
            return QStringLiteral("Dateiname");
        case CatalogueColumn:
            return QStringLiteral("CD-ROM");
        case FolderColumn:
            return QStringLiteral("In Ordner");
        default:
            return QVariant();
    }
}

Qt::ItemFlags ResultModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemNeverHasChildren;
}

bool ResultModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() >= m_published || role != Qt::EditRole)
        return false;
    m_edits.insert(qint64(stored(index.row())) * ColumnCount + index.column(), value.toString());
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

void ResultModel::sort(int column, Qt::SortOrder order) {
    const std::size_t count = static_cast<std::size_t>(m_published);
    const bool descending = order == Qt::DescendingOrder;
    std::vector<std::uint32_t> sorted;
    switch (column) {
        case NameColumn:
            sorted = korvanex::orderRowsByName(
                count, [this](std::size_t r) { return m_rows.name(r); }, descending);
            break;
        case CatalogueColumn:
            sorted = korvanex::orderRowsByGroup(
                count, [this](std::size_t r) { return m_rows.catalogue(r); }, m_catalogues.size(),
                [this](std::size_t g) { return std::string_view(m_catalogues[g]); }, descending);
            break;
        case FolderColumn:
            sorted = korvanex::orderRowsByGroup(
                count, [this](std::size_t r) { return m_rows.folderIndex(r); },
                m_rows.folderCount(), [this](std::size_t g) { return m_rows.folderText(g); },
                descending);
            break;
        default:
            return;
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Where each stored row stands now, to carry the persistent indexes along.
    std::vector<std::uint32_t> viewRowOf(count);
    for (std::size_t i = 0; i < count; ++i)
        viewRowOf[sorted[i]] = static_cast<std::uint32_t>(i);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before) {
        after.append(
            index.row() < m_published
                ? createIndex(static_cast<int>(viewRowOf[stored(index.row())]), index.column())
                : index);
    }
    m_order = std::move(sorted);
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

}  // namespace korvanex
