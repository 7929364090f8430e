// The query of a provider page link (E-Banking or E-Signature): which query parameters carry
// the serial number, the code and the data fields, read from the link's address template the
// way the token fills it in, and the values of one request.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace velotrix::provider {

constexpr size_t LINK_FIELD_COUNT = 8; // DTF1 ... DTF8

enum class PageKind {
    EBanking,   // one-time password of application 1, placeholder %_otp_%
    ESignature, // signature of application 2, placeholder %_sg_%
};

struct LinkParameters {
    std::string serialNumber = "serial";
    std::string code;                                 // "otp" or "sg" unless the link renames it
    std::array<std::string, LINK_FIELD_COUNT> fields; // "dtf1" ... unless the link renames them
};

// The parameter names of a page link. pathTemplate: the link's path as configured, for
// example "/ebanking?serial=%_serialNumber_%&otp=%_otp_%". Each "name=%_placeholder_%" pair of
// its query names the parameter of that placeholder (%_serialNumber_%, the kind's code
// placeholder, %_dtf1_% ... %_dtf8_%); what the template does not name keeps its default.
LinkParameters linkParameters(std::string_view pathTemplate, PageKind kind);

struct PageRequest {
    std::string serialNumber;
    std::string code;
    std::array<std::string, LINK_FIELD_COUNT> fields;
};

// The values of one request. query gives the decoded value of a parameter, empty when the
// request has none. A value of the form %_name_% is a placeholder the token left in the link
// unreplaced (a data field beyond the token's field count) and reads as empty.
PageRequest readPageRequest(const LinkParameters& names,
                            const std::function<std::string(const std::string&)>& query);

} // namespace velotrix::provider
