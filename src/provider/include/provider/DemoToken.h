// The demonstration token type: the defaults of the provider tool and of the demo.
#pragma once

#include "provider/StaticVectorBuilder.h"

namespace velotrix::provider {

// Application 1: a 6-digit decimal one-time password from the event counter and the time
// (triple DES, 32-second steps; its first digit is the time digit, its second the event
// digit). Application 2: an 8-digit decimal signature over up to 3 hexadecimal data
// fields (triple DES CBC-MAC, fields packed left-aligned with F padding). Both use the full
// 16-byte token secret. Serial prefix VLX, one 20-digit activation code (format D2), MD5
// password check, passwords of at least 4 characters, 3 password and 3 activation tries,
// then the token is erased. Both applications have presentation options 0x31: the E-Banking
// and E-Signature items open the provider's page with the code filled in after showing it,
// the plain items stay offline. The static secret is a published demonstration value.
StaticVectorParams demoTokenParams();

} // namespace velotrix::provider
