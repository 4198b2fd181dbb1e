#pragma once

#include "platform/ui/wave_clip.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include <array>
#include <memory>
#include <optional>

class QAudioSink;
class QBuffer;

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
    // Stops any clip still playing, then starts `clip` from its beginning without waiting for
    // it; a clip not cut off plays to its last sample. Nothing is heard (and nothing reported)
    // when the clips are not loaded or there is no audio device.
    virtual void play(Clip clip) = 0;
};

// SoundPlayer on Qt Multimedia: each clip is decoded once; every play feeds it from its first
// frame to a new audio sink (a sink restarted after stop() may stay silent or stutter in Qt
// 6.4, as QSoundEffect does after a few plays). Cutting a clip off stops its sink; a clip that
// ran out keeps its sink until the output has played its tail. Problems (an unreadable clip,
// no audio output) are printed once.
class QtSoundPlayer : public SoundPlayer {
public:
    // paths: the clips in the order of Clip, typically ":/..." resource paths.
    explicit QtSoundPlayer(std::array<QString, 3> paths);
    ~QtSoundPlayer() override;

    void loadClips() override;
    bool clipsLoaded() const override { return m_loaded; }
    void play(Clip clip) override;

private:
    struct Slot {
        std::optional<WaveClip> wave;
        std::unique_ptr<QBuffer> source;  // reads wave->frames
    };

    void stopPlaying();
    void releaseWhenDrained();
    void warnOnce(bool& warned, const char* text);

    std::array<QString, 3> m_paths;
    std::array<Slot, 3> m_slots;
    Slot* m_playing = nullptr;  // the clip that m_sink plays
    std::unique_ptr<QAudioSink> m_sink;
    QElapsedTimer m_playingSince;
    QTimer m_release;
    bool m_loaded = false;
    bool m_warnedNoOutput = false;
    bool m_warnedNotStarted = false;
};

}  // namespace korvanex
