/*
 * Stores a catalogue's details beside it and decides on loading whether they still belong to it.
 * Writing binds them to the catalogue's size, time and hash and replaces the file in one step.
 * load() parses the head, then compares that binding with the catalogue, hashing it only if the
 * time alone differs. Records are fetched later through Pages, a small block cache that must live
 * as long as the view. Failures come back as a state, a Failure or false with errno.
 */
#include "catalogue/details_file.h"

#include <array>
#include <cerrno>
#include <cstring>

#include "platform/fs/file_io.h"
#include "platform/fs/file_system.h"
#include "platform/fs/mapped_file.h"
#include "platform/fs/read_file.h"

namespace korvanex {

std::string detailsPathFor(const std::string& catalogueNativePath) {
    return catalogueNativePath + ".details";
}

namespace {

// The catalogue as it is now: its size, modification time and the SHA-256 of its bytes.
// Returns 0, or the errno of the failure to read it.
int bindCatalogue(const std::string& catalogueNativePath, CatalogueBinding& binding) {
    MappedFile catalogue;
    FileStamp stamp;
    if (!catalogue.open(catalogueNativePath, &stamp))
        return errno;
    binding.size = stamp.size;
    binding.modifiedNs = stamp.modifiedNs;
    binding.sha256 = Sha256::of(catalogue.bytes());
    return 0;
}

Failure notWritten(const std::string& catalogueNativePath, int errorNumber) {
    return Failure(FailureKind::DetailsNotWritten, catalogueNativePath, errorNumber);
}

// The caller supplies the binding: writeDetailsFile a fresh one, recordLastCheck the one already
// stored. Taking a new one here would tie old details to whatever the catalogue is now.
std::optional<Failure> replaceDetails(const std::string& catalogueNativePath,
                                      const DiscDetails& details, const CatalogueBinding& binding) {
    if (!replaceFileAtomically(detailsPathFor(catalogueNativePath),
                               encodeDetails(details, binding)))
        return notWritten(catalogueNativePath, errno);
    return std::nullopt;
}

}  // namespace

std::optional<Failure> writeDetailsFile(const std::string& catalogueNativePath,
                                        const DiscDetails& details) {
    CatalogueBinding binding;
    if (const int error = bindCatalogue(catalogueNativePath, binding))
        return notWritten(catalogueNativePath, error);
    return replaceDetails(catalogueNativePath, details, binding);
}

std::optional<Failure> recordLastCheck(const std::string& catalogueNativePath,
                                       std::int64_t checkedAt, const std::string& outcome) {
    const CatalogueDetails loaded = CatalogueDetails::load(catalogueNativePath);
    if (loaded.state() == DetailsState::Missing)
        return notWritten(catalogueNativePath, ENOENT);
    if (!loaded.valid())
        return notWritten(catalogueNativePath, ESTALE);
    // The file is rewritten whole, so all records are read into memory first. Only the two check
    // fields change.
    DiscDetails details = loaded.view().all();
    details.disc.lastCheckAt = checkedAt;
    details.disc.lastCheckOutcome = outcome;
    return replaceDetails(catalogueNativePath, details, loaded.view().binding());
}

bool removeDetailsFile(const std::string& catalogueNativePath) {
    const std::string path = detailsPathFor(catalogueNativePath);
    if (removeFile(path))
        return true;
    return errno == ENOENT;
}

// The details file, open, read in 4 KiB blocks as the view asks; the last few blocks are kept,
// since the hits of a search ask in ascending order, mostly close together.
class CatalogueDetails::Pages : public DetailsPages {
public:
    ReadFile file;

