// The name matcher against a literal, memoised transcription of its recursive rule, for
// MatchName, a prepared NamePattern and its filters. libFuzzer's -timeout bounds the time of
// one input, so a matcher that backtracks without end fails as a timeout.

#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <string_view>
#include <vector>

#include "catalogue/matcher.h"
#include "fuzz/scratch_file.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string pattern = input.ConsumeRandomLengthString(300);
    const std::string name = input.ConsumeRemainingBytesAsString();

    const bool expected = Transcription(cut(name), cut(pattern)).matchRest(0, 0);
    fuzz::check(MatchName(name, pattern) == expected);
    const NamePattern prepared(pattern);
    fuzz::check(prepared.text() == cut(pattern));
    fuzz::check(prepared.matches(name) == expected);
    if (expected) {
        // What every matching name must pass.
        const std::string_view n = cut(name);
        if (prepared.requiredByte() >= 0)
            fuzz::check(n.find(static_cast<char>(prepared.requiredByte())) != n.npos);
        const NamePattern::Filter& f = prepared.filter();
        const bool leads =
            f.leadByte >= 0 && !n.empty() && static_cast<unsigned char>(n[0]) == f.leadByte;
        const bool holds = !f.run.empty() && n.find(f.run) != n.npos;
        if (f.either)
            fuzz::check((f.leadByte < 0 && f.run.empty()) || leads || holds);
        else
            fuzz::check((f.leadByte < 0 || leads) && (f.run.empty() || holds));
    }
    return 0;
}
