/*
 * Keeps a run's hits in the order found and shows them to Qt views as a flat table, optionally
 * through a sorting permutation. New rows go into the row store unseen; publishing raises the
 * count of visible rows and tells the views, and the readers then translate a view row to its
 * stored row before fetching anything. Typed-over texts are filed by stored row too, so sorting
 * moves them with their rows. Sizes and dates are looked up on demand, and starting a run discards
 * that lookup, so the catalogue paths have to be set after the start.
 */
#include "search_window/result_model.h"

#include "catalogue/result_order.h"
#include "platform/ui/text_codec.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <climits>

namespace korvanex {

ResultModel::ResultModel(QObject* parent) : QAbstractTableModel(parent) {}

// Rows go first: a row left from the previous run would look up its catalogue number in the new
// descriptions. clear() by itself leaves descriptions and details in place.
void ResultModel::startRun(std::vector<std::string> catalogueDescriptions) {
    clear();
    m_catalogues = std::move(catalogueDescriptions);
    m_details.reset();
}

void ResultModel::setCataloguePaths(std::vector<std::string> nativePaths) {
    m_details.emplace(std::move(nativePaths));
}

void ResultModel::addRow(std::uint32_t catalogue, std::string_view name, std::string_view folder,
                         std::uint64_t lineOffset, bool isFolder) {
    // A view counts rows in int; hits beyond that are not kept.
    if (m_rows.size() < static_cast<std::size_t>(INT_MAX))
        m_rows.append(catalogue, name, folder, lineOffset, isFolder);
}

bool ResultModel::fileDetails(int row, korvanex::FileDetails& out) const {
    if (!m_details)
        return false;
    // The lookup uses the stored row's catalogue and line offset, so sorting does not change what
    // is found.
    const std::size_t at = stored(row);
    return m_details->find(m_rows.catalogue(at), m_rows.lineOffset(at), out);
}

// kUnknownSize covers both cases, a row without details and details that lack a size.
std::uint64_t ResultModel::sizeOf(int row) const {
    korvanex::FileDetails file;
    return fileDetails(row, file) ? file.size : korvanex::kUnknownSize;
}

std::int64_t ResultModel::modifiedOf(int row) const {
    korvanex::FileDetails file;
    return fileDetails(row, file) ? file.modifiedNs : korvanex::kUnknownTime;
}

bool ResultModel::hasDetails() const {
    if (!m_details)
        return false;
    // A list whose first rows had none may still hold some further down: ask until one does.
    for (int row = 0; row < m_published && !m_details->anyValid(); ++row) {
        // The result is thrown away; the lookup is made for the loading it may cause, after which
        // anyValid() is asked again. When no row has details, each call walks the whole published
        // list.
        korvanex::FileDetails file;
        fileDetails(row, file);
    }
    return m_details->anyValid();
}

void ResultModel::publishRows() {
    // The cast cannot overflow, because addRow() stops at INT_MAX rows.
    const int total = static_cast<int>(m_rows.size());
    // An insertion of no rows would give beginInsertRows() a last row below its first.
    if (total == m_published)
        return;
    // The last row is inclusive: with 10 rows shown and 14 stored, rows 10 to 13 are announced.
    beginInsertRows(QModelIndex(), m_published, total - 1);
    // Once sorted, m_order needs an entry for every published row, or stored() would read past its
    // end. An empty m_order stays empty and keeps meaning the order found.
    if (!m_order.empty()) {
        for (int row = m_published; row < total; ++row)
            m_order.push_back(static_cast<std::uint32_t>(row));
    }
    // Raised between the two calls, so that rowCount() already gives the new total when
    // endInsertRows() notifies the views.
    m_published = total;
    endInsertRows();
}

void ResultModel::publishSomeRows() {
    const std::size_t waiting = m_rows.size() - static_cast<std::size_t>(m_published);
    // With 400 rows shown, 100 must be waiting. Below 4 shown the quarter rounds down to 0, so the
    // first test is what prevents an empty batch.
    if (waiting > 0 && waiting >= static_cast<std::size_t>(m_published) / 4)
        publishRows();
}

void ResultModel::clear() {
    beginResetModel();
    m_rows.clear();
    // Swapping with an empty vector releases the memory, which clear() on the vector would keep.
    // It also returns the list to the order found.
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

bool ResultModel::isFolder(int row) const {
    return m_rows.isFolder(stored(row));
}

const QString* ResultModel::editedText(int row, int column) const {
    if (m_edits.isEmpty())
        return nullptr;
    // Stored row 7, column 2 has the key 7 * 5 + 2 = 37. The row is widened before multiplying,
    // since a large row times 5 would overflow int. The pointer returned leads into m_edits and
    // holds only until the edits change.
    const auto edited = m_edits.constFind(qint64(stored(row)) * ColumnCount + column);
    return edited != m_edits.constEnd() ? &*edited : nullptr;
}

QString ResultModel::text(int row, int column) const {
    // A typed text wins even when it is empty; only a missing entry falls through to the stored
    // value.
    if (const QString* edited = editedText(row, column))
        return *edited;
    switch (column) {
        case NameColumn:
            return displayText(std::string(nameBytes(row)));
        case CatalogueColumn:
            return displayText(catalogueDescription(row));
        case FolderColumn:
            return displayText(std::string(folderBytes(row)));
        case SizeColumn: {
            const std::uint64_t size = sizeOf(row);
            return size == korvanex::kUnknownSize
                       ? QString()
                       : QLocale(QLocale::German).toString(static_cast<qulonglong>(size));
        }
        case DateColumn: {
            const std::int64_t ns = modifiedOf(row);
            if (ns == korvanex::kUnknownTime)
                return QString();
            // Division truncates towards zero, so times before 1970 with a fraction need one
            // second less: -1 ns gives 0 - 1 = -1, while -2000000000 ns has no remainder and stays
            // -2.
            const std::int64_t seconds = ns / 1000000000 - (ns % 1000000000 < 0 ? 1 : 0);
            return QDateTime::fromSecsSinceEpoch(seconds).toString(
                QStringLiteral("dd.MM.yyyy HH:mm"));
        }
        default:
            return QString();
    }
}

QVariant ResultModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_published)
        return QVariant();
    // Must precede the role test below, which turns away every role but display and edit.
    if (role == Qt::TextAlignmentRole && index.column() == SizeColumn)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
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
        case SizeColumn:
            return QStringLiteral("Größe");
        case DateColumn:
            return QStringLiteral("Datum");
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

// Works on stored row numbers throughout, so the result does not depend on an earlier sort. Keys
// come from the stored values; texts typed over cells have no influence. Rows still waiting to be
// published are left out.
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
        case SizeColumn:
        case DateColumn: {
            // By value, unknown ones last; rows of equal value in the order found.
            std::vector<std::pair<std::uint64_t, std::uint32_t>> keyed(count);
            // Asks for the details of every published row, so this may load details files that no
            // view has needed yet.
            for (std::size_t r = 0; r < count; ++r) {
                korvanex::FileDetails file;
                // All bits set marks an unknown value.
                std::uint64_t key = ~std::uint64_t{0};
                if (m_details && m_details->find(m_rows.catalogue(r), m_rows.lineOffset(r), file)) {
                    if (column == SizeColumn && file.size != korvanex::kUnknownSize)
                        key = file.size;
                    // Flipping the sign bit makes unsigned comparison follow signed order: -1
                    // becomes 0x7FFF...FF, just below 0, which becomes 0x8000...00.
                    if (column == DateColumn && file.modifiedNs != korvanex::kUnknownTime)
                        key =
                            static_cast<std::uint64_t>(file.modifiedNs) ^ (std::uint64_t{1} << 63);
                }
                keyed[r] = {key, static_cast<std::uint32_t>(r)};
            }
            std::stable_sort(keyed.begin(), keyed.end(),
                             [descending](const auto& a, const auto& b) {
                                 const bool unknownA = a.first == ~std::uint64_t{0};
                                 const bool unknownB = b.first == ~std::uint64_t{0};
                                 // Decided before the direction is looked at, so unknown values
                                 // come last in descending order as well.
                                 if (unknownA != unknownB)
                                     return unknownB;
                                 // Descending compares with > instead of reversing an ascending
                                 // result, which would also reverse rows of equal value.
                                 return descending ? a.first > b.first : a.first < b.first;
                             });
            sorted.reserve(count);
            for (const auto& [key, r] : keyed)
                sorted.push_back(r);
            break;
        }
        default:
            // Leaves before any signal is sent; an unknown column such as -1 keeps the present
            // order.
            return;
    }
    // Comes before the persistent indexes are read, because selection models and views may create
    // some in answer to this signal.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Where each stored row stands now, to carry the persistent indexes along.
    std::vector<std::uint32_t> viewRowOf(count);
    // Inverts the permutation: sorted {2, 0, 1} gives viewRowOf {1, 2, 0}, so stored row 0 now
    // stands in view row 1.
    for (std::size_t i = 0; i < count; ++i)
        viewRowOf[sorted[i]] = static_cast<std::uint32_t>(i);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before) {
        // stored() still answers by the old order here, so m_order may be replaced only after this
        // loop.
        after.append(
            index.row() < m_published
                ? createIndex(static_cast<int>(viewRowOf[stored(index.row())]), index.column())
                : index);
    }
    m_order = std::move(sorted);
    changePersistentIndexList(before, after);
    // Sent last, when the order and the persistent indexes agree again and views may read.
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

}  // namespace korvanex
