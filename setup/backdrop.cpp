/*
 * Paints the installer's backdrop and runs the lock lights from a timer until the window closes.
 * FormCreate builds the bitmap, saves the lights, starts the chaser and shows the window; paint
 * events then just copy the bitmap, which a resize redraws in place. Each tick passes the key
 * table through chaserStep, with LedPhase as the memory between ticks. A running timer also means
 * that the saved lights still have to be written back, which both closing and destruction check.
 */
#include "setup/backdrop.h"

#include "korvanex_version.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include "platform/ui/handler_connection.h"

namespace korvanex {

namespace {

constexpr int kBands = 128;
const QColor kStartColour(255, 0, 0);
const QColor kEndColour(0, 0, 0);

// Fills x in [x1, x2), y in [y1, y2), clipped to the bitmap.
void fill(QPainter& painter, int x1, int y1, int x2, int y2, const QColor& colour) {
    if (x2 > x1 && y2 > y1)
        painter.fillRect(QRect(x1, y1, x2 - x1, y2 - y1), colour);
}

// Band 0 gives `start` and band kBands gives `end`. Multiplying before dividing keeps the steps
// fine: from 255 to 0, band 64 is 255 - 127 = 128.
int channel(int start, int end, int band) {
    return start + (band * (end - start)) / kBands;
}

}  // namespace

TForm1::TForm1(KeyStateTable& keys, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      Timer1(new QTimer(this)),
      m_keys(keys) {
    setObjectName("Form1");
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(150);
    connectHandler(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    // Comes last because it starts the timer and shows the window, so the interval and the tick
    // handler must be in place.
    FormCreate();
}

TForm1::~TForm1() {
    // However the program ends, the user gets the lights back.
    if (Timer1->isActive())
        LEDStop();
}

void TForm1::FormCreate() {
    setWindowTitle(QStringLiteral("Installation von Korvanex " KORVANEX_VERSION));
    const QSize screen = QGuiApplication::primaryScreen()
                             ? QGuiApplication::primaryScreen()->geometry().size()
                             : QSize(1024, 768);
    setGeometry(0, 0, screen.width(), screen.height());
    setEnabled(false);
    setWindowState(Qt::WindowMaximized);

    BackBitmap = std::make_unique<QImage>(screen, QImage::Format_RGB32);
    paintGradient(*BackBitmap, width(), height());

    LEDStart();
    show();
}

void TForm1::paintGradient(QImage& bitmap, int clientWidth, int clientHeight) {
    bitmap.fill(kEndColour);
    QPainter painter(&bitmap);
    painter.setPen(Qt::NoPen);
    const int cw = clientWidth;
    const int ch = clientHeight;
    // For 1080 rows h is 8: the bands take 1024 rows from top = 540 - 512 = 28, leaving red above
    // and black from row 1052. Below 127 rows h is 0 and the picture is half red, half black.
    const int h = (ch + 1) / kBands;
    int top = 0;
    if (bitmap.height() > kBands * h) {
        fill(painter, 0, 0, cw + 1, ch / 2 - (kBands / 2) * h, kStartColour);
        fill(painter, 0, ch / 2 + (kBands / 2) * h, cw + 1, ch + 1, kEndColour);
        top = ch / 2 - (kBands / 2) * h;
    }
    for (int b = 0; b <= kBands; ++b) {
        const QColor colour(channel(kStartColour.red(), kEndColour.red(), b),
                            channel(kStartColour.green(), kEndColour.green(), b),
                            channel(kStartColour.blue(), kEndColour.blue(), b));
        fill(painter, 0, top + (b - 1) * h, cw + 1, top + b * h + 1, colour);
    }
}

// `phase` names the light lit last: 3 lights Num and returns 1, 1 lights Caps, 2 lights Scroll.
// Each step clears only its predecessor, so a Caps light that was on beforehand stays lit through
// the first two ticks.
std::uint8_t TForm1::chaserStep(KeyStateBytes& states, std::uint8_t phase) {
    switch (phase) {
        case 1:
            states[kVkNumLock] = 0;
            states[kVkCapital] = 1;
            return 2;
        case 2:
            states[kVkCapital] = 0;
            states[kVkScroll] = 1;
            return 3;
        default:
            states[kVkNumLock] = 1;
            states[kVkScroll] = 0;
            return 1;
    }
}

void TForm1::LEDStart() {
    m_keys.read(KeyStates);
    SavedNumLock = KeyStates[kVkNumLock];
    SavedCapsLock = KeyStates[kVkCapital];
    SavedScrollLock = KeyStates[kVkScroll];
    LedPhase = 3;
    Timer1->start();
}

void TForm1::LEDStop() {
    Timer1->stop();
    KeyStates[kVkNumLock] = SavedNumLock;
    KeyStates[kVkCapital] = SavedCapsLock;
    KeyStates[kVkScroll] = SavedScrollLock;
    m_keys.write(KeyStates);
}

void TForm1::Timer1Timer() {
    // Read afresh on each tick because the write puts back the whole table, not just the three
    // lights; an old copy would undo other keys' changes.
    m_keys.read(KeyStates);
    LedPhase = chaserStep(KeyStates, LedPhase);
    m_keys.write(KeyStates);
}

void TForm1::FormPaint() {
    if (!BackBitmap)
        return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), *BackBitmap);
}

void TForm1::FormClose() {
    if (Timer1->isActive())
        LEDStop();
    BackBitmap.reset();
    // Set only here, so an ignored close does not mark the window for deletion. Qt deletes the
    // window itself after this, so it must have been created with new.
    setAttribute(Qt::WA_DeleteOnClose);
}

void TForm1::paintEvent(QPaintEvent*) {
    FormPaint();
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (BackBitmap) {
        paintGradient(*BackBitmap, width(), height());
        update();
    }
}

void TForm1::closeEvent(QCloseEvent* event) {
    // The window is disabled: a close request from outside (the window manager's close box)
    // is not the user's to make; only the wizard closes it.
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

}  // namespace korvanex
