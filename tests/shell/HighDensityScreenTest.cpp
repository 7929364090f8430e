// A screen on a display of device pixel ratio 2 (QT_SCALE_FACTOR=2, set before Qt starts): the
// background, the title bar's picture and icon and the window icon have twice the pixels of
// their logical size and show the built-in artwork rendered at those pixels, not a stretch of
// a small picture.
#include "shell/ScreenBase.h"
#include "ui/BuiltinPictures.h"
#include "ui/Pictures.h"
#include "ui/TitleBar.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velotrix {
namespace {

constexpr int titleIcon = 190;

class TitledScreen : public ScreenBase {
public:
    using ScreenBase::ScreenBase;
    TitleBar* title = nullptr;

protected:
    void layoutScreen() override {
        title = createTitleBar(QStringLiteral("Title"), UrlSpec(), titleIcon);
    }
};

// The device pixels of a logical rectangle of image (ratio 2), without the ratio.
QImage devicePart(const QImage& image, QRect logical) {
    QImage part = image.copy(QRect(logical.topLeft() * 2, logical.size() * 2));
    part.setDevicePixelRatio(1.0);
    return part.convertToFormat(QImage::Format_ARGB32);
}

TEST(HighDensityScreenTest, PicturesHaveTheDisplaysDevicePixels) {
    ASSERT_EQ(qApp->devicePixelRatio(), 2.0);
    CustomCatalog catalogue;
    StyleCache styles{catalogue};
    QTemporaryDir dir;
    ScreenPictures shared;
    const ScreenEnvironment env{catalogue,  styles,         AppDirectory(dir.path()),
                                {240, 320}, builtinPicture, &shared};
    TitledScreen screen(ScreenId::VelotrixView, env);
    screen.show();
    ASSERT_NE(screen.title, nullptr);

    const QImage& background = screen.backgroundBitmap();
    EXPECT_EQ(background.size(), QSize(480, 640));
    EXPECT_EQ(background.devicePixelRatio(), 2.0);
    QImage direct = background;
    direct.setDevicePixelRatio(1.0);
    EXPECT_EQ(direct, builtinPicture(181, QSize(480, 640)));

    const QImage& title = screen.title->picture();
    const QSize bar = screen.title->size();
    EXPECT_EQ(title.size(), bar * 2);
    EXPECT_EQ(title.devicePixelRatio(), 2.0);
    // The icon square at (3, 3) is the artwork rendered at its device pixels, white left out
    // (the background shows there), so its opaque pixels match a direct rendering.
    const int side = titleIconSide(bar.height());
    ASSERT_GT(side, 1);
    const QImage icon = devicePart(title, QRect(3, 3, side, side));
    const QImage artwork = builtinPicture(titleIcon, QSize(2 * side, 2 * side));
    int opaque = 0;
    int doubledBlocks = 0;
    for (int y = 0; y < icon.height(); ++y) {
        for (int x = 0; x < icon.width(); ++x) {
            const QRgb drawn = artwork.pixel(x, y);
            if ((drawn & 0x00FFFFFFu) != 0x00FFFFFFu) {
                ++opaque;
                EXPECT_EQ(icon.pixel(x, y), artwork.pixel(x, y)) << x << "," << y;
            }
        }
    }
    for (int y = 0; y + 1 < icon.height(); y += 2) {
        for (int x = 0; x + 1 < icon.width(); x += 2) {
            const QRgb corner = icon.pixel(x, y);
            doubledBlocks += icon.pixel(x + 1, y) == corner && icon.pixel(x, y + 1) == corner &&
                             icon.pixel(x + 1, y + 1) == corner;
        }
    }
    EXPECT_GT(opaque, side * side / 2);
    // Smooth edges: far from every 2 x 2 block being one colour.
    EXPECT_LT(doubledBlocks, side * side);

    // What reaches the screen: the grabbed title bar has the same device pixels.
    const QImage grabbed = screen.grab(QRect(QPoint(0, 0), bar)).toImage();
    EXPECT_EQ(grabbed.size(), bar * 2);
    EXPECT_EQ(devicePart(grabbed, QRect(3, 3, side, side)), icon);

    const QPixmap windowIcon = QGuiApplication::windowIcon().pixmap(QSize(16, 16), 2.0);
    EXPECT_EQ(windowIcon.size(), QSize(32, 32));
    screen.done(0);
}

} // namespace
} // namespace velotrix

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
