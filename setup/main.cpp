// The installer: the backdrop first, as the main window, then the wizard in front of it.
#include <QGuiApplication>
#include <QIcon>
#include <QPointer>
#include <QSocketNotifier>
#include <QWindow>

#include <memory>

#include "platform/install/key_state.h"
#include "platform/install/progman_menu.h"
#include "platform/install/x11_key_state.h"
#include "platform/process/end_signals.h"
#include "platform/ui/application.h"
#include "setup/backdrop.h"
#include "setup/wizard.h"

namespace {

// The lock lights of an X session; elsewhere there are none to drive.
std::unique_ptr<korvanex::KeyStateTable> keyboard() {
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        auto x11 = std::make_unique<korvanex::X11KeyStateTable>();
        if (x11->connected())
            return x11;
    }
    return std::make_unique<korvanex::NullKeyStateTable>();
}

}  // namespace

int main(int argc, char** argv) {
    korvanex::Application app(argc, argv, QStringLiteral("setup"));
    app.setWindowIcon(QIcon(QStringLiteral(":/setup/setup.png")));

    korvanex::ProgmanMenuService menu(korvanex::MenuFolders::forUser());
    korvanex::registerDdeService("progman", &menu);

    const std::unique_ptr<korvanex::KeyStateTable> keys = keyboard();
    QPointer<korvanex::TForm1> backdrop = new korvanex::TForm1(*keys);
    QPointer<korvanex::TForm2> wizard = new korvanex::TForm2(*backdrop);
    // The window manager keeps the wizard above the full-screen backdrop.
    wizard->winId();
    if (wizard->windowHandle() && backdrop->windowHandle())
        wizard->windowHandle()->setTransientParent(backdrop->windowHandle());
    wizard->show();
    wizard->raise();
    wizard->activateWindow();

    // Ended from outside, the installer still closes its windows, which gives the user the
    // lock lights back. Each signal closes one window; a file copy it interrupts goes on.
    using korvanex::EndSignal;
    if (korvanex::catchEndSignals({EndSignal::Interrupt, EndSignal::Terminate, EndSignal::HangUp},
                                  korvanex::InterruptedCalls::Restart)) {
        auto* notifier =
            new QSocketNotifier(korvanex::endRequestDescriptor(), QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, [&wizard, &backdrop] {
            if (!korvanex::takeEndRequest())
                return;
            if (wizard)
                wizard->close();
            else if (backdrop)
                backdrop->close();
        });
    }

    const int code = app.exec();
    // Windows whose deferred deletion the ended event loop did not reach.
    delete wizard;
    delete backdrop;
    korvanex::registerDdeService("progman", nullptr);
    return code;
}
