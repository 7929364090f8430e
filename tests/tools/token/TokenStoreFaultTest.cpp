// velotrix-token on a store in trouble: a token that is not activated is not used, a garbled
// store is refused and never rewritten, a full disk keeps the old store and shows no code,
// and a process killed at any moment leaves a store that opens, no lock, no leftover and no
// counter behind a code that was shown.
#include "TokenToolFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <iostream>
#include <random>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using velotrix::test::password;
using velotrix::test::TokenToolTest;
using velotrix::test::ToolRun;

// A file that cannot be opened yields a marker text, so a store that vanished differs from an
// empty one when two snapshots are compared.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The files beside the store that its writer leaves only when it is interrupted.
QStringList writerLeftovers(const QString& storeFile) {
    return QDir(QFileInfo(storeFile).absolutePath())
        .entryList({QFileInfo(storeFile).fileName() + QStringLiteral(".save-*")},
                   QDir::Files | QDir::Hidden);
}

// status is left out because it also answers for a token that is not activated; the garbled-store
// test adds it, since there it must fail too.
const QStringList tokenCommands{QStringLiteral("otp"), QStringLiteral("sign"),
                                QStringLiteral("info"), QStringLiteral("verify"),
                                QStringLiteral("change-password")};

// sign is given one data field to work on; the other commands run without arguments.
QStringList argumentsOf(const QString& command) {
    return command == QStringLiteral("sign") ? QStringList{QStringLiteral("1234")} : QStringList{};
}

// The profile is installed but nothing is activated, so each command has a token type to read and
// no token to use.
TEST_F(TokenToolTest, ATokenThatIsNotActivatedIsNotUsed) {
    mintAndInstall({});
    for (const QString& command : tokenCommands) {
        SCOPED_TRACE(command.toStdString());
        // Two lines are supplied because change-password takes the current and the new password.
        const ToolRun refused = token(command, argumentsOf(command), "1234\n5678\n");
        EXPECT_EQ(refused.exitCode, 1);
        // A refusal ends with exit code 1 and prints no result, unlike an engine error, which
        // exits with 0 and a negative result.
        EXPECT_FALSE(refused.has("result")) << refused.out;
        EXPECT_NE(refused.err.find("The application has reached a state where reactivation is "
                                   "needed."),
                  std::string::npos)
            << refused.err;
    }
    EXPECT_FALSE(QFileInfo::exists(storeFile())) << "a refused command saved the store";
}

TEST_F(TokenToolTest, AGarbledStoreIsRefusedAndNeverRewritten) {
    ASSERT_EQ(activate(mintAndInstall({})).value("result"), "0");
    const QByteArray good = readAll(storeFile());
    QByteArray failsTheCheck = good;
    const qsizetype sv = failsTheCheck.indexOf("\nSV=38");
    ASSERT_GE(sv, 0) << good.toStdString();
    // The match starts at the newline, so offset 5 is the second digit of the value: \n, S, V, =,
    // 3, 8. The text 38 becomes 39 while the length and the rest of the file stay as they were.
    failsTheCheck[sv + 5] = '9';
    // The cases cover a truncated file, one changed digit in a file of the right length, and a
    // file whose beginning is intact but whose size is over the limit: 70 * 1024 is 71680 bytes of
    // filler against 65536.
    const std::pair<const char*, QByteArray> stores[] = {
        {"cut to 40 bytes", good.left(40)},
        {"SV failing the check", failsTheCheck},
        {"larger than 64 KiB", good + ';' + QByteArray(70 * 1024, 'x') + '\n'},
    };
    for (const auto& [name, bytes] : stores) {
        SCOPED_TRACE(name);
        QFile file(storeFile());
        // Truncation matters because the previous, possibly longer, case is still in the file.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.close();
        for (const QString& command : QStringList{QStringLiteral("status")} + tokenCommands) {
            const ToolRun refused = token(command, argumentsOf(command), "1234\n5678\n");
            EXPECT_EQ(refused.exitCode, 1) << command.toStdString();
            EXPECT_FALSE(refused.has("code"));
            EXPECT_NE(refused.err.find("Storage corrupted"), std::string::npos) << refused.err;
        }
        // Compared byte for byte after all six commands, so a rewrite by one of them shows even if
        // the result would still be garbled.
        EXPECT_EQ(readAll(storeFile()), bytes);
    }

    // A sparse store of 2 GiB: refused at once, neither read nor rewritten.
    QFile sparse(storeFile());
    // resize extends the file left by the last case without writing data. The shift is done in
    // qint64 because 2 << 30 is 2147483648, one more than a 32-bit int holds.
    ASSERT_TRUE(sparse.resize(qint64{2} << 30));
    QElapsedTimer timer;
    timer.start();
    const ToolRun refused = token(QStringLiteral("otp"), {}, password);
    // The bound includes starting the process, so it is generous.
    EXPECT_LT(timer.elapsed(), 5000) << "the store was read before its size was checked";
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(QFileInfo(storeFile()).size(), qint64{2} << 30);
}

