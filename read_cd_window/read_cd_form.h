#pragma once

#include <QDialog>
#include <QPixmap>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "catalogue/scan_state.h"
#include "platform/drives/drive_table.h"
#include "read_cd_window/disc_row.h"
#include "register/archive_register.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QStatusBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace korvanex {

class BitBtn;
class TChangeAwareDriveComboBox;

// The read-CD window: pick a CD-ROM drive, check the description, scan the disc into a folder
// tree and a line list, then save the lines as a catalogue in the data folder and enter it
// in the archive register. Created once, hidden; shown modally by the search window; closing
// hides it again. Read mode and save mode are told apart by the read button's caption.
class TArchiveCD : public QDialog {
    Q_OBJECT
public:
    explicit TArchiveCD(QWidget* parent = nullptr);
    ~TArchiveCD() override;

    // What the window needs of the search window: setting its reload flag after a save, and
    // its hint handler, which gets the application's hint back on every close.
    void setReloadFlagSetter(std::function<void()> setReloadFlag);
    void setMainHintHandler(std::function<void()> displayHint);

    // The looks of the read button.
    enum class ReadButtonLook { Own, Ok, Retry };
    ReadButtonLook readButtonLook() const { return m_look; }
    // Save mode: exactly while the read button's caption is "&Dateiliste speichern".
    bool saveMode() const;
    // The window's own hint, shown where the pointer rests on a part without one.
    QString windowHint() const;
    // The text of the status line.
    QString statusText() const;
    // The scan state the scanner works on.
    ScanState& scanState() { return m_state; }
    // Reading discs in a row: what was read since the window opened, what it waits for.
    const DiscRow& discRow() const { return m_row; }
    // The entry whose catalogue the next save replaces (a disc read again), if any.
    const std::optional<RegisterEntry>& replacedEntry() const { return m_replaceEntry; }
    // The next opening reads the disc in `drive` again into `entry`: its catalogue is replaced
    // in place under the same number and description, which stays fixed in the window.
    void prepareReread(const RegisterEntry& entry, const Drive& drive);
    QCheckBox* checksumBox() const { return m_checksumBox; }

    // Handlers, as the window's events run them.
    void FormCreate();
    void CDOnly();
    void DisplayHint2();
    void DriveComboBox1Change();
    void BitBtn1Click();
    void BitBtn2Click();
    void FormClose();
    void TreeView1Expanding(QTreeWidgetItem* node);
    void TreeView1Collapsing(QTreeWidgetItem* node);
    void FormResize();

    // Controls.
    QFrame* Panel4 = nullptr;
    BitBtn* BitBtn1 = nullptr;
    BitBtn* BitBtn2 = nullptr;
    TChangeAwareDriveComboBox* DriveComboBox1 = nullptr;
    QFrame* Panel1 = nullptr;
    QTreeWidget* TreeView1 = nullptr;
    QFrame* Panel5 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Image1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QFrame* Panel3 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    // "Nächste CD nach dem Speichern" and "Automatisch einlesen", stored in the register.
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    // "Prüfsummen berechnen": the scan reads every file once for its SHA-256; kept in the
    // register ([Options] Checksums).
    QCheckBox* m_checksumBox = nullptr;

public slots:
    // Closes the window through the close handler; during a scan the close waits until the
    // scan has returned.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class ScanHostAdapter;
    friend class ScanHostAdapter;

    void buildControls();
    void setReadButtonLook(ReadButtonLook look);
    void setStatusText(const QString& text);
    void clearTree();
    void saveCatalogue();
    void saveInPlace();
    void showDetailsError(const Failure& failure);
    void finishSave();
    void scanDisc();
    // Writes the details of the scan beside the catalogue just written there.
    // The read of a disc that is in the register already: asks (or, in an automatic read,
    // passes it over); false when the disc is not to be read.
    bool readKnownDisc(const Drive& drive, const VolumeIdentity& volume);
    // Ejects `drive` and waits for the next disc; `note` goes before the row's count.
    void waitForNextDisc(const Drive& drive, bool saved, const QString& note);
    // When the row's next disc has arrived: selects it, proposes its label and, with
    // "Automatisch einlesen", reads it.
    void lookForNextDisc();
    void readByItself();
    void backToReadMode();
    QString proposedDescription(const std::string& label) const;
    QString rowText() const;
    void storeSwitch(QCheckBox* box, const char* key, bool on);
    std::optional<Drive> selectedDrive() const;

    ScanState m_state;
    // The drive whose entry the list shows, as the list was filled when it was last chosen or
    // rebuilt; its own medium changing proposes a new description, other drives' do not.
    std::optional<Drive> m_chosenDrive;
    bool m_choiceMade = false;
    // The identity of the disc the last scan read, registered with its catalogue, and its drive.
    VolumeIdentity m_scannedVolume;
    std::optional<Drive> m_scannedDrive;
    DiscRow m_row;
    std::optional<RegisterEntry> m_replaceEntry;
    // Set by prepareReread until the window closes: one disc read again, then the window closes.
    std::optional<std::pair<RegisterEntry, Drive>> m_reread;
    bool m_rereadOnly = false;
    bool m_readByItself = false;  // the running scan started without a click
    // Its identifiers, written with the catalogue's details.
    DiscRecord m_scannedDisc;
    std::unique_ptr<ScanHostAdapter> m_host;
    ReadButtonLook m_look = ReadButtonLook::Own;
    bool m_closePending = false;
    bool m_centred = false;
    std::function<void()> m_setReloadFlag;
    std::function<void()> m_mainHint;
    QLabel* m_statusLabel = nullptr;
    // ImageList1 (the drive, 32 x 28) and ImageList2 (closed and open folder, 16 x 15).
    std::vector<QPixmap> m_imageList1;
    std::vector<QPixmap> m_imageList2;
};

}  // namespace korvanex
