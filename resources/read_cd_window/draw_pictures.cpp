// Draws the pictures of the read-CD window into PNG files in the folder given as argument:
// the CD-ROM drive on pure red, the two folder images on pure blue (those colours are made
// transparent by the window), the drive-type pictures of the drive list and the button glyphs
// with their greyed forms. Run it again after changing a picture and commit the PNG files.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// Set once in main() before the first save(), which builds each path from it.
QString g_folder;

void save(const QImage& image, const char* name) {
    const QString path = g_folder + "/" + name;
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        // The first failure ends the run with code 1; pictures saved before it stay in the folder.
        std::exit(1);
    }
}

// A picture on a key colour, drawn without antialiasing so that no pixel blends into the key.
QImage keyed(int w, int h, QColor key, const std::function<void(QPainter&)>& draw) {
    // RGB32 has no alpha channel, so transparency rests on pixels that hold exactly the key
    // colour.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(key);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    draw(p);
    return image;
}

QImage clear(int w, int h, const std::function<void(QPainter&)>& draw) {
    QImage image(w, h, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it must be cleared before anything is drawn over it.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    draw(p);
    return image;
}

// The greyed form of a glyph: its shape in grey with a white shadow, as disabled buttons show.
QImage greyed(const QImage& glyph) {
    QImage shape = glyph.convertToFormat(QImage::Format_ARGB32);
    QImage out(shape.size(), QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    for (int y = 0; y < shape.height(); ++y) {
        for (int x = 0; x < shape.width(); ++x) {
            const int alpha = qAlpha(shape.pixel(x, y));
            // The shadow of the last column and row would fall outside the image, so it is
            // skipped.
            if (alpha > 0 && x + 1 < out.width() && y + 1 < out.height()) {
                out.setPixel(x + 1, y + 1, qRgba(255, 255, 255, alpha));
            }
        }
    }
    for (int y = 0; y < shape.height(); ++y) {
        for (int x = 0; x < shape.width(); ++x) {
            const QRgb pixel = shape.pixel(x, y);
            const int alpha = qAlpha(pixel);
            if (alpha > 0) {
                // Squeezes brightness into 97 to 128 and inverts it: black gives 128, white gives
                // 128 - 31 = 97. The green (0, 150, 0) has a qGray of 75 and gives 128 - 9 = 119.
                const int grey = 128 - qGray(pixel) / 8;
                out.setPixel(x, y, qRgba(grey, grey, grey, alpha));
            }
        }
    }
    return out;
}

// Draws on a grid 16 wide and 14 high, which fits the 16 by 15 folder images; zipFolderGlyph()
// scales the same grid up. The painter's pen and brush are left changed, so callers set their own
// afterwards.
void folderShape(QPainter& p, bool open) {
    const QColor outline(128, 96, 0);
    p.setPen(outline);
    p.setBrush(QColor(255, 224, 96));
    // Tab and back of the folder.
    p.drawPolygon(QPolygon({{0, 3}, {1, 2}, {5, 2}, {6, 3}, {13, 3}, {13, 13}, {0, 13}}));
    if (open) {
        p.setBrush(QColor(255, 240, 160));
        // The front flap is painted after the back and covers its lower part; its slant makes the
        // folder look open.
        p.drawPolygon(QPolygon({{0, 13}, {3, 6}, {15, 6}, {12, 13}}));
    } else {
        p.setPen(QColor(255, 255, 200));
        p.drawLine(1, 5, 12, 5);
        p.drawLine(1, 5, 1, 12);
    }
}

QImage cdDrive() {
    return keyed(32, 28, QColor(255, 0, 0), [](QPainter& p) {
        // The drive: a grey box seen from the front, with its tray slot and a light.
        p.setPen(QColor(64, 64, 64));
        p.setBrush(QColor(192, 192, 192));
        // An outlined drawRect() covers one pixel more than its size each way: here x 1 to 30 and
        // y 14 to 25, inside the 32 by 28 image.
        p.drawRect(1, 14, 29, 11);
        p.setPen(QColor(255, 255, 255));
        p.drawLine(2, 15, 29, 15);
        p.drawLine(2, 15, 2, 24);
        p.setPen(QColor(96, 96, 96));
        p.drawLine(4, 19, 24, 19);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 160, 0));
        p.drawRect(26, 21, 2, 2);
        // The disc above it, silver with a rainbow sheen and a hole.
        p.setPen(QColor(64, 64, 64));
        p.setBrush(QColor(224, 224, 232));
        // Reaches down to y 16 while the box starts at y 14, so the disc has to be drawn after the
        // box to stand in front of it.
        p.drawEllipse(QRect(7, 1, 18, 15));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(160, 200, 255));
        // Qt counts pie angles in sixteenths of a degree, hence the factor 16. The two sheens
        // start at 30 and 210 degrees, so they lie opposite each other.
        p.drawPie(QRect(9, 3, 14, 11), 30 * 16, 60 * 16);
        p.setBrush(QColor(255, 200, 160));
        p.drawPie(QRect(9, 3, 14, 11), 210 * 16, 60 * 16);
        p.setPen(QColor(64, 64, 64));
        // Must stay equal to the key colour passed to keyed() above, or the hole would show as a
        // red spot.
        p.setBrush(QColor(255, 0, 0));  // the hole shows what lies behind
        p.drawEllipse(QRect(14, 7, 4, 3));
    });
}

