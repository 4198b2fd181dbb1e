/*
 * Turns the settings file's sections into register entries, entry numbers and on/off switches, and
 * writes changes back. Each public read parses the file afresh, so nothing is kept between calls
 * except the path. Each write hands a callback to one locked update, and a callback that throws
 * leaves the file as it was; numbering and the checks after a change therefore run inside the
 * callback. An entry is spread over three sections whose keys share the same number text, and an
 * empty description marks it as deleted. The helpers in the unnamed namespace work on a document
 * already read and never open the file.
 */
#include "register/archive_register.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

#include "platform/text/ascii_case.h"
#include "register/ini_file.h"

namespace korvanex {

namespace {

constexpr const char* kNamesSection = "CDNames";
constexpr const char* kArchivesSection = "CDArchives";
constexpr const char* kSoundsSection = "Sounds";
constexpr const char* kVolumesSection = "CDVolumes";
constexpr const char* kOptionsSection = "Options";
// Must equal the length of kPrefix in hasNamePrefix, which is indexed up to this bound.
constexpr std::size_t kPrefixLength = 6;  // "CDName"

// Gives 0 to 15, or -1 for other characters. The caller must still compare the result with its
// base, since "A" yields 10 in decimal text too.
int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Compares without regard to ASCII case, so "cdname7" occupies number 7 just as "CDName7" does.
bool hasNamePrefix(const std::string& key) {
    static constexpr std::string_view kPrefix = "CDNAME";
    if (key.size() < kPrefixLength)
        return false;
    for (std::size_t i = 0; i < kPrefixLength; ++i) {
        if (asciiUpper(key[i]) != kPrefix[i])
            return false;
    }
    return true;
}

// Cuts by position alone and does not check the prefix: "CDName12" gives "12", and a key of six
// characters or fewer gives an empty text.
std::string numberTextOf(const std::string& key) {
    return key.size() > kPrefixLength ? key.substr(kPrefixLength) : std::string();
}

// The numbers of the listed CDName keys, in file order. Throws for a rest that is no integer.
std::vector<long long> numbersInUse(const IniDocument& doc) {
    std::vector<long long> numbers;
    for (const auto& [key, value] : doc.section(kNamesSection)) {
        // A blanked entry does not occupy its number, so the number can be handed out again. Keys
        // without the prefix are passed over here, although listedEntries does list them.
        if (value.empty() || !hasNamePrefix(key))
            continue;
        const std::string rest = numberTextOf(key);
        const std::optional<std::int32_t> number = parseIntegerText(rest);
        if (!number)
            throw RegisterError(FailureKind::NotAnInteger, {}, 0, rest);
        numbers.push_back(*number);
    }
    return numbers;
}

// Takes the vector by value because it sorts it. With 4, 2, 1, 2 the sorted run moves n to 2, then
// 3, the second 2 changes nothing, and 4 ends the loop with 3 free. Zero and negative numbers lie
// below n and are skipped.
long long lowestFree(std::vector<long long> numbers) {
    std::sort(numbers.begin(), numbers.end());
    long long n = 1;
    for (const long long v : numbers) {
        if (v == n)
            ++n;
        if (v > n)
            break;
    }
    return n;
}

// Starting at 1 covers an empty register and one with only negative numbers; gaps are not filled,
// so 1 and 5 give 6.
long long afterHighest(const std::vector<long long>& numbers) {
    long long n = 1;
    for (const long long v : numbers) {
        if (v >= n)
            n = v + 1;
    }
    return n;
}

// Does no checking of its own, because ClearRegisterEntry passes empty texts to blank an entry.
// Callers that store a real entry run requireStorable first.
void setEntry(IniDocument& doc, const std::string& numberText, const std::string& description,
              const std::string& path, const VolumeIdentity& volume) {
    doc.set(kNamesSection, "CDName" + numberText, description);
    doc.set(kArchivesSection, "CDArchive" + numberText, path);
    // Readers that know nothing of disc identities never see the section appear for them.
    const std::string key = "CDVolume" + numberText;
    // An existing key is overwritten even when the new identity is empty; otherwise a reused
    // number would keep the identity of the disc that had it before.
    if (!volume.empty() || doc.value(kVolumesSection, key))
        doc.set(kVolumesSection, key, volume.empty() ? std::string() : volumeIdentityText(volume));
}

// The values of one section by key, as IniDocument::value finds them (the first of equal
// names, without regard to ASCII case), so that a register of thousands of entries is listed
// without a scan of the section per entry.
class SectionValues {
public:
    SectionValues(const IniDocument& doc, std::string_view section) {
        for (auto& [key, value] : doc.section(section))
            m_values.emplace(toLowerAscii(key), std::move(value));
    }
    std::string operator()(const std::string& key) const {
        const auto found = m_values.find(toLowerAscii(key));
        return found == m_values.end() ? std::string() : found->second;
    }

private:
    std::unordered_map<std::string, std::string> m_values;
};

std::vector<RegisterEntry> listedEntries(const IniDocument& doc) {
    std::vector<RegisterEntry> entries;
    const SectionValues archives(doc, kArchivesSection);
    const SectionValues volumes(doc, kVolumesSection);
    for (auto& [key, value] : doc.section(kNamesSection)) {
        if (value.empty())
            continue;
        RegisterEntry entry;
        entry.Description = value;
        entry.NumberText = numberTextOf(key);
        // The partner keys are found by the number's text, not its value: "CDName007" belongs to
        // "CDArchive007", not to "CDArchive7".
        entry.CatalogPath = archives("CDArchive" + entry.NumberText);
        entry.volume = parseVolumeIdentity(volumes("CDVolume" + entry.NumberText));
        entries.push_back(std::move(entry));
    }
    return entries;
}

// The descriptions that a reader of `doc`, written out and read back, would list for the
// entry-number text (key names compare without regard to case, so the text does too).
std::vector<std::string> listedDescriptions(const IniDocument& doc, const std::string& numberText) {
    std::vector<std::string> found;
    // Can return more than one description, since a key may occur twice in the section; callers
    // have to judge them all.
    for (const RegisterEntry& entry : listedEntries(IniDocument::parse(doc.serialize()))) {
        if (sameIniName(entry.NumberText, numberText))
            found.push_back(entry.Description);
    }
    return found;
}

void requireStorable(const std::string& description, const std::string& path) {
    if (descriptionReadsEmpty(description))
        throw RegisterError(FailureKind::EmptyDescription);
    if (!registerHoldsPath(path))
        throw RegisterError(FailureKind::PathNotStorable, path);
}

IniDocument readDocument(const std::string& path) {
    return IniFile(path).read();
}

// One locked read-modify-write of the settings file; an exception from `change` leaves the
// file as it was.
void updateDocument(const std::string& path, const std::function<void(IniDocument&)>& change) {
    IniFile(path).update(change);
}

}  // namespace

std::string descriptionFromFileName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0)
        return name;
    return name.substr(0, dot);
}

