// The SQLite log of a serving process, kept by its checkpointer: bounded under commits that
// never pause, nothing committed lost, and the thread stopped while commits go on.
#include "server/WalCheckpointer.h"

#include "server/SqlConnection.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace velotrix::server {
namespace {

namespace fs = std::filesystem;

constexpr int ROW_BYTES = 3000; // a row or two a page: each commit writes a few frames

class WalCheckpointerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("velotrix-wal-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_path = (m_dir / "log.db").string();
        std::unique_ptr<SqlConnection> setup = open();
        ASSERT_TRUE(setup->run("CREATE TABLE rows (n INTEGER PRIMARY KEY, payload TEXT)").ok);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    std::unique_ptr<SqlConnection> open() {
        std::string error;
        std::unique_ptr<SqlConnection> connection = openConnection("sqlite:" + m_path, error);
        EXPECT_TRUE(connection) << error;
        return connection;
    }

    // Commits count rows, one transaction each, back to back; false at the first failure.
    static bool commitRows(SqlConnection& connection, int first, int count) {
        const std::string payload(ROW_BYTES, 'x');
        for (int n = first; n < first + count; ++n) {
            std::string error;
            if (!connection.begin(error) ||
                !connection
                     .run("INSERT INTO rows (n, payload) VALUES (?, ?)",
                          {std::to_string(n), payload})
                     .ok ||
                !connection.commit(error)) {
                return false;
            }
        }
        return true;
    }

    long long walBytes() const {
        std::error_code missing;
        const auto size = fs::file_size(m_path + "-wal", missing);
        return missing ? 0 : static_cast<long long>(size);
    }

    long long rowCount() {
        std::unique_ptr<SqlConnection> reader = open();
        SqlResult counted = reader->run("SELECT COUNT(*) FROM rows");
        return counted.ok ? std::stoll(counted.rows[0][0].value_or("-1")) : -1;
    }

    fs::path m_dir;
    std::string m_path;
};

struct BoundCase {
    const char* name;
    WalCheckpointer::Limits limits;
    bool passive; // the thread's checkpoints are expected
    bool restart; // restarts by the committing connection are expected
};

class WalBoundTest : public WalCheckpointerTest, public ::testing::WithParamInterface<BoundCase> {};

TEST_P(WalBoundTest, LogStaysBoundedUnderCommitsThatNeverPause) {
    const BoundCase& bound = GetParam();
    std::string error;
    std::unique_ptr<WalCheckpointer> checkpointer =
        WalCheckpointer::start(m_path, bound.limits, error);
    ASSERT_TRUE(checkpointer) << error;
    std::unique_ptr<SqlConnection> writer = open();
    // A reader between the commits, as requests reading rows are.
    std::unique_ptr<SqlConnection> reader = open();
    long long largest = 0;
    const int commits = 1500;
    for (int done = 0; done < commits; done += 50) {
        ASSERT_TRUE(commitRows(*writer, done, 50));
        ASSERT_TRUE(reader->run("SELECT COUNT(*) FROM rows").ok);
        largest = std::max(largest, walBytes());
    }
    // A frame is a page and its header. A restart that found the log busy is tried again a
    // passive checkpoint's frames later: some slack for a slow machine.
    const long long frameBytes = 4096 + 24;
    const int passiveSlack = std::min(bound.limits.passiveFrames, bound.limits.restartFrames);
    EXPECT_LE(largest, (bound.limits.restartFrames + 10LL * passiveSlack) * frameBytes);
    // Every commit writes at least a frame of its own: kept, the log would hold them all.
    EXPECT_GT(static_cast<long long>(commits) * frameBytes, 2 * largest);
    EXPECT_EQ(checkpointer->passiveCheckpoints() > 0, bound.passive);
    if (bound.restart) {
        EXPECT_GT(checkpointer->restarts(), 0);
    }
    EXPECT_EQ(checkpointer->failures(), 0);
    EXPECT_EQ(rowCount(), commits);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, WalBoundTest,
    ::testing::Values(
        // The thread copies, the committing connection restarts when the copy lags behind.
        BoundCase{"PassiveAndRestart", {25, 200}, true, false},
        // Nothing copied in the background: every restart copies the log itself.
        BoundCase{"RestartOnly", {1000000, 200}, false, true}),
    [](const ::testing::TestParamInfo<BoundCase>& each) { return std::string(each.param.name); });

TEST_F(WalCheckpointerTest, JoinedConnectionsLeaveCheckpointsToIt) {
    // Limits no commit reaches here: a connection that still checkpointed itself would
    // start the log over every thousand pages.
    const WalCheckpointer::Limits limits{1000000, 1000000};
    std::string error;
    std::unique_ptr<WalCheckpointer> checkpointer = WalCheckpointer::start(m_path, limits, error);
    ASSERT_TRUE(checkpointer) << error;
    std::unique_ptr<SqlConnection> writer = open();
    ASSERT_TRUE(commitRows(*writer, 0, 1500));
    EXPECT_GT(walBytes(), 1500LL * 4096);
    EXPECT_EQ(checkpointer->passiveCheckpoints(), 0);

    // A second checkpointer for the same file is refused, with the reason.
    std::unique_ptr<WalCheckpointer> second = WalCheckpointer::start(m_path, limits, error);
    EXPECT_FALSE(second);
    EXPECT_NE(error.find("checkpointer already"), std::string::npos) << error;
}

TEST_F(WalCheckpointerTest, StopsWhileCommitsGoOnAndLosesNothing) {
    const WalCheckpointer::Limits limits{20, 200};
    std::string error;
    std::unique_ptr<WalCheckpointer> checkpointer = WalCheckpointer::start(m_path, limits, error);
    ASSERT_TRUE(checkpointer) << error;
    std::atomic<bool> writing{true};
    std::atomic<bool> failed{false};
    std::atomic<int> committed{0};
    std::thread writer([&] {
        std::unique_ptr<SqlConnection> connection = open();
        while (writing) {
            if (!commitRows(*connection, committed, 1)) {
                failed = true;
                return;
            }
            ++committed;
        }
    });
    while (committed < 500) {
        std::this_thread::yield();
    }
    checkpointer.reset(); // its thread stops; the writer's commits go on without it
    const int atStop = committed;
    while (committed < atStop + 500 && !failed) {
        std::this_thread::yield();
    }
    writing = false;
    writer.join();
    EXPECT_FALSE(failed);
    EXPECT_EQ(rowCount(), committed.load());
    // Once stopped, the file can have a checkpointer again.
    EXPECT_TRUE(WalCheckpointer::start(m_path, limits, error)) << error;
}

} // namespace
} // namespace velotrix::server
