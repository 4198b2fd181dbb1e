#pragma once

#include <QString>

namespace korvanex {

// Opens a text file in the desktop's text editor without waiting for it.
class TextEditorLauncher {
public:
    virtual ~TextEditorLauncher() = default;
    // path: native path of an existing file.
    virtual void openInEditor(const QString& path) = 0;
};

// The desktop's default application for plain text, started through xdg-open with the path as
// its one argument (no shell involved). When xdg-open cannot be started or reports that it
// could not open the file (no launcher, no application for text), the file is shown in a
// NotesWindow instead, so the command never does nothing.
class DesktopTextEditor : public TextEditorLauncher {
public:
    // opener: the program that opens a file with the desktop's application for it.
    explicit DesktopTextEditor(QString opener = QStringLiteral("xdg-open"));
    void openInEditor(const QString& path) override;

private:
    QString m_opener;
};

}  // namespace korvanex
