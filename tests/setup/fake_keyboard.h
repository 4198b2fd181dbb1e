#pragma once

#include <string>

#include "platform/install/key_state.h"

namespace korvanex::testing {

// A keyboard whose three lock lights are plain bits. Records each read ("R") and write ("W").
class FakeKeyboard : public KeyStateTable {
public:
    FakeKeyboard() { m_hardware[0x41] = 0x80; }  // a key held down, which no write may change

    void read(KeyStateBytes& states) override {
        log += 'R';
        states = m_hardware;
    }
    void write(const KeyStateBytes& states) override {
        log += 'W';
        written = states;
        for (const int key : {kVkNumLock, kVkCapital, kVkScroll})
            m_hardware[key] = states[key] & 1;
    }

    void setLights(bool num, bool caps, bool scroll) {
        m_hardware[kVkNumLock] = num;
        m_hardware[kVkCapital] = caps;
        m_hardware[kVkScroll] = scroll;
    }
    // "NCS" with a letter for each lit light, "-" for a dark one: "N--", "-C-", ...
    std::string lights() const {
        return std::string(1, m_hardware[kVkNumLock] ? 'N' : '-') +
               (m_hardware[kVkCapital] ? 'C' : '-') + (m_hardware[kVkScroll] ? 'S' : '-');
    }

    std::string log;
    KeyStateBytes written{};

private:
    KeyStateBytes m_hardware{};
};

}  // namespace korvanex::testing
