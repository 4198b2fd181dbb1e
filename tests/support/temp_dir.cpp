/*
 * Gives tests a scratch folder that lives as long as its object, plus small helpers for whole-file
 * access. An empty path marks a failed creation, and the destructor then touches nothing.
 */
#include "support/temp_dir.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace korvanex::testing {

TempDir::TempDir(const std::string& prefix, mode_t mode) {
    // mkdtemp replaces the six X characters in place, so the string must be modifiable.
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    const char* made = ::mkdtemp(pattern.data());
    m_path = made != nullptr ? made : "";
    if (!m_path.empty())
        ::chmod(m_path.c_str(), mode);
}

TempDir::~TempDir() {
    if (m_path.empty())
        return;
    namespace fs = std::filesystem;
    // The error_code overloads keep file system errors from throwing out of the destructor.
    std::error_code ignored;
    // Write-protected parts must become writable again to be removed. Links are passed over:
    // that would change what they point to, which may lie outside the folder.
    const auto makeWritable = [&](const fs::path& path) {
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
    };
    makeWritable(m_path);
    // The iterator enters a folder only on increment, after the body has made that folder
    // accessible.
    for (auto it = fs::recursive_directory_iterator(m_path, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        if (!it->is_symlink(ignored))
            makeWritable(it->path());
    }
    fs::remove_all(m_path, ignored);
}

std::string TempDir::write(const std::string& name, const std::string& content) const {
    const std::string file = *this / name;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream(file, std::ios::binary) << content;
    return file;
}

std::string TempDir::mkdir(const std::string& name) const {
    const std::string folder = *this / name;
    std::filesystem::create_directories(folder);
    return folder;
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

bool fileExists(const std::string& path) {
    std::error_code ignored;
    // symlink_status does not follow links, so a dangling link counts as existing too.
    return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

}  // namespace korvanex::testing
