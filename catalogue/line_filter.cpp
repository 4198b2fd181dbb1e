#include "catalogue/line_filter.h"

#include <algorithm>
#include <cmath>

namespace korvanex {

namespace {

bool isWildcard(char c) {
    return c == '*' || c == '?';
}

// How often a byte stands in typical file names, roughly: bytes early in this list are common.
double byteShare(char c) {
    static constexpr std::string_view kCommonFirst = "e.tairsonlcdmphu0123456789_gbfywkvx-jqz";
    const std::size_t at = kCommonFirst.find(c);
    if (at != std::string_view::npos)
        return 0.09 * std::pow(0.92, static_cast<double>(at));
    return static_cast<unsigned char>(c) < 0x80 ? 0.01 : 0.003;
}

// Bytes per line start in usual catalogues (about one line in 27 bytes): a needle that must
// stand at a name's start is compared at that share of the places.
constexpr double kNameStartShare = 0.04;

// Expected work per catalogue byte of looking for `needle`: the scan itself, which tests the
// two rarest of its bytes first, and a comparison of each line that holds it.
double costOf(const LineNeedle& needle) {
    double share = 1;
    double rarest = 1;
    double second = 1;
    for (char c : needle.bytes) {
        const double s = byteShare(c);
        share *= s;
        if (s < rarest) {
            second = rarest;
            rarest = s;
        } else if (s < second) {
            second = s;
        }
    }
    const double pair = needle.bytes.size() > 1 ? rarest * second : rarest;
    if (needle.atNameStart)
        share *= kNameStartShare;
    return 0.001 + 0.1 * pair + share;
}

struct Choice {
    double cost = 0;
    std::vector<LineNeedle> needles;
};

void consider(Choice& best, bool& have, std::vector<LineNeedle> needles) {
    double cost = 0;
    for (const LineNeedle& needle : needles)
        cost += costOf(needle);
    if (!have || cost < best.cost) {
        best.cost = cost;
        best.needles = std::move(needles);
        have = true;
    }
}

}  // namespace

LineFilter plainLineFilter(std::string_view p) {
    LineFilter filter;
    if (p.empty() || p == "*" || p == "*.*")
        return filter;
    const std::size_t lastWildcard = p.find_last_of("*?");
    // Where the rest of the pattern is "*" or "*.*", which matches whatever is left.
    std::size_t anything = std::string_view::npos;
    if (p.size() >= 3 && p.substr(p.size() - 3) == "*.*")
        anything = p.size() - 3;
    else if (p.back() == '*')
        anything = p.size() - 1;

    Choice best;
    bool have = false;
    if (lastWildcard != std::string_view::npos) {
        std::size_t start = 0;
        for (std::size_t i = 0; i <= lastWildcard; ++i) {
            if (!isWildcard(p[i]))
                continue;
            if (i > start && (anything == std::string_view::npos || start < anything)) {
                consider(best, have,
                         {{std::string(p.substr(start, i - start)), /*atNameStart=*/start == 0}});
            }
            start = i + 1;
        }
    }
    const bool wholeTail = lastWildcard == std::string_view::npos;
    const std::string_view tail = wholeTail ? p : p.substr(lastWildcard + 1);
    if (!tail.empty()) {
        consider(best, have, {{std::string(1, tail.back())}});
        for (std::size_t m = 1; m < tail.size(); ++m) {
            consider(
                best, have,
                {{std::string(tail.substr(0, m)), wholeTail}, {std::string(tail.substr(m - 1))}});
        }
    }
    if (have) {
        filter.needles = std::move(best.needles);
        filter.everyLine = false;
    }
    return filter;
}

LineFilter runLineFilter(std::string_view run) {
    LineFilter filter;
    if (!run.empty()) {
        filter.needles.push_back({std::string(run)});
        filter.everyLine = false;
    }
    return filter;
}

LineFilter eitherLineFilter(const LineFilter& a, const LineFilter& b) {
    LineFilter both;
    both.caseless = a.caseless || b.caseless;
    if (a.everyLine || b.everyLine || a.caseless != b.caseless)
        return both;
    both.everyLine = false;
    both.needles = a.needles;
    for (const LineNeedle& needle : b.needles) {
        if (std::find(both.needles.begin(), both.needles.end(), needle) == both.needles.end())
            both.needles.push_back(needle);
    }
    return both;
}

}  // namespace korvanex
