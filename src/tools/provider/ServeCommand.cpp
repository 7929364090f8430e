/*
 * Runs a demo provider server that knows two freshly minted tokens, one to be activated online and
 * one offline. Settings come from the options and the profile file; the minted secrets go into a
 * DemoService, which the HTTP routes query. The order matters: routes and socket options are
 * installed before the port is bound, signals are blocked before the listener thread starts, and
 * the addresses are printed once the real port is known. The main thread then waits for a stop
 * signal while the listener thread serves, and joins it before returning.
 */
#include "CommandLine.h"
#include "Commands.h"
#include "Entropy.h"
#include "Output.h"
#include "ServeProfile.h"
#include "ServeRoutes.h"
#include "provider/DemoService.h"
#include "provider/OfflineMinter.h"
#include "provider/OnlineMinter.h"

#include <atomic>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <memory>
#include <pthread.h>
#include <random>
#include <thread>
#include <unistd.h>

namespace velotrix::tools {

namespace {

// Kept apart from EXIT_USAGE (2): the port could not be bound or the running server stopped,
// though the arguments were accepted.
constexpr int EXIT_FAILED = 1;
constexpr int DEFAULT_PORT = 8480; // the port of every address of the demo profile
constexpr int MAX_PORT = 65535;
// Also the length of a generated identifier, so it must not exceed MAX_IDENTIFIER.
constexpr size_t SERIAL_DIGITS = 7;
constexpr size_t MAX_IDENTIFIER = 7; // the online activation screen sends at most 7 characters
constexpr size_t MAX_ACTIVATION_PASSWORD = 40; // what the activation screen takes
constexpr size_t GENERATED_PASSWORD_DIGITS = 8;

// A failure that is not in the arguments: one line on standard error.
int serveError(const std::string& message, int exitCode) {
    std::fprintf(stderr, "velotrix-provider serve: %s\n", message.c_str());
    return exitCode;
}

// Builds text digit by digit, so leading zeros survive: a count of 7 can give "0042137", which a
// number would shorten to 42137.
std::string randomDigits(std::random_device& device, size_t count) {
    std::uniform_int_distribution<int> digit(0, 9);
    std::string digits;
    for (size_t i = 0; i < count; ++i) {
        digits += static_cast<char>('0' + digit(device));
    }
    return digits;
}

bool isIdentifier(const std::string& text) {
    if (text.empty() || text.size() > MAX_IDENTIFIER) {
        return false;
    }
    for (char c : text) {
        // The cast is needed because isalnum is undefined for negative values other than EOF,
        // which a plain char can hold for bytes above 127.
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

// Accepts '!' to '~', 1 to 40 characters; the space fails because the lower bound is exclusive.
bool isActivationPassword(const std::string& text) {
    if (text.empty() || text.size() > MAX_ACTIVATION_PASSWORD) {
        return false;
    }
    for (char c : text) {
        // A byte above 127 is a negative char here and fails too.
        if (c <= ' ' || c > '~') {
            return false;
        }
    }
    return true;
}

// The host part of the printed addresses: a wildcard address is reached on loopback.
std::string urlHost(const std::string& bindAddress) {
    if (bindAddress == "0.0.0.0") {
        return "127.0.0.1";
    }
    if (bindAddress == "::") {
        return "[::1]";
    }
    // An IPv6 literal needs brackets in a URL, or its colons would run into the one before the
    // port: "fe80::1" becomes "[fe80::1]", while "localhost" stays as it is.
    return bindAddress.find(':') != std::string::npos ? "[" + bindAddress + "]" : bindAddress;
}

// Joins the address, path and parameter names, leaving the %_..._% placeholders for whoever fills
// in the link. With fields "a" and "b" and withFields set, the end is "&a=%_dtf1_%&b=%_dtf2_%":
// the placeholders count from 1, the vector from 0.
std::string pageTemplate(const std::string& base, const char* path,
                         const provider::LinkParameters& names, const char* codePlaceholder,
                         bool withFields) {
    std::string url = base + path + "?" + names.serialNumber + "=%_serialNumber_%&" + names.code +
                      "=" + codePlaceholder;
    for (size_t i = 0; withFields && i < names.fields.size(); ++i) {
        url += "&" + names.fields[i] + "=%_dtf" + std::to_string(i + 1) + "_%";
    }
    return url;
}

// The initial values are the defaults that readSettings keeps when an option is absent. An empty
// identifier or activationPassword makes runServe generate one; an empty certificate selects plain
// HTTP.
struct ServeSettings {
    std::string profilePath;
    std::optional<std::string> customizationDir;
    std::string bindAddress = "127.0.0.1";
    int port = DEFAULT_PORT;
    int32_t timeOffset = 0;
    std::optional<std::string> certificate;
    std::optional<std::string> privateKey;
    std::optional<std::string> identifier;
    std::optional<std::string> activationPassword;
};

// 0, or the exit code of a usage error.
int readSettings(const std::vector<std::string>& args, ServeSettings& settings) {
    std::string error;
    std::optional<CommandLine> line =
        CommandLine::parse(args,
                           {"profile", "customization-dir", "bind", "port", "time-offset",
                            "https-cert", "https-key", "identifier", "activation-password"},
                           error);
    if (!line) {
        return usageError(error);
    }
    if (!line->positionals().empty()) {
        return usageError("serve takes no arguments besides its options");
    }
    std::optional<std::string> profile = line->option("profile");
    if (!profile) {
        return usageError("serve needs --profile FILE");
    }
    settings.profilePath = *profile;
    settings.customizationDir = line->option("customization-dir");
    settings.bindAddress = line->option("bind").value_or(settings.bindAddress);
    if (std::optional<std::string> text = line->option("port")) {
        std::optional<int> port = parseInt(*text);
        // 0 is allowed and makes runServe take any free port.
        if (!port || *port < 0 || *port > MAX_PORT) {
            return usageError("--port must be 0 to 65535");
        }
        settings.port = *port;
    }
    if (std::optional<std::string> text = line->option("time-offset")) {
        std::optional<int32_t> offset = parseInt32(*text);
        if (!offset) {
            return usageError("--time-offset needs a signed 32-bit number of seconds");
        }
        settings.timeOffset = *offset;
    }
    settings.certificate = line->option("https-cert");
    settings.privateKey = line->option("https-key");
    // Unequal has_value results mean exactly one of the two was given. runServe relies on this: it
    // tests only the certificate and then dereferences both.
    if (settings.certificate.has_value() != settings.privateKey.has_value()) {
        return usageError("--https-cert and --https-key go together");
    }
    settings.identifier = line->option("identifier");
    if (settings.identifier && !isIdentifier(*settings.identifier)) {
        return usageError("--identifier must be 1 to 7 letters or digits");
    }
    settings.activationPassword = line->option("activation-password");
    if (settings.activationPassword && !isActivationPassword(*settings.activationPassword)) {
        return usageError("--activation-password must be 1 to 40 printable characters, no space");
    }
    return EXIT_RAN;
}

} // namespace

int runServe(const std::vector<std::string>& args) {
    ServeSettings settings;
    if (int exit = readSettings(args, settings); exit != EXIT_RAN) {
        return exit;
    }
    std::string error;
    std::optional<ServeProfile> profile = readServeProfile(settings.profilePath, error);
    if (!profile) {
        return serveError(error, EXIT_USAGE);
    }

    // The tokens: one for online activation, one for offline activation.
    std::random_device device;
    // value_or evaluates its argument first, so digits are drawn even when the option supplies the
    // value.
    const std::string identifier =
        settings.identifier.value_or(randomDigits(device, SERIAL_DIGITS));
    const std::string password =
        settings.activationPassword.value_or(randomDigits(device, GENERATED_PASSWORD_DIGITS));
    const std::string onlineDigits = randomDigits(device, SERIAL_DIGITS);
    std::string offlineDigits;
    // Both tokens are registered in one service under serial numbers made from the same static
    // vector and these digits, so equal digits would give two secrets the same serial number.
    do {
        offlineDigits = randomDigits(device, SERIAL_DIGITS);
    } while (offlineDigits == onlineDigits);
    // The empty seed gives each minting its own random material, so the two tokens do not share a
    // secret by construction.
    provider::OnlineActivation online =
        provider::mintOnlineActivation(profile->sv, onlineDigits, password, *mintingEntropy({}));
    provider::OfflineActivation offline =
        provider::mintOfflineActivation(profile->sv, offlineDigits, *mintingEntropy({}));
    // Either failure stops the start before a token is registered. The online code is reported
    // first: online 0 and offline 5 gives 5, online 3 and offline 5 gives 3.
    if (online.code != 0 || offline.code != 0) {
        return serveError("the static vector of the profile does not validate (code " +
                              std::to_string(online.code != 0 ? online.code : offline.code) + ")",
                          EXIT_USAGE);
    }
    provider::DemoService service(profile->sv, profile->activationKeys, profile->timeKey);
    const std::string onlineSerial = provider::serialNumberOf(profile->sv, onlineDigits);
    const std::string offlineSerial = provider::serialNumberOf(profile->sv, offlineDigits);
    // The identifier leads to the online token's activation data. Both tokens also need their
    // secrets stored by serial number, since the pages look up a code's token that way; the
    // offline one has no activation data because its codes are printed below.
    service.addActivation(identifier, online.activationData);
    service.addToken(onlineSerial, online.tokenSecret);
    service.addToken(offlineSerial, offline.tokenSecret);

    // Declared after service and therefore destroyed before it, as the handlers hold a reference
    // to service. The base class pointer lets the rest treat HTTP and HTTPS alike.
    std::unique_ptr<httplib::Server> server;
    if (settings.certificate) {
        server = std::make_unique<httplib::SSLServer>(settings.certificate->c_str(),
                                                      settings.privateKey->c_str());
        // The constructor does not return a failure, so an unusable certificate or key shows only
        // here.
        if (!server->is_valid()) {
            return serveError("cannot use the certificate " + *settings.certificate +
                                  " with the key " + *settings.privateKey,
                              EXIT_USAGE);
        }
    } else {
        server = std::make_unique<httplib::Server>();
    }
    ServeRoutes routes;
    routes.customizationDir = settings.customizationDir;
    routes.timeOffset = settings.timeOffset;
    routes.eBankingNames =
        provider::linkParameters(profile->eBankingPath, provider::PageKind::EBanking);
    routes.eSignatureNames =
        provider::linkParameters(profile->eSignaturePath, provider::PageKind::ESignature);
    // Must precede the binding below, because the socket options set in it apply when the socket
    // is created.
    if (!installRoutes(*server, service, routes, error)) {
        return serveError(error, EXIT_USAGE);
    }

    int port = settings.port;
    // bind_to_any_port returns the port it got, or a negative value on failure. The fixed port's
    // failure is mapped to -1 so that one test covers both.
    if (port == 0) {
        port = server->bind_to_any_port(settings.bindAddress);
    } else if (!server->bind_to_port(settings.bindAddress, port)) {
        port = -1;
    }
    if (port < 0) {
        return serveError("cannot listen on " + settings.bindAddress + " port " +
                              std::to_string(settings.port),
                          EXIT_FAILED);
    }

    // Every thread, the server's included, leaves SIGINT and SIGTERM to sigwait below.
    sigset_t stopSignals;
    // A new thread inherits the mask of the one that creates it, so blocking must come before the
    // listener is started.
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the client has closed would otherwise end the process.
    std::signal(SIGPIPE, SIG_IGN);

    const std::string scheme = settings.certificate ? "https" : "http";
    // Uses the bound port and not settings.port, which is still 0 when any free port was asked
    // for.
    const std::string base =
        scheme + "://" + urlHost(settings.bindAddress) + ":" + std::to_string(port);
    printValue("scheme", scheme);
    printValue("address", settings.bindAddress);
    printValue("port", port);
    printValue("identifier", identifier);
    printValue("activationPassword", password);
    printValue("serialNumber", onlineSerial);
    printValue("offlineSerial", offline.serial);
    printValue("offlineCode1", offline.code1);
    printValue("offlineCode2", offline.code2);
    printValue("offlineSerialNumber", offlineSerial);
    printValue("staticVector", profile->svFromProfile ? "profile" : "demo");
    printValue("timeOffset", settings.timeOffset);
    printValue("activationUrl", base + "/activate/%_userID_%");
    printValue("timeUrl", base + "/time");
    printValue("customizationUrl", settings.customizationDir ? base + "/profile/" : "");
    printValue("eBankingUrl",
               pageTemplate(base, "/ebanking", routes.eBankingNames, "%_otp_%", false));
    printValue("eSignatureUrl",
               pageTemplate(base, "/esignature", routes.eSignatureNames, "%_sg_%", true));
    // The last line, so a program reading the output knows that all values have arrived. Output to
    // a pipe is buffered, and without the flush the reader could wait for it until the server
    // ends.
    printValue("ready", "yes");
    std::fflush(stdout);

    std::atomic<bool> stopping{false};
    std::atomic<bool> listenFailed{false};
    std::thread listener([&] {
        // A false return while stopping is unset means the server ended by itself. The flag is set
        // before the signal is sent, and the signal wakes the main thread, which would otherwise
        // wait on with no server running.
        if (!server->listen_after_bind() && !stopping) {
            listenFailed = true;
            kill(getpid(), SIGTERM); // to the process, so that the sigwait below returns
        }
    });
    int signal = 0;
    sigwait(&stopSignals, &signal);
    // Set before stop() so that the listener does not take a requested stop for a failure.
    stopping = true;
    server->stop();
    // The join must come before listenFailed is read, and before the locals that the thread
    // captured by reference are destroyed.
    listener.join();
    return listenFailed ? serveError("the server stopped listening", EXIT_FAILED) : EXIT_RAN;
}

} // namespace velotrix::tools
