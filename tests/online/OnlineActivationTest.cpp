/*
 * Checks online activation at three levels: the verdict on a given answer, a single exchange with
 * a server, and the whole run up to a stored token. The fixture gives each test its own locked
 * store in a temporary directory and a document whose URL points to 127.0.0.1. A successful
 * exchange yields activation data and a time shift; the test hands both to
 * completeOnlineActivation and then reads the stored values back through a second store. Exchanges
 * may leave workers behind, so teardown waits until none is counted alive.
 */
#include "online/OnlineActivation.h"

#include "MintedToken.h"
#include "WorkerTestSupport.h"
#include "custom/CustomizationDocument.h"
#include "online/OnlineErrors.h"
#include "online/TimeSynchronization.h"
#include "store/TokenOperations.h"
#include "store/TokenStore.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace velotrix {
namespace {

using namespace std::chrono_literals;
using test::LoopbackServer;
using test::ReceivedRequest;
using test::ServedAnswer;

// Goes into the minted activation data, so completion needs the same password again.
const QString activationPassword = QStringLiteral("unlock-42");
// Chosen at completion, independent of the activation password; generateOtp must get the same one.
const QString localPassword = QStringLiteral("2468");

// Refusals share their title and image, so comparing whole outcomes pins these too; only the text
// differs between cases.
OnlineMessage activationMessage(const QString& text) {
    return {TextKey::OnlineActivationViewTextTitle, ImageKey::VelotrixSettingsViewImageReactivate,
            text};
}

// The phone time when the answers arrived; each answer's server time is 100.
constexpr int32_t answerPhoneTime = 40;

// The order of the checks matters. A return code such as 3 refuses first, with the server's own
// message, even when data and time are missing. An empty code counts as success. After that both
// the activation data and a server time are needed, and the missing one selects the catalog text.
TEST(ActivationAnswerTest, TheReturnCodeTheActivationDataAndTheServerTimeDecide) {
    const CustomCatalog catalog;
    const QString noData =
        catalog.text(TextKey::OnlineActivationViewTextErrorNoXFADInOnlineActivationResponse);
    const QString noTime =
        catalog.text(TextKey::SynchronizeTimeAutoViewTextErrorCouldNotParseOnlineRequestResponse);
    struct Case {
        const char* name;
        int endCode;
        // Empty when the waiting ended without a result, as with the back and action keys.
        std::optional<ActivationAnswer> answer;
        ActivationExchangeOutcome outcome;
    };
    // Only the time has a default, so a row that omits it can fail for its code or its data, but
    // not for its time.
    const auto answer = [](const char* data, const char* code, const char* message,
                           const char* time = "100") {
        return ActivationAnswer{QString::fromLatin1(data), QString::fromLatin1(code),
                                QString::fromLatin1(message), QString::fromLatin1(time)};
    };
    const ActivationAnswer good = answer("AD", "0", "");
    const ActivationAnswer noCode = answer("AD", "", "");
    // The shift is server time minus phone time: 100 - 40 = 60. A time of +100 is refused, and so
    // is 1262304000000, far above the largest int32_t value, 2147483647. Refusals carry neither
    // answer nor shift. The last three rows end with a code other than done and must give the
    // default outcome, even when a good answer is present.
    const Case cases[] = {
        {"success", endcode::done, good, {ActivationExchangeStatus::Proceed, good, {}, 60}},
        {"no_return_code_is_no_failure",
         endcode::done,
         noCode,
         {ActivationExchangeStatus::Proceed, noCode, {}, 60}},
        {"no_server_time",
         endcode::done,
         answer("AD", "0", "", ""),
         {ActivationExchangeStatus::Refused, {}, activationMessage(noTime)}},
        {"server_time_with_a_plus",
         endcode::done,
         answer("AD", "0", "", "+100"),
         {ActivationExchangeStatus::Refused, {}, activationMessage(noTime)}},
        {"server_time_in_milliseconds",
         endcode::done,
         answer("AD", "0", "", "1262304000000"),
         {ActivationExchangeStatus::Refused, {}, activationMessage(noTime)}},
        {"server_refusal_before_the_time",
         endcode::done,
         answer("", "3", "No.", ""),
         {ActivationExchangeStatus::Refused, {}, activationMessage(QStringLiteral("No."))}},
        {"success_without_data",
         endcode::done,
         answer("", "0", ""),
         {ActivationExchangeStatus::Refused, {}, activationMessage(noData)}},
        {"none_of_the_keys",
         endcode::done,
         answer("", "", ""),
         {ActivationExchangeStatus::Refused, {}, activationMessage(noData)}},
        {"refused_with_message",
         endcode::done,
         answer("AD", "3", "Unknown identifier."),
         {ActivationExchangeStatus::Refused,
          {},
          activationMessage(QStringLiteral("Unknown identifier."))}},
        {"refused_without_message",
         endcode::done,
         answer("", "17", ""),
         {ActivationExchangeStatus::Refused, {}, activationMessage(QString())}},
        {"back", endcode::back, std::nullopt, {}},
        {"action_key", endcode::next, std::nullopt, {}},
        {"results_never_used_without_done", endcode::back, good, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(judgeActivationAnswer(c.endCode, c.answer, answerPhoneTime, catalog), c.outcome);
    }
}

class OnlineActivationTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so the tests use m_store without
    // checking it.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_store = std::make_unique<TokenStore>(QStringLiteral("ONLINE"), m_dir.path());
        ASSERT_EQ(m_store->lock(), LockStatus::Acquired);
    }
    // Runs after the locals of the test body are gone but before the members are destroyed, so the
    // cleared environment and the directory last until no worker is left.
    void TearDown() override {
        EXPECT_TRUE(test::pumpUntil([] { return ExchangeWorker::liveCount() == 0; }));
    }

