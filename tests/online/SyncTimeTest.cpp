#include "WorkerTestSupport.h"
#include "custom/CustomizationDocument.h"
#include "online/OnlineErrors.h"
#include "online/TimeSynchronization.h"
#include "store/TokenStore.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace velotrix {
namespace {

using namespace std::chrono_literals;
using test::LoopbackServer;
using test::ReceivedRequest;
using test::ServedAnswer;

// 2009-12-31 23:59:00 UTC.
constexpr VTKC_ClockReading newYearsEve{2009, 12, 31, 23, 59, 0};
// One minute before 1262304000, the start of 2010, so a server time of 1262304000 gives a shift of
// 60.
constexpr int32_t newYearsEveTime = 1262303940;

TEST(ServerTimeTest, OnlyAPlainDecimalWithinTheSigned32BitRangeIsATime) {
    struct Case {
        const char* text;
        std::optional<int32_t> value;
    };
    // The accepted rows show that a minus sign and leading zeros are fine and that both ends of
    // the 32-bit range belong to it. The refused rows go one step past each end, then try signs,
    // spaces, fractions, exponents and hexadecimal, so no part of a text may be silently dropped:
    // "12abc" is not 12.
    const Case cases[] = {
        {"1262304000", 1262304000},
        {"-30", -30},
        {"0", 0},
        {"0001262304000", 1262304000},
        {"2147483647", std::numeric_limits<int32_t>::max()},
        {"-2147483648", std::numeric_limits<int32_t>::min()},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"1262304000000", std::nullopt}, // milliseconds
        {"99999999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"+5", std::nullopt},
        {"--5", std::nullopt},
        {"12abc", std::nullopt},
        {"abc", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"1262304000.5", std::nullopt},
        {"1e9", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readServerTime(QString::fromLatin1(c.text)), c.value);
    }
    // These characters count as digits in Unicode, so a parser that asks only whether a character
    // is a digit would let them through.
    EXPECT_EQ(readServerTime(QStringLiteral("\u0661\u0662")), std::nullopt) << "Arabic digits";
}

TEST(ServerTimeTest, TheShiftIsServerMinusPhoneWithinTheSigned32BitRange) {
    EXPECT_EQ(timeShiftBetween(1262304000, newYearsEveTime), 60);
    EXPECT_EQ(timeShiftBetween(1262304000, 1262304000 + 7200), -7200);
    // The result, -1262303970, still fits, so a negative server time alone is no reason for
    // refusal.
    EXPECT_EQ(timeShiftBetween(-30, newYearsEveTime), -30 - int64_t{newYearsEveTime});
    // Both times fit into 32 bits here but their difference does not: -2147483648 - 1262303940 =
    // -3409787588. The next check passes the upper end by just one, 2147483647 + 1.
    EXPECT_EQ(timeShiftBetween(std::numeric_limits<int32_t>::min(), newYearsEveTime), std::nullopt);
    EXPECT_EQ(timeShiftBetween(std::numeric_limits<int32_t>::max(), -1), std::nullopt);
    EXPECT_EQ(timeShiftBetween(std::numeric_limits<int32_t>::max(), 0),
              std::numeric_limits<int32_t>::max());
    EXPECT_EQ(timeShiftBetween(std::numeric_limits<int64_t>::max(), 0), std::nullopt);
    // This difference does not even fit into 64 bits, where signed overflow is undefined in C++,
    // so the range has to be settled without relying on the subtraction.
    EXPECT_EQ(timeShiftBetween(std::numeric_limits<int64_t>::min(), 1), std::nullopt);
    EXPECT_EQ(serverTimeShift(QStringLiteral("1262304000"), newYearsEveTime), 60);
    EXPECT_EQ(serverTimeShift(QString(), newYearsEveTime), std::nullopt);
}

TEST(ServerTimeTest, ThePhoneTimeComesFromTheInstalledClock) {
    {
        // The inner scope ends this clock before the next one is made. The reading is static and
        // the destructor uninstalls the clock, so two overlapping ones would disturb each other.
        test::PhoneClock clock(newYearsEve);
        EXPECT_EQ(phoneUtcTime(), newYearsEveTime);
    }
    test::PhoneClock before1970({1969, 12, 31, 23, 59, 59});
    // One second before the epoch, so the time must be able to go negative.
    EXPECT_EQ(phoneUtcTime(), -1);
}

class TimeSynchronizationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_store = std::make_unique<TokenStore>(QStringLiteral("SYNC"), m_dir.path());
        // The store is locked before its first save. A failed assertion in here also keeps the
        // test body from running.
        ASSERT_EQ(m_store->lock(), LockStatus::Acquired);
        m_store->setTimeShift(-5);
        ASSERT_TRUE(m_store->save());
    }

    // The shift as a fresh store reads it from the disk.
    int32_t storedShift() const {
        TokenStore reread(QStringLiteral("SYNC"), m_dir.path());
        // EXPECT, because the fatal ASSERT form works only in functions that return void. The
        // reread store takes no lock, as m_store holds it.
        EXPECT_TRUE(reread.load());
        return reread.timeShift();
    }

    CustomizationDocument documentFor(int port, const char* key = "SRVTIME") const {
        CustomizationDocument document;
        document.synchronizeTime = {{QStringLiteral("http"),
                                     QStringLiteral("127.0.0.1"),
                                     port,
                                     QStringLiteral("/time"),
                                     {}},
                                    QString::fromLatin1(key)};
        return document;
    }

    // Title and picture are the same for the automatic failures, so only the text tells them
    // apart.
    OnlineMessage autoMessage(TextKey text) const {
        return {TextKey::SynchronizeTimeAutoViewTextTitle,
                ImageKey::VelotrixSettingsViewImageSynchronizeTime, m_catalog.text(text)};
    }

    test::ClearedNetworkEnvironment m_environment;
    test::PhoneClock m_clock{newYearsEve};
    // Declared before the store and therefore destroyed after it, so the directory is still there
    // when the store goes away.
    QTemporaryDir m_dir;
    std::unique_ptr<TokenStore> m_store;
    CustomCatalog m_catalog;
};

