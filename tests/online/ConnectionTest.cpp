/*
 * Checks how the proxy variables of the environment decide the way a request takes. The first test
 * looks only at the decision, by acquiring and releasing a connection for a table of environments
 * and addresses. The others send real requests to a loopback server that plays either the proxy or
 * the target, and read from its recorded requests what was sent. Dead proxies on unused ports make
 * a wrong choice visible as a failed connection.
 */
#include "online/Connection.h"

#include "LoopbackServer.h"
#include "online/OnlineErrors.h"
#include "online/OnlineRequest.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace velotrix {
namespace {

using test::LoopbackServer;
using test::ReceivedRequest;
using test::ServedAnswer;

class ConnectionTest : public ::testing::Test {
protected:
    // Built before the test body and destroyed after it, so a proxy variable of the developer's
    // machine cannot influence a test, and what a test sets with setenv does not leak into the
    // next one.
    test::ClearedNetworkEnvironment m_environment;
};

TEST_F(ConnectionTest, ProxyOrDirectFromTheEnvironment) {
    struct Variable {
        const char* name;
        const char* value;
    };
    struct Case {
        const char* name;
        std::vector<Variable> environment;
        const char* address;
        const char* proxy; // empty: direct
    };
    const std::string longName = "http://" + std::string(maxProxyNameLength, 'p');
    // The no_proxy rows fix the matching rules: the list is split at commas with blanks ignored,
    // case does not count, and a domain covers its subdomains. A match has to begin at a label
    // boundary: notexample.com ends in example.com but still goes through the proxy. A leading dot
    // in the entry does not exclude the bare domain.
    const Case cases[] = {
        {"nothing_set", {}, "http://h.example:80/t", ""},
        {"http_proxy", {{"http_proxy", "http://p:3128"}}, "http://h.example:80/t", "http://p:3128"},
        {"upper_case_http_proxy_ignored",
         {{"HTTP_PROXY", "http://p:3128"}},
         "http://h.example:80/t",
         ""},
        {"https_proxy",
         {{"https_proxy", "http://s:3128"}, {"http_proxy", "http://p:3128"}},
         "https://h.example:443/t",
         "http://s:3128"},
        {"upper_case_https_proxy",
         {{"HTTPS_PROXY", "http://s:3128"}},
         "https://h.example:443/t",
         "http://s:3128"},
        {"https_in_capitals",
         {{"https_proxy", "http://s:1"}, {"http_proxy", "http://p:2"}},
         "HTTPS://h.example:443/t",
         "http://s:1"},
        {"https_in_mixed_case",
         {{"https_proxy", "http://s:1"}, {"http_proxy", "http://p:2"}},
         "hTTpS://h.example:443/t",
         "http://s:1"},
        {"http_in_capitals",
         {{"https_proxy", "http://s:1"}, {"http_proxy", "http://p:2"}},
         "HTTP://h.example:80/t",
         "http://p:2"},
        {"http_proxy_not_for_https",
         {{"http_proxy", "http://p:3128"}},
         "https://h.example:443/t",
         ""},
        {"all_proxy", {{"all_proxy", "http://a:1"}}, "https://h.example:443/t", "http://a:1"},
        {"scheme_proxy_before_all_proxy",
         {{"ALL_PROXY", "http://a:1"}, {"http_proxy", "http://p:2"}},
         "http://h.example:80/t",
         "http://p:2"},
        {"no_proxy_domain",
         {{"http_proxy", "http://p:1"}, {"no_proxy", "other.example, example.com"}},
         "http://www.EXAMPLE.com:80/t",
         ""},
        {"no_proxy_leading_dot",
         {{"http_proxy", "http://p:1"}, {"NO_PROXY", ".example.com"}},
         "http://example.com:80/t",
         ""},
        {"no_proxy_is_no_suffix_match",
         {{"http_proxy", "http://p:1"}, {"no_proxy", "example.com"}},
         "http://notexample.com:80/t",
         "http://p:1"},
        {"no_proxy_star",
         {{"http_proxy", "http://p:1"}, {"no_proxy", "*"}},
         "http://h.example:80/t",
         ""},
        {"over_long_proxy_name", {{"http_proxy", longName.c_str()}}, "http://h.example:80/t", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh clearing per row: its destructor removes the row's variables at the end of the
        // iteration. Without it, the http_proxy of the second row would still be set in the third,
        // which expects a direct connection.
        test::ClearedNetworkEnvironment cleared;
        for (const Variable& v : c.environment) {
            ::setenv(v.name, v.value, 1);
        }
        Connection connection = acquireConnection(QString::fromLatin1(c.address));
        EXPECT_TRUE(connection.held);
        EXPECT_EQ(connection.connectLimit, std::chrono::milliseconds(25000));
        EXPECT_EQ(connection.proxyName, QString::fromLatin1(c.proxy));
        // An empty proxy column stands for direct access, so the one string gives both the
        // expected name and the expected access type.
        EXPECT_EQ(connection.access, *c.proxy != '\0' ? AccessType::Proxy : AccessType::Direct);
        releaseConnection(connection);
        EXPECT_FALSE(connection.held);
    }
}

// The loopback server plays the proxy: it gets the absolute address of a host that only the
// proxy could reach.
TEST_F(ConnectionTest, ARequestThroughTheProxyNamesTheWholeAddress) {
    LoopbackServer proxy([](const ReceivedRequest&) { return ServedAnswer{200, "A=1;"}; });
    const std::string proxyName = "http://127.0.0.1:" + std::to_string(proxy.port());
    ::setenv("http_proxy", proxyName.c_str(), 1);
    // The top-level domain .invalid is reserved and does not resolve, so a result of 0 is possible
    // only if the proxy took the request. The port 0 leaves the port out of the address, and the
    // placeholder in the path is replaced by the second argument: /t/%_id_% becomes /t/12.
    const OnlineResponse response = sendOnlineRequest({QStringLiteral("http"),
                                                       QStringLiteral("provider.invalid"),
                                                       0,
                                                       QStringLiteral("/t/%_id_%"),
                                                       {}},
                                                      QStringLiteral("12"));
    ASSERT_EQ(response.result, 0);
    EXPECT_EQ(response.body, QStringLiteral("A=1;"));
    ASSERT_EQ(proxy.requests().size(), 1u);
    EXPECT_EQ(proxy.requests()[0].target, "http://provider.invalid/t/12");
}

// A request's scheme "HTTPS" in capitals is plain HTTP, so it goes through the proxy of plain
// HTTP; the proxy of TLS requests is a dead one.
TEST_F(ConnectionTest, ARequestTakesTheProxyOfWhatItSends) {
    LoopbackServer proxy([](const ReceivedRequest&) { return ServedAnswer{200, "A=1;"}; });
    const std::string proxyName = "http://127.0.0.1:" + std::to_string(proxy.port());
    const std::string deadProxy = "http://127.0.0.1:" + std::to_string(test::unusedLoopbackPort());
    ::setenv("http_proxy", proxyName.c_str(), 1);
    ::setenv("https_proxy", deadProxy.c_str(), 1);
    // Had the capitals been read as TLS, the request would have gone to the dead proxy and failed.
    // The recorded target also shows the scheme written as http.
    const OnlineResponse response = sendOnlineRequest(
        {QStringLiteral("HTTPS"), QStringLiteral("provider.invalid"), 0, QStringLiteral("/t"), {}},
        {});
    ASSERT_EQ(response.result, 0);
    ASSERT_EQ(proxy.requests().size(), 1u);
    EXPECT_EQ(proxy.requests()[0].target, "http://provider.invalid/t");
}

TEST_F(ConnectionTest, AnExcludedHostIsReachedDirectly) {
    LoopbackServer server([](const ReceivedRequest&) { return ServedAnswer{200, "A=1;"}; });
    const std::string deadProxy = "http://127.0.0.1:" + std::to_string(test::unusedLoopbackPort());
    ::setenv("http_proxy", deadProxy.c_str(), 1);
    const UrlSpec target{QStringLiteral("http"),
                         QStringLiteral("127.0.0.1"),
                         server.port(),
                         QStringLiteral("/"),
                         {}};
    // This failure is the control: it shows that the dead proxy is really used for this target.
    // Without it, the success below would also occur if http_proxy were ignored altogether.
    EXPECT_EQ(sendOnlineRequest(target, {}).result, onlineerror::cannotConnect)
        << "the proxy was not used";
    ::setenv("no_proxy", "127.0.0.1", 1);
    // Only no_proxy has changed since the failed request, so this also shows that the environment
    // is read again for a later request and not kept from the first one.
    EXPECT_EQ(sendOnlineRequest(target, {}).result, 0);
}

} // namespace
} // namespace velotrix
