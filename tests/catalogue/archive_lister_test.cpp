#include "catalogue/archive_lister.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "catalogue/format.h"
#include "catalogue/scanner.h"
#include "platform/fs/posix_folder_enumerator.h"
#include "platform/text/ascii_case.h"
#include "support/scan_fixture.h"

namespace korvanex::testing {
namespace {

namespace fs = std::filesystem;

bool haveTool(const std::string& tool) {
    const std::string command = "command -v '" + tool + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Standard output of a shell command run in `folder`.
std::string outputOf(const std::string& folder, const std::string& command) {
    const std::string full = "cd '" + folder + "' && " + command + " 2>/dev/null";
    std::string out;
    if (FILE* pipe = ::popen(full.c_str(), "r")) {
        char buffer[4096];
        std::size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, got);
        ::pclose(pipe);
    }
    return out;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        if (!l.empty())
            lines.push_back(l);
    }
    return lines;
}

// How the archive's own tool lists its members, in archive order, folders ending in "/".
enum class Listing { Tar, Zip, SevenZip, Cab, Lzh };

std::vector<std::string> toolListing(Listing listing, const std::string& archive) {
    const std::string quoted = "'" + archive + "'";
    switch (listing) {
        case Listing::Tar:
            return splitLines(outputOf("/", "tar -tf " + quoted));
        case Listing::Zip:
            return splitLines(outputOf("/", "unzip -Z1 " + quoted));
        case Listing::SevenZip: {
            std::vector<std::string> names;
            for (const std::string& l : splitLines(outputOf("/", "7z l -slt -ba " + quoted))) {
                if (l.rfind("Path = ", 0) == 0)
                    names.push_back(l.substr(7));
                else if (l.rfind("Attributes = D", 0) == 0 && !names.empty())
                    names.back() += '/';
            }
            return names;
        }
        case Listing::Cab: {
            std::vector<std::string> names = splitLines(outputOf("/", "gcab -t " + quoted));
            for (std::string& name : names) {
                for (char& c : name) {
                    if (c == '\\')
                        c = '/';
                }
            }
            return names;
        }
        case Listing::Lzh: {
            // The rows between the two dashed rules; the name (without spaces here) comes last.
            std::vector<std::string> names;
            int rules = 0;
            for (const std::string& l : splitLines(outputOf("/", "lha l " + quoted))) {
                if (l.rfind("----", 0) == 0) {
                    ++rules;
                    continue;
                }
                if (rules == 1)
                    names.push_back(l.substr(l.find_last_of(' ') + 1));
            }
            return names;
        }
    }
    return {};
}

// What happens to a good archive before it is scanned.
enum class Spoil { None, Truncate, Damage };

struct ArchiveCase {
    const char* name;
    const char* tool;      // program that makes the archive
    const char* fileName;  // the archive's name on the disc
    std::string make;      // run in the staging folder; writes "$A"
    Listing listing;
    Spoil spoil = Spoil::None;
    std::int64_t spoilAt = 0;  // Truncate: bytes kept; Damage: offset (negative: from the end)
    int members = -1;  // -1: everything the tool lists; otherwise the first n of it, 0 a file line
    std::string bytes = {};  // written as the archive instead of running `make` when not empty
};
void PrintTo(const ArchiveCase& c, std::ostream* os) {
    *os << c.name;
}

const std::string kTree = "Liesmich.TXT Daten";
const std::string kCabFiles = "Liesmich.TXT Daten/Tabelle.CSV Daten/Bilder/Foto.JPG";

// No free tool writes RAR, so the RAR rows are built here from the RAR 4 block layout (stored
// members, MS-DOS host) and checked against what 7z lists; with `rar` installed, a row made by
// the real tool runs as well.
std::uint32_t crc32Of(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320 & (0u - (crc & 1)));
    }
    return ~crc;
}
// A block: the low half of the CRC-32 over the rest, type, flags, size, body.
std::string rarBlock(std::uint8_t type, std::uint16_t flags, const std::string& body) {
    const std::string rest = std::string(1, static_cast<char>(type)) + le16(flags) +
                             le16(static_cast<std::uint16_t>(7 + body.size())) + body;
    return le16(static_cast<std::uint16_t>(crc32Of(rest) & 0xFFFF)) + rest;
}
std::string rarMember(const std::string& name, const std::string& data, bool folder) {
    const auto size = static_cast<std::uint32_t>(data.size());
    const std::string body = le32(size) + le32(size) + std::string(1, '\0') + le32(crc32Of(data)) +
                             le32(0x5A8E3100) + "\x14\x30" +
                             le16(static_cast<std::uint16_t>(name.size())) +
                             le32(folder ? 0x10 : 0x20) + name;
    return rarBlock(0x74, folder ? 0x80E0 : 0x8000, body) + data;
}
// Liesmich.TXT, the folder Daten and Daten\Tabelle.CSV (174 bytes; the last header starts at
// byte 114). With encryptedHeaders the archive header says every header is encrypted.
std::string handMadeRar(bool encryptedHeaders = false) {
    return std::string("Rar!\x1A\x07\x00", 7) +
           rarBlock(0x73, encryptedHeaders ? 0x0080 : 0, le16(0) + le32(0)) +
           rarMember("Liesmich.TXT", "Bitte lesen.\n", false) + rarMember("Daten", "", true) +
           rarMember("Daten\\Tabelle.CSV", "c,c\n", false) + rarBlock(0x7B, 0x4000, "");
}

