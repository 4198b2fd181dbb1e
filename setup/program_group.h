#pragma once

#include <string>

namespace korvanex {

class DdeClientConv;

// Longest command text, line end included, that goes to the program-group service.
inline constexpr std::size_t kMaxGroupCommand = 255;

// Asks the program-group service on `conversation` for the group `groupName` holding one item
// `itemName` that runs `commandLine`: CreateGroup, ReplaceItem, AddItem, ShowGroup, in that
// order, each ended by "\r\n", only the last with the wait flag. True when the AddItem command
// was handed over. A command that would exceed kMaxGroupCommand characters, or an argument
// that the command grammar cannot carry unquoted (",", ")", a quotation mark, a line break),
// is not sent; it and the commands after it are dropped and the result is false. The link is
// closed in every case.
bool CreateProgramGroup(DdeClientConv& conversation, const std::string& groupName,
                        const std::string& itemName, const std::string& commandLine);

}  // namespace korvanex
