// Feeds random bytes to the verification request's body reader. Besides memory errors it
// traps when a body it accepts breaks the bounds the verifier relies on, when a refusal has
// no message for the client, or when the accepted body, written back as JSON, reads
// differently, or when the plain reader accepts a body the JSON library reads otherwise.
#include "server/VerifyBody.h"

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace {

using velotrix::server::parseVerifyBody;
using velotrix::server::readPlainVerifyBody;
using velotrix::server::readVerifyBodyDocument;
using velotrix::server::VerifyBody;

void check(bool holds) {
    if (!holds) {
        __builtin_trap();
    }
}

void checkBounds(const VerifyBody& body) {
    check(!body.serial.empty() && body.serial.size() <= 32);
    check(!body.code.empty() && body.code.size() <= 32);
    check(body.application == 1 || body.application == 2);
    check(body.fields.size() <= 8);
    check(body.application == 2 || body.fields.empty());
    for (const std::string& field : body.fields) {
        check(field.size() <= 19 && field.find('\0') == std::string::npos);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const std::optional<VerifyBody> body = parseVerifyBody(text, error);
    if (!body) {
        check(!error.empty());
        return 0;
    }
    checkBounds(*body);
    if (readPlainVerifyBody(text)) {
        std::string documentError;
        const std::optional<VerifyBody> document = readVerifyBodyDocument(text, documentError);
        check(document.has_value());
        check(document->serial == body->serial && document->code == body->code &&
              document->application == body->application && document->fields == body->fields);
    }

    nlohmann::json again = {
        {"serial", body->serial}, {"application", body->application}, {"code", body->code}};
    if (!body->fields.empty()) {
        again["fields"] = body->fields;
    }
    std::string againError;
    const std::optional<VerifyBody> reread = parseVerifyBody(
        again.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), againError);
    check(reread.has_value());
    check(reread->serial == body->serial && reread->code == body->code &&
          reread->application == body->application && reread->fields == body->fields);
    return 0;
}
