#pragma once

// A D-Bus message bus of the test's own: dbus-daemon on a socket in a temporary folder, where
// the test may own any name. Ended by the destructor.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace korvanex::testing {

class PrivateBus {
public:
    // For a bus that starts services: the folder of its service files, and the environment the
    // services it starts get (entries NAME=value), besides DBUS_SESSION_BUS_ADDRESS, which names
    // the bus itself so that they and the programs they start find it.
    struct Options {
        std::string serviceFolder;
        std::vector<std::string> environment;
    };

    PrivateBus() : PrivateBus(Options{}) {}
    explicit PrivateBus(const Options& options) : m_dir("korvanex-bus") {
        const std::string address = "unix:path=" + m_dir.path() + "/bus";
        const std::string services = options.serviceFolder.empty()
                                         ? ""
                                         : "<servicedir>" + options.serviceFolder + "</servicedir>";
        const std::string config = m_dir.write(
            "bus.conf",
            "<busconfig><type>session</type><listen>" + address + "</listen>" + services +
                "<auth>EXTERNAL</auth><policy context=\"default\"><allow "
                "send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow "
                "own=\"*\"/></policy></busconfig>\n");
        int fds[2];
        if (::pipe(fds) != 0) {
            return;
        }
        std::vector<std::string> environment = options.environment;
        environment.push_back("DBUS_SESSION_BUS_ADDRESS=" + address);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[0]);
            ::dup2(fds[1], 1);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 2);
            for (std::string& entry : environment) {
                ::putenv(entry.data());
            }
            const std::string configArg = "--config-file=" + config;
            std::vector<char*> args = {
                const_cast<char*>("dbus-daemon"), const_cast<char*>(configArg.c_str()),
                const_cast<char*>("--nofork"), const_cast<char*>("--print-address=1"), nullptr};
            ::execvp(args[0], args.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        char c = 0;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') {
            m_address.push_back(c);
        }
        ::close(fds[0]);
    }
    ~PrivateBus() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // The bus's address; empty when dbus-daemon could not be started.
    const std::string& address() const { return m_address; }

private:
    TempDir m_dir;
    pid_t m_pid = -1;
    std::string m_address;
};

}  // namespace korvanex::testing
