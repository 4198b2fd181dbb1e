#include "recording_analysis.h"

#include <algorithm>
#include <cmath>

namespace korvanex::testing {

namespace {

constexpr std::size_t kTemplate = 441;  // 20 ms
constexpr double kTolerance = 0.1;      // error energy allowed, relative to the clip's
constexpr double kFloor = 64.0 * 64.0;  // per sample: frames near silence match silence

double energy(const std::int16_t* p, std::size_t n) {
    double e = 0;
    for (std::size_t i = 0; i < n; ++i)
        e += double(p[i]) * p[i];
    return e;
}

// Squared error of `n` samples, or a value above `limit` as soon as it is exceeded. Runs from
// the end of the window, where the faded-in clips are loud, so that most lags fail fast.
double errorUpTo(const std::int16_t* a, const std::int16_t* b, std::size_t n, double limit) {
    double err = 0;
    for (std::size_t i = n; i-- > 0;) {
        const double d = double(a[i]) - b[i];
        err += d * d;
        if (err > limit)
            return err;
    }
    return err;
}

}  // namespace

bool Play::whole() const {
    return played + kFrame >= length;
}

std::vector<Play> findPlays(const Samples& recording, const Samples& clip, int clipId) {
    std::vector<Play> plays;
    if (clip.size() < kTemplate || recording.size() < kTemplate)
        return plays;
    const double limit = kTolerance * energy(clip.data(), kTemplate) + kTemplate * kFloor;
    // Neighbouring lags of a true onset match too; keep the best of each group.
    std::size_t bestLag = 0;
    double bestErr = -1;
    auto flush = [&] {
        if (bestErr >= 0)
            plays.push_back(Play{clipId, bestLag, 0, clip.size()});
        bestErr = -1;
    };
    for (std::size_t lag = 0; lag + kTemplate <= recording.size(); ++lag) {
        if (bestErr >= 0 && lag > bestLag + kFrame)
            flush();
        // Silence matches the clip's quiet start within the floor: demand some sound.
        if (recording[lag + kTemplate - 1] == 0 && recording[lag + kTemplate / 2] == 0)
            continue;
        const double err = errorUpTo(&recording[lag], clip.data(), kTemplate, limit);
        if (err <= limit && (bestErr < 0 || err < bestErr)) {
            bestErr = err;
            bestLag = lag;
        }
    }
    flush();
    for (Play& play : plays) {
        std::size_t at = 0;
        while (at + kFrame <= clip.size() && play.onset + at + kFrame <= recording.size()) {
            const double ref = energy(&clip[at], kFrame);
            const double err = errorUpTo(&recording[play.onset + at], &clip[at], kFrame, 1e300);
            if (err > kTolerance * ref + kFrame * kFloor)
                break;
            at += kFrame;
        }
        play.played = at;
    }
    return plays;
}

std::vector<bool> soundingFrames(const Samples& samples) {
    // -50 dBFS: about 104 steps root mean square.
    const double threshold = kFrame * 104.0 * 104.0;
    std::vector<bool> frames;
    for (std::size_t at = 0; at + kFrame <= samples.size(); at += kFrame)
        frames.push_back(energy(&samples[at], kFrame) > threshold);
    return frames;
}

}  // namespace korvanex::testing
