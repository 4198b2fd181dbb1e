#include "platform/ui/sound.h"

#include <QSoundEffect>

namespace korvanex {

QtSoundPlayer::QtSoundPlayer(std::array<QUrl, 3> sources) : m_sources(std::move(sources)) {}

QtSoundPlayer::~QtSoundPlayer() = default;

void QtSoundPlayer::loadClips() {
    if (m_loaded)
        return;
    for (std::size_t i = 0; i < m_sources.size(); ++i) {
        m_effects[i] = std::make_unique<QSoundEffect>();
        m_effects[i]->setSource(m_sources[i]);
    }
    m_loaded = true;
}

void QtSoundPlayer::play(Clip clip) {
    if (!m_loaded)
        return;
    // Without an audio device Qt reports a clip as playing until stop(): never wait for one.
    for (auto& effect : m_effects)
        effect->stop();
    m_effects[static_cast<std::size_t>(clip)]->play();
}

}  // namespace korvanex
