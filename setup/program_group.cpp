#include "setup/program_group.h"

#include <initializer_list>
#include <stdexcept>

#include "platform/install/dde_conversation.h"

namespace korvanex {

namespace {

// The pattern with each "%s" replaced by the next argument, followed by the line end. An
// argument goes in unquoted, so it may hold neither the grammar's separators nor a line end,
// and may not begin with the quotation mark that would open a quoted argument; a quotation
// mark inside it is an ordinary character.
std::string command(const char* pattern, std::initializer_list<const std::string*> arguments) {
    std::string text;
    auto next = arguments.begin();
    for (const char* p = pattern; *p; ++p) {
        if (p[0] == '%' && p[1] == 's' && next != arguments.end()) {
            const std::string& argument = **next++;
            const std::size_t first = argument.find_first_not_of(" \t");
            if (argument.find_first_of(",)\r\n", 0, 4) != std::string::npos ||
                (first != std::string::npos && argument[first] == '"'))
                throw std::invalid_argument("argument cannot be sent unquoted");
            text += argument;
            ++p;
        } else {
            text += *p;
        }
    }
    text += "\r\n";
    if (text.size() > kMaxGroupCommand)
        throw std::length_error("group command too long");
    return text;
}

}  // namespace

bool CreateProgramGroup(DdeClientConv& conversation, const std::string& groupName,
                        const std::string& itemName, const std::string& commandLine) {
    // Every text is made before the first is sent: an item that cannot be sent must not have
    // replaced the one already in the menu.
    std::string texts[4];
    try {
        texts[0] = command("[CreateGroup(%s)]", {&groupName});
        texts[1] = command("[ReplaceItem(%s)]", {&itemName});
        texts[2] = command("[AddItem(%s,%s,,)]", {&commandLine, &itemName});
        texts[3] = command("[ShowGroup(%s,7)]", {&groupName});
    } catch (const std::exception&) {
        return false;
    }
    // A refused link shows in the commands being refused.
    conversation.openLink();
    conversation.executeMacro(texts[0], false);
    conversation.executeMacro(texts[1], false);
    const bool result = conversation.executeMacro(texts[2], false);
    conversation.executeMacro(texts[3], true);
    conversation.closeLink();
    return result;
}

}  // namespace korvanex
