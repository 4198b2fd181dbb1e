#pragma once

#include <string>

#include "platform/text/failure.h"

namespace korvanex {

// The German message for a failure of the core, as the error box (before its ".") and
// korvanex-cli show it, e.g. "Konnte <path> nicht öffnen!" or
// "Kann nicht nach <path> schreiben: <systemErrorText>".
std::string failureText(const Failure& failure);

}  // namespace korvanex