// RAR 5: a variable-length number, then blocks of CRC-32, size and body; the members stored.
std::string rarVint(std::uint64_t value) {
    std::string out;
    do {
        auto byte = static_cast<unsigned char>(value & 0x7F);
        value >>= 7;
        if (value)
            byte |= 0x80;
        out += static_cast<char>(byte);
    } while (value);
    return out;
}
std::string rar5Block(const std::string& body) {
    const std::string sized = rarVint(body.size()) + body;
    return le32(crc32Of(sized)) + sized;
}
std::string rar5Member(const std::string& name, const std::string& data) {
    return rar5Block(rarVint(2) + rarVint(0x02) + rarVint(data.size()) + rarVint(0x04) +
                     rarVint(data.size()) + rarVint(0x20) + le32(crc32Of(data)) + rarVint(0) +
                     rarVint(0) + rarVint(name.size()) + name) +
           data;
}
// Liesmich.TXT (13 bytes) and Daten/Tabelle.CSV; `solid` sets the main header's solid flag.
std::string handMadeRar5(bool solid = false) {
    return std::string("Rar!\x1A\x07\x01\x00", 8) +
           rar5Block(rarVint(1) + rarVint(0) + rarVint(solid ? 0x04 : 0)) +
           rar5Member("Liesmich.TXT", "Bitte lesen.\n") + rar5Member("Daten/Tabelle.CSV", "c,c\n") +
           rar5Block(rarVint(5) + rarVint(0) + rarVint(0));
}

