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
    PrivateBus() : m_dir("korvanex-bus") {
        const std::string config = m_dir.write(
            "bus.conf",
            "<busconfig><type>session</type><listen>unix:dir=" + m_dir.path() +
                "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow "
                "send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow "
                "own=\"*\"/></policy></busconfig>\n");
        int fds[2];
        if (::pipe(fds) != 0) {
            return;
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[0]);
            ::dup2(fds[1], 1);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 2);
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
