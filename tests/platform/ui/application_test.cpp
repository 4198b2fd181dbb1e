/*
 * Checks the application object's three services: turning exceptions into error boxes, passing
 * window messages to hooks, and keeping the current hint text. Exceptions are raised both from a
 * Qt event and from a handler run directly, and a scripted dialog object records the boxes instead
 * of showing them. The hook and hint tests work on the one shared Application instance, so they
 * remove their own hooks and handlers before their local variables go away.
 */
#include "platform/ui/application.h"

#include "platform/text/failure.h"
#include "platform/ui/dialogs.h"
#include "support/scripted_dialogs.h"

#include <new>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <memory>

#include <stdexcept>
#include <string>
#include <vector>

namespace korvanex::testing {
namespace {

// Throws from its event handler whatever the test asks for.
class Thrower : public QObject {
public:
    // Must be set before a User event is sent, because calling an empty function would itself
    // throw.
    std::function<void()> action;
    // Raised before the action runs, so an event whose action throws is counted too.
    int handled = 0;
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) {
            ++handled;
            action();
            return true;
        }
        return QObject::event(e);
    }
};

// Puts the recorder in place of the real dialogs for one test. TearDown takes it out again while
// the recorder still exists, since members are destroyed only after it has run.
class ApplicationErrorBox : public ::testing::Test {
protected:
    void SetUp() override { setDialogs(&recorder); }
    void TearDown() override { setDialogs(nullptr); }
    testing::ScriptedDialogs recorder{testing::ScriptedDialogs::Unscripted::Default};
};

// Memory running out is said in German, never in the library's words ("std::bad_alloc").
TEST_F(ApplicationErrorBox, MemoryRunningOutIsSaidInGerman) {
    Thrower thrower;
    thrower.action = [] { throw std::bad_alloc(); };
    QEvent event(QEvent::User);
    // sendEvent goes through the application object, where the exception has to be caught. If it
    // escaped, the test would end here.
    QCoreApplication::sendEvent(&thrower, &event);
    Application::runHandler([] { throw std::bad_alloc(); });
    // One box comes from the event and one from the handler, so both routes must give the same
    // text.
    ASSERT_EQ(recorder.boxes.size(), 2u);
    for (const auto& box : recorder.boxes) {
        EXPECT_EQ(box.text, "Nicht genügend Arbeitsspeicher.");
        EXPECT_EQ(box.icon, BoxIcon::Error);
    }
}

TEST_F(ApplicationErrorBox, ExceptionFromHandlerShowsTitledErrorBoxWithFullStop) {
    Thrower thrower;
    thrower.action = [] { throw std::runtime_error("Kann nicht nach /x/CDArchiv.ini schreiben"); };
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&thrower, &event);

    // The thrown text has no full stop; the box adds one and takes the program's name as its
    // caption.
    ASSERT_EQ(recorder.boxes.size(), 1u);
    EXPECT_EQ(recorder.boxes[0].caption, "Korvanex 1.0");
    EXPECT_EQ(recorder.boxes[0].text, "Kann nicht nach /x/CDArchiv.ini schreiben.");
    EXPECT_EQ(recorder.boxes[0].icon, BoxIcon::Error);
    EXPECT_EQ(recorder.boxes[0].buttons, QList<BoxButton>{BoxButton::Ok});

    // The program goes on: the next event is handled normally.
    thrower.action = [] {};
    QCoreApplication::sendEvent(&thrower, &event);
    // Two events were handled, the throwing one and the quiet one, and the second added no box.
    EXPECT_EQ(thrower.handled, 2);
    EXPECT_EQ(recorder.boxes.size(), 1u);
}

// A failure of the core is shown in its German words, never its developer's line (what()),
// from an event as from a handler.
TEST_F(ApplicationErrorBox, CoreFailureIsShownInItsWords) {
    // Carries the detail "X", which has to appear inside the German sentence in both boxes.
    const Failure failure(FailureKind::NotAnInteger, "/x/CDArchiv.ini", 0, "X");
    Thrower thrower;
    thrower.action = [&] { throw failure; };
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&thrower, &event);
    Application::runHandler([&] { throw failure; });
    ASSERT_EQ(recorder.boxes.size(), 2u);
    for (const auto& box : recorder.boxes)
        EXPECT_EQ(box.text, "'X' ist kein gültiger Integerwert.");
}

