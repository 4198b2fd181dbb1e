#pragma once

#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/drives/static_drive_table.h"
#include "platform/fs/program_folder.h"
#include "platform/ui/application.h"
#include "read_cd_window/bit_btn.h"
#include "read_cd_window/read_cd_form.h"
#include "register/archive_register.h"
#include "support/catalogue_bytes.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

namespace korvanex::testing {

// A program folder, discs as fixture folders behind an injected drive table, scripted
// dialogs, and the read-CD window built over them.
class ReadCdTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_program = m_dir.mkdir("prog");
        setProgramFolderForTesting(m_program);
        setDialogs(&m_dialogs);
        setDriveTable(&m_drives);
    }

    void TearDown() override {
        if (m_window && m_window->isVisible()) {
            m_window->BitBtn2->click();
        }
        m_window.reset();
        setDriveTable(nullptr);
        setDialogs(nullptr);
        Application::instance()->setHintHandler(nullptr);
    }

public:
    // A CD-ROM drive of the table: letter, folder below the temp folder (empty: no medium)
    // and label.
    struct Disc {
        char letter;
        std::string folder;
        std::string label;
    };

protected:
    // Sets the drive table: C: and the CD-ROM drives given.
    void setDiscs(const std::vector<Disc>& discs) {
        std::vector<Drive> drives = {{'C', DriveType::Fixed, "/", "SYSTEM", ""}};
        for (const Disc& disc : discs) {
            drives.push_back({disc.letter, DriveType::CdRom,
                              disc.folder.empty() ? "" : m_dir.mkdir(disc.folder), disc.label, ""});
        }
        m_drives.set(drives);
    }

    TArchiveCD& window() {
        if (!m_window) {
            m_window = std::make_unique<TArchiveCD>();
            m_window->setReloadFlagSetter([this] { ++m_reloads; });
        }
        return *m_window;
    }

    // Opens the window as the search window does, without blocking the test.
    void open() {
        window().show();
        QApplication::processEvents();
    }

    // A click as the user makes it: through the event loop, so a failure shows its box.
    static void click(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton); }

    std::vector<RegisterEntry> registered() const {
        return ArchiveRegister(m_program + "/CDArchiv.ini").LoadArchiveRegister();
    }

    TempDir m_dir;
    std::string m_program;
    ScriptedDialogs m_dialogs;
    StaticDriveTable m_drives;
    std::unique_ptr<TArchiveCD> m_window;
    int m_reloads = 0;
};

}  // namespace korvanex::testing
