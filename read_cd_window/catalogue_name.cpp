/*
 * Builds and checks catalogue paths as plain strings, without touching the file system.
 */
#include "read_cd_window/catalogue_name.h"

namespace korvanex {

std::string catalogueFileName(const std::string& folder, const std::string& description) {
    // The root folder already is the slash; adding another would give "//name.qmv".
    return (folder == "/" ? std::string() : folder) + "/" + description + ".qmv";
}

bool descriptionNamesAFile(const std::string& description) {
    return !description.empty() && description.find('/') == std::string::npos;
}

std::string withCatalogueExtension(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    // A dot in a folder name does not count: "/a.b/disc" becomes "/a.b/disc.qmv".
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return hasExtension ? path : path + ".qmv";
}

}  // namespace korvanex
