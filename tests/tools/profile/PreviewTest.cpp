// velotrix-preview: every picture at both sizes for the shipped profiles, a profile's
// own background reaching the pictures, and the refusal of a profile the application would
// not load.
#include "ProfileFixtures.h"

#include <QImage>
#include <QString>
#include <gtest/gtest.h>

namespace velotrix::test {
namespace {

// A file that is missing or cannot be decoded gives a null QImage instead of an error, which is
// why the size test asserts on isNull before it looks at the dimensions.
QImage picture(const std::filesystem::path& file) {
    return QImage(QString::fromStdString(file.string()));
}

// The expected names without size and extension: 18 fixed ones and 8 result screens, 26 in total.
// A screen added to the tool has to be added here too, or the count in the first test no longer
// matches.
std::vector<std::string> pictureNames() {
    std::vector<std::string> names{"TitleBar",
                                   "EulaView",
                                   "CustomizeView",
                                   "TabBarView",
                                   "VelotrixView",
                                   "VelotrixSettingsView",
                                   "VelotrixAboutView",
                                   "EnterParametersView-OTP",
                                   "EnterParametersView-Signature",
                                   "EnterParametersView-TokenInfo",
                                   "VelotrixInfoView",
                                   "ChangePasswordView",
                                   "SelectActivationView",
                                   "OfflineActivationView",
                                   "OnlineActivationView",
                                   "SelectSynchronizeTimeView",
                                   "SelectOnlineNewsView",
                                   "ProviderInfoView"};
    // Each of the four sets gives a picture without and one with a host code, for example
    // ResultView-Back and ResultView-Back-hostcode.
    for (const char* set : {"Back", "Done", "BackNext", "Exit"}) {
        names.push_back(std::string("ResultView-") + set);
        names.push_back(std::string("ResultView-") + set + "-hostcode");
    }
    return names;
}

TEST(PreviewTest, ShippedProfilesGiveEveryPictureAtBothSizes) {
    for (const std::filesystem::path& profile : {demoProfile(), minimalProfile()}) {
        SCOPED_TRACE(profile.string());
        // A new directory for each profile, so pictures left by the first cannot stand in for ones
        // the second failed to write.
        ScratchDirectory out;
        const ProgramRun run = runPreviewTool(
            {profile.string(), "--out", out.path().string(), "--dtd", shippedDtd().string()});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // 26 names at two sizes make 52. The count catches pictures the list does not know, while
        // the loop below catches listed ones that were not written.
        EXPECT_EQ(run.value("pictures"), std::to_string(2 * pictureNames().size()));
        for (const std::string& name : pictureNames()) {
            // The sizes are also part of the file names, as in TitleBar-480x640.png.
            for (const auto& [width, height] : {std::pair{480, 640}, std::pair{240, 320}}) {
                const std::string file =
                    name + "-" + std::to_string(width) + "x" + std::to_string(height) + ".png";
                const QImage image = picture(out.path() / file);
                ASSERT_FALSE(image.isNull()) << file;
                EXPECT_EQ(image.width(), width) << file;
                // The screens are the client area plus the soft-key bar; the title bar is
                // one row of it.
                if (name == "TitleBar") {
                    // The limit is 160 pixels for the 640 high size and 80 for the 320 high one.
                    EXPECT_LT(image.height(), height / 4) << file;
                } else {
                    EXPECT_GT(image.height(), height) << file;
                }
            }
        }
    }
}

// Draws one screen with a background of a colour the shipped pictures do not have at the sampled
// point, then repeats the run with the minimal profile as a control.
TEST(PreviewTest, TheProfilesOwnBackgroundIsDrawn) {
    ScratchDirectory profile;
    // The image lies in images/ beside the document, while its URL has the path /p/b.png. Only the
    // file name b.png is common to both, so the test relies on the tool finding the local file by
    // it.
    std::filesystem::create_directories(profile.path() / "images");
    // One solid colour means that the sampled pixel is the same however the small image is
    // stretched or repeated, and PNG is lossless, so the exact value can be compared.
    QImage magenta(8, 8, QImage::Format_RGB32);
    magenta.fill(qRgb(255, 0, 255));
    ASSERT_TRUE(magenta.save(QString::fromStdString((profile.path() / "images/b.png").string())));
    const std::filesystem::path document = profile.write(
        "VELOTRIX.xml",
        documentWith(identifierElementFor("127.0.0.1") +
                     "<CustomImages><CustomImage id=\"DefaultBackground\"><URL scheme=\"http\">"
                     "<URLAuthority>127.0.0.1</URLAuthority><URLPath>/p/b.png</URLPath></URL>"
                     "</CustomImage></CustomImages>"));
    ScratchDirectory out;
    const ProgramRun run = runPreviewTool(
        {document.string(), "--out", out.path().string(), "--dtd", shippedDtd().string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Below the title bar, left of the centred texts.
    const QImage image = picture(out.path() / "ResultView-Back-240x320.png");
    // Column 2, row 150. The size test keeps the title bar of this size under 80 pixels, so the
    // row is well below it.
    EXPECT_EQ(image.pixel(2, 150), qRgb(255, 0, 255));

    // Without this control the first check would also pass if the screen were magenta for every
    // profile. The picture is decoded into memory before the lambda returns, so the directory may
    // vanish with it.
    const QImage shipped = [] {
        ScratchDirectory plain;
        runPreviewTool({minimalProfile().string(), "--out", plain.path().string(), "--dtd",
                        shippedDtd().string()});
        return picture(plain.path() / "ResultView-Back-240x320.png");
    }();
    EXPECT_NE(shipped.pixel(2, 150), qRgb(255, 0, 255));
}

TEST(PreviewTest, AProfileTheApplicationWouldNotLoadIsRefused) {
    ScratchDirectory dir;
    // The start tag is never closed, so the document fails as XML before any DTD rule matters.
    const std::filesystem::path broken = dir.write("VELOTRIX.xml", "<VelotrixCustomization>");
    const ProgramRun run = runPreviewTool(
        {broken.string(), "--out", (dir.path() / "out").string(), "--dtd", shippedDtd().string()});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("not well-formed"), std::string::npos) << run.err;
    // The output directory is deliberately not created beforehand: a refused profile must leave
    // nothing behind, not even an empty directory.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out"));

    // Leaves out --out and the DTD. A refused profile and a usage error share exit code 2, so only
    // the text on the error stream tells them apart.
    const ProgramRun usage = runPreviewTool({broken.string()});
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_NE(usage.err.find("--out"), std::string::npos);
    EXPECT_NE(usage.err.find("velotrix-preview: "), std::string::npos) << usage.err;
}

} // namespace
} // namespace velotrix::test
