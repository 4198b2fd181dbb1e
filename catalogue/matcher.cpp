#include "catalogue/matcher.h"

#include <string.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "catalogue/whole_name.h"
#include "platform/text/case_fold.h"

// How the rule is computed without backtracking.
//
// Let j0 be the position after the pattern's last wildcard; the tail p[j0..] holds none. The
// substring test can only succeed where the rest of the pattern holds no wildcard: the name's
// rest would have to hold that wildcard byte, and then the test is not made. So above j0 the
// rule is plain wildcard matching (with its own end rule: an empty rest of the name matches no
// rest of the pattern except "", "*" and "*.*"), and at j0 a literal tail L is matched against
// each rest R of the name. For such a pair the rule unfolds to: R holds no wildcard, and for
// some s not beyond the common prefix of R and L (s < |L|), L[s..] occurs in R[s..]. Such an
// occurrence at s gives one at s+1, so testing the largest s is enough.
//
// The general case keeps, for each pattern position j from the back, the set of name positions
// i whose rests match p[j..] as a bitset over i; each step costs a few word operations.

namespace korvanex {

namespace {

enum Kind : int {
    kAll,          // "*" or "*.*"
    kLiteral,      // no wildcard
    kPrefix,       // literal + "*" or literal + "*.*": the name starts with the literal
    kContains,     // "*" + literal + "*" (or "*.*"): the name holds the literal
    kStarLiteral,  // "*" + literal of at most 63 bytes
    kGeneral,
};

constexpr std::size_t kMaxShiftAnd = 63;

bool isWildcard(char c) {
    return c == '*' || c == '?';
}

bool isStepOne(std::string_view p) {
    return p == "*" || p == "*.*";
}

std::string_view cut(std::string_view text) {
    text = text.substr(0, kMatchLimit);
    if (text.empty())
        return text;
    const void* nul = memchr(text.data(), '\0', text.size());
    if (nul != nullptr)
        text = text.substr(0, static_cast<const char*>(nul) - text.data());
    return text;
}

bool contains(std::string_view haystack, std::string_view needle) {
    if (needle.size() > haystack.size())
        return false;
    return memmem(haystack.data(), haystack.size(), needle.data(), needle.size()) != nullptr;
}

std::size_t commonPrefix(std::string_view a, std::string_view b) {
    const std::size_t limit = std::min(a.size(), b.size());
    std::size_t i = 0;
    while (i < limit && a[i] == b[i])
        ++i;
    return i;
}

// A pattern without wildcards against a whole name.
bool matchLiteral(std::string_view name, std::string_view literal) {
    if (literal.empty())
        return name.empty();
    if (HasWildcards(name))
        return false;
    const std::size_t common = commonPrefix(name, literal);
    if (common >= literal.size())
        return true;
    return contains(name.substr(common), literal.substr(common));
}

// Only a literal prefix and literal run between stars: no substring test applies.
bool startsWith(std::string_view name, std::string_view prefix) {
    return name.size() >= prefix.size() && name.compare(0, prefix.size(), prefix) == 0;
}

int classify(std::string_view p) {
    if (isStepOne(p))
        return kAll;
    const std::size_t firstWild = p.find_first_of("*?");
    if (firstWild == std::string_view::npos)
        return kLiteral;
    auto literalBetween = [&](std::size_t from, std::size_t suffix) {
        if (p.size() < from + suffix + 1)
            return false;
        const std::string_view mid = p.substr(from, p.size() - from - suffix);
        return mid.find_first_of("*?") == std::string_view::npos;
    };
    for (std::size_t suffix : {std::size_t{1}, std::size_t{3}}) {
        if (!isStepOne(p.substr(p.size() >= suffix ? p.size() - suffix : 0)))
            continue;
        if (literalBetween(0, suffix))
            return kPrefix;
        if (p[0] == '*' && literalBetween(1, suffix))
            return kContains;
    }
    if (p[0] == '*' && p.size() - 1 <= kMaxShiftAnd && literalBetween(1, 0))
        return kStarLiteral;
    return kGeneral;
}

// "*" + tail by a bit-parallel automaton over the name. State: the tail prefixes L[0..s) that
// have occurred (and so may be followed by L[s..] anywhere later), the runs L[s..j) ending at
// the current byte, and the plain prefixes ending here. Only the part of the name after its last
// wildcard byte may take part.
template <typename MaskOf>
bool shiftAnd(std::string_view name, std::size_t tailLength, MaskOf maskOf) {
    const std::uint64_t accept = std::uint64_t{1} << tailLength;
    std::uint64_t prefixes = 0;
    std::uint64_t runs = 0;
    std::uint64_t ready = 1;
    for (char c : name) {
        const std::uint64_t mask = maskOf(c);
        runs = ((runs | ready) << 1) & mask;
        if (runs & accept)
            return true;
        prefixes = ((prefixes | 1) << 1) & mask;
        ready |= prefixes;
    }
    return false;
}

bool matchStarLiteral(std::string_view name, std::string_view tail) {
    std::size_t start = name.size();
    while (start > 0 && !isWildcard(name[start - 1]))
        --start;
    return shiftAnd(name.substr(start), tail.size(), [tail](char c) {
        std::uint64_t mask = 0;
        for (std::size_t j = 0; j < tail.size(); ++j) {
            if (tail[j] == c)
                mask |= std::uint64_t{1} << (j + 1);
        }
        return mask;
    });
}

// Bitsets over the name positions 0..N, all of the same word count.
class BitRows {
public:
    BitRows(std::size_t bits, std::size_t rows) : m_words((bits + 63) / 64) {
        const std::size_t need = m_words * rows;
        if (need <= kInline) {
            m_data = m_inline;
        } else {
            m_heap.resize(need);
            m_data = m_heap.data();
        }
    }
    std::uint64_t* row(std::size_t r) { return m_data + r * m_words; }
    std::size_t words() const { return m_words; }

private:
    static constexpr std::size_t kInline = 4 * 8;
    std::size_t m_words;
    std::uint64_t m_inline[kInline];
    std::vector<std::uint64_t> m_heap;
    std::uint64_t* m_data;
};

struct BitOps {
    std::size_t words;

