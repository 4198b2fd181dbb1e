#include "platform/fs/case_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

#include "platform/text/ascii_case.h"

namespace korvanex {

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// The first name in byte order in folder that equals component ignoring ASCII case; empty
// when there is none or the folder cannot be read.
std::string findIgnoringCase(const std::string& folder, const std::string& component) {
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.empty() ? "." : folder.c_str()));
    if (!dir)
        return {};
    std::string best;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (!equalsIgnoringAsciiCase(name, component))
            continue;
        if (best.empty() || name < best)
            best = name;
    }
    return best;
}

}  // namespace

std::string resolvePathCase(const std::string& path) {
    std::string resolved;
    std::size_t pos = 0;
    if (!path.empty() && path[0] == '/') {
        resolved.push_back('/');
        pos = 1;
    }
    bool searching = true;  // once a component matches nothing, the rest is kept as given
    while (pos <= path.size()) {
        std::size_t slash = path.find('/', pos);
        if (slash == std::string::npos)
            slash = path.size();
        const std::string component = path.substr(pos, slash - pos);
        if (!component.empty()) {
            std::string chosen = component;
            if (searching && component != "." && component != ".." &&
                !exists(resolved + component)) {
                std::string match = findIgnoringCase(resolved, component);
                if (match.empty()) {
                    searching = false;
                } else {
                    chosen = match;
                }
            }
            resolved += chosen;
        }
        if (slash < path.size())
            resolved += '/';
        pos = slash + 1;
    }
    return resolved;
}

}  // namespace korvanex
