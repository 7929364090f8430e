// The server library on both back ends: the schema and its migrations, secrets at rest,
// enrolment, the verification rules, locking, resync, the activation exchange and the
// compare-and-set under concurrent requests. Tokens are activated and compute their codes
// through the engine as the application does.
#include "ServerFixture.h"
#include "params.h"
#include "provider/Hex.h"
#include "server/CommitQueue.h"
#include "server/Schema.h"
#include "server/TokenCache.h"
#include "vtkc/vtkc.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace velotrix::test {
namespace {

using provider::testing::generate;
using provider::testing::Token;
using server::VerifyVerdict;

int64_t now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Input for the application that generate(token, 1) computes with; the signature test passes 2 and
// fills the third member with its data fields. The default for at is evaluated at each call, so
// codes made later are checked at a later time.
server::CodeInput otp(const std::string& code, int64_t at = now()) {
    return {1, code, {}, at};
}

// Gives each test a migrated database of its own on the parameter's back end and a service on it.
// The URL is kept so that a test can open further connections to the same database.
class TokenServiceTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        // An ASSERT in the base SetUp leaves only that function, so the failure has to be checked
        // here before the database is used.
        if (HasFatalFailure()) {
            return;
        }
        m_url = newDatabaseUrl();
        m_database = initialised(m_url, demoType());
        ASSERT_TRUE(m_database);
        m_type = demoType();
        m_service = std::make_unique<server::TokenService>(*m_database, m_key, m_type);
    }

    // Runs body on count threads at once, each with its own connection and service (on queue
    // when given), as the server's threads do; returns once all have ended.
    void onOwnConnections(int count, server::CommitQueue* queue,
                          const std::function<void(server::TokenService&, int)>& body) {
        // t is captured by value because the loop changes it while threads start; the rest is
        // captured by reference, which holds because the joins below come before the return.
        std::vector<std::thread> threads;
        for (int t = 0; t < count; ++t) {
            threads.emplace_back([&, t] {
                std::string error;
                std::unique_ptr<server::TokenDatabase> database =
                    server::TokenDatabase::open(m_url, error);
                // A failed ASSERT returns from this thread's lambda only: its body does not run,
                // and the caller's totals come out short.
                ASSERT_TRUE(database) << error;
                server::TokenService service(*database, m_key, m_type);
                if (queue != nullptr) {
                    service.useCommitQueue(*queue);
                }
                body(service, t);
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
    }

    std::string m_url;
    server::TokenType m_type;
    // Declared before m_service, so it is destroyed after the service that was built on it.
    std::unique_ptr<server::TokenDatabase> m_database;
    std::unique_ptr<server::TokenService> m_service;
};

// Runs the migrations a second time on a database that initialised() has already migrated. The
// second run must succeed and leave one row for each version, numbered from 1.
TEST_P(TokenServiceTest, MigrationsAreRecordedAndRunOnce) {
    std::string error;
    EXPECT_EQ(server::schemaVersion(m_database->connection(), error),
              server::latestSchemaVersion());
    EXPECT_TRUE(server::migrateSchema(m_database->connection(), error)) << error;
    server::SqlResult recorded =
        m_database->connection().run("SELECT version FROM schema_migrations ORDER BY version");
    ASSERT_TRUE(recorded.ok) << recorded.error;
    ASSERT_EQ(recorded.rows.size(), static_cast<size_t>(server::latestSchemaVersion()));
    EXPECT_EQ(recorded.rows[0][0], "1");

    std::unique_ptr<server::TokenDatabase> opened = server::TokenDatabase::open(m_url, error);
    EXPECT_TRUE(opened) << error;
    // This URL has no schema yet. Opening it must fail rather than create one, and the message has
    // to mention init so that the operator knows the next step.
    const std::string empty = newDatabaseUrl();
    EXPECT_FALSE(server::TokenDatabase::open(empty, error)) << "an empty database is refused";
    EXPECT_NE(error.find("init"), std::string::npos) << error;
}

// Takes one token through acceptance, replay, locking, unlocking and disabling, then reads the
// same story back from the audit trail. The order of the calls fixes the entry indexes checked at
// the end.
TEST_P(TokenServiceTest, CodeIsAcceptedOnceThenReplayWrongCodesLockTheToken) {
    Token token;
    const std::string serial = enrolOffline(*m_service, token);
    ASSERT_FALSE(serial.empty());
    const std::string code = generate(token, 1).response;

    server::VerifyOutcome first = m_service->verify(serial, otp(code), "bank");
    EXPECT_EQ(first.verdict, VerifyVerdict::Accepted) << first.error;
    EXPECT_EQ(first.counter, 1u);
    EXPECT_EQ(m_service->verify(serial, otp(code), "bank").verdict, VerifyVerdict::Replay);
    const std::string next = generate(token, 1).response;
    EXPECT_EQ(m_service->verify(serial, otp(next), "bank").verdict, VerifyVerdict::Accepted);

    // Changes the last digit, 4 to 5 or 9 to 0, so the code has the right form but differs from
    // the one just accepted and does not count as its replay.
    const std::string wrong = next.substr(0, 5) + (next[5] == '9' ? '0' : char(next[5] + 1));
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(m_service->verify(serial, otp(wrong), "bank").verdict, VerifyVerdict::NoMatch)
            << "failure " << i + 1;
    }
    // A correct code is refused while the token is locked, and the refusal does not use it up: the
    // same code is accepted after the unlock.
    const std::string valid = generate(token, 1).response;
    EXPECT_EQ(m_service->verify(serial, otp(valid), "bank").verdict, VerifyVerdict::Locked);
    EXPECT_EQ(m_service->unlock(serial, now(), "admin"), server::AdminResult::Done);
    EXPECT_EQ(m_service->verify(serial, otp(valid), "bank").verdict, VerifyVerdict::Accepted);

    EXPECT_EQ(m_service->setDisabled(serial, true, now(), "admin"), server::AdminResult::Done);
    EXPECT_EQ(m_service->verify(serial, otp(generate(token, 1).response), "bank").verdict,
              VerifyVerdict::Disabled);
    // The code is a real one, so the unknown serial alone decides the verdict.
    EXPECT_EQ(m_service->verify("VLX0000000", otp(valid), "bank").verdict,
              VerifyVerdict::UnknownSerial);

    std::vector<server::AuditEntry> entries;
    ASSERT_EQ(m_database->auditEntries(serial, std::nullopt, entries), server::DbStatus::Ok);
    // Entry 0 is the enrolment, 1 the acceptance, 2 the replay, 3 the second acceptance and 4 to
    // 13 the ten failures, which puts the locking failure at index 13. The last two are the
    // disabling and the attempt made after it.
    ASSERT_GE(entries.size(), 16u);
    EXPECT_EQ(entries.front().action, "enrol");
    EXPECT_EQ(entries[1].action, "verify");
    EXPECT_EQ(entries[1].result, "accepted");
    EXPECT_EQ(entries[1].client, "bank");
    EXPECT_EQ(entries[2].reason, "replay");
    EXPECT_EQ(entries[13].reason, "no-match; locked") << "the tenth failure locks";
    EXPECT_EQ(entries[entries.size() - 2].action, "disable");
    EXPECT_EQ(entries.back().reason, "disabled");
}

// codes[i] carries counter i + 1, as a new token's first code has counter 1. Accepting a code
// moves the window up to start just above its counter.
TEST_P(TokenServiceTest, CounterWindowBoundsTheCodesAhead) {
    Token token;
    const std::string serial = enrolOffline(*m_service, token);
    std::vector<std::string> codes;
    for (int i = 0; i < 12; ++i) {
        codes.push_back(generate(token, 1).response);
    }
    // Counter 10 is the last inside the window of 10 above 0; 12 is outside after it moved.
    server::VerifyOutcome tenth = m_service->verify(serial, otp(codes[9]), "bank");
    EXPECT_EQ(tenth.verdict, VerifyVerdict::Accepted);
    EXPECT_EQ(tenth.counter, 10u);
    // codes[4] is counter 5. It was never used, but it lies below the accepted 10, so the answer
    // is Replay and not NoMatch.
    EXPECT_EQ(m_service->verify(serial, otp(codes[4]), "bank").verdict, VerifyVerdict::Replay)
        << "a skipped counter below the last accepted one is gone";
    // The window now covers 11 to 20, so codes[11] with counter 12 is accepted and counter 11 is
    // skipped.
    EXPECT_EQ(m_service->verify(serial, otp(codes[11]), "bank").counter, 12u);

    Token far;
    const std::string other = enrolOffline(*m_service, far);
    std::string code;
    // After the loop code holds counter 11, one beyond the window of 1 to 10 of a token that has
    // not been verified yet.
    for (int i = 0; i < 11; ++i) {
        code = generate(far, 1).response;
    }
    EXPECT_EQ(m_service->verify(other, otp(code), "bank").verdict, VerifyVerdict::NoMatch);
    std::string next = generate(far, 1).response;
    // Resync finds counters 11 and 12 although plain verification refused 11. It uses up both
    // codes: 11 is then a replay, and the next code accepted is 13.
    EXPECT_EQ(m_service->resync(other, code, next, now(), "admin"), server::AdminResult::Done);
    EXPECT_EQ(m_service->verify(other, otp(code), "bank").verdict, VerifyVerdict::Replay);
    EXPECT_EQ(m_service->verify(other, otp(generate(far, 1).response), "bank").counter, 13u);
}

// The type is changed before enrolment, and the test needs its own database because the token type
// is recorded there. Without the time in the code, the codes depend on the counter alone and can
// be made far ahead.
TEST_P(TokenServiceTest, ResyncNeedsTwoConsecutiveCodes) {
    server::TokenType type = demoType();
    type.svText = svTextWith([](provider::StaticVectorParams& params) {
        params.app1.flags &= ~vtkc::LT_TI_USED; // events only
    });
    std::unique_ptr<server::TokenDatabase> database = initialised(newDatabaseUrl(), type);
    ASSERT_TRUE(database);
    server::TokenService service(*database, m_key, type);
    Token token;
    const std::string serial = enrolOffline(service, token);
    std::vector<std::string> codes;
    for (int i = 0; i < 410; ++i) {
        codes.push_back(generate(token, 1).response);
    }
    // Counters 401 and 403 both belong to the token but leave a gap, so they do not prove its
    // position.
    EXPECT_EQ(service.resync(serial, codes[400], codes[402], now(), "admin"),
              server::AdminResult::NoMatch);
    // Counters 402 and 401 are neighbours in the wrong order, which is refused as well.
    EXPECT_EQ(service.resync(serial, codes[401], codes[400], now(), "admin"),
              server::AdminResult::NoMatch);
    // Counters 401 and 402 succeed, which also shows that the two failed attempts moved nothing.
    // The window then starts at 403, so counter 406 is within reach of a plain verification.
    EXPECT_EQ(service.resync(serial, codes[400], codes[401], now(), "admin"),
              server::AdminResult::Done);
    EXPECT_EQ(service.verify(serial, otp(codes[405]), "bank").counter, 406u);
    std::vector<server::AuditEntry> entries;
    ASSERT_EQ(database->auditEntries(serial, std::nullopt, entries), server::DbStatus::Ok);
    // One enrolment, two failed resyncs, one that succeeded and one verification: a refused resync
    // leaves an audit entry too.
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[1].result, "failed");
    EXPECT_EQ(entries[3].action, "resync");
    EXPECT_EQ(entries[3].result, "done");
}

