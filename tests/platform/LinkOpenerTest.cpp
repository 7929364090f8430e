/*
 * Runs a table of address texts through openLink of a RecordingLinkOpener, which records instead
 * of launching anything, and compares the result with the fully encoded URL that should be opened.
 * A table row carries the kind, the text and the expected URL, with nullptr meaning that the link
 * must be refused. Two further tests decode telephone URLs back to the number as written and tell
 * a refused link apart from one that has no handler.
 */
#include "platform/LinkOpener.h"

#include <gtest/gtest.h>

namespace velotrix {
namespace {

struct LinkCase {
    // Becomes the last part of the generated test name, so it has to be unique in the table and
    // may hold only letters, digits and underscores.
    const char* name;
    LinkKind kind;
    const char16_t* address;
    const char* opensAs; // fully encoded URL, or nullptr when refused
};

// Short names keep the table rows readable; the kind decides how a text is judged, so
// "+41441234567" is refused as web but opens as phone.
constexpr LinkKind web = LinkKind::Web;
constexpr LinkKind phone = LinkKind::Telephone;

// The address texts come from the customization (toAddress) with values filled in; its scheme
// says whether a text is a web address or a telephone number.
constexpr LinkCase linkCases[] = {
    {"https", web, u"https://bank.example:443/login", "https://bank.example:443/login"},
    {"http_with_query", web, u"http://bank.example:80/p?otp=123456&sn=AB12",
     "http://bank.example:80/p?otp=123456&sn=AB12"},
    {"blank_in_filled_value", web, u"https://bank.example:443/p?d=a b",
     "https://bank.example:443/p?d=a%20b"},
    {"control_character_encoded", web, u"https://bank.example:443/a\nb",
     "https://bank.example:443/a%0Ab"},
    {"upper_case_scheme", web, u"HTTP://bank.example:80/", "http://bank.example:80/"},
    {"upper_case_secure_scheme", web, u"HTTPS://bank.example:443/x", "https://bank.example:443/x"},
    {"mixed_case_scheme", web, u"Https://bank.example:443/", "https://bank.example:443/"},
    {"blank_in_host", web, u"https://bank example:443/", nullptr},
    {"empty", web, u"", nullptr},
    {"only_blanks", web, u"   ", nullptr},
    {"file", web, u"file:///etc/passwd", nullptr},
    {"javascript", web, u"javascript:alert(1)", nullptr},
    {"ftp", web, u"ftp://files.example:21/a", nullptr},
    {"http_without_host", web, u"http://:80/path", nullptr},
    {"telephone_as_web_address", web, u"+41441234567", nullptr},
    {"tel_as_web_address", web, u"tel:+41441234567", nullptr},
    {"relative_path", web, u"../images/x.png", nullptr},
    {"telephone", phone, u"+41 (0)44-123.45.67", "tel:+41%20(0)44-123.45.67"},
    {"service_code", phone, u"*100#", "tel:*100%23"},
    {"pause_letter", phone, u"0800 123 456 p 99", "tel:0800%20123%20456%20p%2099"},
    {"pauses_and_extension", phone, u"+41443334455,,12#", "tel:+41443334455%2C%2C12%23"},
    {"vanity_number", phone, u"1-800-FLOWERS", "tel:1-800-FLOWERS"},
    {"already_a_tel_address", phone, u"tel:+41441234567", "tel:+41441234567"},
    {"tel_in_capitals", phone, u"TEL:+41441234567", "tel:+41441234567"},
    {"tel_parameter", phone, u"tel:+41441234567;ext=12", "tel:+41441234567%3Bext%3D12"},
    {"plus_inside_number", phone, u"041+123", "tel:041+123"},
    {"shell_characters_are_only_text", phone, u"123;rm -rf ~", "tel:123%3Brm%20-rf%20~"},
    {"quote_and_percent", phone, u"12\"34%", "tel:12%2234%25"},
    {"non_latin_letters", phone, u"0800 \u00C9T\u00C9", "tel:0800%20%C3%89T%C3%89"},
    {"number_without_digit", phone, u"+()-", nullptr},
    {"letters_only", phone, u"KARVO", nullptr},
    {"empty_number", phone, u"", nullptr},
    {"tel_without_number", phone, u"tel:", nullptr},
};

class LinkFilterTest : public testing::TestWithParam<LinkCase> {};

// A row passes through the opener, which must have noted the request before the outcome is looked
// at. For "*100#" the expected URL is "tel:*100%23": left bare, the # would start a URL fragment
// and be lost from the number.
TEST_P(LinkFilterTest, OpensWebAddressesAndEveryTelephoneNumber) {
    const LinkCase& c = GetParam();
    const LinkAddress address{c.kind, QString::fromUtf16(c.address)};
    RecordingLinkOpener opener;
    const LinkResult result = opener.openLink(address);

    // The request is recorded for refused links too, so these two checks stand before the branch.
    // They stop the test on failure because the later checks would say little about a wrong
    // request.
    ASSERT_EQ(opener.requested, QStringList{address.text});
    ASSERT_EQ(opener.requestedLinks, QList<LinkAddress>{address});
    if (c.opensAs == nullptr) {
        EXPECT_EQ(result, LinkResult::Refused);
        EXPECT_TRUE(opener.opened.isEmpty());
        // The filter function itself must give no URL, which shows that the refusal comes from the
        // address and not from the opener.
        EXPECT_FALSE(openableLink(address).has_value());
        return;
    }
    EXPECT_EQ(result, LinkResult::Opened);
    // Must hold before front() is called, since front() on an empty list is undefined.
    ASSERT_EQ(opener.opened.size(), 1);
    // Compares the encoded form, because the default string form of a QUrl may show some escapes
    // decoded and would hide an encoding mistake.
    EXPECT_EQ(opener.opened.front().toString(QUrl::FullyEncoded).toStdString(), c.opensAs);
}

INSTANTIATE_TEST_SUITE_P(Addresses, LinkFilterTest, testing::ValuesIn(linkCases),
                         [](const testing::TestParamInfo<LinkCase>& param) {
                             return std::string(param.param.name);
                         });

// Percent encoding must be lossless: "+41443334455,,12#" travels as "%2C%2C12%23" at its end, and
// decoding the path has to give back the commas and the # in place.
TEST(TelephoneLinkTest, TheDiallerReadsTheNumberAsWritten) {
    for (const QString& number :
         {QStringLiteral("+41 44 123 45 67"), QStringLiteral("+41443334455,,12#"),
          QStringLiteral("0800 123 456 p 99")}) {
        const auto url = openableLink({LinkKind::Telephone, number});
        // Stops here without a URL, as the lines below dereference the optional; the number is
        // printed because the loop shares one test name.
        ASSERT_TRUE(url.has_value()) << number.toStdString();
        EXPECT_EQ(url->scheme(), QStringLiteral("tel"));
        EXPECT_EQ(url->path(QUrl::FullyDecoded), number);
    }
}

TEST(LinkOpenerTest, AURLWithoutAHandlerIsReported) {
    RecordingLinkOpener opener;
    // Both accepted kinds must now report NoHandler and leave nothing in the opened list.
    opener.handlerAvailable = false;
    EXPECT_EQ(opener.openLink({LinkKind::Web, QStringLiteral("https://bank.example:443/")}),
              LinkResult::NoHandler);
    EXPECT_EQ(opener.openLink({LinkKind::Telephone, QStringLiteral("0800 1")}),
              LinkResult::NoHandler);
    // A refused scheme stays Refused even without a handler, so the filter's verdict takes
    // precedence over the missing handler.
    EXPECT_EQ(opener.openLink({LinkKind::Web, QStringLiteral("file:///x")}), LinkResult::Refused);
    EXPECT_TRUE(opener.opened.isEmpty());
}

} // namespace
} // namespace velotrix
