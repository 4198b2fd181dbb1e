#pragma once

#include <string>
#include <vector>

#include "platform/install/dde_conversation.h"

namespace korvanex {

// Where the user's freedesktop menu lives.
struct MenuFolders {
    std::string menus;         // merged .menu files (…/menus/applications-merged)
    std::string directories;   // .directory files (…/desktop-directories)
    std::string applications;  // .desktop files (…/applications)

    // The user's folders after the XDG base directory rules: $XDG_CONFIG_HOME and
    // $XDG_DATA_HOME, else ~/.config and ~/.local/share.
    static MenuFolders forUser();
};

// The program-group service "progman" on the freedesktop menu. A group is a submenu: a merged
// .menu file that takes in every entry of the group's category, plus a .directory file with
// its name. An item is a .desktop file in the applications folder whose Exec starts the item's
// program. Understands CreateGroup, ReplaceItem, AddItem and ShowGroup; refuses every other
// command and any text that does not parse. Files are replaced atomically. An item removed by
// ReplaceItem comes back when the AddItem right after it is refused, so a refused item
// changes nothing in the menu.
class ProgmanMenuService : public DdeService {
public:
    explicit ProgmanMenuService(MenuFolders folders);

    // Accepts the empty topic and "progman"; refuses when a menu folder cannot be created or
    // written.
    bool connect(const std::string& topic) override;
    bool execute(const std::string& command, bool wait) override;
    void disconnect() override;

    // File names used for a group and its items (without folder).
    static std::string groupMenuFile(const std::string& group);
    static std::string groupDirectoryFile(const std::string& group);
    // The n-th file for an item of that name (n = 1 is the plain name, then "-2", "-3", ...).
    static std::string itemFile(const std::string& group, const std::string& item, int n = 1);

    // The Exec value (already in .desktop string form) that starts `program` with `arguments`;
    // empty when a text holds a control character, or the program's path a "%", and so cannot
    // be written as a working item.
    static std::string execValue(const std::string& program,
                                 const std::vector<std::string>& arguments);

private:
    bool createGroup(const std::vector<std::string>& args);
    bool replaceItem(const std::vector<std::string>& args);
    bool addItem(const std::vector<std::string>& args);
    bool writeItem(const std::vector<std::string>& args);

    MenuFolders m_folders;
    bool m_connected = false;
    std::string m_currentGroup;
    // The item file the last ReplaceItem removed and its contents, until the next command.
    std::string m_replacedPath;
    std::string m_replacedContents;
};

}  // namespace korvanex