std::vector<ArchiveCase> archiveCases() {
    return {
        {"Tar", "tar", "PAKET.TAR", "tar cf \"$A\" " + kTree, Listing::Tar},
        {"TarGz", "gzip", "paket.tar.gz", "tar czf \"$A\" " + kTree, Listing::Tar},
        {"Tgz", "gzip", "Paket.TGZ", "tar czf \"$A\" " + kTree, Listing::Tar},
        {"TarBz2", "bzip2", "paket.tar.bz2", "tar cjf \"$A\" " + kTree, Listing::Tar},
        {"TarXz", "xz", "PAKET.TAR.XZ", "tar cJf \"$A\" " + kTree, Listing::Tar},
        {"SevenZip", "7z", "paket.7z", "7z a -bd -bso0 \"$A\" " + kTree, Listing::SevenZip},
        {"SevenZipEncryptedData", "7z", "GEHEIM.7Z", "7z a -bd -bso0 -pgeheim \"$A\" " + kTree,
         Listing::SevenZip},
        {"SevenZipEncryptedHeaders", "7z", "geheim.7z",
         "7z a -bd -bso0 -pgeheim -mhe=on \"$A\" " + kTree, Listing::SevenZip, Spoil::None, 0, 0},
        {"SevenZipTruncated", "7z", "kurz.7z", "7z a -bd -bso0 \"$A\" " + kTree, Listing::SevenZip,
         Spoil::Truncate, 100, 0},
        {"SevenZipDamagedHeader", "7z", "kaputt.7z", "7z a -bd -bso0 \"$A\" " + kTree,
         Listing::SevenZip, Spoil::Damage, -20, 0},
        {"LowerCaseZip", "zip", "paket.zip", "zip -qr \"$A\" " + kTree, Listing::Zip},
        {"MixedCaseZip", "zip", "Paket.Zip", "zip -qr \"$A\" " + kTree, Listing::Zip},
        {"ZipEncrypted", "zip", "geheim.zip", "zip -qr -P geheim \"$A\" " + kTree, Listing::Zip},
        {"ZipTruncated", "zip", "kurz.zip", "zip -qr \"$A\" " + kTree, Listing::Zip,
         Spoil::Truncate, 200, 2},
        {"Cab", "gcab", "TREIBER.CAB", "gcab -c \"$A\" " + kCabFiles, Listing::Cab},
        {"CabTruncated", "gcab", "kurz.cab", "gcab -c \"$A\" " + kCabFiles, Listing::Cab,
         Spoil::Truncate, 70, 0},
        {"Lzh", "lha", "PAKET.LZH", "lha a \"$A\" " + kTree + " >/dev/null", Listing::Lzh},
        {"Lha", "lha", "paket.lha", "lha a \"$A\" " + kTree + " >/dev/null", Listing::Lzh},
        {"TarTruncatedInMember", "tar", "kurz.tar", "tar cf \"$A\" " + kTree, Listing::Tar,
         Spoil::Truncate, 2048, 3},
        {"TarDamagedHeader", "tar", "kaputt.tar", "tar cf \"$A\" " + kTree, Listing::Tar,
         Spoil::Damage, 1024, 1},
        {"TarGzTruncated", "gzip", "kurz.tgz", "tar czf \"$A\" " + kTree, Listing::Tar,
         Spoil::Truncate, 60, 0},
        {"EmptyTar", "tar", "leer.tar", "tar cf \"$A\" --files-from /dev/null", Listing::Tar,
         Spoil::None, 0, 0},
        {"NotAnArchive", "tar", "text.tar", "echo kein Archiv > \"$A\"", Listing::Tar, Spoil::None,
         0, 0},
        {"NestedArchiveIsOneMember", "7z", "aussen.tar",
         "7z a -bd -bso0 innen.7z Liesmich.TXT && tar cf \"$A\" innen.7z Daten", Listing::Tar},
        {"Rar", "rar", "PAKET.RAR", "rar a -idq \"$A\" " + kTree, Listing::SevenZip},
        {"RarStored", "7z", "ALT.RAR", "", Listing::SevenZip, Spoil::None, 0, -1, handMadeRar()},
        {"RarTruncatedInLastHeader", "7z", "kurz.rar", "", Listing::SevenZip, Spoil::Truncate, 120,
         2, handMadeRar()},
        {"RarFiveStored", "7z", "neu.rar", "", Listing::SevenZip, Spoil::None, 0, -1,
         handMadeRar5()},
        {"RarFiveSolid", "7z", "fest.rar", "", Listing::SevenZip, Spoil::None, 0, -1,
         handMadeRar5(/*solid=*/true)},
        {"RarEncryptedHeaders", "7z", "geheim.rar", "", Listing::SevenZip, Spoil::None, 0, 0,
         handMadeRar(/*encryptedHeaders=*/true)},
    };
}

class ArchiveTableTest : public ::testing::TestWithParam<ArchiveCase> {
protected:
    void SetUp() override {
        staging.write("Liesmich.TXT", "Bitte lesen.\n");
        staging.write("Daten/Tabelle.CSV", std::string(3000, 'c'));
        staging.write("Daten/Bilder/Foto.JPG", std::string(5000, 'j'));
        state.running = true;
        state.zipOption = true;
        state.archivesOption = true;
    }

    void scan() {
        DriveScanner scanner(state, host, folders);
        scanner.scan("D:", root.path());
    }

    TempDir root;
    TempDir staging;
    ScanState state;
    FakeScanHost host{state};
    PosixFolderEnumerator folders;
};

