#pragma once

#include <string>

namespace korvanex {

// The desktop's file manager, reached without a shell or a command line.
class FileManager {
public:
    virtual ~FileManager() = default;
    // Shows the folder that holds `item` (a native path) with the item selected. Returns at
    // once; the file manager starts or comes up on its own.
    virtual void showItem(const std::string& item) = 0;
    // Opens `folder` (a native path).
    virtual void openFolder(const std::string& folder) = 0;
};

// The freedesktop file manager interface on the session bus (org.freedesktop.FileManager1,
// ShowItems); where no file manager answers there, the folder opens through the desktop's
// handler for folders (QDesktopServices), without the item selected.
class DesktopFileManager : public FileManager {
public:
    // waitForAnswer: showItem waits (up to 15 s) until the file manager has taken the call, for
    // a program that ends right after it; otherwise it returns at once.
    explicit DesktopFileManager(bool waitForAnswer = false) : m_waitForAnswer(waitForAnswer) {}

    void showItem(const std::string& item) override;
    void openFolder(const std::string& folder) override;

private:
    bool m_waitForAnswer;
};

// A file URI for a native path: "file://" and the path's bytes, percent-encoded except for the
// unreserved characters and "/", so any name (also one that is not UTF-8) arrives unchanged.
std::string fileUri(const std::string& nativePath);

// The file manager in use: the desktop's unless a test installed another (not owned; nullptr
// brings back the desktop's).
FileManager& fileManager();
void setFileManager(FileManager* replacement);

}  // namespace korvanex
