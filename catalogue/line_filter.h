#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvanex {

// A run of bytes that a matching name holds: anywhere, or at its very start.
struct LineNeedle {
    std::string bytes;
    bool atNameStart = false;

    friend bool operator==(const LineNeedle&, const LineNeedle&) = default;
};

// A test that every name matching a pattern passes: the name holds at least one of the needles
// (at its start, for a needle that says so). A reader looks for the needles in whole blocks of
// a catalogue and compares only the lines that hold one. It holds for any text the name is a
// cut of (a longer line text, or one with a NUL).
struct LineFilter {
    // Empty with `everyLine` set: no test, every line is compared.
    std::vector<LineNeedle> needles;
    bool everyLine = true;
    // The needles are in folded letter case (foldLetterCase): a byte f of them also stands
    // for foldedPartner(f) in the name.
    bool caseless = false;
};

// The filter of the plain matching rule (MatchRest) for a pattern after cutting. Works out
// what every match holds:
//  - each run of ordinary bytes that a wildcard follows, unless the pattern's rest is "*" or
//    "*.*" before it: such a run is taken byte by byte by the name (at its start, for the run
//    the pattern starts with);
//  - of the wildcard-free tail L (the whole of a pattern without wildcards): its last byte, and
//    for every split point m in 1..|L|-1 the pair L[0..m) or L[m-1..). The rule lets a leading
//    part L[0..s) match at one place and the rest L[s..) be found anywhere after it: for s >= m
//    the name holds L[0..m), for s < m the rest holds L[m-1..). A tail that is the whole
//    pattern is matched from the name's start, so L[0..m) stands there;
// and keeps the choice that the fewest lines of usual catalogues pass. "*", "*.*" and the empty
// pattern have no filter.
LineFilter plainLineFilter(std::string_view pattern);

// The two places of a needle (offsets into it; the same for a one-byte needle) whose bytes
// together stand the least often in usual catalogues: a scan tests them before the whole needle.
std::pair<std::size_t, std::size_t> scanPlaces(std::string_view needle);

// A filter of one needle (none for an empty one), for rules that need `run` in a row.
LineFilter runLineFilter(std::string_view run);

// Either filter passes: the needles of both (no filter when either has none).
LineFilter eitherLineFilter(const LineFilter& a, const LineFilter& b);

}  // namespace korvanex
