#pragma once

#include <QApplication>
#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <vector>

namespace korvanex {

// Thrown to end a command without any message.
class SilentAbort : public std::exception {
public:
    const char* what() const noexcept override { return "silent abort"; }
};

// The message the media watcher sends through the hook list.
inline constexpr unsigned kDeviceChangeMessage = 0x219;
inline constexpr std::uintptr_t kDeviceArrival = 0x8000;
inline constexpr std::uintptr_t kDeviceRemoval = 0x8004;

// The application of both programs: error box at the event loop, the hook list of the main
// window's messages, and the hint that follows the mouse pointer.
class Application : public QApplication {
    Q_OBJECT
public:
    // title: the application title, caption of the error box ("Korvanex 1.0", "setup").
    Application(int& argc, char** argv, const QString& title);
    ~Application() override;

    static Application* instance();

    // An exception escaping an event handler shows the error box (title, error icon, one OK,
    // message + "."); a SilentAbort shows nothing. The program goes on.
    bool notify(QObject* receiver, QEvent* event) override;

    // Shows the error box for `message` as notify does.
    void showErrorBox(const QString& message);

    // Runs an event handler and turns a failure escaping it into the error box, as notify
    // does, before it can unwind through the toolkit's own frames (which are not built to be
    // unwound). Without an Application the failure goes on to the caller.
    static void runHandler(const std::function<void()>& handler);

    // A handler of the main window's messages; returns true when it handled the message.
    using MessageHook = std::function<bool(unsigned message, std::uintptr_t wParam)>;
    // Adds a hook entry owned by `owner` at the end of the list. Every call adds one entry.
    void hookMainWindow(const void* owner, MessageHook hook);
    // Removes the first entry owned by `owner`; nothing when it has none.
    void unhookMainWindow(const void* owner);
    // Number of entries owned by `owner`.
    int hookCount(const void* owner) const;
    // Passes a message through the hooks in the order added, until one reports it handled.
    // The application itself does nothing with it.
    void dispatchMessage(unsigned message, std::uintptr_t wParam);

    // The current application hint: that of the widget under the pointer, or of its nearest
    // container that has one, up to its window. The handler runs whenever it changes.
    QString hint() const { return m_hint; }
    void setHintHandler(std::function<void()> handler);
    // Recomputes the hint for `widget` (as if the pointer rested on it); used by the event
    // filter and by tests.
    void updateHintFor(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct HookEntry {
        const void* owner;
        MessageHook hook;
        std::uint64_t serial;  // tells an entry apart from a later one of the same owner
    };
    QString m_title;
    std::vector<HookEntry> m_hooks;
    std::uint64_t m_nextHookSerial = 0;
    QString m_hint;
    std::function<void()> m_hintHandler;
};

// The hint of a widget (a dynamic property; empty means "none").
void setHint(QWidget* widget, const QString& hint);
QString hintOf(const QWidget* widget);

}  // namespace korvanex
