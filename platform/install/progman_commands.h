#pragma once

#include <optional>
#include <string>
#include <vector>

namespace korvanex {

// One command of a program-group command text: "[AddItem(cmd,name,,)]" gives the name
// "AddItem" and the arguments "cmd", "name", "", "".
struct ProgmanCommand {
    std::string name;
    std::vector<std::string> arguments;
    bool operator==(const ProgmanCommand&) const = default;
};

// Parses a command text: one or more bracketed commands, blanks and line ends between them,
// each a name with an optional parenthesised, comma-separated argument list. An argument is
// either quoted ("a, b" keeps its comma; "" inside stands for one quotation mark) or runs up
// to the next comma or closing parenthesis, with surrounding blanks removed; a quotation mark
// inside an unquoted argument is an ordinary character. Nothing when the text does not follow
// that grammar.
std::optional<std::vector<ProgmanCommand>> parseProgmanCommands(const std::string& text);

}  // namespace korvanex
