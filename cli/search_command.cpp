#include <cstdio>
#include <optional>

#include "catalogue/catalogue_list_search.h"
#include "catalogue/hit_details.h"
#include "catalogue/result_table.h"
#include "catalogue/search_pattern.h"
#include "cli/commands.h"
#include "platform/fs/case_path.h"
#include "platform/fs/file_system.h"
#include "platform/process/end_signals.h"
#include "platform/text/failure_text.h"
#include "register/archive_register.h"

namespace korvanex {

namespace {

// Prints every hit at once as one row: name TAB description TAB folder LF, bytes unchanged;
// or, given a CSV writer, as a CSV row. A catalogue that cannot be read is named on stderr.
// With details, each row gets the size and date of its file after the three fields.
class PrintingSink : public SearchSink {
public:
    PrintingSink(const std::vector<ListedCatalogue>& catalogues, const ResultTableWriter* csv,
                 HitDetails* details)
        : m_catalogues(catalogues), m_csv(csv), m_details(details) {}
    bool row(std::size_t index, const SearchRow& row) override {
        ++m_hits;
        const std::string& description = m_catalogues[index].description;
        if (m_details != nullptr)
            return detailedRow(index, row, description);
        if (m_csv != nullptr) {
            m_line.clear();
            m_csv->appendRow(m_line, row.name, description, row.folder);
            std::fwrite(m_line.data(), 1, m_line.size(), stdout);
            return true;
        }
        // One write per row, as printRow lays it out.
        m_line.assign(row.name);
        m_line += '\t';
        m_line += description;
        m_line += '\t';
        m_line.append(row.folder);
        m_line += '\n';
        std::fwrite(m_line.data(), 1, m_line.size(), stdout);
        return true;
    }
    void catalogueFailed(std::size_t index, int errorNumber) override {
        std::fflush(stdout);  // keeps rows and messages in order on a shared terminal
        // Named as the file system has it, as far as its folders exist.
        const Failure failure(FailureKind::CatalogueNotOpened,
                              resolvePathCase(m_catalogues[index].path), errorNumber);
        std::fprintf(stderr, "%s\n", failureText(failure).c_str());
    }

    long long hits() const { return m_hits; }

private:
    bool detailedRow(std::size_t index, const SearchRow& row, const std::string& description) {
        if (index != m_noted) {
            m_noted = index;
            noteStale(index);
        }
        FileDetails file;
        std::string size, date;
        if (m_details->find(index, row.lineOffset, file)) {
            size = detailSizeText(file);
            date = detailTimeText(file);
        }
        m_line.clear();
        if (m_csv != nullptr) {
            m_csv->appendRow(m_line, row.name, description, row.folder, size, date);
        } else {
            m_line.append(row.name).append("\t").append(description).append("\t");
            m_line.append(row.folder).append("\t").append(size).append("\t").append(date);
            m_line += '\n';
        }
        std::fwrite(m_line.data(), 1, m_line.size(), stdout);
        return true;
    }

    // A catalogue changed by hand since its scan is named once, at its first hit.
    void noteStale(std::size_t index) {
        if (m_details->state(index) != DetailsState::Stale)
            return;
        std::fflush(stdout);
        std::fprintf(stderr,
                     "Hinweis: %s wurde nach dem Einlesen verändert; Größe und Datum fehlen\n",
                     resolvePathCase(m_catalogues[index].path).c_str());
    }

    const std::vector<ListedCatalogue>& m_catalogues;
    const ResultTableWriter* m_csv;
    std::string m_line;  // reused, so a row costs no allocation
    long long m_hits = 0;
    HitDetails* m_details;
    std::size_t m_noted = static_cast<std::size_t>(-1);
};

}  // namespace

int runSearch(const SearchOptions& options) {
    // Rows that nobody watches come go out in few large writes; a terminal still gets each
    // line as it is found.
    static char outputBuffer[256 * 1024];
    if (!isTerminal(1))
        std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
    std::vector<ListedCatalogue> catalogues;
    if (options.catalogs.empty()) {
        std::vector<RegisterEntry> entries;
        try {
            entries = ArchiveRegister(options.settings).LoadArchiveRegister();
        } catch (const RegisterError& e) {
            throw CommandError(failureText(e));
        }
        for (const RegisterEntry& entry : entries)
            catalogues.push_back({entry.CatalogPath, entry.Description});
    } else {
        for (const std::string& path : options.catalogs) {
            catalogues.push_back({path, descriptionFromFileName(path)});
        }
    }

    if (options.discs) {
        // The descriptions are matched as the names are, with the same options.
        const SearchPattern discs(*options.discs, options.match);
        std::erase_if(catalogues, [&discs](const ListedCatalogue& catalogue) {
            return !discs.matches(catalogue.description);
        });
    }

    SearchRequest request;
    request.pattern = options.pattern.empty() ? "*.*" : options.pattern;
    request.searchInZip = options.zip;
    request.match = options.match;
    request.folderNames = options.folderNames;
    // Saved paths are stored upper-cased: open them without regard to letter case.
    request.locate = resolvePathCase;
    const ResultTableWriter csv(ResultTableWriter::Form::Csv);
    if (options.csv) {
        std::string start;
        if (options.details)
            csv.appendStartWithDetails(start);
        else
            csv.appendStart(start);
        std::fwrite(start.data(), 1, start.size(), stdout);
    }
    std::optional<HitDetails> details;
    if (options.details) {
        std::vector<std::string> paths;
        for (const ListedCatalogue& catalogue : catalogues)
            paths.push_back(resolvePathCase(catalogue.path));
        details.emplace(std::move(paths));
    }
    PrintingSink sink(catalogues, options.csv ? &csv : nullptr, details ? &*details : nullptr);
    SearchControl control;
    control.stop = &endRequestedFlag();
    control.threads = options.threads;
    searchCatalogueList(catalogues, request, sink, control);
    // An interrupt may have cut a blocked write short; it is the failure to report then.
    const bool printed = std::fflush(stdout) == 0 && !std::ferror(stdout);
    if (endRequested()) {
        std::fputs("Abgebrochen\n", stderr);
        return kExitInterrupted;
    }
    if (!printed)
        throw CommandError("Die Treffer konnten nicht ausgegeben werden");
    return sink.hits() > 0 ? kExitOk : kExitFailure;
}

}  // namespace korvanex
