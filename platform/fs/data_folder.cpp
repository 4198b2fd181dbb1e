/*
 * Picks the folders and the notes file the program works with, from environment variables, the
 * password database and the state of the disk. userDataFolder only computes a path, while
 * dataFolder and cacheFolder also create the folder they return when it is missing. None of them
 * reports a failed creation, so a returned path may still not exist. Nothing is kept between calls
 * here, and a changed environment or permission can change the next answer.
 */
#include "platform/fs/data_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "platform/fs/case_path.h"
#include "platform/fs/program_folder.h"

namespace korvanex {

namespace {

// Avoids a doubled slash: "/" and "a" give "/a", not "//a". An empty folder also gives "/a", so
// the result is then absolute.
std::string joined(const std::string& folder, const std::string& name) {
    if (!folder.empty() && folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir)
        return entry->pw_dir;
    return "/";
}

bool isFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// mkdir -p: each missing component with mode 0700, as the base directory rules ask.
void createFolderChain(const std::string& folder) {
    // The search starts at 1 to skip a leading slash. "/a/b/c" makes "/a", then "/a/b", and once
    // no slash is left substr takes the whole text, "/a/b/c". EEXIST lets the walk pass over the
    // parents already there.
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return;
        if (slash == std::string::npos)
            return;
    }
}

}  // namespace

std::string userDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative value is invalid by the base directory rules and is ignored like an unset one.
    const std::string base =
        xdg != nullptr && xdg[0] == '/' ? std::string(xdg) : joined(homeFolder(), ".local/share");
    return joined(base, "Korvanex");
}

std::string cacheFolder() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    const std::string base =
        xdg != nullptr && xdg[0] == '/' ? std::string(xdg) : joined(homeFolder(), ".cache");
    const std::string folder = joined(base, "Korvanex");
    if (!isFolder(folder))
        createFolderChain(folder);
    return folder;
}

std::string dataFolder() {
    const std::string program = programFolder();
    // Making a file in a folder takes search permission as well as write permission, hence both
    // flags.
    if (::access(program.c_str(), W_OK | X_OK) == 0)
        return program;
    const std::string user = userDataFolder();
    if (!isFolder(user))
        createFolderChain(user);
    return user;
}

std::string notesFilePath() {
    const std::string program = programFolder();
    const std::string installed =
        std::filesystem::path(joined(program, KORVANEX_DATA_FROM_BIN)).lexically_normal();
    const std::string candidates[] = {
        joined(program, "hinweise.txt"),
        joined(installed, "hinweise.txt"),
        joined(KORVANEX_SYSTEM_DATA_FOLDER, "hinweise.txt"),
    };
    for (const std::string& candidate : candidates) {
        const std::string resolved = resolvePathCase(candidate);
        if (isRegularFile(resolved))
            return resolved;
    }
    return candidates[0];
}

}  // namespace korvanex
