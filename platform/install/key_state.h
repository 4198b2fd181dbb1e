#pragma once

#include <array>
#include <cstdint>

namespace korvanex {

// Entries of the key-state table that carry the lock lights in bit 0.
inline constexpr int kVkCapital = 0x14;  // Caps Lock
inline constexpr int kVkNumLock = 0x90;
inline constexpr int kVkScroll = 0x91;

using KeyStateBytes = std::array<std::uint8_t, 256>;

// The keyboard's key-state table, indexed by virtual-key code. Bit 0 of a lock key's entry is
// its toggle state and so its light.
class KeyStateTable {
public:
    virtual ~KeyStateTable() = default;
    // Fills `states` from the keyboard.
    virtual void read(KeyStateBytes& states) = 0;
    // Sets the lock states (and so their lights) from bit 0 of the three lock entries.
    virtual void write(const KeyStateBytes& states) = 0;
};

// For a session without a keyboard to drive: reads give zeros, writes do nothing.
class NullKeyStateTable : public KeyStateTable {
public:
    void read(KeyStateBytes& states) override { states.fill(0); }
    void write(const KeyStateBytes&) override {}
};

}  // namespace korvanex