// The token computes with the time set on clock, while the server judges by the time passed in
// otp, so the test controls the distance between them. Steps in the outcome are counted from the
// server's time.
TEST_P(TokenServiceTest, TimeCodesFollowTheDriftAndNeverGoBack) {
    server::TokenType type = demoType();
    type.svText = svTextWith([](provider::StaticVectorParams& params) {
        params.app1.flags &= ~vtkc::EVENT_USED; // time only, 32-second steps
    });
    std::unique_ptr<server::TokenDatabase> database = initialised(newDatabaseUrl(), type);
    ASSERT_TRUE(database);
    server::TokenService service(*database, m_key, type);
    Token token;
    const std::string serial = enrolOffline(service, token);
    // Rounds down to the start of a 32-second step and goes 5 seconds in, for example 1000 to 992
    // + 5 = 997. Each 32 seconds added then moves exactly one step.
    const int64_t base = (now() / 32) * 32 + 5;
    provider::testing::FixedClock clock(static_cast<int32_t>(base));

    // The token's clock runs two steps ahead of the server's.
    clock.set(static_cast<int32_t>(base + 64));
    const std::string ahead = generate(token, 1).response;
    // The token's 64 seconds are two steps, which the server accepts and remembers as the drift.
    // The same code at the same server time is then a replay, since its step has been used.
    server::VerifyOutcome accepted = service.verify(serial, otp(ahead, base), "bank");
    ASSERT_EQ(accepted.verdict, VerifyVerdict::Accepted);
    EXPECT_EQ(accepted.step, 2);
    EXPECT_EQ(service.verify(serial, otp(ahead, base), "bank").verdict, VerifyVerdict::Replay);
    // Three steps ahead of the server is inside the window around the drift of two.
    clock.set(static_cast<int32_t>(base + 96 + 32 * 3));
    // Counted from base, the server stands at step 3 and the token at step 6. The distance of 3 is
    // one step off the remembered drift of 2, and step 6 is later than the accepted step 2.
    EXPECT_EQ(service.verify(serial, otp(generate(token, 1).response, base + 96), "bank").step, 3);
    clock.set(static_cast<int32_t>(base + 96 + 32 * 2));
    // This code belongs to step 5 counted from base. Its distance of 2 from the server is inside
    // the window, but step 6 has already been accepted.
    EXPECT_EQ(service.verify(serial, otp(generate(token, 1).response, base + 96), "bank").verdict,
              VerifyVerdict::Replay)
        << "an earlier step than the last accepted one";
    clock.set(static_cast<int32_t>(base + 32 * 40));
    // Forty steps ahead of the server is outside the window, so the code is not found at all and
    // the verdict is NoMatch instead of Replay.
    EXPECT_EQ(service.verify(serial, otp(generate(token, 1).response, base), "bank").verdict,
              VerifyVerdict::NoMatch);
}

