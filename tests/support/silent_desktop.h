#pragma once

#include <QString>

#include "platform/ui/sound.h"
#include "platform/ui/text_editor.h"

namespace korvanex::testing {

// The search window's sounds and notes editor for tests that look at neither: the clips
// count as loaded, nothing is played or opened.
class SilentPlayer : public SoundPlayer {
public:
    void loadClips() override { m_loaded = true; }
    bool clipsLoaded() const override { return m_loaded; }
    void play(Clip) override {}

private:
    bool m_loaded = false;
};

class NoEditor : public TextEditorLauncher {
public:
    void openInEditor(const QString&) override {}
};

}  // namespace korvanex::testing
