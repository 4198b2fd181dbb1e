#include "setup/program_group.h"

#include <initializer_list>
#include <stdexcept>

#include "platform/install/dde_conversation.h"

namespace korvanex {

namespace {

// The pattern with each "%s" replaced by the next argument, followed by the line end.
std::string command(const char* pattern, std::initializer_list<const std::string*> arguments) {
    std::string text;
    auto next = arguments.begin();
    for (const char* p = pattern; *p; ++p) {
        if (p[0] == '%' && p[1] == 's' && next != arguments.end()) {
            const std::string& argument = **next++;
            if (argument.find_first_of(",)\"\r\n", 0, 6) != std::string::npos)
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
    bool result = false;
    // A refused link shows in the commands being refused.
    conversation.openLink();
    try {
        conversation.executeMacro(command("[CreateGroup(%s)]", {&groupName}), false);
        conversation.executeMacro(command("[ReplaceItem(%s)]", {&itemName}), false);
        result = conversation.executeMacro(command("[AddItem(%s,%s,,)]", {&commandLine, &itemName}),
                                           false);
        conversation.executeMacro(command("[ShowGroup(%s,7)]", {&groupName}), true);
    } catch (const std::exception&) {
        result = false;
    }
    conversation.closeLink();
    return result;
}

}  // namespace korvanex
