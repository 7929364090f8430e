// The commands of velotrix-server. Each takes the words after its name and returns the
// process exit code.
#pragma once

#include <string>
#include <vector>

namespace velotrix::tools {

int runInit(const std::vector<std::string>& args);
int runEnrol(const std::vector<std::string>& args);
int runToken(const std::vector<std::string>& args);
int runApiKey(const std::vector<std::string>& args);
int runAudit(const std::vector<std::string>& args);
int runServe(const std::vector<std::string>& args);

} // namespace velotrix::tools
