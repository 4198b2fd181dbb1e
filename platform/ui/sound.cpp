#include "platform/ui/sound.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QBuffer>
#include <QFile>
#include <QMediaDevices>
#include <QtGlobal>

namespace korvanex {

namespace {

// How long past its length a drained clip may still hold its stream, in case the server never
// reports the underrun (a stalled server): then the stream is closed anyway.
constexpr qint64 kDrainGraceMs = 3000;
constexpr int kReleasePollMs = 200;

}  // namespace

QtSoundPlayer::QtSoundPlayer(std::array<QString, 3> paths) : m_paths(std::move(paths)) {
    m_release.setSingleShot(true);
    QObject::connect(&m_release, &QTimer::timeout, [this] { releaseWhenDrained(); });
}

QtSoundPlayer::~QtSoundPlayer() {
    // The sinks read from the buffers: stop them before either goes.
    stopPlaying();
    for (auto& slot : m_slots)
        slot.sink.reset();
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
    if (m_playing && m_playing->sink)
        m_playing->sink->stop();  // drops what the server still holds: the clip ends at once
    m_playing = nullptr;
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
    if (!slot.sink || slot.deviceId != output.id()) {
        slot.sink = std::make_unique<QAudioSink>(output, slot.wave->format);
        slot.deviceId = output.id();
    }
    slot.source->seek(0);
    slot.sink->start(slot.source.get());
    if (slot.sink->error() != QAudio::NoError || slot.sink->state() == QAudio::StoppedState) {
        warnOnce(m_warnedNotStarted, "The audio output refused a dialog sound");
        slot.sink->stop();
        return;
    }
    m_playing = &slot;
    m_playingSince.start();
    m_release.start(static_cast<int>(
        slot.wave->format.durationForBytes(static_cast<qint32>(slot.wave->frames.size())) / 1000));
}

// A sink whose source ran out goes idle once the server has played every frame it was given;
// only then is its stream closed, so the clip's tail is never cut.
void QtSoundPlayer::releaseWhenDrained() {
    if (!m_playing)
        return;
    const qint64 lengthMs = m_playing->wave->format.durationForBytes(
                                static_cast<qint32>(m_playing->wave->frames.size())) /
                            1000;
    const bool drained =
        m_playing->source->atEnd() && m_playing->sink->state() == QAudio::IdleState;
    if (drained || m_playingSince.elapsed() > lengthMs + kDrainGraceMs) {
        stopPlaying();
        return;
    }
    m_release.start(kReleasePollMs);
}

}  // namespace korvanex
