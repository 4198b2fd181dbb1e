/*
 * Answers questions about paths and carries out simple actions on them, mostly with one system
 * call each. Functions that act on existing entries first pass the path through resolvePathCase,
 * while exactPathExists and resolvedPath take the spelling as given. For a link that leads
 * nowhere, fileKind says Missing because stat follows it, yet pathExists says true because lstat
 * does not.
 */
#include "platform/fs/file_system.h"

#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/fs/case_path.h"

namespace korvanex {

FileKind fileKind(const std::string& path) {
    struct stat st {};
    if (::stat(resolvePathCase(path).c_str(), &st) != 0)
        return FileKind::Missing;
    if (S_ISREG(st.st_mode))
        return FileKind::File;
    if (S_ISDIR(st.st_mode))
        return FileKind::Folder;
    return FileKind::Other;
}

bool pathExists(const std::string& path) {
    struct stat st {};
    return ::lstat(resolvePathCase(path).c_str(), &st) == 0;
}

bool exactPathExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool removeFile(const std::string& path) {
    // unlink removes a link itself, never its target, and fails on a folder.
    return ::unlink(resolvePathCase(path).c_str()) == 0;
}

std::string currentFolder() {
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string("/");
}

bool setCurrentFolder(const std::string& path) {
    return ::chdir(resolvePathCase(path).c_str()) == 0;
}

std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return {};
}

std::string programFilesFolder() {
    return ::geteuid() == 0 ? std::string("/opt") : homeFolder();
}

std::string resolvedPath(const std::string& path) {
    std::string resolved;
    // With a null buffer realpath allocates the result, which has to be freed here after copying.
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        resolved = real;
        std::free(real);
    }
    return resolved;
}

bool isTerminal(int fd) {
    return ::isatty(fd) == 1;
}

std::string withDefaultExtension(std::string path, const std::string& extension) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: with ".csv", "/a.b/list" becomes
    // "/a.b/list.csv", while "list.txt" and ".list" stay unchanged.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        path += extension;
    return path;
}

}  // namespace korvanex
