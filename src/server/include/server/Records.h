// The rows of the token database as plain values.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace velotrix::server {

// The token type of a database and the rules its codes are checked by.
struct TokenType {
    std::string svText; // 112 hexadecimal digits, static secret in clear (the profile's value)
    // The field names of the activation and time answers, as the profile names them.
    std::string serverTimeKey = "SERVERTIME";
    std::string xfadKey = "XFAD";
    std::string returnCodeKey = "RC";
    std::string messageKey = "MSG";
    std::string timeKey = "SERVERTIME";
    // The profile's E-Banking and E-Signature link paths, placeholders kept.
    std::string eBankingPath;
    std::string eSignaturePath;
    int counterWindow = 10;                           // event counters tried above the last
    int timeWindow = 2;                               // time steps tried either side
    int failureLimit = 10;                            // consecutive failures that lock
    int64_t activationLifetime = 14LL * 24 * 60 * 60; // seconds online activation data lives
};

// The state of one application of a token.
struct ApplicationState {
    int64_t counter = 0;         // the last accepted event counter
    std::optional<int64_t> step; // the last accepted time step; none before the first
    int64_t drift = 0;           // the token's observed clock drift in time steps
};

struct TokenRow {
    std::string serial;       // the full serial number: prefix and seven digits
    std::string sealedSecret; // the token secret sealed under the master key
    std::string userId;
    bool disabled = false;
    bool locked = false;
    int failures = 0; // consecutive failed verifications
    std::array<ApplicationState, 2> applications;
    int64_t revision = 0; // moves on with every change of the row
    int64_t enrolled = 0; // UTC seconds since 1970
};

struct ActivationRow {
    std::string identifier;
    std::string serial;
    std::string sealedData; // the activation data sealed under the master key
    int64_t expires = 0;
};

struct AuditEntry {
    int64_t at = 0; // UTC seconds since 1970
    std::string serial;
    std::string action; // verify, enrol, activate, disable, enable, unlock, resync, api-key-add...
    std::string result; // accepted, rejected, done, failed
    std::string reason;
    std::string client; // the API key's name, or who else asked
};

} // namespace velotrix::server