// This signature depends on neither a counter nor the time, so nothing can tell a second use from
// the first. Both are accepted, and movingFactor is false so that the caller can detect repeats
// itself.
TEST_P(TokenServiceTest, SignatureWithoutMovingFactorIsAcceptedAndMarked) {
    Token token;
    const std::string serial = enrolOffline(*m_service, token);
    const std::vector<std::string> fields{"1234", "5678"};
    const std::string signature = generate(token, 2, fields).response;
    for (int i = 0; i < 2; ++i) {
        server::VerifyOutcome outcome =
            m_service->verify(serial, {2, signature, fields, now()}, "bank");
        EXPECT_EQ(outcome.verdict, VerifyVerdict::Accepted);
        EXPECT_FALSE(outcome.movingFactor);
    }
    // One changed digit in the second field must break the signature, which shows that the fields
    // sent with the request are the ones checked.
    EXPECT_EQ(m_service->verify(serial, {2, signature, {"1234", "5679"}, now()}, "bank").verdict,
              VerifyVerdict::NoMatch);
    std::vector<server::AuditEntry> entries;
    ASSERT_EQ(m_database->auditEntries(serial, std::nullopt, entries), server::DbStatus::Ok);
    // The enrolment, two acceptances and one refusal. An accepted signature carries the reason
    // no-moving-factor, so the audit trail shows which acceptances could be repeats.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[1].reason, "no-moving-factor");
}

