#include "platform/ui/text_editor.h"

#include <QProcess>

#include "platform/ui/notes_window.h"

namespace korvanex {

DesktopTextEditor::DesktopTextEditor(QString opener) : m_opener(std::move(opener)) {}

void DesktopTextEditor::openInEditor(const QString& path) {
    // Without a parent, so that ending the program neither waits for the editor nor ends it;
    // the process object goes when the opener has ended.
    auto* opener = new QProcess;
    opener->setProgram(m_opener);
    opener->setArguments({path});
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(opener, &QProcess::errorOccurred, opener,
                     [opener, path](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart) {
                             NotesWindow::showNotes(path);
                             opener->deleteLater();
                         }
                     });
    QObject::connect(opener, &QProcess::finished, opener,
                     [opener, path](int exitCode, QProcess::ExitStatus status) {
                         // xdg-open reports a missing launcher or application by its exit code.
                         if (status != QProcess::NormalExit || exitCode != 0)
                             NotesWindow::showNotes(path);
                         opener->deleteLater();
                     });
    opener->start();
}

}  // namespace korvanex
