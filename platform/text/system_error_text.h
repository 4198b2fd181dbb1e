#pragma once

#include <string>

namespace korvanex {

// German text for a system error number, as the programs show it (ENOSPC gives
// "Kapazität der Diskette/Festplatte erschöpft"); any other number gives
// "Systemfehler (Code <number>)", never the system's English text.
std::string systemErrorText(int errorNumber);

}  // namespace korvanex