bool descriptionReadsEmpty(std::string_view description) {
    return storedIniValue(description).empty();
}

bool registerHoldsPath(std::string_view path) {
    // Compares the path with its stored form, so whatever storing would alter makes the path
    // unfit.
    return storedIniValue(path) == path;
}

// The sign is taken off first, then the base prefix, so "-$1F" gives -31 while "$-1F" gives
// nothing. A prefix without digits, such as "0x", ends as empty text and gives nothing.
std::optional<std::int32_t> parseIntegerText(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    } else if (!text.empty() && text.front() == '$') {
        base = 16;
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    // Accumulate in 64 bits and stop as soon as the magnitude leaves the 32-bit range.
    const long long limit = negative ? 2147483648LL : 2147483647LL;
    long long magnitude = 0;
    for (const char c : text) {
        const int digit = hexDigit(c);
        if (digit < 0 || digit >= base)
            return std::nullopt;
        // Cannot overflow: the magnitude is at most 2147483648 before the step, and sixteen times
        // that plus 15 fits easily in 64 bits.
        magnitude = magnitude * base + digit;
        if (magnitude > limit)
            return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::string volumeIdentityText(const VolumeIdentity& volume) {
    return volume.label + "|" + volume.uuid;
}

VolumeIdentity parseVolumeIdentity(const std::string& text) {
    // Splits at the last bar because a label may contain one: "A|B|77" gives label "A|B" and UUID
    // "77".
    const std::size_t bar = text.rfind('|');
    if (bar == std::string::npos)
        return VolumeIdentity{text, ""};
    return VolumeIdentity{text.substr(0, bar), text.substr(bar + 1)};
}

ArchiveRegister::ArchiveRegister(std::string settingsPath) : m_path(std::move(settingsPath)) {}

std::vector<RegisterEntry> ArchiveRegister::LoadArchiveRegister() const {
    return listedEntries(readDocument(m_path));
}

long long ArchiveRegister::LowestFreeEntryNumber() const {
    return lowestFree(numbersInUse(readDocument(m_path)));
}

long long ArchiveRegister::EntryNumberAfterHighest() const {
    return afterHighest(numbersInUse(readDocument(m_path)));
}

void ArchiveRegister::checkCanAddEntry() const {
    // The numbers are dropped; the call is made for its exceptions.
    numbersInUse(readDocument(m_path));
}

void ArchiveRegister::WriteRegisterEntry(long long number, const std::string& description,
                                         const std::string& path,
                                         const VolumeIdentity& volume) const {
    requireStorable(description, path);
    const std::string text = std::to_string(number);
    updateDocument(m_path,
                   [&](IniDocument& doc) { setEntry(doc, text, description, path, volume); });
}

long long ArchiveRegister::AddRegisterEntry(EntryAllocation rule, const std::string& description,
                                            const std::string& path,
                                            const VolumeIdentity& volume) const {
    requireStorable(description, path);
    long long number = 0;
    // Reading the numbers and writing the entry share one callback, so the number is still free
    // when it is taken.
    updateDocument(m_path, [&](IniDocument& doc) {
        const std::vector<long long> numbers = numbersInUse(doc);
        number = rule == EntryAllocation::LowestFree ? lowestFree(numbers) : afterHighest(numbers);
        setEntry(doc, std::to_string(number), description, path, volume);
    });
    return number;
}

void ArchiveRegister::ClearRegisterEntry(const std::string& numberText) const {
    updateDocument(m_path, [&](IniDocument& doc) {
        setEntry(doc, numberText, "", "", {});
        // Checked on the changed document before it is written; throwing here abandons the update.
        if (!listedDescriptions(doc, numberText).empty()) {
            throw RegisterError(FailureKind::EntryNotRemoved, m_path, 0, numberText);
        }
    });
}

void ArchiveRegister::RenameRegisterEntry(const std::string& numberText,
                                          const std::string& description) const {
    updateDocument(m_path, [&](IniDocument& doc) {
        doc.set(kNamesSection, "CDName" + numberText, description);
        // The listing shows the stored form, so the comparison must use that form and not the text
        // as passed in.
        const std::string stored = storedIniValue(description);
        const std::vector<std::string> listed = listedDescriptions(doc, numberText);
        const bool shown =
            stored.empty()
                ? listed.empty()
                : !listed.empty() && std::all_of(listed.begin(), listed.end(),
                                                 [&](const std::string& d) { return d == stored; });
        if (!shown) {
            throw RegisterError(FailureKind::EntryNotRenamed, m_path, 0, numberText);
        }
    });
}

bool ArchiveRegister::ReadSoundsEnabled() const {
    const std::string value = readDocument(m_path).value(kSoundsSection, "Enabled").value_or("1");
    const std::optional<std::int32_t> number = parseIntegerText(value);
    // Unreadable text counts as on here, whereas readOptionEnabled treats it as off; each matches
    // its own default for a missing key.
    return !number || *number != 0;
}

void ArchiveRegister::WriteSoundsEnabled(bool on) const {
    updateDocument(m_path,
                   [&](IniDocument& doc) { doc.set(kSoundsSection, "Enabled", on ? "1" : "0"); });
}

bool ArchiveRegister::readOtherArchivesEnabled() const {
    return readOptionEnabled(kOtherArchivesOption);
}

void ArchiveRegister::writeOtherArchivesEnabled(bool on) const {
    writeOptionEnabled(kOtherArchivesOption, on);
}

bool ArchiveRegister::readOptionEnabled(const std::string& key) const {
    const std::string value = readDocument(m_path).value(kOptionsSection, key).value_or("0");
    const std::optional<std::int32_t> number = parseIntegerText(value);
    return number && *number != 0;
}

void ArchiveRegister::writeOptionEnabled(const std::string& key, bool on) const {
    updateDocument(m_path,
                   [&](IniDocument& doc) { doc.set(kOptionsSection, key, on ? "1" : "0"); });
}

}  // namespace korvanex
