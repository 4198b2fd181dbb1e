/*
 * Joins folder and file name with exactly one added slash if needed, then resolves the letter
 * case.
 */
#include "register/settings_location.h"

#include "platform/fs/case_path.h"

namespace korvanex {

std::string settingsFilePath() {
    std::string folder = dataFolder();
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return resolvePathCase(folder + "CDArchiv.ini");
}

}  // namespace korvanex
