#pragma once

#include <string>
#include <vector>

#include "platform/drives/disc_match.h"

class QWidget;

namespace korvanex {

// One catalogue of the register as the checks need it.
struct CheckedCatalogue {
    std::string catalogPath;  // as the register holds it
    DiscWanted disc;          // its description and recorded identity
};

// "CD prüfen...": finds the catalogue's disc as "Ordner öffnen" does (asking for it while no
// drive holds it), compares it with the catalogue and its details in the progress window and
// shows the outcome in the report window. Nothing happens when the user cancels the question
// for the disc; a stopped check reports what it found so far.
void checkDisc(QWidget* parent, const CheckedCatalogue& catalogue);

// "Sicherung prüfen...": asks for the backup's folder, checks that every file of the catalogue
// lies somewhere below it with the same content, and shows the outcome.
void checkBackup(QWidget* parent, const CheckedCatalogue& catalogue);

// "Doppelte Dateien...": reads every catalogue (with its details where valid) in the progress
// window and shows the files present on more than one disc in a window of their own.
void showDuplicates(QWidget* parent, const std::vector<CheckedCatalogue>& catalogues);

}  // namespace korvanex