// The second token is there to supply a sealed secret that is valid under the same master key but
// belongs to another serial.
TEST_P(TokenServiceTest, SecretsAtRestOpenOnlyWithTheKeyAndTheirSerial) {
    Token token;
    const std::string serial = enrolOffline(*m_service, token);
    Token second;
    const std::string other = enrolOffline(*m_service, second);
    const std::string secretHex = provider::toHex(provider::testing::storedTokenSecret(token));
    server::SqlResult rows = m_database->connection().run("SELECT * FROM tokens");
    ASSERT_TRUE(rows.ok);
    // Looks through the columns of the whole table instead of one named column, so a secret that
    // slipped into another text column is noticed too. NULL values are read as empty text.
    for (const server::SqlRow& row : rows.rows) {
        for (const server::SqlValue& value : row) {
            EXPECT_EQ(value.value_or("").find(secretHex), std::string::npos);
        }
    }
    // Another key, or one token's sealed secret moved to another's row, opens nothing.
    server::MasterKey otherKey(std::array<uint8_t, server::MasterKey::SIZE>{9});
    server::TokenService stranger(*m_database, otherKey, m_type);
    // A secret that cannot be opened gives Failed, not NoMatch: the code itself was never judged.
    EXPECT_EQ(stranger.verify(serial, otp(generate(token, 1).response), "bank").verdict,
              VerifyVerdict::Failed);
    // The first parameter fills the inner SELECT and the second the outer WHERE, so the row of
    // serial receives the sealed secret of other. The master key is right here, and the serial
    // alone makes the opening fail.
    ASSERT_TRUE(m_database->connection()
                    .run("UPDATE tokens SET secret = (SELECT secret FROM tokens WHERE serial = ?)"
                         " WHERE serial = ?",
                         {other, serial})
                    .ok);
    EXPECT_EQ(m_service->verify(serial, otp(generate(token, 1).response), "bank").verdict,
              VerifyVerdict::Failed);
}