TEST_F(ApplicationErrorBox, SilentAbortShowsNothing) {
    Thrower thrower;
    // This exception type ends the action without telling the user, so it must be caught like the
    // others but leave no box.
    thrower.action = [] { throw SilentAbort(); };
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&thrower, &event);
    EXPECT_TRUE(recorder.boxes.empty());
}

TEST_F(ApplicationErrorBox, MessageBytesInWindows1252AreShownWithUmlauts) {
    Thrower thrower;
    // The bytes E4 and F6 are not valid UTF-8 at these places, so the text has to be read as
    // Windows-1252 to give ä and ö.
    thrower.action = [] { throw std::runtime_error("Kapazit\xe4t ersch\xf6pft"); };
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&thrower, &event);
    ASSERT_EQ(recorder.boxes.size(), 1u);
    EXPECT_EQ(recorder.boxes[0].text, QString::fromUtf8("Kapazität erschöpft."));
}

TEST_F(ApplicationErrorBox, RunHandlerShowsTheSameBoxWithoutUnwindingFurther) {
    bool after = false;
    Application::runHandler([] { throw std::runtime_error("Konnte x nicht l\xc3\xb6schen!"); });
    Application::runHandler([] { throw SilentAbort(); });
    Application::runHandler([&] { after = true; });
    // Of the three handlers only the first gives a box: the second aborts silently and the third
    // does not throw.
    ASSERT_EQ(recorder.boxes.size(), 1u);
    EXPECT_EQ(recorder.boxes[0].caption, "Korvanex 1.0");
    // The full stop is added even after an exclamation mark, which gives "!." at the end.
    EXPECT_EQ(recorder.boxes[0].text, QString::fromUtf8("Konnte x nicht löschen!."));
    EXPECT_TRUE(after);
}

TEST(ApplicationHooks, RunInOrderUntilOneHandlesTheMessage) {
    Application* app = Application::instance();
    ASSERT_NE(app, nullptr);
    // Only the addresses matter: they identify the owners of the hooks, and the values are never
    // used.
    int ownerA = 0, ownerB = 0;
    std::vector<std::string> calls;
    app->hookMainWindow(&ownerA, [&](unsigned msg, std::uintptr_t w) {
        calls.push_back("A" + std::to_string(msg) + ":" + std::to_string(w));
        return false;
    });
    app->hookMainWindow(&ownerB, [&](unsigned, std::uintptr_t w) {
        calls.push_back("B");
        // Returning true claims the message and stops the round, so B lets removals pass but keeps
        // arrivals from later hooks.
        return w == kDeviceArrival;
    });
    app->hookMainWindow(&ownerA, [&](unsigned, std::uintptr_t) {
        calls.push_back("A2");
        return false;
    });
    EXPECT_EQ(app->hookCount(&ownerA), 2);
    EXPECT_EQ(app->hookCount(&ownerB), 1);

    app->dispatchMessage(kDeviceChangeMessage, kDeviceArrival);
    // The first owner's second hook is missing because B claimed the arrival. The numbers are the
    // message and its parameter in decimal.
    EXPECT_EQ(calls, (std::vector<std::string>{"A537:32768", "B"}));

    calls.clear();
    app->dispatchMessage(kDeviceChangeMessage, kDeviceRemoval);
    EXPECT_EQ(calls, (std::vector<std::string>{"A537:32772", "B", "A2"}));

    // Unhooking removes the first entry of that owner only.
    app->unhookMainWindow(&ownerA);
    EXPECT_EQ(app->hookCount(&ownerA), 1);
    calls.clear();
    app->dispatchMessage(kDeviceChangeMessage, kDeviceRemoval);
    // The older hook of this owner is gone and the newer one keeps its place after B.
    EXPECT_EQ(calls, (std::vector<std::string>{"B", "A2"}));

    app->unhookMainWindow(&ownerA);
    app->unhookMainWindow(&ownerA);  // none left: nothing happens
    app->unhookMainWindow(&ownerB);
    EXPECT_EQ(app->hookCount(&ownerA), 0);
    EXPECT_EQ(app->hookCount(&ownerB), 0);
}