    // The port is a parameter so that a test can aim at a running server or at a closed port.
    // Answers must use the key names set here, and the identifier replaces %_id_% in the path.
    CustomizationDocument documentFor(int port) const {
        CustomizationDocument document;
        document.onlineActivation.enabled = true;
        document.onlineActivation.url = {QStringLiteral("http"),
                                         QStringLiteral("127.0.0.1"),
                                         port,
                                         QStringLiteral("/activate/%_id_%"),
                                         {}};
        document.onlineActivation.serverTimeKey = QStringLiteral("SRVTIME");
        document.onlineActivation.xfadKey = QStringLiteral("XFAD");
        document.onlineActivation.returnCodeKey = QStringLiteral("RC");
        document.onlineActivation.messageKey = QStringLiteral("MSG");
        document.onlineActivation.urlKey = QStringLiteral("URL");
        return document;
    }

    // The stored values as a fresh store reads them from the disk.
    std::unique_ptr<TokenStore> reread() const {
        // Same name and directory as m_store, but without lock(), which m_store has already taken.
        // A value that exists only in the memory of m_store does not show up here.
        auto store = std::make_unique<TokenStore>(QStringLiteral("ONLINE"), m_dir.path());
        EXPECT_TRUE(store->load());
        return store;
    }

    // The member order matters: the environment is cleared first and restored last, and m_store is
    // destroyed before m_dir removes its directory.
    test::ClearedNetworkEnvironment m_environment;
    testing::FixedEngineClock m_clock;
    QTemporaryDir m_dir;
    std::unique_ptr<TokenStore> m_store;
};

