#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "catalogue/scan_state.h"
#include "catalogue/zip_lister.h"

namespace korvanex {

// Bounds for archives that cannot be listed from their headers alone: a compressed tar must be
// decompressed front to back to reach every header, and libarchive skips a member of a solid
// RAR 5 archive by decoding it. (A solid 7z lists from its header without decoding.)
struct ArchiveLimits {
    // Such an archive whose file is larger than this is not read at all: it stays a plain
    // file line.
    std::int64_t maxStreamFileBytes = std::int64_t{256} << 20;
    // A walk breaks off once it has decoded more than this many bytes, or once the members
    // listed so far hold more (a small file that unpacks to an enormous stream); the members
    // listed so far stay.
    std::int64_t maxDecodedBytes = std::int64_t{4} << 30;
    // Nor does a walk decode more than this many bytes per byte of the archive's file, plus
    // decodeSlackBytes: careful unpackers bound the ratio so, since honest data seldom packs
    // tighter than 1:20 while a bomb of zeros packs a thousand times tighter.
    std::int64_t maxDecodeRatio = 200;
    std::int64_t decodeSlackBytes = std::int64_t{1} << 20;
    // A 7z header stored packed may unpack to at most this many bytes per byte of the file,
    // plus decodeSlackBytes: libarchive unpacks and parses the whole header before the first
    // member, so this bounds the memory that listing the archive takes.
    std::int64_t maxHeaderRatio = 64;
    // At most one member per bytesPerMember bytes of the archive's file, plus memberSlack: what
    // the file can honestly hold (a 7z header packs an empty member into a few bytes, every
    // other format needs more). The members listed until then stay, like a damaged archive's.
    std::int64_t bytesPerMember = 4;
    std::int64_t memberSlack = 1000;
    // What one scan of a disc may decode in all, over every archive (DriveScanner): past it,
    // an archive that must be decoded to be listed stays a plain file line.
    std::int64_t maxDecodedBytesPerScan = std::int64_t{16} << 30;
};

// True when the file name ends, without regard to letter case, in one of the endings of the
// archives listed through listArchiveMembers: .7z .rar .cab .lzh .lha .tar .tar.gz .tgz
// .tar.bz2 .tar.xz .zip. An extension of exactly ".ZIP" is the ZIP walk's and gives false.
bool isOtherArchiveName(std::string_view name);

// Lists the members of the 7z, RAR, CAB, LZH, TAR (also gzip, bzip2 or xz compressed) or ZIP
// archive at nativePath, recognised by its content, the way ListZipMembers lists a ZIP: one
// member line per entry put in front of state.lines in archive order, each counting once, with
// the status line and an event processing after it. Member names get the ZIP walk's treatment
// (cut at the name buffer's 256 bytes, ASCII letters lower-cased, other bytes unchanged);
// folder entries end in "/" as ZIP stores them. Names stored in UTF-16 or flagged as UTF-8
// come out as UTF-8, other names as their bytes.
//
// Only headers are read where the format allows skipping member data; a compressed stream is
// bounded by `limits`. Events are also processed while the archive is read, and a cleared
// running flag ends the walk as Stopped. Completed needs at least one member; an archive that
// is not recognised, is empty, damaged, truncated or has encrypted headers fails like a broken
// ZIP, keeping the members listed before; so does one cut off by a bound of `limits`. An
// archive that cannot be opened reports ArchiveNotOpened with displayPath through
// host.showError and fails; a link or anything else that is no regular file fails silently.
// `bytesDecoded`, when given, receives what the walk decoded of compressed streams.
ZipWalkResult listArchiveMembers(const std::string& displayPath, const std::string& nativePath,
                                 ScanState& state, ScanHost& host,
                                 std::int32_t* membersListed = nullptr,
                                 const ArchiveLimits& limits = {},
                                 std::int64_t* bytesDecoded = nullptr);

}  // namespace korvanex
