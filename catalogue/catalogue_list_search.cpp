#include "catalogue/catalogue_list_search.h"

#include "catalogue/reader.h"

namespace korvanex {

std::size_t SearchCatalogueList(std::vector<ListedCatalogue> catalogues,
                                const SearchRequest& request, SearchSink& sink,
                                const SearchControl& control) {
    std::size_t started = 0;
    for (std::size_t i = 0; i < catalogues.size(); ++i) {
        if (control.stopRequested())
            break;
        const ListedCatalogue& catalogue = catalogues[i];
        sink.catalogueStarted(i);
        ++started;
        // The window shows the catalogue's name at once, however short the catalogue is.
        if (control.keepAlive)
            control.keepAlive();
        if (control.stopRequested())
            break;
        const CatalogueEnd end =
            SearchCatalogue(request.locate ? request.locate(catalogue.path) : catalogue.path,
                            request, sink, i, control);
        if (end.errorNumber != 0)
            sink.catalogueFailed(i, end.errorNumber);
        if (end.stopped)
            break;
    }
    return started;
}

}  // namespace korvanex
