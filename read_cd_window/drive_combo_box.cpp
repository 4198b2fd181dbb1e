/*
 * Lists the drives in a combo box and keeps the list in step with device changes. FillDriveEntries
 * rebuilds the entries from the drive table and leaves none selected; SelectDriveLetter then
 * selects one and emits Change. A device message, or a difference found by catchUp, runs both in
 * that order through DeviceChangeHook. m_currentDrive carries the chosen letter across a refill,
 * and m_filledFrom holds the drives the list was built from.
 */
#include "read_cd_window/drive_combo_box.h"

#include <QAbstractItemView>
#include <QCursor>
#include <QIcon>

#include <string>

#include "platform/drives/drive_table.h"
#include "platform/fs/file_system.h"
#include "platform/text/ascii_case.h"
#include "platform/ui/application.h"
#include "platform/ui/text_codec.h"

namespace korvanex {

namespace {

// A null result means that drives of this type get no entry.
const char* pictureOf(DriveType type) {
    switch (type) {
        case DriveType::Removable:
            return ":/read_cd_window/drive_floppy.png";
        case DriveType::Fixed:
            return ":/read_cd_window/drive_fixed.png";
        case DriveType::Remote:
            return ":/read_cd_window/drive_network.png";
        case DriveType::CdRom:
            return ":/read_cd_window/drive_cdrom.png";
        case DriveType::RamDisk:
            return ":/read_cd_window/drive_ramdisk.png";
        default:
            return nullptr;
    }
}

bool sameLetter(char a, char b) {
    return asciiUpper(a) == asciiUpper(b);
}

}  // namespace

TChangeAwareDriveComboBox::TChangeAwareDriveComboBox(QWidget* parent, TTextCase textCase)
    : QComboBox(parent), m_textCase(textCase) {
    setEditable(false);
    m_currentDrive = inTextCase(driveTable().letterOf(currentFolder()));
    // A pick by the user: the entry is already shown as selected when this runs.
    connect(this, &QComboBox::activated, this, [this](int index) {
        // m_currentDrive still holds the previous letter here, so SelectDriveLetter can tell a new
        // pick from a repeated one.
        const QString entry = itemText(index);
        if (!entry.isEmpty()) {
            SelectDriveLetter(entry.at(0).toLatin1());
        }
    });
    FillDriveEntries();
    SelectDriveLetter(m_currentDrive);
}

TChangeAwareDriveComboBox::~TChangeAwareDriveComboBox() {
    if (Application* app = Application::instance()) {
        // The hook's callback captures this object, so no registration may outlive it; several can
        // exist, hence the loop.
        while (app->hookCount(this) > 0) {
            app->unhookMainWindow(this);
        }
    }
}

char TChangeAwareDriveComboBox::inTextCase(char letter) const {
    const std::string one(1, letter);
    return (m_textCase == TTextCase::tcUpperCase ? toUpperAscii(one) : toLowerAscii(one))[0];
}

void TChangeAwareDriveComboBox::setTextCase(TTextCase textCase) {
    m_textCase = textCase;
    m_currentDrive = inTextCase(m_currentDrive);
    FillDriveEntries();
}

void TChangeAwareDriveComboBox::FillDriveEntries() {
    const bool upper = m_textCase == TTextCase::tcUpperCase;
    auto cased = [upper](const std::string& text) {
        return upper ? toUpperAscii(text) : toLowerAscii(text);
    };
    // An open popup is closed before the entries it shows are removed.
    if (view() != nullptr && view()->isVisible()) {
        hidePopup();
    }
    clear();
    // The whole table is kept, including drives that get no entry below, so catchUp compares like
    // with like.
    m_filledFrom = driveTable().drives();
    for (const Drive& drive : m_filledFrom) {
        const char* picture = pictureOf(drive.type);
        if (picture == nullptr) {
            continue;
        }
        // In lower case, a fixed drive C labelled DATA reads "c: [data]", a removable one "a:",
        // and a remote one with a network name "n:" followed by that name.
        std::string entry = cased(std::string(1, drive.letter)) + ":";
        if (drive.type == DriveType::Remote && !drive.networkName.empty()) {
            entry += " " + cased(drive.networkName);
        } else if (drive.type != DriveType::Removable) {
            entry += " [" + cased(drive.label) + "]";
        }
        addItem(QIcon(QString::fromLatin1(picture)), displayText(entry));
    }
    // The first entry added becomes selected by itself; the list starts without a selection.
    setCurrentIndex(-1);
}

// Answers from the table as it was at the last fill, not from the drives present now.
std::optional<Drive> TChangeAwareDriveComboBox::listedDrive(char letter) const {
    for (const Drive& drive : m_filledFrom) {
        if (sameLetter(drive.letter, letter)) {
            return drive;
        }
    }
    return std::nullopt;
}

bool TChangeAwareDriveComboBox::catchUp() {
    const std::vector<Drive> now = driveTable().drives();
    // The sizes are compared first, so the loop can index both lists. Drives are compared by
    // position, so a changed order also counts as a difference.
    bool same = now.size() == m_filledFrom.size();
    for (std::size_t i = 0; same && i < now.size(); ++i) {
        same = isSameMedium(now[i], m_filledFrom[i]);
    }
    if (same) {
        return false;
    }
    // Passes itself an arrival message to get the same refill as a real one, even when a drive has
    // gone.
    DeviceChangeHook(kDeviceChangeMessage, kDeviceArrival);
    return true;
}

void TChangeAwareDriveComboBox::SelectDriveLetter(char letter) {
    // Both conditions are needed: after a refill nothing is selected, so the same letter must be
    // selected again and Change emitted.
    if (currentIndex() >= 0 && sameLetter(letter, m_currentDrive)) {
        return;
    }
    // The letter is remembered and Change is emitted even when no entry matches; the selection
    // then stays as it was.
    m_currentDrive = inTextCase(letter);
    for (int i = 0; i < count(); ++i) {
        const QString entry = itemText(i);
        if (entry.size() >= 2 && entry.at(1) == QLatin1Char(':') &&
            sameLetter(entry.at(0).toLatin1(), letter)) {
            setCurrentIndex(i);
            break;
        }
    }
    emit Change();
}

void TChangeAwareDriveComboBox::selectIndex(int index) {
    // Moves only the selection: m_currentDrive stays and Change is not emitted, since activated
    // fires for user picks alone.
    setCurrentIndex(index);
}

void TChangeAwareDriveComboBox::chooseIndex(int index) {
    setCurrentIndex(index);
    const QString entry = text();
    if (!entry.isEmpty()) {
        // Unlike selectIndex this also remembers the letter, but it still emits no Change.
        m_currentDrive = inTextCase(entry.at(0).toLatin1());
    }
}

void TChangeAwareDriveComboBox::deleteEntry(int index) {
    // Must be read before the removal, after which Qt may have moved the selection to a
    // neighbouring entry.
    const bool selected = index == currentIndex();
    removeItem(index);
    if (selected) {
        setCurrentIndex(-1);
    }
}

QString TChangeAwareDriveComboBox::text() const {
    return currentIndex() >= 0 ? itemText(currentIndex()) : QString();
}

void TChangeAwareDriveComboBox::HookDeviceChange() {
    if (Application* app = Application::instance()) {
        app->hookMainWindow(this, [this](unsigned message, std::uintptr_t wParam) {
            return DeviceChangeHook(message, wParam);
        });
    }
}

void TChangeAwareDriveComboBox::UnhookDeviceChange() {
    if (Application* app = Application::instance()) {
        app->unhookMainWindow(this);
    }
}

int TChangeAwareDriveComboBox::hookEntries() const {
    const Application* app = Application::instance();
    return app != nullptr ? app->hookCount(this) : 0;
}

bool TChangeAwareDriveComboBox::DeviceChangeHook(unsigned message, std::uintptr_t wParam) {
    if (message != kDeviceChangeMessage || (wParam != kDeviceArrival && wParam != kDeviceRemoval)) {
        return false;
    }
    // Taken before the refill, so the same drive can be selected again afterwards.
    const char remembered = m_currentDrive;
    // Records whether the box has a cursor of its own. If not, the cursor is unset at the end, so
    // that the box inherits its parent's again.
    const bool ownCursor = testAttribute(Qt::WA_SetCursor);
    const QCursor previousCursor = cursor();
    const bool enabled = isEnabled();

    setCursor(Qt::WaitCursor);
    FillDriveEntries();
    // Emits Change while the wait cursor is still set, so slow work in directly connected handlers
    // is covered too.
    SelectDriveLetter(remembered);

    if (ownCursor) {
        setCursor(previousCursor);
    } else {
        unsetCursor();
    }
    setEnabled(enabled);
    // The result is false after a refill as well, the same as for a message that does not concern
    // the box.
    return false;
}

}  // namespace korvanex
