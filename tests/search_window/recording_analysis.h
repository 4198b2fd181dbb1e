#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvanex::testing {

// Mono 16-bit samples, as recorded from a sink's monitor or decoded from a clip.
using Samples = std::vector<std::int16_t>;

// One play of a clip found in a recording; positions and lengths in samples.
struct Play {
    int clip = 0;
    std::size_t onset = 0;   // where the recording begins as the clip begins
    std::size_t played = 0;  // how far on from there the recording follows the clip
    std::size_t length = 0;  // the clip's own length
    bool whole() const;      // played to its last 10 ms
    std::size_t end() const { return onset + played; }
};

// Every play of `clip` in `recording`, in order: places where the recording starts with the
// clip's first 20 ms, sample for sample (within a tenth of their energy), and how long it
// follows the clip from there in 10 ms frames. Both must have the same rate.
std::vector<Play> findPlays(const Samples& recording, const Samples& clip, int clipId);

// Which 10 ms frames of `samples` sound, that is are louder than -50 dBFS.
std::vector<bool> soundingFrames(const Samples& samples);

// Samples per 10 ms frame at the rate the recordings use.
inline constexpr std::size_t kFrame = 220;
inline constexpr int kRate = 22050;

}  // namespace korvanex::testing