    void clear(std::uint64_t* a) const { std::fill(a, a + words, 0); }
    // Sets exactly the bits lo..hi-1.
    void range(std::uint64_t* a, std::size_t lo, std::size_t hi) const {
        clear(a);
        for (std::size_t w = 0; w < words; ++w) {
            const std::size_t base = w * 64;
            if (hi <= base || lo >= base + 64)
                continue;
            const std::size_t from = lo > base ? lo - base : 0;
            const std::size_t to = hi < base + 64 ? hi - base : 64;
            const std::uint64_t upper = to == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << to) - 1;
            a[w] = upper & ~((std::uint64_t{1} << from) - 1);
        }
    }
    void andWith(std::uint64_t* a, const std::uint64_t* b) const {
        for (std::size_t w = 0; w < words; ++w)
            a[w] &= b[w];
    }
    void orWith(std::uint64_t* a, const std::uint64_t* b) const {
        for (std::size_t w = 0; w < words; ++w)
            a[w] |= b[w];
    }
    // dst bit i = src bit i+k.
    void shiftDown(std::uint64_t* dst, const std::uint64_t* src, std::size_t k) const {
        const std::size_t q = k / 64;
        const unsigned r = k % 64;
        for (std::size_t w = 0; w < words; ++w) {
            const std::uint64_t lo = w + q < words ? src[w + q] : 0;
            const std::uint64_t hi = w + q + 1 < words ? src[w + q + 1] : 0;
            dst[w] = r == 0 ? lo : (lo >> r) | (hi << (64 - r));
        }
    }
    bool any(const std::uint64_t* a) const {
        for (std::size_t w = 0; w < words; ++w) {
            if (a[w] != 0)
                return true;
        }
        return false;
    }
    bool test(const std::uint64_t* a, std::size_t i) const { return (a[i / 64] >> (i % 64)) & 1; }
    // Highest set bit, or -1.
    long highest(const std::uint64_t* a) const {
        for (std::size_t w = words; w-- > 0;) {
            if (a[w] != 0)
                return static_cast<long>(w * 64 + 63 - __builtin_clzll(a[w]));
        }
        return -1;
    }
    void equalBytes(std::uint64_t* a, std::string_view name, char c) const {
        clear(a);
        for (std::size_t i = 0; i < name.size(); ++i) {
            if (name[i] == c)
                a[i / 64] |= std::uint64_t{1} << (i % 64);
        }
    }
};

// The name positions i whose rests match the wildcard-free tail (see the note at the top).
void literalColumn(const BitOps& ops, BitRows& rows, std::uint64_t* out, std::string_view name,
                   std::string_view tail) {
    const std::size_t n = name.size();
    if (tail.empty()) {
        ops.range(out, n, n + 1);
        return;
    }
    std::size_t wildFree = 0;  // rests from here on hold no wildcard
    for (std::size_t i = n; i-- > 0;) {
        if (isWildcard(name[i])) {
            wildFree = i + 1;
            break;
        }
    }
    ops.clear(out);
    if (wildFree >= n)
        return;

    std::uint64_t* eq = rows.row(2);
    std::uint64_t* run = rows.row(3);
    std::uint64_t* tmp = rows.row(4);
    const std::size_t m = tail.size();
    // lastAt[s]: last position where tail[s..] occurs in the name, or -1.
    std::vector<long> lastHeap;
    long lastInline[kMatchLimit + 1];
    long* lastAt = lastInline;
    if (m > kMatchLimit + 1) {
        lastHeap.resize(m);
        lastAt = lastHeap.data();
    }
    std::fill(lastAt, lastAt + m, -1);
    ops.equalBytes(run, name, tail[m - 1]);
    lastAt[m - 1] = ops.highest(run);
    for (std::size_t s = m - 1; s-- > 0 && lastAt[s + 1] >= 0;) {
        ops.equalBytes(eq, name, tail[s]);
        ops.shiftDown(tmp, run, 1);
        ops.andWith(tmp, eq);
        std::swap(run, tmp);
        lastAt[s] = ops.highest(run);
    }
    // run now: positions i where name[i..i+s) == tail[0..s).
    ops.range(run, 0, n + 1);
    for (std::size_t s = 0; s < m; ++s) {
        if (s > 0) {
            ops.equalBytes(eq, name, tail[s - 1]);
            ops.shiftDown(tmp, eq, s - 1);
            ops.andWith(run, tmp);
            if (!ops.any(run))
                break;
        }
        if (lastAt[s] >= static_cast<long>(s)) {
            ops.range(tmp, 0, static_cast<std::size_t>(lastAt[s]) - s + 1);
            ops.andWith(tmp, run);
            ops.orWith(out, tmp);
        }
    }
    ops.range(tmp, wildFree, n);
    ops.andWith(out, tmp);
}

bool matchGeneral(std::string_view name, std::string_view p) {
    const std::size_t n = name.size();
    const std::size_t patternLength = p.size();
    const std::size_t tailStart = p.find_last_of("*?") + 1;

    // Lowest pattern position whose rest is "*" or "*.*"; below it an empty set stays empty.
    std::size_t stepOneFrom = SIZE_MAX;
    if (patternLength >= 3 && p.substr(patternLength - 3) == "*.*")
        stepOneFrom = patternLength - 3;
    if (stepOneFrom == SIZE_MAX && p.back() == '*')
        stepOneFrom = patternLength - 1;

    BitRows rows(n + 1, 5);
    const BitOps ops{rows.words()};
    std::uint64_t* col = rows.row(0);
    std::uint64_t* tmp = rows.row(1);
    literalColumn(ops, rows, col, name, p.substr(tailStart));
    for (std::size_t j = tailStart; j-- > 0;) {
        if (isStepOne(p.substr(j))) {
            ops.range(col, 0, n + 1);
        } else if (p[j] == '*') {
            // Rests of at least one byte, from any position up to a matching one.
            ops.range(tmp, 0, n);
            ops.andWith(tmp, col);
            const long top = ops.highest(tmp);
            ops.range(col, 0, static_cast<std::size_t>(top + 1));
        } else {
            ops.shiftDown(tmp, col, 1);
            if (p[j] == '?') {
                ops.range(col, 0, n);
            } else {
                ops.equalBytes(col, name, p[j]);
            }
            ops.andWith(col, tmp);
        }
        if (!ops.any(col) && (stepOneFrom == SIZE_MAX || stepOneFrom >= j))
            return false;
    }
    return ops.test(col, 0);
}

bool matchKind(int kind, std::string_view name, std::string_view p) {
    switch (kind) {
        case kAll:
            return true;
        case kLiteral:
            return matchLiteral(name, p);
        case kPrefix:
            return startsWith(name, p.substr(0, p.find('*')));
        case kContains: {
            const std::size_t end = p.find('*', 1);
            return contains(name, p.substr(1, end - 1));
        }
        case kStarLiteral:
            return matchStarLiteral(name, p.substr(1));
        default:
            return matchGeneral(name, p);
    }
}

}  // namespace