// The whole road: the server's answer carries activation data minted for the activation
// password; the activated token's codes verify on the provider's side with the shift of the
// server time, 90 seconds ahead of the phone.
TEST_F(OnlineActivationTest, TheAnswerActivatesATokenWhoseCodesTheProviderAccepts) {
    provider::StaticVectorParams params = testing::demoParams();
    // Without this option the user ID would not be stored, and the check for alice below would
    // fail.
    params.app1.options = OptionUsesUserId;
    const testing::MintedOnlineToken minted =
        testing::mintOnlineToken(params, "7654321", activationPassword.toStdString());
    // The shift expected below is exactly 90, so the phone time must stand still from this read
    // until the answer arrives. Widening before the addition keeps the sum from overflowing a
    // narrower time type.
    const std::string serverTime = std::to_string(int64_t{phoneUtcTime()} + 90);
    // The handler captures by reference; minted and serverTime are declared before the server and
    // so are destroyed after it.
    LoopbackServer server([&](const ReceivedRequest&) {
        return ServedAnswer{200, "RC=0;MSG=;SRVTIME=" + serverTime +
                                     ";XFAD=" + minted.activationData.toStdString() + ";"};
    });
    const CustomizationDocument document = documentFor(server.port());
    test::RecordingWaiting waiting;

    const ActivationExchangeOutcome outcome =
        runOnlineActivationExchange(document, QStringLiteral("47110815"), waiting.show());
    ASSERT_EQ(outcome.status, ActivationExchangeStatus::Proceed);
    EXPECT_EQ(outcome.answer.activationData, minted.activationData);
    EXPECT_EQ(outcome.answer.serverTime, QString::fromStdString(serverTime));
    EXPECT_EQ(outcome.timeShift, 90);
    EXPECT_EQ(waiting.shown, onlineActivationWaitingMessage());
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].target, "/activate/4711081") << "seven characters are sent";

    TokenOperations operations(*m_store);
    // Completion gets all eight characters of 47110815, not the shortened form that was sent, and
    // must itself store only 4711081.
    ASSERT_EQ(completeOnlineActivation(operations, *m_store,
                                       {outcome.answer.activationData, outcome.timeShift,
                                        activationPassword, localPassword, QStringLiteral("alice"),
                                        QStringLiteral("47110815")}),
              0);
    const std::unique_ptr<TokenStore> stored = reread();
    EXPECT_EQ(stored->timeShift(), 90);
    EXPECT_EQ(stored->identifier(), QStringLiteral("4711081"));
    EXPECT_EQ(stored->userId(), QStringLiteral("alice"));
    GeneratedCode otp;
    ASSERT_EQ(operations.generateOtp(localPassword, otp), 0);
    EXPECT_EQ(testing::providerVerify(minted.sv, minted.secret, 1, otp.response, 90), 0);
}

// The parameters are used here without setting OptionUsesUserId, so bob is dropped without an
// error. The negative shift must keep its sign on disk, and an identifier of four characters is
// stored whole.
TEST_F(OnlineActivationTest, TheUserIdIsKeptOnlyForATokenThatWantsOne) {
    const testing::MintedOnlineToken minted = testing::mintOnlineToken(
        testing::demoParams(), "7654321", activationPassword.toStdString());
    TokenOperations operations(*m_store);
    ASSERT_EQ(
        completeOnlineActivation(operations, *m_store,
                                 {minted.activationData, -30, activationPassword, localPassword,
                                  QStringLiteral("bob"), QStringLiteral("4711")}),
        0);
    const std::unique_ptr<TokenStore> stored = reread();
    EXPECT_TRUE(stored->userId().isEmpty());
    EXPECT_EQ(stored->identifier(), QStringLiteral("4711"));
    EXPECT_EQ(stored->timeShift(), -30);
}

// The wrong activation password makes completion return a number other than 0. Reading from the
// disk then shows that the identifier is not written ahead of a successful activation.
TEST_F(OnlineActivationTest, AFailedActivationStoresNoIdentifier) {
    const testing::MintedOnlineToken minted = testing::mintOnlineToken(
        testing::demoParams(), "7654321", activationPassword.toStdString());
    TokenOperations operations(*m_store);
    EXPECT_NE(completeOnlineActivation(operations, *m_store,
                                       {minted.activationData,
                                        0,
                                        QStringLiteral("wrong"),
                                        localPassword,
                                        {},
                                        QStringLiteral("4711")}),
              0);
    EXPECT_TRUE(reread()->identifier().isEmpty());
}

