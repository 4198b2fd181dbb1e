#pragma once

#include "platform/ui/dialogs.h"
#include "platform/ui/sound.h"
#include "platform/ui/text_editor.h"
#include "search_window/dialog_sounds.h"
#include "search_window/search_form.h"
#include "support/catalogue_bytes.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korvanex::testing {

using testing::ScriptedDialogs;

// Records "load" and each clip played ("open", "stop", "about").
class RecordingSound : public SoundPlayer {
public:
    std::vector<std::string> events;
    void loadClips() override;
    bool clipsLoaded() const override { return m_loaded; }
    void play(Clip clip) override;

private:
    bool m_loaded = false;
};

class RecordingEditor : public TextEditorLauncher {
public:
    std::vector<QString> opened;
    void openInEditor(const QString& path) override { opened.push_back(path); }
};

// A temporary program folder with its register, catalogues, scripted dialogs and recorders.
class SearchWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string path(const std::string& name) const { return m_folder + "/" + name; }
    void writeFile(const std::string& name, const std::string& bytes) const;
    std::string readFile(const std::string& name) const;
    bool exists(const std::string& name) const;
    // Writes CDArchiv.ini with the given lines (joined with CR LF).
    void writeIni(const std::vector<std::string>& lines) const;
    // Registers one catalogue file per description, numbered from 1, each written with `lines`.
    void registerCatalogues(const std::vector<std::string>& descriptions,
                            const std::vector<std::string>& lines,
                            const std::string& extraIni = "") const;

    // Creates the window, shows it and runs its first activation.
    TSearchForm& openWindow();

    QStringList itemTexts() const;
    std::vector<int> markedIndices() const;
    void mark(const std::vector<int>& indices);
    // The result list: name, disc and folder of every row.
    std::vector<std::vector<QString>> resultRows() const;

    std::string m_folder;
    // An unscripted box answers its first button, an unscripted dialog is cancelled.
    ScriptedDialogs dialogs{ScriptedDialogs::Unscripted::Default};
    RecordingSound sound;
    DialogSounds sounds{sound};
    RecordingEditor editor;
    std::unique_ptr<TSearchForm> form;

private:
    QTemporaryDir m_dir;
};

}  // namespace korvanex::testing