QImage driveGlyph(const std::function<void(QPainter&)>& draw) {
    return clear(16, 16, draw);
}

void driveBox(QPainter& p, QColor body) {
    p.setPen(QColor(48, 48, 48));
    p.setBrush(body);
    // The half coordinates centre the one-pixel outline on whole pixels, so antialiasing does not
    // smear its straight edges over two rows.
    p.drawRoundedRect(QRectF(1.5, 5.5, 13, 7), 1.5, 1.5);
    p.setPen(QColor(0, 170, 0));
    p.drawPoint(12, 10);
}

QImage retryGlyph() {
    return clear(20, 20, [](QPainter& p) {
        const QColor green(0, 150, 0);
        const QPointF centre(10.0, 10.0);
        const double radius = 6.0;
        p.setBrush(Qt::NoBrush);
        // Two arcs of the circle, each ending in an arrow head that points along it.
        for (double start : {20.0, 200.0}) {
            const double span = 120.0;
            // The flat cap ends the stroke exactly where the base of the arrow head begins.
            p.setPen(QPen(green, 2.4, Qt::SolidLine, Qt::FlatCap));
            p.drawArc(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius),
                      int(start * 16), int(span * 16));
            const double end = (start + span) * M_PI / 180.0;
            // Angles run counterclockwise but y grows downwards, so the sine is negated. For 140
            // degrees the tip is about (5.4, 6.1), up and left of the centre.
            const QPointF tip = centre + radius * QPointF(std::cos(end), -std::sin(end));
            // The direction of travel at the arc's end, a quarter turn from the radius; at 140
            // degrees it is about (-0.64, 0.77), left and down.
            const QPointF along(-std::sin(end), -std::cos(end));
            const QPointF out(std::cos(end), -std::sin(end));
            p.setPen(Qt::NoPen);
            p.setBrush(green);
            // The point lies 4 ahead of the arc's end and the base is 7.2 wide, three times the
            // stroke, so the head stands out.
            p.drawPolygon(QPolygonF({tip + 4.0 * along, tip + 3.6 * out, tip - 3.6 * out}));
        }
    });
}

