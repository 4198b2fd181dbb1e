/*
 * Compares the files a catalogue recorded with those found on a disc, in two ways. compareInPlace
 * looks each recorded file up by folder and name, and afterwards reports found files that nothing
 * paired with; findAnywhere looks for equal content under any name and reports no new files. Both
 * try the cheap facts first and ask CheckContent for a checksum only when those leave the matter
 * open. Both can stop between files or after a failed read, returning the findings so far.
 */
#include "catalogue/disc_check.h"

#include <unordered_map>

namespace korvanex {

namespace {

// The folder column without its drive letter: "D:\TEXTE\" gives "\TEXTE\".
std::string_view withoutDrive(std::string_view folder) {
    // A folder without a drive letter passes through unchanged. The result points into the
    // caller's text.
    if (folder.size() >= 2 && folder[1] == ':')
        folder.remove_prefix(2);
    return folder;
}

// Memoises the checksums of found files, so a file that several recorded ones point to is read
// once; an unreadable file stays unreadable.
class ChecksumCache {
public:
    explicit ChecksumCache(CheckContent& content) : m_content(content) {}
    // The reference stays valid while more checksums are added, as unordered_map does not move its
    // elements. A nullopt is stored as well, so callers must ask whether a stop caused it before
    // they count the file as unreadable.
    const std::optional<Checksum>& of(std::size_t foundIndex) {
        auto it = m_known.find(foundIndex);
        if (it == m_known.end())
            it = m_known.emplace(foundIndex, m_content.checksum(foundIndex)).first;
        return it->second;
    }

private:
    CheckContent& m_content;
    std::unordered_map<std::size_t, std::optional<Checksum>> m_known;
};

// How the check pairs files: folder without its drive letter, and name. Views into the files,
// which outlive the table.
struct PairingKey {
    std::string_view folder;
    std::string_view name;
    bool operator==(const PairingKey&) const = default;
};

PairingKey pairingKey(const FileFacts& file) {
    return PairingKey{withoutDrive(file.folder), file.name};
}

struct PairingKeyHash {
    // The views are hashed by their characters, not their addresses, so a key from the recorded
    // list finds its equal from the found list.
    std::size_t operator()(const PairingKey& key) const {
        const std::size_t h = std::hash<std::string_view>()(key.folder);
        return h ^ (std::hash<std::string_view>()(key.name) + 0x9E3779B97F4A7C15ull + (h << 6));
    }
};

CheckFinding finding(CheckFinding::Kind kind, const FileFacts& file) {
    return CheckFinding{kind, file.folder, file.name};
}

}  // namespace

const char* findingWord(CheckFinding::Kind kind) {
    switch (kind) {
        case CheckFinding::Kind::Missing:
            return "fehlt";
        case CheckFinding::Kind::Changed:
            return "ge\xC3\xA4ndert";
        case CheckFinding::Kind::Unreadable:
            return "unlesbar";
        case CheckFinding::Kind::New:
            return "neu";
    }
    return "";
}

CheckOutcome compareInPlace(const std::vector<FileFacts>& recorded,
                            const std::vector<FileFacts>& found, CheckContent& content) {
    std::unordered_map<PairingKey, std::size_t, PairingKeyHash> foundByKey;
    foundByKey.reserve(found.size());
    // The first file with a key wins. If the walk holds both "D:\A\" and "E:\A\" with the same
    // name, the keys are equal; the second is never paired and ends up as New.
    for (std::size_t i = 0; i < found.size(); ++i)
        foundByKey.emplace(pairingKey(found[i]), i);

    CheckOutcome outcome;
    std::vector<bool> paired(found.size(), false);
    for (const FileFacts& file : recorded) {
        if (content.stopRequested()) {
            outcome.stopped = true;
            return outcome;
        }
        ++outcome.filesChecked;
        content.fileChecked();
        const auto it = foundByKey.find(pairingKey(file));
        if (it == foundByKey.end()) {
            outcome.findings.push_back(finding(CheckFinding::Kind::Missing, file));
            continue;
        }
        paired[it->second] = true;
        const FileFacts& now = found[it->second];
        // The order of these tests decides the finding. Sizes 100 and 120 give Changed without
        // reading anything; a size of -1 on either side settles nothing and falls through. With a
        // recorded checksum the times are not looked at, so a file that was only touched gives no
        // finding.
        if (file.size >= 0 && now.size >= 0 && file.size != now.size) {
            outcome.findings.push_back(finding(CheckFinding::Kind::Changed, file));
        } else if (file.checksum) {
            const std::optional<Checksum> sum = content.checksum(it->second);
            // A stop can cut a read short, and that must not be reported as an unreadable file.
            if (!sum && content.stopRequested()) {
                outcome.stopped = true;
                return outcome;
            }
            if (!sum)
                outcome.findings.push_back(finding(CheckFinding::Kind::Unreadable, file));
            else if (*sum != *file.checksum)
                outcome.findings.push_back(finding(CheckFinding::Kind::Changed, file));
        } else if (file.mtime >= 0 && now.mtime >= 0 && file.mtime != now.mtime) {
            outcome.findings.push_back(finding(CheckFinding::Kind::Changed, file));
        } else if (now.unreadable) {
            outcome.findings.push_back(finding(CheckFinding::Kind::Unreadable, file));
        }
    }
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (!paired[i])
            outcome.findings.push_back(finding(CheckFinding::Kind::New, found[i]));
    }
    return outcome;
}

CheckOutcome findAnywhere(const std::vector<FileFacts>& recorded,
                          const std::vector<FileFacts>& found, CheckContent& content) {
    // Candidates by size, or by name where the catalogue knows no size.
    std::unordered_multimap<std::int64_t, std::size_t> foundBySize;
    std::unordered_multimap<std::string, std::size_t> foundByName;
    foundBySize.reserve(found.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        // Found files of unknown size are stored under -1, where no recorded size of 0 or more
        // looks them up.
        foundBySize.emplace(found[i].size, i);
        foundByName.emplace(found[i].name, i);
    }

    ChecksumCache checksums(content);
    CheckOutcome outcome;
    for (const FileFacts& file : recorded) {
        if (content.stopRequested()) {
            outcome.stopped = true;
            return outcome;
        }
        ++outcome.filesChecked;
        content.fileChecked();
        bool matched = false;
        bool unreadable = false;
        // Without a size the name decides alone, even if a checksum was recorded.
        if (file.size < 0) {
            matched = foundByName.count(file.name) > 0;
        } else {
            const auto [first, last] = foundBySize.equal_range(file.size);
            // Without a recorded checksum the first candidate of the right size is enough.
            // Otherwise the candidates are tried until one is equal: if the first of two is
            // unreadable and the second equal, the file is matched and the failed read does not
            // matter. Candidates are not used up, so one found file can stand for several recorded
            // copies.
            for (auto it = first; it != last && !matched; ++it) {
                if (!file.checksum) {
                    matched = true;
                    break;
                }
                const std::optional<Checksum>& sum = checksums.of(it->second);
                if (!sum && content.stopRequested()) {
                    outcome.stopped = true;
                    return outcome;
                }
                if (!sum)
                    unreadable = true;
                else
                    matched = *sum == *file.checksum;
            }
        }
        if (!matched) {
            outcome.findings.push_back(finding(
                unreadable ? CheckFinding::Kind::Unreadable : CheckFinding::Kind::Missing, file));
        }
    }
    return outcome;
}

}  // namespace korvanex
