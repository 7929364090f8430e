/*
 * Runs the download acceptance check on one local file, as if the given host had delivered it, and
 * prints the verdict. The arguments and the DTD are settled first, then a scratch application
 * directory is set up, and the check gets that directory's path, not the user's. A failure before
 * the check ends with an error line and no values.
 */
#include "Commands.h"
#include "DtdLocation.h"
#include "Output.h"
#include "ScratchAppDirectory.h"
#include "commandline/CommandLine.h"
#include "custom/CustomizationFiles.h"

namespace velotrix::profile {

int runCheck(const std::vector<std::string>& args) {
    std::string error;
    std::optional<tools::CommandLine> arguments =
        tools::CommandLine::parse(args, {"host", "dtd"}, error);
    if (!arguments) {
        return usageError(error);
    }
    if (arguments->positionals().size() != 1) {
        return usageError("check needs one FILE");
    }
    const std::optional<std::string> host = arguments->option("host");
    // An absent --host and an empty one are refused alike.
    if (!host || host->empty()) {
        return usageError("check needs --host HOST, the server that delivers the file");
    }
    std::optional<QString> dtd = dtdLocation(*arguments, error);
    if (!dtd) {
        return inputError(error);
    }

    // The download's acceptance check runs on xml/tmp_VELOTRIX.xml and deletes it on failure.
    QString copyError;
    std::optional<ScratchAppDirectory> appDir =
        ScratchAppDirectory::create(*dtd, QString::fromStdString(arguments->positionals()[0]),
                                    QStringLiteral("tmp_VELOTRIX.xml"), copyError);
    if (!appDir) {
        return inputError(copyError.toStdString());
    }
    const DownloadCheck check = checkDownloaded(appDir->path(), QString::fromStdString(*host));
    printValue("result", check.accepted ? "accepted" : "rejected");
    printValue("message", escapeValue(check.message.toStdString()));
    printValue("detail", escapeValue(check.detail.toStdString()));
    // A rejected file ends with EXIT_RAN too, so a script must read the result line to tell the
    // verdict.
    return EXIT_RAN;
}

} // namespace velotrix::profile
