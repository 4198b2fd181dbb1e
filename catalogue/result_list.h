#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace korvanex {

// The hits of one search run in compact form: per row the name as the catalogue holds it, the
// index of its catalogue in the run's list and its folder, stored once for all rows that share
// it. A row costs 24 bytes plus its name; rows are kept in 6 MiB blocks that clear() hands back
// to the system whole, so a list of millions of rows goes in a fraction of a second. A list
// with any rows holds at least three blocks' worth of address space, little of it touched.
class ResultList {
public:
    ResultList();
    ~ResultList();
    ResultList(const ResultList&) = delete;
    ResultList& operator=(const ResultList&) = delete;

    // Appends a row. The bytes are copied; `name` longer than kMaxName is cut there.
    // `lineOffset`: the hit line's offset in its catalogue, by which its details are found.
    // isFolder marks a folder found by its name (SearchRow::isFolder). `catalogue` < 2^31.
    void append(std::uint32_t catalogue, std::string_view name, std::string_view folder,
                std::uint64_t lineOffset = 0, bool isFolder = false);

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    // The parts of row `row` (< size()). The views stay valid until clear().
    std::string_view name(std::size_t row) const;
    std::uint32_t catalogue(std::size_t row) const { return at(row).catalogue & ~kFolderRow; }
    bool isFolder(std::size_t row) const { return (at(row).catalogue & kFolderRow) != 0; }
    std::string_view folder(std::size_t row) const;

    // Distinct folders among the rows, each with its number (< folderCount()); rows of the
    // same folder share it.
    std::size_t folderCount() const { return m_folders.size(); }
    std::uint32_t folderIndex(std::size_t row) const { return at(row).folder; }
    std::uint64_t lineOffset(std::size_t row) const { return at(row).lineOffset; }
    std::string_view folderText(std::uint32_t index) const;

    // Drops every row and returns the blocks that held them to the system; no work per row.
    void clear();

    // Hands the heap's free pages back to the system, for callers that freed large buffers
    // of their own alongside a clear().
    static void returnFreedMemory();

    // Bytes taken from the system for rows, names and folders (blocks as mapped, not touched).
    std::size_t reservedBytes() const;

    static constexpr std::size_t kMaxName = 1 << 20;

private:
    struct Row {
        std::uint64_t name;  // offset into the byte blocks << 21 | length
        std::uint32_t catalogue;
        std::uint32_t folder;
        std::uint64_t lineOffset;
    };
    struct Bytes;  // an arena of byte blocks

    const Row& at(std::size_t row) const {
        return m_rowBlocks[row >> kRowBlockShift][row & (kRowsPerBlock - 1)];
    }
    std::uint32_t internFolder(std::string_view folder);

    static constexpr std::uint32_t kFolderRow = 1u << 31;  // in Row::catalogue
    static constexpr unsigned kRowBlockShift = 18;         // 6 MiB of rows
    static constexpr std::size_t kRowsPerBlock = std::size_t{1} << kRowBlockShift;

    std::vector<Row*> m_rowBlocks;
    std::size_t m_size = 0;
    std::unique_ptr<Bytes> m_names;
    std::unique_ptr<Bytes> m_folderBytes;
    std::vector<std::uint64_t> m_folders;
    std::unordered_map<std::string_view, std::uint32_t> m_folderIndex;
    // The folder of the last row: most rows follow one of the same folder.
    std::uint32_t m_lastFolder = 0;
    bool m_haveLastFolder = false;
};

}  // namespace korvanex
