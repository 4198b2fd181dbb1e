// The INI layer and the archive register on arbitrary file bytes. IniDocument: parsing and
// writing back gives the bytes unchanged; a set reads back as stored and changes no other
// value; the result parses to what was set. ArchiveRegister: an add that is refused leaves the
// file byte for byte; one that succeeds lists the new entry and leaves every other listed entry
// as it was (an entry listed under the same number text aside: a hand-written key without the
// CDName prefix shares its CDArchive key with the new entry).

#include <fuzzer/FuzzedDataProvider.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/scratch_file.h"
#include "register/archive_register.h"
#include "register/ini_document.h"

namespace {

using namespace korvanex;

// A name that the reading rules give back as written: no line break, no "=", "]" or "[" and no
// ";" at its start, no blanks at either end, not empty.
std::string plainName(FuzzedDataProvider& input) {
    std::string name;
    for (char c : input.ConsumeRandomLengthString(12)) {
        if (c != '\r' && c != '\n' && c != '=' && c != ']' && c != '[')
            name += c;
    }
    name = storedIniValue(name);
    if (name.empty() || name[0] == ';')
        name.insert(0, "k");
    return name;
}

using Values = std::vector<std::pair<std::pair<std::string, std::string>, std::string>>;

// Every (section, key) the reader sees, with its value: sections found by their header lines,
// keys by listing each section.
Values valuesOf(const IniDocument& doc, const std::string& bytes) {
    Values values;
    for (std::size_t start = 0; start <= bytes.size();) {
        const std::size_t end = bytes.find_first_of("\r\n", start);
        const std::string line =
            storedIniValue(bytes.substr(start, end == std::string::npos ? end : end - start));
        if (!line.empty() && line[0] == '[') {
            const std::string section = storedIniValue(line.substr(1, line.find(']') - 1));
            for (const auto& [key, value] : doc.section(section))
                values.push_back({{section, key}, doc.value(section, key).value_or("")});
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return values;
}

void checkDocument(const std::string& bytes, FuzzedDataProvider& input) {
    IniDocument doc = IniDocument::parse(bytes);
    testing::check(doc.serialize() == bytes);
    const auto before = valuesOf(doc, bytes);
    const std::string section = plainName(input);
    const std::string key = plainName(input);
    const std::string value = input.ConsumeRandomLengthString(16);
    doc.set(section, key, value);
    testing::check(doc.value(section, key) == storedIniValue(value));
    const std::string written = doc.serialize();
    const IniDocument reread = IniDocument::parse(written);
    testing::check(reread.serialize() == written);
    testing::check(reread.value(section, key) == storedIniValue(value));
    for (const auto& [where, old] : before) {
        if (sameIniName(where.first, section) && sameIniName(where.second, key))
            continue;
        testing::check(reread.value(where.first, where.second) == old);
    }
}

std::string readAll(const std::string& path) {
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return bytes;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return bytes;
}

void checkRegister(const std::string& bytes, FuzzedDataProvider& input) {
    static const testing::ScratchFile settings("CDArchiv.ini");
    settings.write(bytes);
    const ArchiveRegister reg(settings.path());
    const std::vector<RegisterEntry> before = reg.LoadArchiveRegister();
    const EntryAllocation rule =
        input.ConsumeBool() ? EntryAllocation::LowestFree : EntryAllocation::AfterHighest;
    const std::string description = input.ConsumeRandomLengthString(12);
    const std::string path = input.ConsumeRandomLengthString(12);
    long long number = 0;
    try {
        number = reg.AddRegisterEntry(rule, description, path);
    } catch (const RegisterError&) {
        testing::check(readAll(settings.path()) == bytes);
        return;
    }
    // The number as the allocation rules give it, from the keys that take part.
    std::vector<long long> inUse;
    for (const auto& [key, value] : IniDocument::parse(bytes).section("CDNames")) {
        if (value.empty() || key.size() < 6 || !sameIniName(key.substr(0, 6), "CDName"))
            continue;
        const std::optional<std::int32_t> n = parseIntegerText(key.substr(6));
        testing::check(n.has_value());  // else the allocation must have refused
        inUse.push_back(*n);
    }
    long long expected = 1;
    if (rule == EntryAllocation::LowestFree) {
        while (std::find(inUse.begin(), inUse.end(), expected) != inUse.end())
            ++expected;
    } else {
        for (const long long v : inUse)
            expected = v >= expected ? v + 1 : expected;
    }
    testing::check(number == expected);

    const std::string text = std::to_string(number);
    bool listed = false;
    for (const RegisterEntry& entry : reg.LoadArchiveRegister()) {
        if (entry.NumberText == text && entry.Description == storedIniValue(description)) {
            testing::check(entry.CatalogPath == path);
            listed = true;
        }
    }
    testing::check(listed);
    // Every entry listed before is listed after, unchanged unless it shares the number text.
    std::vector<RegisterEntry> after = reg.LoadArchiveRegister();
    for (const RegisterEntry& old : before) {
        if (sameIniName(old.NumberText, text))
            continue;
        bool found = false;
        for (const RegisterEntry& now : after) {
            found |= now.NumberText == old.NumberText && now.Description == old.Description &&
                     now.CatalogPath == old.CatalogPath;
        }
        testing::check(found);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const bool registerRun = input.ConsumeBool();
    const std::string bytes = input.ConsumeRandomLengthString(4096);
    if (registerRun)
        checkRegister(bytes, input);
    else
        checkDocument(bytes, input);
    return 0;
}
