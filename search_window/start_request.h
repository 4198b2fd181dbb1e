#pragma once

#include <string>

class TSearchForm;

namespace korvanex {

// What korvanex is asked to do on its command line (the desktop search starts it so):
//   korvanex                                    the search window
//   korvanex --search TEXT                      the search window with TEXT in the pattern box
//   korvanex --open-folder NUMBER FOLDER NAME   "Ordner öffnen" for a hit, no search window
// The arguments are taken as the bytes they are, so names that are not UTF-8 arrive whole.
struct StartRequest {
    enum class Mode { Window, Search, OpenFolder };
    Mode mode = Mode::Window;
    std::string searchText;
    std::string numberText;  // the register entry of the hit's catalogue
    std::string folder;      // the hit's folder column as the catalogue holds it
    std::string name;        // the hit's name column
};

// Reads the arguments after the program name (Qt's own options already taken out). Anything
// else than the forms above starts the search window, as the program always did.
StartRequest parseStartRequest(int argc, char** argv);

// Puts the request's text into the pattern box, as if typed; nothing for other requests.
void applySearchText(TSearchForm& form, const StartRequest& request);

// Carries out "Ordner öffnen" for the hit of an OpenFolder request against the register at
// `settingsPath`: when a drive holds the entry's disc, its folder opens in the file manager with
// the file selected; otherwise the box that asks for the disc is shown on its own, and the
// folder opens once the disc arrives. Returns the exit status: 0 when done or cancelled, 2 when
// the register holds no such entry (said on standard error).
int openFolderOnRequest(const std::string& settingsPath, const StartRequest& request);

}  // namespace korvanex
