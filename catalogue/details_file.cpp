#include "catalogue/details_file.h"

#include <cerrno>

#include "platform/fs/file_io.h"
#include "platform/fs/file_system.h"

namespace korvanex {

std::string detailsPathFor(const std::string& catalogueNativePath) {
    return catalogueNativePath + ".details";
}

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

namespace {

int replaceDetails(const std::string& catalogueNativePath, const DiscDetails& details,
                   const CatalogueBinding& binding) {
    if (!replaceFileAtomically(detailsPathFor(catalogueNativePath),
                               encodeDetails(details, binding)))
        return errno;
    return 0;
}

}  // namespace

int writeDetailsFile(const std::string& catalogueNativePath, const DiscDetails& details) {
    CatalogueBinding binding;
    if (const int error = bindCatalogue(catalogueNativePath, binding))
        return error;
    return replaceDetails(catalogueNativePath, details, binding);
}

int recordLastCheck(const std::string& catalogueNativePath, std::int64_t checkedAt,
                    const std::string& outcome) {
    const CatalogueDetails loaded = CatalogueDetails::load(catalogueNativePath);
    if (loaded.state() == DetailsState::Missing)
        return ENOENT;
    if (!loaded.valid())
        return ESTALE;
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

CatalogueDetails CatalogueDetails::load(const std::string& catalogueNativePath) {
    CatalogueDetails loaded;
    if (!loaded.m_file.open(detailsPathFor(catalogueNativePath))) {
        loaded.m_state = errno == ENOENT ? DetailsState::Missing : DetailsState::Unreadable;
        return loaded;
    }
    loaded.m_state = loaded.m_view.parse(loaded.m_file.bytes());
    if (loaded.m_state != DetailsState::Valid)
        return loaded;

    // The binding: unchanged size and time are taken as the same catalogue; a changed time
    // alone (a copy, a touch) is settled by the catalogue's hash.
    const CatalogueBinding& bound = loaded.m_view.binding();
    FileStamp stamp;
    bool same = fileStamp(catalogueNativePath, stamp) && stamp.size == bound.size;
    if (same && stamp.modifiedNs != bound.modifiedNs) {
        CatalogueBinding now;
        same = bindCatalogue(catalogueNativePath, now) == 0 && now.size == bound.size &&
               now.sha256 == bound.sha256;
    }
    if (!same) {
        loaded.m_view = DetailsView{};
        loaded.m_state = DetailsState::Stale;
    }
    return loaded;
}

}  // namespace korvanex
