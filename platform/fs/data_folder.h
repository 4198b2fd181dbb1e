#pragma once

#include <string>

namespace korvanex {

// Where Korvanex keeps what it writes and finds what it ships; one decision for the windows
// and the command line.

// The folder of the register (CDArchiv.ini) and of new catalogues, without trailing "/":
// the program folder when the user may write there (a setup installation in the home folder,
// a build folder), so that an existing register is used in place; otherwise the per-user
// folder $XDG_DATA_HOME/Korvanex, or $HOME/.local/share/Korvanex when XDG_DATA_HOME is unset,
// empty or not an absolute path (the home folder from the password database when HOME is
// unset too). The per-user folder is created with its missing parents (mode 0700) when it is
// chosen and missing; when that fails, the first write into it reports the failure.
std::string dataFolder();

// The per-user folder dataFolder() falls back to, as decided from the environment. Never
// creates anything.
std::string userDataFolder();

// The per-user folder for files that can be made again from others (the search index):
// $XDG_CACHE_HOME/Korvanex, or $HOME/.cache/Korvanex when XDG_CACHE_HOME is unset, empty or
// not an absolute path. Created with its missing parents (mode 0700) when missing; when that
// fails, the first write into it reports the failure.
std::string cacheFolder();

// The notes file hinweise.txt, found without regard to letter case: in the program folder,
// else in the installation's data folder beside the program (../share/korvanex from the
// program's bin folder), else in /usr/share/korvanex. When none exists, the program folder's
// name, so that opening it reports the missing file.
std::string notesFilePath();

}  // namespace korvanex
