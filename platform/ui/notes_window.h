#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace korvanex {

// A plain read-only window showing a text file, for when no editor could be started: the
// file's bytes by the display rule (UTF-8, else Windows-1252), and a close button. Deletes
// itself when closed.
class NotesWindow : public QDialog {
    Q_OBJECT
public:
    // path: native path of the file; a file that cannot be read shows an empty text.
    explicit NotesWindow(const QString& path, QWidget* parent = nullptr);

    QPlainTextEdit* text() const { return m_text; }
    QPushButton* closeButton() const { return m_close; }

    // Shows the notes of `path` in a window of this kind, reusing the one already open for it.
    static NotesWindow* showNotes(const QString& path);

private:
    QString m_path;
    QPlainTextEdit* m_text = nullptr;
    QPushButton* m_close = nullptr;
};

}  // namespace korvanex
