/*
 * Puts one flag between callers and the player; switching it off unloads nothing.
 */
#include "search_window/dialog_sounds.h"

namespace korvanex {

void DialogSounds::setEnabled(bool on) {
    m_enabled = on;
    if (on && !m_player.clipsLoaded())
        m_player.loadClips();
}

void DialogSounds::play(Clip clip) {
    if (m_enabled)
        m_player.play(clip);
}

}  // namespace korvanex