TEST_F(TimeSynchronizationTest, TheWorkersStatusDecidesWhatIsStoredAndShown) {
    const OnlineMessage requestFailed =
        autoMessage(TextKey::SynchronizeTimeAutoViewTextErrorOnlineRequestFailed);
    const OnlineMessage couldNotParse =
        autoMessage(TextKey::SynchronizeTimeAutoViewTextErrorCouldNotParseOnlineRequestResponse);
    // The shift inside outcome is what the store must hold afterwards, which is -5 in each row
    // that stores nothing.
    struct Case {
        const char* name;
        int endCode;
        std::optional<SyncTimeOutput> output;
        SyncOutcome outcome;
    };
    const auto output = [](const char* time, const char* status) {
        return SyncTimeOutput{QString::fromLatin1(time), QString::fromLatin1(status)};
    };
    // Success needs the done code, status "0" and a time whose shift fits. 1262393940 gives 90000
    // seconds, or 25 hours, and is stored: the twelve-hour limit of manual entry does not apply
    // here. Status 11999 still counts as an unreadable answer, while 12000 and 12029 count as a
    // failed request. "-2147483648" is a readable time, but its shift leaves the 32-bit range. The
    // last row pairs a good output with the back code, and the code wins.
    const Case cases[] = {
        {"found", endcode::done, output("1262304000", "0"), {SyncStatus::Stored, 60, {}}},
        {"more_than_a_day",
         endcode::done,
         output("1262393940", "0"),
         {SyncStatus::Stored, 90000, {}}},
        {"missing_field", endcode::done, output("", "1"), {SyncStatus::Failed, -5, couldNotParse}},
        {"empty_time", endcode::done, output("", "0"), {SyncStatus::Failed, -5, couldNotParse}},
        {"plus_sign",
         endcode::done,
         output("+1262304000", "0"),
         {SyncStatus::Failed, -5, couldNotParse}},
        {"milliseconds",
         endcode::done,
         output("1262304000000", "0"),
         {SyncStatus::Failed, -5, couldNotParse}},
        {"beyond_32_bits",
         endcode::done,
         output("2147483648", "0"),
         {SyncStatus::Failed, -5, couldNotParse}},
        {"shift_beyond_32_bits",
         endcode::done,
         output("-2147483648", "0"),
         {SyncStatus::Failed, -5, couldNotParse}},
        {"words", endcode::done, output("now", "0"), {SyncStatus::Failed, -5, couldNotParse}},
        {"below_12000",
         endcode::done,
         output("", "11999"),
         {SyncStatus::Failed, -5, couldNotParse}},
        {"transport_failure",
         endcode::done,
         output("", "12000"),
         {SyncStatus::Failed, -5, requestFailed}},
        {"cannot_connect",
         endcode::done,
         output("", "12029"),
         {SyncStatus::Failed, -5, requestFailed}},
        {"back", endcode::back, std::nullopt, {SyncStatus::Abandoned, -5, {}}},
        {"action_key", endcode::next, std::nullopt, {SyncStatus::Abandoned, -5, {}}},
        {"results_never_used_without_done",
         endcode::back,
         output("1262304000", "0"),
         {SyncStatus::Abandoned, -5, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from -5 again, because a stored 60 from an earlier row would make a
        // later failure look like a change.
        m_store->setTimeShift(-5);
        ASSERT_TRUE(m_store->save());
        EXPECT_EQ(finishAutomaticSync(c.endCode, c.output, newYearsEveTime, *m_store, m_catalog),
                  c.outcome);
        EXPECT_EQ(m_store->timeShift(), c.outcome.shift);
        EXPECT_EQ(storedShift(), c.outcome.shift);
    }
}

TEST_F(TimeSynchronizationTest, AutomaticallyAgainstTheTimeServer) {
    LoopbackServer server([](const ReceivedRequest&) {
        return ServedAnswer{200, "RC=0;SRVTIME=1262304000;"};
    });
    test::RecordingWaiting waiting;
    const SyncOutcome outcome =
        synchronizeAutomatically(documentFor(server.port()), *m_store, waiting.show());
    EXPECT_EQ(outcome, (SyncOutcome{SyncStatus::Stored, 60, {}}));
    EXPECT_EQ(storedShift(), 60);
    EXPECT_EQ(waiting.shown, automaticSyncWaitingMessage());
    // Exactly one Done arrived, and it is what ended the waiting screen's event loop.
    EXPECT_EQ(waiting.commands, std::vector<int>{command::done});
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].target, "/time");
}

