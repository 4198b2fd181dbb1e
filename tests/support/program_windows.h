#pragma once

#include <memory>

#include "read_cd_window/read_cd_form.h"
#include "search_window/dialog_sounds.h"
#include "search_window/search_form.h"
#include "support/silent_desktop.h"

namespace korvanex::testing {

// The search window and the read-CD window wired as the program wires them, without sound or
// notes editor: the search window is shown first, the read-CD window sets its reload flag and
// hint and is opened by its "CD Einlesen ..." button.
struct ProgramWindows {
    ProgramWindows() {
        form.show();
        window = std::make_unique<TArchiveCD>(&form);
        window->setReloadFlagSetter([this] { form.setReloadFlag(); });
        window->setMainHintHandler([this] { form.DisplayHint(); });
        form.setReadCdLauncher([this] { window->exec(); });
    }
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

    SilentPlayer player;
    DialogSounds sounds{player};
    NoEditor editor;
    TSearchForm form{sounds, editor};
    std::unique_ptr<TArchiveCD> window;
};

}  // namespace korvanex::testing
