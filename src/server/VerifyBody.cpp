/*
 * Turns the body of a verification request into a VerifyBody by two routes. A small hand-written
 * reader takes the common plain form in one pass without building a JSON tree; whatever it
 * declines, valid or not, is parsed again from the start by the JSON library, which alone fills in
 * the error text. The two must agree: a body the plain route accepts has to give the same values
 * on the full route, so a rule changed in one belongs in the other too.
 */
#include "server/VerifyBody.h"

#include <nlohmann/json.hpp>

namespace velotrix::server {

namespace {

// Both routes check against these limits. The error texts further down spell the numbers out, so
// they have to change together.
constexpr size_t MAX_SERIAL = 32;
constexpr size_t MAX_CODE = 32;
constexpr size_t MAX_FIELDS = 8;
constexpr size_t MAX_FIELD = 19; // a data field's slot holds 19 bytes and its NUL

// The limit counts bytes of UTF-8, so a two-byte letter uses up two of the 32. On a false return
// out may already hold the refused text.
bool boundedString(const nlohmann::json& value, size_t limit, std::string& out) {
    if (!value.is_string()) {
        return false;
    }
    out = value.get<std::string>();
    return !out.empty() && out.size() <= limit;
}

// Reads the plain form from the front of the text; every step fails on anything else.
class PlainReader {
public:
    explicit PlainReader(std::string_view text) : m_text(text) {}

    // Consumes the character only on a match; a miss moves past white space at most, so the caller
    // can go on to try something else at the same place.
    bool take(char expected) {
        skipSpace();
        if (m_at < m_text.size() && m_text[m_at] == expected) {
            ++m_at;
            return true;
        }
        return false;
    }

    bool peek(char expected) {
        skipSpace();
        return m_at < m_text.size() && m_text[m_at] == expected;
    }

    // A text of printable ASCII without escapes: its bytes are its value.
    bool text(std::string& out) {
        if (!take('"')) {
            return false;
        }
        const size_t start = m_at;
        while (m_at < m_text.size() && m_text[m_at] != '"') {
            const auto byte = static_cast<unsigned char>(m_text[m_at]);
            // Escapes would need decoding and bytes above 0x7e would need UTF-8 checks; both are
            // left to the full parser.
            if (byte < 0x20 || byte > 0x7e || byte == '\\') {
                return false;
            }
            ++m_at;
        }
        if (m_at == m_text.size()) {
            return false;
        }
        out.assign(m_text.substr(start, m_at - start));
        ++m_at;
        return true;
    }

    // 1 or 2 standing alone (not 1.0, 10 or 1e0).
    bool application(int& out) {
        skipSpace();
        if (m_at >= m_text.size() || (m_text[m_at] != '1' && m_text[m_at] != '2')) {
            return false;
        }
        out = m_text[m_at] - '0';
        ++m_at;
        // Looks at the next character without consuming it. For "10" out becomes 1, but the '0'
        // that follows makes the call fail. The end of the text fails too, since the object still
        // has to be closed.
        return m_at < m_text.size() &&
               (isSpace(m_text[m_at]) || m_text[m_at] == ',' || m_text[m_at] == '}');
    }

    bool atEnd() {
        skipSpace();
        return m_at == m_text.size();
    }

private:
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    void skipSpace() {
        while (m_at < m_text.size() && isSpace(m_text[m_at])) {
            ++m_at;
        }
    }

    // A view, not a copy: the body must outlive the reader.
    std::string_view m_text;
    size_t m_at = 0;
};

bool readPlainFields(PlainReader& reader, std::vector<std::string>& fields) {
    if (!reader.take('[')) {
        return false;
    }
    if (reader.take(']')) {
        return true;
    }
    do {
        std::string field;
        // The count is tested before reading, so a ninth text fails here after eight were stored.
        // A trailing comma, as in ["a",], fails because text() finds no opening quote.
        if (fields.size() == MAX_FIELDS || !reader.text(field) || field.size() > MAX_FIELD) {
            return false;
        }
        fields.push_back(std::move(field));
    } while (reader.take(','));
    return reader.take(']');
}

} // namespace

std::optional<VerifyBody> readPlainVerifyBody(std::string_view body) {
    PlainReader reader(body);
    VerifyBody parsed;
    bool serial = false;
    bool application = false;
    bool code = false;
    bool fields = false;
    if (!reader.take('{')) {
        return std::nullopt;
    }
    do {
        std::string name;
        if (!reader.text(name) || !reader.take(':')) {
            return std::nullopt;
        }
        bool read = false;
        // Each flag marks its member as seen. An unknown name, a repeated one or a bad value all
        // leave read false, which ends the plain attempt.
        if (name == "serial" && !serial) {
            serial = read = reader.text(parsed.serial) && !parsed.serial.empty() &&
                            parsed.serial.size() <= MAX_SERIAL;
        } else if (name == "application" && !application) {
            application = read = reader.application(parsed.application);
        } else if (name == "code" && !code) {
            code = read =
                reader.text(parsed.code) && !parsed.code.empty() && parsed.code.size() <= MAX_CODE;
        } else if (name == "fields" && !fields) {
            fields = read = readPlainFields(reader, parsed.fields);
        }
        if (!read) {
            return std::nullopt;
        }
    } while (reader.take(','));
    // Checked after the loop because members may come in any order. Only fields may be absent, and
    // application 1 may still send an empty array.
    if (!reader.take('}') || !reader.atEnd() || !serial || !application || !code ||
        (parsed.application == 1 && !parsed.fields.empty())) {
        return std::nullopt;
    }
    return parsed;
}

std::optional<VerifyBody> parseVerifyBody(std::string_view body, std::string& error) {
    // A failed attempt leaves nothing behind: its partial values are dropped and error stays
    // untouched.
    if (std::optional<VerifyBody> plain = readPlainVerifyBody(body)) {
        return plain;
    }
    return readVerifyBodyDocument(body, error);
}

std::optional<VerifyBody> readVerifyBodyDocument(std::string_view body, std::string& error) {
    // The false turns exceptions off, so malformed text gives a discarded value instead of a
    // throw.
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
    // The conditional yields a temporary in either case, which the const reference keeps alive to
    // the end of the function.
    const nlohmann::json& application =
        document.contains("application") ? document["application"] : nlohmann::json();
    // Compared as long long before narrowing: 4294967297 cast to a 32-bit int first would pass as
    // 1. A value such as 1.0 is a floating-point number to the library and is refused.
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
            // An escaped NUL can arrive through this route and would end the text early in its
            // NUL-terminated slot. An empty field is allowed.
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
