#pragma once

#include <string>

namespace korvanex {

// The catalogue file a description names: folder + "/" + description + ".qmv", the
// description untrimmed. folder is given without a trailing "/".
std::string catalogueFileName(const std::string& folder, const std::string& description);

// True when the description can stand for a file name in the data folder: not empty and
// without "/", which would lead into another folder, and without a NUL byte.
bool descriptionNamesAFile(const std::string& description);

// A name chosen in the save dialog, with ".qmv" appended when its last component holds no ".".
std::string withCatalogueExtension(const std::string& path);

}  // namespace korvanex
