/*
 * Finds out which query parameter names a link template uses, then reads a page request by those
 * names. linkParameters starts from default names and replaces those whose placeholder appears in
 * the template; readPageRequest takes the result and a lookup function.
 */
#include "provider/LinkParameters.h"

namespace velotrix::provider {

namespace {

bool isPlaceholder(std::string_view text) {
    // The minimum length keeps "%_%" out, where both tests would share one underscore.
    return text.size() >= 4 && text.starts_with("%_") && text.ends_with("_%");
}

// Calls visit(name, value) for each "name=value" pair of the query part of pathTemplate.
template <class Visit>
void forEachQueryPair(std::string_view pathTemplate, Visit visit) {
    size_t question = pathTemplate.find('?');
    if (question == std::string_view::npos) {
        return;
    }
    std::string_view query = pathTemplate.substr(question + 1);
    while (!query.empty()) {
        size_t amp = query.find('&');
        std::string_view pair = query.substr(0, amp);
        size_t equals = pair.find('=');
        // A piece without '=' is skipped; later '=' signs stay in the value.
        if (equals != std::string_view::npos) {
            visit(pair.substr(0, equals), pair.substr(equals + 1));
        }
        // The last pair needs its own case: npos + 1 wraps to 0, which would restart the same
        // query forever.
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    }
}

} // namespace

LinkParameters linkParameters(std::string_view pathTemplate, PageKind kind) {
    LinkParameters names;
    names.code = kind == PageKind::EBanking ? "otp" : "sg";
    // Built before the template is read, because a match overwrites names.code.
    const std::string codePlaceholder = "%_" + names.code + "_%";
    for (size_t i = 0; i < LINK_FIELD_COUNT; ++i) {
        names.fields[i] = "dtf" + std::to_string(i + 1);
    }
    // "?amount=%_dtf2_%" sets fields[1] to "amount". If a placeholder appears twice, the later
    // name wins.
    forEachQueryPair(pathTemplate, [&](std::string_view name, std::string_view value) {
        if (name.empty()) {
            return;
        }
        if (value == "%_serialNumber_%") {
            names.serialNumber = name;
        } else if (value == codePlaceholder) {
            names.code = name;
        }
        for (size_t i = 0; i < LINK_FIELD_COUNT; ++i) {
            if (value == "%_dtf" + std::to_string(i + 1) + "_%") {
                names.fields[i] = name;
            }
        }
    });
    return names;
}

PageRequest readPageRequest(const LinkParameters& names,
                            const std::function<std::string(const std::string&)>& query) {
    auto read = [&](const std::string& name) {
        std::string value = query(name);
        // A placeholder that was never filled in counts as empty, so an untouched "%_otp_%" makes
        // checkCode answer "no-code".
        return isPlaceholder(value) ? std::string() : value;
    };
    PageRequest request;
    request.serialNumber = read(names.serialNumber);
    request.code = read(names.code);
    for (size_t i = 0; i < LINK_FIELD_COUNT; ++i) {
        request.fields[i] = read(names.fields[i]);
    }
    return request;
}

} // namespace velotrix::provider
