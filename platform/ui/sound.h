#pragma once

#include <QString>
#include <QUrl>

#include <array>
#include <memory>

class QSoundEffect;

namespace korvanex {

// The three dialog clips.
enum class Clip { Open, Stop, About };

// Plays short WAV clips held in the program's resources. Windows reach sound only through
// this interface, so tests observe what was loaded and played.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Loads every clip into memory; later calls do nothing.
    virtual void loadClips() = 0;
    virtual bool clipsLoaded() const = 0;
    // Stops any clip still playing, then starts `clip` without waiting for it. Nothing is
    // heard (and nothing reported) when the clips are not loaded or there is no audio device.
    virtual void play(Clip clip) = 0;
};

// SoundPlayer on Qt Multimedia: one QSoundEffect per clip.
class QtSoundPlayer : public SoundPlayer {
public:
    // sources: the clips in the order of Clip, typically "qrc:/..." URLs.
    explicit QtSoundPlayer(std::array<QUrl, 3> sources);
    ~QtSoundPlayer() override;

    void loadClips() override;
    bool clipsLoaded() const override { return m_loaded; }
    void play(Clip clip) override;

private:
    std::array<QUrl, 3> m_sources;
    std::array<std::unique_ptr<QSoundEffect>, 3> m_effects;
    bool m_loaded = false;
};

}  // namespace korvanex
