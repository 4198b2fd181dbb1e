#pragma once

#include "catalogue/hit_details.h"
#include "catalogue/result_list.h"

#include <QAbstractTableModel>
#include <QHash>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvanex {

// The search window's result list: one row per hit with the columns "Dateiname", "CD-ROM" and
// "In Ordner". Rows are held compactly (see ResultList); their texts are made only when a view
// asks for them. A run appends rows with addRow(), which the views see at the next
// publishRows(), so that they lay out once per batch rather than once per row. sort() orders the
// rows by a column; every reading (views, exports, commands) sees them in that order, and a new
// run shows them in the order found again.
class ResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        NameColumn = 0,
        CatalogueColumn = 1,
        FolderColumn = 2,
        SizeColumn = 3,  // from the catalogue's details; empty without them
        DateColumn = 4,
        ColumnCount = 5
    };

    explicit ResultModel(QObject* parent = nullptr);

    // Empties the list (see clear()) and takes the descriptions of the run's catalogues: a
    // row's catalogue index points into them.
    void startRun(std::vector<std::string> catalogueDescriptions);
    // Where the run's catalogues lie (letter case resolved), in the order of startRun's
    // descriptions: the size and date of a row come from their details files, each loaded when
    // a row of its catalogue first shows them. Without this call the two columns stay empty.
    void setCataloguePaths(std::vector<std::string> nativePaths);
    // Appends a row of catalogue `catalogue` (< the number given to startRun); views see it at
    // the next publishRows(). Bytes as the catalogue holds them.
    // `lineOffset`: the hit line's offset in its catalogue file, by which its details are found.
    // isFolder: a folder found by its name; its folder column is the folder holding it.
    void addRow(std::uint32_t catalogue, std::string_view name, std::string_view folder,
                std::uint64_t lineOffset = 0, bool isFolder = false);
    // Shows the views every row added since the last call, as one insertion.
    void publishRows();
    // publishRows() while the list is filling: only once the rows waiting are at least a
    // quarter of those shown. A view's cost of an insertion grows with the rows it shows (the
    // table's row header lays out every row again), so the batches grow with the list and
    // each row costs the same however many there are.
    void publishSomeRows();
    // Drops every row, published or not, and gives their memory back; no work per row.
    void clear();

    // Reading the rows, for the views and for exports. `row` < rowCount(); a row still waiting
    // for publishRows() cannot be read.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // The file name, as the catalogue holds it.
    std::string_view nameBytes(int row) const;
    // The catalogue's index in the run's list and its description, as the register holds it.
    std::uint32_t catalogueIndex(int row) const;
    const std::string& catalogueDescription(int row) const;
    // The folder on the disc (for an archive member, the archive's path), as stored.
    std::string_view folderBytes(int row) const;
    // The details of the row's file from its catalogue's details; false when it has none.
    bool fileDetails(int row, korvanex::FileDetails& out) const;
    // By value, for ordering and exports: bytes (kUnknownSize) and nanoseconds since 1970 UTC
    // (kUnknownTime).
    std::uint64_t sizeOf(int row) const;
    std::int64_t modifiedOf(int row) const;
    // True once a row of the run has shown details: the exports then carry size and date.
    bool hasDetails() const;
    // True for a folder found by its name: its name column holds the folder's name and a
    // backslash.
    bool isFolder(int row) const;
    // The text a cell shows: the stored bytes by the display rule (size in German digits,
    // date as local day and time), or what the user typed over it in place.
    QString text(int row, int column) const;

    // The text typed over a cell in place, or nullptr when it shows its stored bytes.
    const QString* editedText(int row, int column) const;

    // Rows added, published or not.
    std::size_t addedRows() const { return m_rows.size(); }

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // An edit in place changes only the text shown in that cell.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Orders the published rows by `column`: names, discs and folders in the order of names
    // (nameSortKey), rows the column holds equal in the order found. Rows published later
    // follow in the order found. Selections and other persistent indexes follow their rows.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // True while the rows stand in the order found.
    bool inFoundOrder() const { return m_order.empty(); }

private:
    // The stored row that view row `row` shows.
    std::size_t stored(int row) const {
        return m_order.empty() ? static_cast<std::size_t>(row) : m_order[row];
    }

    ResultList m_rows;
    // Lazily loaded, so looked up from the const readers.
    mutable std::optional<HitDetails> m_details;
    // Stored row per view row when sorted; empty in the order found.
    std::vector<std::uint32_t> m_order;
    std::vector<std::string> m_catalogues;
    int m_published = 0;
    // Texts typed over cells, by stored row * ColumnCount + column; few, if any.
    QHash<qint64, QString> m_edits;
};

}  // namespace korvanex
