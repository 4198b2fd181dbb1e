// Draws the search window's pictures: button glyphs, animation frames, About box pictures and
// the window icon; with a second folder also the icon theme sizes of the window icon, as
// ICON_FOLDER/NxN/apps/korvanex.png. Run once after a change and commit the PNG files it writes:
//   make_pictures OUTPUT_FOLDER [ICON_FOLDER]
// Pictures meant for keyed transparency (animation frames, About box) are drawn antialiased
// over the button face, then every untouched pixel gets the key colour.

#include <QColor>
#include <QConicalGradient>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>

namespace {

// Backdrop that keyed() blends soft edges into. It has to match the surface the keyed pictures are
// shown on, or their antialiased rims stand out as a fringe.
const QColor kButtonFace(0xEF, 0xEF, 0xEF);
// Folder that save() writes into. main sets it before the first save and points it elsewhere for
// each icon size.
QString g_out;

// The fill is needed because a new QImage holds uninitialised memory, and keyed() tells untouched
// pixels by their alpha of 0.
QImage canvas(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The format follows from the suffix of the name. A failed write is reported on stderr and main
// goes on with the next picture.
void save(const QImage& image, const char* name) {
    const QString path = g_out + QLatin1Char('/') + QLatin1String(name);
    if (!image.save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// Flattens over the button face; pixels nothing was drawn on become the key colour.
QImage keyed(const QImage& drawn, QColor key) {
    // RGB32 carries no alpha, so from here on the key colour alone marks what is transparent.
    QImage out(drawn.size(), QImage::Format_RGB32);
    out.fill(kButtonFace);
    QPainter p(&out);
    p.drawImage(0, 0, drawn);
    // The painter must let go of the image before setPixel changes it directly.
    p.end();
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            // The test reads the alpha of the source, since the flattened copy is opaque
            // throughout. Faint pixels keep their blend: black at alpha 128 over the face's 239
            // becomes grey 119 (239 × 127 / 255), while alpha 0 becomes the key.
            if (qAlpha(drawn.pixel(x, y)) == 0)
                out.setPixel(x, y, key.rgb());
        }
    }
    return out;
}

// A silver disc with a rainbow sheen; `angle` turns the sheen, which is what makes it spin.
void drawDisc(QPainter& p, QPointF c, qreal r, qreal angle) {
    // Pen, brush, render hints and composition mode are put back by restore(), so callers keep
    // their own state. This also means that antialiasing switched on in here does not last after
    // the call.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QConicalGradient sheen(c, angle);
    const QColor stops[] = {QColor(0xD8, 0xDC, 0xE4), QColor(0xB8, 0xD8, 0xF8),
                            QColor(0xF8, 0xF8, 0xFF), QColor(0xF4, 0xC8, 0xE8),
                            QColor(0xC8, 0xCC, 0xD4), QColor(0xF8, 0xF0, 0xB8),
                            QColor(0xFF, 0xFF, 0xFF), QColor(0xB8, 0xE8, 0xD0)};
    // Puts the eight colours at 0, 0.125 and so on up to 0.875. The first one is repeated at 1.0
    // below, so the sheen closes without a hard seam where the circle meets itself.
    for (int i = 0; i < 8; ++i)
        sheen.setColorAt(i / 8.0, stops[i]);
    sheen.setColorAt(1.0, stops[0]);
    // The outline grows with the disc but stays at least 1 unit wide: radius 12 gives 1.0, radius
    // 25 about 1.8.
    p.setPen(QPen(QColor(0x60, 0x66, 0x70), std::max<qreal>(1.0, r / 14)));
    p.setBrush(sheen);
    p.drawEllipse(c, r, r);
    // Clamping ring and hole.
    p.setPen(QPen(QColor(0x90, 0x96, 0xA0), std::max<qreal>(0.8, r / 20)));
    p.setBrush(QColor(0xE6, 0xE8, 0xEC));
    p.drawEllipse(c, r * 0.34, r * 0.34);
    // Clear mode erases to alpha 0 whatever the brush colour, and it cuts through anything painted
    // under the disc too. In the animation frames the middle of the hole therefore ends up in the
    // key colour.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(c, r * 0.13, r * 0.13);
    // Without the return to normal mode the rim of the hole would be erased instead of drawn.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setPen(QPen(QColor(0x70, 0x76, 0x80), std::max<qreal>(0.8, r / 24)));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, r * 0.13, r * 0.13);
    p.restore();
}

// Lens centre and radius set the whole size. The handle runs to the lower right, as y grows
// downwards, and its cap ends about 1.97 radii right of and below the centre: lens 40 with radius
// 11 reaches 61.7 on the 64 grid.
void drawMagnifier(QPainter& p, QPointF lens, qreal r) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF dir(std::cos(M_PI / 4), std::sin(M_PI / 4));
    const QPointF from = lens + dir * (r * 1.05);
    const QPointF to = lens + dir * (r * 2.35);
    // The handle is two strokes, a wide dark one and a narrower, shorter brown one on top, which
    // leaves a dark border. The lens comes last to cover the inner end.
    p.setPen(QPen(QColor(0x3A, 0x2A, 0x1A), r * 0.62, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
    p.setPen(QPen(QColor(0x8A, 0x5A, 0x2A), r * 0.36, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from + dir * (r * 0.2), to - dir * (r * 0.1));
    // The bright centre sits up and to the left of the middle, as a highlight. Alpha falls from
    // 235 to 200, so what lies beneath shows faintly through the glass.
    QRadialGradient glass(lens - QPointF(r * 0.35, r * 0.35), r * 1.3);
    glass.setColorAt(0, QColor(255, 255, 255, 235));
    glass.setColorAt(1, QColor(0x9C, 0xC8, 0xF0, 200));
    p.setBrush(glass);
    p.setPen(QPen(QColor(0x30, 0x38, 0x48), r * 0.28));
    p.drawEllipse(lens, r, r);
    p.restore();
}

// The path has its tip at the origin and its shaft above it, so angle 0 points down and 180 points
// up. The arrow is 1.1 times `size` both in length and in width.
void drawArrow(QPainter& p, QPointF tip, qreal size, QColor colour, qreal angleDeg) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Moving before turning makes the arrow rotate about its own tip; the other order would swing
    // the tip around the corner of the canvas.
    p.translate(tip);
    p.rotate(angleDeg);
    QPainterPath arrow;
    arrow.moveTo(0, 0);
    arrow.lineTo(-size * 0.55, -size * 0.5);
    arrow.lineTo(-size * 0.22, -size * 0.5);
    arrow.lineTo(-size * 0.22, -size * 1.1);
    arrow.lineTo(size * 0.22, -size * 1.1);
    arrow.lineTo(size * 0.22, -size * 0.5);
    arrow.lineTo(size * 0.55, -size * 0.5);
    arrow.closeSubpath();
    QLinearGradient fill(QPointF(-size, 0), QPointF(size, 0));
    fill.setColorAt(0, colour.lighter(140));
    fill.setColorAt(1, colour.darker(120));
    p.setBrush(fill);
    p.setPen(QPen(colour.darker(170), 1.0));
    p.drawPath(arrow);
    p.restore();
}

QImage searchGlyph() {
    QImage img = canvas(32, 32);
    QPainter p(&img);
    drawDisc(p, QPointF(13, 13), 12, 30);
    drawMagnifier(p, QPointF(19, 19), 6.2);
    return img;
}

QImage readCdGlyph() {
    QImage img = canvas(32, 32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // A catalogue sheet behind the disc.
    p.setPen(QPen(QColor(0x70, 0x70, 0x78), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(15.5, 2.5, 14, 18));
    p.setPen(QPen(QColor(0x60, 0x80, 0xB0), 1));
    // Gives four lines of text, at 6.5, 9.5, 12.5 and 15.5. The half pixel centres a 1-pixel
    // stroke on one row instead of smearing it over two.
    for (int y = 6; y <= 17; y += 3)
        p.drawLine(QPointF(18, y + 0.5), QPointF(27, y + 0.5));
    drawDisc(p, QPointF(12, 19), 11, 120);
    // With its tip at y 30 and a length of 8.8 the arrow starts at 21.2, just below the sheet,
    // which ends at 20.5.
    drawArrow(p, QPointF(24, 30), 8, QColor(0x2E, 0xA0, 0x3A), 0);
    return img;
}

QImage collapseGlyph() {
    QImage img = canvas(24, 24);
    QPainter p(&img);
    // Turned by 180 degrees, the arrow hangs down from its tip at y 3 to y 14, clear of the bar at
    // y 20.
    drawArrow(p, QPointF(12, 3), 10, QColor(0x2F, 0x6F, 0xD0), 180);
    // Set again here because drawArrow restored the painter to the state without antialiasing.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x2F, 0x4F, 0x90), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5, 20), QPointF(19, 20));
    return img;
}

QImage zipGlyph() {
    QImage img = canvas(32, 32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // A bound stack of three books: the archive.
    const QColor covers[] = {QColor(0xC8, 0x3A, 0x3A), QColor(0x3A, 0x7A, 0xC8),
                             QColor(0x3A, 0xA0, 0x50)};
    for (int i = 0; i < 3; ++i) {
        // The books start at y 5, 13 and 21, each 7 high with a gap of 1, and every lower one sits
        // 1 pixel further right.
        const QRectF book(4 + i * 1.0, 5 + i * 8, 24, 7);
        QLinearGradient g(book.topLeft(), book.bottomLeft());
        g.setColorAt(0, covers[i].lighter(130));
        g.setColorAt(1, covers[i].darker(115));
        p.setBrush(g);
        p.setPen(QPen(covers[i].darker(170), 1));
        p.drawRoundedRect(book, 1.5, 1.5);
        p.setPen(QPen(QColor(255, 255, 255, 170), 1));
        p.drawLine(QPointF(book.left() + 3, book.center().y()),
                   QPointF(book.right() - 3, book.center().y()));
    }
    // The strap with its clasp.
    p.setPen(Qt::NoPen);
    // Strap and clasp share the centre x 16.5. They are drawn after the books so that they lie
    // across them, the clasp over the middle one.
    p.setBrush(QColor(0x6A, 0x4A, 0x2A));
    p.drawRect(QRectF(14, 3, 5, 28));
    p.setBrush(QColor(0xE8, 0xC0, 0x40));
    p.setPen(QPen(QColor(0x8A, 0x6A, 0x10), 1));
    p.drawRoundedRect(QRectF(12.5, 13, 8, 6), 1.5, 1.5);
    return img;
}

QImage archivesGlyph() {
    QImage img = canvas(32, 32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Two cartons, one on the other, each taped shut: archives of other kinds.
    const QColor carton(0xC8, 0x96, 0x50);
    // Draws with the painter captured by reference and leaves its pen and brush changed, so each
    // part sets its own first.
    auto box = [&](const QRectF& r) {
        QLinearGradient g(r.topLeft(), r.bottomRight());
        g.setColorAt(0, carton.lighter(125));
        g.setColorAt(1, carton.darker(115));
        p.setBrush(g);
        p.setPen(QPen(carton.darker(180), 1));
        p.drawRect(r);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xE8, 0xD8, 0xA8));
        // The tape is inset by half a pixel at top and bottom, which is the inner half of the
        // 1-pixel outline, so it does not paint over the carton's edge.
        p.drawRect(QRectF(r.center().x() - 2, r.top() + 0.5, 4, r.height() - 1));
        p.setBrush(QColor(255, 255, 255));
        p.setPen(QPen(QColor(0x60, 0x60, 0x60), 0.8));
        p.drawRect(QRectF(r.left() + 2.5, r.bottom() - 6, 6, 4));
    };
    // Order matters: the second carton overlaps the first between y 14.5 and 18.5 and has to cover
    // it.
    box(QRectF(2.5, 14.5, 17, 15));
    box(QRectF(12.5, 3.5, 17, 15));
    return img;
}

QImage soundsGlyph() {
    QImage img = canvas(32, 32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath speaker;
    speaker.moveTo(3, 12);
    speaker.lineTo(9, 12);
    speaker.lineTo(16, 5);
    speaker.lineTo(16, 27);
    speaker.lineTo(9, 20);
    speaker.lineTo(3, 20);
    speaker.closeSubpath();
    QLinearGradient g(0, 5, 0, 27);
    g.setColorAt(0, QColor(0x70, 0x78, 0x88));
    g.setColorAt(1, QColor(0x30, 0x34, 0x40));
    p.setBrush(g);
    p.setPen(QPen(QColor(0x20, 0x22, 0x28), 1));
    p.drawPath(speaker);
    p.setBrush(Qt::NoBrush);
    // Three sound waves around (16, 16), with radii 5, 9.5 and 14 and alpha 255, 200 and 145, so
    // they fade outwards. drawArc counts in sixteenths of a degree, hence the factor 16; the arcs
    // run from -45 to +45 degrees, open to the right.
    for (int i = 0; i < 3; ++i) {
        const qreal r = 5 + i * 4.5;
        p.setPen(QPen(QColor(0x2F, 0x6F, 0xD0, 255 - i * 55), 2.0, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(16 - r, 16 - r, 2 * r, 2 * r), -45 * 16, 90 * 16);
    }
    return img;
}

QImage okGlyph() {
    QImage img = canvas(16, 16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1E, 0x8A, 0x2E), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(2.5, 8.5), QPointF(6.5, 12.5), QPointF(13.5, 3.5)}));
    return img;
}

// Phase 0 is the first frame, any other value the second. Between them the sheen turns by 90
// degrees and the light jumps to the point opposite the disc's centre, from (10, 11) to (24, 23).
QImage animationFrame(int phase) {
    QImage img = canvas(34, 34);
    QPainter p(&img);
    drawDisc(p, QPointF(17, 17), 15.5, phase == 0 ? 20 : 110);
    // A reading light sweeping over the disc: its spot moves between the frames.
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF spot = phase == 0 ? QPointF(10, 11) : QPointF(24, 23);
    QRadialGradient light(spot, 7.5);
    light.setColorAt(0, QColor(255, 214, 90, 235));
    light.setColorAt(0.4, QColor(255, 236, 150, 150));
    // The light ends at alpha 0, so the circle it is painted in shows no edge.
    light.setColorAt(1, QColor(255, 250, 210, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(light);
    p.drawEllipse(spot, 7.5, 7.5);
    return img;
}

QImage aboutPicture() {
    QImage img = canvas(29, 33);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // A disc in its case.
    QLinearGradient box(0, 0, 29, 33);
    box.setColorAt(0, QColor(0x3A, 0x5A, 0x9A));
    box.setColorAt(1, QColor(0x1A, 0x2A, 0x5A));
    p.setBrush(box);
    p.setPen(QPen(QColor(0x10, 0x18, 0x30), 1));
    // The half-pixel offset puts the 1-pixel outline exactly on the outermost rows and columns of
    // the 29 by 33 picture.
    p.drawRoundedRect(QRectF(0.5, 0.5, 28, 32), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 60));
    p.drawRect(QRectF(2, 2, 3, 29));
    drawDisc(p, QPointF(16, 16.5), 10.5, 60);
    return img;
}

QImage aboutLogo() {
    QImage img = canvas(188, 45);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    drawDisc(p, QPointF(22, 22.5), 19.5, 45);
    drawMagnifier(p, QPointF(30, 30), 5.5);

    // If this family is not installed, Qt substitutes another and the logo looks different, so the
    // result depends on the machine. Sizes are in pixels to be independent of the screen's
    // resolution.
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setBold(true);
    title.setPixelSize(24);
    title.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    // The name is turned into a path so it can be filled with a gradient, outlined, and drawn once
    // more shifted by 1.5 pixels as its shadow. The shadow goes first to lie underneath.
    QPainterPath text;
    text.addText(QPointF(50, 29), title, QStringLiteral("Korvanex"));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawPath(text.translated(1.5, 1.5));
    QLinearGradient fill(0, 6, 0, 30);
    fill.setColorAt(0, QColor(0x4A, 0x8A, 0xE8));
    fill.setColorAt(1, QColor(0x12, 0x32, 0x82));
    p.setBrush(fill);
    p.setPen(QPen(QColor(0x0A, 0x1A, 0x4A), 0.6));
    p.drawPath(text);

    QFont tag(QStringLiteral("DejaVu Sans"));
    tag.setPixelSize(10);
    tag.setLetterSpacing(QFont::AbsoluteSpacing, 2.2);
    p.setFont(tag);
    // drawText takes its colour from the pen, not from the brush.
    p.setPen(QColor(0x50, 0x58, 0x68));
    p.drawText(QPointF(52, 41), QStringLiteral("CD-ARCHIV"));
    return img;
}

// Drawn on a 64-pixel grid and scaled, so every size shows the same picture.
QImage windowIcon(int size = 64) {
    QImage img = canvas(size, size);
    QPainter p(&img);
    p.scale(size / 64.0, size / 64.0);
    drawDisc(p, QPointF(27, 27), 25, 30);
    drawMagnifier(p, QPointF(40, 40), 11);
    return img;
}

}  // namespace

int main(int argc, char** argv) {
    // Fonts need the application object. It is created before the count is checked because it
    // takes Qt's own options, such as -platform offscreen, out of argc.
    QGuiApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: make_pictures OUTPUT_FOLDER [ICON_FOLDER]\n");
        return 2;
    }
    g_out = QString::fromLocal8Bit(argv[1]);
    save(searchGlyph(), "search.png");
    save(readCdGlyph(), "readcd.png");
    save(collapseGlyph(), "collapse.png");
    save(zipGlyph(), "zip.png");
    save(soundsGlyph(), "sounds.png");
    save(archivesGlyph(), "archives.png");
    save(okGlyph(), "ok.png");
    // The key must be the colour that is masked out on display, and nothing in the drawing may
    // come out as exactly that colour. The other pictures are saved with their real alpha.
    save(keyed(animationFrame(0), QColor(255, 0, 0)), "frame1.png");
    save(keyed(animationFrame(1), QColor(255, 0, 0)), "frame2.png");
    save(keyed(aboutPicture(), QColor(255, 255, 0)), "about_picture.png");
    save(keyed(aboutLogo(), QColor(255, 0, 0)), "about_logo.png");
    save(windowIcon(), "korvanex.png");
    if (argc == 3) {
        const QString icons = QString::fromLocal8Bit(argv[2]);
        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            // arg() replaces both places with the size, giving for example 48x48/apps.
            const QString folder = icons + QStringLiteral("/%1x%1/apps").arg(size);
            QDir().mkpath(folder);
            // save() has no folder parameter, so the target is switched here; pictures for the
            // output folder must be saved before this loop.
            g_out = folder;
            save(windowIcon(size), "korvanex.png");
        }
    }
    return 0;
}
