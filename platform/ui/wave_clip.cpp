/*
 * Decodes a WAVE file held in memory by walking its chunks from offset 12. A format chunk must
 * come before the data chunk, because its frame size decides how many bytes are kept. The first
 * data chunk ends the walk.
 */
#include "platform/ui/wave_clip.h"

#include <QtEndian>

namespace korvanex {

namespace {

quint16 u16(const char* p) {
    return qFromLittleEndian<quint16>(p);
}
quint32 u32(const char* p) {
    return qFromLittleEndian<quint32>(p);
}

}  // namespace

std::optional<WaveClip> decodeWave(const QByteArray& file) {
    const char* bytes = file.constData();
    const qsizetype size = file.size();
    // The length test comes first because the slices after it need 12 bytes.
    if (size < 12 || file.first(4) != "RIFF" || file.sliced(8, 4) != "WAVE")
        return std::nullopt;

    std::optional<QAudioFormat> format;
    for (qsizetype pos = 12; pos + 8 <= size;) {
        const QByteArray id = file.sliced(pos, 4);
        const qsizetype length = u32(bytes + pos + 4);
        const qsizetype body = pos + 8;
        // A chunk may claim more than the file holds; reads are limited to what is there.
        const qsizetype present = std::min(length, size - body);
        if (id == "fmt ") {
            if (present < 16 || u16(bytes + body) != 1)  // 1: uncompressed PCM
                return std::nullopt;
            const int channels = u16(bytes + body + 2);
            // A rate beyond the range of int turns negative here and is rejected below.
            const int rate = static_cast<int>(u32(bytes + body + 4));
            const int bits = u16(bytes + body + 14);
            if (channels < 1 || channels > 2 || rate <= 0 || (bits != 8 && bits != 16))
                return std::nullopt;
            QAudioFormat f;
            f.setChannelCount(channels);
            f.setSampleRate(rate);
            f.setSampleFormat(bits == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
            format = f;
        } else if (id == "data") {
            if (!format)
                return std::nullopt;
            // Drops a partial last frame: 16-bit stereo has 4 bytes per frame, so 10 bytes present
            // yield 8.
            const qsizetype whole = present - present % format->bytesPerFrame();
            return WaveClip{*format, file.sliced(body, whole)};
        }
        // Chunks start at even offsets: a length of 5 advances by 6 after the header.
        pos = body + length + (length & 1);
    }
    return std::nullopt;
}

}  // namespace korvanex
