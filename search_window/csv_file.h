#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace korvanex {

// Saves a table as a CSV file chosen by the user: asks for the name in the save dialog, opened
// at `start` (a folder, or a path whose name it proposes), appends ".csv" to a name without
// extension, asks before replacing an existing file, and writes what `makeText` returns in one
// replacement of the file. Returns the path chosen, nothing when the user cancelled. Throws
// std::runtime_error with the German text when the file cannot be written.
std::optional<QString> saveCsvFile(QWidget* parent, const QString& start,
                                   const std::function<std::string()>& makeText);

}  // namespace korvanex
