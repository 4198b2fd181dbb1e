#pragma once

#include <QComboBox>
#include <QListWidget>
#include <QString>

namespace korvanex {

// The folder list: the folder tree of one drive from its root down to the current folder,
// followed by the current folder's subfolders. Its folder is the process's current directory;
// activating an entry (double click, Enter) moves there.
class DirectoryListBox : public QListWidget {
    Q_OBJECT
public:
    explicit DirectoryListBox(QWidget* parent = nullptr);

    // The current folder, a native absolute path without trailing "/" (except "/" itself).
    QString directory() const { return m_directory; }
    // Makes `path` the current folder and the current directory; emits changed when the folder
    // differs from before. False, and nothing changes, when the folder cannot be entered.
    bool setDirectory(const QString& path);
    // The root folder of the drive holding the current folder.
    QString driveRoot() const;

signals:
    void changed();

private:
    void rebuild();
    void activate(QListWidgetItem* item);

    QString m_directory;
};

// The drive box: the drive letters in upper case with their labels. Choosing a drive moves
// the linked folder list to that drive's root.
class DriveComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DriveComboBox(QWidget* parent = nullptr);

    void setDirList(DirectoryListBox* list);
    // The current drive letter (upper case).
    char drive() const { return m_drive; }
    // Fills the entries anew from the drive table.
    void fillDriveEntries();
    // Shows `letter` as current without moving the folder list.
    void showDrive(char letter);
    // Chooses a drive as the user does: moves the folder list there. False, with the previous
    // drive still current, when the drive holds no medium or its root cannot be entered.
    bool chooseDrive(char letter);

private:
    void picked(int index);

    DirectoryListBox* m_dirList = nullptr;
    char m_drive = 'C';
};

}  // namespace korvanex
