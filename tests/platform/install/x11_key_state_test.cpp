// The key-state table on a real X server: every combination of the three lock states goes
// out and comes back.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/install/x11_key_state.h"

namespace korvanex::testing {
namespace {

// An Xvfb of its own on the first free display from :91.
class Xvfb {
public:
    // Leaves m_pid at -1 when Xvfb is not on the PATH or when the numbers 91 to 119 are all taken.
    Xvfb() {
        if (std::system("command -v Xvfb >/dev/null 2>&1") != 0)
            return;
        for (int number = 91; number < 120; ++number) {
            // Either a lock file or a socket is enough to mark the number as taken.
            if (::access(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), F_OK) == 0 ||
                ::access(("/tmp/.X11-unix/X" + std::to_string(number)).c_str(), F_OK) == 0)
                continue;
            m_name = ":" + std::to_string(number);
            // The child turns into the server. If exec fails it leaves through _exit, so it never
            // runs on into the tests or the parent's exit handlers.
            m_pid = ::fork();
            if (m_pid == 0) {
                ::execlp("Xvfb", "Xvfb", m_name.c_str(), "-screen", "0", "640x480x24", "-nolisten",
                         "tcp", static_cast<char*>(nullptr));
                ::_exit(127);
            }
            return;
        }
    }
    // Waiting after the signal reaps the child, so no zombie or running server outlasts the test.
    ~Xvfb() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    // Tells only that the fork succeeded; the server may not accept connections yet.
    bool started() const { return m_pid > 0; }
    const std::string& name() const { return m_name; }

private:
    std::string m_name;
    pid_t m_pid = -1;
};

TEST(X11KeyStateTest, LockStatesMakeTheRoundTrip) {
    Xvfb server;
    if (!server.started())
        GTEST_SKIP() << "Xvfb is not installed";
    std::unique_ptr<X11KeyStateTable> keys;
    // The server needs time to come up, so the connection is tried up to 100 times with 50 ms
    // between tries, about 5 seconds.
    for (int i = 0; i < 100; ++i) {
        keys = std::make_unique<X11KeyStateTable>(server.name().c_str());
        if (keys->connected())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(keys->connected()) << "no connection to " << server.name();

    // One bit for each lock: 5 is binary 101, so Num Lock and Scroll Lock are on and Caps Lock is
    // off.
    for (int bits = 0; bits < 8; ++bits) {
        KeyStateBytes out{};
        out.fill(0x80);  // entries other than the lock keys do not matter
        out[kVkNumLock] = bits & 1;
        out[kVkCapital] = (bits >> 1) & 1;
        out[kVkScroll] = (bits >> 2) & 1;
        keys->write(out);
        KeyStateBytes in{};
        keys->read(in);
        EXPECT_EQ(in[kVkNumLock], bits & 1) << bits;
        EXPECT_EQ(in[kVkCapital], (bits >> 1) & 1) << bits;
        EXPECT_EQ(in[kVkScroll], (bits >> 2) & 1) << bits;
        // This entry went out as 0x80 and must read as 0, so reading does not hand back what was
        // written for ordinary keys.
        EXPECT_EQ(in[0x41], 0);
    }
}

TEST(X11KeyStateTest, WithoutADisplayReadsGiveZerosAndWritesDoNothing) {
    X11KeyStateTable keys(":9999");
    EXPECT_FALSE(keys.connected());
    KeyStateBytes states;
    // Starts from ones, so the zeros found below must come from the read.
    states.fill(1);
    keys.write(states);
    keys.read(states);
    for (const auto entry : states)
        EXPECT_EQ(entry, 0);
}

}  // namespace
}  // namespace korvanex::testing
