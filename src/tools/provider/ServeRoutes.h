// The HTTP side of the demo server: the paths of the activation server, the time server, the
// customization host and the E-Banking and E-Signature pages, over cpp-httplib.
//
//   GET /activate/IDENTIFIER   the activation answer fields (text/plain)
//   GET /time                  the time field (text/plain)
//   GET /profile/FILE          a file of the customization folder; 404 when there is none
//   GET /ebanking?QUERY        verdict page on a one-time password (text/html)
//   GET /esignature?QUERY      verdict page on a signature over data fields (text/html)
#pragma once

#include "provider/DemoService.h"
#include "provider/LinkParameters.h"

#include <cstdint>
#include <httplib.h>
#include <optional>
#include <string>

namespace velotrix::tools {

struct ServeRoutes {
    std::optional<std::string> customizationDir; // served below /profile/ when given
    int32_t timeOffset = 0;                      // seconds added to the system clock
    provider::LinkParameters eBankingNames;
    provider::LinkParameters eSignatureNames;
};

// The server's clock: the system's UTC time in seconds plus offset.
int64_t serverTime(int32_t offset);

// Installs the routes and a request log on standard error, and makes a busy port fail to
// bind. service must outlive server.
// False, with error set, when the customization folder is not a directory.
bool installRoutes(httplib::Server& server, provider::DemoService& service,
                   const ServeRoutes& routes, std::string& error);

} // namespace velotrix::tools
