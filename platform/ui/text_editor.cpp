#include "platform/ui/text_editor.h"

#include <QDesktopServices>
#include <QUrl>

namespace korvanex {

void DesktopTextEditor::openInEditor(const QString& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace korvanex