TEST_F(TimeSynchronizationTest, AutomaticFailuresLeaveTheShift) {
    // Neither field satisfies the rows below: TIME is only the tail of the key SRVTIME, and the
    // value of MS is too large for 32 bits.
    LoopbackServer server([](const ReceivedRequest&) {
        return ServedAnswer{200, "TIME=5;MS=1262304000000;"};
    });
    struct Case {
        const char* name;
        int port;
        const char* key;
        TextKey message;
    };
    const Case cases[] = {
        {"answer_without_the_key", server.port(), "SRVTIME",
         TextKey::SynchronizeTimeAutoViewTextErrorCouldNotParseOnlineRequestResponse},
        {"time_in_milliseconds", server.port(), "MS",
         TextKey::SynchronizeTimeAutoViewTextErrorCouldNotParseOnlineRequestResponse},
        {"unreachable", test::unusedLoopbackPort(), "SRVTIME",
         TextKey::SynchronizeTimeAutoViewTextErrorOnlineRequestFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::RecordingWaiting waiting;
        EXPECT_EQ(synchronizeAutomatically(documentFor(c.port, c.key), *m_store, waiting.show()),
                  (SyncOutcome{SyncStatus::Failed, -5, autoMessage(c.message)}));
        EXPECT_EQ(storedShift(), -5);
    }
}

TEST_F(TimeSynchronizationTest, BackWhileWaitingStoresNothingEvenWhenTheAnswerComesLater) {
    test::HeldServer held("SRVTIME=1262304000;");
    test::RecordingWaiting waiting;
    waiting.backAfter = 1500ms; // after the start delay, while the server holds its answer
    const SyncOutcome outcome =
        synchronizeAutomatically(documentFor(held.server().port()), *m_store, waiting.show());
    EXPECT_EQ(outcome, (SyncOutcome{SyncStatus::Abandoned, -5, {}}));
    // The request had reached the server before Back ended the wait, so an answer really is
    // outstanding.
    EXPECT_EQ(held.gate().arrived(), 1);
    held.gate().open();
    // The late answer is let through and the event loop runs until no worker is left. Checking the
    // store any earlier would miss a write made by that answer.
    EXPECT_TRUE(test::pumpUntil([] { return ExchangeWorker::liveCount() == 0; }));
    EXPECT_EQ(m_store->timeShift(), -5);
    EXPECT_EQ(storedShift(), -5);
}

TEST_F(TimeSynchronizationTest, ManuallyWithinTwelveHours) {
    const OnlineMessage outOfRange{TextKey::SynchronizeTimeManualViewTextTitle,
                                   ImageKey::VelotrixSettingsViewImageSynchronizeTime,
                                   m_catalog.text(TextKey::SynchronizeViewTextErrorTimeShiftRange)};
    struct Case {
        const char* name;
        GmtDateTime entered;
        SyncOutcome outcome;
    };
    // The shift is the entered time minus the phone's 23:59:00, and 43200 seconds is allowed in
    // both directions while 43201 is not. Day 32 must be refused as a date: rolled over to 1
    // January 00:00:00 it would give a harmless-looking 60. The row with equal times shows that 0
    // is stored like any other shift.
    const Case cases[] = {
        {"exactly_12_hours_ahead", {2010, 1, 1, 11, 59, 0}, {SyncStatus::Stored, 43200, {}}},
        {"one_second_more", {2010, 1, 1, 11, 59, 1}, {SyncStatus::Failed, -5, outOfRange}},
        {"exactly_12_hours_behind", {2009, 12, 31, 11, 59, 0}, {SyncStatus::Stored, -43200, {}}},
        {"one_second_more_behind",
         {2009, 12, 31, 11, 58, 59},
         {SyncStatus::Failed, -5, outOfRange}},
        {"same_time", {2009, 12, 31, 23, 59, 0}, {SyncStatus::Stored, 0, {}}},
        {"no_such_day", {2009, 12, 32, 0, 0, 0}, {SyncStatus::Failed, -5, outOfRange}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_store->setTimeShift(-5);
        ASSERT_TRUE(m_store->save());
        EXPECT_EQ(synchronizeManually(c.entered, *m_store, m_catalog), c.outcome);
        EXPECT_EQ(storedShift(), c.outcome.shift);
    }
}

TEST_F(TimeSynchronizationTest, TheTokenTimeIsThePhoneTimePlusTheShift) {
    // No save is needed, since the token time is worked out from the store object. One hour added
    // to 23:59 crosses into the new year, and a whole day taken away changes only the date.
    m_store->setTimeShift(3600);
    EXPECT_EQ(currentTokenTime(*m_store), (GmtDateTime{2010, 1, 1, 0, 59, 0}));
    m_store->setTimeShift(-86400);
    EXPECT_EQ(currentTokenTime(*m_store), (GmtDateTime{2009, 12, 30, 23, 59, 0}));
}

// The store file is replaced by a directory, so the next save fails.
TEST_F(TimeSynchronizationTest, AShiftThatCannotBeSavedIsReportedAndNotKept) {
    const QString storeFile = m_store->storeLocation();
    // The file exists because SetUp saved it. It has to go first, as a directory cannot be made
    // under the name of an existing file.
    ASSERT_TRUE(QFile::remove(storeFile));
    ASSERT_TRUE(QDir().mkpath(storeFile));
    // One minute ahead is well within twelve hours, so only the save can fail.
    const SyncOutcome manual = synchronizeManually({2010, 1, 1, 0, 0, 0}, *m_store, m_catalog);
    EXPECT_EQ(manual.status, SyncStatus::Failed);
    ASSERT_TRUE(manual.message);
    EXPECT_EQ(manual.message->text,
              QStringLiteral("Storage corrupted. Please contact your administrator."));
    // The shift in memory is back at its old value too, so the running store and the disk do not
    // drift apart.
    EXPECT_EQ(m_store->timeShift(), -5);
    const SyncOutcome automatic = finishAutomaticSync(
        endcode::done, SyncTimeOutput{QStringLiteral("1262304000"), QStringLiteral("0")},
        newYearsEveTime, *m_store, m_catalog);
    EXPECT_EQ(automatic.status, SyncStatus::Failed);
    EXPECT_EQ(m_store->timeShift(), -5);
}

} // namespace
} // namespace velotrix
