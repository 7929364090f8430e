#include "ui/ImageFiles.h"

#include "TestImages.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace velotrix {
namespace {

UrlSpec withPath(const QString& path) {
    UrlSpec image;
    image.path = path;
    return image;
}

TEST(ImageNameTest, LastSegmentOfThePath) {
    struct Case {
        const char* path;
        const char* name;
    };
    // A slash at the very end does not separate: "/img/" gives "img/" and "//" gives "/", not an
    // empty name. The slash stays in the result, which lets the file name check refuse such a
    // path.
    const Case cases[] = {{"/img/logo.png", "logo.png"},
                          {"logo.png", "logo.png"},
                          {"/a/b/c.bmp", "c.bmp"},
                          {"/img/", "img/"},
                          {"img/", "img/"},
                          {"/", "/"},
                          {"//", "/"},
                          {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(imageNameOf(withPath(QString::fromLatin1(c.path))), QString::fromLatin1(c.name))
            << c.path;
}

TEST(ImageNameTest, NamesThatNameNoFile) {
    // The zero character needs the explicit length 3, as the text would otherwise end after "a".
    // An empty name makes the path "/x/", whose last segment is "x/", so that case is refused for
    // its slash.
    const QString hostile[] = {QString(),
                               QStringLiteral("."),
                               QStringLiteral(".."),
                               QStringLiteral("a\\b"),
                               QStringLiteral("..\\..\\etc"),
                               QString::fromUtf16(u"a\u0000b", 3),
                               QStringLiteral("a\nb"),
                               QStringLiteral("a\x7f"),
                               QString::fromUtf16(u"a\u0085b"),
                               QStringLiteral("img/")};
    for (const QString& name : hostile) {
        const UrlSpec image = withPath(QStringLiteral("/x/") + name);
        EXPECT_FALSE(imageFileName(image).has_value()) << name.toStdString();
        EXPECT_FALSE(imagePath(AppDirectory(QStringLiteral("/app")), image).has_value());
    }
    // Dots are refused only when they are the whole name, "." or ".."; a leading dot or a space
    // inside is an ordinary file name.
    for (const char* name : {"logo.png", "..png", "a b.png", ".hidden"})
        EXPECT_EQ(imageFileName(withPath(QStringLiteral("/x/") + QLatin1String(name))),
                  QString::fromLatin1(name));
}

TEST(ImageNameTest, PathIsInTheImagesFolder) {
    EXPECT_EQ(imagePath(AppDirectory(QStringLiteral("/app")), withPath(QStringLiteral("/i/l.png"))),
              QStringLiteral("/app/images/l.png"));
}

class LoadImageTest : public testing::Test {
protected:
    static constexpr int fallback = 185;

    QImage load(const QString& path) const {
        return loadImage(m_folder.directory(), withPath(path), fallback, test::standInPicture);
    }
    static bool isFallback(const QImage& image) {
        // The size is compared first, so the pixel is not read from a null or smaller image.
        return image.size() == QSize(59, 59) &&
               image.pixelColor(30, 30) == test::fallbackColor(fallback);
    }

    test::ImageFolder m_folder;
};

TEST_F(LoadImageTest, ReadsEveryFormatTheReaderKnows) {
    const QImage source = test::solidImage(QSize(12, 7), QColor(10, 200, 30));
    for (const char* format : {"PNG", "BMP", "JPG"}) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(source.save(&buffer, format, 100)) << format;
        const QString name = QStringLiteral("logo.") + QString::fromLatin1(format).toLower();
        m_folder.write(name, bytes);

        const QImage loaded = load(QStringLiteral("/img/") + name);
        ASSERT_EQ(loaded.size(), source.size()) << format;
        // Pixel (6, 3) is the middle of the 12 x 7 picture. JPG is lossy, so green may differ by
        // up to 8 from the 200 that was saved.
        const QColor centre = loaded.pixelColor(6, 3);
        EXPECT_NEAR(centre.green(), 200, 8) << format;
    }
}

// A picture is decoded only within 2048 pixels a side, in every format: a small file of a huge
// picture would cost seconds and hundreds of megabytes. One bit a pixel keeps the files small.
TEST_F(LoadImageTest, PicturesBeyondTheBudgetGiveTheFallback) {
    // The limit holds for each side on its own: 2049 x 1 is refused although it has far fewer
    // pixels than the accepted 2048 x 2048.
    const struct {
        QSize size;
        bool decoded;
    } cases[] = {
        {{2048, 2048}, true}, {{2049, 1}, false}, {{1, 2049}, false}, {{4000, 4000}, false}};
    for (const auto& c : cases) {
        QImage picture(c.size, QImage::Format_Mono);
        // A new QImage has undefined contents, so its bits are set before it is saved.
        picture.fill(1);
        for (const char* format : {"PNG", "BMP"}) {
            const QString name = QStringLiteral("big.") + QString::fromLatin1(format).toLower();
            QByteArray bytes;
            QBuffer buffer(&bytes);
            ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
            ASSERT_TRUE(picture.save(&buffer, format));
            m_folder.write(name, bytes);

            const QImage loaded = load(QStringLiteral("/img/") + name);
            EXPECT_EQ(loaded.size() == c.size, c.decoded) << format << " " << c.size.width();
            // None of the sizes is 59 x 59, so a decoded picture cannot pass for the fallback.
            EXPECT_EQ(isFallback(loaded), !c.decoded) << format << " " << c.size.width();
            // The decoder itself reports the refusal with an empty result; putting a fallback in
            // its place is left to loadImage.
            EXPECT_EQ(decodePictureFile(m_folder.imagePath(name)).has_value(), c.decoded);
        }
    }
}

TEST_F(LoadImageTest, MissingOrUndecodableFileGivesTheFallback) {
    // The PNG signature is intact and what follows is not, so the file looks like a PNG at its
    // start and fails in decoding.
    m_folder.write(QStringLiteral("broken.png"), QByteArray("\x89PNG\r\n\x1a\n garbage", 17));
    m_folder.write(QStringLiteral("empty.bmp"), QByteArray());
    EXPECT_TRUE(isFallback(load(QStringLiteral("/img/missing.png"))));
    EXPECT_TRUE(isFallback(load(QStringLiteral("/img/broken.png"))));
    EXPECT_TRUE(isFallback(load(QStringLiteral("/img/empty.bmp"))));
    // Without a fallback function a failed load gives a null image, which callers have to expect.
    EXPECT_TRUE(loadImage(m_folder.directory(), withPath(QStringLiteral("/img/missing.png")),
                          fallback, nullptr)
                    .isNull());
}

TEST_F(LoadImageTest, TheApplicationsFallbackIsTheBuiltInPicture) {
    const UrlSpec missing = withPath(QStringLiteral("/img/missing.png"));
    // With the last argument left out, the default source of fallbacks is used, and the number
    // chooses the picture: 185 and 181 give different sizes.
    EXPECT_EQ(loadImage(m_folder.directory(), missing, 185).size(), QSize(59, 59));
    EXPECT_EQ(loadImage(m_folder.directory(), missing, 181).size(), QSize(300, 300));
}

TEST_F(LoadImageTest, ANameThatNamesNoFileReadsNothing) {
    // Each file exists and decodes; only its name keeps it from being read.
    const QImage decodable = test::solidImage(QSize(4, 4), Qt::cyan);
    m_folder.writePng(QStringLiteral("a\\b"), decodable);
    m_folder.writePng(QStringLiteral("a\x01"), decodable);
    m_folder.writePng(QStringLiteral("logo.png"), decodable);
    // This load shows that the picture is readable under a plain name, so the fallbacks below come
    // from the names and not from the content.
    EXPECT_FALSE(isFallback(load(QStringLiteral("/img/logo.png"))));
    EXPECT_TRUE(isFallback(load(QStringLiteral("/img/a\\b"))));
    EXPECT_TRUE(isFallback(load(QStringLiteral("/img/a\x01"))));
    // The name here is "logo.png/", and it must not be trimmed to the existing logo.png.
    EXPECT_TRUE(isFallback(load(QStringLiteral("/img/logo.png/"))));
    EXPECT_TRUE(isFallback(load(QStringLiteral("/img/.."))));
    EXPECT_TRUE(isFallback(load(QString())));
}

} // namespace
} // namespace velotrix
