/*
 * Tests the notes window directly and then as the fallback of the desktop text editor. The
 * fallback test holds no pointer to the window it expects, so two helpers look for it among the
 * application's top-level widgets and close it between rows. Both tests write their notes to a
 * temporary directory and run the event loop by hand, because closing, deleting and a failing
 * opener take effect through events.
 */
#include "platform/ui/notes_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "platform/ui/text_editor.h"
#include "support/temp_dir.h"

namespace korvanex::testing {
namespace {

using testing::TempDir;

// Hidden windows are passed over, so one that is closed but not yet deleted counts as gone.
NotesWindow* openNotesWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<NotesWindow*>(widget); window && window->isVisible())
            return window;
    }
    return nullptr;
}

void closeNotesWindows() {
    // Ends once no visible notes window is left; a window that refused to close would keep this
    // loop running.
    while (NotesWindow* window = openNotesWindow()) {
        window->close();
        QApplication::processEvents();
    }
}

TEST(NotesWindow, ShowsTheFileReadOnlyInEitherEncodingAndCloses) {
    TempDir dir;
    struct Row {
        const char* bytes;
        QString shown;
    };
    // The first row also turns CR LF into a single newline. In the second, 0xC4 followed by "n" is
    // no valid UTF-8 sequence, so the bytes are read as Windows-1252.
    const Row rows[] = {
        {"Hinweise zu Korvanex\r\n\xC3\x84nderungen",
         QStringLiteral("Hinweise zu Korvanex\nÄnderungen")},
        {"\xC4nderungen f\xFCr 1.5", QStringLiteral("Änderungen für 1.5")},  // Windows-1252
    };
    for (const Row& row : rows) {
        const std::string path = dir.write("hinweise.txt", row.bytes);
        QPointer<NotesWindow> window = NotesWindow::showNotes(QString::fromStdString(path));
        ASSERT_TRUE(window && window->isVisible());
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Hinweise"));
        EXPECT_EQ(window->text()->toPlainText(), row.shown);
        EXPECT_TRUE(window->text()->isReadOnly());
        EXPECT_EQ(window->closeButton()->text(), QStringLiteral("&Schließen"));
        EXPECT_EQ(NotesWindow::showNotes(QString::fromStdString(path)), window.data())
            << "a second call raises the open window";
        QTest::mouseClick(window->closeButton(), Qt::LeftButton);
        QApplication::processEvents();
        // processEvents() does not deliver deferred deletions here, so they are sent explicitly;
        // without this the QPointer would still be set.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull()) << "closed and gone";
    }
}

// The editor is started through the opener; when it cannot be started or reports a failure,
// the notes show in the window of our own instead.
TEST(DesktopTextEditor, FallsBackToTheNotesWindowWhenOpeningFails) {
    TempDir dir;
    const QString path = QString::fromStdString(dir.write("hinweise.txt", "Hinweise"));
    struct Row {
        const char* opener;
        bool window;
    };
    const Row rows[] = {
        {"/nonexistent/xdg-open", true},  // no launcher installed
        {"false", true},                  // the launcher found no application
        {"true", false},                  // the editor started
    };
    for (const Row& row : rows) {
        // A window left from the row before would end the wait at once and fail the "true" row.
        closeNotesWindows();
        DesktopTextEditor editor{QString::fromLatin1(row.opener)};
        editor.openInEditor(path);
        QElapsedTimer timer;
        timer.start();
        // Rows that expect a window stop as soon as it shows; the "true" row has to wait out its
        // full second, since absence shows only by waiting.
        while (openNotesWindow() == nullptr && timer.elapsed() < (row.window ? 5000 : 1000))
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        EXPECT_EQ(openNotesWindow() != nullptr, row.window) << row.opener;
    }
    closeNotesWindows();
}

}  // namespace
}  // namespace korvanex::testing