// Unmounts when the test ends, however it ends.
struct Mount {
    // Stays empty until the mount has succeeded, so a skipped test unmounts nothing.
    QByteArray point;
    // The test declares its Mount after the temporary directory, so this runs first and the
    // directory is already unmounted when it is removed. MNT_DETACH lets the unmount succeed even
    // if a failed assertion left the filler file open.
    ~Mount() {
        if (!point.isEmpty())
            ::umount2(point.constData(), MNT_DETACH);
    }
};

// Activates a token on a tiny file system, fills it up, asks for a code, then frees the space and
// checks that the token works again from the store it had.
TEST_F(TokenToolTest, AFullDiskKeepsTheStoreAndShowsNoCode) {
    QTemporaryDir mountPoint;
    ASSERT_TRUE(mountPoint.isValid());
    Mount mount;
    const QByteArray point = QFile::encodeName(mountPoint.path());
    if (::mount("tmpfs", point.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0700") !=
        0) {
        GTEST_SKIP() << "a full disk needs a small tmpfs, and this process may not mount one ("
                     << std::strerror(errno) << "); run the suite as root to include it";
    }
    mount.point = point;
    // Must be set before the activation, because storeFile() and the environment of the child
    // processes are derived from it. The application directory stays on the ordinary disk, so a
    // full tmpfs affects the store and not the profile.
    m_configHome = mountPoint.path();
    ASSERT_EQ(activate(mintAndInstall({})).value("result"), "0");
    const ToolRun first = token(QStringLiteral("otp"), {}, password);
    ASSERT_EQ(first.value("result"), "0") << first.err;
    // Taken after a successful code, so it already holds the counter that the failed run must
    // leave alone.
    const QByteArray before = readAll(storeFile());

    // Fill every free block.
    const QByteArray fillerPath = point + "/filler";
    const int filler = ::open(fillerPath.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(filler, 0);
    const QByteArray block(4096, 'f');
    while (::write(filler, block.constData(), static_cast<size_t>(block.size())) > 0) {
    }
    // Checked directly after the failing write, before another call can change errno; any other
    // error would mean the disk is not really full.
    ASSERT_EQ(errno, ENOSPC);
    // A 4096-byte write can fail while a few bytes are still free, so single bytes use up the
    // rest.
    while (::write(filler, block.constData(), 1) > 0) {
    }
    ::close(filler);

    const ToolRun full = token(QStringLiteral("otp"), {}, password);
    // The tool itself ran to its end; the failed save is reported through the result, so the exit
    // code stays 0.
    EXPECT_EQ(full.exitCode, 0) << full.err;
    EXPECT_EQ(full.value("result"), "-8001");
    EXPECT_EQ(full.value("message"), "Storage corrupted. Please contact your administrator.");
    EXPECT_FALSE(full.has("code")) << "a code whose counter did not reach the disk was shown";
    EXPECT_NE(full.err.find("No space left"), std::string::npos) << full.err;
    EXPECT_EQ(readAll(storeFile()), before);
    EXPECT_TRUE(writerLeftovers(storeFile()).isEmpty());

    // Removing the filler gives the space back, and the same store must then serve the next code.
    // That code differs from the first because the counter saved with the first one is still
    // there.
    ASSERT_EQ(::unlink(fillerPath.constData()), 0);
    EXPECT_EQ(token(QStringLiteral("status")).value("activated"), "yes");
    const ToolRun again = token(QStringLiteral("otp"), {}, password);
    EXPECT_EQ(again.value("result"), "0") << again.err;
    EXPECT_NE(again.value("code"), first.value("code"));
}

// At most this many kills, and at most this long.
constexpr int crashTrials = 200;
constexpr qint64 crashBudgetMs = 60000;

// Each trial starts a run, kills it at a random moment and reopens the store. The rule checked is
// that a shown code implies a counter already saved beyond the previous one.
TEST_F(TokenToolTest, AKillAtAnyMomentLeavesAStoreThatOpensAndKeepsEveryShownCode) {
    ASSERT_EQ(activate(mintAndInstall({})).value("result"), "0");
    // Reads the counter through the tool itself, so it also proves that the store opens. Opening
    // removes leftovers, so the loop has to count them before calling this. Failure gives -1 and
    // leaves the message in error.
    const auto counterOnDisk = [this](std::string& error) -> long {
        const ToolRun info = token(QStringLiteral("info"), {}, password);
        if (info.exitCode != 0 || !info.has("counter1")) {
            error = info.err;
            return -1;
        }
        return std::stol(info.value("counter1"));
    };

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
    // Started through QProcess because token() returns when the process has ended, too late to
    // kill it. The environment repeats the one run() sets, so both reach the same store.
    const auto startOtp = [&](QProcess& otp) {
        otp.setProcessEnvironment(environment);
        otp.start(QStringLiteral(VELOTRIX_TOKEN_TOOL),
                  {QStringLiteral("otp"), QStringLiteral("--app-dir"), m_appDir.path(),
                   QStringLiteral("--password-stdin")});
        const bool started = otp.waitForStarted();
        otp.write(password);
        // Handed to the pipe now: the loop sleeps without an event loop.
        const bool written = otp.waitForBytesWritten(10000);
        otp.closeWriteChannel();
        return started && written;
    };

    // The kills are spread over the time of one whole run, started the same way.
    QElapsedTimer timer;
    timer.start();
    {
        QProcess whole;
        ASSERT_TRUE(startOtp(whole));
        ASSERT_TRUE(whole.waitForFinished(30000));
        ASSERT_TRUE(whole.readAllStandardOutput().contains("code="));
    }
    // Microseconds, with a floor of 5000 so that a very quick run still leaves a range to draw
    // from.
    const qint64 runMicroseconds = std::max<qint64>(timer.nsecsElapsed() / 1000, 5000);
    std::string error;
    // Read after the uninterrupted run, so the code shown there is already counted in the
    // baseline.
    long counter = counterOnDisk(error);
    ASSERT_GE(counter, 0) << error;

    // Printed in the summary, so the same sequence of delays can be drawn again; where in the run
    // each kill lands still depends on the machine.
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    // The range goes 30 percent past the measured run, so the last steps are hit even when a run
    // is slower: 40000 measured gives delays of 0 to 52000.
    std::uniform_int_distribution<qint64> moment(0, runMicroseconds * 13 / 10);

    int trials = 0, kills = 0, shown = 0, leftoversFound = 0, leftoversKept = 0, lockedOut = 0,
        unreadable = 0, behind = 0;
    timer.restart();
    while (trials < crashTrials && timer.elapsed() < crashBudgetMs) {
        ++trials;
        QProcess otp;
        ASSERT_TRUE(startOtp(otp));
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        otp.kill(); // SIGKILL
        // The process must be gone before the store is reopened, or its lock could still be held;
        // its output is also complete by then.
        ASSERT_TRUE(otp.waitForFinished(30000));
        // A run that ended before the signal reports a normal exit and is not counted as a kill.
        kills += otp.exitStatus() == QProcess::CrashExit;
        const bool codeShown = otp.readAllStandardOutput().contains("code=");
        shown += codeShown;
        leftoversFound += !writerLeftovers(storeFile()).isEmpty();

        const long now = counterOnDisk(error);
        if (now < 0) {
            // The message tells a lock left behind from a store that cannot be read. The loop then
            // stops, as there is no counter to compare the next trial with.
            ++(error.find("in use") != std::string::npos ? lockedOut : unreadable);
            ADD_FAILURE() << "trial " << trials << ": the store did not open: " << error;
            break;
        }
        leftoversKept += !writerLeftovers(storeFile()).isEmpty();
        // A counter that moved without a code is accepted, since the kill may fall between saving
        // and printing. The reverse is not: with 7 before and a code shown, the store must now
        // hold at least 8.
        if (codeShown && now <= counter) {
            ++behind;
            ADD_FAILURE() << "trial " << trials << ": a code was shown but the counter on disk "
                          << "stayed at " << now;
        }
        counter = now;
    }
    std::cout << "crash loop (seed " << seed << "): " << trials << " trials, " << kills
              << " kills, " << shown << " codes shown before the kill, " << leftoversFound
              << " left a temporary file (removed at the next open: "
              << leftoversFound - leftoversKept << "), " << lockedOut << " left a blocking lock, "
              << unreadable << " left an unreadable store, " << behind
              << " counters behind a shown code\n";
    // Without this the test would pass if every run finished before its signal.
    EXPECT_GT(kills, 0) << "no process was killed: the loop tested nothing";
    EXPECT_EQ(leftoversKept, 0) << "opening the store did not remove what a kill left";
    EXPECT_EQ(lockedOut + unreadable + behind, 0);
}

} // namespace