// The enrolment time is fixed once and later times are derived from it, so expiry is tested
// without waiting.
TEST_P(TokenServiceTest, OnlineActivationDataIsHandedOutOnceBeforeItExpires) {
    std::vector<server::EnrolledToken> tokens;
    std::string error;
    const int64_t enrolled = now();
    ASSERT_TRUE(m_service->enrol(2, true, {"alice", "bob"}, enrolled, "test", tokens, error));
    ASSERT_EQ(tokens.size(), 2u);
    const std::string answer = m_service->activationAnswer(tokens[0].identifier, enrolled + 5);
    const size_t at = answer.find("XFAD=");
    ASSERT_NE(at, std::string::npos) << answer;
    EXPECT_EQ(answer.rfind("RC=0;", 0), 0u) << answer;
    EXPECT_NE(answer.find("SERVERTIME=" + std::to_string(enrolled + 5) + ";"), std::string::npos);
    // Cuts out the value between XFAD= (5 characters) and the next semicolon. The length is the
    // semicolon's position less at and those 5.
    const std::string xfad = answer.substr(at + 5, answer.find(';', at) - at - 5);
    Token token;
    // The answer must be enough, with the activation password from enrolment, for the engine to
    // build a working token. The verification that follows proves that both sides ended up with
    // the same secret.
    ASSERT_EQ(VTKC_ActivateOnline(xfad.c_str(), tokens[0].activationPassword.c_str(),
                                  provider::testing::TOKEN_PASSWORD, nullptr, token.sv.data(),
                                  token.dv.data()),
              VTKC_OK);
    EXPECT_EQ(
        m_service->verify(tokens[0].serialNumber, otp(generate(token, 1).response), "bank").verdict,
        VerifyVerdict::Accepted);

    // One second later the data is far from expiring, so the first hand-out is what ends it. The
    // text is the same as for an identifier that never existed.
    EXPECT_EQ(m_service->activationAnswer(tokens[0].identifier, enrolled + 6),
              "RC=1;MSG=Unknown identifier.;")
        << "handed out once";
    // The lifetime's end is exclusive: at exactly enrolled + activationLifetime the data is no
    // longer given out.
    EXPECT_EQ(
        m_service->activationAnswer(tokens[1].identifier, enrolled + m_type.activationLifetime),
        "RC=1;MSG=Unknown identifier.;")
        << "expired";
    // The identifier must be compared as plain text. If its quote could end an SQL string, the
    // condition after it would match rows.
    EXPECT_EQ(m_service->activationAnswer("' OR 1=1 --", enrolled),
              "RC=1;MSG=Unknown identifier.;");
    // Expiry of the activation data leaves the token row in place. The user ids are assigned in
    // the order given, so the second token belongs to bob.
    server::TokenRow row;
    ASSERT_EQ(m_database->loadToken(tokens[1].serialNumber, row), server::DbStatus::Ok);
    EXPECT_EQ(row.userId, "bob");
}

