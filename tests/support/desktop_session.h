#pragma once

// A desktop of its own for tests that need a real window manager: an Xvfb on a display it
// picks itself and openbox on it. Everything started is ended by the destructor.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace korvanex::testing {

class DesktopSession {
public:
    DesktopSession() {
        if (!hasProgram("Xvfb")) {
            m_reason = "Xvfb ist nicht installiert";
            return;
        }
        if (!hasProgram("openbox")) {
            m_reason = "openbox ist nicht installiert";
            return;
        }
        if (!startServer() || !waitFor("xdpyinfo >/dev/null 2>&1")) {
            m_reason = "Xvfb startet nicht";
            return;
        }
        // With several desktops starting at once, openbox now and then ends at once without
        // managing its display; started again on the same display, it runs.
        for (int attempt = 0; attempt < 3; ++attempt) {
            m_manager = start({"openbox", "--sm-disable"});
            if (waitFor("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'",
                        &m_manager))
                return;
            if (m_manager > 0)
                break;  // still running, yet no window manager after five seconds
        }
        m_reason = "openbox startet nicht";
    }
    ~DesktopSession() {
        for (pid_t pid : {m_manager, m_server}) {
            if (pid > 0) {
                ::kill(pid, SIGTERM);
                ::waitpid(pid, nullptr, 0);
            }
        }
    }
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    // Why there is no desktop; empty when it runs.
    const std::string& unavailableReason() const { return m_reason; }
    // Such as ":3".
    const std::string& display() const { return m_display; }

private:
    static bool hasProgram(const std::string& name) {
        return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
    }
    // Tests run in parallel, so a display that looks free may be taken a moment later by
    // another test's server, which then serves both and ends with the other test. Xvfb claims a
    // free display itself (its lock file is made exclusively) and names it on a pipe once it
    // accepts connections.
    bool startServer() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return false;
        const std::string writeEnd = std::to_string(fds[1]);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::fcntl(fds[1], F_SETFD, 0);
            std::freopen("/dev/null", "w", stdout);
            std::freopen("/dev/null", "w", stderr);
            ::execlp("Xvfb", "Xvfb", "-displayfd", writeEnd.c_str(), "-screen", "0", "1024x768x24",
                     "-nolisten", "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        m_server = pid;
        std::string number;
        pollfd ready{fds[0], POLLIN, 0};
        char c = 0;
        while (::poll(&ready, 1, 10000) == 1 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (c != '\n' || number.empty())
            return false;
        m_display = ":" + number;
        return true;
    }
    pid_t start(std::initializer_list<const char*> argv) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setenv("DISPLAY", m_display.c_str(), 1);
            std::freopen("/dev/null", "w", stdout);
            std::freopen("/dev/null", "w", stderr);
            std::vector<char*> args;
            for (const char* arg : argv)
                args.push_back(const_cast<char*>(arg));
            args.push_back(nullptr);
            ::execvp(args[0], args.data());
            ::_exit(127);
        }
        return pid;
    }
    // Polls `check` on the display for five seconds; gives up early when the process `*watched`
    // has ended, and then sets it to -1.
    bool waitFor(const std::string& check, pid_t* watched = nullptr) const {
        const std::string command = "DISPLAY=" + m_display + " " + check;
        for (int i = 0; i < 100; ++i) {
            if (std::system(command.c_str()) == 0)
                return true;
            if (watched && *watched > 0 && ::waitpid(*watched, nullptr, WNOHANG) == *watched) {
                *watched = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    std::string m_display;
    std::string m_reason;
    pid_t m_server = -1;
    pid_t m_manager = -1;
};

}  // namespace korvanex::testing
