#include "catalogue/result_list.h"

#include <cstdint>
#include <cstring>

#include "platform/process/page_blocks.h"

namespace korvanex {

namespace {

constexpr unsigned kLengthBits = 21;
constexpr std::uint64_t kLengthMask = (std::uint64_t{1} << kLengthBits) - 1;

}  // namespace

// Rows and bytes live in page blocks rather than on the heap: freeing a block returns its
// pages at once, whatever else the heap holds around them, and a block of 2 MiB pages takes
// few page faults to fill and few releases to free, so millions of rows go in a few hundred
// steps rather than a hundred thousand.

// Byte strings packed into blocks of kBlockSize; a string never straddles two blocks.
struct ResultList::Bytes {
    static constexpr std::size_t kBlockSize = 4 << 20;
    static_assert(kMaxName <= kBlockSize);
    static_assert(kBlockSize % kPageBlockAlignment == 0);

    std::vector<char*> blocks;
    std::size_t used = kBlockSize;  // in the last block; full while there is none

    ~Bytes() { release(); }

    void release() {
        for (char* block : blocks)
            freePageBlock(block, kBlockSize);
        blocks.clear();
        blocks.shrink_to_fit();
        used = kBlockSize;
    }

    // Stores the bytes; returns their place as offset << kLengthBits | length.
    std::uint64_t add(std::string_view text) {
        if (kBlockSize - used < text.size()) {
            blocks.reserve(blocks.size() + 1);
            blocks.push_back(static_cast<char*>(allocatePageBlock(kBlockSize)));
            used = 0;
        }
        const std::uint64_t offset = (blocks.size() - 1) * kBlockSize + used;
        if (!text.empty())
            std::memcpy(blocks.back() + used, text.data(), text.size());
        used += text.size();
        return offset << kLengthBits | text.size();
    }

    std::string_view get(std::uint64_t place) const {
        const std::uint64_t offset = place >> kLengthBits;
        const char* block = blocks[offset / kBlockSize];
        return {block + offset % kBlockSize, static_cast<std::size_t>(place & kLengthMask)};
    }

    std::size_t reserved() const { return blocks.size() * kBlockSize; }
};

ResultList::ResultList() : m_names(new Bytes), m_folderBytes(new Bytes) {
    static_assert(kRowsPerBlock * sizeof(Row) % kPageBlockAlignment == 0);
}

ResultList::~ResultList() {
    clear();
}

void ResultList::append(std::uint32_t catalogue, std::string_view name, std::string_view folder,
                        std::uint64_t lineOffset, bool isFolder) {
    if (name.size() > kMaxName)
        name = name.substr(0, kMaxName);
    const std::size_t block = m_size >> kRowBlockShift;
    if (block == m_rowBlocks.size()) {
        m_rowBlocks.reserve(block + 1);
        m_rowBlocks.push_back(static_cast<Row*>(allocatePageBlock(kRowsPerBlock * sizeof(Row))));
    }
    const std::uint32_t folderIndex = internFolder(folder);
    m_rowBlocks[block][m_size & (kRowsPerBlock - 1)] = Row{
        m_names->add(name), isFolder ? catalogue | kFolderRow : catalogue, folderIndex, lineOffset};
    ++m_size;
}

std::uint32_t ResultList::internFolder(std::string_view folder) {
    if (m_haveLastFolder && m_folderBytes->get(m_folders[m_lastFolder]) == folder)
        return m_lastFolder;
    const auto found = m_folderIndex.find(folder);
    if (found != m_folderIndex.end()) {
        m_lastFolder = found->second;
    } else {
        if (folder.size() > kMaxName)
            folder = folder.substr(0, kMaxName);
        const std::uint64_t place = m_folderBytes->add(folder);
        m_lastFolder = static_cast<std::uint32_t>(m_folders.size());
        m_folders.push_back(place);
        m_folderIndex.emplace(m_folderBytes->get(place), m_lastFolder);
    }
    m_haveLastFolder = true;
    return m_lastFolder;
}

std::string_view ResultList::name(std::size_t row) const {
    return m_names->get(at(row).name);
}

std::string_view ResultList::folder(std::size_t row) const {
    return folderText(at(row).folder);
}

std::string_view ResultList::folderText(std::uint32_t index) const {
    return m_folderBytes->get(m_folders[index]);
}

void ResultList::clear() {
    for (Row* block : m_rowBlocks)
        freePageBlock(block, kRowsPerBlock * sizeof(Row));
    std::vector<Row*>().swap(m_rowBlocks);
    m_size = 0;
    m_names->release();
    m_folderBytes->release();
    std::vector<std::uint64_t>().swap(m_folders);
    std::unordered_map<std::string_view, std::uint32_t>().swap(m_folderIndex);
    m_haveLastFolder = false;
    // The folder index lived on the heap; hand its freed pages back too.
    returnFreedMemory();
}

void ResultList::returnFreedMemory() {
    returnFreedHeapMemory();
}

std::size_t ResultList::reservedBytes() const {
    return m_rowBlocks.size() * kRowsPerBlock * sizeof(Row) + m_names->reserved() +
           m_folderBytes->reserved() + m_folders.capacity() * sizeof(std::uint64_t) +
           m_folderIndex.size() * (sizeof(std::string_view) + 24) +
           m_folderIndex.bucket_count() * sizeof(void*);
}

}  // namespace korvanex
