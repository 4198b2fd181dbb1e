/*
 * Finds the executable's folder once and caches it for the process. The override is looked up on
 * each call ahead of that cache, so it also works after the real folder was computed.
 */
#include "platform/fs/program_folder.h"

#include <unistd.h>

#include <optional>
#include <vector>

namespace korvanex {

namespace {

std::optional<std::string>& folderOverride() {
    static std::optional<std::string> folder;
    return folder;
}

std::string executablePath() {
    std::vector<char> buffer(1024);
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return {};
        // readlink() cuts silently and adds no terminator. With 1024 bytes of room, a result of
        // 1023 is complete, while 1024 may be cut and is retried with 2048.
        if (static_cast<std::size_t>(n) < buffer.size())
            return std::string(buffer.data(), n);
        buffer.resize(buffer.size() * 2);  // may have been cut: try again with more room
    }
}

}  // namespace

std::string programFolder() {
    if (folderOverride())
        return *folderOverride();
    static const std::string folder = [] {
        const std::string exe = executablePath();
        const auto slash = exe.rfind('/');
        if (slash == std::string::npos)
            return std::string(".");
        if (slash == 0)
            return std::string("/");
        return exe.substr(0, slash);
    }();
    return folder;
}

void setProgramFolderForTesting(const std::string& folder) {
    folderOverride() = folder;
}

}  // namespace korvanex
