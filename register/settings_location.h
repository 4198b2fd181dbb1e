#pragma once

#include <string>

namespace korvanex {

// Where the register and the catalogues the program saves live. This is the one place that
// decides it, for the windows and korvanex-cli alike.

// The folder of the register and of newly saved catalogues, without a trailing "/" (the
// program folder).
std::string dataFolder();

// The settings file CDArchiv.ini in dataFolder(). An existing file whose name differs only in
// letter case (cdarchiv.ini) is the one taken, as every opened file is found; when there is
// none, the name as written, for the first write to create.
std::string settingsFilePath();

}  // namespace korvanex
