/*
 * Runs the step that puts downloaded pictures in place and checks what is left on disk. A download
 * waits under the image's name with ".new" added; the image in use is set aside as ".sav", the
 * download takes its name, and the backup comes back if that move fails. A parameterised test
 * takes a single entry through combinations of existing files, while the later tests run a whole
 * catalogue. Files are written before the install call and read back or listed after it.
 */
#include "ui/ImageInstall.h"

#include "TestImages.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <ostream>

namespace velotrix {

// googletest finds this through the enum's namespace and prints a name in failure messages instead
// of raw bytes.
void PrintTo(ImageInstallOutcome outcome, std::ostream* out) {
    // The value is used as an index, so the names must stay in the order of the enumerators, and a
    // new enumerator needs its name here.
    const char* names[] = {"NotDownloaded", "Installed", "BackupFailed", "RolledBack"};
    *out << names[static_cast<int>(outcome)];
}

namespace {

using test::downloadedImage;

// Three different contents let a test tell from the bytes which of the files ended up under a
// name.
const QByteArray oldBytes("old image");
const QByteArray newBytes("new image");
const QByteArray staleBytes("stale backup");

// One image entry: which files exist before, the outcome, and what is left after.
struct InstallCase {
    // Also becomes the last part of the test's name, so it must be unique and made of letters and
    // digits.
    const char* name;
    bool hasAuthority;
    bool installed;   // the image file exists
    bool downloaded;  // the ".new" file exists
    bool staleBackup; // a ".sav" file exists
    ImageInstallOutcome outcome;
    QByteArray image;    // contents of the image file after; empty: missing
    QByteArray download; // contents of ".new" after
    QByteArray backup;   // contents of ".sav" after
};

void PrintTo(const InstallCase& c, std::ostream* out) {
    *out << c.name;
}

class InstallOneImageTest : public testing::TestWithParam<InstallCase> {};

// Builds the starting files from the case's flags, installs once, then compares the image, the
// download and the backup. The outcome alone would not show a leftover or a lost file.
TEST_P(InstallOneImageTest, LeavesTheExpectedFiles) {
    const InstallCase& c = GetParam();
    const test::ImageFolder folder;
    const QString name = QStringLiteral("logo.png");
    if (c.installed)
        folder.write(name, oldBytes);
    if (c.downloaded)
        folder.write(name + QLatin1String(".new"), newBytes);
    if (c.staleBackup)
        folder.write(name + QLatin1String(".sav"), staleBytes);
    // The entry starts out as downloaded; clearing the authority is the one change that turns it
    // into an entry with nothing to install, even if a ".new" file lies there.
    UrlSpec image = downloadedImage(name);
    if (!c.hasAuthority)
        image.authority.clear();

    EXPECT_EQ(installDownloadedImage(folder.directory(), image), c.outcome);
    EXPECT_EQ(folder.read(name), c.image);
    EXPECT_EQ(folder.read(name + QLatin1String(".new")), c.download);
    // No case expects a backup to remain, so after a success as well as after a rollback the
    // ".sav" name must be free again.
    EXPECT_EQ(folder.read(name + QLatin1String(".sav")), c.backup);
}

// A missing download counts as a failed move, so it gives RolledBack even in NothingAtAll, where
// there is no image to restore. With a lone backup the download decides: present, the new image
// wins and the backup goes; absent, the backup becomes the image again.
INSTANTIATE_TEST_SUITE_P(
    Cases, InstallOneImageTest,
    testing::Values(InstallCase{.name = "Replaced",
                                .hasAuthority = true,
                                .installed = true,
                                .downloaded = true,
                                .staleBackup = false,
                                .outcome = ImageInstallOutcome::Installed,
                                .image = newBytes,
                                .download = {},
                                .backup = {}},
                    InstallCase{.name = "FirstInstall",
                                .hasAuthority = true,
                                .installed = false,
                                .downloaded = true,
                                .staleBackup = false,
                                .outcome = ImageInstallOutcome::Installed,
                                .image = newBytes,
                                .download = {},
                                .backup = {}},
                    InstallCase{.name = "NoDownloadRollsBack",
                                .hasAuthority = true,
                                .installed = true,
                                .downloaded = false,
                                .staleBackup = false,
                                .outcome = ImageInstallOutcome::RolledBack,
                                .image = oldBytes,
                                .download = {},
                                .backup = {}},
                    InstallCase{.name = "NothingAtAll",
                                .hasAuthority = true,
                                .installed = false,
                                .downloaded = false,
                                .staleBackup = false,
                                .outcome = ImageInstallOutcome::RolledBack,
                                .image = {},
                                .download = {},
                                .backup = {}},
                    // A backup left by an interrupted install is older than the image in place.
                    InstallCase{.name = "StaleBackupIsRemoved",
                                .hasAuthority = true,
                                .installed = true,
                                .downloaded = true,
                                .staleBackup = true,
                                .outcome = ImageInstallOutcome::Installed,
                                .image = newBytes,
                                .download = {},
                                .backup = {}},
                    // Interrupted after setting the image aside: the backup is the only copy of it.
                    InstallCase{.name = "LoneBackupComesBackWhenTheMoveFails",
                                .hasAuthority = true,
                                .installed = false,
                                .downloaded = false,
                                .staleBackup = true,
                                .outcome = ImageInstallOutcome::RolledBack,
                                .image = staleBytes,
                                .download = {},
                                .backup = {}},
                    InstallCase{.name = "LoneBackupIsReplaced",
                                .hasAuthority = true,
                                .installed = false,
                                .downloaded = true,
                                .staleBackup = true,
                                .outcome = ImageInstallOutcome::Installed,
                                .image = newBytes,
                                .download = {},
                                .backup = {}},
                    InstallCase{.name = "NoAuthority",
                                .hasAuthority = false,
                                .installed = true,
                                .downloaded = true,
                                .staleBackup = false,
                                .outcome = ImageInstallOutcome::NotDownloaded,
                                .image = oldBytes,
                                .download = newBytes,
                                .backup = {}}),
    [](const testing::TestParamInfo<InstallCase>& param) { return param.param.name; });

// Shows that entries are independent: one that has to roll back neither stops the ones after it
// nor undoes the ones before it.
TEST(InstallImagesTest, AFailureInTheMiddleRestoresItsImageAndTheOthersAreInstalled) {
    const test::ImageFolder folder;
    CustomCatalog catalogue;
    const QString names[] = {QStringLiteral("background.png"), QStringLiteral("otp.png"),
                             QStringLiteral("news.png")};
    *catalogue.imageForKey("DefaultBackground") = downloadedImage(names[0]);
    *catalogue.imageForKey("VelotrixViewImageOTP") = downloadedImage(names[1]);
    *catalogue.imageForKey("VelotrixAboutViewImageOnlineNews") = downloadedImage(names[2]);
    // Each image starts with the old bytes, so old bytes afterwards mean restored or untouched,
    // and new bytes mean installed.
    for (const QString& name : names)
        folder.write(name, oldBytes);
    // The middle image's download is missing, so moving it into place fails.
    folder.write(names[0] + QLatin1String(".new"), newBytes);
    folder.write(names[2] + QLatin1String(".new"), newBytes);

    installDownloadedImages(folder.directory(), catalogue);

    EXPECT_EQ(folder.read(names[0]), newBytes);
    EXPECT_EQ(folder.read(names[1]), oldBytes);
    EXPECT_EQ(folder.read(names[2]), newBytes);
    // The listing gives each file with its contents in hex, so it also proves that no ".new" or
    // ".sav" file is left. The expected lines are in alphabetical order, which puts news before
    // otp.
    EXPECT_EQ(folder.listing(),
              QStringList({QStringLiteral("images"),
                           QStringLiteral("images/background.png=") + newBytes.toHex(),
                           QStringLiteral("images/news.png=") + newBytes.toHex(),
                           QStringLiteral("images/otp.png=") + oldBytes.toHex()}));
}

// Here the backup's name is blocked, so the first image cannot be set aside. The entry has to fail
// before its image is touched, and the other entry must still be installed.
TEST(InstallImagesTest, ABackupThatCannotBeRemovedFailsItsEntryAndIsReported) {
    const test::ImageFolder folder;
    CustomCatalog catalogue;
    *catalogue.imageForKey("VelotrixViewImageOTP") = downloadedImage(QStringLiteral("otp.png"));
    *catalogue.imageForKey("VelotrixViewImageSignature") =
        downloadedImage(QStringLiteral("sign.png"));
    folder.write(QStringLiteral("otp.png"), oldBytes);
    folder.write(QStringLiteral("otp.png.new"), newBytes);
    folder.write(QStringLiteral("sign.png.new"), newBytes);
    // A folder with content under the backup's name cannot be removed as a file.
    ASSERT_TRUE(QDir().mkpath(folder.imagePath(QStringLiteral("otp.png.sav"))));
    // The file inside keeps the folder from being removed even by a call that deletes empty
    // folders.
    folder.write(QStringLiteral("otp.png.sav/keep"), staleBytes);

    // One failed entry is enough for a false result, although sign.png is installed in the same
    // run.
    EXPECT_FALSE(installDownloadedImages(folder.directory(), catalogue));
    EXPECT_EQ(folder.read(QStringLiteral("otp.png")), oldBytes);
    EXPECT_EQ(folder.read(QStringLiteral("sign.png")), newBytes);

    // Everything in place, and entries without an authority, count as installed.
    const test::ImageFolder clean;
    // The same catalogue is used with a fresh folder, so the blocked backup is the difference that
    // turns the result from false to true. Neither image exists beforehand, which makes both first
    // installs.
    clean.write(QStringLiteral("otp.png.new"), newBytes);
    clean.write(QStringLiteral("sign.png.new"), newBytes);
    EXPECT_TRUE(installDownloadedImages(clean.directory(), catalogue));
}

TEST(InstallImagesTest, TheCustomizeImageIsNeverInstalled) {
    const test::ImageFolder folder;
    CustomCatalog catalogue;
    *catalogue.imageForKey("VelotrixSettingsViewImageCustomize") =
        downloadedImage(QStringLiteral("customize.png"));
    folder.write(QStringLiteral("customize.png"), oldBytes);
    // The entry has an authority and its download is waiting, everything another entry would need
    // to be replaced. What keeps it out is its catalogue key.
    folder.write(QStringLiteral("customize.png.new"), newBytes);

    installDownloadedImages(folder.directory(), catalogue);

    // Both files are checked: the old image must stay, and the download must be neither moved nor
    // deleted.
    EXPECT_EQ(folder.read(QStringLiteral("customize.png")), oldBytes);
    EXPECT_EQ(folder.read(QStringLiteral("customize.png.new")), newBytes);
}

TEST(InstallImagesTest, HostileNamesRenameNothing) {
    const QString hostile[] = {QString(),
                               QStringLiteral("."),
                               QStringLiteral(".."),
                               QStringLiteral("a\\b"),
                               QStringLiteral("..\\x"),
                               QStringLiteral("a\x01"),
                               QStringLiteral("a\tb"),
                               QStringLiteral("a\x7f")};
    // A fresh folder for each name keeps the files of one round out of the next round's listing.
    for (const QString& name : hostile) {
        const test::ImageFolder folder;
        // Files a careless installer would move, in the folder and around it.
        for (const QString& file : {name, name + QLatin1String(".new"),
                                    name + QLatin1String(".sav"), QStringLiteral("x.new")}) {
            // These three cannot be created as files, but their variants can: for "." the files
            // "..new" and "..sav" are still written.
            if (!file.isEmpty() && file != QLatin1String(".") && file != QLatin1String(".."))
                folder.write(file, newBytes);
        }
        // This file lies beside the images folder, where "..\x" would lead if its backslash were
        // taken as a separator.
        QFile outside(folder.directory().filePath(QStringLiteral("x.new")));
        ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
        outside.close();
        // Taken once the files are all in place, so a later difference can come only from the
        // install calls.
        const QStringList before = folder.listing();

        CustomCatalog catalogue;
        *catalogue.imageForKey("VelotrixViewImageOTP") = downloadedImage(name);
        // The path is set directly so that the name is the raw text after "/img/", whatever the
        // helper made of it. The empty name leaves "/img/", whose last segment is "img/".
        catalogue.imageForKey("VelotrixViewImageOTP")->path = QStringLiteral("/img/") + name;
        EXPECT_EQ(installDownloadedImage(folder.directory(),
                                         catalogue.image(ImageKey::VelotrixViewImageOTP)),
                  ImageInstallOutcome::NotDownloaded)
            << name.toStdString();
        // The single-entry call has to report the refusal; the catalogue run is then tried on the
        // same files, so the final listing covers both.
        installDownloadedImages(folder.directory(), catalogue);

        // Contents are part of the listing, so a file overwritten in place would be noticed as
        // well as a renamed one.
        EXPECT_EQ(folder.listing(), before) << name.toStdString();
    }
}

} // namespace
} // namespace velotrix
