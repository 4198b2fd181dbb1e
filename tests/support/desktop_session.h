#pragma once

// A desktop of its own for tests that need a real window manager: an Xvfb on the first free
// display from :140 and openbox on it. Everything started is ended by the destructor.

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
        for (int number = 140; number < 200 && m_server <= 0; ++number) {
            if (::access(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), F_OK) == 0 ||
                ::access(("/tmp/.X11-unix/X" + std::to_string(number)).c_str(), F_OK) == 0)
                continue;
            m_display = ":" + std::to_string(number);
            m_server = start(
                {"Xvfb", m_display.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
        }
        if (!waitFor("xdpyinfo >/dev/null 2>&1")) {
            m_reason = "Xvfb startet nicht";
            return;
        }
        m_manager = start({"openbox", "--sm-disable"});
        if (!waitFor("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'")) {
            m_reason = "openbox startet nicht";
        }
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
    // Such as ":140".
    const std::string& display() const { return m_display; }

private:
    static bool hasProgram(const std::string& name) {
        return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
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
    bool waitFor(const std::string& check) const {
        const std::string command = "DISPLAY=" + m_display + " " + check;
        for (int i = 0; i < 100; ++i) {
            if (std::system(command.c_str()) == 0)
                return true;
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
