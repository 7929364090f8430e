// The commands of velotrix-provider. Each takes the words after its name and returns the
// process exit code.
#pragma once

#include <string>
#include <vector>

namespace velotrix::tools {

int runMakeSv(const std::vector<std::string>& args);
int runMintOffline(const std::vector<std::string>& args);
int runMintOnline(const std::vector<std::string>& args);
int runVerify(const std::vector<std::string>& args);
int runIdentifier(const std::vector<std::string>& args);

} // namespace velotrix::tools
