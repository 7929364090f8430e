/*
 * Checks that swapInFile() puts a new file in the place of an old one, or leaves the old one there
 * when that fails. The table lays out up to three files, f, f.new and f.sav, runs one swap and
 * compares the outcome and what f and f.sav hold afterwards. The function that moves files is an
 * argument, which lets a case make the decisive move fail. A separate test blocks the backup's
 * name instead.
 */
#include "platform/FileSwap.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>

namespace velotrix {

// GoogleTest finds this by argument-dependent lookup, so it stands in the enum's own namespace and
// not in the unnamed one below. The names are picked by numeric value: they have to follow the
// order of the enumerators, and a new one needs its name here.
void PrintTo(FileSwapOutcome outcome, std::ostream* out) {
    const char* names[] = {"Replaced", "CannotSetAside", "CannotReplace"};
    *out << names[static_cast<int>(outcome)];
}

namespace {

// Every move but the one of the new file into place.
bool refuseReplacement(const QString& from, const QString& to) {
    // Goes by the source name, so setting f aside as f.sav and moving f.sav back to f still work;
    // refusing those too would leave no way to restore the old file.
    return !from.endsWith(QStringLiteral(".new")) && renameFile(from, to);
}

// Which of the three files exist before (with their own contents), the outcome, and what the
// target and the backup hold after ("" for a missing file).
struct SwapCase {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits and
    // underscores.
    const char* name;
    bool target;
    bool replacement;
    bool backup;
    // False runs the swap with refuseReplacement in place of renameFile.
    bool replacementMoves;
    FileSwapOutcome outcome;
    const char* targetAfter;
    const char* backupAfter;
};

// Without this, GoogleTest would print a case as its raw bytes.
void PrintTo(const SwapCase& c, std::ostream* out) {
    *out << c.name;
}

class FileSwapTest : public testing::TestWithParam<SwapCase> {
protected:
    QString path(const char* name) const { return m_dir.filePath(QLatin1String(name)); }
    // Returns void because the ASSERT macros leave the function with a plain return.
    void write(const char* name, const char* bytes) const {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), qint64(qstrlen(bytes)));
    }
    // A missing file reads as "", the same as an empty one. The tests write no empty file, so ""
    // in the table means missing.
    std::string read(const char* name) const {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }

    QTemporaryDir m_dir;
};

TEST_P(FileSwapTest, LeavesTheNewFileOrTheOldOne) {
    const SwapCase& c = GetParam();
    // The three files get different contents, so what f holds afterwards tells which of them it
    // came from: "old", "new" or "leftover".
    if (c.target)
        write("f", "old");
    if (c.replacement)
        write("f.new", "new");
    if (c.backup)
        write("f.sav", "leftover");

    EXPECT_EQ(swapInFile(path("f"), path("f.new"), path("f.sav"),
                         c.replacementMoves ? renameFile : refuseReplacement),
              c.outcome);
    EXPECT_EQ(read("f"), c.targetAfter);
    EXPECT_EQ(read("f.sav"), c.backupAfter);
    // After a success the new file must have been moved, not copied. In the other outcomes f.new
    // may still be there, or may never have existed, so nothing is asked of it.
    if (c.outcome == FileSwapOutcome::Replaced) {
        EXPECT_FALSE(QFile::exists(path("f.new")));
    }
}

// A success ends with "new" in f and no f.sav, whatever was there before. In
// FailedMovePutsTheOldBack, f must hold "old" again and f.sav must be gone.
// FailedMoveKeepsALoneBackupAsTheFile starts with no f and "leftover" in f.sav: that backup is the
// last copy of the file, so it must end up as f. NothingToMove uses the real renameFile, which
// fails by itself as f.new does not exist.
INSTANTIATE_TEST_SUITE_P(Cases, FileSwapTest,
                         testing::Values(SwapCase{.name = "Replaced",
                                                  .target = true,
                                                  .replacement = true,
                                                  .backup = false,
                                                  .replacementMoves = true,
                                                  .outcome = FileSwapOutcome::Replaced,
                                                  .targetAfter = "new",
                                                  .backupAfter = ""},
                                         SwapCase{.name = "FirstInstall",
                                                  .target = false,
                                                  .replacement = true,
                                                  .backup = false,
                                                  .replacementMoves = true,
                                                  .outcome = FileSwapOutcome::Replaced,
                                                  .targetAfter = "new",
                                                  .backupAfter = ""},
                                         SwapCase{.name = "LeftoverBackupIsRemoved",
                                                  .target = true,
                                                  .replacement = true,
                                                  .backup = true,
                                                  .replacementMoves = true,
                                                  .outcome = FileSwapOutcome::Replaced,
                                                  .targetAfter = "new",
                                                  .backupAfter = ""},
                                         SwapCase{.name = "LoneBackupIsReplaced",
                                                  .target = false,
                                                  .replacement = true,
                                                  .backup = true,
                                                  .replacementMoves = true,
                                                  .outcome = FileSwapOutcome::Replaced,
                                                  .targetAfter = "new",
                                                  .backupAfter = ""},
                                         SwapCase{.name = "FailedMovePutsTheOldBack",
                                                  .target = true,
                                                  .replacement = true,
                                                  .backup = false,
                                                  .replacementMoves = false,
                                                  .outcome = FileSwapOutcome::CannotReplace,
                                                  .targetAfter = "old",
                                                  .backupAfter = ""},
                                         SwapCase{.name = "FailedMoveKeepsALoneBackupAsTheFile",
                                                  .target = false,
                                                  .replacement = true,
                                                  .backup = true,
                                                  .replacementMoves = false,
                                                  .outcome = FileSwapOutcome::CannotReplace,
                                                  .targetAfter = "leftover",
                                                  .backupAfter = ""},
                                         SwapCase{.name = "NothingToMove",
                                                  .target = true,
                                                  .replacement = false,
                                                  .backup = false,
                                                  .replacementMoves = true,
                                                  .outcome = FileSwapOutcome::CannotReplace,
                                                  .targetAfter = "old",
                                                  .backupAfter = ""}),
                         [](const testing::TestParamInfo<SwapCase>& param) {
                             return param.param.name;
                         });

// The old file cannot be set aside here, so the swap has to stop before it touches f or f.new. The
// outcome is CannotSetAside, unlike the failed moves of the table, which end in CannotReplace.
TEST(FileSwap, ABackupInTheWayLeavesEverythingAsItWas) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("f"));
    const QString replacement = target + QStringLiteral(".new");
    const QString backup = target + QStringLiteral(".sav");
    for (const QString& file : {target, replacement}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // A folder with content under the backup's name can be neither removed nor replaced.
    ASSERT_TRUE(QDir().mkpath(backup));
    // The file makes the folder non-empty; an empty one could simply be removed, and the swap
    // would go on.
    QFile keep(backup + QStringLiteral("/keep"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();

    // Leaves out the fourth argument, so this runs with the default way of moving files.
    EXPECT_EQ(swapInFile(target, replacement, backup), FileSwapOutcome::CannotSetAside);
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_TRUE(QFile::exists(replacement));
}

} // namespace
} // namespace velotrix
