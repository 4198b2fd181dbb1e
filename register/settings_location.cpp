#include "register/settings_location.h"

#include "platform/fs/case_path.h"
#include "platform/fs/program_folder.h"

namespace korvanex {

std::string dataFolder() {
    return programFolder();
}

std::string settingsFilePath() {
    std::string folder = dataFolder();
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return resolvePathCase(folder + "CDArchiv.ini");
}

}  // namespace korvanex
