#include "catalogue/catalogue_name.h"

#include "platform/fs/file_system.h"

namespace korvanex {

std::string catalogueFileName(const std::string& folder, const std::string& description) {
    return (folder == "/" ? std::string() : folder) + "/" + description + ".qmv";
}

bool descriptionNamesAFile(const std::string& description) {
    // A NUL byte would end the name early and create a file of another name.
    return !description.empty() &&
           description.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

std::string withCatalogueExtension(const std::string& path) {
    return withDefaultExtension(path, ".qmv");
}

}  // namespace korvanex
