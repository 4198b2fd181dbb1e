#pragma once

#include "platform/ui/sound.h"

namespace korvanex {

// The dialog sounds of one run: the sounds flag and the clips behind it. Clips are loaded
// once, the first time sounds are on, and kept from then on, also when sounds go off.
class DialogSounds {
public:
    explicit DialogSounds(SoundPlayer& player) : m_player(player) {}

    bool enabled() const { return m_enabled; }
    // Turns sounds on or off for this run; on loads the clips unless they are loaded.
    void setEnabled(bool on);
    // Plays `clip`, cutting off one still playing; nothing while sounds are off.
    void play(Clip clip);

private:
    SoundPlayer& m_player;
    bool m_enabled = false;
};

}  // namespace korvanex
