// Decoding the WAVE clips: the formats the dialog clips use, the chunk walk, and files that
// are not playable PCM.

#include "platform/ui/wave_clip.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QtEndian>

#include <string>

namespace korvanex::testing {
namespace {

// Writes the bytes in little-endian order on any host, as RIFF needs: 22050 is 0x5622 and becomes
// 22 56.
QByteArray le16(quint16 v) {
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray le32(quint32 v) {
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// Builds one RIFF chunk: id, size, body. The id must have exactly four characters, as nothing here
// pads or cuts it.
QByteArray chunk(const char* id, const QByteArray& body) {
    QByteArray c = QByteArray(id) + le32(static_cast<quint32>(body.size())) + body;
    // The pad byte is not counted in the size field: a body of 3 bytes states size 3 but takes 4,
    // so the whole chunk is 12 bytes long.
    if (body.size() % 2)
        c += '\0';
    return c;
}

// Gives the 16-byte body of a plain PCM "fmt " chunk. The ShortFmt case does without it and writes
// just the first two fields, 4 bytes.
QByteArray fmtBody(quint16 tag, quint16 channels, quint32 rate, quint16 bits) {
    // Bytes per frame over all channels: 2 channels of 16 bits give 4, so at 44100 Hz the byte
    // rate written below is 176400.
    const quint16 align = static_cast<quint16>(channels * bits / 8);
    return le16(tag) + le16(channels) + le32(rate) + le32(rate * align) + le16(align) + le16(bits);
}

// The size field covers "WAVE" and the chunks but not the 8 bytes before them. "WAVE" therefore
// sits at offset 8, which is where the NotWave case puts another form type.
QByteArray riff(const QByteArray& chunks) {
    return "RIFF" + le32(static_cast<quint32>(4 + chunks.size())) + "WAVE" + chunks;
}

// One file image with the result expected from it. When decodes is false, the fields after it are
// not compared.
struct WaveCase {
    std::string name;
    QByteArray file;
    bool decodes;
    int channels = 0;
    int rate = 0;
    QAudioFormat::SampleFormat sampleFormat = QAudioFormat::Unknown;
    QByteArray frames;
};

// Test names show the case's name, not its bytes.
void PrintTo(const WaveCase& c, std::ostream* os) {
    *os << c.name;
}

class DecodeWaveTest : public ::testing::TestWithParam<WaveCase> {};

TEST_P(DecodeWaveTest, DecodesPcmOrRefuses) {
    const WaveCase& c = GetParam();
    const auto clip = decodeWave(c.file);
    // An assertion, not an expectation: a mismatch ends the test here, so the code below reads the
    // clip just when one was both expected and returned.
    ASSERT_EQ(clip.has_value(), c.decodes);
    if (!clip)
        return;
    EXPECT_EQ(clip->format.channelCount(), c.channels);
    EXPECT_EQ(clip->format.sampleRate(), c.rate);
    EXPECT_EQ(clip->format.sampleFormat(), c.sampleFormat);
    EXPECT_EQ(clip->frames, c.frames);
}

const QByteArray k16 = QByteArray::fromHex("0100ff7f0080");  // 1, 32767, -32768
// The expected frames are these 3 bytes alone, so the decoder must go by the chunk's size and
// leave the pad byte out.
const QByteArray k8 = QByteArray::fromHex("8081ff");         // odd length: pad byte follows

// In SkipsOddListChunk the data is 8 bytes, two stereo frames of 4. TruncatedData appends its data
// chunk behind the finished RIFF block, so the outer size does not count it either; it claims 1000
// bytes but has 7, of which three 2-byte frames, 6 bytes, are kept. DataBeforeFmt holds the same
// two chunks as Mono16, and their order alone makes it fail.
INSTANTIATE_TEST_SUITE_P(
    Files, DecodeWaveTest,
    ::testing::Values(
        WaveCase{"Mono16", riff(chunk("fmt ", fmtBody(1, 1, 22050, 16)) + chunk("data", k16)), true,
                 1, 22050, QAudioFormat::Int16, k16},
        WaveCase{"Mono8OddLengthPadded",
                 riff(chunk("fmt ", fmtBody(1, 1, 11025, 8)) + chunk("data", k8)), true, 1, 11025,
                 QAudioFormat::UInt8, k8},
        // An odd-sized chunk before the data: its pad byte must be skipped.
        WaveCase{"SkipsOddListChunk",
                 riff(chunk("fmt ", fmtBody(1, 2, 44100, 16)) + chunk("LIST", "abc") +
                      chunk("data", k16 + k16.first(2))),
                 true, 2, 44100, QAudioFormat::Int16, k16 + k16.first(2)},
        // A data chunk claiming more than is there: the whole frames present.
        WaveCase{"TruncatedData",
                 riff(chunk("fmt ", fmtBody(1, 1, 22050, 16))) + "data" + le32(1000) + k16 +
                     QByteArray(1, '\x01'),
                 true, 1, 22050, QAudioFormat::Int16, k16},
        WaveCase{"NotRiff", "RIFX" + le32(4) + "WAVE", false, 0, 0, QAudioFormat::Unknown, {}},
        WaveCase{"NotWave",
                 riff(QByteArray()).replace(8, 4, "AVI "),
                 false,
                 0,
                 0,
                 QAudioFormat::Unknown,
                 {}},
        WaveCase{"Empty", QByteArray(), false, 0, 0, QAudioFormat::Unknown, {}},
        WaveCase{"NoData",
                 riff(chunk("fmt ", fmtBody(1, 1, 22050, 16))),
                 false,
                 0,
                 0,
                 QAudioFormat::Unknown,
                 {}},
        WaveCase{"DataBeforeFmt",
                 riff(chunk("data", k16) + chunk("fmt ", fmtBody(1, 1, 22050, 16))),
                 false,
                 0,
                 0,
                 QAudioFormat::Unknown,
                 {}},
        WaveCase{"Compressed",
                 riff(chunk("fmt ", fmtBody(2, 1, 22050, 4)) + chunk("data", k16)),
                 false,
                 0,
                 0,
                 QAudioFormat::Unknown,
                 {}},
        WaveCase{"TwentyFourBit",
                 riff(chunk("fmt ", fmtBody(1, 1, 22050, 24)) + chunk("data", k16)),
                 false,
                 0,
                 0,
                 QAudioFormat::Unknown,
                 {}},
        WaveCase{"ShortFmt",
                 riff(chunk("fmt ", le16(1) + le16(1)) + chunk("data", k16)),
                 false,
                 0,
                 0,
                 QAudioFormat::Unknown,
                 {}}),
    [](const ::testing::TestParamInfo<WaveCase>& info) { return info.param.name; });

// The committed clips decode in their documented formats and lengths; the 8-bit one is
// centred on its zero line.
TEST(DialogClips, DecodeInTheirFormats) {
    struct Expected {
        const char* name;
        QAudioFormat::SampleFormat sampleFormat;
        int rate;
        double seconds;
    };
    const Expected expected[] = {{"sndOPEN.wav", QAudioFormat::Int16, 22050, 0.74},
                                 {"sndSTOP.wav", QAudioFormat::Int16, 22050, 0.53},
                                 {"sndABOUT.wav", QAudioFormat::UInt8, 11025, 1.0}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        // KORVANEX_CLIP_DIR has to be a string literal, because it is joined with "/" at compile
        // time.
        QFile file(QStringLiteral(KORVANEX_CLIP_DIR "/") + QLatin1String(e.name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The 12-byte RIFF header and the 8-byte chunk headers are even, so an odd total means a
        // missing pad byte.
        EXPECT_EQ(bytes.size() % 2, 0) << "RIFF chunks are padded to even length";
        const auto clip = decodeWave(bytes);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->format.channelCount(), 1);
        EXPECT_EQ(clip->format.sampleRate(), e.rate);
        EXPECT_EQ(clip->format.sampleFormat(), e.sampleFormat);
        // Converts bytes to frames before the length check: 0.74 s at 22050 Hz is 16317 frames, or
        // 32634 bytes of mono 16-bit data. The tolerance of 0.01 s allows about 220 frames at that
        // rate.
        const qsizetype frames = clip->frames.size() / clip->format.bytesPerFrame();
        EXPECT_NEAR(double(frames) / e.rate, e.seconds, 0.01);
        if (e.sampleFormat == QAudioFormat::UInt8) {
            // Samples truncated instead of rounded would sit half a step low on average.
            double sum = 0;
            // With one channel of 8 bits a frame is one byte, so i indexes samples directly. The
            // cast to quint8 is needed where char is signed: there the zero level 0x80 would read
            // as -128 instead of 128.
            for (qsizetype i = 0; i < frames; ++i)
                sum += double(static_cast<quint8>(clip->frames[i])) - 128.0;
            // The limit lies between the mean near 0 that rounding gives and the -0.5 that
            // truncation would give.
            EXPECT_LT(std::abs(sum / double(frames)), 0.2) << "mean sample, in steps";
        }
    }
}

}  // namespace
}  // namespace korvanex::testing
