#pragma once

#include <QComboBox>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/drives/drive_table.h"

namespace korvanex {

// Letter case of the drive list's entries.
enum class TTextCase { tcLowerCase, tcUpperCase };

// The drive list of the read-CD window: one entry per drive of the drive table, with the
// picture of its type, "D: [LABEL]" and the like. While hooked into the application it
// rebuilds itself on every device-change message (a medium or device arrived or went).
class TChangeAwareDriveComboBox : public QComboBox {
    Q_OBJECT
public:
    // Fills the entries from the drive table and selects the drive of the current folder.
    explicit TChangeAwareDriveComboBox(QWidget* parent = nullptr,
                                       TTextCase textCase = TTextCase::tcLowerCase);
    // Removes the hook entries that are left, so no message reaches a destroyed list.
    ~TChangeAwareDriveComboBox() override;

    TTextCase TextCase() const { return m_textCase; }
    // Changes the letter case and fills the entries anew (nothing selected, no notification).
    void setTextCase(TTextCase textCase);

    // The drive the list considers current, in the letter case of TextCase.
    char CurrentDrive() const { return m_currentDrive; }

    // Empties the entries and fills them from the drive table in letter order: removable
    // "A:", fixed, CD-ROM and RAM disk "C: [LABEL]", network "N: name" (or "[LABEL]" without
    // one); no entry for drives of unknown type or without root folder. Afterwards nothing
    // is selected. Sends no change notification. An open drop-down is closed first, so no
    // stale list stays on the screen.
    void FillDriveEntries();

    // The drive as the table held it when the entries were last filled, for the entry of
    // `letter` (either case); nothing when the fill found no such drive.
    std::optional<Drive> listedDrive(char letter) const;
    // When the drive table differs from the one the entries were filled from (it changed
    // while the list was not hooked), rebuilds the list as a device-change message would.
    // True when it did.
    bool catchUp();

    // Nothing at all when an entry is selected and `letter` is CurrentDrive (case ignored).
    // Otherwise CurrentDrive becomes `letter`, the first entry "letter:" is selected (the
    // selection stays when there is none) and Change is sent.
    void SelectDriveLetter(char letter);

    // Selects entry `index` (-1: none) without notification; CurrentDrive stays.
    void selectIndex(int index);
    // Selects entry `index` without notification and makes its letter CurrentDrive, so that
    // a rebuild selects that drive again and picking it once more changes nothing.
    void chooseIndex(int index);
    // Removes entry `index`; when it was selected, nothing is selected afterwards.
    void deleteEntry(int index);
    // The selected entry's text; empty when none is selected.
    QString text() const;

    // Adds one hook entry to the application's hook list; every call adds one.
    void HookDeviceChange();
    // Removes one hook entry of this list, the first found; nothing without one.
    void UnhookDeviceChange();
    // The number of hook entries this list has in the application's hook list.
    int hookEntries() const;

    // For a device-change message (0x219) of an arrival (0x8000) or removal (0x8004): fills
    // the entries anew and selects the remembered CurrentDrive again (which always notifies),
    // with the hourglass cursor meanwhile; the cursor and enabled state are given back after.
    // Always reports "not handled" (false), so the message goes on.
    bool DeviceChangeHook(unsigned message, std::uintptr_t wParam);

signals:
    // The change notification: after each rebuild, and when the user picks an entry whose
    // letter differs from CurrentDrive.
    void Change();

private:
    char inTextCase(char letter) const;

    TTextCase m_textCase;
    char m_currentDrive = 'c';
    std::vector<Drive> m_filledFrom;  // the drive table of the last fill
};

}  // namespace korvanex