// Eight threads send the same code five times each over separate connections, so the row's
// compare-and-set in the database has to pick the single winner.
TEST_P(TokenServiceTest, ConcurrentRequestsWithOneCodeAcceptItExactlyOnce) {
    Token token;
    const std::string serial = enrolOffline(*m_service, token);
    const std::string code = generate(token, 1).response;
    constexpr int THREADS = 8;
    constexpr int EACH = 5;
    std::atomic<int> accepted{0};
    std::atomic<int> replays{0};
    onOwnConnections(THREADS, nullptr, [&](server::TokenService& service, int /*thread*/) {
        for (int i = 0; i < EACH; ++i) {
            VerifyVerdict verdict = service.verify(serial, otp(code), "bank").verdict;
            accepted += verdict == VerifyVerdict::Accepted;
            replays += verdict == VerifyVerdict::Replay;
        }
    });
    EXPECT_EQ(accepted, 1);
    // Of 40 requests one is accepted and 39 are replays. The exact number also requires that no
    // request that lost the race ended as Failed or NoMatch.
    EXPECT_EQ(replays, THREADS * EACH - 1);
}

// The group commit: many requests' writes in shared transactions, each answered with its own
// outcome, and every write with its audit entry in the database afterwards.
TEST_P(TokenServiceTest, CommitQueueKeepsEachRequestsOutcome) {
    std::vector<std::pair<std::string, Token>> tokens(4);
    for (auto& [serial, token] : tokens) {
        serial = enrolOffline(*m_service, token);
    }
    std::vector<std::string> codes;
    for (auto& [serial, token] : tokens) {
        codes.push_back(generate(token, 1).response);
    }
    // Counted after the enrolments, so the difference at the end comes from the verifications
    // alone.
    const long long auditBefore = m_database->auditCount();
    // The queue gets a way to open connections instead of a connection, so its writes do not share
    // the one that m_service or a request thread uses.
    server::CommitQueue queue(
        [this](std::string& error) { return server::TokenDatabase::open(m_url, error); });
    constexpr int THREADS = 16;
    std::atomic<int> accepted{0};
    std::atomic<int> replays{0};
    std::atomic<int> misses{0};
    onOwnConnections(THREADS, &queue, [&](server::TokenService& service, int t) {
        // Four threads a token; the last of each four sends a wrong code.
        const size_t which = static_cast<size_t>(t / 4);
        const std::string code = t % 4 == 3 ? std::string("000000") : codes[which];
        VerifyVerdict verdict = service.verify(tokens[which].first, otp(code), "bank").verdict;
        // Per token, three threads send the right code and one a wrong one. One of the three is
        // accepted and two are replays, which gives 4 accepted, 8 replays and 4 misses over the 16
        // threads.
        accepted += verdict == VerifyVerdict::Accepted;
        replays += verdict == VerifyVerdict::Replay;
        misses += verdict == VerifyVerdict::NoMatch;
    });
    EXPECT_EQ(accepted, 4) << "each token's code once";
    EXPECT_EQ(misses, 4);
    EXPECT_EQ(replays, THREADS - 8);
    EXPECT_EQ(m_database->auditCount(), auditBefore + THREADS);
    for (const auto& [serial, token] : tokens) {
        server::TokenRow row;
        ASSERT_EQ(m_database->loadToken(serial, row), server::DbStatus::Ok);
        // Replays and misses in the same batches must not move the counter, so it stays at the one
        // accepted code.
        EXPECT_EQ(row.applications[0].counter, 1);
    }
}

