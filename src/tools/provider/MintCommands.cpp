/*
 * Mints activation material for one token from the command line, either offline codes or online
 * activation data. Both commands first turn their arguments into a static vector, further text
 * arguments and random material through one shared reader, and stop with its exit code if it
 * reports a usage error. They then call their minting function and print its outcome as name=value
 * lines. A nonzero minting code is part of that output, so the exit code still says the command
 * ran.
 */
#include "Commands.h"
#include "Entropy.h"
#include "Output.h"
#include "commandline/CommandLine.h"
#include "provider/Hex.h"
#include "provider/OfflineMinter.h"
#include "provider/OnlineMinter.h"

namespace velotrix::tools {

namespace {

// The positionals and the seed shared by both mint commands; returns 0 or the exit code of
// a usage error.
int readMintArguments(const std::vector<std::string>& args, size_t positionalCount,
                      const char* usage, std::vector<std::string>& positionals,
                      provider::Vector& sv, provider::MintingEntropy& entropy) {
    std::string error;
    std::optional<CommandLine> line = CommandLine::parse(args, {"seed"}, error);
    if (!line) {
        return usageError(error);
    }
    // The count is checked before positionals[0] is read below. SERIAL and ACTPASS are not
    // examined here and reach the minting functions as typed.
    if (line->positionals().size() != positionalCount) {
        return usageError(usage);
    }
    // Copied out because line ends with this function.
    positionals = line->positionals();
    std::optional<provider::Vector> parsed = provider::vectorFromText(positionals[0]);
    if (!parsed) {
        return usageError("SV must be 112 hexadecimal digits");
    }
    sv = *parsed;
    // An absent --seed passes an empty option, for which the bytes come from the system's random
    // source.
    std::optional<provider::MintingEntropy> material = mintingEntropy(line->option("seed"));
    if (!material) {
        return usageError("--seed needs 32 hexadecimal digits");
    }
    entropy = *material;
    return EXIT_RAN;
}

} // namespace

int runMintOffline(const std::vector<std::string>& args) {
    std::vector<std::string> positionals;
    provider::Vector sv{};
    provider::MintingEntropy entropy{};
    if (int exit =
            readMintArguments(args, 2, "mint-offline needs SV SERIAL", positionals, sv, entropy);
        exit != EXIT_RAN) {
        return exit;
    }
    provider::OfflineActivation minted =
        provider::mintOfflineActivation(sv, positionals[1], entropy);
    printValue("result", minted.code);
    printValue("svtext", minted.svText);
    printValue("serial", minted.serial);
    printValue("code1", minted.code1);
    printValue("code2", minted.code2);
    // A failed minting leaves this value blank, so that a reader gets "secret=" and no key.
    printValue("secret", minted.code == 0 ? provider::toHex(minted.tokenSecret) : std::string());
    return EXIT_RAN;
}

int runMintOnline(const std::vector<std::string>& args) {
    std::vector<std::string> positionals;
    provider::Vector sv{};
    provider::MintingEntropy entropy{};
    if (int exit = readMintArguments(args, 3, "mint-online needs SV SERIAL ACTPASS", positionals,
                                     sv, entropy);
        exit != EXIT_RAN) {
        return exit;
    }
    provider::OnlineActivation minted =
        provider::mintOnlineActivation(sv, positionals[1], positionals[2], entropy);
    printValue("result", minted.code);
    printValue("xfad", minted.activationData);
    printValue("secret", minted.code == 0 ? provider::toHex(minted.tokenSecret) : std::string());
    return EXIT_RAN;
}

} // namespace velotrix::tools
