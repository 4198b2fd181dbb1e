/*
 * Builds a menu of checkable switches and keeps it in step with the register. A click flips the
 * item first; its handler then calls store(), which writes the new state or flips the item back
 * and rethrows. matchOptions() and folderNames() read the items, not the register, so a search
 * follows what the menu shows. The settings path is asked for anew at each access.
 */
#include "search_window/options_menu.h"

#include "platform/ui/application.h"
#include "platform/ui/handler_connection.h"
#include "register/archive_register.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <exception>

namespace korvanex {

OptionsMenu::OptionsMenu(QMenuBar* bar, std::function<std::string()> settingsPath, QObject* parent)
    : QObject(parent), m_settingsPath(std::move(settingsPath)) {
    Optionen1 = bar->addMenu(QStringLiteral("&Optionen"));
    Optionen1->setObjectName(QStringLiteral("Optionen1"));
    auto item = [this](const char* name, const QString& text, void (OptionsMenu::*handler)()) {
        QAction* a = Optionen1->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        // Qt flips a checkable item before it emits triggered, so the handlers already see the new
        // state.
        a->setCheckable(true);
        connectHandler(a, &QAction::triggered, this, handler);
        return a;
    };
    IgnoreCase1 = item("IgnoreCase1", QStringLiteral("Groß-/Kleinschreibung ignorieren"),
                       &OptionsMenu::IgnoreCase1Click);
    WholeName1 = item("WholeName1", QStringLiteral("Platzhalter für den ganzen Namen"),
                      &OptionsMenu::WholeName1Click);
    FolderNames1 = item("FolderNames1", QStringLiteral("Auch Ordnernamen finden"),
                        &OptionsMenu::FolderNames1Click);
    Optionen1->addSeparator();
    OtherArchives1 = item("OtherArchives1",
                          QStringLiteral("Weitere Archive auslesen (7z, RAR, CAB, LZH, TAR, .zip)"),
                          &OptionsMenu::OtherArchives1Click);
    // The read-CD window reads this switch from the register: the menu shows what is stored.
    connect(Optionen1, &QMenu::aboutToShow, this, [this] {
        try {
            // setChecked does not emit triggered, so this refresh does not run the click handler
            // and writes nothing back.
            OtherArchives1->setChecked(
                ArchiveRegister(m_settingsPath()).readOptionEnabled(kOtherArchivesOption));
        } catch (const std::exception&) {
            // Unreadable: the item keeps what it showed.
        }
    });
    // Must come after the items are made, because it sets their check marks.
    readSettings();
}

MatchOptions OptionsMenu::matchOptions() const {
    return MatchOptions{.ignoreCase = IgnoreCase1->isChecked(),
                        .wholeName = WholeName1->isChecked()};
}

bool OptionsMenu::folderNames() const {
    return FolderNames1->isChecked();
}

void OptionsMenu::readSettings() {
    // The locals start as false and are applied after the try block, so the items are set even
    // when the register cannot be opened.
    bool ignoreCase = false;
    bool wholeName = false;
    bool folders = false;
    bool otherArchives = false;
    try {
        const ArchiveRegister reg(m_settingsPath());
        ignoreCase = reg.readOptionEnabled(kIgnoreCaseOption);
        wholeName = reg.readOptionEnabled(kWholeNameOption);
        folders = reg.readOptionEnabled(kFolderNamesOption);
        otherArchives = reg.readOptionEnabled(kOtherArchivesOption);
    } catch (const std::exception&) {
        // An unreadable register means the defaults: all off.
    }
    IgnoreCase1->setChecked(ignoreCase);
    WholeName1->setChecked(wholeName);
    FolderNames1->setChecked(folders);
    OtherArchives1->setChecked(otherArchives);
}

void OptionsMenu::IgnoreCase1Click() {
    store(IgnoreCase1, kIgnoreCaseOption);
}

void OptionsMenu::WholeName1Click() {
    store(WholeName1, kWholeNameOption);
}

void OptionsMenu::FolderNames1Click() {
    store(FolderNames1, kFolderNamesOption);
}

void OptionsMenu::OtherArchives1Click() {
    store(OtherArchives1, kOtherArchivesOption);
}

void OptionsMenu::store(QAction* item, const char* key) {
    // The state after the click. If an item was off, `on` is true here, and a failed write sets it
    // back to false, which is what the register still holds.
    const bool on = item->isChecked();
    try {
        ArchiveRegister(m_settingsPath()).writeOptionEnabled(key, on);
    } catch (...) {
        // Not stored, not in effect: the item shows the state that still holds.
        item->setChecked(!on);
        // Passed on so that the caller learns of the failure; the item has been put back by then.
        throw;
    }
}

}  // namespace korvanex
