#include "catalogue/catalogue_list_search.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "catalogue/reader.h"

namespace korvanex {

namespace {

std::string nativePathOf(const SearchRequest& request, const ListedCatalogue& catalogue) {
    return request.locate ? request.locate(catalogue.path) : catalogue.path;
}

std::size_t searchOneByOne(const std::vector<ListedCatalogue>& catalogues,
                           const SearchRequest& request, SearchSink& sink,
                           const SearchControl& control) {
    std::size_t started = 0;
    for (std::size_t i = 0; i < catalogues.size(); ++i) {
        if (control.stopRequested())
            break;
        sink.catalogueStarted(i);
        ++started;
        // The window shows the catalogue's name at once, however short the catalogue is.
        if (control.keepAlive)
            control.keepAlive();
        if (control.stopRequested())
            break;
        const CatalogueEnd end =
            searchCatalogue(nativePathOf(request, catalogues[i]), request, sink, i, control);
        if (end.errorNumber != 0)
            sink.catalogueFailed(i, end.errorNumber);
        if (end.stopped)
            break;
    }
    return started;
}

// Rows of one catalogue as a reader thread hands them over: the bytes of names and folders,
// and per row where its parts are.
struct Chunk {
    struct Row {
        std::uint32_t nameAt, nameSize, folderAt, folderSize;
        std::uint64_t lineOffset;
        bool isFolder;
    };
    std::string bytes;
    std::vector<Row> rows;
};

// Chunks are handed over at about this size; readers ahead of the delivered catalogue wait
// while more than kBytesAhead of them are waiting to be delivered, and are woken once that
// has fallen to kBytesResume: a caller slower than the readers then wakes them once per
// several megabytes delivered, not at every chunk.
constexpr std::size_t kChunkBytes = 64 * 1024;
constexpr std::size_t kBytesAhead = 64 * 1024 * 1024;
constexpr std::size_t kBytesResume = kBytesAhead / 2;
// Delivered chunks kept for filling again, so that a run with many rows does not allocate per
// chunk.
constexpr std::size_t kSpareChunks = 64;
// Rows delivered between two calls of the liveness hook, and its interval while waiting.
constexpr std::size_t kRowsPerKeepAlive = 256;
constexpr auto kWaitSlice = std::chrono::milliseconds(10);

// Several readers, one catalogue each at a time, and the calling thread delivering their rows
// in the order of the list. Each catalogue has a slot of chunks; the caller takes the chunks of
// the catalogue it delivers as they come, then moves on to the next slot.
class ParallelSearch {
public:
    ParallelSearch(const std::vector<ListedCatalogue>& catalogues, const SearchRequest& request,
                   SearchSink& sink, const SearchControl& control)
        : m_catalogues(catalogues),
          m_request(request),
          m_sink(sink),
          m_control(control),
          m_slots(catalogues.size()) {
        m_readerControl.stop = &m_stop;
    }

    ~ParallelSearch() { stopReaders(); }

    std::size_t run(unsigned threads);

private:
    struct Slot {
        std::deque<Chunk> chunks;
        bool done = false;
        int errorNumber = 0;
        std::exception_ptr failure;
    };

    // Collects one catalogue's rows into chunks and hands them to its slot.
    class SlotSink : public SearchSink {
    public:
        SlotSink(ParallelSearch& search, std::size_t index)
            : m_search(search), m_index(index), m_chunk(search.takeChunk()) {}
        bool row(std::size_t, const SearchRow& row) override {
            Chunk::Row at{};
            at.nameAt = static_cast<std::uint32_t>(m_chunk.bytes.size());
            at.nameSize = static_cast<std::uint32_t>(row.name.size());
            m_chunk.bytes.append(row.name);
            if (m_haveFolder &&
                row.folder ==
                    std::string_view(m_chunk.bytes).substr(m_lastFolderAt, m_lastFolderSize)) {
                at.folderAt = m_lastFolderAt;
            } else {
                at.folderAt = static_cast<std::uint32_t>(m_chunk.bytes.size());
                m_chunk.bytes.append(row.folder);
                m_lastFolderAt = at.folderAt;
                m_lastFolderSize = static_cast<std::uint32_t>(row.folder.size());
                m_haveFolder = true;
            }
            at.folderSize = static_cast<std::uint32_t>(row.folder.size());
            at.lineOffset = row.lineOffset;
            at.isFolder = row.isFolder;
            m_chunk.rows.push_back(at);
            if (m_chunk.bytes.size() >= kChunkBytes)
                handOver();
            return !m_search.m_stop.load(std::memory_order_relaxed);
        }
        void handOver() {
            if (m_chunk.rows.empty())
                return;
            m_search.handOver(m_index, std::move(m_chunk));
            m_chunk = m_search.takeChunk();
            m_haveFolder = false;
        }

