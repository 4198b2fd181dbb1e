/*
 * Waits for one particular disc. The drive table is checked before the box is shown and again at
 * each arrival or removal message. The constructor notes the media already present, so that only
 * later ones are reported as wrong. A match is kept in m_found, which closes a visible box and is
 * what waitForDisc returns.
 */
#include "search_window/insert_disc_box.h"

#include <QPushButton>

#include "platform/ui/application.h"
#include "platform/ui/text_codec.h"

namespace korvanex {

namespace {

// A medium in a drive, told apart from another one put into the same drive.
std::string mediumKey(const Drive& drive) {
    // A difference in one field is enough for a new key, so a second disc under the same letter
    // and root still counts as new.
    return std::string(1, drive.letter) + '\n' + drive.root + '\n' + std::to_string(drive.mountId) +
           '\n' + drive.uuid + '\n' + drive.label;
}

QString quoted(const std::string& bytes) {
    return QStringLiteral("»") + displayText(bytes) + QStringLiteral("«");
}

}  // namespace

InsertDiscBox::InsertDiscBox(QWidget* parent, DiscWanted wanted)
    : QMessageBox(QMessageBox::Information, QStringLiteral("Information"), QString(),
                  QMessageBox::NoButton, parent),
      m_wanted(std::move(wanted)) {
    setObjectName(QStringLiteral("InsertDiscBox"));
    setText(askText());
    QPushButton* cancel = addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
    setEscapeButton(cancel);
    setDefaultButton(cancel);
    for (const Drive& drive : driveTable().drives()) {
        if (!drive.root.empty())
            m_known.insert(mediumKey(drive));
    }
    if (Application* app = Application::instance()) {
        app->hookMainWindow(this, [this](unsigned message, std::uintptr_t wParam) {
            if (message == kDeviceChangeMessage &&
                (wParam == kDeviceArrival || wParam == kDeviceRemoval))
                checkDrives();
            return false;
        });
    }
}

InsertDiscBox::~InsertDiscBox() {
    // The hook's lambda holds `this`, so it must not outlast the box.
    if (Application* app = Application::instance())
        app->unhookMainWindow(this);
}

QString InsertDiscBox::askText() const {
    return QStringLiteral("Bitte legen Sie die CD ") + quoted(m_wanted.description) +
           QStringLiteral(" ein.");
}

std::optional<Drive> InsertDiscBox::waitForDisc() {
    // checkDrives returns early while a result is set, so an old one has to go first.
    m_found.reset();
    checkDrives();
    // A disc that is already in a drive answers without the box appearing.
    if (!m_found)
        exec();
    return m_found;
}

void InsertDiscBox::checkDrives() {
    if (m_found)
        return;
    const std::vector<Drive> drives = driveTable().drives();
    m_found = findDisc(drives, m_wanted);
    if (m_found) {
        // During the check before exec() there is no open box to close.
        if (isVisible())
            done(QDialog::Accepted);
        return;
    }
    for (const Drive& drive : drives) {
        // insert().second is false for a medium seen before, so it is reported once and not again
        // at later messages.
        if (drive.root.empty() || !m_known.insert(mediumKey(drive)).second)
            continue;
        // A disc that just arrived, and not the one asked for.
        setText(QStringLiteral("Die eingelegte CD ") + quoted(drive.label) +
                QStringLiteral(" ist nicht die gesuchte.\n") + askText());
    }
}

}  // namespace korvanex
