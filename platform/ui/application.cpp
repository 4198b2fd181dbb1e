#include "platform/ui/application.h"

#include "platform/text/failure_text.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/text_codec.h"

#include <QCursor>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <new>

namespace korvanex {

namespace {
constexpr char kHintProperty[] = "korvanexHint";
}

Application::Application(int& argc, char** argv, const QString& title)
    : QApplication(argc, argv), m_title(title) {
    // Only the name: a display name would be appended to every window's title bar.
    setApplicationName(title);
    // Qt's own texts (file dialog columns, context menus of text fields) in German, like ours.
    auto* translator = new QTranslator(this);
    if (translator->load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        installTranslator(translator);
    }
    installEventFilter(this);
}

Application::~Application() = default;

Application* Application::instance() {
    return qobject_cast<Application*>(QCoreApplication::instance());
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const SilentAbort&) {
    } catch (const Failure& e) {
        showErrorBox(displayText(failureText(e)));
    } catch (const std::bad_alloc&) {
        // The library's own text ("std::bad_alloc") is no message for the user.
        showErrorBox(QStringLiteral("Nicht genügend Arbeitsspeicher"));
    } catch (const std::exception& e) {
        showErrorBox(displayText(e.what()));
    } catch (...) {
        showErrorBox(QStringLiteral("Unbekannter Fehler"));
    }
    return true;
}

void Application::showErrorBox(const QString& message) {
    dialogs().messageBox(activeWindow(), m_title, message + QLatin1Char('.'), BoxIcon::Error,
                         {BoxButton::Ok});
}

void Application::runHandler(const std::function<void()>& handler) {
    Application* app = instance();
    if (!app) {
        handler();
        return;
    }
    try {
        handler();
    } catch (const SilentAbort&) {
    } catch (const Failure& e) {
        app->showErrorBox(displayText(failureText(e)));
    } catch (const std::bad_alloc&) {
        app->showErrorBox(QStringLiteral("Nicht genügend Arbeitsspeicher"));
    } catch (const std::exception& e) {
        app->showErrorBox(displayText(e.what()));
    } catch (...) {
        app->showErrorBox(QStringLiteral("Unbekannter Fehler"));
    }
}

void Application::hookMainWindow(const void* owner, MessageHook hook) {
    m_hooks.push_back(HookEntry{owner, std::move(hook), m_nextHookSerial++});
}

void Application::unhookMainWindow(const void* owner) {
    auto it = std::find_if(m_hooks.begin(), m_hooks.end(),
                           [owner](const HookEntry& e) { return e.owner == owner; });
    if (it != m_hooks.end())
        m_hooks.erase(it);
}

int Application::hookCount(const void* owner) const {
    return static_cast<int>(std::count_if(
        m_hooks.begin(), m_hooks.end(), [owner](const HookEntry& e) { return e.owner == owner; }));
}

void Application::dispatchMessage(unsigned message, std::uintptr_t wParam) {
    // A hook may hook or unhook while it runs; walk a copy so the loop stays valid, and skip
    // entries removed meanwhile: their owner may be gone. Entries added meanwhile wait for the
    // next message.
    const std::vector<HookEntry> hooks = m_hooks;
    for (const HookEntry& entry : hooks) {
        const bool stillHooked =
            std::any_of(m_hooks.begin(), m_hooks.end(),
                        [&entry](const HookEntry& e) { return e.serial == entry.serial; });
        if (stillHooked && entry.hook && entry.hook(message, wParam))
            return;
    }
}

void Application::setHintHandler(std::function<void()> handler) {
    m_hintHandler = std::move(handler);
}

void Application::updateHintFor(QWidget* widget) {
    QString hint;
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        hint = hintOf(w);
        if (!hint.isEmpty() || w->isWindow())
            break;
    }
    if (hint == m_hint)
        return;
    m_hint = hint;
    if (m_hintHandler)
        m_hintHandler();
}

bool Application::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ToolTip:
        case QEvent::WhatsThis:
            // Hints show in a status line only, never as pop-ups.
            return true;
        case QEvent::Enter:
            if (auto* widget = qobject_cast<QWidget*>(watched))
                updateHintFor(widget);
            break;
        case QEvent::Leave:
            // Moving from a child back onto its parent sends the parent no Enter; look at what
            // lies under the pointer now.
            if (qobject_cast<QWidget*>(watched)) {
                if (QWidget* under = widgetAt(QCursor::pos()))
                    updateHintFor(under);
            }
            break;
        default:
            break;
    }
    return QApplication::eventFilter(watched, event);
}

void setHint(QWidget* widget, const QString& hint) {
    widget->setProperty(kHintProperty, hint);
}

QString hintOf(const QWidget* widget) {
    return widget->property(kHintProperty).toString();
}

}  // namespace korvanex
