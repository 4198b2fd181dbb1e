// The disc-path mapping on a small disc tree in memory, with a link out of it and a secret file
// beside it: whatever bytes a catalogue's folder and name hold, what it finds is a real folder
// below the disc's root (resolved, no link on the way) and, when found, a non-folder entry of
// that folder by a plain name.

#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "fuzz/scratch_file.h"
#include "platform/fs/disc_path.h"

namespace {

using namespace korvanex;

std::string resolved(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

bool isFolder(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool liesBelow(const std::string& path, const std::string& root) {
    return path == root || path.compare(0, root.size() + 1, root + "/") == 0;
}

bool plainName(const std::string& name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '/')
            return false;
    }
    return true;
}

// The disc: Texte/Brief.doc, Daten/Paket.Zip, Daten/Tiefer/x.dat, ReadMe.txt, a link Verweis
// to the folder above the disc and a link Geheim.txt to the file beside the disc.
struct Disc {
    Disc() {
        const std::string base = "/dev/shm/korvanex-fuzz-" + std::to_string(::getpid()) + "-disc";
        top = base;
        root = base + "/disc";
        for (const std::string& folder :
             {top, root, root + "/Texte", root + "/Daten", root + "/Daten/Tiefer"})
            ::mkdir(folder.c_str(), 0700);
        for (const std::string& file :
             {root + "/ReadMe.txt", root + "/Texte/Brief.doc", root + "/Daten/Paket.Zip",
              root + "/Daten/Tiefer/x.dat", top + "/geheim.txt"}) {
            FILE* f = std::fopen(file.c_str(), "w");
            if (!f)
                std::abort();
            std::fclose(f);
        }
        if (::symlink(top.c_str(), (root + "/Verweis").c_str()) != 0 && errno != EEXIST)
            std::abort();
        if (::symlink((top + "/geheim.txt").c_str(), (root + "/Geheim.txt").c_str()) != 0 &&
            errno != EEXIST)
            std::abort();
        realRoot = resolved(root);
    }
    // Removed when the fuzzing process ends normally.
    ~Disc() { std::filesystem::remove_all(top); }
    std::string top;
    std::string root;
    std::string realRoot;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Disc disc;
    FuzzedDataProvider input(data, size);
    const std::string folder = input.ConsumeRandomLengthString(200);
    const std::string name = input.ConsumeRemainingBytesAsString();

    const DiscLocation found = locateOnDisc(disc.root, folder, name);
    if (found.status == DiscLocation::Status::FolderMissing) {
        testing::check(found.item.empty());
        return 0;
    }
    // The folder: a real folder spelled below the root without NUL, and resolved below it too.
    testing::check(found.folder.find('\0') == std::string::npos);
    testing::check(liesBelow(found.folder, disc.root));
    testing::check(isFolder(found.folder));
    testing::check(liesBelow(resolved(found.folder), disc.realRoot));
    for (std::size_t pos = disc.root.size(); pos < found.folder.size();) {
        const std::size_t next = found.folder.find('/', pos + 1);
        const std::string component = found.folder.substr(
            pos + 1, (next == std::string::npos ? found.folder.size() : next) - pos - 1);
        testing::check(plainName(component));
        pos = next == std::string::npos ? found.folder.size() : next;
    }
    if (found.status == DiscLocation::Status::ItemMissing) {
        testing::check(found.item.empty());
        return 0;
    }
    // The item: an entry of that folder by a plain name, not a folder.
    testing::check(found.item.compare(0, found.folder.size() + 1, found.folder + "/") == 0);
    const std::string itemName = found.item.substr(found.folder.size() + 1);
    testing::check(plainName(itemName));
    struct stat st {};
    testing::check(::lstat(found.item.c_str(), &st) == 0 && !S_ISDIR(st.st_mode));
    return 0;
}
