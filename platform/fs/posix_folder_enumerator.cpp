#include "platform/fs/posix_folder_enumerator.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/text/ascii_case.h"

namespace korvanex {

namespace {

bool admitted(std::uint32_t attributes, std::uint32_t mask) {
    constexpr std::uint32_t kExcludable =
        kAttrHidden | kAttrSystem | kAttrVolumeLabel | kAttrDirectory;
    return (attributes & kExcludable & ~mask) == 0;
}

std::uint32_t attributesOf(mode_t mode) {
    std::uint32_t attributes = 0;
    if (S_ISDIR(mode))
        attributes |= kAttrDirectory;
    if (S_ISREG(mode))
        attributes |= kAttrArchive;
    if ((mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        attributes |= kAttrReadOnly;
    return attributes;
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

bool isMediumGone(int errorNumber) {
    switch (errorNumber) {
        case EIO:
        case ENOTCONN:
        case ENODEV:
        case ENXIO:
        case ENOMEDIUM:
        case ESTALE:
        case ESHUTDOWN:
        case ECONNABORTED:
        case EREMOTEIO:
        case EHOSTDOWN:
            return true;
        default:
            return false;
    }
}

bool folderOrderLess(const std::string& a, const std::string& b) {
    if (const int order = compareIgnoringAsciiCase(a, b); order != 0)
        return order < 0;
    // std::string compares as unsigned char, so the tie break is by raw bytes.
    return a < b;
}

void PosixFolderEnumerator::enumerate(const std::string& nativePath, std::uint32_t mask,
                                      std::vector<DirEntry>& out) {
    enumerateFor(nativePath, mask, ~std::uint32_t{0}, out);
}

void PosixFolderEnumerator::enumerateFor(const std::string& nativePath, std::uint32_t mask,
                                         std::uint32_t wanted, std::vector<DirEntry>& out) {
    std::unique_ptr<DIR, DirCloser> dir(::opendir(nativePath.c_str()));
    if (!dir) {
        if (isMediumGone(errno))
            throw FolderReadError(errno, nativePath);
        return;
    }
    const int dirFd = ::dirfd(dir.get());
    const bool wantReadOnly = (wanted & kAttrReadOnly) != 0;
    const bool wantStamp = (wanted & kWantSizeAndTime) != 0;

    const std::size_t first = out.size();
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (!entry) {
            // The end, or a read error: both end the listing here, a medium gone the scan.
            if (isMediumGone(errno))
                throw FolderReadError(errno, nativePath);
            break;
        }
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;

        // The type from the listing where it has one and nothing else is wanted; otherwise an
        // fstatat relative to the open folder (no path walk per entry). Both have lstat
        // semantics, so a link is never a directory. An entry that vanished in between is left
        // out unless the listing gave its type.
        std::uint32_t attributes = 0;
        struct stat st {};
        bool stated = false;
        // Folders need no size and time; every other entry does when they are wanted.
        const bool stampWanted = wantStamp && entry->d_type != DT_DIR;
        if ((wantReadOnly || stampWanted || entry->d_type == DT_UNKNOWN) &&
            ::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            attributes = attributesOf(st.st_mode);
            stated = true;
        } else if (entry->d_type == DT_DIR) {
            attributes = kAttrDirectory;
        } else if (entry->d_type == DT_REG) {
            attributes = kAttrArchive;
        } else if (entry->d_type == DT_UNKNOWN) {
            continue;
        }
        if (name[0] == '.')
            attributes |= kAttrHidden;
        if (!admitted(attributes, mask))
            continue;
        DirEntry& added = out.emplace_back(DirEntry{std::string(name), attributes});
        if (stated && wantStamp && !S_ISDIR(st.st_mode)) {
            added.size = static_cast<std::uint64_t>(st.st_size);
            added.modifiedNs =
                static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        }
    }

    std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
              [](const DirEntry& a, const DirEntry& b) { return folderOrderLess(a.name, b.name); });
}

}  // namespace korvanex
