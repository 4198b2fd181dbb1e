#pragma once

#include <string>

#include "platform/install/key_state.h"

typedef struct _XDisplay Display;

namespace korvanex {

// The lock states of an X server's core keyboard through XKB: Caps Lock and Num Lock are
// their locked modifiers, Scroll Lock its named indicator. Without a connection (no display,
// no XKB) reads give zeros and writes do nothing.
class X11KeyStateTable : public KeyStateTable {
public:
    // Opens its own connection to `displayName` (nullptr: the session's display).
    explicit X11KeyStateTable(const char* displayName = nullptr);
    ~X11KeyStateTable() override;
    X11KeyStateTable(const X11KeyStateTable&) = delete;
    X11KeyStateTable& operator=(const X11KeyStateTable&) = delete;

    bool connected() const { return m_display != nullptr; }

    void read(KeyStateBytes& states) override;
    void write(const KeyStateBytes& states) override;

private:
    Display* m_display = nullptr;
    unsigned m_numLockMask = 0;
    unsigned long m_scrollAtom = 0;
};

}  // namespace korvanex
