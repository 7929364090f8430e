// Customization identifiers: the VELOTRIXID of a document proves that it was made for the
// server that delivers it.
#pragma once

#include <string>
#include <string_view>

namespace velotrix {

// The n-th candidate (n = 1 ... 20) for files served by host: SHA-1 over n as two decimal
// digits, the host in lower case and the provider constant as 64 upper-case hexadecimal
// digits, written as 40 upper-case hexadecimal digits. Empty for an empty host.
std::string identifierCandidate(int n, std::string_view host);

// True when identifier (any case) is one of the 20 candidates for host; an identifier that
// is not 40 characters long fails without computing a digest.
bool checkIdentifier(std::string_view identifier, std::string_view host);

} // namespace velotrix