TEST_P(ArchiveTableTest, MembersAsTheToolListsThemPlacedLikeTheZipWalk) {
    const ArchiveCase& row = GetParam();
    if (!haveTool(row.tool))
        GTEST_SKIP() << row.tool << " fehlt: Archiv kann nicht erzeugt werden";
    const std::string archive = root / row.fileName;
    if (row.bytes.empty())
        runIn(staging.path(), "A='" + archive + "' && " + row.make);
    else
        writeFile(archive, row.bytes);
    if (::testing::Test::HasFatalFailure())
        return;
    const std::vector<std::string> listed = toolListing(row.listing, archive);
    if (row.members != 0) {
        ASSERT_FALSE(listed.empty()) << "the tool lists nothing";
    }

    if (row.spoil == Spoil::Truncate) {
        fs::resize_file(archive, static_cast<std::uintmax_t>(row.spoilAt));
    } else if (row.spoil == Spoil::Damage) {
        std::fstream file(archive, std::ios::in | std::ios::out | std::ios::binary);
        const auto size = static_cast<std::int64_t>(fs::file_size(archive));
        file.seekp(row.spoilAt < 0 ? size + row.spoilAt : row.spoilAt);
        file.write(std::string(16, '\xEE').data(), 16);
    }

    scan();

    const std::size_t count =
        row.members < 0 ? listed.size() : static_cast<std::size_t>(row.members);
    ASSERT_LE(count, listed.size());
    std::vector<std::string> expected{line(kFolderLine, "D:\\")};
    expected.push_back(line(count > 0 ? kZipLine : kFileLine, toLowerAscii(row.fileName)));
    for (std::size_t i = count; i-- > 0;)
        expected.push_back(line(kMemberLine, toLowerAscii(listed[i])));
    EXPECT_EQ(std::vector<std::string>(state.lines.begin(), state.lines.end()), expected);
    EXPECT_EQ(state.foundFiles, static_cast<std::int32_t>(count + 1));
    EXPECT_TRUE(host.errors.empty());
}

