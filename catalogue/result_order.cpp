#include "catalogue/result_order.h"

#include "catalogue/name_order.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>

namespace korvanex {

namespace {

// Eight key bytes from `from` as one number that compares like them; keys hold no NUL, so a
// shorter key padded with zeros still comes first.
std::uint64_t wordAt(std::string_view key, std::size_t from) {
    std::uint64_t word = 0;
    for (std::size_t i = from; i < from + 8; ++i) {
        word <<= 8;
        if (i < key.size())
            word |= static_cast<unsigned char>(key[i]);
    }
    return word;
}

}  // namespace

std::vector<std::uint32_t> orderRowsByName(std::size_t count,
                                           const std::function<std::string_view(std::size_t)>& text,
                                           bool descending) {
    std::string keys;
    keys.reserve(count * 16);
    std::vector<std::size_t> starts(count + 1);
    // The first 24 key bytes stand in the entry, so that most comparisons stay out of the keys.
    struct Entry {
        std::uint64_t first;
        std::uint64_t second;
        std::uint64_t third;
        std::uint32_t row;
    };
    std::vector<Entry> entries(count);
    for (std::size_t r = 0; r < count; ++r) {
        starts[r] = keys.size();
        appendNameSortKey(text(r), keys);
        const std::string_view key = std::string_view(keys).substr(starts[r]);
        entries[r] =
            Entry{wordAt(key, 0), wordAt(key, 8), wordAt(key, 16), static_cast<std::uint32_t>(r)};
    }
    starts[count] = keys.size();
    // Key from byte 24 on.
    auto rest = [&](std::uint32_t row) {
        const std::size_t from = std::min(starts[row] + 24, starts[row + 1]);
        return std::string_view(keys.data() + from, starts[row + 1] - from);
    };
    // A total order: keys, then the found order.
    auto before = [&](const Entry& a, const Entry& b) {
        if (a.first != b.first)
            return descending ? a.first > b.first : a.first < b.first;
        if (a.second != b.second)
            return descending ? a.second > b.second : a.second < b.second;
        if (a.third != b.third)
            return descending ? a.third > b.third : a.third < b.third;
        const int c = rest(a.row).compare(rest(b.row));
        if (c != 0)
            return descending ? c > 0 : c < 0;
        return a.row < b.row;
    };
    std::sort(entries.begin(), entries.end(), before);
    std::vector<std::uint32_t> order(count);
    for (std::size_t i = 0; i < count; ++i)
        order[i] = entries[i].row;
    return order;
}

std::vector<std::uint32_t> orderRowsByGroup(
    std::size_t count, const std::function<std::uint32_t(std::size_t)>& group, std::size_t groups,
    const std::function<std::string_view(std::size_t)>& text, bool descending) {
    // Groups of equal text share a rank, so that their rows keep the found order among them.
    const std::vector<std::uint32_t> sortedGroups = orderRowsByName(groups, text, descending);
    std::vector<std::uint32_t> rank(groups);
    std::string previous;
    std::uint32_t current = 0;
    for (std::size_t i = 0; i < groups; ++i) {
        std::string key = nameSortKey(text(sortedGroups[i]));
        if (i > 0 && key != previous)
            ++current;
        rank[sortedGroups[i]] = current;
        previous = std::move(key);
    }
    // Counting sort by rank: stable, so the found order holds within a rank.
    std::vector<std::uint32_t> first(static_cast<std::size_t>(current) + 2, 0);
    for (std::size_t r = 0; r < count; ++r)
        ++first[rank[group(r)] + 1];
    std::partial_sum(first.begin(), first.end(), first.begin());
    std::vector<std::uint32_t> order(count);
    for (std::size_t r = 0; r < count; ++r)
        order[first[rank[group(r)]]++] = static_cast<std::uint32_t>(r);
    return order;
}

std::vector<std::uint32_t> orderRowsByValue(std::size_t count,
                                            const std::function<std::int64_t(std::size_t)>& value,
                                            bool descending) {
    struct Entry {
        std::int64_t value;
        std::uint32_t row;
    };
    std::vector<Entry> entries(count);
    for (std::size_t r = 0; r < count; ++r)
        entries[r] = Entry{value(r), static_cast<std::uint32_t>(r)};
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        if (a.value != b.value)
            return descending ? a.value > b.value : a.value < b.value;
        return a.row < b.row;
    });
    std::vector<std::uint32_t> order(count);
    for (std::size_t i = 0; i < count; ++i)
        order[i] = entries[i].row;
    return order;
}

}  // namespace korvanex
