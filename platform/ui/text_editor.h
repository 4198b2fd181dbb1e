#pragma once

#include <QString>

namespace korvanex {

// Opens a text file in the desktop's text editor without waiting for it.
class TextEditorLauncher {
public:
    virtual ~TextEditorLauncher() = default;
    // path: native path of an existing file. The result of the start is not looked at.
    virtual void openInEditor(const QString& path) = 0;
};

// The desktop's default application for plain text (QDesktopServices); no shell involved.
class DesktopTextEditor : public TextEditorLauncher {
public:
    void openInEditor(const QString& path) override;
};

}  // namespace korvanex
