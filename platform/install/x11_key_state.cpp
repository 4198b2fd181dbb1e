/*
 * Reads and sets the Caps, Num and Scroll Lock states of an X server through one connection that
 * the constructor opens and the destructor closes. The constructor also looks up the Num Lock mask
 * and the Scroll Lock atom once, and both directions reuse them.
 */
#include "platform/install/x11_key_state.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace korvanex {

X11KeyStateTable::X11KeyStateTable(const char* displayName) {
    int major = XkbMajorVersion, minor = XkbMinorVersion, reason = 0;
    m_display = XkbOpenDisplay(displayName, nullptr, nullptr, &major, &minor, &reason);
    if (!m_display)
        return;
    // The modifier bit for Num Lock depends on the server's keymap, so it is asked for; 0 means no
    // modifier carries it, and then reads give 0 and writes leave Num Lock alone.
    m_numLockMask = XkbKeysymToModifiers(m_display, XK_Num_Lock);
    m_scrollAtom = XInternAtom(m_display, "Scroll Lock", False);
}

X11KeyStateTable::~X11KeyStateTable() {
    if (m_display)
        XCloseDisplay(m_display);
}

void X11KeyStateTable::read(KeyStateBytes& states) {
    states.fill(0);
    if (!m_display)
        return;
    XkbStateRec state{};
    if (XkbGetState(m_display, XkbUseCoreKbd, &state) == Success) {
        states[kVkCapital] = (state.locked_mods & LockMask) ? 1 : 0;
        states[kVkNumLock] = (m_numLockMask && (state.locked_mods & m_numLockMask)) ? 1 : 0;
    }
    Bool on = False;
    if (XkbGetNamedIndicator(m_display, m_scrollAtom, nullptr, &on, nullptr, nullptr))
        states[kVkScroll] = on ? 1 : 0;
}

void X11KeyStateTable::write(const KeyStateBytes& states) {
    if (!m_display)
        return;
    // Both locks are named as affected, so a bit missing from values unlocks its key instead of
    // leaving it.
    const unsigned affect = LockMask | m_numLockMask;
    unsigned values = 0;
    if (states[kVkCapital] & 1)
        values |= LockMask;
    if (states[kVkNumLock] & 1)
        values |= m_numLockMask;
    XkbLockModifiers(m_display, XkbUseCoreKbd, affect, values);
    XkbSetNamedIndicator(m_display, m_scrollAtom, True, (states[kVkScroll] & 1) ? True : False,
                         False, nullptr);
    XSync(m_display, False);
}

}  // namespace korvanex