bool HasWildcards(std::string_view text) {
    for (char c : text) {
        if (isWildcard(c))
            return true;
    }
    return false;
}

bool MatchRest(std::string_view name, std::string_view pattern) {
    return matchKind(classify(pattern), name, pattern);
}

bool MatchName(std::string_view name, std::string_view pattern) {
    return MatchRest(cut(name), cut(pattern));
}

bool MatchName(std::string_view name, std::string_view pattern, const MatchOptions& options) {
    std::string n(cut(name));
    std::string p(cut(pattern));
    if (options.ignoreCase) {
        foldLetterCase(n.data(), n.size());
        foldLetterCase(p.data(), p.size());
    }
    if (options.wholeName && HasWildcards(p) && !isStepOne(p))
        return matchWholeOrLastPart(n, p);
    return MatchRest(n, p);
}

namespace {

// The literal that a pattern of a simple kind turns on.
std::string_view literalOf(int kind, std::string_view p) {
    switch (kind) {
        case kLiteral:
            return p;
        case kPrefix:
            return p.substr(0, p.find('*'));
        case kContains:
            return p.substr(1, p.find('*', 1) - 1);
        case kStarLiteral:
            return p.substr(1);
        default:
            return {};
    }
}

// How often a byte stands in typical file names, higher for rarer bytes (a rough guess is
// enough: it only picks which byte the reader looks for first).
int rarity(char c) {
    static constexpr std::string_view kCommonFirst = "e.tairsonlcdmphu0123456789_gbfywkvx-jqz";
    const std::size_t at = kCommonFirst.find(c);
    return at == std::string_view::npos ? static_cast<int>(kCommonFirst.size())
                                        : static_cast<int>(at);
}

// The reader's filter. A pattern without wildcards matches a name that holds it, or one that
// starts with its first byte (a common start, then the rest later). Any other pattern that
// begins with an ordinary byte needs that byte first. Every run of ordinary bytes that a
// wildcard follows is taken by as many consecutive name bytes, since the substring step only
// applies to a rest without wildcards; the full stop of a closing "*.*" is never reached. The
// longest such run serves, or else the rarest byte every match holds.
NamePattern::Filter filterOf(bool literal, std::string_view p, int requiredByte) {
    NamePattern::Filter filter;
    if (p.empty() || isStepOne(p))
        return filter;
    if (literal) {
        filter.leadByte = static_cast<unsigned char>(p[0]);
        filter.run = p;
        filter.either = true;
        return filter;
    }
    if (!isWildcard(p[0]))
        filter.leadByte = static_cast<unsigned char>(p[0]);
    const std::size_t closing =
        p.size() >= 3 && p.substr(p.size() - 3) == "*.*" ? p.size() - 2 : std::string_view::npos;
    std::string_view longest;
    std::size_t start = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (!isWildcard(p[i]))
            continue;
        if (i - start > longest.size() && start != closing)
            longest = p.substr(start, i - start);
        start = i + 1;
    }
    if (longest.size() >= 2)
        filter.run = longest;
    else if (requiredByte >= 0)
        filter.run = std::string(1, static_cast<char>(requiredByte));
    return filter;
}

