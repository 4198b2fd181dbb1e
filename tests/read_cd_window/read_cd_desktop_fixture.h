#pragma once

// The read-CD window on a desktop of its own: openbox on an Xvfb that the test program starts
// (desktopSession()), fuseiso images below a temporary folder seen through the real drive
// table and media watcher, scripted dialogs. Tests skip, saying why, without a desktop or FUSE.

#include <gtest/gtest.h>
#include <QApplication>
#include <QElapsedTimer>

#include <functional>
#include <memory>

#include "platform/drives/media_watcher.h"
#include "platform/fs/program_folder.h"
#include "platform/ui/application.h"
#include "read_cd_window/read_cd_form.h"
#include "support/desktop_session.h"
#include "support/drives_below.h"
#include "support/fuse_mount.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

namespace korvanex::testing {

// The program's desktop, started by its main(); nullptr while tests are only listed.
DesktopSession* desktopSession();

// Runs the event loop until `done` holds or `milliseconds` have passed.
inline bool waitUntil(const std::function<bool()>& done, int milliseconds = 8000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds) {
            return false;
        }
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

// Runs the event loop a while, so that a change the watcher would report has been reported.
inline void settle() {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 400) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
}

class ReadCdDesktopFixture : public ::testing::Test {
protected:
    void SetUp() override {
        if (!desktopSession()->unavailableReason().empty()) {
            GTEST_SKIP() << desktopSession()->unavailableReason();
        }
        const std::string reason = fuseUnavailableReason();
        if (!reason.empty()) {
            GTEST_SKIP() << reason;
        }
        m_program = m_dir.mkdir("prog");
        setProgramFolderForTesting(m_program);
        setDialogs(&m_dialogs);
        setDriveTable(&m_drives);
        Application* app = Application::instance();
        m_watcher = std::make_unique<MediaWatcher>([app](unsigned message, std::uintptr_t wParam) {
            app->dispatchMessage(message, wParam);
        });
        ASSERT_TRUE(m_watcher->start());
    }
    void TearDown() override {
        if (m_window && m_window->isVisible()) {
            m_window->scanState().running = false;
            m_window->done(QDialog::Rejected);
        }
        m_window.reset();
        m_watcher.reset();
        setDriveTable(nullptr);
        setDialogs(nullptr);
        Application::instance()->setHintHandler(nullptr);
    }

    TempDir m_dir;
    std::string m_program;
    ScriptedDialogs m_dialogs;
    DrivesBelow m_drives{m_dir.path()};
    std::unique_ptr<MediaWatcher> m_watcher;
    std::unique_ptr<TArchiveCD> m_window;
};

}  // namespace korvanex::testing