QImage okGlyph() {
    return clear(20, 20, [](QPainter& p) {
        // The round caps reach 1.6 beyond the end points, so the points keep that distance from
        // the image border.
        QPen pen(QColor(0, 150, 0), 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.drawPolyline(QPolygonF({{3.5, 10.5}, {8.0, 15.0}, {16.5, 4.5}}));
    });
}

QImage cancelGlyph() {
    return clear(20, 20, [](QPainter& p) {
        QPen pen(QColor(204, 0, 0), 3.2, Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        p.drawLine(QPointF(4.5, 4.5), QPointF(15.5, 15.5));
        p.drawLine(QPointF(15.5, 4.5), QPointF(4.5, 15.5));
    });
}

QImage zipFolderGlyph() {
    return clear(32, 32, [](QPainter& p) {
        // Doubles the 16-unit folder grid to fill the 32 by 32 image; everything drawn below uses
        // the small grid too.
        p.scale(2.0, 2.0);
        // Undoes the antialiasing that clear() switched on, so the folder keeps hard edges.
        p.setRenderHint(QPainter::Antialiasing, false);
        folderShape(p, false);
        // A clamp across the folder with "ZIP" teeth: the archive mark.
        p.setPen(QColor(40, 40, 40));
        p.setBrush(QColor(90, 90, 200));
        p.drawRect(5, 4, 3, 10);
        p.setPen(QColor(230, 230, 230));
        // Alternates between two columns, (6, 5), (7, 6), (6, 7) and so on to (7, 14), which gives
        // the zigzag of the teeth.
        for (int y = 5; y < 14; y += 2) {
            p.drawPoint(6, y);
            p.drawPoint(7, y + 1);
        }
    });
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before QGuiApplication is constructed, since that picks the platform; offscreen
    // lets the tool run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The folder must exist already, because save() does not create it. Wrong usage returns 2, a
    // failed write 1.
    if (argc != 2 || !QDir(argv[1]).exists()) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    g_folder = argv[1];

    save(cdDrive(), "cd_drive.png");
    save(keyed(16, 15, QColor(0, 0, 255), [](QPainter& p) { folderShape(p, false); }),
         "folder_closed.png");
    save(keyed(16, 15, QColor(0, 0, 255), [](QPainter& p) { folderShape(p, true); }),
         "folder_open.png");

    save(driveGlyph([](QPainter& p) {
             p.setPen(QColor(32, 32, 32));
             p.setBrush(QColor(40, 40, 120));
             p.drawRect(QRectF(2.5, 1.5, 11, 13));
             p.setBrush(QColor(210, 210, 210));
             p.drawRect(QRectF(5.5, 1.5, 5, 4));
             p.setBrush(QColor(250, 250, 250));
             p.drawRect(QRectF(4.5, 8.5, 7, 6));
         }),
         "drive_floppy.png");
    save(driveGlyph([](QPainter& p) { driveBox(p, QColor(200, 200, 200)); }), "drive_fixed.png");
    save(driveGlyph([](QPainter& p) {
             driveBox(p, QColor(200, 200, 200));
             p.setPen(QPen(QColor(0, 90, 200), 1.5));
             // The cable leaves the box at its lower edge, y 12.5, and meets the network line at y
             // 15.
             p.drawLine(QPointF(8, 12.5), QPointF(8, 15));
             p.drawLine(QPointF(2, 15), QPointF(14, 15));
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(0, 90, 200));
             p.drawRect(QRectF(3, 1, 10, 4));
         }),
         "drive_network.png");
    save(driveGlyph([](QPainter& p) {
             driveBox(p, QColor(200, 200, 200));
             p.setPen(QColor(64, 64, 64));
             p.setBrush(QColor(225, 225, 235));
             // Drawn after the box so that the disc covers its upper edge: the ellipse reaches y
             // 7.5, the box starts at 5.5.
             p.drawEllipse(QRectF(3.5, 0.5, 9, 7));
             p.setBrush(QColor(200, 200, 200));
             p.drawEllipse(QRectF(7, 3, 2, 1.5));
         }),
         "drive_cdrom.png");
    save(driveGlyph([](QPainter& p) {
             p.setPen(QColor(0, 80, 0));
             p.setBrush(QColor(0, 140, 60));
             p.drawRect(QRectF(1.5, 4.5, 13, 6));
             p.setBrush(QColor(30, 30, 30));
             // Four chips at x 3, 6, 9 and 12; the last ends at 14, still on the board, which ends
             // at 14.5.
             for (int x = 3; x < 14; x += 3) {
                 p.drawRect(QRectF(x, 5.5, 2, 4));
             }
             p.setPen(QColor(200, 170, 0));
             // Seven contacts at even x from 2 to 14, just below the board's lower edge at y 10.5.
             for (int x = 2; x < 15; x += 2) {
                 p.drawLine(x, 11, x, 13);
             }
         }),
         "drive_ramdisk.png");

    // Holds each drawn image so that the normal and the greyed file come from the same pixels.
    const struct {
        QImage image;
        const char* name;
        const char* greyName;
    } glyphs[] = {
        {retryGlyph(), "glyph_retry.png", "glyph_retry_disabled.png"},
        {okGlyph(), "glyph_ok.png", "glyph_ok_disabled.png"},
        {cancelGlyph(), "glyph_cancel.png", "glyph_cancel_disabled.png"},
        {zipFolderGlyph(), "glyph_zip.png", "glyph_zip_disabled.png"},
    };
    for (const auto& glyph : glyphs) {
        save(glyph.image, glyph.name);
        save(greyed(glyph.image), glyph.greyName);
    }
    return 0;
}
