#pragma once

#include <string>
#include <utility>

namespace korvanex {

// A service that conversations reach by name, such as the program-group service "progman".
// It carries out each command before execute returns.
class DdeService {
public:
    virtual ~DdeService() = default;
    // A conversation asks for a link on `topic`; false refuses it.
    virtual bool connect(const std::string& topic) = 0;
    // Carries out one command text; false when the service refuses it. `wait` is the
    // sender's wait flag.
    virtual bool execute(const std::string& command, bool wait) = 0;
    // The link that connect accepted ends.
    virtual void disconnect() = 0;
};

// The services of this process by name (compared without regard to ASCII case). Not owned;
// registering nullptr removes the name.
void registerDdeService(const std::string& name, DdeService* service);
DdeService* findDdeService(const std::string& name);

// The client side of a conversation with a named service and topic. The link exists only
// between openLink and closeLink.
class DdeClientConv {
public:
    DdeClientConv(std::string service, std::string topic)
        : m_serviceName(std::move(service)), m_topic(std::move(topic)) {}
    ~DdeClientConv() { closeLink(); }
    DdeClientConv(const DdeClientConv&) = delete;
    DdeClientConv& operator=(const DdeClientConv&) = delete;

    const std::string& ddeService() const { return m_serviceName; }
    const std::string& ddeTopic() const { return m_topic; }

    // Opens the link; false when no such service is registered or it refuses the topic.
    bool openLink();
    // Hands `command` to the service. False when no link is open, when the text holds a zero
    // byte (it travels as a zero-terminated text), or when the service refuses it. Since the
    // service finishes each command before returning, a command sent with the wait flag has
    // always been completed when the next one comes.
    bool executeMacro(const std::string& command, bool waitFlag);
    // Closes the link; harmless when none is open.
    void closeLink();
    bool linkOpen() const { return m_link != nullptr; }

private:
    std::string m_serviceName;
    std::string m_topic;
    DdeService* m_link = nullptr;
};

}  // namespace korvanex
