#pragma once

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <memory>

#include "platform/install/key_state.h"

class QTimer;

namespace korvanex {

// The installer's backdrop and main window: covers the screen with a red-to-black gradient
// behind the wizard, takes no input, and runs the three lock lights as a chaser while the
// installer runs. Closing it (only the wizard does) ends the program.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    // `keys` is the keyboard's key-state table (not owned; must outlive the window).
    explicit TForm1(KeyStateTable& keys, QWidget* parent = nullptr);
    ~TForm1() override;

    QTimer* Timer1 = nullptr;
    std::uint8_t SavedNumLock = 0;
    std::uint8_t SavedCapsLock = 0;
    std::uint8_t SavedScrollLock = 0;
    std::uint8_t LedPhase = 3;
    KeyStateBytes KeyStates{};
    std::unique_ptr<QImage> BackBitmap;

    // Saves the three lock entries of the table as it is now and starts the chaser. The
    // lights change with the first tick.
    void LEDStart();
    // Stops the chaser and writes back the saved lock entries into the table as last read.
    void LEDStop();

    // Draws the gradient for a client area of clientWidth x clientHeight into `bitmap`:
    // 128 bands of whole rows centred, red margin above and black below when they do not fill
    // the bitmap's height. Areas no band reaches are black.
    static void paintGradient(QImage& bitmap, int clientWidth, int clientHeight);

    // One chaser step on `states`: sets the lights of `phase` and returns the next phase.
    static std::uint8_t chaserStep(KeyStateBytes& states, std::uint8_t phase);

public slots:
    // One chaser tick: reads the table, moves the lit light on, writes the table.
    void Timer1Timer();

protected:
    void paintEvent(QPaintEvent* event) override;
    // The gradient follows the client area the window really has: a window manager takes
    // its title bar and frame from the screen's height only after the window is shown.
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormPaint();
    void FormClose();

    KeyStateTable& m_keys;
};

}  // namespace korvanex
