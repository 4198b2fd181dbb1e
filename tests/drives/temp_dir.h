#pragma once

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace korvanex::testing {

// A fresh folder under /tmp, removed with everything in it by the destructor.
class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/korvanex-test-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        m_path = made != nullptr ? made : "";
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }

    const std::string& path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

    // Writes `content` to the file `name` below the folder, creating its folders.
    std::string write(const std::string& name, const std::string& content) const {
        const std::string file = *this / name;
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }
    std::string mkdir(const std::string& name) const {
        const std::string folder = *this / name;
        std::filesystem::create_directories(folder);
        return folder;
    }

private:
    std::string m_path;
};

}  // namespace korvanex::testing
