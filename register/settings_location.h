#pragma once

#include <string>

// dataFolder(): the folder of the register and of newly saved catalogues, the one decision for
// the windows and korvanex-cli alike (the program folder when the user may write there, else
// the per-user folder).
#include "platform/fs/data_folder.h"

namespace korvanex {

// The settings file CDArchiv.ini in dataFolder(). An existing file whose name differs only in
// letter case (cdarchiv.ini) is the one taken, as every opened file is found; when there is
// none, the name as written, for the first write to create.
std::string settingsFilePath();

}  // namespace korvanex
