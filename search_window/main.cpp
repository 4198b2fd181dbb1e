// Korvanex: the search window as main window, the About box created hidden.

#include "platform/ui/application.h"
#include "platform/ui/sound.h"
#include "platform/ui/text_editor.h"
#include "search_window/Reader.h"
#include "search_window/about.h"
#include "search_window/dialog_sounds.h"

#include <QIcon>
#include <QUrl>

int main(int argc, char** argv) {
    korvanex::Application app(argc, argv, QStringLiteral("Korvanex 1.0"));
    app.setWindowIcon(QIcon(QStringLiteral(":/search_window/korvanex.png")));

    korvanex::QtSoundPlayer player({QUrl(QStringLiteral("qrc:/search_window/sndOPEN.wav")),
                                    QUrl(QStringLiteral("qrc:/search_window/sndSTOP.wav")),
                                    QUrl(QStringLiteral("qrc:/search_window/sndABOUT.wav"))});
    korvanex::DialogSounds sounds(player);
    korvanex::DesktopTextEditor editor;

    TSearchForm searchForm(sounds, editor);
    searchForm.show();
    searchForm.activateWindow();
    TAboutForm aboutForm(sounds);
    searchForm.setAboutForm(&aboutForm);

    return app.exec();
}