    // The returned view points into a buffer and holds only until a later read refills it. It is
    // shorter than length at the end of the file and empty past it or after a failed read. Offset
    // 8200 with length 24 is block 2 at 8; offset 4090 with length 16 would end at 4106, past the
    // block, and goes through m_odd, so a crossing read may ask for 32 bytes at most.
    std::string_view read(std::uint64_t offset, std::size_t length) override {
        const std::uint64_t block = offset / kBlock;
        const std::size_t at = static_cast<std::size_t>(offset % kBlock);
        if (at + length > kBlock) {
            // Across two blocks: read it by itself.
            const long got = file.readAt(m_odd.data(), length, static_cast<std::int64_t>(offset));
            return {m_odd.data(), got > 0 ? static_cast<std::size_t>(got) : 0};
        }
        // Each block has one possible slot: blocks 1 and 9 displace each other, while eight
        // consecutive blocks fit together.
        Slot& slot = m_slots[block % kSlots];
        if (!slot.valid || slot.block != block) {
            const long got =
                file.readAt(slot.bytes.data(), kBlock, static_cast<std::int64_t>(block * kBlock));
            // A failed read is kept as a block of length 0, so it is not tried again until another
            // block takes the slot.
            slot.block = block;
            slot.length = got > 0 ? static_cast<std::size_t>(got) : 0;
            slot.valid = true;
        }
        // Also keeps the subtraction below from wrapping around.
        if (at >= slot.length)
            return {};
        return {slot.bytes.data() + at, std::min(length, slot.length - at)};
    }

private:
    static constexpr std::size_t kBlock = 4096;
    static constexpr std::size_t kSlots = 8;
    struct Slot {
        std::array<char, kBlock> bytes;
        std::uint64_t block = 0;
        std::size_t length = 0;
        // Tells an unused slot from one holding block 0, since block starts at 0 too.
        bool valid = false;
    };
    std::array<Slot, kSlots> m_slots{};
    std::array<char, 32> m_odd{};
};

// These are defined here because unique_ptr needs the complete Pages type to destroy it, and the
// header only declares it.
CatalogueDetails::CatalogueDetails() = default;
CatalogueDetails::~CatalogueDetails() = default;
CatalogueDetails::CatalogueDetails(CatalogueDetails&&) noexcept = default;
CatalogueDetails& CatalogueDetails::operator=(CatalogueDetails&&) noexcept = default;

CatalogueDetails CatalogueDetails::load(const std::string& catalogueNativePath) {
    CatalogueDetails loaded;
    // On the heap, the pages keep their address when the CatalogueDetails is moved, so the view
    // can go on reading through them.
    loaded.m_pages = std::make_unique<Pages>();
    ReadFile& file = loaded.m_pages->file;
    if (const int error = file.open(detailsPathFor(catalogueNativePath)); error != 0) {
        loaded.m_state = error == ENOENT ? DetailsState::Missing : DetailsState::Unreadable;
        return loaded;
    }
    // The head: 96 bytes say how long it is; a disc record is short, so one read mostly does.
    std::string head(4096, '\0');
    long got = file.readAt(head.data(), head.size(), 0);
    if (got < 0) {
        loaded.m_state = DetailsState::Unreadable;
        return loaded;
    }
    head.resize(static_cast<std::size_t>(got));
    const std::uint64_t needed = DetailsView::headLength(head);
    // A head of 6000 bytes in a file of 10000 is read again in full. If the file has only 5000,
    // the short head goes to parseHead as it is, and no buffer larger than the file is allocated
    // for a length the file merely claims.
    if (needed > head.size() && needed <= static_cast<std::uint64_t>(file.size())) {
        head.resize(static_cast<std::size_t>(needed));
        got = file.readAt(head.data(), head.size(), 0);
        if (got < 0 || static_cast<std::uint64_t>(got) != needed) {
            loaded.m_state = DetailsState::Unreadable;
            return loaded;
        }
    }
    loaded.m_state =
        loaded.m_view.parseHead(head, static_cast<std::uint64_t>(file.size()), *loaded.m_pages);
    if (loaded.m_state != DetailsState::Valid)
        return loaded;

    // The binding: unchanged size and time are taken as the same catalogue; a changed time
    // alone (a copy, a touch) is settled by the catalogue's hash.
    const CatalogueBinding& bound = loaded.m_view.binding();
    FileStamp stamp;
    // A catalogue that cannot be found or has another size is Stale without any hashing.
    bool same = fileStamp(catalogueNativePath, stamp) && stamp.size == bound.size;
    if (same && stamp.modifiedNs != bound.modifiedNs) {
        CatalogueBinding now;
        same = bindCatalogue(catalogueNativePath, now) == 0 && now.size == bound.size &&
               now.sha256 == bound.sha256;
    }
    if (!same) {
        // Clears the parsed head so that no stale record can be reached; bound refers into the old
        // view and must not be used after this.
        loaded.m_view = DetailsView{};
        loaded.m_state = DetailsState::Stale;
    }
    return loaded;
}

}  // namespace korvanex
