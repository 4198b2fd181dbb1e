#include <cstdio>

#include "catalogue/reader.h"
#include "cli/commands.h"
#include "platform/fs/case_path.h"
#include "register/archive_register.h"

namespace korvanex::cli {

namespace {

// Prints every hit at once as one row: name TAB description TAB folder LF, bytes unchanged.
class PrintingSearchHost : public SearchHost {
public:
    void processPendingEvents() override {}
    bool stopRequested() override { return interruptRequested(); }
    void addResultRow(ResultRow row) override {
        ++m_hits;
        printRow(row.name, row.description, row.folder);
    }
    void showReadError(const std::string& message) override {
        std::fflush(stdout);  // keeps rows and messages in order on a shared terminal
        std::fprintf(stderr, "%s\n", message.c_str());
    }

    long long hits() const { return m_hits; }

private:
    long long m_hits = 0;
};

struct Catalogue {
    std::string path;
    std::string description;
};

}  // namespace

int runSearch(const SearchOptions& options) {
    std::vector<Catalogue> catalogues;
    if (options.catalogs.empty()) {
        for (const RegisterEntry& entry : ArchiveRegister(options.settings).LoadArchiveRegister()) {
            catalogues.push_back({entry.CatalogPath, entry.Description});
        }
    } else {
        for (const std::string& path : options.catalogs) {
            catalogues.push_back({path, descriptionFromPath(path)});
        }
    }

    SearchRequest request;
    request.pattern = options.pattern.empty() ? "*.*" : options.pattern;
    request.searchInZip = options.zip;
    PrintingSearchHost host;
    for (const Catalogue& catalogue : catalogues) {
        if (interruptRequested())
            break;
        request.description = catalogue.description;
        // Saved paths are stored upper-cased: open them without regard to letter case.
        SearchCatalogue(catalogue.path, resolvePathCase(catalogue.path), request, host);
    }
    // An interrupt may have cut a blocked write short; it is the failure to report then.
    const bool printed = std::fflush(stdout) == 0 && !std::ferror(stdout);
    if (interruptRequested()) {
        std::fputs("Abgebrochen\n", stderr);
        return kExitInterrupted;
    }
    if (!printed)
        throw CommandError("Die Treffer konnten nicht ausgegeben werden");
    return host.hits() > 0 ? kExitOk : kExitFailure;
}

}  // namespace korvanex::cli
