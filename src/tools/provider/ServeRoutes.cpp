/*
 * Connects HTTP requests to the demo service. Installation registers handlers that take a path or
 * query value, add the current shifted time and pass both to the service, whose answer goes out as
 * plain text or as a small HTML page. Handlers run later than the installation, so they hold
 * copies of the settings and a reference to the service only. Static help and news pages, an
 * optional folder and a request log complete the server.
 */
#include "ServeRoutes.h"

#include <chrono>
#include <cstdio>

namespace velotrix::tools {

namespace {

constexpr const char* TEXT = "text/plain; charset=us-ascii";
constexpr const char* HTML = "text/html; charset=utf-8";

// Needed for values that come from the query, which the browser would otherwise read as markup.
// Working on single characters keeps an "&" just added from being escaped again: "a<b" becomes
// "a&lt;b". Bytes of UTF-8 sequences pass unchanged.
std::string escapeHtml(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '&':
            escaped += "&amp;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// A small page for a person, with "result=accepted" or "result=rejected" (and "reason=")
// on lines of their own for a program.
std::string verdictPage(provider::PageKind kind, const provider::PageRequest& request,
                        const provider::PageVerdict& verdict) {
    const bool banking = kind == provider::PageKind::EBanking;
    const std::string title = banking ? "Velotrix demo E-Banking" : "Velotrix demo E-Signature";
    const std::string what = banking ? "The one-time password " : "The signature ";
    std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + title +
                       "</title></head>\n<body><h1>" + title + "</h1>\n<p>" + what +
                       escapeHtml(request.code) + " of token " + escapeHtml(request.serialNumber) +
                       (verdict.accepted ? " is accepted." : " is not accepted.") + "</p>\n<pre>\n";
    // The line breaks matter inside the pre element: a program can search the page line by line.
    // The reason line appears only on a rejection.
    page +=
        verdict.accepted ? "result=accepted\n" : "result=rejected\nreason=" + verdict.reason + "\n";
    page += "</pre></body></html>\n";
    return page;
}

// The handler outlives this call, so names, kind and offset are captured by value. service is
// captured by reference because the tokens it holds are shared by all routes.
void addPage(httplib::Server& server, const char* path, provider::PageKind kind,
             const provider::LinkParameters& names, provider::DemoService& service,
             int32_t offset) {
    server.Get(
        path, [&service, names, kind, offset](const httplib::Request& req, httplib::Response& res) {
            // The callback keeps the reading of parameters independent of the HTTP library.
            // get_param_value gives an empty string for a parameter that is not in the query.
            provider::PageRequest request = provider::readPageRequest(
                names, [&req](const std::string& name) { return req.get_param_value(name); });
            provider::PageVerdict verdict = service.checkCode(kind, request, serverTime(offset));
            res.set_content(verdictPage(kind, request, verdict), HTML);
        });
}

// The pages behind the profile's help and news links, so that the demo's links lead somewhere.
std::string informationPage(const std::string& title, const std::string& text) {
    // Title and text are inserted as they stand; the callers pass fixed text and, for news, a path
    // part limited to the letters a to z. Other request text would need escapeHtml first.
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + title +
           "</title></head>\n<body><h1>" + title + "</h1>\n<p>" + text + "</p></body></html>\n";
}

} // namespace

int64_t serverTime(int32_t offset) {
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch());
    // Widened to 64 bits before the addition, so a large offset cannot overflow: 1700000000 +
    // 2000000000 = 3700000000, beyond the 32-bit limit of 2147483647.
    return static_cast<int64_t>(seconds.count()) + offset;
}

bool installRoutes(httplib::Server& server, provider::DemoService& service,
                   const ServeRoutes& routes, std::string& error) {
    // The library's default adds SO_REUSEPORT, with which a second server on a busy port
    // would start and share it; SO_REUSEADDR alone still allows a quick restart.
    server.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // Copied so that the handlers do not refer to routes, which the caller may destroy before the
    // server.
    const int32_t offset = routes.timeOffset;
    // The group takes everything up to the next slash, so the identifier may be empty; matches[1]
    // is that group, matches[0] the whole path. The time is read anew for each request.
    server.Get(R"(/activate/([^/]*))", [&service, offset](const httplib::Request& req,
                                                          httplib::Response& res) {
        res.set_content(service.activationAnswer(req.matches[1].str(), serverTime(offset)), TEXT);
    });
    server.Get("/time", [&service, offset](const httplib::Request&, httplib::Response& res) {
        res.set_content(service.timeAnswer(serverTime(offset)), TEXT);
    });
    addPage(server, "/ebanking", provider::PageKind::EBanking, routes.eBankingNames, service,
            offset);
    addPage(server, "/esignature", provider::PageKind::ESignature, routes.eSignatureNames, service,
            offset);
    server.Get("/help", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(informationPage("Velotrix demo help",
                                        "Activate the token, then compute a one-time password or "
                                        "a signature; the E-Banking and E-Signature pages of "
                                        "this server check them."),
                        HTML);
    });
    server.Get(R"(/news/([a-z]+))", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(informationPage("Velotrix demo news: " + req.matches[1].str(),
                                        "News of the demonstration provider."),
                        HTML);
    });
    // Without a folder nothing is mounted and the && skips the dereference. set_mount_point
    // returns false when the path is not a directory.
    if (routes.customizationDir && !server.set_mount_point("/profile", *routes.customizationDir)) {
        error = "the customization folder " + *routes.customizationDir + " is not a directory";
        return false;
    }
    // Goes to standard error because standard output carries the name=value lines that a program
    // may be reading.
    server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        std::fprintf(stderr, "velotrix-provider serve: %s %s %d\n", req.method.c_str(),
                     req.path.c_str(), res.status);
    });
    return true;
}

} // namespace velotrix::tools
