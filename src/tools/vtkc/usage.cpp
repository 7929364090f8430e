/*
 * Keeps the whole usage summary in one string literal. Its command names, arguments, options and
 * output names repeat by hand what the command table and the run functions define, so a change to
 * either needs the same change here.
 */
#include "usage.h"

namespace vtkc::cli {

std::string_view usageText() {
    // In a raw literal, quotes and line breaks are printed as they stand. The text starts right
    // after the parenthesis to avoid an empty first line, and the returned view stays valid
    // because a literal lives as long as the program.
    return R"(usage: vtkc COMMAND ARGUMENTS...
  check-sv SV                                  -> result
  erase DV                                     -> dv
  verify-password SV DV PASSWORD               -> result key sv dv
  change-password SV DV OLD|- NEW              -> result sv dv
  change-key SV DV OLDKEY|- NEWKEY             -> result sv dv
  response SV DV KEY SHIFT [--now T]           -> result response host sv dv
  signature SV DV KEY SHIFT [--now T] [F1 ... F8]
                                               -> result response host sv dv
  activate-offline SVTEXT SERIAL CODE1 CODE2|- PASSWORD|- KEY|- [--dv DV]
                                               -> result sv dv
  activate-online XFAD ACTPASS PASSWORD|- KEY|- [--dv DV]
                                               -> result sv dv
  activate-ex XFAD ACTPASS                     -> result sv serial code1 code2 transport
  info SV DV [--now T]                         -> result serial count1 count2 clock
  date-table                                   -> table
SV, DV: records as 112 hexadecimal characters. "-" passes an absent text, "" an empty one.
SHIFT: time shift in seconds; T: UTC seconds since 1970 (both signed 32-bit).
Output: name=value lines. Exit status: 0 when the engine ran (its code is "result"),
2 on a usage error.
)";
}

} // namespace vtkc::cli
