/*
 * Builds the demo's HTML pages as strings and registers them on the HTTP server. installDemoPages
 * makes a PageSetup for each of the two checking pages, and addPage turns it into a handler that
 * reads the query, leases a connection, runs TokenService::verify and shows the verdict. The same
 * setup names the inputs of the form and the parameters the handler reads, so a submitted form and
 * a link from the token take the same path. The handlers keep a reference to the ServeContext,
 * which must outlive the server.
 */
#include "DemoPages.h"

#include "Output.h"
#include "provider/Hex.h"
#include "server/TokenService.h"
#include "vectors.h"

namespace velotrix::tools {

namespace {

constexpr const char* HTML = "text/html; charset=utf-8";

// Works in one pass over the original characters, so the ampersands it writes are not escaped
// again: a<b becomes a&lt;b. Text that is already escaped is escaped once more, so call it just
// once for each value.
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
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// Leaves the body open for the caller to close. The title goes in unescaped, twice, so it must
// hold no markup; the callers pass fixed text or a news topic that its route limits to lower-case
// letters.
std::string pageStart(const std::string& title) {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + title +
           "</title>\n<style>body{font-family:sans-serif;max-width:40em;margin:2em auto}"
           "label{display:block;margin:.4em 0}input{margin-left:.5em}"
           "pre{background:#eef;padding:.5em}</style></head>\n<body><h1>" +
           title + "</h1>\n";
}

// The name and the value stand inside double-quoted attributes and are escaped for that. The label
// is inserted unchanged, so it has to be fixed text.
std::string input(const std::string& label, const std::string& name, const std::string& value) {
    return "<label>" + label + "<input name=\"" + escapeHtml(name) + "\" value=\"" +
           escapeHtml(value) + "\" autocomplete=\"off\"></label>\n";
}

struct PageSetup {
    provider::PageKind kind;
    provider::LinkParameters names;
    int fieldCount = 0; // data fields of the token type's signature
};

// Fills the inputs from the request, so a code that was just checked can be corrected and sent
// again. The GET method puts the values in the query, where the page's handler looks for them.
std::string form(const PageSetup& setup, const provider::PageRequest& request) {
    const bool banking = setup.kind == provider::PageKind::EBanking;
    std::string html = std::string("<form method=\"get\" action=\"") +
                       (banking ? "/ebanking" : "/esignature") + "\">\n";
    html += input("Serial number", setup.names.serialNumber, request.serialNumber);
    // The E-Banking form has no data fields, so the loop does not run for it. Labels count from 1
    // and slots from 0: a fieldCount of 2 shows Data field 1 and Data field 2 from slots 0 and 1.
    // fieldCount must not exceed the slots there are.
    for (int i = 0; !banking && i < setup.fieldCount; ++i) {
        const auto slot = static_cast<size_t>(i);
        html += input("Data field " + std::to_string(i + 1), setup.names.fields[slot],
                      request.fields[slot]);
    }
    html += input(banking ? "One-time password" : "Signature", setup.names.code, request.code);
    html += std::string("<button type=\"submit\">") + (banking ? "Log in" : "Sign") +
            "</button>\n</form>\n";
    return html;
}

std::string startPage(const PageSetup& banking, const PageSetup& signing) {
    std::string html = pageStart("Velotrix demo provider");
    html += "<p>Activate the token with the letter the demo printed, then check its codes "
            "here. The token's E-Banking and E-Signature menu items open these pages with the "
            "code filled in.</p>\n<h2>E-Banking: check a one-time password</h2>\n";
    // An empty request leaves the inputs blank.
    html += form(banking, {});
    html += "<h2>E-Signature: check a signature</h2>\n<p>Type the data fields as you typed "
            "them on the token.</p>\n";
    html += form(signing, {});
    html += "</body></html>\n";
    return html;
}

// The page says accepted only when result is exactly that word, and it shows the reason only
// otherwise. The serial number and code come from the query and are escaped; result and reason are
// inserted unchanged, so callers must pass fixed words.
std::string verdictPage(const PageSetup& setup, const provider::PageRequest& request,
                        const std::string& result, const std::string& reason) {
    const bool banking = setup.kind == provider::PageKind::EBanking;
    const std::string title = banking ? "Velotrix demo E-Banking" : "Velotrix demo E-Signature";
    const bool accepted = result == "accepted";
    std::string html = pageStart(title);
    html += "<p>" + std::string(banking ? "The one-time password " : "The signature ") +
            escapeHtml(request.code) + " of token " + escapeHtml(request.serialNumber) +
            (accepted ? " is accepted." : " is not accepted.") + "</p>\n<pre>\nresult=" + result +
            "\n" + (accepted ? "" : "reason=" + reason + "\n") + "</pre>\n";
    html += "<h2>Check another code</h2>\n" + form(setup, request);
    html += "<p><a href=\"/\">Start page</a></p></body></html>\n";
    return html;
}

std::string informationPage(const std::string& title, const std::string& text) {
    return pageStart(title) + "<p>" + text + "</p></body></html>\n";
}

void addPage(httplib::Server& server, ServeContext& context, const char* path, PageSetup setup) {
    // The setup is captured by value because the handler runs long after addPage has returned.
    server.Get(path, [&context, setup](const httplib::Request& req, httplib::Response& res) {
        provider::PageRequest request = provider::readPageRequest(
            setup.names, [&req](const std::string& name) { return req.get_param_value(name); });
        if (request.serialNumber.empty() && request.code.empty()) {
            res.set_content(verdictPage(setup, request, "rejected", "no-code"), HTML);
            return;
        }
        if (request.code.empty()) {
            res.set_content(verdictPage(setup, request, "rejected", "no-code"), HTML);
            return;
        }
        std::string error;
        // A request without a code has been answered by now, so it costs no connection.
        ConnectionPool::Lease database = context.pool.lease(error);
        if (!database) {
            res.status = 503;
            res.set_content(
                informationPage("Not available", "The token database is not available."), HTML);
            return;
        }
        server::TokenService service = context.verifier(*database);
        const bool banking = setup.kind == provider::PageKind::EBanking;
        // The first member selects the application, 1 for one-time passwords and 2 for signatures.
        // The fields start empty and are filled only for a signature.
        server::CodeInput input{banking ? 1 : 2, request.code, {}, unixNow()};
        if (!banking) {
            // The fields as typed: the last non-empty one ends the list.
            size_t count = 0;
            for (size_t i = 0; i < request.fields.size(); ++i) {
                if (!request.fields[i].empty()) {
                    count = i + 1;
                }
            }
            // Empty fields between filled ones are kept, because their position matters; only
            // trailing ones go. The fields "a", "", "c", "" give a count of 3 and the list "a",
            // "", "c". When all are empty, the list is empty.
            input.fields.assign(request.fields.begin(),
                                request.fields.begin() + static_cast<std::ptrdiff_t>(count));
        }
        server::VerifyOutcome outcome = service.verify(
            request.serialNumber, input, banking ? "page:ebanking" : "page:esignature");
        const std::string reason = server::verdictName(outcome.verdict);
        // A failed check may mean a broken connection, so it is dropped instead of being kept for
        // the thread's next request. The lease must not be dereferenced after this. The visitor
        // still gets the verdict page, with status 503.
        if (outcome.verdict == server::VerifyVerdict::Failed) {
            database.discard();
            res.status = 503;
        }
        res.set_content(verdictPage(setup, request,
                                    outcome.verdict == server::VerifyVerdict::Accepted ? "accepted"
                                                                                       : "rejected",
                                    reason),
                        HTML);
    });
}

} // namespace

// Call it before the server starts to serve.
void installDemoPages(httplib::Server& server, ServeContext& context) {
    const provider::Vector sv =
        provider::vectorFromText(context.type.svText).value_or(provider::Vector{});
    PageSetup banking{
        provider::PageKind::EBanking,
        provider::linkParameters(context.type.eBankingPath, provider::PageKind::EBanking), 0};
    // The field count comes from the token type, capped at the number of fields a link can name,
    // because form uses it as an index into those names.
    PageSetup signing{
        provider::PageKind::ESignature,
        provider::linkParameters(context.type.eSignaturePath, provider::PageKind::ESignature),
        std::min<int>(sv[vtkc::sv::FIELD_COUNT], provider::LINK_FIELD_COUNT)};
    addPage(server, context, "/ebanking", banking);
    addPage(server, context, "/esignature", signing);
    server.Get("/", [banking, signing](const httplib::Request&, httplib::Response& res) {
        res.set_content(startPage(banking, signing), HTML);
    });
    server.Get("/help", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(informationPage("Velotrix demo help",
                                        "Activate the token, then compute a one-time password or "
                                        "a signature; the E-Banking and E-Signature pages of "
                                        "this server check them."),
                        HTML);
    });
    // Only a topic of one or more lower-case letters matches, so it can go into the title without
    // escaping.
    server.Get(R"(/news/([a-z]+))", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(informationPage("Velotrix demo news: " + req.matches[1].str(),
                                        "News of the demonstration provider."),
                        HTML);
    });
}

} // namespace velotrix::tools
