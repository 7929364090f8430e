/*
 * Checks how a typed address is split into TLS flag, host, port and path, and how such a target is
 * turned back into a URL. The splitting cases form one table run through a parameterised test,
 * with nullopt for addresses that must be refused. The URL tests cover image targets and hosts
 * that have to yield an empty result.
 */
#include "online/download/DownloadAddress.h"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>

namespace velotrix {

// GoogleTest finds this by argument-dependent lookup, so it must stay outside the anonymous
// namespace below. A failed comparison then prints, for example, "tls host.example:443/x" instead
// of raw bytes.
void PrintTo(const DownloadTarget& target, std::ostream* out) {
    *out << (target.tls ? "tls " : "plain ") << target.host.toStdString() << ':' << target.port
         << target.path.toStdString();
}

namespace {

struct AddressCase {
    const char* name;
    const char* address;
    std::optional<DownloadTarget> expected; // nullopt: not well formed
};

DownloadTarget plain(const char* host, int32_t port, const char* path) {
    return {false, QString::fromLatin1(host), port, QString::fromLatin1(path)};
}
DownloadTarget secure(const char* host, int32_t port, const char* path) {
    return {true, QString::fromLatin1(host), port, QString::fromLatin1(path)};
}

class DownloadAddressTest : public testing::TestWithParam<AddressCase> {};

TEST_P(DownloadAddressTest, SplitsAsTyped) {
    const AddressCase& c = GetParam();
    EXPECT_EQ(splitDownloadAddress(QString::fromLatin1(c.address)), c.expected);
}

// The name of each case becomes part of the test's name, so it must be unique and hold only
// letters and digits. An address without a scheme is not malformed: it splits into an empty host
// with port 80 and path "/", and such a host is turned down later by targetUrl. The refused ports
// cover separate rules: 65536 is all digits but one above the largest port, while "80a" and "-80"
// contain something other than digits.
INSTANTIATE_TEST_SUITE_P(
    Addresses, DownloadAddressTest,
    testing::Values(
        AddressCase{"HttpDefaultPort", "http://host.example/p/VELOTRIX.xml",
                    plain("host.example", 80, "/p/VELOTRIX.xml")},
        AddressCase{"NamedPort", "http://host.example:8080/VELOTRIX.xml",
                    plain("host.example", 8080, "/VELOTRIX.xml")},
        AddressCase{"HttpsIsTlsOn443", "https://host.example/VELOTRIX.xml",
                    secure("host.example", 443, "/VELOTRIX.xml")},
        AddressCase{"HttpsAnyCase", "HTTPS://host.example/x", secure("host.example", 443, "/x")},
        AddressCase{"HttpsNamedPort", "https://host.example:8443/x",
                    secure("host.example", 8443, "/x")},
        AddressCase{"OtherSchemeIsPlain", "ftp://host.example/x", plain("host.example", 80, "/x")},
        AddressCase{"EmptyPortKeepsDefault", "https://host.example:/x",
                    secure("host.example", 443, "/x")},
        AddressCase{"NoPath", "http://host.example:81", plain("host.example", 81, "/")},
        AddressCase{"QueryStaysInPath", "http://h/a?b=c/d", plain("h", 80, "/a?b=c/d")},
        AddressCase{"EmptyHasNoHost", "", plain("", 80, "/")},
        AddressCase{"NoSchemeHasNoHost", "host.example/VELOTRIX.xml", plain("", 80, "/")},
        AddressCase{"LargestPort", "http://h:65535/x", plain("h", 65535, "/x")},
        AddressCase{"PortWithLetter", "http://host.example:80a/x", std::nullopt},
        AddressCase{"PortOfSixDigits", "http://host.example:123456/x", std::nullopt},
        AddressCase{"PortAboveRange", "http://host.example:65536/x", std::nullopt},
        AddressCase{"PortWithSign", "http://host.example:-80/x", std::nullopt}),
    [](const testing::TestParamInfo<AddressCase>& param) { return std::string(param.param.name); });

// Port 0 stands for the scheme's default, so https gives 443, and the space in the path is escaped
// as %20. The scheme is compared exactly here: "HTTPS" ends up as plain http, whereas
// splitDownloadAddress takes it in any case. A path without a leading slash gets one.
TEST(DownloadTargetUrl, ImagesFollowTheirSchemeExactly) {
    UrlSpec image{
        QStringLiteral("https"), QStringLiteral("img.example"), 0, QStringLiteral("/a b.png"), {}};
    EXPECT_EQ(targetUrl(imageTarget(image)), "https://img.example:443/a%20b.png");
    image.scheme = QStringLiteral("HTTPS");
    image.port = 8080;
    image.path = QStringLiteral("pic.png");
    EXPECT_EQ(targetUrl(imageTarget(image)), "http://img.example:8080/pic.png");
}

// Pasted into a URL, these hosts would shift its parts: "a/b" would begin the path early and "a:1"
// would bring a port of its own. Colons are accepted inside the brackets of an IPv6 literal.
TEST(DownloadTargetUrl, HostsThatWouldChangeTheAddressAreRefused) {
    for (const char* host : {"", "a/b", "a@b", "a b", "a:1", "a?b", "a#b"}) {
        EXPECT_TRUE(targetUrl(plain(host, 80, "/x")).isEmpty()) << host;
    }
    EXPECT_EQ(targetUrl(plain("[::1]", 80, "/x")), "http://[::1]:80/x");
}

} // namespace
} // namespace velotrix
