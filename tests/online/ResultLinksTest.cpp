/*
 * Checks the address a result page links to, built from the customization document, the token and
 * the result. Each test fills the fixture's document, token and result, then calls address(),
 * which reads them as they are at that moment. The mode selects the page, and placeholders in it
 * are replaced by values that apply to that mode; the others stay in the text.
 */
#include "online/ResultLinks.h"

#include "custom/CustomizationDocument.h"

#include <gtest/gtest.h>

namespace velotrix {
namespace {

// Port 0 appears as 443 in the expected addresses, the default for https.
UrlSpec httpsPage(const QString& path) {
    return {QStringLiteral("https"), QStringLiteral("bank.example"), 0, path, QString()};
}

class ResultLinksTest : public testing::Test {
protected:
    CustomizationDocument document;
    ResultTokenValues token{0x01, QStringLiteral("KVX1234567"), QStringLiteral("alice")};
    ResultCode result;

    QString address(ResultMode mode) const {
        return resultLinkAddress(mode, document, token, result).text;
    }
};

// The signature page is set to a wrong path to show that neither mode uses it. A one-time password
// does not fill %_sg_%, which stays visible.
TEST_F(ResultLinksTest, OneTimePasswordPageGetsSerialAndCodeEverywhere) {
    document.eBankingUrl =
        httpsPage(QStringLiteral("/l?sn=%_serialNumber_%&otp=%_otp_%&again=%_otp_%&sg=%_sg_%"));
    document.eSignatureUrl = httpsPage(QStringLiteral("/wrong"));
    result.code = QStringLiteral("123456");
    const QString expected = QStringLiteral(
        "https://bank.example:443/l?sn=KVX1234567&otp=123456&again=123456&sg=%_sg_%");
    EXPECT_EQ(address(ResultMode::Otp), expected);
    EXPECT_EQ(address(ResultMode::EBanking), expected);
}

TEST_F(ResultLinksTest, SignaturePageFillsOnlyTheApplicationsDataFields) {
    document.eSignatureUrl = httpsPage(
        QStringLiteral("/s?sg=%_sg_%&otp=%_otp_%&a=%_dtf1_%&b=%_dtf2_%&c=%_dtf3_%&h=%_dtf8_%"));
    result.code = QStringLiteral("98765432");
    // Field 8 has a value although the count is 2, so the first address shows that the count
    // decides and not the content.
    result.dataFields = {
        QStringLiteral("100"), QStringLiteral("CH93"), QStringLiteral("x"), {}, {}, {}, {},
        QStringLiteral("z")};
    result.dataFieldCount = 2;
    const QString twoFields = QStringLiteral(
        "https://bank.example:443/s?sg=98765432&otp=%_otp_%&a=100&b=CH93&c=%_dtf3_%&h=%_dtf8_%");
    EXPECT_EQ(address(ResultMode::Signature), twoFields);
    EXPECT_EQ(address(ResultMode::ESignature), twoFields);

    // Data field 1 is filled even when the application counts no data field.
    result.dataFieldCount = 0;
    EXPECT_EQ(address(ResultMode::ESignature),
              QStringLiteral("https://bank.example:443/s?sg=98765432&otp=%_otp_%&a=100&b=%_dtf2_%"
                             "&c=%_dtf3_%&h=%_dtf8_%"));

    result.dataFieldCount = 8;
    EXPECT_EQ(address(ResultMode::ESignature),
              QStringLiteral("https://bank.example:443/s?sg=98765432&otp=%_otp_%&a=100&b=CH93&c=x"
                             "&h=z"));
}

TEST_F(ResultLinksTest, UserIdOnlyWithItsOptionBit) {
    document.eBankingUrl = httpsPage(QStringLiteral("/u?user=%_userId_%&otp=%_otp_%"));
    result.code = QStringLiteral("1");
    // Together these bits make 0x21, which lacks the 0x02 that releases the user ID.
    token.options = 0x01 | 0x20;
    EXPECT_EQ(address(ResultMode::EBanking),
              QStringLiteral("https://bank.example:443/u?user=%_userId_%&otp=1"));
    token.options = 0x02;
    EXPECT_EQ(address(ResultMode::EBanking),
              QStringLiteral("https://bank.example:443/u?user=alice&otp=1"));
}

// Each placeholder is replaced over the whole text in turn: a value that contains a later
// placeholder is filled again by it; one that contains an earlier placeholder is not.
TEST_F(ResultLinksTest, PlaceholdersAreReplacedInTheirOrder) {
    // The order is serial number, data field 1, data field 2, user ID. So sn becomes %_dtf2_% and
    // then two, while a becomes %_userId_% and then the user ID. The placeholders inside the user
    // ID stay, because their turns are already over.
    document.eSignatureUrl =
        httpsPage(QStringLiteral("/o?sn=%_serialNumber_%&a=%_dtf1_%&b=%_dtf2_%&u=%_userId_%"));
    token.options = 0x02;
    token.serialNumber = QStringLiteral("%_dtf2_%");
    token.userId = QStringLiteral("%_dtf1_%%_serialNumber_%");
    result.dataFields[0] = QStringLiteral("%_userId_%");
    result.dataFields[1] = QStringLiteral("two");
    result.dataFieldCount = 2;
    EXPECT_EQ(address(ResultMode::ESignature),
              QStringLiteral("https://bank.example:443/o?sn=two&a=%_dtf1_%%_serialNumber_%&b=two"
                             "&u=%_dtf1_%%_serialNumber_%"));
}

// One pass replaces each occurrence and does not scan the inserted text again, so such a value
// cannot cause an endless loop.
TEST_F(ResultLinksTest, ValueContainingItsOwnPlaceholderIsNotReplacedAgain) {
    document.eBankingUrl = httpsPage(QStringLiteral("/r?otp=%_otp_%"));
    result.code = QStringLiteral("%_otp_%");
    EXPECT_EQ(address(ResultMode::Otp), QStringLiteral("https://bank.example:443/r?otp=%_otp_%"));
}

TEST_F(ResultLinksTest, PhonePageAndIncompletePage) {
    // For the scheme phone the last member is the whole address: its placeholder is filled, and
    // its spaces are not encoded.
    document.eBankingUrl = {QStringLiteral("phone"), {}, 0, {}, QStringLiteral("+41 44 %_otp_%")};
    result.code = QStringLiteral("55");
    EXPECT_EQ(address(ResultMode::EBanking), QStringLiteral("+41 44 55"));

    // An https page without a host gives an empty address instead of a broken link.
    document.eBankingUrl = {QStringLiteral("https"), {}, 0, QStringLiteral("/%_otp_%"), {}};
    EXPECT_EQ(address(ResultMode::EBanking), QString());
}

} // namespace
} // namespace velotrix