// False when folding leaves the name as it is: no capital A-Z and no byte from 0xC0 on (the
// Windows-1252 capitals and the lead byte of a UTF-8 capital). Catalogues hold most names so,
// and the test costs less than the copy it spares. Eight bytes at a time: a byte's top bit says
// whether it is a capital (bytes below 0x80 only) or 0xC0 and above.
bool mayChangeByFolding(std::string_view name) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kTops = 0x80 * kOnes;
    std::size_t i = 0;
    for (; i + 8 <= name.size(); i += 8) {
        std::uint64_t w;
        memcpy(&w, name.data() + i, 8);
        const std::uint64_t low = w & ~kTops;
        const std::uint64_t capital =
            (low + (0x80 - 'A') * kOnes) & ~(low + (0x80 - 'Z' - 1) * kOnes) & ~w;
        if (((capital | (w & (w << 1))) & kTops) != 0)
            return true;
    }
    for (; i < name.size(); ++i) {
        const auto b = static_cast<unsigned char>(name[i]);
        if (static_cast<unsigned char>(b - 'A') < 26 || b >= 0xC0)
            return true;
    }
    return false;
}

// The filter of a pattern compared by the shell's rule: each run of ordinary bytes stands in a
// match as it is, at the start of the whole name or of its last part, or anywhere; the longest
// serves.
NamePattern::Filter wholeFilterOf(std::string_view p) {
    NamePattern::Filter filter;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= p.size(); ++i) {
        if (i < p.size() && !isWildcard(p[i]))
            continue;
        if (i - start > filter.run.size())
            filter.run = p.substr(start, i - start);
        start = i + 1;
    }
    return filter;
}

}  // namespace

