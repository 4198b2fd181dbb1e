/*
 * Turns the text of a mountinfo file into MountEntry records and reduces them to the topmost mount
 * at each mount point. The text is cut into lines, each line into fields, and only then are the
 * escapes in single fields undone, so a blank inside a path cannot split it. A line that fails to
 * parse is dropped alone and the rest still count. No state is kept between calls.
 */
#include "platform/drives/mount_table.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <unordered_map>

#include "platform/fs/file_io.h"

namespace korvanex {

namespace {

// Undoes the kernel's octal escapes of blanks, tabs, newlines and backslashes.
std::string unescape(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        // All three digits must be present; a backslash too close to the end is copied as it
        // stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const char a = field[i + 1], b = field[i + 2], c = field[i + 3];
            // A first digit of at most 3 keeps the value within one byte, since \377 is 255. For
            // \040 the sum is 0 * 64 + 4 * 8 + 0 = 32, a blank.
            if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
                out.push_back(static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0')));
                i += 3;
                continue;
            }
        }
        out.push_back(field[i]);
    }
    return out;
}

// The views point into `line`, so they are valid only while its text lives. A run of blanks yields
// no empty field.
std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && line[pos] == ' ') {
            ++pos;
        }
        if (pos >= line.size()) {
            break;
        }
        const std::size_t end = line.find(' ', pos);
        const std::size_t stop = end == std::string_view::npos ? line.size() : end;
        fields.push_back(line.substr(pos, stop - pos));
        pos = stop;
    }
    return fields;
}

// Succeeds only when the whole text is the number: "12x" and an empty field both fail.
template <typename T>
bool parseNumber(std::string_view text, T& value) {
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

bool parseLine(std::string_view line, MountEntry& entry) {
    const std::vector<std::string_view> fields = splitFields(line);
    // id parent major:minor root mountpoint options [optional...] - fstype source superoptions
    std::size_t separator = 6;
    // The number of optional fields varies, so the "-" is searched for from index 6, where it
    // stands when there are none.
    while (separator < fields.size() && fields[separator] != "-") {
        ++separator;
    }
    if (fields.size() < 6 || separator + 2 >= fields.size()) {
        return false;
    }
    const std::string_view device = fields[2];
    const std::size_t colon = device.find(':');
    // A failure here can leave `entry` partly filled; parseMountInfo then discards it.
    if (colon == std::string_view::npos || !parseNumber(fields[0], entry.id) ||
        !parseNumber(fields[1], entry.parentId) ||
        !parseNumber(device.substr(0, colon), entry.major) ||
        !parseNumber(device.substr(colon + 1), entry.minor)) {
        return false;
    }
    entry.root = unescape(fields[3]);
    entry.mountPoint = unescape(fields[4]);
    entry.fsType = unescape(fields[separator + 1]);
    entry.source = unescape(fields[separator + 2]);
    return true;
}

}  // namespace

std::vector<MountEntry> parseMountInfo(std::string_view text) {
    std::vector<MountEntry> mounts;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        MountEntry entry;
        if (parseLine(text.substr(pos, end - pos), entry)) {
            mounts.push_back(std::move(entry));
        }
        pos = end + 1;
    }
    return mounts;
}

std::vector<MountEntry> visibleMounts(const std::vector<MountEntry>& mounts) {
    std::unordered_map<std::string, std::size_t> last;
    for (std::size_t i = 0; i < mounts.size(); ++i) {
        // Later lines overwrite earlier ones, so each mount point ends up with the index of its
        // last mount.
        last[mounts[i].mountPoint] = i;
    }
    std::vector<MountEntry> visible;
    for (std::size_t i = 0; i < mounts.size(); ++i) {
        if (last[mounts[i].mountPoint] == i) {
            visible.push_back(mounts[i]);
        }
    }
    return visible;
}

std::string readWholeFile(const std::string& path) {
    // proc files report size 0, so read until end rather than by size.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    std::string text;
    readAll(fd, text);  // a read error keeps what came before it
    ::close(fd);
    return text;
}

}  // namespace korvanex
