// Korvanex: the search window as main window, the read-CD window and the About box created
// hidden.

#include "platform/drives/media_watcher.h"
#include "platform/process/local_time_zone.h"
#include "platform/ui/application.h"
#include "platform/ui/file_manager.h"
#include "platform/ui/sound.h"
#include "platform/ui/text_editor.h"
#include "read_cd_window/read_cd_form.h"
#include "register/settings_location.h"
#include "search_window/about_box.h"
#include "search_window/dialog_sounds.h"
#include "search_window/search_form.h"
#include "search_window/start_request.h"

#include <QIcon>

#include <cstdio>
#include <cstring>

#include "korvanex_version.h"

int main(int argc, char** argv) {
    // Answered before the toolkit starts, so it works without a display.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("korvanex " KORVANEX_VERSION);
        return 0;
    }
    korvanex::pinLocalTimeZone();  // before Qt starts any thread
    korvanex::Application app(argc, argv, QStringLiteral("Korvanex 1.0"));
    app.setWindowIcon(QIcon(QStringLiteral(":/search_window/korvanex.png")));
    // Lets the desktop match the windows to the menu entry.
    app.setDesktopFileName(QStringLiteral("org.korvanex.Korvanex"));

    const korvanex::StartRequest request = korvanex::parseStartRequest(argc, argv);
    if (request.mode == korvanex::StartRequest::Mode::OpenFolder) {
        // A hit of the desktop search: the box that asks for the disc is the only window, and
        // the program ends once the file manager has taken the folder.
        korvanex::MediaWatcher mediaWatcher([&app](unsigned message, std::uintptr_t wParam) {
            app.dispatchMessage(message, wParam);
        });
        mediaWatcher.start();
        korvanex::DesktopFileManager waiting(/*waitForAnswer=*/true);
        korvanex::setFileManager(&waiting);
        const int status = korvanex::openFolderOnRequest(korvanex::settingsFilePath(), request);
        korvanex::setFileManager(nullptr);
        return status;
    }

    korvanex::QtSoundPlayer player({QStringLiteral(":/search_window/sndOPEN.wav"),
                                    QStringLiteral(":/search_window/sndSTOP.wav"),
                                    QStringLiteral(":/search_window/sndABOUT.wav")});
    korvanex::DialogSounds sounds(player);
    korvanex::DesktopTextEditor editor;

    korvanex::TSearchForm searchForm(sounds, editor);
    korvanex::applySearchText(searchForm, request);
    searchForm.show();
    searchForm.activateWindow();
    korvanex::TArchiveCD archiveCD(&searchForm);
    archiveCD.setReloadFlagSetter([&searchForm] { searchForm.setReloadFlag(); });
    archiveCD.setMainHintHandler([&searchForm] { searchForm.DisplayHint(); });
    searchForm.setReadCdLauncher([&archiveCD] { archiveCD.exec(); });
    searchForm.setRereadLauncher(
        [&archiveCD](const korvanex::RegisterEntry& entry, const korvanex::Drive& drive) {
            archiveCD.prepareReread(entry, drive);
            archiveCD.exec();
        });
    // Mounts and media changes reach the drive list as device-change messages.
    korvanex::MediaWatcher mediaWatcher(
        [&app](unsigned message, std::uintptr_t wParam) { app.dispatchMessage(message, wParam); });
    mediaWatcher.start();
    korvanex::TAboutForm aboutForm(sounds);
    searchForm.setAboutForm(&aboutForm);

    return app.exec();
}
