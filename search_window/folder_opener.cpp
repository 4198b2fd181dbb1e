/*
 * Takes a hit from its catalogue columns to the file manager. The modal box first yields a drive,
 * then locateOnDisc resolves folder and name under that drive's root, and the status decides
 * whether the item is selected, the folder opened alone or a message shown.
 */
#include "search_window/folder_opener.h"

#include "platform/fs/disc_path.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/file_manager.h"
#include "platform/ui/text_codec.h"
#include "search_window/insert_disc_box.h"

namespace korvanex {

void openHitFolder(QWidget* parent, const DiscWanted& wanted, const std::string& folder,
                   const std::string& name) {
    // Declared outside the block so that the result outlives the box. The box and its message hook
    // are gone before the file manager is called.
    std::optional<Drive> drive;
    {
        DiscWanted withFile = wanted;
        withFile.folder = folder;
        withFile.name = name;
        InsertDiscBox box(parent, withFile);
        drive = box.waitForDisc();
    }
    // Empty when the user cancelled, which ends the request without a further message.
    if (!drive)
        return;
    const DiscLocation location = locateOnDisc(drive->root, folder, name);
    switch (location.status) {
        case DiscLocation::Status::Found:
            fileManager().showItem(location.item);
            break;
        case DiscLocation::Status::ItemMissing:
            fileManager().openFolder(location.folder);
            break;
        case DiscLocation::Status::FolderMissing: {
            // A member's folder column is its archive's path; the folder is what holds that.
            const std::string shown = folder.empty() || folder.back() == '\\'
                                          ? folder
                                          : folder.substr(0, folder.rfind('\\') + 1);
            // For `TOOLS\a.zip` the last backslash is at 5, so substr(0, 6) shows `TOOLS\`.
            dialogs().messageBox(parent, QStringLiteral("Information"),
                                 QStringLiteral("Der Ordner ") + displayText(shown) +
                                     QStringLiteral(" ist auf der CD »") +
                                     displayText(wanted.description) +
                                     QStringLiteral("« nicht vorhanden. Die CD wurde seit dem "
                                                    "Einlesen verändert."),
                                 BoxIcon::Information, {BoxButton::Ok});
            break;
        }
    }
}

}  // namespace korvanex
