/*
 * Connects client conversations to services in the same process through a table keyed by
 * lower-case name. The table and each open link hold borrowed pointers, so a service must outlive
 * both its registration and its links; removing a name does not end a link already open.
 */
#include "platform/install/dde_conversation.h"

#include <map>

#include "platform/text/ascii_case.h"

namespace korvanex {

namespace {

std::map<std::string, DdeService*>& services() {
    static std::map<std::string, DdeService*> table;
    return table;
}

}  // namespace

void registerDdeService(const std::string& name, DdeService* service) {
    if (service)
        services()[toLowerAscii(name)] = service;
    else
        services().erase(toLowerAscii(name));
}

DdeService* findDdeService(const std::string& name) {
    const auto it = services().find(toLowerAscii(name));
    return it == services().end() ? nullptr : it->second;
}

bool DdeClientConv::openLink() {
    closeLink();
    DdeService* service = findDdeService(m_serviceName);
    if (!service || !service->connect(m_topic))
        return false;
    m_link = service;
    return true;
}

bool DdeClientConv::executeMacro(const std::string& command, bool waitFlag) {
    // Commands containing a NUL byte are refused before they reach the service.
    if (!m_link || command.find('\0') != std::string::npos)
        return false;
    return m_link->execute(command, waitFlag);
}

void DdeClientConv::closeLink() {
    if (m_link) {
        DdeService* link = m_link;
        // Cleared first, so a closeLink() made from within disconnect() finds nothing left to
        // close.
        m_link = nullptr;
        link->disconnect();
    }
}

}  // namespace korvanex
