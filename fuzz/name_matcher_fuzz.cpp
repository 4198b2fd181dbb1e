// The name matcher against a literal, memoised transcription of its recursive rule, for
// MatchName, a prepared NamePattern and its filters, with and without the options (letters
// folded; the shell's rule over the whole name or its last part). libFuzzer's -timeout bounds
// the time of one input, so a matcher that backtracks without end fails as a timeout.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/matcher.h"
#include "fuzz/scratch_file.h"
#include "platform/text/case_fold.h"

namespace {

using namespace korvanex;

std::string_view cut(std::string_view text) {
    text = text.substr(0, 255);
    return text.substr(0, text.find('\0'));
}

bool holdsWildcard(std::string_view text) {
    return text.find_first_of("*?") != std::string_view::npos;
}

// MatchRest step by step; a result depends only on how much of name and pattern is left, so
// each pair of rest lengths is worked out once.
class Transcription {
public:
    Transcription(std::string_view name, std::string_view pattern)
        : m_name(name), m_pattern(pattern), m_memo((name.size() + 1) * (pattern.size() + 1), -1) {}

    bool matchRest(std::size_t i, std::size_t j) {
        signed char& memo = m_memo[i * (m_pattern.size() + 1) + j];
        if (memo < 0)
            memo = compute(i, j) ? 1 : 0;
        return memo == 1;
    }

private:
    bool compute(std::size_t i, std::size_t j) {
        const std::string_view n = m_name.substr(i);
        const std::string_view p = m_pattern.substr(j);
        if (p == "*.*" || p == "*")  // step 1
            return true;
        if (!holdsWildcard(n) && !p.empty() && n.find(p) != std::string_view::npos)  // step 2
            return true;
        if (n.empty())  // step 3
            return p.empty();
        if (p.empty())  // step 4
            return false;
        if (p[0] == '*')
            return matchRest(i, j + 1) || matchRest(i + 1, j);
        if (p[0] == '?' || p[0] == n[0])
            return matchRest(i + 1, j + 1);
        return false;
    }

    std::string_view m_name;
    std::string_view m_pattern;
    std::vector<signed char> m_memo;
};

// Letter case folded as the option says, one character at a time: ASCII capitals; a UTF-8
// capital À..Þ but × (0xC3 and a byte 0x80..0x9E other than 0x97) to its small letter; else a
// Windows-1252 capital (0xC0..0xDE but 0xD7), where a 0xC3 before any continuation byte is no
// such capital but the lead of a UTF-8 character and keeps that byte as it is.
std::string foldTranscribed(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const unsigned char next =
            i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (c == 0xC3 && next >= 0x80 && next <= 0xBF) {
            out += text[i];
            out += static_cast<char>(next <= 0x9E && next != 0x97 ? next + 32 : next);
            ++i;
        } else if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
            out += static_cast<char>(c + 32);
        } else {
            out += text[i];
        }
    }
    return out;
}

// The shell's rule, memoised like the transcription above.
class ShellRule {
public:
    ShellRule(std::string_view text, std::string_view pattern)
        : m_text(text), m_pattern(pattern), m_memo((text.size() + 1) * (pattern.size() + 1), -1) {}

    bool match(std::size_t i, std::size_t j) {
        signed char& memo = m_memo[i * (m_pattern.size() + 1) + j];
        if (memo < 0) {
            bool result;
            if (j == m_pattern.size())
                result = i == m_text.size();
            else if (m_pattern[j] == '*')
                result = match(i, j + 1) || (i < m_text.size() && match(i + 1, j));
            else
                result = i < m_text.size() && (m_pattern[j] == '?' || m_pattern[j] == m_text[i]) &&
                         match(i + 1, j + 1);
            memo = result ? 1 : 0;
        }
        return memo == 1;
    }

private:
    std::string_view m_text;
    std::string_view m_pattern;
    std::vector<signed char> m_memo;
};

bool expectedWith(std::string_view name, std::string_view pattern, const MatchOptions& options) {
    std::string n(cut(name));
    std::string p(cut(pattern));
    if (options.ignoreCase) {
        n = foldTranscribed(n);
        p = foldTranscribed(p);
    }
    if (options.wholeName && holdsWildcard(p) && p != "*" && p != "*.*") {
        const std::size_t slash = n.rfind('/');
        return ShellRule(n, p).match(0, 0) ||
               (slash != n.npos && ShellRule(std::string_view(n).substr(slash + 1), p).match(0, 0));
    }
    return Transcription(n, p).matchRest(0, 0);
}

// A matching name must pass the prepared pattern's filter; a caseless filter's bytes also stand
// for their partners.
void checkFilter(const NamePattern& prepared, std::string_view name) {
    const std::string_view n = cut(name);
    const NamePattern::Filter& f = prepared.filter();
    auto same = [&](char fromName, char fromFilter) {
        return fromName == fromFilter ||
               (f.caseless && static_cast<unsigned char>(fromName) ==
                                  foldedPartner(static_cast<unsigned char>(fromFilter)));
    };
    const bool leads = f.leadByte >= 0 && !n.empty() && same(n[0], static_cast<char>(f.leadByte));
    bool holds = false;
    for (std::size_t at = 0; !f.run.empty() && at + f.run.size() <= n.size() && !holds; ++at) {
        holds = true;
        for (std::size_t i = 0; i < f.run.size() && holds; ++i)
            holds = same(n[at + i], f.run[i]);
    }
    if (f.either)
        testing::check((f.leadByte < 0 && f.run.empty()) || leads || holds);
    else
        testing::check((f.leadByte < 0 || leads) && (f.run.empty() || holds));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const std::uint8_t flags = input.ConsumeIntegral<std::uint8_t>();
    const MatchOptions options{.ignoreCase = (flags & 1) != 0, .wholeName = (flags & 2) != 0};
    const std::string pattern = input.ConsumeRandomLengthString(300);
    const std::string name = input.ConsumeRemainingBytesAsString();

    if (options.ignoreCase || options.wholeName) {
        // The same checks with the options; without them further below.
        const bool expected = expectedWith(name, pattern, options);
        testing::check(MatchName(name, pattern, options) == expected);
        const NamePattern prepared(pattern, options);
        testing::check(prepared.matches(name) == expected);
        if (expected)
            checkFilter(prepared, name);
    }

    const bool expected = Transcription(cut(name), cut(pattern)).matchRest(0, 0);
    testing::check(MatchName(name, pattern) == expected);
    const NamePattern prepared(pattern);
    testing::check(prepared.text() == cut(pattern));
    testing::check(prepared.matches(name) == expected);
    if (expected) {
        // What every matching name must pass.
        const std::string_view n = cut(name);
        if (prepared.requiredByte() >= 0)
            testing::check(n.find(static_cast<char>(prepared.requiredByte())) != n.npos);
        checkFilter(prepared, name);
    }
    return 0;
}
