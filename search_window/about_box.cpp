/*
 * Builds a small fixed-size window with a framed picture, a logo and three centred text lines. The
 * constructor creates the widgets and then calls FormCreate, which draws the pictures through the
 * image lists and adds the text. After that the box is only shown and hidden, and each window
 * activation passes through event() to FormActivate, which plays the clip.
 */
#include "search_window/about_box.h"

#include "korvanex_version.h"

#include "platform/ui/window_look.h"
#include "search_window/dialog_sounds.h"

#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace korvanex {

namespace {

const QString kVersionText = QStringLiteral("v" KORVANEX_VERSION);

}  // namespace

// The image lists get their cell size, a colour (yellow for the picture, red for the logo) and the
// palette's button colour here, before any pixmap is added. The cell sizes match the geometry of
// Image2 and Image4, so a change to one needs the same change to the other.
TAboutForm::TAboutForm(DialogSounds& sounds, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_sounds(sounds),
      m_pictureList(QSize(29, 33), QColor(255, 255, 0), palette().color(QPalette::Button)),
      m_logoList(QSize(188, 45), QColor(255, 0, 0), palette().color(QPalette::Button)) {
    setObjectName(QStringLiteral("AboutForm"));
    setModal(false);
    setFont(windowFont());
    setFixedSize(296, 159);

    Bevel1 = named(new QFrame(this), "Bevel1");
    Bevel1->setFrameShape(QFrame::Box);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setGeometry(8, 8, 281, 113);

    // Image1 and Image3 stay hidden and only hold the source pixmaps; FormCreate draws them into
    // the visible Image2 and Image4.
    Image1 = named(new QLabel(this), "Image1");
    Image1->setPixmap(QPixmap(QStringLiteral(":/search_window/about_picture.png")));
    Image1->hide();
    Image3 = named(new QLabel(this), "Image3");
    Image3->setPixmap(QPixmap(QStringLiteral(":/search_window/about_logo.png")));
    Image3->hide();
    Image2 = named(new QLabel(this), "Image2");
    Image2->setGeometry(32, 40, 29, 33);
    Image4 = named(new QLabel(this), "Image4");
    Image4->setGeometry(80, 16, 188, 45);

    BitBtn1 = named(new QPushButton(QStringLiteral("OK"), this), "BitBtn1");
    BitBtn1->setGeometry(96, 128, 105, 25);
    BitBtn1->setIcon(QIcon(QStringLiteral(":/search_window/ok.png")));
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });

    // Has to come last: FormCreate reads the pixmaps of Image1 and Image3 and places the text by
    // Image4's geometry.
    FormCreate();
}

void TAboutForm::FormCreate() {
    m_pictureList.add(Image1->pixmap());
    m_pictureList.draw(Image2, 0);
    m_logoList.add(Image3->pixmap());
    m_logoList.draw(Image4, 0);
    setWindowTitle(QStringLiteral("Über Korvanex ") + kVersionText);

    QFont lineFont(QStringLiteral("Arial"));
    lineFont.setPixelSize(12);
    const QFontMetrics metrics(lineFont);
    const QString lines[] = {
        QStringLiteral("Version " KORVANEX_VERSION),
        QStringLiteral("Kataloge für CD-ROMs"),
        QStringLiteral("Freie Software, MIT-Lizenz"),
    };
    // The logo ends at y = 61 (16 + 45); the lines start at 66, 83 and 100, inside the frame,
    // which ends at 121.
    int top = 66;
    for (const QString& text : lines) {
        auto* label = new QLabel(text, this);
        label->setFont(lineFont);
        // A text 98 pixels wide gives width 100 and x = 80 + 94 - 50 = 124. This local hides the
        // dialog's width() within the loop only; the centring on the screen below uses the
        // dialog's own.
        const int width = metrics.horizontalAdvance(text) + 2;
        // Centred on the logo, not on the box.
        label->setGeometry(Image4->x() + Image4->width() / 2 - width / 2, top, width,
                           metrics.height());
        textLines.append(label);
        top += 17;
    }

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Adding area.x() and area.y() keeps the box on the primary screen when that screen does
        // not start at 0,0.
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
}

void TAboutForm::showBox() {
    show();
    raise();
    activateWindow();
}

void TAboutForm::FormActivate() {
    m_sounds.play(Clip::About);
}

void TAboutForm::BitBtn1Click() {
    // Hiding keeps the widgets and drawn pictures, so showBox can bring the same box back.
    hide();
}

bool TAboutForm::event(QEvent* e) {
    // The event still goes on to QDialog, which does its own work on activation.
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return QDialog::event(e);
}

}  // namespace korvanex