    private:
        ParallelSearch& m_search;
        std::size_t m_index;
        Chunk m_chunk;
        bool m_haveFolder = false;
        std::uint32_t m_lastFolderAt = 0;
        std::uint32_t m_lastFolderSize = 0;
    };

    void readCatalogues();
    // An empty chunk, with the room of one delivered before when there is one.
    Chunk takeChunk();
    void handOver(std::size_t index, Chunk chunk);
    void finish(std::size_t index, int errorNumber, std::exception_ptr failure);
    // Delivers the rows of catalogue `index` as they come; false when the search is to end.
    bool deliver(std::size_t index);
    void keepAlive();
    void stopReaders();

    const std::vector<ListedCatalogue>& m_catalogues;
    const SearchRequest& m_request;
    SearchSink& m_sink;
    const SearchControl& m_control;
    SearchControl m_readerControl;
    std::atomic<bool> m_stop{false};
    std::atomic<std::size_t> m_next{0};

    std::mutex m_mutex;
    std::condition_variable m_arrived;  // a chunk or a catalogue's end for the caller
    std::condition_variable m_drained;  // room for the readers ahead
    std::vector<Slot> m_slots;
    std::size_t m_delivering = 0;  // the slot being delivered
    std::size_t m_bytesWaiting = 0;
    std::size_t m_readersAhead = 0;  // readers waiting in handOver()
    std::vector<Chunk> m_spare;      // delivered chunks, emptied, for the readers to fill again
    std::vector<std::thread> m_readers;
};

std::size_t ParallelSearch::run(unsigned threads) {
    for (unsigned i = 0; i < threads; ++i)
        m_readers.emplace_back([this] { readCatalogues(); });
    std::size_t started = 0;
    for (std::size_t i = 0; i < m_catalogues.size(); ++i) {
        if (m_control.stopRequested())
            break;
        {
            std::lock_guard lock(m_mutex);
            m_delivering = i;
        }
        m_drained.notify_all();
        m_sink.catalogueStarted(i);
        ++started;
        keepAlive();
        if (m_control.stopRequested() || !deliver(i))
            break;
    }
    stopReaders();
    return started;
}

void ParallelSearch::readCatalogues() {
    for (;;) {
        const std::size_t index = m_next.fetch_add(1);
        if (index >= m_catalogues.size() || m_stop.load())
            return;
        SlotSink sink(*this, index);
        int errorNumber = 0;
        std::exception_ptr failure;
        try {
            errorNumber = searchCatalogue(nativePathOf(m_request, m_catalogues[index]), m_request,
                                          sink, index, m_readerControl)
                              .errorNumber;
            sink.handOver();
        } catch (...) {
            failure = std::current_exception();
        }
        finish(index, errorNumber, failure);
    }
}

Chunk ParallelSearch::takeChunk() {
    {
        std::lock_guard lock(m_mutex);
        if (!m_spare.empty()) {
            Chunk chunk = std::move(m_spare.back());
            m_spare.pop_back();
            return chunk;
        }
    }
    Chunk chunk;
    chunk.bytes.reserve(kChunkBytes + 1024);
    chunk.rows.reserve(kChunkBytes / 16);
    return chunk;
}

void ParallelSearch::handOver(std::size_t index, Chunk chunk) {
    std::unique_lock lock(m_mutex);
    // Readers ahead wait for the caller; the catalogue being delivered never waits.
    const auto mayGoOn = [&] {
        return index == m_delivering || m_bytesWaiting < kBytesAhead || m_stop.load();
    };
    if (!mayGoOn()) {
        ++m_readersAhead;
        m_drained.wait(lock, mayGoOn);
        --m_readersAhead;
    }
    m_bytesWaiting += chunk.bytes.size();
    m_slots[index].chunks.push_back(std::move(chunk));
    if (index == m_delivering) {
        lock.unlock();
        m_arrived.notify_one();
    }
}

void ParallelSearch::finish(std::size_t index, int errorNumber, std::exception_ptr failure) {
    {
        std::lock_guard lock(m_mutex);
        Slot& slot = m_slots[index];
        slot.done = true;
        slot.errorNumber = errorNumber;
        slot.failure = failure;
    }
    m_arrived.notify_one();
}

bool ParallelSearch::deliver(std::size_t index) {
    Slot& slot = m_slots[index];
    std::size_t sinceKeepAlive = 0;
    for (;;) {
        Chunk chunk;
        bool done = false;
        bool wakeReaders = false;
        {
            std::unique_lock lock(m_mutex);
            while (slot.chunks.empty() && !slot.done) {
                if (m_arrived.wait_for(lock, kWaitSlice) == std::cv_status::timeout) {
                    lock.unlock();
                    keepAlive();
                    if (m_control.stopRequested())
                        return false;
                    lock.lock();
                }
            }
            if (!slot.chunks.empty()) {
                chunk = std::move(slot.chunks.front());
                slot.chunks.pop_front();
                m_bytesWaiting -= chunk.bytes.size();
                wakeReaders = m_readersAhead > 0 && m_bytesWaiting <= kBytesResume;
            } else {
                done = true;
            }
        }
        // The end of the catalogue moves the delivery on, which wakes the readers in run().
        if (wakeReaders)
            m_drained.notify_all();
        if (done) {
            if (slot.failure)
                std::rethrow_exception(slot.failure);
            if (slot.errorNumber != 0)
                m_sink.catalogueFailed(index, slot.errorNumber);
            return true;
        }
        const std::string_view bytes = chunk.bytes;
        for (const Chunk::Row& row : chunk.rows) {
            const SearchRow hit{bytes.substr(row.nameAt, row.nameSize),
                                bytes.substr(row.folderAt, row.folderSize), row.lineOffset,
                                row.isFolder};
            if (!m_sink.row(index, hit))
                return false;
            if (++sinceKeepAlive == kRowsPerKeepAlive) {
                sinceKeepAlive = 0;
                keepAlive();
                if (m_control.stopRequested())
                    return false;
            }
        }
        chunk.bytes.clear();
        chunk.rows.clear();
        std::lock_guard lock(m_mutex);
        if (m_spare.size() < kSpareChunks)
            m_spare.push_back(std::move(chunk));
    }
}

void ParallelSearch::keepAlive() {
    if (m_control.keepAlive)
        m_control.keepAlive();
}

void ParallelSearch::stopReaders() {
    m_stop.store(true);
    {
        // Taken so that no reader misses the wake-up between its test and its wait.
        std::lock_guard lock(m_mutex);
    }
    m_drained.notify_all();
    for (std::thread& reader : m_readers)
        reader.join();
    m_readers.clear();
}

}  // namespace

std::size_t searchCatalogueList(std::vector<ListedCatalogue> catalogues,
                                const SearchRequest& request, SearchSink& sink,
                                const SearchControl& control) {
    unsigned threads = control.threads;
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, catalogues.size()));
    if (threads <= 1)
        return searchOneByOne(catalogues, request, sink, control);
    ParallelSearch search(catalogues, request, sink, control);
    return search.run(threads);
}

}  // namespace korvanex
