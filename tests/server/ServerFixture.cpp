/*
 * Runs the same server tests against SQLite or PostgreSQL, chosen by the test parameter. SetUp
 * prepares a scratch directory and, for PostgreSQL, requires the shared cluster to be running. A
 * test then takes a URL from newDatabaseUrl, passes it to initialised to get a migrated database
 * holding a token type, and can enrol and activate a token through enrolOffline. These helpers
 * check with EXPECT, which records a failure but carries on, so callers can still receive a null
 * pointer or an empty string.
 */
#include "ServerFixture.h"

#include "provider/DemoToken.h"
#include "provider/Hex.h"
#include "provider/StaticVectorBuilder.h"
#include "server/Schema.h"

#include <unistd.h>

namespace velotrix::test {

namespace fs = std::filesystem;

std::string backendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

// The callback edits the demo parameters before the vector is built; null keeps them as they are.
std::string svTextWith(void (*change)(provider::StaticVectorParams&)) {
    provider::StaticVectorParams params = provider::demoTokenParams();
    if (change != nullptr) {
        change(params);
    }
    provider::BuiltStaticVector built = provider::buildStaticVector(params);
    EXPECT_EQ(built.code, 0);
    return provider::toHex(built.sv);
}

std::string demoSvText() {
    return svTextWith(nullptr);
}

void BackendTest::SetUp() {
    // The process id separates parallel test runs and the object address separates live fixtures.
    // An address can recur, hence the removal of leftovers before creation.
    m_dir = fs::temp_directory_path() / ("velotrix-server-" + std::to_string(getpid()) + "-" +
                                         std::to_string(reinterpret_cast<uintptr_t>(this)));
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    if (GetParam() == Backend::Postgres) {
        PostgresCluster& cluster = PostgresCluster::shared();
        ASSERT_TRUE(cluster.running()) << cluster.problem();
    }
}

void BackendTest::TearDown() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing during teardown.
    fs::remove_all(m_dir, ignored);
}

std::string BackendTest::newDatabaseUrl() {
    if (GetParam() == Backend::Sqlite) {
        // Pre-increment makes the first file tokens1.db and the next tokens2.db, so one test can
        // hold several databases.
        return "sqlite:" + (m_dir / ("tokens" + std::to_string(++m_sqliteFiles) + ".db")).string();
    }
    std::string url = PostgresCluster::shared().createDatabase();
    EXPECT_FALSE(url.empty()) << PostgresCluster::shared().problem();
    return url;
}

server::TokenType BackendTest::demoType() const {
    server::TokenType type;
    type.svText = demoSvText();
    type.eBankingPath = "/ebanking?serial=%_serialNumber_%&otp=%_otp_%";
    type.eSignaturePath = "/esignature?serial=%_serialNumber_%&sg=%_sg_%";
    return type;
}

std::unique_ptr<server::TokenDatabase> BackendTest::initialised(const std::string& url,
                                                                const server::TokenType& type) {
    std::string error;
    std::unique_ptr<server::TokenDatabase> database = server::TokenDatabase::open(url, error, true);
    EXPECT_TRUE(database) << error;
    if (!database) {
        return nullptr;
    }
    // A failed migration or save still returns the open database; only a failed open gives null.
    EXPECT_TRUE(server::migrateSchema(database->connection(), error)) << error;
    EXPECT_EQ(database->saveTokenType(type, {1, "", "init", "done", "", "test"}),
              server::DbStatus::Ok)
        << database->error();
    return database;
}

std::string BackendTest::enrolOffline(server::TokenService& service,
                                      provider::testing::Token& token) {
    std::vector<server::EnrolledToken> tokens;
    std::string error;
    EXPECT_TRUE(service.enrol(1, false, {}, 1000, "test", tokens, error)) << error;
    // Guards the tokens[0] accesses below, since a failed EXPECT does not return.
    if (tokens.size() != 1) {
        return {};
    }
    EXPECT_EQ(provider::testing::activateOffline(token, provider::toHex(service.staticVector()),
                                                 tokens[0].serialDigits, tokens[0].code1,
                                                 tokens[0].code2),
              0);
    return tokens[0].serialNumber;
}

} // namespace velotrix::test
