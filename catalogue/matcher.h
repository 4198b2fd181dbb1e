#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvanex {

// Names and patterns are looked at only up to this many bytes (and up to their first NUL).
inline constexpr std::size_t kMatchLimit = 255;

// True when text holds an asterisk or a question mark.
bool HasWildcards(std::string_view text);

// The recursive matching step on what is left of name and pattern (no cutting here):
//  1. a pattern of exactly "*.*" or "*" matches;
//  2. a name without wildcards that holds the non-empty pattern as an unbroken run of bytes
//     matches (wildcards in the pattern count as ordinary bytes for this test);
//  3. an empty name matches only an empty pattern;
//  4. "*" tries the rest of the pattern, then the name without its first byte; "?" and an equal
//     byte go on with both rests; anything else does not match.
// Computed without backtracking: the cost is bounded by the product of the two lengths.
bool MatchRest(std::string_view name, std::string_view pattern);

// True when `name` matches `pattern`: both are cut to their first 255 bytes and at their first
// NUL, then compared by the wildcard-and-substring rule of MatchRest. Exact byte comparison.
bool MatchName(std::string_view name, std::string_view pattern);

// Ways of comparing on top of that rule, each off by default; all off is MatchName as above.
struct MatchOptions {
    // Letters match without regard to case: name and pattern are compared folded
    // (foldLetterCase, both encodings), after cutting.
    bool ignoreCase = false;
    // A pattern holding "*" or "?" (other than "*" and "*.*", which match every name) must
    // match the whole name, or its last part after a slash, by the shell's rule
    // (matchWholeOrLastPart). A pattern without wildcards keeps the rule of MatchRest.
    bool wholeName = false;

    friend bool operator==(const MatchOptions&, const MatchOptions&) = default;
};

// MatchName with options: cut as above, then compared as `options` say.
bool MatchName(std::string_view name, std::string_view pattern, const MatchOptions& options);

// A search pattern prepared once for many names (a catalogue search): the cut pattern, its
// shape, and lookup tables for the common shapes. matches(name) == MatchName(name, pattern).
class NamePattern {
public:
    explicit NamePattern(std::string_view pattern, const MatchOptions& options = {});

    // == MatchName(name, pattern, options).
    bool matches(std::string_view name) const {
        return m_plain ? matchesCut(name) : matchesWithOptions(name);
    }

    // A byte that every matching name holds (its folded form, when ignoring case), or -1 when
    // there is none (such as for "*.*"). A name without it need not be compared at all.
    int requiredByte() const { return m_requiredByte; }

    // The pattern after cutting (and folding, when ignoring case).
    const std::string& text() const { return m_pattern; }
    const MatchOptions& options() const { return m_options; }

    // A test that every matching name passes, so that a reader can pass over most lines
    // without comparing them. It holds for any text that the name is a cut of (a line text
    // longer than the limit, or one with a NUL), since it only asks for a first byte and for
    // bytes in a row.
    struct Filter {
        int leadByte = -1;  // a byte the name starts with, or -1 for none
        std::string run;    // bytes the name holds in a row somewhere, or empty for none
        // True: starting with leadByte or holding run is enough. False: the name needs both
        // (each only when set).
        bool either = false;
        // Set when ignoring case: leadByte and run are folded, so a byte b of them also stands
        // for foldedPartner(b) in the unfolded name.
        bool caseless = false;
    };
    const Filter& filter() const { return m_filter; }

private:
    // The rule of MatchRest on a name that may still need cutting.
    bool matchesCut(std::string_view name) const;
    [[gnu::noinline]] bool matchesWithOptions(std::string_view name) const;

    MatchOptions m_options;
    bool m_plain = true;   // no option changes the comparison
    bool m_whole = false;  // compared by the shell's rule
    std::string m_pattern;
    // Leading pattern bytes before the first asterisk that each take one name byte ("?" any);
    // only set when the pattern is not of a simple shape as a whole.
    std::string m_head;
    // The pattern after m_head, and its shape.
    std::string m_rest;
    int m_kind;
    // The literal of the simple shapes (no wildcard; literal + "*"; "*" + literal + "*";
    // "*" + literal). When it is 1 to 63 bytes long, bit j+1 of m_masks[c] is set when its byte
    // j is c, and bit 0 marks the bytes '*', '?' and NUL.
    std::string m_literal;
    bool m_useMasks = false;
    std::array<std::uint64_t, 256> m_masks{};
    int m_requiredByte = -1;
    Filter m_filter;
};

}  // namespace korvanex
