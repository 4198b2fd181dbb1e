/*
 * Lets the user walk the folders of a drive in a list and change drives in a combo box. A pick in
 * the combo goes through chooseDrive to the linked list's setDirectory, and an activated row goes
 * there directly. The list takes over the new path and rebuilds its rows only after
 * setCurrentFolder has accepted it; otherwise it keeps its old state and the handler that started
 * the move shows an error box. The combo remembers its last good drive in m_drive to return to it.
 */
#include "setup/folder_controls.h"

#include <QApplication>
#include <QDir>
#include <QStyle>

#include <algorithm>

#include "platform/drives/drive_table.h"
#include "platform/fs/file_system.h"
#include "platform/text/ascii_case.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/text_codec.h"

namespace korvanex {

namespace {

// Holds each row's full path, since the row's text is only an indented name.
constexpr int kPathRole = Qt::UserRole;
constexpr int kIndent = 10;

// Characters from 0x80 up pass unchanged; without the test, the cast to char would cut them down
// to a different character.
QString upperAscii(const QString& value) {
    QString upper = value;
    for (QChar& c : upper)
        if (c.unicode() < 0x80)
            c = QChar(asciiUpper(static_cast<char>(c.unicode())));
    return upper;
}

// The drive box's text for a drive, as the drive lists of both programs show it.
QString entryText(const Drive& drive) {
    // A fixed drive D labelled "Backup" reads "D: [BACKUP]". A remote drive shows its network name
    // instead, or the label in brackets when it has none.
    const QString letter = QString(QChar(drive.letter)) + ':';
    const QString label = upperAscii(fileNameText(drive.label));
    switch (drive.type) {
        case DriveType::Removable:
            return letter;
        case DriveType::Remote:
            if (!drive.networkName.empty())
                return letter + ' ' + upperAscii(fileNameText(drive.networkName));
            return letter + " [" + label + ']';
        case DriveType::Fixed:
        case DriveType::CdRom:
        case DriveType::RamDisk:
            return letter + " [" + label + ']';
        default:
            // The empty text makes fillDriveEntries leave the drive out.
            return {};
    }
}

// After an error box: the box took the activation, and without a window manager nobody
// gives it back to the window the box came from.
void reactivate(QWidget* window) {
    if (window->isVisible())
        window->activateWindow();
}

}  // namespace

DirectoryListBox::DirectoryListBox(QWidget* parent) : QListWidget(parent) {
    connect(this, &QListWidget::itemActivated, this, &DirectoryListBox::activate);
}

// rebuild cuts this root's length off the front of m_directory, so the result has to be a prefix
// of it; "/" serves when no drive or root is found.
QString DirectoryListBox::driveRoot() const {
    const char letter = driveTable().letterOf(fileNameBytes(m_directory));
    const auto drive = driveTable().drive(letter);
    if (!drive || drive->root.empty())
        return QStringLiteral("/");
    return fileNameText(drive->root);
}

bool DirectoryListBox::setDirectory(const QString& path) {
    if (path.isEmpty())
        return false;
    // Relative paths start from the process's current folder, and "/a/b/../c" becomes "/a/c", so
    // the comparison with m_directory sees one spelling per path.
    const QString clean = QDir::cleanPath(QDir(QDir::currentPath()).absoluteFilePath(path));
    if (!setCurrentFolder(fileNameBytes(clean)))
        return false;
    const bool differs = clean != m_directory;
    m_directory = clean;
    // Runs even for an unchanged path, which rereads the subfolders; changed() follows only for a
    // new path, when the rows already match it.
    rebuild();
    if (differs)
        emit changed();
    return true;
}

void DirectoryListBox::rebuild() {
    clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);