TEST(ApplicationHooks, HookThatUnhooksItselfWhileRunningIsSafe) {
    Application* app = Application::instance();
    int owner = 0;
    int runs = 0;
    app->hookMainWindow(&owner, [&](unsigned, std::uintptr_t) {
        ++runs;
        // Removes the entry whose function is running at this moment. The function still returns
        // afterwards, so the dispatcher has to cope with its list changing during the call.
        app->unhookMainWindow(&owner);
        return false;
    });
    app->dispatchMessage(kDeviceChangeMessage, kDeviceArrival);
    app->dispatchMessage(kDeviceChangeMessage, kDeviceArrival);
    // The second message finds no hook, so the count stays at 1.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(app->hookCount(&owner), 0);
}

// A hook that removes a later one (whose owner is then destroyed) must not have it called.
TEST(ApplicationHooks, HookRemovedByAnEarlierOneIsNotCalled) {
    Application* app = Application::instance();
    int first = 0;
    auto second = std::make_unique<int>(0);
    // Kept as a plain address because the unique_ptr is emptied by the first hook, while the key
    // is still needed for unhooking.
    const void* secondOwner = second.get();
    int secondRuns = 0;
    app->hookMainWindow(&first, [&](unsigned, std::uintptr_t) {
        app->unhookMainWindow(secondOwner);
        second.reset();
        return false;
    });
    app->hookMainWindow(secondOwner, [&](unsigned, std::uintptr_t) {
        ++secondRuns;
        // Would write through an empty pointer if this hook ran after the first one had destroyed
        // its owner.
        ++*second;
        return false;
    });
    app->dispatchMessage(kDeviceChangeMessage, kDeviceArrival);
    EXPECT_EQ(secondRuns, 0);
    app->unhookMainWindow(&first);
}

// The search starts at the widget and climbs through its parents. The button has no hint and takes
// the panel's; the bare widget has none either and takes the window's.
TEST(ApplicationHint, ComesFromNearestContainerWithAHintUpToTheWindow) {
    Application* app = Application::instance();
    QWidget window;
    auto* panel = new QWidget(&window);
    auto* button = new QWidget(panel);
    auto* bare = new QWidget(&window);
    setHint(&window, "Fensterhinweis");
    setHint(panel, "Panelhinweis");

    int changes = 0;
    app->setHintHandler([&] { ++changes; });

    app->updateHintFor(button);
    EXPECT_EQ(app->hint(), "Panelhinweis");
    app->updateHintFor(panel);  // same text: the handler does not run again
    EXPECT_EQ(changes, 1);
    app->updateHintFor(bare);
    EXPECT_EQ(app->hint(), "Fensterhinweis");
    setHint(&window, "");
    app->updateHintFor(bare);
    EXPECT_EQ(app->hint(), "");
    // The three changes are the panel's text, the window's text and the empty text; the repeated
    // panel text did not count.
    EXPECT_EQ(changes, 3);

    // A hint never comes from outside the widget's own window.
    QWidget outer;
    setHint(&outer, "aussen");
    // The window flag makes this a window of its own although it has a parent, so the climb must
    // end here and not reach the outer hint.
    auto* dialog = new QWidget(&outer, Qt::Window);
    auto* field = new QWidget(dialog);
    app->updateHintFor(field);
    EXPECT_EQ(app->hint(), "");

    // The handler refers to a local counter and must not outlive it.
    app->setHintHandler(nullptr);
}

TEST(ApplicationHint, EnterEventOfAWidgetUpdatesTheHint) {
    Application* app = Application::instance();
    QWidget window;
    auto* child = new QWidget(&window);
    setHint(child, "Suche nach Dateiname");
    QString seen;
    app->setHintHandler([&] { seen = app->hint(); });
    QEvent enter(QEvent::Enter);
    // A synthetic Enter event stands for the mouse moving onto the widget, with no call to
    // updateHintFor by the test.
    QCoreApplication::sendEvent(child, &enter);
    EXPECT_EQ(seen, "Suche nach Dateiname");
    app->setHintHandler(nullptr);
    // The window has no hint, so this clears the shared hint text for later tests.
    app->updateHintFor(&window);
}

}  // namespace
}  // namespace korvanex::testing
