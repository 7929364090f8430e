/*
 * Swaps a downloaded document over the installed one in a temporary directory, then checks both
 * the outcome and the files left on disk. A test writes the names under xml/ that it needs, calls
 * swapInDownloadedDocument on the directory's root and reads them back, where nullopt means the
 * file is gone. Failures are forced through the file system or through a rename function passed
 * in.
 */
#include "online/download/DocumentSwap.h"

#include "DownloadHarness.h"

#include <gtest/gtest.h>

namespace velotrix::test {
namespace {

const QString installed = QStringLiteral("xml/VELOTRIX.xml");
const QString backup = QStringLiteral("xml/VELOTRIX.xml.old");
const QString downloaded = QStringLiteral("xml/tmp_VELOTRIX.xml");

// Every move but the one of the downloaded document in place.
bool refuseDownloaded(const QString& from, const QString& to) {
    // Only the move whose source is the downloaded document fails. Setting the installed document
    // aside and moving it back still reach renameFile.
    return !from.endsWith(QStringLiteral("tmp_VELOTRIX.xml")) && renameFile(from, to);
}

TEST(DocumentSwap, ReplacesAndLeavesNoBackup) {
    // In the second pass the empty string leaves the directory without an installed document, so
    // the swap has nothing to set aside and must still succeed.
    for (const bool wasInstalled : {true, false}) {
        DownloadDirectory dir(wasInstalled ? "old" : "");
        ASSERT_TRUE(dir.ok());
        ASSERT_TRUE(dir.write(downloaded, "new"));
        ASSERT_TRUE(dir.write(backup, "stale backup of an interrupted run"));

        EXPECT_EQ(swapInDownloadedDocument(dir.root()), DocumentSwapOutcome::Replaced);
        EXPECT_EQ(dir.read(installed), "new");
        EXPECT_EQ(dir.read(backup), std::nullopt);
        EXPECT_EQ(dir.read(downloaded), std::nullopt);
    }
}

TEST(DocumentSwap, BackupThatCannotBeRemovedLeavesTheInstalledDocument) {
    DownloadDirectory dir("old");
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(dir.write(downloaded, "new"));
    // A directory with content under the backup's name cannot be removed as a file.
    ASSERT_TRUE(dir.write(backup + QStringLiteral("/keep"), "x"));

    EXPECT_EQ(swapInDownloadedDocument(dir.root()), DocumentSwapOutcome::CannotSetAside);
    EXPECT_EQ(dir.read(installed), "old");
}

TEST(DocumentSwap, FailedReplacementPutsTheInstalledDocumentBack) {
    DownloadDirectory dir("old");
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(dir.write(downloaded, "new"));

    EXPECT_EQ(swapInDownloadedDocument(dir.root(), refuseDownloaded),
              DocumentSwapOutcome::CannotReplace);
    // Reading "old" here shows that the set-aside document was moved back, not merely kept as the
    // backup.
    EXPECT_EQ(dir.read(installed), "old");
    EXPECT_EQ(dir.read(backup), std::nullopt);
}

} // namespace
} // namespace velotrix::test
