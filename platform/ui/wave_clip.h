#pragma once

#include <QAudioFormat>
#include <QByteArray>

#include <optional>

namespace korvanex {

// A WAVE clip decoded for playing: its sample format and its PCM frames.
struct WaveClip {
    QAudioFormat format;
    QByteArray frames;
};

// Decodes a RIFF WAVE file of uncompressed PCM (8-bit unsigned or 16-bit signed, one or two
// channels). Chunks other than "fmt " and "data" are skipped, odd-sized ones with their pad
// byte. A data chunk that claims more bytes than the file holds yields the frames present.
// Returns nothing when the bytes are not such a file.
std::optional<WaveClip> decodeWave(const QByteArray& file);

}  // namespace korvanex
