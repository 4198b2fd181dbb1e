/*
 * Turns the command line into a StartRequest and acts on it. Parsing reports no errors: arguments
 * it does not recognise leave the default mode. Search text goes into an existing form, while a
 * folder request needs only the register.
 */
#include "search_window/start_request.h"

#include <QComboBox>

#include <cstdio>
#include <cstring>

#include "platform/text/failure_text.h"
#include "register/archive_register.h"
#include "search_window/folder_opener.h"
#include "search_window/search_form.h"

namespace korvanex {

StartRequest parseStartRequest(int argc, char** argv) {
    StartRequest request;
    if (argc <= 1)
        return request;
    // The count must fit exactly: `--search` followed by two unquoted words gives argc 4 and stays
    // in Window mode.
    if (argc == 3 && std::strcmp(argv[1], "--search") == 0) {
        request.mode = StartRequest::Mode::Search;
        request.searchText = argv[2];
    } else if (argc == 5 && std::strcmp(argv[1], "--open-folder") == 0) {
        request.mode = StartRequest::Mode::OpenFolder;
        request.numberText = argv[2];
        request.folder = argv[3];
        request.name = argv[4];
    }
    return request;
}

void applySearchText(TSearchForm& form, const StartRequest& request) {
    if (request.mode == StartRequest::Mode::Search)
        form.ComboBox1->setEditText(QString::fromStdString(request.searchText));
}

int openFolderOnRequest(const std::string& settingsPath, const StartRequest& request) {
    std::vector<RegisterEntry> entries;
    try {
        entries = ArchiveRegister(settingsPath).LoadArchiveRegister();
    } catch (const RegisterError& error) {
        // A register that fails to load returns 2 like a missing entry; only the message differs.
        std::fprintf(stderr, "korvanex: %s\n", failureText(error).c_str());
        return 2;
    }
    for (const RegisterEntry& entry : entries) {
        // Numbers are compared as text, so "7" does not find "07".
        if (entry.NumberText != request.numberText)
            continue;
        openHitFolder(nullptr, DiscWanted{entry.volume.label, entry.volume.uuid, entry.Description},
                      request.folder, request.name);
        return 0;
    }
    std::fprintf(stderr, "korvanex: Katalog %s ist nicht im Archiv\n", request.numberText.c_str());
    return 2;
}

}  // namespace korvanex
