#pragma once

#include <string>

namespace korvanex {

// Files and folders by name, for the windows and the command line. Every name of an existing
// file is resolved without regard to ASCII letter case first (resolvePathCase), as the
// programs find all their files.

enum class FileKind { Missing, File, Folder, Other };

// What `path` names, symbolic links followed: a regular file, a folder, something else (a
// device, a pipe), or Missing, also when it cannot be examined or a link leads nowhere.
FileKind fileKind(const std::string& path);

// True when anything is at `path`, a link that leads nowhere included.
bool pathExists(const std::string& path);

// True when anything is at `path` spelled exactly so, without resolving letter case: for files
// the caller writes under exactly that name (a file in another case is a different file then).
bool exactPathExists(const std::string& path);

// `path` made absolute with every symbolic link, "." and ".." resolved, spelled exactly as given
// (no letter case resolved); empty when a part of it does not exist.
std::string resolvedPath(const std::string& path);

// Removes the file (or link) at `path`. Returns false when that fails; errno tells why.
bool removeFile(const std::string& path);

// True when the descriptor `fd` (2 for standard error) is a terminal, where progress is shown.
bool isTerminal(int fd);

// The process's current folder; "/" when it cannot be read.
std::string currentFolder();

// Makes `path` the current folder. Returns false when that fails; errno tells why.
bool setCurrentFolder(const std::string& path);

// The user's home folder: $HOME, else the password database's entry; empty when neither
// names one.
std::string homeFolder();

// Where programs are installed by default: /opt for root, else the user's home folder.
std::string programFilesFolder();

// `path` with `extension` (".csv") appended when its last component holds no ".": the name
// chosen in a save dialog, completed as the dialog's file type suggests.
std::string withDefaultExtension(std::string path, const std::string& extension);

}  // namespace korvanex