NamePattern::NamePattern(std::string_view pattern, const MatchOptions& options)
    : m_options(options), m_pattern(cut(pattern)) {
    if (options.ignoreCase)
        foldLetterCase(m_pattern.data(), m_pattern.size());
    m_whole = options.wholeName && HasWildcards(m_pattern) && !isStepOne(m_pattern);
    m_plain = !options.ignoreCase && !m_whole;
    std::string_view rest = m_pattern;
    m_kind = classify(rest);
    if (m_kind == kGeneral) {
        // Up to the first asterisk (and before the wildcard-free tail) every pattern byte
        // takes exactly one name byte: "?" any, others their equal. Only the rest is left.
        const std::size_t tailStart = rest.find_last_of("*?") + 1;
        std::size_t head = 0;
        while (head < tailStart && rest[head] != '*')
            ++head;
        m_head = rest.substr(0, head);
        rest = rest.substr(head);
        m_kind = classify(rest);
    }
    m_rest = rest;
    m_literal = literalOf(m_kind, m_rest);
    m_useMasks = (m_kind == kLiteral || m_kind == kContains || m_kind == kStarLiteral) &&
                 !m_literal.empty() && m_literal.size() <= kMaxShiftAnd;
    if (m_useMasks) {
        for (std::size_t j = 0; j < m_literal.size(); ++j) {
            m_masks[static_cast<unsigned char>(m_literal[j])] |= std::uint64_t{1} << (j + 1);
        }
        m_masks[static_cast<unsigned char>('*')] |= 1;
        m_masks[static_cast<unsigned char>('?')] |= 1;
        m_masks[0] |= 1;
    }

    // Every byte of the pattern other than a wildcard is taken by an equal name byte or found
    // in the name, up to where a rest of "*" or "*.*" ends the comparison.
    std::string_view needed = m_pattern;
    if (needed.size() >= 3 && needed.substr(needed.size() - 3) == "*.*") {
        needed.remove_suffix(3);
    }
    for (char c : needed) {
        if (isWildcard(c))
            continue;
        if (m_requiredByte < 0 || rarity(c) > rarity(static_cast<char>(m_requiredByte))) {
            m_requiredByte = static_cast<unsigned char>(c);
        }
    }
    m_filter = m_whole ? wholeFilterOf(m_pattern)
                       : filterOf(!HasWildcards(m_pattern), m_pattern, m_requiredByte);
    m_filter.caseless = options.ignoreCase;
}