TEST_F(OnlineActivationTest, RefusalsComeWithTheirMessages) {
    LoopbackServer server([](const ReceivedRequest& request) {
        if (request.target == "/activate/1") {
            // There is no MSG, so the refusal by code 17 has an empty text.
            return ServedAnswer{200, "RC=17;SRVTIME=5;"};
        }
        // The body decides, not the status 404. It lacks the time as well as the data, yet the
        // message is the one for missing data: the data is checked before the time.
        return ServedAnswer{404, "nothing here"};
    });
    const CustomCatalog catalog;
    struct Case {
        const char* name;
        int port;
        const char* identifier;
        QString message;
        size_t requests; // received by the server so far
    };
    // One server serves the whole table, so the counts add up and depend on the row order. The
    // empty identifier sends nothing, identifiers 1 and 2 raise the count to 1 and 2, and the last
    // row goes to a closed port and leaves it at 2.
    const Case cases[] = {
        {"empty_identifier", server.port(), "",
         catalog.text(TextKey::OnlineActivationViewTextErrorNoIdentifier), 0},
        {"server_refuses", server.port(), "1", QString(), 1},
        {"answer_without_the_keys", server.port(), "2",
         catalog.text(TextKey::OnlineActivationViewTextErrorNoXFADInOnlineActivationResponse), 2},
        {"unreachable", test::unusedLoopbackPort(), "3",
         catalog.text(TextKey::ServerConnectionViewTextError) + QStringLiteral("\n127.0.0.1"), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::RecordingWaiting waiting;
        const ActivationExchangeOutcome outcome = runOnlineActivationExchange(
            documentFor(c.port), QString::fromLatin1(c.identifier), waiting.show());
        EXPECT_EQ(outcome,
                  (ActivationExchangeOutcome{
                      ActivationExchangeStatus::Refused, {}, activationMessage(c.message)}));
        EXPECT_EQ(server.requests().size(), c.requests);
        // An empty identifier is refused before the waiting message is shown.
        EXPECT_EQ(waiting.shown.has_value(), *c.identifier != '\0');
    }
}

// A transport failure comes back as an ordinary answer: its number is the return code, and the
// given text plus the host on a new line is the message. The verdict then treats it like a refusal
// by the server, as the unreachable row above shows.
TEST_F(OnlineActivationTest, AFailedRequestGivesItsNumberAsReturnCode) {
    const ActivationAnswer answer =
        onlineActivationExchange(documentFor(test::unusedLoopbackPort()).onlineActivation,
                                 QStringLiteral("1"), QStringLiteral("Failed."));
    EXPECT_EQ(answer.returnCode, QString::number(onlineerror::cannotConnect));
    EXPECT_EQ(answer.message, QStringLiteral("Failed.\n127.0.0.1"));
    EXPECT_TRUE(answer.activationData.isEmpty());
    EXPECT_TRUE(answer.serverTime.isEmpty());
}

// One arrival at the gate proves that Back interrupted a request already under way. The result is
// the default outcome, without any message.
TEST_F(OnlineActivationTest, BackWhileWaitingAbandonsTheExchange) {
    test::HeldServer held("RC=0;XFAD=AD;SRVTIME=1;");
    test::RecordingWaiting waiting;
    waiting.backAfter = 1500ms; // after the start delay, while the server holds its answer
    EXPECT_EQ(runOnlineActivationExchange(documentFor(held.server().port()), QStringLiteral("4711"),
                                          waiting.show()),
              ActivationExchangeOutcome{});
    EXPECT_EQ(held.gate().arrived(), 1);
    EXPECT_TRUE(waiting.commands.empty());
}

} // namespace
} // namespace velotrix
