#include "server/VerifyBody.h"

#include <nlohmann/json.hpp>

namespace velotrix::server {

namespace {

constexpr size_t MAX_SERIAL = 32;
constexpr size_t MAX_CODE = 32;
constexpr size_t MAX_FIELDS = 8;
constexpr size_t MAX_FIELD = 19; // a data field's slot holds 19 bytes and its NUL

bool boundedString(const nlohmann::json& value, size_t limit, std::string& out) {
    if (!value.is_string()) {
        return false;
    }
    out = value.get<std::string>();
    return !out.empty() && out.size() <= limit;
}

} // namespace

std::optional<VerifyBody> parseVerifyBody(std::string_view body, std::string& error) {
    nlohmann::json document = nlohmann::json::parse(body, nullptr, false);
    if (document.is_discarded()) {
        error = "the body is not JSON";
        return std::nullopt;
    }
    if (!document.is_object()) {
        error = "the body must be a JSON object";
        return std::nullopt;
    }
    for (const auto& [name, value] : document.items()) {
        if (name != "serial" && name != "application" && name != "code" && name != "fields") {
            error = "unknown member \"" + name.substr(0, 40) + "\"";
            return std::nullopt;
        }
    }
    VerifyBody parsed;
    if (!document.contains("serial") ||
        !boundedString(document["serial"], MAX_SERIAL, parsed.serial)) {
        error = "serial must be a text of 1 to 32 characters";
        return std::nullopt;
    }
    const nlohmann::json& application =
        document.contains("application") ? document["application"] : nlohmann::json();
    if (!application.is_number_integer() ||
        (application.get<long long>() != 1 && application.get<long long>() != 2)) {
        error = "application must be 1 or 2";
        return std::nullopt;
    }
    parsed.application = static_cast<int>(application.get<long long>());
    if (!document.contains("code") || !boundedString(document["code"], MAX_CODE, parsed.code)) {
        error = "code must be a text of 1 to 32 characters";
        return std::nullopt;
    }
    if (document.contains("fields")) {
        const nlohmann::json& fields = document["fields"];
        if (!fields.is_array() || fields.size() > MAX_FIELDS) {
            error = "fields must be an array of at most 8 texts";
            return std::nullopt;
        }
        for (const nlohmann::json& field : fields) {
            if (!field.is_string() || field.get<std::string>().size() > MAX_FIELD ||
                field.get<std::string>().find('\0') != std::string::npos) {
                error = "each field must be a text of at most 19 bytes";
                return std::nullopt;
            }
            parsed.fields.push_back(field.get<std::string>());
        }
        if (parsed.application == 1 && !parsed.fields.empty()) {
            error = "application 1 takes no fields";
            return std::nullopt;
        }
    }
    return parsed;
}

} // namespace velotrix::server
