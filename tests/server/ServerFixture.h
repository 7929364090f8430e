// A token database of the test's own on either back end, with a master key, and tokens
// enrolled by the server and activated through the engine as the application would.
#pragma once

#include "PostgresCluster.h"
#include "TokenHarness.h"
#include "provider/StaticVectorBuilder.h"
#include "server/MasterKey.h"
#include "server/TokenDatabase.h"
#include "server/TokenService.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace velotrix::test {

enum class Backend { Sqlite, Postgres };

std::string backendName(const ::testing::TestParamInfo<Backend>& info);

// The SV text of the demo token type, with options changed by change.
std::string demoSvText();
std::string svTextWith(void (*change)(provider::StaticVectorParams&));

class BackendTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override;
    void TearDown() override;

    // A fresh database URL on the parameter's back end (the schema not yet made).
    std::string newDatabaseUrl();
    // Opens url, migrates it and records type.
    std::unique_ptr<server::TokenDatabase> initialised(const std::string& url,
                                                       const server::TokenType& type);
    server::TokenType demoType() const;

    // An offline token enrolled in database and activated; its serial number.
    std::string enrolOffline(server::TokenService& service, provider::testing::Token& token);

    std::filesystem::path m_dir;
    server::MasterKey m_key{std::array<uint8_t, server::MasterKey::SIZE>{1, 2, 3, 4, 5}};
    int m_sqliteFiles = 0;
};

} // namespace velotrix::test
