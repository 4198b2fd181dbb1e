/*
 * Finds files that lie on two or more discs, in passes that build on one another. Files whose size
 * is known and shared go into one flat list, and a union-find over its indices merges them by
 * checksum first, then by name and size. The sets are then collected, those confined to one disc
 * dropped, and the rest sorted. List entries and name keys point into the caller's discs, which
 * must stay unchanged during the call.
 */
#include "catalogue/duplicate_files.h"

#include <algorithm>
#include <numeric>
#include <string_view>
#include <unordered_map>

namespace korvanex {

namespace {

struct Flat {
    std::size_t disc;
    std::size_t file;
    const FileFacts* facts;
};

// Disjoint sets over the indices 0 to n-1. The smaller root wins each join, so a set's root is its
// lowest index: after join(5, 2) and join(2, 7), root(7) is 2.
class UnionFind {
public:
    explicit UnionFind(std::size_t n) : m_parent(n) {
        std::iota(m_parent.begin(), m_parent.end(), std::size_t{0});
    }
    std::size_t root(std::size_t i) {
        while (m_parent[i] != i) {
            // Pointing i at its grandparent shortens the path for later calls, which is why root()
            // cannot be const.
            m_parent[i] = m_parent[m_parent[i]];
            i = m_parent[i];
        }
        return i;
    }
    void join(std::size_t a, std::size_t b) {
        a = root(a);
        b = root(b);
        if (a != b)
            m_parent[std::max(a, b)] = std::min(a, b);
    }

private:
    std::vector<std::size_t> m_parent;
};

struct ChecksumHash {
    std::size_t operator()(const Checksum& sum) const {
        std::size_t h;
        // The leading bytes of the checksum serve as its hash; the map still compares whole
        // checksums, so a shared beginning merges nothing.
        std::copy_n(sum.begin(), sizeof h, reinterpret_cast<std::uint8_t*>(&h));
        return h;
    }
};

struct NameSize {
    std::string_view name;
    std::int64_t size;
    bool operator==(const NameSize&) const = default;
};

struct NameSizeHash {
    std::size_t operator()(const NameSize& key) const {
        return std::hash<std::string_view>()(key.name) ^
               (std::hash<std::int64_t>()(key.size) * 0x9E3779B97F4A7C15ull);
    }
};

}  // namespace

std::vector<DuplicateGroup> findDuplicates(const std::vector<DiscFiles>& discs) {
    std::vector<Flat> flat;
    // A file can only have a copy of its size: sizes that occur once drop out first.
    std::unordered_map<std::int64_t, std::uint32_t> sizeCounts;
    for (const DiscFiles& disc : discs) {
        for (const FileFacts& file : disc.files) {
            if (file.size >= 0)
                ++sizeCounts[file.size];
        }
    }
    for (std::size_t d = 0; d < discs.size(); ++d) {
        const auto& files = discs[d].files;
        for (std::size_t f = 0; f < files.size(); ++f) {
            // With sizes 10, 10 and 30, the file of 30 is left out here.
            if (files[f].size >= 0 && sizeCounts[files[f].size] > 1)
                flat.push_back(Flat{d, f, &files[f]});
        }
    }

    UnionFind sets(flat.size());
    std::unordered_map<Checksum, std::size_t, ChecksumHash> byChecksum;
    std::unordered_map<NameSize, std::vector<std::size_t>, NameSizeHash> byNameSize;
    byChecksum.reserve(flat.size());
    byNameSize.reserve(flat.size());
    for (std::size_t i = 0; i < flat.size(); ++i) {
        const FileFacts& facts = *flat[i].facts;
        if (facts.checksum) {
            // emplace keeps the first index seen with a checksum, and later ones join it. All
            // these joins must be done before the name pass, which compares roots.
            const auto [it, added] = byChecksum.emplace(*facts.checksum, i);
            if (!added)
                sets.join(it->second, i);
        }
        byNameSize[NameSize{facts.name, facts.size}].push_back(i);
    }
    // A file without a checksum has just one name and size, so tying it to a checksum set cannot
    // merge two such sets, and the map's order of keys does not affect the result.
    for (const auto& [key, members] : byNameSize) {
        std::optional<std::size_t> checksumSet;
        bool ambiguous = false;
        std::optional<std::size_t> plain;
        for (std::size_t i : members) {
            if (flat[i].facts->checksum) {
                const std::size_t r = sets.root(i);
                if (checksumSet && *checksumSet != r)
                    ambiguous = true;
                checksumSet = r;
            } else if (plain) {
                sets.join(*plain, i);
            } else {
                plain = i;
            }
        }
        // If a.txt of 10 bytes occurs with two different checksums, the copies without one stay a
        // set of their own.
        if (plain && checksumSet && !ambiguous)
            sets.join(*plain, *checksumSet);
    }

    std::unordered_map<std::size_t, std::vector<std::size_t>> members;
    // Since i ascends, each set's indices run by disc, then by file.
    for (std::size_t i = 0; i < flat.size(); ++i)
        members[sets.root(i)].push_back(i);

    std::vector<DuplicateGroup> groups;
    for (auto& [root, indices] : members) {
        if (indices.size() < 2)
            continue;
        const std::size_t first = indices.front();
        const bool severalDiscs = std::any_of(indices.begin(), indices.end(), [&](std::size_t i) {
            return flat[i].disc != flat[first].disc;
        });
        if (!severalDiscs)
            continue;
        std::sort(indices.begin(), indices.end());
        DuplicateGroup group;
        group.size = flat[indices.front()].facts->size;
        // A single copy without a checksum makes this false for the whole group.
        group.byChecksum = std::all_of(indices.begin(), indices.end(),
                                       [&](std::size_t i) { return flat[i].facts->checksum; });
        for (std::size_t i : indices)
            group.copies.push_back(DuplicateGroup::Copy{flat[i].disc, flat[i].file});
        groups.push_back(std::move(group));
    }
    const auto nameOf = [&](const DuplicateGroup& g) -> const std::string& {
        return discs[g.copies.front().disc].files[g.copies.front().file].name;
    };
    std::sort(groups.begin(), groups.end(), [&](const DuplicateGroup& a, const DuplicateGroup& b) {
        if (a.size != b.size)
            return a.size > b.size;
        if (a.copies.size() != b.copies.size())
            return a.copies.size() > b.copies.size();
        if (nameOf(a) != nameOf(b))
            return nameOf(a) < nameOf(b);
        // A file belongs to one group only, so first copies differ and every tie is settled;
        // otherwise the hash map's order would show in the result.
        return a.copies.front().disc != b.copies.front().disc
                   ? a.copies.front().disc < b.copies.front().disc
                   : a.copies.front().file < b.copies.front().file;
    });
    return groups;
}

}  // namespace korvanex
