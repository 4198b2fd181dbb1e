#pragma once

#include <QString>

#include <string>

namespace korvanex {

// Bytes for display: valid UTF-8 as UTF-8, anything else as Windows-1252.
QString displayText(const std::string& bytes);
// Text typed by the user as UTF-8 bytes.
std::string userBytes(const QString& text);

}  // namespace korvanex
