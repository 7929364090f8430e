// What the demo server takes from the customization profile it is given: the token type, the
// names of the fields of the activation and time answers, and the address templates of the
// E-Banking and E-Signature links.
#pragma once

#include "provider/DemoService.h"
#include "provider/Types.h"

#include <optional>
#include <string>

namespace velotrix::tools {

struct ServeProfile {
    provider::Vector sv{};      // the profile's static vector, or the demo token type
    bool svFromProfile = false; // false when the profile names no static vector
    provider::ActivationAnswerKeys activationKeys;
    std::string timeKey;
    std::string eBankingPath; // the links' URL paths as configured, placeholders kept
    std::string eSignaturePath;
};

// Reads the profile at path as the application reads its document (without the DTD check).
// A key the profile leaves empty gets the demo profile's name (SERVERTIME, XFAD, RC, MSG).
// nullopt, with error set, when the file cannot be read or is not well-formed, or when its
// static vector fails the application's check or is not 112 hexadecimal digits.
std::optional<ServeProfile> readServeProfile(const std::string& path, std::string& error);

} // namespace velotrix::tools
