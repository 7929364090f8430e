#include "platform/LinkOpener.h"

#include <gtest/gtest.h>

namespace velotrix {
namespace {

struct LinkCase {
    const char* name;
    const char16_t* address;
    const char* opensAs; // fully encoded URL, or nullptr when refused
};

// The address texts come from the customization (toAddress) with values filled in.
constexpr LinkCase linkCases[] = {
    {"https", u"https://bank.example:443/login", "https://bank.example:443/login"},
    {"http_with_query", u"http://bank.example:80/p?otp=123456&sn=AB12",
     "http://bank.example:80/p?otp=123456&sn=AB12"},
    {"blank_in_filled_value", u"https://bank.example:443/p?d=a b",
     "https://bank.example:443/p?d=a%20b"},
    {"control_character_encoded", u"https://bank.example:443/a\nb",
     "https://bank.example:443/a%0Ab"},
    {"blank_in_host", u"https://bank example:443/", nullptr},
    {"telephone", u"+41 (0)44-123.45.67", "tel:+41%20(0)44-123.45.67"},
    {"telephone_service_code", u"*100#", "tel:*100%23"},
    {"empty", u"", nullptr},
    {"only_blanks", u"   ", nullptr},
    {"file", u"file:///etc/passwd", nullptr},
    {"javascript", u"javascript:alert(1)", nullptr},
    {"ftp", u"ftp://files.example:21/a", nullptr},
    {"tel_typed_by_provider", u"tel:+41441234567", nullptr},
    {"upper_case_scheme", u"HTTP://bank.example:80/", nullptr},
    {"mixed_case_scheme", u"Https://bank.example:443/", nullptr},
    {"http_without_host", u"http://:80/path", nullptr},
    {"plus_inside_number", u"041+123", nullptr},
    {"number_and_letters", u"0800-BANK", nullptr},
    {"number_with_command", u"123;rm -rf ~", nullptr},
    {"separators_without_digit", u"+()-", nullptr},
    {"relative_path", u"../images/x.png", nullptr},
};

class LinkFilterTest : public testing::TestWithParam<LinkCase> {};

TEST_P(LinkFilterTest, OpensOnlyWebAddressesAndTelephoneNumbers) {
    const LinkCase& c = GetParam();
    RecordingLinkOpener opener;
    const bool handedOver = opener.openLink(QString::fromUtf16(c.address));

    ASSERT_EQ(opener.requested, QStringList{QString::fromUtf16(c.address)});
    if (c.opensAs == nullptr) {
        EXPECT_FALSE(handedOver);
        EXPECT_TRUE(opener.opened.isEmpty());
        EXPECT_FALSE(openableLink(QString::fromUtf16(c.address)).has_value());
        return;
    }
    EXPECT_TRUE(handedOver);
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(opener.opened.front().toString(QUrl::FullyEncoded).toStdString(), c.opensAs);
}

INSTANTIATE_TEST_SUITE_P(Addresses, LinkFilterTest, testing::ValuesIn(linkCases),
                         [](const testing::TestParamInfo<LinkCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(TelephoneLinkTest, NumberIsHandedOverUnchanged) {
    const auto url = openableLink(QStringLiteral("+41 44 123 45 67"));
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->scheme(), QStringLiteral("tel"));
    EXPECT_EQ(url->path(QUrl::FullyDecoded), QStringLiteral("+41 44 123 45 67"));
}

} // namespace
} // namespace velotrix
