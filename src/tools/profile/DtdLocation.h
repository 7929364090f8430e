// Where check and dump find the DTD that the application ships: the file named by --dtd, else
// velotrix.dtd next to the executable (the build puts it there), else the one an installation
// ships in share/velotrix/xml.
#pragma once

#include "commandline/CommandLine.h"

#include <QString>
#include <optional>
#include <string>

namespace velotrix::profile {

// nullopt, with error set, when the file does not exist. Needs a QCoreApplication.
std::optional<QString> dtdLocation(const tools::CommandLine& arguments, std::string& error);

} // namespace velotrix::profile
