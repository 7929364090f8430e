// The commands of velotrix-profile and velotrix-preview. Each takes the words after its name
// (for the preview: after the program's name) and returns the process exit code.
#pragma once

#include <string>
#include <vector>

namespace velotrix::profile {

int runCheck(const std::vector<std::string>& args);
int runDump(const std::vector<std::string>& args);
int runIdentifier(const std::vector<std::string>& args);
// Needs a QApplication (widgets); the others a QCoreApplication.
int runPreview(const std::vector<std::string>& args);

} // namespace velotrix::profile
