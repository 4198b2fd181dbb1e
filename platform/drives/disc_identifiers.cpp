/*
 * Finds the device or image file mounted at a folder and reads what the medium says of itself.
 * readDiscIdentifiers asks libblkid for label, UUID and UDF label, then reads the volume
 * descriptors and hands them to parseIsoDescriptors, which works on bytes in memory alone. The
 * field helpers use fixed offsets and need a whole 2,048-byte sector, which the loop in
 * parseIsoDescriptors guarantees.
 */
#include "platform/drives/disc_identifiers.h"

#include <blkid/blkid.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/drives/mount_table.h"
#include "platform/fs/file_system.h"

namespace korvanex {

namespace {

constexpr std::size_t kSector = 2048;
constexpr std::size_t kFirstDescriptor = 16 * kSector;
// Descriptors read at most: enough for a primary, a Joliet, a boot record and the terminator.
constexpr std::size_t kDescriptorsRead = 16;

// A descriptor's text field: blanks (and NULs) at its end removed.
std::string textField(std::string_view descriptor, std::size_t at, std::size_t length) {
    std::string_view field = descriptor.substr(at, length);
    // Only the end is trimmed, as blanks at the front or in the middle may belong to the name. A
    // field of nothing but blanks becomes empty.
    while (!field.empty() && (field.back() == ' ' || field.back() == '\0'))
        field.remove_suffix(1);
    return std::string(field);
}

// A UCS-2 big-endian field of a Joliet descriptor as UTF-8, blanks at the end removed.
std::string jolietField(std::string_view descriptor, std::size_t at, std::size_t length) {
    std::string out;
    // Two bytes make one character, so a 32-byte field holds 16 of them; an odd last byte would be
    // left out.
    for (std::size_t i = at; i + 1 < at + length; i += 2) {
        const unsigned c = (static_cast<unsigned char>(descriptor[i]) << 8) |
                           static_cast<unsigned char>(descriptor[i + 1]);
        if (c == 0)
            break;
        // UTF-8 by size of the code: 0x00E9 takes the second branch and becomes C3 A9, 0x20AC
        // takes the third and becomes E2 82 AC.
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// A 17-byte descriptor date (16 digits, then the offset from UTC in quarter hours) as ISO 8601
// with its offset; empty when unset (all zeros) or not digits.
std::string isoDate(std::string_view descriptor, std::size_t at) {
    const std::string_view digits = descriptor.substr(at, 16);
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return {};
    }
    // Only the year is tested, so a date with year 0000 counts as unset whatever follows it.
    if (digits.substr(0, 4) == "0000")
        return {};
    // The offset is a signed byte: 0xFC is -4 quarter hours, thus -60 minutes or "-01:00". The
    // limits are 12 hours west and 13 hours east.
    const int quarters = static_cast<signed char>(descriptor[at + 16]);
    if (quarters < -48 || quarters > 52)
        return {};
    const int minutes = quarters * 15;
    char offset[8];
    // The sign is printed apart from the hours because it would be lost for offsets under an hour:
    // -2 quarters are -30 minutes, whose hour part is 0, and must give "-00:30".
    const int absolute = minutes < 0 ? -minutes : minutes;
    std::snprintf(offset, sizeof offset, "%c%02d:%02d", minutes < 0 ? '-' : '+', absolute / 60,
                  absolute % 60);
    // "2004031512300000" with an offset of 4 becomes "2004-03-15T12:30:00+01:00"; the last two
    // digits, hundredths of a second, are dropped.
    std::string text;
    text.append(digits.substr(0, 4)).append("-").append(digits.substr(4, 2)).append("-");
    text.append(digits.substr(6, 2)).append("T").append(digits.substr(8, 2)).append(":");
    text.append(digits.substr(10, 2)).append(":").append(digits.substr(12, 2)).append(offset);
    return text;
}

bool isJoliet(std::string_view descriptor) {
    // These escape sequences announce UCS-2 at levels 1, 2 and 3. A supplementary descriptor
    // without one of them is not Joliet, and its label must not be decoded as two-byte characters.
    const std::string_view escapes = descriptor.substr(88, 3);
    return escapes == "%/@" || escapes == "%/C" || escapes == "%/E";
}

std::string lookup(blkid_probe probe, const char* name) {
    const char* value = nullptr;
    std::size_t length = 0;
    // The value belongs to the probe and is gone once that is reset or freed, so it is returned as
    // a copy.
    if (blkid_probe_lookup_value(probe, name, &value, &length) == 0 && value != nullptr)
        return value;
    return {};
}

}  // namespace

std::string mountedSourceOf(const std::string& folder) {
    // Mount points are absolute and free of links.
    const std::string wanted = resolvedPath(folder);
    if (wanted.empty())
        return {};
    std::string source;
    // The loop does not stop at a match: of several mounts on the same folder the last one listed
    // wins.
    for (const MountEntry& mount :
         visibleMounts(parseMountInfo(readWholeFile("/proc/self/mountinfo")))) {
        if (mount.mountPoint == wanted)
            source = mount.source;
    }
    struct stat st {};
    // Sources such as "tmpfs" or "proc" are names, not paths, and are refused before stat could
    // resolve them against the working directory.
    if (source.empty() || source[0] != '/' || ::stat(source.c_str(), &st) != 0 ||
        !(S_ISBLK(st.st_mode) || S_ISREG(st.st_mode)))
        return {};
    return source;
}

void parseIsoDescriptors(std::string_view descriptors, DiscRecord& disc) {
    // Only whole sectors are taken: 5,000 bytes give two descriptors, and the remaining 904 bytes
    // are ignored.
    for (std::size_t at = 0; at + kSector <= descriptors.size(); at += kSector) {
        const std::string_view d = descriptors.substr(at, kSector);
        // A sector without the ISO 9660 mark ends the walk. If it is the first one, the record
        // stays untouched.
        if (d.substr(1, 5) != "CD001")
            break;
        const auto type = static_cast<unsigned char>(d[0]);
        // Type 255 is the terminator of the descriptor set; what follows is not a descriptor.
        if (type == 255)
            break;
        if (type == 1) {
            disc.iso.system = textField(d, 8, 32);
            disc.iso.volume = textField(d, 40, 32);
            disc.iso.volumeSet = textField(d, 190, 128);
            disc.iso.publisher = textField(d, 318, 128);
            disc.iso.preparer = textField(d, 446, 128);
            disc.iso.application = textField(d, 574, 128);
            disc.iso.created = isoDate(d, 813);
            disc.iso.modified = isoDate(d, 830);
        } else if (type == 2 && isJoliet(d)) {
            // The label sits at the same place as in the primary descriptor, but as two-byte
            // characters.
            disc.jolietLabel = jolietField(d, 40, 32);
        }
    }
}

void readDiscIdentifiers(const std::string& source, DiscRecord& disc) {
    struct stat st {};
    // Checked before anything is opened, so that a FIFO or a character device is left alone.
    if (::stat(source.c_str(), &st) != 0 || !(S_ISBLK(st.st_mode) || S_ISREG(st.st_mode)))
        return;

    blkid_probe probe = blkid_new_probe_from_filename(source.c_str());
    if (probe != nullptr) {
        if (const blkid_loff_t size = blkid_probe_get_size(probe); size > 0)
            disc.mediumSize = static_cast<std::uint64_t>(size);
        blkid_probe_enable_superblocks(probe, 1);
        blkid_probe_set_superblocks_flags(
            probe, BLKID_SUBLKS_LABEL | BLKID_SUBLKS_UUID | BLKID_SUBLKS_TYPE);
        // Zero means one clear result. When nothing is found, or several file systems contradict
        // each other, label and UUID keep their earlier values.
        if (blkid_do_safeprobe(probe) == 0) {
            if (std::string label = lookup(probe, "LABEL"); !label.empty())
                disc.label = label;
            if (std::string uuid = lookup(probe, "UUID"); !uuid.empty())
                disc.uuid = uuid;
        }
        // A UDF bridge disc holds both file systems; ask for UDF alone for its label.
        blkid_reset_probe(probe);
        // The filter takes an array of non-const char pointers ending in null, which string
        // literals cannot supply in C++.
        char udf[] = "udf";
        char* only[] = {udf, nullptr};
        blkid_probe_filter_superblocks_type(probe, BLKID_FLTR_ONLYIN, only);
        if (blkid_do_probe(probe) == 0)
            disc.udfLabel = lookup(probe, "LABEL");
        blkid_free_probe(probe);
    }

    const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return;
    std::string descriptors(kDescriptorsRead * kSector, '\0');
    const ssize_t n =
        ::pread(fd, descriptors.data(), descriptors.size(), static_cast<off_t>(kFirstDescriptor));
    ::close(fd);
    // The read may return less than asked for on a small image. Cutting the buffer to what arrived
    // keeps the zero filling out of the parser.
    if (n > 0) {
        descriptors.resize(static_cast<std::size_t>(n));
        parseIsoDescriptors(descriptors, disc);
    }
}

}  // namespace korvanex
