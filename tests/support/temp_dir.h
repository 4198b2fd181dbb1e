#pragma once

#include <sys/types.h>

#include <string>

namespace korvanex::testing {

// A fresh folder under /tmp, removed with everything in it by the destructor, write-protected
// parts included.
class TempDir {
public:
    // prefix: the start of the folder's name, so that a folder left behind names its tests.
    // mode: the folder's permissions; 0777 lets a child that runs as "nobody" write in it.
    explicit TempDir(const std::string& prefix = "korvanex-test", mode_t mode = 0700);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Empty when no folder could be made.
    const std::string& path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

    // Writes `content` to the file `name` below the folder, creating its folders; returns the
    // file's path.
    std::string write(const std::string& name, const std::string& content = "x") const;
    // Makes the folder `name` below the folder with every missing parent; returns its path.
    std::string mkdir(const std::string& name) const;

private:
    std::string m_path;
};

// Replaces the file at `path` with `bytes`, creating it when missing.
void writeFile(const std::string& path, const std::string& bytes);
// The whole contents of the file at `path`; empty when it cannot be read.
std::string readFile(const std::string& path);
// True when something (a link included) is at `path`.
bool fileExists(const std::string& path);

}  // namespace korvanex::testing
