// The demo's pages for a person: a start page, and the E-Banking and E-Signature pages that
// check a one-time password or a signature through the same verification as /v1/verify and
// show the verdict beside a form to try another code. The token's own links arrive here with
// the code filled in, under the query names of the profile's link templates.
#pragma once

#include "HttpRoutes.h"

namespace velotrix::tools {

void installDemoPages(httplib::Server& server, ServeContext& context);

} // namespace velotrix::tools
