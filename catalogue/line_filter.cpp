#include "catalogue/line_filter.h"

#include <algorithm>
#include <cmath>

namespace korvanex {

namespace {

bool isWildcard(char c) {
    return c == '*' || c == '?';
}

// Byte statistics of catalogue text, measured on catalogues of Linux system trees (scans of
// /usr and of folders below it), every byte of a line counted.
constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789._-";
// Shares of the bytes of kAlphabet among all bytes of the measured catalogues.
constexpr double kByteShares[] = {
    0.03574, 0.01244, 0.03922, 0.01994, 0.04986, 0.00685, 0.02428, 0.01381, 0.03626, 0.00206,
    0.00526, 0.03012, 0.01879, 0.03175, 0.03835, 0.03547, 0.00168, 0.02705, 0.03683, 0.04209,
    0.01636, 0.00586, 0.00348, 0.00430, 0.02008, 0.00795, 0.00204, 0.01322, 0.00696, 0.00664,
    0.00132, 0.00125, 0.00208, 0.00069, 0.00133, 0.00071, 0.04619, 0.03883, 0.02367};
// For bytes a and b of kAlphabet, row a, column b is the level L of the pair "ab": it stands at
// about 2^-(6.25 + L / 2) of all places ('0'..'9', 'a'..'z' for 0..35; 'z' also for rarer).
constexpr std::string_view kPairLevels[] = {
    "f856gd6i7k8454i6j5539bdfbhpcgjnmjpmp94a",  // a
    "7hag4gfj7cj8cf5fgdaf9jkggirjelokmsnvbad",  // b
    "6gae4ef6al728f33j5a69hke8nliiilljmmo5aa",  // c
    "6aea3ech6jeccd9alb9ebffkgmoljmhjiqqp838",  // d
    "685699agdie564d8c223d996bkqhginmjnji345",  // e
    "ahegbbfj5uh9hg8apccdcpjkfppjmkiprpinaef",  // f
    "bf3e4hda8rhaeabek88bcgjmi2vljmlljsur699",  // g
    "4keh7jknaskgei3dsdg9bnjtigsmiqqzmwpr9cc",  // h
    "6639796khli67159h854iambqcuihiqropjiacc",  // i
    "bqghbmpqfuqnikcgmm8ngkfrzzsonzwuttpzjqi",  // j
    "bheg6edjcrnedjgimhadblipopohfljmmmlmad9",  // k
    "6fea3egh2nf7fi25kg899cikdhwlilkjnknz699",  // l
    "45da5hgi8og6bh56kiaecjfjgopiikjojqjl998",  // m
    "7g56574h5hcdd99cpf44abihgkmfigqomrmp693",  // n
    "b988ib7hbeb36186s3892aadcktmknqzpriq89b",  // o
    "5e986gc59lc6a656j6886khj0rgghkkmkkhk8aa",  // p
    "hkhgjjiminqbdjjgrjfbajllszzkrnznzzrzggj",  // q
    "6e7a2caj4o8c9c5cma5698fl9qrijknsmolp669",  // r
    "8g6c4ee87gbacd58bd629bei4moggikmljor337",  // s
    "3f9c2bf33id9ag5an668ag9a7jmghjkjdmnm446",  // t
    "d9b3aecialj8a7f6v785ilndmkzpoqtzvqpzcff",  // u
    "ahgi6icl6viicgddzigfipojnpq9ehgpnqjqdgi",  // v
    "9kggckhfavjiif8hvdbhllnogzzqsnwqourzdfc",  // w
    "ffcfcgllezig9jhbpif7ikkehimhjkkflqemaca",  // x
    "8f3gfkjmhsnf5dganb83klkroisknjmloroo889",  // y
    "fojlclnigvzjjpflzljjioqpllqnmnowzvszhhm",  // z
    "llkmnmusozsnnrzjuprsqllkzzcdehhggihf9ib",  // 0
    "ecmmmlptoturpvzkvshipzsppzc94fdcbfff29e",  // 1
    "jhiknjonmlpnmroizqllnmplqwafegfdhihi3dd",  // 2
    "nnlkoopqrzpuqwzjrqshtsrozzf3djjjeigd6if",  // 3
    "mommqnqqoizpposlznmmuwumzrghgiijjlhjbib",  // 4
    "orprppqptzuutwznztmzzzqszzdfgkjigileake",  // 5
    "mnijonnqlzoplmmlgrllsomkzzfjfdajdkilbbd",  // 6
    "pmpqqqztwzzzrzzszzgvzkzrzoikjkjkmkmmalg",  // 7
    "ooorppsvwzlwsjvmzppsszqozrfkjkkeakfmajf",  // 8
    "nspqrqozzzuutzznzzzwwjtrzzfjhkijjljkdfd",  // 9
    "9c3afd2578le7jb0e959gala8na377ecebbjzrr",  // .
    "4545889a4dc77897g76888bgkhkfgchiakik63n",  // _
    "9a79abac8dea9cc6g859cbcemhd8b3ggijfiwnf",  // -
};

int alphabetIndex(char c) {
    const std::size_t at = kAlphabet.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// The share of places in catalogue text that hold c.
double byteShare(char c) {
    const int at = alphabetIndex(c);
    if (at >= 0)
        return kByteShares[at];
    if (c == '\\')
        return 0.023;  // in every folder line
    if (c >= 'A' && c <= 'Z')
        return 0.005;  // folder lines are in capitals, and some names
    return static_cast<unsigned char>(c) < 0x80 ? 0.003 : 0.001;
}

// The share of places that hold a followed by b.
double pairShare(char a, char b) {
    const int x = alphabetIndex(a);
    const int y = alphabetIndex(b);
    if (x < 0 || y < 0)
        return byteShare(a) * byteShare(b);
    const char level = kPairLevels[x][y];
    const int l = level <= '9' ? level - '0' : level - 'a' + 10;
    return std::exp2(-(6.25 + l / 2.0));
}

// The share of places where `run` starts, each byte taken to depend on the one before it.
double runShare(std::string_view run) {
    if (run.size() == 1)
        return byteShare(run[0]);
    double share = pairShare(run[0], run[1]);
    for (std::size_t k = 2; k < run.size(); ++k)
        share *= pairShare(run[k - 1], run[k]) / byteShare(run[k - 1]);
    return share;
}

struct Places {
    std::size_t first = 0;
    std::size_t second = 0;
    double share = 1;  // of the places where both hold their bytes
};

// The rarest two places of a needle: two bytes in a row, or the two rarest bytes apart (later
// ones on a tie: names vary at the end).
Places placesOf(std::string_view needle) {
    Places best{0, 0, byteShare(needle[0])};
    if (needle.size() == 1)
        return best;
    for (std::size_t k = 0; k + 1 < needle.size(); ++k) {
        const double share = pairShare(needle[k], needle[k + 1]);
        if (k == 0 || share <= best.share)
            best = {k, k + 1, share};
    }
    std::vector<std::size_t> order(needle.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        order[k] = order.size() - 1 - k;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        return byteShare(needle[x]) < byteShare(needle[y]);
    });
    const std::size_t x = std::min(order[0], order[1]);
    const std::size_t y = std::max(order[0], order[1]);
    const double apart = byteShare(needle[x]) * byteShare(needle[y]);
    if (y > x + 1 && apart < best.share)
        best = {order[0], order[1], apart};
    return best;
}

// Bytes per line start in usual catalogues (about one line in 27 bytes): a needle that must
// stand at a name's start is compared at that share of the places.
constexpr double kNameStartShare = 0.04;
// The work per catalogue byte of scanning for one more needle, and that of each place where
// the scan's two places hold their bytes, against that of comparing a line.
constexpr double kScanCost = 0.0005;
constexpr double kPlaceCost = 0.3;

// Expected work per catalogue byte of looking for `needle`: the scan, its places, and a
// comparison of each line that holds it.
double costOf(const LineNeedle& needle) {
    double lines = runShare(needle.bytes);
    if (needle.atNameStart)
        lines *= kNameStartShare;
    return kScanCost + kPlaceCost * placesOf(needle.bytes).share + lines;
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

std::pair<std::size_t, std::size_t> scanPlaces(std::string_view needle) {
    if (needle.empty())
        return {0, 0};
    const Places places = placesOf(needle);
    return {places.first, places.second};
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
