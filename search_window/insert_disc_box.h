#pragma once

#include <QMessageBox>

#include <optional>
#include <set>
#include <string>

#include "platform/drives/disc_match.h"

namespace korvanex {

// The box "Bitte legen Sie die CD »<description>« ein." with "Abbrechen". While it is open it
// sits in the application's hook list and looks at the drive table at every media-change
// message: when a drive holds the wanted disc the box closes and names that drive; a disc that
// arrived and is another one is said so in the box, which waits on. The messages go on to the
// hooks after it (the box never reports one as handled).
class InsertDiscBox : public QMessageBox {
    Q_OBJECT
public:
    InsertDiscBox(QWidget* parent, DiscWanted wanted);
    ~InsertDiscBox() override;

    // Shows the box modally; the drive that holds the disc, nothing when the user cancelled.
    std::optional<Drive> waitForDisc();

    // Looks at the drive table now (what a media-change message does).
    void checkDrives();

private:
    QString askText() const;

    DiscWanted m_wanted;
    std::optional<Drive> m_found;
    // Media present when the box opened or already seen, by drive letter and mount.
    std::set<std::string> m_known;
};

}  // namespace korvanex
