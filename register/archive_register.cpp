#include "register/archive_register.h"

#include <algorithm>

#include "platform/text/ascii_case.h"

#include "register/ini_file.h"

namespace korvanex {

namespace {

constexpr const char* kNamesSection = "CDNames";
constexpr const char* kArchivesSection = "CDArchives";
constexpr const char* kSoundsSection = "Sounds";
constexpr const char* kVolumesSection = "CDVolumes";
constexpr const char* kOptionsSection = "Options";
constexpr const char* kOtherArchivesKey = "OtherArchives";
constexpr std::size_t kPrefixLength = 6;  // "CDName"

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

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

std::string numberTextOf(const std::string& key) {
    return key.size() > kPrefixLength ? key.substr(kPrefixLength) : std::string();
}

// The numbers of the listed CDName keys, in file order. Throws for a rest that is no integer.
std::vector<long long> numbersInUse(const IniDocument& doc) {
    std::vector<long long> numbers;
    for (const auto& [key, value] : doc.section(kNamesSection)) {
        if (value.empty() || !hasNamePrefix(key))
            continue;
        const std::string rest = numberTextOf(key);
        const std::optional<std::int32_t> number = ParseIntegerText(rest);
        if (!number)
            throw RegisterError("'" + rest + "' ist kein gültiger Integerwert");
        numbers.push_back(*number);
    }
    return numbers;
}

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

long long afterHighest(const std::vector<long long>& numbers) {
    long long n = 1;
    for (const long long v : numbers) {
        if (v >= n)
            n = v + 1;
    }
    return n;
}

void setEntry(IniDocument& doc, const std::string& numberText, const std::string& description,
              const std::string& path, const VolumeIdentity& volume) {
    doc.set(kNamesSection, "CDName" + numberText, description);
    doc.set(kArchivesSection, "CDArchive" + numberText, path);
    // Readers that know nothing of disc identities never see the section appear for them.
    const std::string key = "CDVolume" + numberText;
    if (!volume.empty() || doc.value(kVolumesSection, key))
        doc.set(kVolumesSection, key, volume.empty() ? std::string() : VolumeIdentityText(volume));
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

std::optional<std::int32_t> ParseIntegerText(std::string_view text) {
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
        magnitude = magnitude * base + digit;
        if (magnitude > limit)
            return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::string VolumeIdentityText(const VolumeIdentity& volume) {
    return volume.label + "|" + volume.uuid;
}

VolumeIdentity ParseVolumeIdentity(const std::string& text) {
    const std::size_t bar = text.rfind('|');
    if (bar == std::string::npos)
        return VolumeIdentity{text, ""};
    return VolumeIdentity{text.substr(0, bar), text.substr(bar + 1)};
}

ArchiveRegister::ArchiveRegister(std::string settingsPath) : m_path(std::move(settingsPath)) {}

std::vector<RegisterEntry> ArchiveRegister::LoadArchiveRegister() const {
    const IniDocument doc = IniFile(m_path).read();
    std::vector<RegisterEntry> entries;
    for (auto& [key, value] : doc.section(kNamesSection)) {
        if (value.empty())
            continue;
        RegisterEntry entry;
        entry.Description = value;
        entry.NumberText = numberTextOf(key);
        entry.CatalogPath =
            doc.value(kArchivesSection, "CDArchive" + entry.NumberText).value_or("");
        entry.Volume = ParseVolumeIdentity(
            doc.value(kVolumesSection, "CDVolume" + entry.NumberText).value_or(""));
        entries.push_back(std::move(entry));
    }
    return entries;
}

long long ArchiveRegister::LowestFreeEntryNumber() const {
    return lowestFree(numbersInUse(IniFile(m_path).read()));
}

long long ArchiveRegister::EntryNumberAfterHighest() const {
    return afterHighest(numbersInUse(IniFile(m_path).read()));
}

void ArchiveRegister::WriteRegisterEntry(long long number, const std::string& description,
                                         const std::string& path,
                                         const VolumeIdentity& volume) const {
    const std::string text = std::to_string(number);
    if (!IniFile(m_path).update(
            [&](IniDocument& doc) { setEntry(doc, text, description, path, volume); })) {
        throw RegisterError("Kann nicht nach " + m_path + " schreiben");
    }
}

long long ArchiveRegister::AddRegisterEntry(EntryAllocation rule, const std::string& description,
                                            const std::string& path,
                                            const VolumeIdentity& volume) const {
    long long number = 0;
    const bool written = IniFile(m_path).update([&](IniDocument& doc) {
        const std::vector<long long> numbers = numbersInUse(doc);
        number = rule == EntryAllocation::LowestFree ? lowestFree(numbers) : afterHighest(numbers);
        setEntry(doc, std::to_string(number), description, path, volume);
    });
    if (!written)
        throw RegisterError("Kann nicht nach " + m_path + " schreiben");
    return number;
}

void ArchiveRegister::ClearRegisterEntry(const std::string& numberText) const {
    if (!IniFile(m_path).update([&](IniDocument& doc) { setEntry(doc, numberText, "", "", {}); })) {
        throw RegisterError("Kann nicht nach " + m_path + " schreiben");
    }
}

void ArchiveRegister::RenameRegisterEntry(const std::string& numberText,
                                          const std::string& description) const {
    if (!IniFile(m_path).writeString(kNamesSection, "CDName" + numberText, description)) {
        throw RegisterError("Kann nicht nach " + m_path + " schreiben");
    }
}

bool ArchiveRegister::ReadSoundsEnabled() const {
    const std::string value = IniFile(m_path).readString(kSoundsSection, "Enabled", "1");
    const std::optional<std::int32_t> number = ParseIntegerText(value);
    return !number || *number != 0;
}

void ArchiveRegister::WriteSoundsEnabled(bool on) const {
    if (!IniFile(m_path).writeString(kSoundsSection, "Enabled", on ? "1" : "0")) {
        throw RegisterError("Kann nicht nach " + m_path + " schreiben");
    }
}

bool ArchiveRegister::ReadOtherArchivesEnabled() const {
    const std::string value = IniFile(m_path).readString(kOptionsSection, kOtherArchivesKey, "0");
    const std::optional<std::int32_t> number = ParseIntegerText(value);
    return number && *number != 0;
}

void ArchiveRegister::WriteOtherArchivesEnabled(bool on) const {
    if (!IniFile(m_path).writeString(kOptionsSection, kOtherArchivesKey, on ? "1" : "0")) {
        throw RegisterError("Kann nicht nach " + m_path + " schreiben");
    }
}

}  // namespace korvanex
