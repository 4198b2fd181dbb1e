#include "catalogue/catalogue_list_search.h"

#include "catalogue/reader.h"

namespace korvanex {

namespace {

// Hands the reader's calls for one catalogue on to the list's sink, with the catalogue's index.
class CatalogueHost : public SearchHost {
public:
    CatalogueHost(CatalogueListSink& sink, std::size_t index) : m_sink(sink), m_index(index) {}
    void processPendingEvents() override { m_sink.processPendingEvents(); }
    bool stopRequested() override { return m_sink.stopRequested(); }
    void addResultRow(std::string_view name, std::string_view folder) override {
        m_sink.addResultRow(m_index, name, folder);
    }
    void showReadError(const std::string& message) override { m_sink.showReadError(message); }

private:
    CatalogueListSink& m_sink;
    std::size_t m_index;
};

}  // namespace

std::size_t SearchCatalogueList(std::vector<ListedCatalogue> catalogues,
                                const CatalogueListRequest& request, CatalogueListSink& sink) {
    SearchRequest one;
    one.pattern = request.pattern;
    one.searchInZip = request.searchInZip;
    std::size_t started = 0;
    for (std::size_t i = 0; i < catalogues.size(); ++i) {
        if (sink.stopRequested())
            break;
        const ListedCatalogue& catalogue = catalogues[i];
        sink.catalogueStarted(i, catalogue);
        ++started;
        CatalogueHost host(sink, i);
        SearchCatalogue(catalogue.path,
                        request.locate ? request.locate(catalogue.path) : catalogue.path, one,
                        host);
    }
    return started;
}

}  // namespace korvanex
