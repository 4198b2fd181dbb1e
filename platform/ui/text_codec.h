#pragma once

#include <QString>

#include <string>

namespace korvanex {

// Bytes for display: valid UTF-8 as UTF-8, anything else as Windows-1252.
QString displayText(const std::string& bytes);
// Text typed by the user as UTF-8 bytes.
std::string userBytes(const QString& text);

// A file name as the file system takes it (its bytes in the local encoding), and back.
std::string fileNameBytes(const QString& name);
QString fileNameText(const std::string& bytes);

}  // namespace korvanex
