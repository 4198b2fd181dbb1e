#include "platform/fs/disc_path.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/text/ascii_case.h"
#include "platform/text/display_text.h"

namespace korvanex {

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

enum class Kind { Folder, NotFolder };

bool hasKind(const std::string& path, Kind kind) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) == (kind == Kind::Folder);
}

// True for a name that can stand for one entry of a folder: not empty, not "." or "..", and
// without "/", NUL or any other control byte. A NUL would end the name for every system call
// (a component "..<NUL>" is ".." to them), and no catalogued disc name holds control bytes.
bool isPlainName(const std::string& name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '/')
            return false;
    }
    return true;
}

// True when `path`, resolved, is `root` resolved or lies below it.
bool liesBelow(const std::string& path, const std::string& root) {
    std::unique_ptr<char, decltype(&std::free)> resolvedRoot(::realpath(root.c_str(), nullptr),
                                                             &std::free);
    std::unique_ptr<char, decltype(&std::free)> resolvedPath(::realpath(path.c_str(), nullptr),
                                                             &std::free);
    if (!resolvedRoot || !resolvedPath)
        return false;
    const std::string top = resolvedRoot.get();
    const std::string below = resolvedPath.get();
    if (below == top)
        return true;
    const std::string prefix = top == "/" ? top : top + "/";
    return below.compare(0, prefix.size(), prefix) == 0;
}

// The entry of `folder` that `name` stands for, or empty.
std::string resolveName(const std::string& folder, const std::string& name, Kind kind) {
    if (!isPlainName(name))
        return {};
    if (hasKind(folder + "/" + name, kind))
        return name;
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
    if (!dir)
        return {};
    const std::string decoded = isValidUtf8(name) ? std::string() : displayUtf8(name);
    std::string best;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string candidate = entry->d_name;
        const bool same = equalsIgnoringAsciiCase(candidate, name) ||
                          (!decoded.empty() && equalsIgnoringAsciiCase(candidate, decoded));
        if (same && (best.empty() || candidate < best) && hasKind(folder + "/" + candidate, kind))
            best = candidate;
    }
    return best;
}

}  // namespace

DiscLocation locateOnDisc(const std::string& root, const std::string& folder,
                          const std::string& name) {
    DiscLocation location;
    // "X:\" and what follows it.
    if (root.empty() || folder.size() < 3 || folder[1] != ':' || folder[2] != '\\')
        return location;
    std::string folderText = folder.substr(3);
    std::string item = name;
    if (!folderText.empty() && folderText.back() != '\\') {
        // An archive path: the archive is the item.
        const std::size_t slash = folderText.rfind('\\');
        item = slash == std::string::npos ? folderText : folderText.substr(slash + 1);
        folderText = slash == std::string::npos ? std::string() : folderText.substr(0, slash + 1);
    }

    std::string path = root;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (!hasKind(path, Kind::Folder))
        return location;
    std::size_t pos = 0;
    while (pos < folderText.size()) {
        std::size_t end = folderText.find('\\', pos);
        if (end == std::string::npos)
            end = folderText.size();
        const std::string component = folderText.substr(pos, end - pos);
        pos = end + 1;
        if (component.empty())
            continue;
        const std::string found = resolveName(path, component, Kind::Folder);
        if (found.empty())
            return location;
        path += (path == "/" ? "" : "/") + found;
    }
    // Each step was a real folder by its plain name; the resolved path proves the result is
    // still on the disc, whatever the catalogue held.
    if (!liesBelow(path, root))
        return location;
    location.folder = path;
    location.status = DiscLocation::Status::ItemMissing;
    const std::string found = resolveName(path, item, Kind::NotFolder);
    if (!found.empty()) {
        location.status = DiscLocation::Status::Found;
        location.item = path + (path == "/" ? "" : "/") + found;
    }
    return location;
}

}  // namespace korvanex
