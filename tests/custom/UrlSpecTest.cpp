/*
 * Checks how toAddress turns a UrlSpec into text, using one table of inputs and expected
 * addresses. A phone scheme yields just the last field and ignores the host, port and path; other
 * schemes are joined as scheme, authority, port and path. An empty result stands for an address
 * that cannot be built.
 */
#include "custom/UrlSpec.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

namespace velotrix {
namespace {

TEST(ToAddress, BuildsTheAddressOfEachScheme) {
    const struct {
        const char* name;
        UrlSpec url;
        QString address;
    } cases[] = {
        {"http with port",
         {QStringLiteral("http"),
          QStringLiteral("bank.example"),
          8080,
          QStringLiteral("/otp?x=1"),
          {}},
         QStringLiteral("http://bank.example:8080/otp?x=1")},
        {"http default port",
         {QStringLiteral("http"), QStringLiteral("bank.example"), 0, QStringLiteral("/"), {}},
         QStringLiteral("http://bank.example:80/")},
        {"https default port",
         {QStringLiteral("https"), QStringLiteral("bank.example"), 0, QStringLiteral("/help"), {}},
         QStringLiteral("https://bank.example:443/help")},
        {"https explicit port",
         {QStringLiteral("https"),
          QStringLiteral("bank.example"),
          8443,
          QStringLiteral("/help"),
          {}},
         QStringLiteral("https://bank.example:8443/help")},
        {"https without path",
         {QStringLiteral("https"), QStringLiteral("bank.example"), 0, {}, {}},
         QStringLiteral("https://bank.example:443")},
        {"phone",
         {QStringLiteral("phone"), QStringLiteral("ignored.example"), 99,
          QStringLiteral("/ignored"), QStringLiteral("+15550100")},
         QStringLiteral("+15550100")},
        {"phone without number",
         {QStringLiteral("phone"), QStringLiteral("bank.example"), 0, {}, {}},
         {}},
        {"http without authority",
         {QStringLiteral("http"), {}, 8080, QStringLiteral("/x"), {}},
         {}},
        {"https without authority", {QStringLiteral("https"), {}, 0, QStringLiteral("/x"), {}}, {}},
        {"no scheme",
         {{}, QStringLiteral("bank.example"), 80, QStringLiteral("/x"), QStringLiteral("+1")},
         {}},
        // Any other scheme is written as it is, with the HTTP default port.
        {"other scheme",
         {QStringLiteral("ftp"), QStringLiteral("files.example"), 0, QStringLiteral("/a"), {}},
         QStringLiteral("ftp://files.example:80/a")},
        {"other scheme without authority",
         {QStringLiteral("ftp"), {}, 0, QStringLiteral("/a"), {}},
         QStringLiteral("ftp://:80/a")},
        {"capital HTTPS is another scheme",
         {QStringLiteral("HTTPS"), QStringLiteral("h.example"), 0, {}, {}},
         QStringLiteral("HTTPS://h.example:80")},
        {"negative port",
         {QStringLiteral("http"), QStringLiteral("h.example"), -1, QStringLiteral("/"), {}},
         QStringLiteral("http://h.example:-1/")},
    };
    for (const auto& c : cases) {
        // The row name identifies the failing case, and the PrintTo overload from QStringPrinter.h
        // makes both addresses readable.
        EXPECT_EQ(toAddress(c.url), c.address) << c.name;
    }
}

} // namespace
} // namespace velotrix