bool NamePattern::matchesWithOptions(std::string_view name) const {
    char folded[kMatchLimit];
    if (m_options.ignoreCase && mayChangeByFolding(name.substr(0, kMatchLimit))) {
        name = cut(name);
        std::copy(name.begin(), name.end(), folded);
        foldLetterCase(folded, name.size());
        name = std::string_view(folded, name.size());
    } else if (!m_whole) {
        return matchesCut(name);  // it cuts for itself
    } else {
        name = cut(name);
    }
    if (m_whole)
        return matchWholeOrLastPart(name, m_pattern);
    return matchesCut(name);
}

// The simple kinds run as bit-parallel automata over the name, one table lookup per byte and no
// library call, since names are short and most do not match. Bit j of a state stands for the
// first j bytes of the literal; bit 0 of a byte's mask marks a wildcard or a NUL.
bool NamePattern::matchesCut(std::string_view name) const {
    std::size_t limit = kMatchLimit;
    if (!m_head.empty()) {
        if (name.size() < m_head.size())
            return false;
        for (std::size_t i = 0; i < m_head.size(); ++i) {
            if (name[i] == '\0' || (m_head[i] != '?' && m_head[i] != name[i]))
                return false;
        }
        name.remove_prefix(m_head.size());
        limit -= m_head.size();
    }
    if (m_kind == kAll)
        return true;
    if (m_kind == kPrefix) {
        // The literal holds no NUL and ends within the limit, so the uncut name compares alike.
        if (name.size() < m_literal.size())
            return false;
        for (std::size_t i = 0; i < m_literal.size(); ++i) {
            if (name[i] != m_literal[i])
                return false;
        }
        return true;
    }
    const std::size_t length = std::min(name.size(), limit);
    if (!m_useMasks)
        return matchKind(m_kind, cut(name.substr(0, length)), m_rest);

    const std::uint64_t accept = std::uint64_t{1} << m_literal.size();
    if (m_kind == kContains) {
        std::uint64_t runs = 0;
        for (std::size_t i = 0; i < length; ++i) {
            const std::uint64_t mask = m_masks[static_cast<unsigned char>(name[i])];
            if ((mask & 1) && name[i] == '\0')
                break;
            runs = ((runs | 1) << 1) & mask;
            if (runs & accept)
                return true;
        }
        return false;
    }

    // kLiteral: the literal's rest L[s..] after a common start of s bytes, somewhere in a name
    // without wildcards. kStarLiteral: L[0..s) anywhere, later L[s..], both after the name's
    // last wildcard. `ready` holds the s that may begin a run at the current byte.
    const bool anywhere = m_kind == kStarLiteral;
    const std::uint64_t restart = anywhere ? 1 : 0;
    std::uint64_t prefixes = 1;
    std::uint64_t ready = 1;
    std::uint64_t runs = 0;
    bool found = false;
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint64_t mask = m_masks[static_cast<unsigned char>(name[i])];
        if (mask & 1) {
            if (name[i] == '\0')
                break;
            if (!anywhere)
                return false;
            // Only what follows the last wildcard counts.
            prefixes = 0;
            ready = 1;
            runs = 0;
            found = false;
            continue;
        }
        runs = ((runs | ready) << 1) & mask;
        found |= (runs & accept) != 0;
        prefixes = ((prefixes | restart) << 1) & mask;
        ready |= prefixes;
    }
    return found;
}

}  // namespace korvanex