// A serving process starts from the row it last wrote; another instance (here m_service on
// its own connection) changes the row behind it. No answer may differ from one decided on
// the row the database has.
TEST_P(TokenServiceTest, RowsCachedByAProcessNeverChangeAnAnswer) {
    Token token;
    const std::string serial = enrolOffline(*m_service, token);
    std::vector<std::string> codes; // codes[i] is counter i + 1
    for (int i = 0; i < 16; ++i) {
        codes.push_back(generate(token, 1).response);
    }
    std::string error;
    std::unique_ptr<server::TokenDatabase> own = server::TokenDatabase::open(m_url, error);
    ASSERT_TRUE(own) << error;
    server::TokenCache cache;
    server::TokenService cached(*own, m_key, m_type);
    cached.useTokenCache(cache);
    // Takes the counter itself, from 1, and maps it to the index in codes, so the calls below read
    // as counters.
    auto verdict = [&](server::TokenService& service, int counter) {
        return service.verify(serial, otp(codes[static_cast<size_t>(counter - 1)]), "bank").verdict;
    };

    // The cached service now holds a row with last counter 1, while the database moves on to 2.
    // Judged on the cached row alone, counter 2 would be accepted a second time.
    ASSERT_EQ(verdict(cached, 1), VerifyVerdict::Accepted);
    ASSERT_EQ(verdict(*m_service, 2), VerifyVerdict::Accepted);
    EXPECT_EQ(verdict(cached, 2), VerifyVerdict::Replay) << "accepted once, by the other";

    ASSERT_EQ(m_service->setDisabled(serial, true, now(), "admin"), server::AdminResult::Done);
    // Counter 3 is refused while the other instance has the token disabled and is accepted once
    // enabled again, so the refusal did not use it up.
    EXPECT_EQ(verdict(cached, 3), VerifyVerdict::Disabled);
    ASSERT_EQ(m_service->setDisabled(serial, false, now(), "admin"), server::AdminResult::Done);
    EXPECT_EQ(verdict(cached, 3), VerifyVerdict::Accepted);

    // The failures are all counted through m_service, so the cached service can learn of the lock
    // only from the database.
    for (int i = 0; i < m_type.failureLimit; ++i) {
        ASSERT_EQ(m_service->verify(serial, otp("000000"), "bank").verdict, VerifyVerdict::NoMatch);
    }
    EXPECT_EQ(verdict(cached, 4), VerifyVerdict::Locked);
    ASSERT_EQ(m_service->unlock(serial, now(), "admin"), server::AdminResult::Done);
    EXPECT_EQ(verdict(cached, 4), VerifyVerdict::Accepted);
    EXPECT_EQ(verdict(cached, 4), VerifyVerdict::Replay) << "a replay on its own cached row";

    // Counter 15 is beyond the window of the cached row (last 4), within the database's
    // (last 10): a no-match decided on the cached row would count a false failure.
    ASSERT_EQ(verdict(*m_service, 10), VerifyVerdict::Accepted);
    // codes[14] is counter 15: the cached row's window ends at 14 and the database's at 20, so the
    // answer has to come from the fresh row.
    server::VerifyOutcome far = cached.verify(serial, otp(codes[14]), "bank");
    EXPECT_EQ(far.verdict, VerifyVerdict::Accepted);
    EXPECT_EQ(far.counter, 15u);
    server::TokenRow row;
    ASSERT_EQ(m_database->loadToken(serial, row), server::DbStatus::Ok);
    EXPECT_EQ(row.failures, 0);
    EXPECT_EQ(row.applications[0].counter, 15);
}

// The cache keeps a row's opened secret for the row's sealed text only: a different sealed
// text is opened anew, and a kept secret is what the next verification uses.
TEST_P(TokenServiceTest, OpenedSecretIsKeptForItsSealedTextOnly) {
    Token token;
    const std::string serial = enrolOffline(*m_service, token);
    server::TokenRow row;
    ASSERT_EQ(m_database->loadToken(serial, row), server::DbStatus::Ok);
    server::TokenCache cache;
    server::TokenService cached(*m_database, m_key, m_type);
    cached.useTokenCache(cache);
    ASSERT_EQ(cached.verify(serial, otp(generate(token, 1).response), "bank").verdict,
              VerifyVerdict::Accepted);
    // The verification above has left the opened secret in the cache under the serial and this
    // sealed text. The same serial with two characters appended to the text must find nothing.
    std::optional<provider::Secret> kept = cache.openedSecret(serial, row.sealedSecret);
    ASSERT_TRUE(kept);
    EXPECT_FALSE(cache.openedSecret(serial, row.sealedSecret + "00"));

    const provider::Secret wrong{};
    // Puts a wrong secret under a sealed text that the database row does not have. The next
    // verification must open the row's own secret again, or the correct code would be refused.
    cache.keepOpenedSecret(serial, row.sealedSecret + "00", wrong);
    EXPECT_EQ(cached.verify(serial, otp(generate(token, 1).response), "bank").verdict,
              VerifyVerdict::Accepted)
        << "a secret kept for another sealed text is not used";
    // With the wrong secret under the row's real sealed text, a correct code fails, which proves
    // that the cache is really consulted. This step comes last because it leaves the cache
    // unusable for the token.
    cache.keepOpenedSecret(serial, row.sealedSecret, wrong);
    EXPECT_EQ(cached.verify(serial, otp(generate(token, 1).response), "bank").verdict,
              VerifyVerdict::NoMatch)
        << "the kept secret is the one used";
}

