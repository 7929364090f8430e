/*
 * Loads one profile through the application's own loader and prints the outcome followed by the
 * settings that differ from the defaults. The loader takes a directory, not a file, so the profile
 * is first placed in a scratch one under the name VELOTRIX.xml, together with the DTD.
 */
#include "Commands.h"
#include "DocumentDump.h"
#include "DtdLocation.h"
#include "Output.h"
#include "ScratchAppDirectory.h"
#include "commandline/CommandLine.h"
#include "custom/CustomizationFiles.h"

namespace velotrix::profile {

int runDump(const std::vector<std::string>& args) {
    std::string error;
    std::optional<tools::CommandLine> arguments = tools::CommandLine::parse(args, {"dtd"}, error);
    if (!arguments) {
        return usageError(error);
    }
    if (arguments->positionals().size() != 1) {
        return usageError("dump needs one FILE");
    }
    std::optional<QString> dtd = dtdLocation(*arguments, error);
    if (!dtd) {
        return inputError(error);
    }

    QString copyError;
    std::optional<ScratchAppDirectory> appDir =
        ScratchAppDirectory::create(*dtd, QString::fromStdString(arguments->positionals()[0]),
                                    QStringLiteral("VELOTRIX.xml"), copyError);
    if (!appDir) {
        return inputError(copyError.toStdString());
    }
    const InstalledCustomization loaded = loadInstalled(appDir->path());
    // Printed as the enumerator's number, so reordering CustomizationStatus changes this output.
    printValue("status", std::to_string(static_cast<int>(loaded.status)));
    printValue("parseCode", std::to_string(loaded.parseCode));
    printValue("detail", escapeValue(loaded.detail.toStdString()));
    // Runs whatever the status is, and the exit code stays EXIT_RAN; a reader must look at status
    // before relying on these lines.
    for (const NamedValue& entry : differencesFromDefaults(loaded.document)) {
        printValue(entry.name, escapeValue(entry.value));
    }
    return EXIT_RAN;
}

} // namespace velotrix::profile