INSTANTIATE_TEST_SUITE_P(Formats, ArchiveTableTest, ::testing::ValuesIn(archiveCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The single-archive behaviours beside the table, on archives written by the tools.
class ArchiveListerTest : public ::testing::Test {
protected:
    ArchiveListerTest() { state.running = true; }

    std::string makeTar(const std::string& fileName, const std::string& flags, int files) {
        for (int i = 0; i < files; ++i)
            staging.write("F" + std::to_string(i) + ".TXT", std::string(700, 'x'));
        const std::string archive = root / fileName;
        runIn(staging.path(), "tar c" + flags + "f '" + archive + "' F*.TXT");
        return archive;
    }

    TempDir root;
    TempDir staging;
    ScanState state;
    FakeScanHost host{state};
};

TEST_F(ArchiveListerTest, EndingsWithoutRegardToCaseButUpperCaseZipStaysWithTheZipWalk) {
    struct Row {
        const char* name;
        bool other;
    };
    const Row rows[] = {
        {"a.7z", true},        {"A.RAR", true},      {"x.Cab", true},    {"p.lzh", true},
        {"p.LHA", true},       {"t.tar", true},      {"t.Tar.Gz", true}, {"t.TGZ", true},
        {"t.tar.bz2", true},   {"t.tar.xz", true},   {"a.zip", true},    {"a.Zip", true},
        {"A.ZIP", false},      {"A.zip.ZIP", false}, {"t.gz", false},    {"t.bz2", false},
        {"README.TXT", false}, {".7z", false},       {"7z", false},      {"t.tar.gz.txt", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(isOtherArchiveName(row.name), row.other) << row.name;
}

TEST_F(ArchiveListerTest, OptionOffLeavesTheCatalogueUnchanged) {
    makeTar("PAKET.TAR", "", 2);
    runIn(staging.path(), "zip -q -X '" + root / "paket.zip" + "' F0.TXT");
    runIn(staging.path(), "zip -q -X '" + root / "ALT.ZIP" + "' F1.TXT");
    PosixFolderEnumerator folders;
    auto scanWith = [&](bool zip, bool archives) {
        ScanState s;
        s.running = true;
        s.zipOption = zip;
        s.archivesOption = archives;
        FakeScanHost h{s};
        DriveScanner(s, h, folders).scan("D:", root.path());
        return std::vector<std::string>(s.lines.begin(), s.lines.end());
    };
    const std::vector<std::string> zipOnly = {
        line(kFolderLine, "D:\\"), line(kFileLine, "paket.zip"), line(kFileLine, "paket.tar"),
        line(kZipLine, "alt.zip"), line(kMemberLine, "f1.txt"),
    };
    EXPECT_EQ(scanWith(true, false), zipOnly);
    // Without the ZIP option the archives option lists nothing either.
    EXPECT_EQ(scanWith(false, true), scanWith(false, false));
    const std::vector<std::string> both = {
        line(kFolderLine, "D:\\"),   line(kZipLine, "paket.zip"), line(kMemberLine, "f0.txt"),
        line(kZipLine, "paket.tar"), line(kMemberLine, "f1.txt"), line(kMemberLine, "f0.txt"),
        line(kZipLine, "alt.zip"),   line(kMemberLine, "f1.txt"),
    };
    EXPECT_EQ(scanWith(true, true), both);
}

TEST_F(ArchiveListerTest, NamesKeepTheirBytesAndAreCutLikeZipNames) {
    const std::string umlaut =
        "\xC3\x9C"
        "ber.TXT";  // UTF-8 on this file system
    const std::string longName = std::string(150, 'L') + "/" + std::string(150, 'N');
    staging.write(umlaut, "u");
    staging.write(longName, "n");
    const std::string archive = root / "namen.tar";
    runIn(staging.path(), "tar cf '" + archive + "' '" + umlaut + "' '" + longName + "'");
    std::int32_t listed = 0;
    EXPECT_EQ(listArchiveMembers("D:\\namen.tar", archive, state, host, &listed),
              ZipWalkResult::Completed);
    EXPECT_EQ(listed, 2);
    const std::vector<std::string> expected = {
        line(kMemberLine, toLowerAscii(longName.substr(0, 256))),
        line(kMemberLine,
             "\xC3\x9C"
             "ber.txt"),
    };
    EXPECT_EQ(std::vector<std::string>(state.lines.begin(), state.lines.end()), expected);
}

TEST_F(ArchiveListerTest, SevenZipNamesComeOutAsUtf8InThePlainCLocaleToo) {
    if (!haveTool("7z"))
        GTEST_SKIP() << "7z fehlt: Archiv kann nicht erzeugt werden";
    staging.write(
        "\xC3\x9C"
        "ber.TXT",
        "u");
    const std::string archive = root / "namen.7z";
    runIn(staging.path(), "7z a -bd -bso0 '" + archive +
                              "' '\xC3\x9C"
                              "ber.TXT'");
    const std::string previous = ::setlocale(LC_CTYPE, nullptr);
    ::setlocale(LC_CTYPE, "C");
    const ZipWalkResult result = listArchiveMembers("D:\\namen.7z", archive, state, host);
    ::setlocale(LC_CTYPE, previous.c_str());
    EXPECT_EQ(result, ZipWalkResult::Completed);
    EXPECT_EQ(std::vector<std::string>(state.lines.begin(), state.lines.end()),
              std::vector<std::string>{line(kMemberLine,
                                            "\xC3\x9C"
                                            "ber.txt")});
}

// An archive that cannot be opened is reported like the ZIP walk's; a link or a FIFO named like
// an archive is no archive and passes without a message.
TEST_F(ArchiveListerTest, UnopenableArchiveReportsLikeTheZipWalk) {
    const std::string link = root / "weg.7z";
    ASSERT_EQ(::symlink("nirgendwo", link.c_str()), 0);
    const std::string fifo = root / "rohr.tar";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(listArchiveMembers("D:\\weg.7z", link, state, host), ZipWalkResult::Failed);
    EXPECT_EQ(listArchiveMembers("D:\\ROHR.TAR", fifo, state, host), ZipWalkResult::Failed);
    EXPECT_TRUE(host.errors.empty());
    EXPECT_EQ(listArchiveMembers("D:\\FEHLT.TAR", root / "fehlt.tar", state, host),
              ZipWalkResult::Failed);
    EXPECT_EQ(host.errors, (std::vector<std::string>{"Kann Datei D:\\FEHLT.TAR nicht öffnen"}));
    EXPECT_TRUE(state.lines.empty());
}

TEST_F(ArchiveListerTest, CancelAfterAMemberStopsWithoutAnotherLine) {
    const std::string archive = makeTar("viele.tar", "", 20);
    host.cancelAtEvent(4, /*keepLines=*/true);
    std::int32_t listed = 0;
    EXPECT_EQ(listArchiveMembers("D:\\viele.tar", archive, state, host, &listed),
              ZipWalkResult::Stopped);
    EXPECT_LT(listed, 4);
    EXPECT_EQ(state.lines.size(), static_cast<std::size_t>(listed));
    EXPECT_EQ(host.callsAfterCancel, 0);
}

TEST_F(ArchiveListerTest, ACancelAtAnyEventEndsAsStoppedAlsoWhereTheReaderTakesItForTheEnd) {
    // The RAR 5 reader takes a failed read behind a broken main header for the end of the
    // archive; a cancel in that read must still end the walk as stopped.
    const std::string brokenRar5 = std::string("Rar!\x1A\x07\x01\x00\xDC\xFF\xDE\x00\x00", 13);
    const std::vector<std::string> archives = {
        root.write("kaputt.rar", brokenRar5),
        root.write("neu.rar", handMadeRar5()),
        root.write("alt.rar", handMadeRar()),
        makeTar("paket.tar", "", 3),
    };
    for (const std::string& archive : archives) {
        for (int event = 1; event <= 8; ++event) {
            SCOPED_TRACE(archive + ", cancel at event " + std::to_string(event));
            ScanState s;
            s.running = true;
            FakeScanHost h{s};
            h.cancelAtEvent(event, /*keepLines=*/true);
            std::int32_t listed = -1;
            const ZipWalkResult result = listArchiveMembers("D:\\A", archive, s, h, &listed);
            if (h.cancelled) {
                EXPECT_EQ(result, ZipWalkResult::Stopped);
                EXPECT_LT(listed, event);
                EXPECT_EQ(h.callsAfterCancel, 0);
            }
        }
    }
}

TEST_F(ArchiveListerTest, CancelWhileACompressedStreamIsDecodedStops) {
    // Incompressible data: the decoder asks for many blocks before the second header.
    staging.write("A.BIN", outputOf("/", "head -c 3000000 /dev/urandom"));
    staging.write("B.BIN", "b");
    const std::string archive = root / "gross.tar.gz";
    runIn(staging.path(), "tar czf '" + archive + "' A.BIN B.BIN");
    host.cancelAtEvent(5, /*keepLines=*/true);
    std::int32_t listed = 0;
    EXPECT_EQ(listArchiveMembers("D:\\gross.tar.gz", archive, state, host, &listed),
              ZipWalkResult::Stopped);
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(host.callsAfterCancel, 0);
}

TEST_F(ArchiveListerTest, CompressedStreamsAreBounded) {
    const std::string archive = makeTar("paket.tar.gz", "z", 30);
    const auto size = static_cast<std::int64_t>(fs::file_size(archive));

    ArchiveLimits tooBig;
    tooBig.maxStreamFileBytes = size - 1;
    std::int32_t listed = -1;
    EXPECT_EQ(listArchiveMembers("D:\\paket.tar.gz", archive, state, host, &listed, tooBig),
              ZipWalkResult::Failed);
    EXPECT_EQ(listed, 0);

    // 30 members of 700 bytes decode to about 40 KiB; a 1 KiB budget breaks off early.
    ArchiveLimits decoded;
    decoded.maxDecodedBytes = 1024;
    EXPECT_EQ(listArchiveMembers("D:\\paket.tar.gz", archive, state, host, &listed, decoded),
              ZipWalkResult::Failed);
    EXPECT_LT(listed, 30);

    state.lines.clear();
    EXPECT_EQ(listArchiveMembers("D:\\paket.tar.gz", archive, state, host, &listed),
              ZipWalkResult::Completed);
    EXPECT_EQ(listed, 30);
}

// Small files that unpack to enormous streams: the walk breaks off once it would decode more
// than the ratio of decoded to read bytes allows, before the bomb's data is decoded. The member
// listed before stays and the bomb itself is listed, like a damaged archive's members; the one
// after it is never reached.
TEST_F(ArchiveListerTest, BombsAreCutOffByTheirPackingRatio) {
    staging.write("A.TXT", "a");
    runIn(staging.path(), "head -c 50000000 /dev/zero > NULLEN.BIN");
    staging.write("Z.TXT", "z");
    struct Bomb {
        const char* name;
        const char* flag;
    };
    for (const Bomb& bomb :
         {Bomb{"bombe.tar.gz", "z"}, Bomb{"bombe.tar.bz2", "j"}, Bomb{"bombe.tar.xz", "J"}}) {
        SCOPED_TRACE(bomb.name);
        const std::string archive = root / bomb.name;
        runIn(staging.path(),
              std::string("tar c") + bomb.flag + "f '" + archive + "' A.TXT NULLEN.BIN Z.TXT");
        const auto size = static_cast<std::int64_t>(fs::file_size(archive));
        ScanState s;
        s.running = true;
        FakeScanHost h{s};
        std::int32_t listed = -1;
        std::int64_t decoded = -1;
        EXPECT_EQ(listArchiveMembers(archive, archive, s, h, &listed, {}, &decoded),
                  ZipWalkResult::Failed);
        EXPECT_EQ(listed, 2);
        EXPECT_EQ(std::vector<std::string>(s.lines.begin(), s.lines.end()),
                  (std::vector<std::string>{line(kMemberLine, "nullen.bin"),
                                            line(kMemberLine, "a.txt")}));
        const ArchiveLimits limits;
        EXPECT_LE(decoded, size * limits.maxDecodeRatio + 2 * limits.decodeSlackBytes);
    }
}

// A header that claims far more members than its file can hold (a 7z packs an empty member
// into a fraction of a byte) lists only what the file's size allows, so memory stays in
// proportion to the archive; an honest archive of the same members as a tar is listed whole.
TEST_F(ArchiveListerTest, MembersAreBoundedByWhatTheFileCanHold) {
    if (!haveTool("7z"))
        GTEST_SKIP() << "7z ist nicht installiert";
    runIn(staging.path(), "mkdir leer && cd leer && seq -f 'datei%07g' 1 20000 | xargs touch");
    const std::string dense = root / "dicht.7z";
    runIn(staging.path(), "7z a -bd '" + dense + "' leer >/dev/null");
    const std::string honest = root / "ehrlich.tar";
    runIn(staging.path(), "tar cf '" + honest + "' leer");
    const ArchiveLimits limits;
    const auto denseSize = static_cast<std::int64_t>(fs::file_size(dense));
    ASSERT_LT(denseSize / limits.bytesPerMember + limits.memberSlack, 20000);

    std::int32_t listed = -1;
    EXPECT_EQ(listArchiveMembers(dense, dense, state, host, &listed), ZipWalkResult::Failed);
    EXPECT_EQ(listed, denseSize / limits.bytesPerMember + limits.memberSlack);
    EXPECT_EQ(state.lines.size(), static_cast<std::size_t>(listed));

    state.lines.clear();
    EXPECT_EQ(listArchiveMembers(honest, honest, state, host, &listed), ZipWalkResult::Completed);
    EXPECT_EQ(listed, 20001);  // the folder and its files

    // libarchive unpacks a 7z header whole before the first member: one that unpacks to more
    // than its file may describe is not read at all.
    state.lines.clear();
    ArchiveLimits tight;
    tight.maxHeaderRatio = 1;
    tight.decodeSlackBytes = 0;
    EXPECT_EQ(listArchiveMembers(dense, dense, state, host, &listed, tight), ZipWalkResult::Failed);
    EXPECT_EQ(listed, 0);
}

TEST_F(ArchiveListerTest, SolidRarFiveIsBoundedLikeACompressedStream) {
    // Skipping a member of a solid RAR 5 archive decodes it; a plain one is skipped by seeking.
    const std::string plain = root.write("neu.rar", handMadeRar5());
    const std::string solid = root.write("fest.rar", handMadeRar5(/*solid=*/true));
    ArchiveLimits small;
    small.maxStreamFileBytes = static_cast<std::int64_t>(fs::file_size(solid)) - 1;
    std::int32_t listed = -1;
    EXPECT_EQ(listArchiveMembers("D:\\neu.rar", plain, state, host, &listed, small),
              ZipWalkResult::Completed);
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(listArchiveMembers("D:\\fest.rar", solid, state, host, &listed, small),
              ZipWalkResult::Failed);
    EXPECT_EQ(listed, 0);

    ArchiveLimits decoded;
    decoded.maxDecodedBytes = 12;  // less than the first member
    EXPECT_EQ(listArchiveMembers("D:\\fest.rar", solid, state, host, &listed, decoded),
              ZipWalkResult::Failed);
    EXPECT_EQ(listed, 1);
}

}  // namespace
}  // namespace korvanex::testing