// The failure that reaches the limit locks the token once, whichever batch it lands in and
// whichever of several writers commits it.
TEST_P(TokenServiceTest, CommitQueueLocksOnTheFailureThatReachesTheLimit) {
    Token token;
    const std::string serial = enrolOffline(*m_service, token);
    server::CommitQueue queue(
        [this](std::string& error) { return server::TokenDatabase::open(m_url, error); }, 3);
    // Four attempts more than the limit, so some can arrive after the lock. With a limit of 10
    // this makes 14 threads.
    const int attempts = m_type.failureLimit + 4;
    std::atomic<int> misses{0};
    std::atomic<int> locked{0};
    onOwnConnections(attempts, &queue, [&](server::TokenService& service, int /*thread*/) {
        VerifyVerdict verdict = service.verify(serial, otp("000000"), "bank").verdict;
        misses += verdict == VerifyVerdict::NoMatch;
        locked += verdict == VerifyVerdict::Locked;
    });
    EXPECT_EQ(misses + locked, attempts);
    // An attempt judged before the lock was visible may still answer NoMatch, so the misses can
    // exceed the limit but not fall below it.
    EXPECT_GE(misses, m_type.failureLimit);
    std::vector<server::AuditEntry> entries;
    ASSERT_EQ(m_database->auditEntries(serial, std::nullopt, entries), server::DbStatus::Ok);
    int lockings = 0;
    for (const server::AuditEntry& entry : entries) {
        lockings += entry.reason == "no-match; locked";
    }
    EXPECT_EQ(lockings, 1) << "only the failure that reached the limit says locked";
    server::TokenRow row;
    ASSERT_EQ(m_database->loadToken(serial, row), server::DbStatus::Ok);
    EXPECT_TRUE(row.locked);
}

// The first commit finds the database unreachable: the writes of that batch fail, and only
// those, and every later batch (a request's own or one the writer thread takes from the
// queue) commits on a connection made anew. What is reported committed is in the database.
TEST_P(TokenServiceTest, CommitQueueFailsOnlyTheBatchThatCouldNotCommit) {
    // Counts the calls to the opener, which may come from several threads. The first call fails
    // and later ones open the real database.
    std::atomic<int> opened{0};
    server::CommitQueue queue(
        [this, &opened](std::string& error) -> std::unique_ptr<server::TokenDatabase> {
            if (opened++ == 0) {
                error = "the database is down";
                return nullptr;
            }
            return server::TokenDatabase::open(m_url, error);
        },
        1, 4);
    const long long auditBefore = m_database->auditCount();
    constexpr int THREADS = 24;
    std::atomic<int> committed{0};
    std::atomic<int> failed{0};
    // The service is not used: the threads write audit entries straight to the queue, and
    // onOwnConnections serves only to start them together.
    onOwnConnections(THREADS, &queue, [&](server::TokenService&, int t) {
        const server::AuditEntry audit{
            now(), "VLX" + std::to_string(t), "verify", "rejected", "no-match", "bank"};
        const server::DbStatus status = queue.appendAudit(audit);
        committed += status == server::DbStatus::Ok;
        failed += status == server::DbStatus::Failed;
    });
    EXPECT_EQ(committed + failed, THREADS);
    // The first open always fails, so at least one write is lost. The queue's limit of 4 writes to
    // a batch bounds the loss from above.
    EXPECT_GE(failed, 1);
    EXPECT_LE(failed, 4) << "one batch failed, no more";
    // Ties the reported status to the database: a write answered Failed must have left no entry,
    // and one answered Ok exactly one.
    EXPECT_EQ(m_database->auditCount(), auditBefore + committed);
    // The error text outlasts the commits that succeeded after it, and the next append still
    // works.
    EXPECT_EQ(queue.error(), "the database is down");
    EXPECT_EQ(queue.appendAudit({now(), "VLX", "verify", "rejected", "no-match", "bank"}),
              server::DbStatus::Ok);
}

// Runs each TEST_P of this suite once per back end; backendName supplies the suffix that tells the
// two apart in the test names.
INSTANTIATE_TEST_SUITE_P(Backends, TokenServiceTest,
                         ::testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

} // namespace
} // namespace velotrix::test
