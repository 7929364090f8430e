/*
 * Checks how a URL specification becomes a request and how the reply or failure comes back. The
 * first test covers the URL text alone; the others send real requests to servers in the test
 * process, with proxy and certificate settings cleared from the environment. A reply gives result
 * 0 and a bounded body, whatever its HTTP status, while a transport failure gives its own number
 * and an empty body. The TLS tests share one set of certificates, made once for their suite, and
 * vary what the server presents and what the client trusts.
 */
#include "online/OnlineRequest.h"

#include "LoopbackServer.h"
#include "TestCertificates.h"
#include "online/OnlineErrors.h"
#include "online/ResponseField.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>

namespace velotrix {
namespace {

using namespace std::chrono_literals;
using test::LoopbackServer;
using test::ReceivedRequest;
using test::ServedAnswer;

// The path may contain placeholders; the last member stays empty because these tests request
// pages.
UrlSpec loopback(const char* scheme, int port, const char* path) {
    return {QString::fromLatin1(scheme),
            QStringLiteral("127.0.0.1"),
            port,
            QString::fromLatin1(path),
            {}};
}

// An empty expected URL means that the specification is refused. The authority must be a bare
// host: an empty one is refused, and so is one that brings its own path, user or port.
TEST(RequestUrlTest, SchemePortPathAndPlaceholders) {
    struct Case {
        const char* name;
        UrlSpec target;
        const char* value;
        const char* url; // empty: refused
    };
    const auto spec = [](const char* scheme, const char* authority, int32_t port,
                         const char* path) {
        return UrlSpec{QString::fromLatin1(scheme),
                       QString::fromLatin1(authority),
                       port,
                       QString::fromLatin1(path),
                       {}};
    };
    // Port 0 stands for the default of the scheme, 443 for https and 80 otherwise. The scheme is
    // compared exactly, so HTTPS in capitals gives plain http on port 80. Bytes are encoded as
    // UTF-8: the Latin-1 character e9 becomes %C3%A9. A placeholder in the wrong case stays as it
    // is, percent signs included.
    const Case cases[] = {
        {"https_default_port", spec("https", "h.example", 0, "/t"), "", "https://h.example:443/t"},
        {"capital_https_is_plain", spec("HTTPS", "h.example", 0, "/t"), "",
         "http://h.example:80/t"},
        {"http_default_port", spec("http", "h.example", 0, "/t"), "", "http://h.example:80/t"},
        {"other_scheme_is_plain", spec("gopher", "h.example", 0, "/t"), "",
         "http://h.example:80/t"},
        {"own_port_kept", spec("https", "h.example", 8443, "/t"), "", "https://h.example:8443/t"},
        {"both_placeholders", spec("http", "h", 0, "/act?u=%_userID_%&i=%_id_%"), "123",
         "http://h:80/act?u=123&i=123"},
        {"every_occurrence", spec("http", "h", 0, "/%_id_%/%_id_%"), "7", "http://h:80/7/7"},
        {"placeholders_are_case_sensitive", spec("http", "h", 0, "/%_USERID_%"), "7",
         "http://h:80/%_USERID_%"},
        {"slash_added", spec("http", "h", 0, "time"), "", "http://h:80/time"},
        {"empty_path", spec("http", "h", 0, ""), "", "http://h:80/"},
        {"unsafe_bytes_encoded", spec("http", "h", 0, "/a b#c\"%_id_%"), "\xe9",
         "http://h:80/a%20b%23c%22%C3%A9"},
        {"ipv6_literal", spec("http", "[::1]", 8080, "/t"), "", "http://[::1]:8080/t"},
        {"empty_authority", spec("http", "", 0, "/t"), "", ""},
        {"authority_with_path", spec("http", "h.example/x", 0, "/t"), "", ""},
        {"authority_with_user", spec("http", "me@h.example", 0, "/t"), "", ""},
        {"authority_with_port", spec("http", "h.example:81", 0, "/t"), "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(requestUrl(c.target, QString::fromLatin1(c.value)), QString::fromLatin1(c.url));
    }
}

class OnlineRequestTest : public ::testing::Test {
protected:
    // Constructed before the test body runs, so a proxy set on the machine cannot divert requests
    // meant for 127.0.0.1.
    test::ClearedNetworkEnvironment m_environment;
};

// The one value 4711 fills both the user and the identifier placeholder. The server's own record
// is checked because the response alone cannot show the version, the headers or a repeated
// request.
TEST_F(OnlineRequestTest, SendsOneHttp10GetWithTheUserAgentAndNoAcceptTypes) {
    LoopbackServer server([](const ReceivedRequest&) { return ServedAnswer{200, "RC=0;"}; });
    const OnlineResponse response = sendOnlineRequest(
        loopback("http", server.port(), "/act?u=%_userID_%&i=%_id_%"), QStringLiteral("4711"));
    ASSERT_EQ(response.result, 0);
    EXPECT_EQ(response.body, QStringLiteral("RC=0;"));
    const std::vector<ReceivedRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u) << "one request, no retry";
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/act?u=4711&i=4711");
    EXPECT_EQ(requests[0].version, "HTTP/1.0");
    EXPECT_EQ(requests[0].userAgent, "Velotrix");
    EXPECT_FALSE(requests[0].hasAccept);
}

TEST_F(OnlineRequestTest, TheBodyIsTheAnswerWhateverItsStatusUpToTheBoundAndTheFirstZero) {
    struct Case {
        const char* name;
        ServedAnswer answer;
        QString body;
    };
    // Leaves room for exactly four more bytes, the length of "A=1;".
    const std::string padding(maxAnswerBytes - 4, 'x');
    // The explicit length 9 is needed because a string built from the bare literal would stop at
    // the zero byte: 4 + 1 + 4 characters. In the last row the body is four bytes over the bound,
    // so "B=2;" is dropped and the result is still 0.
    const Case cases[] = {
        {"server_error_status", {500, "RC=9;MSG=busy;"}, QStringLiteral("RC=9;MSG=busy;")},
        {"latin1", {200, "MSG=caf\xe9;"}, QStringLiteral("MSG=caf\u00e9;")},
        {"zero_byte_ends_it", {200, std::string("A=1;\0B=2;", 9)}, QStringLiteral("A=1;")},
        {"exactly_the_bound", {200, padding + "A=1;"}, QString::fromStdString(padding + "A=1;")},
        {"cut_after_the_bound",
         {200, padding + "A=1;B=2;"},
         QString::fromStdString(padding + "A=1;")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server([&c](const ReceivedRequest&) { return c.answer; });
        const OnlineResponse response = sendOnlineRequest(loopback("http", server.port(), "/"), {});
        ASSERT_EQ(response.result, 0);
        EXPECT_EQ(response.body, c.body);
        EXPECT_LE(response.body.size(), maxAnswerBytes);
    }
}

TEST_F(OnlineRequestTest, AFieldBeyondTheBoundIsNotFound) {
    // Two bytes are left below the bound, so the body ends in ";T". The cut field has neither its
    // full key nor an equals sign, and the lookup finds nothing instead of a partial value.
    const std::string padding(maxAnswerBytes - 2, 'x');
    LoopbackServer server([&](const ReceivedRequest&) {
        return ServedAnswer{200, padding + ";TIME=1262304000;"};
    });
    const OnlineResponse response = sendOnlineRequest(loopback("http", server.port(), "/"), {});
    ASSERT_EQ(response.result, 0);
    EXPECT_EQ(response.body.size(), maxAnswerBytes);
    EXPECT_EQ(readResponseField(response.body, QStringLiteral("TIME")), std::nullopt);
}

// The server speaks no TLS, so a result of 0 proves that the capital scheme was sent in the clear.
TEST_F(OnlineRequestTest, CapitalHttpsIsPlainHttp) {
    LoopbackServer server([](const ReceivedRequest&) { return ServedAnswer{200, "A=1;"}; });
    const OnlineResponse response = sendOnlineRequest(loopback("HTTPS", server.port(), "/"), {});
    EXPECT_EQ(response.result, 0);
    EXPECT_EQ(response.body, QStringLiteral("A=1;"));
}

TEST_F(OnlineRequestTest, TransportFailuresHaveTheirOwnNumbers) {
    test::SilentListener silent;
    // A port of 0 would be replaced by the default port 80, and the row without an answer would
    // then test something else.
    ASSERT_NE(silent.port(), 0);
    // Only the silent server needs a short answer limit; the others fail on their own.
    struct Case {
        const char* name;
        UrlSpec target;
        int result;
        // A row that leaves this out gets the normal limit from RequestOptions.
        std::chrono::milliseconds answerLimit = RequestOptions().answerLimit;
    };
    // The top-level name .invalid is reserved and never resolves. The silent listener lets the
    // connection succeed, so its row tests the limit on the answer and not on connecting. An empty
    // authority gives no usable URL and ends as other.
    const Case cases[] = {
        {"nothing_listens", loopback("http", test::unusedLoopbackPort(), "/"),
         onlineerror::cannotConnect},
        {"name_does_not_resolve",
         {QStringLiteral("http"),
          QStringLiteral("velotrix-test.invalid"),
          80,
          QStringLiteral("/"),
          {}},
         onlineerror::nameNotResolved},
        {"no_answer", loopback("http", silent.port(), "/"), onlineerror::timedOut, 300ms},
        {"no_authority",
         {QStringLiteral("http"), {}, 80, QStringLiteral("/"), {}},
         onlineerror::other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RequestOptions options;
        options.answerLimit = c.answerLimit;
        const OnlineResponse response = sendOnlineRequest(c.target, {}, options);
        EXPECT_EQ(response.result, c.result);
        // Transport numbers start at this bound, which lets callers tell them from 0.
        EXPECT_GE(response.result, onlineerror::firstTransportError);
        EXPECT_EQ(response.statusText(), QString::number(c.result));
        EXPECT_TRUE(response.body.isEmpty());
    }
}

// Creating the certificates once per suite spares each test the work. The inherited member still
// clears the environment for every single test.
class TlsRequestTest : public OnlineRequestTest {
protected:
    static void SetUpTestSuite() { s_certificates = std::make_unique<test::TestCertificates>(); }
    static void TearDownTestSuite() { s_certificates.reset(); }

    // A failed creation is reported in each test with its error text, and the body does not run.
    void SetUp() override {
        ASSERT_TRUE(s_certificates->ok()) << s_certificates->errorText().toStdString();
    }

    // The caller owns the server and keeps it alive for as long as requests are sent to it.
    static std::unique_ptr<LoopbackServer> httpsServer(const QString& certificate,
                                                       const QString& key) {
        return std::make_unique<LoopbackServer>(
            [](const ReceivedRequest&) {
                return ServedAnswer{200, "A=1;"};
            },
            certificate.toStdString(), key.toStdString());
    }

    // Valid only between SetUpTestSuite and TearDownTestSuite, since it dereferences the shared
    // pointer.
    static const test::TestCertificates& certificates() { return *s_certificates; }

private:
    static inline std::unique_ptr<test::TestCertificates> s_certificates;
};

TEST_F(TlsRequestTest, ATrustedCertificateForTheHostWorks) {
    const auto server = httpsServer(certificates().serverCertificate(), certificates().serverKey());
    RequestOptions options;
    // The test authority is trusted only through this option, because the environment has been
    // cleared.
    options.caFile = certificates().caFile();
    const OnlineResponse response =
        sendOnlineRequest(loopback("https", server->port(), "/"), {}, options);
    EXPECT_EQ(response.result, 0);
    EXPECT_EQ(response.body, QStringLiteral("A=1;"));
    ASSERT_EQ(server->requests().size(), 1u);
    EXPECT_EQ(server->requests()[0].version, "HTTP/1.0");
}

TEST_F(TlsRequestTest, TheAuthorityFileMayComeFromTheEnvironment) {
    const auto server = httpsServer(certificates().serverCertificate(), certificates().serverKey());
    for (const char* variable : {"CURL_CA_BUNDLE", "SSL_CERT_FILE"}) {
        SCOPED_TRACE(variable);
        // A new guard in each pass clears the variables before one is set and restores them
        // afterwards, so the second variable cannot succeed through the first. No options are
        // passed, which leaves the environment as the source of the authority file.
        test::ClearedNetworkEnvironment cleared;
        ::setenv(variable, certificates().caFile().toLocal8Bit().constData(), 1);
        EXPECT_EQ(sendOnlineRequest(loopback("https", server->port(), "/"), {}).result, 0);
    }
}

TEST_F(TlsRequestTest, CertificatesThatDoNotProveTheHostAreRefused) {
    struct Case {
        const char* name;
        QString certificate;
        QString key;
    };
    const Case cases[] = {
        {"signed_by_no_trusted_authority", certificates().selfSignedCertificate(),
         certificates().selfSignedKey()},
        {"for_another_host_name", certificates().elsewhereCertificate(),
         certificates().elsewhereKey()},
    };
    // Both rows trust the test authority, so each refusal comes from the certificate and not from
    // a missing authority file.
    RequestOptions options;
    options.caFile = certificates().caFile();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto server = httpsServer(c.certificate, c.key);
        const OnlineResponse response =
            sendOnlineRequest(loopback("https", server->port(), "/"), {}, options);
        EXPECT_EQ(response.result, onlineerror::tlsFailure);
        EXPECT_TRUE(response.body.isEmpty());
        // The handshake must fail before the request is sent; otherwise the identifier in a URL
        // could reach an unproven host.
        EXPECT_TRUE(server->requests().empty()) << "the request went out over an unproven link";
    }
}

// The TCP connection succeeds here and only the handshake fails, so the number must be tlsFailure
// and not cannotConnect.
TEST_F(TlsRequestTest, HttpsToAPlainServerIsATlsFailure) {
    LoopbackServer plain([](const ReceivedRequest&) { return ServedAnswer{200, "A=1;"}; });
    RequestOptions options;
    options.caFile = certificates().caFile();
    EXPECT_EQ(sendOnlineRequest(loopback("https", plain.port(), "/"), {}, options).result,
              onlineerror::tlsFailure);
}

} // namespace
} // namespace velotrix
