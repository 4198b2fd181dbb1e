/*
 * Shows a text file read-only in a dialog that owns itself. The constructor reads the whole file
 * once, so later changes on disk do not appear in an open window. showNotes first looks for a
 * visible window with the same path and creates a parentless one only when there is none.
 */
#include "platform/ui/notes_window.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/text_codec.h"

namespace korvanex {

NotesWindow::NotesWindow(const QString& path, QWidget* parent) : QDialog(parent), m_path(path) {
    setObjectName(QStringLiteral("NotesWindow"));
    // showNotes keeps no pointer to the window, so closing it has to free it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Hinweise"));

    QFile file(path);
    QByteArray bytes;
    // When opening fails, bytes stays empty and the window still appears, without text.
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("NotesText"));
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setPlainText(displayText(bytes.toStdString()));
    QFont fixed(QStringLiteral("DejaVu Sans Mono"));
    fixed.setStyleHint(QFont::Monospace);
    m_text->setFont(fixed);

    m_close = new QPushButton(QStringLiteral("&Schließen"), this);
    m_close->setObjectName(QStringLiteral("NotesClose"));
    // Enter closes the window through this button.
    m_close->setDefault(true);
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text, 1);
    layout->addLayout(buttons);
    resize(620, 460);
}

NotesWindow* NotesWindow::showNotes(const QString& path) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* open = qobject_cast<NotesWindow*>(widget);
        // Paths are compared as plain strings, so two spellings of one file get two windows. The
        // visibility test passes over a window that was closed but is not deleted yet.
        if (open != nullptr && open->m_path == path && open->isVisible()) {
            open->raise();
            open->activateWindow();
            return open;
        }
    }
    auto* window = new NotesWindow(path);
    window->show();
    return window;
}

}  // namespace korvanex