    // The chain from the drive's root down to the current folder.
    const QString root = driveRoot();
    // With root "/media/usb" and current folder "/media/usb/a/b" the chain has three rows: the
    // root, "a" and "b". Subfolders follow with six spaces of indent.
    QStringList chain{root};
    QString rest = m_directory.mid(root.size());
    QString path = root;
    for (const QString& part : rest.split('/', Qt::SkipEmptyParts)) {
        // A root of "/" already ends in a slash; adding another would give "//a", which no longer
        // equals m_directory.
        path = path.endsWith('/') ? path + part : path + '/' + part;
        chain << path;
    }
    int depth = 0;
    for (const QString& folder : chain) {
        const QString name = depth == 0 ? folder : folder.section('/', -1);
        auto* item = new QListWidgetItem(open, QString(depth * 2, ' ') + name, this);
        item->setData(kPathRole, folder);
        ++depth;
    }
    QStringList subfolders =
        QDir(m_directory).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    std::sort(subfolders.begin(), subfolders.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        // Names differing only in case, such as "Abc" and "abc", can exist side by side; the exact
        // comparison gives them a fixed order.
        return c != 0 ? c < 0 : a < b;
    });
    for (const QString& name : subfolders) {
        const QString folder =
            m_directory.endsWith('/') ? m_directory + name : m_directory + '/' + name;
        auto* item = new QListWidgetItem(closed, QString(depth * 2, ' ') + name, this);
        item->setData(kPathRole, folder);
    }
    // The chain's last row is the current folder. Selecting it does not emit itemActivated, so
    // activate is not entered again.
    setCurrentRow(depth - 1);
}

void DirectoryListBox::activate(QListWidgetItem* item) {
    if (!item)
        return;
    // Copied out first: a successful setDirectory clears the list and deletes `item`.
    const QString folder = item->data(kPathRole).toString();
    if (folder != m_directory && !setDirectory(folder)) {
        dialogs().messageBox(
            window(), QStringLiteral("Fehler"),
            QStringLiteral("Das Verzeichnis %1 kann nicht geöffnet werden!").arg(folder),
            BoxIcon::Error, {BoxButton::Ok});
        reactivate(window());
    }
}

DriveComboBox::DriveComboBox(QWidget* parent) : QComboBox(parent) {
    m_drive = driveTable().letterOf(currentFolder());
    // The entries must exist before showDrive can look for the letter. QComboBox emits activated
    // only for the user's choices, so setting the index in code does not reach picked.
    fillDriveEntries();
    showDrive(m_drive);
    connect(this, &QComboBox::activated, this, &DriveComboBox::picked);
}

void DriveComboBox::setDirList(DirectoryListBox* list) {
    m_dirList = list;
}

void DriveComboBox::fillDriveEntries() {
    clear();
    const QIcon disk = style()->standardIcon(QStyle::SP_DriveHDIcon);
    const QIcon cd = style()->standardIcon(QStyle::SP_DriveCDIcon);
    const QIcon floppy = style()->standardIcon(QStyle::SP_DriveFDIcon);
    const QIcon net = style()->standardIcon(QStyle::SP_DriveNetIcon);
    for (const Drive& drive : driveTable().drives()) {
        const QString entry = entryText(drive);
        if (entry.isEmpty())
            continue;
        const QIcon& icon = drive.type == DriveType::CdRom       ? cd
                            : drive.type == DriveType::Removable ? floppy
                            : drive.type == DriveType::Remote    ? net
                                                                 : disk;
        addItem(icon, entry, QChar(drive.letter));
    }
}

// A letter without an entry changes neither the selection nor m_drive.
void DriveComboBox::showDrive(char letter) {
    letter = asciiUpper(letter);
    const int index = findData(QChar(letter));
    if (index >= 0) {
        m_drive = letter;
        setCurrentIndex(index);
    }
}

bool DriveComboBox::chooseDrive(char letter) {
    letter = asciiUpper(letter);
    const auto drive = driveTable().drive(letter);
    // Without a linked list a drive with a root is enough; with one, the list must also accept
    // that root.
    const bool moved = drive && !drive->root.empty() &&
                       (!m_dirList || m_dirList->setDirectory(fileNameText(drive->root)));
    if (moved)
        m_drive = letter;
    // After a failed move this puts the box back on the previous drive, because the user's pick
    // has already changed the shown entry.
    showDrive(m_drive);
    return moved;
}

void DriveComboBox::picked(int index) {
    const QString data = itemData(index).toString();
    if (data.isEmpty())
        return;
    const char letter = data.at(0).toLatin1();
    // Picking the current drive again keeps the list in its folder instead of jumping to the root.
    if (letter == m_drive)
        return;
    if (!chooseDrive(letter)) {
        dialogs().messageBox(
            window(), QStringLiteral("Fehler"),
            QStringLiteral("Das Laufwerk %1: ist nicht bereit!").arg(QChar(letter)), BoxIcon::Error,
            {BoxButton::Ok});
        reactivate(window());
    }
}

}  // namespace korvanex
