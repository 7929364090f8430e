/*
 * Checks one-time codes against stored tokens, enrols new tokens, hands out activation data and
 * applies administrative changes. Token secrets are sealed with the master key and opened only
 * while a code is judged. Verification starts from a cached row when there is one, decides on it,
 * and accepts a code only once a compare-and-set on the row's revision has succeeded; a conflict
 * starts another round on a freshly loaded row. Administrative changes run a similar loop directly
 * against the database. Raising the revision on each stored change is what lets a request holding
 * an old row notice that it lost.
 */
#include "server/TokenService.h"

#include "provider/ActivationCode.h"
#include "provider/DemoService.h"
#include "provider/Hex.h"
#include "provider/OfflineMinter.h"
#include "provider/OnlineMinter.h"

#include <openssl/crypto.h>

namespace velotrix::server {

namespace {

constexpr int MAX_ATTEMPTS = 64;     // compare-and-set rounds before giving up
constexpr int MAX_SERIAL_TRIES = 50; // fresh serial numbers tried for one token
// Seven decimal digits leave 10,000,000 serials per vector. With 90 percent of them taken and
// evenly spread draws, 50 tries all clash with probability 0.9^50, about one in 200.
constexpr size_t SERIAL_DIGITS = 7;
constexpr size_t IDENTIFIER_DIGITS = 7; // the online activation screen sends at most 7
constexpr size_t ACTIVATION_PASSWORD_DIGITS = 12;

// The braces fill AuditEntry by position, so their order must follow the order of its members.
AuditEntry entry(int64_t now, const std::string& serial, const char* action, const char* result,
                 std::string reason, const std::string& client) {
    return {now, serial, action, result, std::move(reason), client};
}

// The intermediate vector is wiped before it is freed, because freeing memory does not clear it.
// OPENSSL_cleanse is used since a plain memset on a dying buffer may be optimised away.
provider::MintingEntropy mintingEntropy() {
    std::vector<uint8_t> bytes = randomBytes(16);
    provider::MintingEntropy entropy{};
    std::copy(bytes.begin(), bytes.end(), entropy.begin());
    OPENSSL_cleanse(bytes.data(), bytes.size());
    return entropy;
}

// Appends one "key=value;" field: key "rc" with value "0" gives "rc=0;". An empty key in the token
// type switches the field off, so nothing is written for it.
void appendField(std::string& answer, const std::string& key, std::string_view value) {
    if (key.empty()) {
        return;
    }
    answer += key;
    answer += '=';
    answer += value;
    answer += ';';
}

} // namespace

const char* verdictName(VerifyVerdict verdict) {
    switch (verdict) {
    case VerifyVerdict::Accepted:
        return "accepted";
    case VerifyVerdict::NoMatch:
        return "no-match";
    case VerifyVerdict::Replay:
        return "replay";
    case VerifyVerdict::Locked:
        return "locked";
    case VerifyVerdict::Disabled:
        return "disabled";
    case VerifyVerdict::UnknownSerial:
        return "unknown-serial";
    // Leaves the switch for the shared return below, where a value without a case of its own also
    // ends up.
    case VerifyVerdict::Failed:
        break;
    }
    return "failed";
}

TokenService::TokenService(TokenDatabase& database, const MasterKey& key, const TokenType& type)
    : TokenService(database, key, type,
                   provider::vectorFromText(type.svText).value_or(provider::Vector{})) {}

// Takes sv as given and does not look at type.svText. Minting, checking and resynchronising all
// use this one vector, so a token has to be checked with the vector it was enrolled under.
TokenService::TokenService(TokenDatabase& database, const MasterKey& key, const TokenType& type,
                           const provider::Vector& sv)
    : m_database(database), m_key(key), m_type(type), m_sv(sv) {}

// Returns the 16-byte secret, from the cache if it was opened before, otherwise by unsealing it.
// The serial passed to open must be the same text enrol passed to seal. On failure m_error holds
// the reason, and the caller must wipe the secret it receives.
std::optional<provider::Secret> TokenService::openSecret(const TokenRow& token) {
    if (m_cache != nullptr) {
        if (std::optional<provider::Secret> kept =
                m_cache->openedSecret(token.serial, token.sealedSecret)) {
            return kept;
        }
    }
    std::optional<std::vector<uint8_t>> plain = m_key.open(token.sealedSecret, token.serial);
    if (!plain || plain->size() != 16) {
        m_error = "the secret of " + token.serial + " does not open with this master key";
        return std::nullopt;
    }
    provider::Secret secret{};
    std::copy(plain->begin(), plain->end(), secret.begin());
    OPENSSL_cleanse(plain->data(), plain->size());
    if (m_cache != nullptr) {
        m_cache->keepOpenedSecret(token.serial, token.sealedSecret, secret);
    }
    return secret;
}

// The write helpers go through m_commits when it is set and straight to the database otherwise.
// Verification uses them for all its writes, while enrolment and administrative changes call the
// database directly.
DbStatus TokenService::writeAudit(const AuditEntry& audit) {
    return m_commits != nullptr ? m_commits->appendAudit(audit) : m_database.appendAudit(audit);
}

// Takes the serial and the failure limit rather than a whole row, so the caller does not supply a
// new count or a revision.
DbStatus TokenService::writeFailure(const std::string& serial, const AuditEntry& audit,
                                    bool& lockedNow) {
    return m_commits != nullptr
               ? m_commits->recordFailure(serial, m_type.failureLimit, audit, lockedNow)
               : m_database.recordFailure(serial, m_type.failureLimit, audit, lockedNow);
}

DbStatus TokenService::writeCas(const TokenRow& next, int64_t expected, const AuditEntry& audit) {
    return m_commits != nullptr ? m_commits->compareAndSet(next, expected, audit)
                                : m_database.compareAndSet(next, expected, audit);
}

// Must be asked right after a failed write helper, and picks the same object that helper used; the
// other one would not know about the failure.
std::string TokenService::writeError() const {
    return m_commits != nullptr ? m_commits->error() : m_database.error();
}

// Reports a verdict only after its audit entry is stored. If that write fails, the outcome keeps
// its default verdict and carries the error instead, so no verdict leaves here unlogged.
VerifyOutcome TokenService::audited(VerifyVerdict verdict, std::string reason,
                                    const std::string& serial, const CodeInput& input,
                                    const std::string& client) {
    VerifyOutcome outcome;
    const bool accepted = verdict == VerifyVerdict::Accepted;
    if (writeAudit(entry(input.now, serial, "verify", accepted ? "accepted" : "rejected",
                         std::move(reason), client)) != DbStatus::Ok) {
        outcome.error = writeError();
        return outcome;
    }
    outcome.verdict = verdict;
    return outcome;
}

// Runs load and decide rounds until one gives an answer. At most the first round uses a cached
// row; later rounds read the database, so a stale cache costs one extra round and does not change
// the verdict on a code.
VerifyOutcome TokenService::verify(const std::string& serial, const CodeInput& input,
                                   const std::string& client) {
    std::optional<TokenRow> cached = m_cache != nullptr ? m_cache->find(serial) : std::nullopt;
    for (int attempt = 0; attempt < MAX_ATTEMPTS; ++attempt) {
        TokenRow token;
        // Tells decide whether the row was just read from the database; a cached row counts as
        // unconfirmed.
        const bool confirmed = !cached;
        if (cached) {
            token = std::move(*cached);
            // Moving the value out leaves the optional engaged, so without this reset the next
            // round would take the emptied row instead of loading a fresh one.
            cached.reset();
        } else {
            DbStatus loaded = m_database.loadToken(serial, token);
            if (loaded == DbStatus::NotFound) {
                return audited(VerifyVerdict::UnknownSerial, "unknown-serial", serial, input,
                               client);
            }
            if (loaded != DbStatus::Ok) {
                VerifyOutcome outcome;
                outcome.error = m_database.error();
                return outcome;
            }
        }
        VerifyOutcome outcome;
        switch (decide(token, confirmed, input, client, outcome)) {
        case Attempt::Answered:
            return outcome;
        case Attempt::Conflict:
        case Attempt::Unconfirmed:
            if (m_cache != nullptr) {
                // Dropped before the retry so that other requests do not start from the same
                // outdated row.
                m_cache->forget(serial);
            }
            continue; // decide again on the row as the database has it now
        }
    }
    VerifyOutcome outcome;
    outcome.error = "the token changed too often while it was checked";
    return outcome;
}

// Judges one row. Answered means outcome is final, even when it holds an error; Conflict and
// Unconfirmed mean that nothing was decided and verify must reload. The token is changed in place
// and must not be used for another round.
TokenService::Attempt TokenService::decide(TokenRow& token, bool confirmed, const CodeInput& input,
                                           const std::string& client, VerifyOutcome& outcome) {
    const std::string& serial = token.serial;
    // A cached row may be stale: only an acceptance is checked by the compare-and-set, so
    // every other verdict waits for the row the database has.
    if (token.disabled || token.locked) {
        if (!confirmed) {
            return Attempt::Unconfirmed;
        }
        outcome = token.disabled
                      ? audited(VerifyVerdict::Disabled, "disabled", serial, input, client)
                      : audited(VerifyVerdict::Locked, "locked", serial, input, client);
        return Attempt::Answered;
    }
    std::optional<provider::Secret> secret = openSecret(token);
    if (!secret) {
        outcome.error = m_error;
        return Attempt::Answered;
    }
    // Applications are numbered from 1, so application 1 uses index 0; the caller must pass a
    // number within the array. The reference points into token, so assigning to state further down
    // changes the row that is written.
    ApplicationState& state = token.applications[static_cast<size_t>(input.application - 1)];
    CodeDecision decision = checkCode(m_sv, *secret, m_type, state, input);
    OPENSSL_cleanse(secret->data(), secret->size());
    if (decision.verdict != CodeVerdict::Accepted && !confirmed) {
        return Attempt::Unconfirmed;
    }
    if (decision.verdict == CodeVerdict::Replay) {
        // Only a confirmed row gets this far with a replay, so it may be cached. The failure count
        // is not raised.
        remember(token); // a replay changes nothing
        outcome = audited(VerifyVerdict::Replay, "replay", serial, input, client);
        return Attempt::Answered;
    }
    if (decision.verdict == CodeVerdict::NoMatch) {
        outcome = countFailure(serial, decision, input, client);
        return Attempt::Answered;
    }
    // With revision 41 loaded, the row is written as 42 on condition that the database still has
    // 41. The new application state, the cleared failure count and the audit entry travel in this
    // one call.
    const int64_t expected = token.revision;
    state = decision.next;
    token.failures = 0;
    token.revision = expected + 1;
    DbStatus stored = writeCas(token, expected,
                               entry(input.now, serial, "verify", "accepted",
                                     decision.movingFactor ? "" : "no-moving-factor", client));
    if (stored == DbStatus::Conflict) {
        // The next round judges the code against the state the winner stored, so two simultaneous
        // requests with the same code are not both accepted on the same old state.
        return Attempt::Conflict; // another request changed the token first
    }
    if (stored != DbStatus::Ok) {
        outcome.error = writeError();
        return Attempt::Answered;
    }
    // Cached with its new revision, so the next verification can start from it without a load.
    remember(token);
    outcome.verdict = VerifyVerdict::Accepted;
    outcome.counter = decision.counter;
    outcome.step = decision.stepOffset;
    outcome.movingFactor = decision.movingFactor;
    return Attempt::Answered;
}

// Records a wrong code as a failure. A nonzero engine code is added to the audit reason, for
// example "no-match; not computable (5)", but the verdict is still NoMatch and the attempt is
// counted.
VerifyOutcome TokenService::countFailure(const std::string& serial, const CodeDecision& decision,
                                         const CodeInput& input, const std::string& client) {
    VerifyOutcome outcome;
    bool lockedNow = false;
    std::string reason = decision.engineCode != 0 ? "no-match; not computable (" +
                                                        std::to_string(decision.engineCode) + ")"
                                                  : "no-match";
    DbStatus counted = writeFailure(
        serial, entry(input.now, serial, "verify", "rejected", reason, client), lockedNow);
    if (m_cache != nullptr) {
        m_cache->forget(serial); // the count moved the row on
    }
    if (counted != DbStatus::Ok) {
        outcome.error = writeError();
        return outcome;
    }
    outcome.verdict = VerifyVerdict::NoMatch;
    return outcome;
}

void TokenService::remember(const TokenRow& token) {
    if (m_cache != nullptr) {
        m_cache->store(token);
    }
}

// Mints and stores count tokens one at a time. On false, error is set and the tokens stored before
// the failure remain in the database and in the tokens list, so the caller must still handle them.
// A count of zero or less succeeds and adds nothing.
bool TokenService::enrol(int count, bool online, const std::vector<std::string>& userIds,
                         int64_t now, const std::string& client, std::vector<EnrolledToken>& tokens,
                         std::string& error) {
    for (int i = 0; i < count; ++i) {
        bool stored = false;
        for (int attempt = 0; attempt < MAX_SERIAL_TRIES && !stored; ++attempt) {
            // Each try draws all values anew, so after a conflict no part of the rejected token is
            // reused.
            EnrolledToken minted;
            minted.serialDigits = randomDigits(SERIAL_DIGITS);
            minted.serialNumber = provider::serialNumberOf(m_sv, minted.serialDigits);
            provider::Secret secret{};
            std::optional<ActivationRow> activation;
            if (online) {
                minted.identifier = randomDigits(IDENTIFIER_DIGITS);
                minted.activationPassword = randomDigits(ACTIVATION_PASSWORD_DIGITS);
                provider::OnlineActivation data = provider::mintOnlineActivation(
                    m_sv, minted.serialDigits, minted.activationPassword, mintingEntropy());
                if (data.code != 0) {
                    error =
                        "the token type cannot be minted (code " + std::to_string(data.code) + ")";
                    return false;
                }
                secret = data.tokenSecret;
                std::vector<uint8_t> plain(data.activationData.begin(), data.activationData.end());
                // The activation data is sealed under "activation:" plus the identifier, and
                // activationAnswer must build exactly the same string to open it. The expiry is
                // now plus the lifetime, both in the same unit: 1000 plus 600 gives 1600.
                activation = ActivationRow{minted.identifier, minted.serialNumber,
                                           m_key.seal(plain, "activation:" + minted.identifier),
                                           now + m_type.activationLifetime};
                OPENSSL_cleanse(plain.data(), plain.size());
            } else {
                provider::OfflineActivation data =
                    provider::mintOfflineActivation(m_sv, minted.serialDigits, mintingEntropy());
                if (data.code != 0) {
                    error =
                        "the token type cannot be minted (code " + std::to_string(data.code) + ")";
                    return false;
                }
                secret = data.tokenSecret;
                minted.code1 = data.code1;
                minted.code2 = data.code2;
            }
            TokenRow token;
            token.serial = minted.serialNumber;
            token.sealedSecret =
                m_key.seal(std::vector<uint8_t>(secret.begin(), secret.end()), token.serial);
            OPENSSL_cleanse(secret.data(), secret.size());
            // An empty list leaves the tokens unassigned; otherwise the list needs at least count
            // entries, since token i takes entry i.
            token.userId = userIds.empty() ? std::string() : userIds[static_cast<size_t>(i)];
            token.enrolled = now;
            DbStatus inserted = m_database.insertToken(
                token, activation,
                entry(now, token.serial, "enrol", "done", online ? "online" : "offline", client));
            if (inserted == DbStatus::Ok) {
                tokens.push_back(std::move(minted));
                // Ends the retry loop. On a conflict the flag stays false and another serial is
                // drawn, while other database errors stop the enrolment at once.
                stored = true;
            } else if (inserted != DbStatus::Conflict) {
                error = m_database.error();
                return false;
            }
        }
        if (!stored) {
            error = "no free serial number found; the serial space is nearly full";
            return false;
        }
    }
    return true;
}

// Builds the reply for the online activation request. The data is returned only if the row was
// obtained and its seal opens; otherwise the reply has just a return code and a message.
std::string TokenService::activationAnswer(const std::string& identifier, int64_t now) {
    std::string answer;
    ActivationRow row;
    DbStatus taken = m_database.takeActivation(
        identifier, now, row, entry(now, "", "activate", "done", "", "activation"));
    std::optional<std::vector<uint8_t>> data;
    if (taken == DbStatus::Ok) {
        data = m_key.open(row.sealedData, "activation:" + identifier);
    }
    if (!data) {
        appendField(answer, m_type.returnCodeKey, provider::UNKNOWN_IDENTIFIER_CODE);
        appendField(answer, m_type.messageKey,
                    taken == DbStatus::Failed || taken == DbStatus::Ok
                        ? "The activation server cannot answer now."
                        : "Unknown identifier.");
        return answer;
    }
    appendField(answer, m_type.returnCodeKey, "0");
    appendField(answer, m_type.messageKey, "Activation data issued.");
    appendField(answer, m_type.serverTimeKey, std::to_string(now));
    appendField(answer, m_type.xfadKey, std::string(data->begin(), data->end()));
    OPENSSL_cleanse(data->data(), data->size());
    return answer;
}

std::string TokenService::timeAnswer(int64_t now) const {
    std::string answer;
    appendField(answer, m_type.timeKey, std::to_string(now));
    return answer;
}

// Loads the row, applies change and stores it, repeating on a conflict. The callback can therefore
// run several times, each time on a newly loaded row, and should alter nothing but that row.
// Returning false stores no change and yields NoMatch.
AdminResult TokenService::changeToken(const std::string& serial, const std::string& action,
                                      int64_t now, const std::string& client,
                                      const std::function<bool(TokenRow&)>& change) {
    for (int attempt = 0; attempt < MAX_ATTEMPTS; ++attempt) {
        TokenRow token;
        DbStatus loaded = m_database.loadToken(serial, token);
        if (loaded == DbStatus::NotFound) {
            return AdminResult::UnknownSerial;
        }
        if (loaded != DbStatus::Ok) {
            m_error = m_database.error();
            return AdminResult::Failed;
        }
        // Read before the callback runs, so the comparison uses the revision that was loaded.
        const int64_t expected = token.revision;
        if (!change(token)) {
            m_database.appendAudit(
                entry(now, serial, action.c_str(), "failed", "no-match", client));
            return AdminResult::NoMatch;
        }
        // Raising the revision also protects against cached copies: an acceptance decided on a row
        // from before this change fails its compare-and-set and is decided again.
        token.revision = expected + 1;
        DbStatus stored = m_database.compareAndSet(
            token, expected, entry(now, serial, action.c_str(), "done", "", client));
        if (stored == DbStatus::Ok) {
            return AdminResult::Done;
        }
        if (stored != DbStatus::Conflict) {
            m_error = m_database.error();
            return AdminResult::Failed;
        }
    }
    m_error = "the token changed too often";
    return AdminResult::Failed;
}

// Leaves the lock and the failure count alone, so enabling a locked token does not unlock it.
// Setting the value it already has still stores a new revision and an audit entry.
AdminResult TokenService::setDisabled(const std::string& serial, bool disabled, int64_t now,
                                      const std::string& client) {
    return changeToken(serial, disabled ? "disable" : "enable", now, client, [&](TokenRow& token) {
        token.disabled = disabled;
        return true;
    });
}

AdminResult TokenService::unlock(const std::string& serial, int64_t now,
                                 const std::string& client) {
    return changeToken(serial, "unlock", now, client, [](TokenRow& token) {
        token.locked = false;
        // Cleared along with the lock, so the token does not start with old failures already
        // counting towards the limit.
        token.failures = 0;
        return true;
    });
}

// Uses two codes to find the token's current position and stores it. Only application 1, at index
// 0, is moved; the others keep their state.
AdminResult TokenService::resync(const std::string& serial, const std::string& code1,
                                 const std::string& code2, int64_t now, const std::string& client) {
    return changeToken(serial, "resync", now, client, [&](TokenRow& token) {
        std::optional<provider::Secret> secret = openSecret(token);
        if (!secret) {
            return false;
        }
        ResyncDecision decision =
            resyncCodes(m_sv, *secret, token.applications[0], code1, code2, now);
        OPENSSL_cleanse(secret->data(), secret->size());
        if (!decision.found) {
            return false;
        }
        token.applications[0] = decision.next;
        // Earlier failures are forgotten once both codes have been found, but a locked token stays
        // locked until unlock is called.
        token.failures = 0;
        return true;
    });
}

} // namespace velotrix::server
