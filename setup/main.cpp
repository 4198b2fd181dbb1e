// The installer: the backdrop first, as the main window, then the wizard in front of it.
#include <QGuiApplication>
#include <QIcon>
#include <QPointer>
#include <QSocketNotifier>
#include <QWindow>

#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <memory>

#include "platform/install/key_state.h"
#include "platform/install/progman_menu.h"
#include "platform/install/x11_key_state.h"
#include "platform/ui/application.h"
#include "setup/backdrop.h"
#include "setup/wizard.h"

namespace {

int g_signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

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
    // lock lights back.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) == 0) {
        auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, [&wizard, &backdrop] {
            char byte;
            [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[0], &byte, 1);
            if (wizard)
                wizard->close();
            else if (backdrop)
                backdrop->close();
        });
        for (const int sig : {SIGINT, SIGTERM, SIGHUP})
            std::signal(sig, onSignal);
    }

    const int code = app.exec();
    // Windows whose deferred deletion the ended event loop did not reach.
    delete wizard;
    delete backdrop;
    korvanex::registerDdeService("progman", nullptr);
    return code;
}
