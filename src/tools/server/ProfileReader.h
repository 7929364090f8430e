// What the server takes from a customization profile: the token type (its static vector, or
// the demo token type when the profile names none), the names of the fields of the
// activation and time answers, and the address templates of the E-Banking and E-Signature
// links.
#pragma once

#include "server/Records.h"

#include <optional>
#include <string>

namespace velotrix::tools {

// Reads the profile at path as the application reads its document (without the DTD check)
// into type; the verification rules of type are left as they are. A key the profile leaves
// empty gets the demo profile's name (SERVERTIME, XFAD, RC, MSG). False, with error set,
// when the file cannot be read or is not well-formed, or when its static vector fails the
// application's check or is not 112 hexadecimal digits.
bool readTokenProfile(const std::string& path, server::TokenType& type, std::string& error);

} // namespace velotrix::tools
