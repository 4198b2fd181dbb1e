#include "platform/ui/sound.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QBuffer>
#include <QFile>
#include <QMediaDevices>
#include <QtGlobal>

namespace korvanex {

namespace {

// A clip's stream is closed no sooner than this long after its length: the server starts a
// stream some milliseconds after it was opened and reports it drained while the output still
// holds its last frames, so closing it at once would cut the tail.
constexpr qint64 kOutputLatencyMs = 1000;
// And no later than this long after its length, drained or not (a stalled server).
constexpr qint64 kDrainGraceMs = 4000;
constexpr int kReleasePollMs = 200;

qint64 lengthMs(const WaveClip& wave) {
    return wave.format.durationForBytes(static_cast<qint32>(wave.frames.size())) / 1000;
}

}  // namespace

QtSoundPlayer::QtSoundPlayer(std::array<QString, 3> paths) : m_paths(std::move(paths)) {
    m_release.setSingleShot(true);
    QObject::connect(&m_release, &QTimer::timeout, [this] { releaseWhenDrained(); });
}

QtSoundPlayer::~QtSoundPlayer() {
    // The sinks read from the buffers: stop them before either goes.
    stopPlaying();
}

void QtSoundPlayer::loadClips() {
    if (m_loaded)
        return;
    for (std::size_t i = 0; i < m_paths.size(); ++i) {
        QFile file(m_paths[i]);
        auto& slot = m_slots[i];
        if (file.open(QIODevice::ReadOnly))
            slot.wave = decodeWave(file.readAll());
        if (!slot.wave) {
            qWarning("Sound clip %s cannot be read; it stays silent", qPrintable(m_paths[i]));
            continue;
        }
        slot.source = std::make_unique<QBuffer>(&slot.wave->frames);
        slot.source->open(QIODevice::ReadOnly);
    }
    m_loaded = true;
}

void QtSoundPlayer::warnOnce(bool& warned, const char* text) {
    if (!warned)
        qWarning("%s", text);
    warned = true;
}

void QtSoundPlayer::stopPlaying() {
    m_release.stop();
    m_playing = nullptr;
    if (!m_sink)
        return;
    m_sink->stop();  // drops what the server still holds: the clip ends at once
    // Deleting a sink processes pending events; never do that inside a caller's handler.
    m_sink.release()->deleteLater();
}

void QtSoundPlayer::play(Clip clip) {
    if (!m_loaded)
        return;
    stopPlaying();
    Slot& slot = m_slots[static_cast<std::size_t>(clip)];
    if (!slot.wave)
        return;
    // Without an audio server there is no output; asking for one does not block.
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    if (output.isNull()) {
        warnOnce(m_warnedNoOutput, "No audio output; dialog sounds stay silent");
        return;
    }
    m_sink = std::make_unique<QAudioSink>(output, slot.wave->format);
    slot.source->seek(0);
    m_sink->start(slot.source.get());
    if (m_sink->error() != QAudio::NoError || m_sink->state() == QAudio::StoppedState) {
        warnOnce(m_warnedNotStarted, "The audio output refused a dialog sound");
        stopPlaying();
        return;
    }
    m_playing = &slot;
    m_playingSince.start();
    m_release.start(static_cast<int>(lengthMs(*slot.wave) + kOutputLatencyMs));
}

// A sink whose source ran out goes idle once the server has taken every frame it was given;
// its stream is closed after that and after the output latency, so the tail is never cut.
void QtSoundPlayer::releaseWhenDrained() {
    if (!m_playing)
        return;
    const bool drained = m_playing->source->atEnd() && m_sink->state() == QAudio::IdleState;
    if (drained || m_playingSince.elapsed() > lengthMs(*m_playing->wave) + kDrainGraceMs) {
        stopPlaying();
        return;
    }
    m_release.start(kReleasePollMs);
}

}  // namespace korvanex
