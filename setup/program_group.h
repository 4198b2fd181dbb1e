#pragma once

#include <string>

namespace korvanex {

class DdeClientConv;

// Longest command text, line end included, that goes to the program-group service.
inline constexpr std::size_t kMaxGroupCommand = 255;

// Asks the program-group service on `conversation` for the group `groupName` holding one item
// `itemName` that runs `commandLine`: CreateGroup, ReplaceItem, AddItem, ShowGroup, in that
// order, each ended by "\r\n", only the last with the wait flag. True when the AddItem command
// was handed over. When a command would exceed kMaxGroupCommand characters, or an argument
// holds what the command grammar cannot carry unquoted (",", ")", a line break, a quotation
// mark at its start), no command is sent at all and the result is false, so that the item
// already in the menu stays. The link is closed in every case.
bool CreateProgramGroup(DdeClientConv& conversation, const std::string& groupName,
                        const std::string& itemName, const std::string& commandLine);

}  // namespace korvanex
