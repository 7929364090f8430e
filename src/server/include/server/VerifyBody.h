// The JSON body of a verification request, checked strictly: an object with exactly the
// known members, each of its type and within its bounds.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velotrix::server {

struct VerifyBody {
    std::string serial;              // the full serial number
    int application = 1;             // 1 or 2
    std::string code;                // the one-time password or signature
    std::vector<std::string> fields; // application 2: up to 8 data fields of up to 19 bytes
};

// nullopt with a message for the client when the body is not such an object.
std::optional<VerifyBody> parseVerifyBody(std::string_view body, std::string& error);

// The two readers parseVerifyBody combines, apart so that tests can hold one to the other.
// The plain reader takes, without building a document, only the form clients write: each
// member once, texts of printable ASCII without escapes, application a lone 1 or 2, every
// bound kept; for anything else it returns nullopt and leaves the verdict and its message to
// the document reader, which takes any JSON.
std::optional<VerifyBody> readPlainVerifyBody(std::string_view body);
std::optional<VerifyBody> readVerifyBodyDocument(std::string_view body, std::string& error);

} // namespace velotrix::server
