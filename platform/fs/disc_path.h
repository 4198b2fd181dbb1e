#pragma once

#include <string>

namespace korvanex {

// Where a catalogued file lies on a mounted disc.
struct DiscLocation {
    enum class Status {
        Found,          // folder and item exist
        ItemMissing,    // the folder exists, the file or archive in it does not
        FolderMissing,  // the folder is not on the disc (or the folder text names no place)
    };
    Status status = Status::FolderMissing;
    std::string folder;  // native path of the folder, unless FolderMissing
    std::string item;    // native path of the file or archive, when Found
};

// Maps a hit onto the disc mounted at `root`. `folder` is the folder column of a result row:
// a catalogue folder in the disc's form ("D:\TEXTE\", the item is then `name`) or an archive
// path ("D:\DATEN\paket.zip", the item is then the archive and `name` its member, which is not
// looked at). The drive letter is ignored: the disc may sit in any drive now.
//
// Catalogues hold folder names upper-cased and file names lower-cased, so each name is
// resolved as the platform resolves names: the exact name first, else the first entry in byte
// order equal to it ignoring ASCII case; a name that is not valid UTF-8 (a catalogue written on
// the original platform) also matches its Windows-1252 reading. Folders are real directories
// only (no symbolic link is followed); "." and "..", and names holding NUL or another control
// byte, never name anything; and the resolved folder must lie below `root`, so that no byte of
// a catalogue (a downloaded or hand-edited one) leads off the disc.
DiscLocation locateOnDisc(const std::string& root, const std::string& folder,
                          const std::string& name);

}  // namespace korvanex
