#pragma once

#include <string>

#include "platform/drives/disc_match.h"

class QWidget;

namespace korvanex {

// "Ordner öffnen" for one hit (or one file of a browsed catalogue): finds the drive that holds
// the catalogue's disc (asking for it with InsertDiscBox while none does), maps the hit's
// folder onto that drive and shows it in the file manager with the file selected (for an
// archive member, the archive). A folder that is not on the disc any more is said so in an
// information box; a file that is not in its folder any more opens the folder alone.
// `folder` and `name` are the hit's columns as the catalogue holds them.
void openHitFolder(QWidget* parent, const DiscWanted& wanted, const std::string& folder,
                   const std::string& name);

}  // namespace korvanex
