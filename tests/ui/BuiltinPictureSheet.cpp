// Renders every built-in picture to PNG files for a look by eye: picture-N.png as the program
// gets it, and sheet.png with each picture drawn over the screen background the way screens
// draw icons (pure white transparent), labelled with its number.
// Usage: builtin_picture_sheet OUTPUT_DIRECTORY
#include "ui/BuiltinPictures.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <array>
#include <cstdio>

namespace {

// The length is written out, so adding a number means raising 22 too; otherwise the code doesn't
// compile.
constexpr std::array<int, 22> pictureNumbers{128, 177, 181, 182, 183, 184, 185, 186, 187, 188, 189,
                                             190, 191, 192, 193, 194, 195, 196, 197, 198, 199, 200};
// A 59-pixel icon drawn 6 pixels below the top of its tile covers rows 6 to 64, clear of the label
// that starts at row 67.
constexpr int tileWidth = 72;
constexpr int tileHeight = 84;
constexpr int columns = 6;

QImage withWhiteTransparent(const QImage& picture) {
    QImage keyed = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < keyed.height(); ++y) {
        for (int x = 0; x < keyed.width(); ++x) {
            // The mask leaves alpha out of the comparison. Only exact white is cleared; a pixel
            // one step darker stays opaque.
            if ((keyed.pixel(x, y) & 0xFFFFFFu) == 0xFFFFFFu) {
                keyed.setPixel(x, y, 0);
            }
        }
    }
    return keyed;
}

QImage contactSheet() {
    // Rounds up so that a partly filled last row gets its space: (22 + 5) / 6 gives 4 rows.
    const int rows = (static_cast<int>(pictureNumbers.size()) + columns - 1) / columns;
    QImage sheet(columns * tileWidth, rows * tileHeight, QImage::Format_RGB32);
    QPainter painter(&sheet);
    // Stretched over all 432 by 336 pixels, this also gives every pixel a value, which a new
    // QImage doesn't do.
    painter.drawImage(sheet.rect(), velotrix::builtinPicture(181));
    int index = 0;
    for (const int number : pictureNumbers) {
        const QRect tile((index % columns) * tileWidth, (index / columns) * tileHeight, tileWidth,
                         tileHeight);
        QImage picture = velotrix::builtinPicture(number);
        // Number 181 is the background itself, so it is shrunk to icon size and drawn without the
        // white treatment.
        if (number == 181) {
            picture = picture.scaled(59, 59);
        }
        const QPoint origin(tile.x() + (tileWidth - picture.width()) / 2, tile.y() + 6);
        painter.drawImage(origin, number == 181 ? picture : withWhiteTransparent(picture));
        painter.setPen(QColor(0, 85, 150));
        painter.drawText(QRect(tile.x(), tile.bottom() - 16, tileWidth, 14), Qt::AlignCenter,
                         QString::number(number));
        ++index;
    }
    return sheet;
}

} // namespace

int main(int argc, char** argv) {
    // This must happen before QGuiApplication is constructed, which reads the variable; a platform
    // chosen by the caller is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication application(argc, argv);
    // Counted after Qt has taken its own options out of argv, so those don't upset the check.
    if (argc != 2) {
        std::fprintf(stderr, "usage: builtin_picture_sheet OUTPUT_DIRECTORY\n");
        return 2;
    }
    const QDir output(QString::fromLocal8Bit(argv[1]));
    // The path "." creates the directory itself with any missing parents, and succeeds if it
    // already exists.
    if (!output.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    for (const int number : pictureNumbers) {
        const QString name = QStringLiteral("picture-%1.png").arg(number);
        if (!velotrix::builtinPicture(number).save(output.filePath(name))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
            return 1;
        }
    }
    if (!contactSheet().save(output.filePath(QStringLiteral("sheet.png")))) {
        std::fprintf(stderr, "cannot write sheet.png\n");
        return 1;
    }
    return 0;
}
