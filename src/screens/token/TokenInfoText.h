// The text of the token information screen, line by line: each line is a catalogue label's
// text directly followed by its value and a line break.
#pragma once

#include "custom/CustomCatalog.h"
#include "store/TokenOperations.h"

#include <QString>

namespace velotrix {

class TokenStore;

// The serial line always; the user line when either application carries a user id (options
// bits 0x01 and 0x02 both set); the identifier line when one is stored; a count line per
// enabled application; with time synchronisation, the phone time line and then the time shift
// line (decimal, with its sign).
QString tokenInfoText(const TokenInformation& info, const TokenStore& store,
                      const CustomCatalog& catalogue);

} // namespace velotrix
