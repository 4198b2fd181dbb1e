#pragma once

#include "catalogue/matcher.h"

#include <QObject>

#include <functional>
#include <string>

class QAction;
class QMenu;
class QMenuBar;

namespace korvanex {

// The search window's menu "Optionen": checkable switches for how a search compares names,
// whether it also finds folders, and whether a scan lists archives beyond ZIP. Each is stored
// in [Options] of the register when it is clicked and read when the menu is made; a refused
// write puts the item back and goes on as a failure (the error box). All start off.
class OptionsMenu : public QObject {
    Q_OBJECT
public:
    // Adds the menu to the end of `bar`. settingsPath names the register at each read and write.
    OptionsMenu(QMenuBar* bar, std::function<std::string()> settingsPath, QObject* parent);

    // How the next search compares names.
    MatchOptions matchOptions() const;
    // Folders are found by their own names too.
    bool folderNames() const;

    // Reads every switch from the register again; an unreadable register leaves them off.
    void readSettings();

    // The handlers of the items: store the item's new state, or put it back and throw.
    void IgnoreCase1Click();
    void WholeName1Click();
    void FolderNames1Click();
    void OtherArchives1Click();

    QMenu* Optionen1;
    QAction* IgnoreCase1;
    QAction* WholeName1;
    QAction* FolderNames1;
    QAction* OtherArchives1;

private:
    void store(QAction* item, const char* key);

    std::function<std::string()> m_settingsPath;
};

}  // namespace korvanex
