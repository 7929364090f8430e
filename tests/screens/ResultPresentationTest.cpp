/*
 * Checks what happens to a generated code: it goes to the clipboard, may be shown in a message,
 * and may be filled into a web or phone address that is opened. The mode and the token's option
 * bits choose between showing only, opening at once, and opening after the user confirms. Most
 * tests replace the message screen with a function that returns a fixed end code, and use a
 * recording clipboard and opener. The last test runs the same presentation over the real screen,
 * with a driver reading the rows and pressing the key.
 */
#include "screens/ResultPresentation.h"

#include "ScreenDriver.h"
#include "custom/CustomizationDocument.h"
#include "platform/Clipboard.h"
#include "platform/LinkOpener.h"
#include "screens/ResultView.h"
#include "store/TokenSettings.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace velotrix {
namespace {

constexpr uint8_t goesOnline = OptionGoesOnline;
// Both bits are needed for the confirmation path: the second one puts the message before the page
// is opened.
constexpr uint8_t showFirst = OptionGoesOnline | OptionCodeBeforeOnline;

// Runs the presentation with a scripted message screen that answers every message with
// answer and records what it was asked to show.
class ResultPresentationTest : public testing::Test {
protected:
    // The two pages have different placeholders and paths, so opening the wrong one shows up in
    // the address. Their port is 0, which the tests expect to come out as 443 for https.
    ResultPresentationTest() {
        document.eBankingUrl = {QStringLiteral("https"),
                                QStringLiteral("bank.example"),
                                0,
                                QStringLiteral("/b?otp=%_otp_%"),
                                {}};
        document.eSignatureUrl = {QStringLiteral("https"),
                                  QStringLiteral("bank.example"),
                                  0,
                                  QStringLiteral("/s?sg=%_sg_%"),
                                  {}};
        result.code = QStringLiteral("12345678");
    }

    // May be called several times in one test. The message, clipboard and opener records then grow
    // with each call, so a test that counts them must clear them or allow for earlier calls, while
    // notOpened holds only the outcome of the last call.
    void present(ResultMode mode, uint8_t options, int answer) {
        token.options = options;
        notOpened = presentResult(mode, result, token, document, clipboard, opener,
                                  [&](const ResultMessage& message) {
                                      shown.push_back(message);
                                      return answer;
                                  });
    }

    CustomizationDocument document;
    // The options given here are a placeholder, since present() sets them before each run.
    ResultTokenValues token{0, QStringLiteral("KVX1234567"), QString()};
    ResultCode result;
    RecordingClipboard clipboard;
    RecordingLinkOpener opener;
    std::vector<ResultMessage> shown;
    // Empty when no page was left unopened; otherwise the address the opener could not open.
    std::optional<LinkAddress> notOpened;
};

TEST_F(ResultPresentationTest, OfflineShowsTheCodeWithDoneAndOpensNothing) {
    result.hostCode = QStringLiteral("4711");
    // The offline bit wins over the online bit here. The scripted answer is next, the one that
    // would open a page after a confirmation, so an empty opener proves that the answer has no
    // such effect offline.
    present(ResultMode::Otp, OptionGoesOnline | OptionPlainItemOffline, endcode::next);

    EXPECT_EQ(clipboard.placed, QList<QByteArray>{QByteArray("12345678")});
    ASSERT_EQ(shown.size(), 1u);
    const ResultMessage expected{TextKey::EnterParametersViewTextTitleOTP,
                                 ImageKey::VelotrixViewImageOTP,
                                 LabelKey::ResultViewLabelResultInfoOTP,
                                 QStringLiteral("12345678"),
                                 std::nullopt,
                                 LabelKey::ResultViewLabelResultInfoOTPRHC,
                                 QStringLiteral("4711"),
                                 SoftKeySet::Done,
                                 true};
    EXPECT_EQ(shown.front(), expected);
    EXPECT_TRUE(opener.requested.isEmpty());
}

TEST_F(ResultPresentationTest, OnlineAtOnceShowsNothingAndOpensTheFilledPage) {
    // E-banking goes online even with no option bits set. The scripted answer is back, but no
    // message is shown to receive it, so it cannot hold the page back.
    present(ResultMode::EBanking, 0, endcode::back);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(clipboard.placed.size(), 1);
    EXPECT_EQ(opener.requested,
              QStringList{QStringLiteral("https://bank.example:443/b?otp=12345678")});
    EXPECT_EQ(opener.opened.size(), 1);
    EXPECT_FALSE(notOpened.has_value());
}

TEST_F(ResultPresentationTest, ConfirmationOpensOnlyOnNext) {
    struct Answer {
        int endCode;
        bool opens;
    };
    // End code 5 stands for an answer that is neither next nor back: anything but next must leave
    // the page closed.
    for (const Answer answer :
         {Answer{endcode::next, true}, Answer{endcode::back, false}, Answer{5, false}}) {
        SCOPED_TRACE(answer.endCode);
        // Without clearing, the second round would find two messages, and the request made by the
        // first round would still be counted.
        shown.clear();
        opener.requested.clear();
        present(ResultMode::Signature, showFirst, answer.endCode);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown.front().softKeys, SoftKeySet::BackNext);
        // A plain signature that goes online takes the labels of the electronic signature but
        // keeps its own title.
        EXPECT_EQ(shown.front().codeLabel, LabelKey::ResultViewLabelResultInfoESignature);
        EXPECT_EQ(shown.front().bottomText, TextKey::ResultViewTextOnlineESignature);
        EXPECT_EQ(shown.front().title, TextKey::EnterParametersViewTextTitleSignature);
        EXPECT_FALSE(shown.front().hostCodeLabel.has_value());
        EXPECT_EQ(opener.requested.size(), answer.opens ? 1 : 0);
    }
}

TEST_F(ResultPresentationTest, IncompletePageStillReachesTheOpener) {
    document.eBankingUrl = {};
    present(ResultMode::Otp, goesOnline, endcode::next);
    // The opener's two lists differ here: requested gets an entry even for an empty address, while
    // opened stays empty because nothing could be opened. The list holds one empty string, which
    // is not the same as an empty list.
    EXPECT_EQ(opener.requested, QStringList{QString()});
    EXPECT_TRUE(opener.opened.isEmpty());
    EXPECT_EQ(notOpened, (LinkAddress{LinkKind::Web, QString()}));
}

TEST_F(ResultPresentationTest, APageWithoutAHandlerIsHandedBackAndAPhonePageIsCalled) {
    opener.handlerAvailable = false;
    present(ResultMode::EBanking, 0, endcode::back);
    EXPECT_EQ(notOpened, (LinkAddress{LinkKind::Web,
                                      QStringLiteral("https://bank.example:443/b?otp=12345678")}));

    // The second call must reset notOpened to empty, although the first one left an address in it.
    opener.handlerAvailable = true;
    document.eBankingUrl = {QStringLiteral("phone"), {}, 0, {}, QStringLiteral("0800 %_otp_%")};
    present(ResultMode::EBanking, 0, endcode::back);
    EXPECT_FALSE(notOpened.has_value());
    // One entry after two calls: the attempt without a handler was not recorded as opened.
    ASSERT_EQ(opener.opened.size(), 1);
    // The placeholder is filled first, giving "0800 12345678"; the space then appears as %20 in
    // the fully encoded address.
    EXPECT_EQ(opener.opened.front().toString(QUrl::FullyEncoded),
              QStringLiteral("tel:0800%2012345678"));
}

// One line of the label table: the inputs mode and path, followed by the message parts expected
// for them. Only bottomText is optional, because the offline path has no text there, while the
// host label is expected in every line since the result has a host code.
struct MessageRow {
    ResultMode mode;
    ResultPath path;
    TextKey title;
    ImageKey image;
    LabelKey codeLabel;
    LabelKey hostLabel;
    std::optional<TextKey> bottomText;
    SoftKeySet softKeys;
};

TEST(ResultMessageTest, LabelsOfEachModeAndPath) {
    using L = LabelKey;
    using T = TextKey;
    using I = ImageKey;
    // The path changes the labels but not the title or image. A one-time password that goes
    // online, for example, keeps the OTP title and image while its code label, host label and
    // bottom text are those of e-banking.
    const MessageRow rows[] = {
        {ResultMode::Otp, ResultPath::Offline, T::EnterParametersViewTextTitleOTP,
         I::VelotrixViewImageOTP, L::ResultViewLabelResultInfoOTP,
         L::ResultViewLabelResultInfoOTPRHC, std::nullopt, SoftKeySet::Done},
        {ResultMode::Otp, ResultPath::OnlineAfterConfirm, T::EnterParametersViewTextTitleOTP,
         I::VelotrixViewImageOTP, L::ResultViewLabelResultInfoEBanking,
         L::ResultViewLabelResultInfoEBankingRHC, T::ResultViewTextOnlineEBanking,
         SoftKeySet::BackNext},
        {ResultMode::EBanking, ResultPath::OnlineAfterConfirm,
         T::EnterParametersViewTextTitleEBanking, I::VelotrixViewImageEBanking,
         L::ResultViewLabelResultInfoEBanking, L::ResultViewLabelResultInfoEBankingRHC,
         T::ResultViewTextOnlineEBanking, SoftKeySet::BackNext},
        {ResultMode::Signature, ResultPath::Offline, T::EnterParametersViewTextTitleSignature,
         I::VelotrixViewImageSignature, L::ResultViewLabelResultInfoSignature,
         L::ResultViewLabelResultInfoSignatureRHC, std::nullopt, SoftKeySet::Done},
        {ResultMode::ESignature, ResultPath::OnlineAfterConfirm,
         T::EnterParametersViewTextTitleESignature, I::VelotrixViewImageESignature,
         L::ResultViewLabelResultInfoESignature, L::ResultViewLabelResultInfoESignatureRHC,
         T::ResultViewTextOnlineESignature, SoftKeySet::BackNext},
    };
    ResultCode result;
    // Two different short values, so that a code and host code put in each other's place would
    // fail the comparison.
    result.code = QStringLiteral("C");
    result.hostCode = QStringLiteral("H");
    for (const MessageRow& row : rows) {
        const auto message = resultMessage(row.mode, row.path, result);
        ASSERT_TRUE(message.has_value());
        const ResultMessage expected{row.title,           row.image,      row.codeLabel,
                                     QStringLiteral("C"), row.bottomText, row.hostLabel,
                                     QStringLiteral("H"), row.softKeys,   true};
        EXPECT_EQ(*message, expected);
    }
    // Opening at once has no message to show, so the result is an empty optional rather than a
    // blank message.
    EXPECT_FALSE(resultMessage(ResultMode::EBanking, ResultPath::OnlineAtOnce, result));
}

} // namespace
} // namespace velotrix

namespace velotrix {
namespace {

// The presentation over the real message screen: what the user sees and what reaches the
// clipboard and the browser.
TEST(ResultPresentationOnScreenTest, OnlineConfirmationShowsTheCodeAndNextOpensThePage) {
    QTemporaryDir dir;
    CustomizationDocument document;
    document.eBankingUrl = {QStringLiteral("https"),
                            QStringLiteral("bank.example"),
                            0,
                            QStringLiteral("/b?otp=%_otp_%&sn=%_serialNumber_%"),
                            {}};
    // The styles and the environment below refer to the document's own catalogue, so the document
    // must be declared first and outlive them.
    StyleCache styles(document.catalog);
    const ScreenEnvironment env{document.catalog, styles, AppDirectory(dir.path()), {240, 320}};
    RecordingClipboard clipboard;
    RecordingLinkOpener opener;
    ResultCode result;
    result.code = QStringLiteral("87654321");
    result.hostCode = QStringLiteral("0042");
    const ResultTokenValues token{OptionGoesOnline | OptionCodeBeforeOnline,
                                  QStringLiteral("KVX1234567"), QString()};

    test::ScreenDriver driver;
    QStringList rows;
    // The step has to be queued before presentResult, which does not return until the message
    // screen has ended. The rows are copied inside the step because the controls are there to read
    // only while the screen is open.
    driver.expect(ScreenId::ResultView, [&](ScreenBase& screen) {
        for (const int id :
             {resultcontrol::label, resultcontrol::value, resultcontrol::hostCodeLabel,
              resultcontrol::hostCodeValue, resultcontrol::bottom}) {
            rows.append(test::ScreenDriver::textOf(screen, id));
        }
        // Key 1 is the right one, which means next in the back and next pair.
        test::ScreenDriver::pressSoftKey(screen, 1);
    });
    presentResult(ResultMode::Otp, result, token, document, clipboard, opener,
                  resultMessageOn(env, 30000, nullptr));

    const CustomCatalog& catalogue = document.catalog;
    EXPECT_EQ(rows,
              (QStringList{catalogue.label(LabelKey::ResultViewLabelResultInfoEBanking).text,
                           QStringLiteral("87654321"),
                           catalogue.label(LabelKey::ResultViewLabelResultInfoEBankingRHC).text,
                           QStringLiteral("0042"),
                           catalogue.text(TextKey::ResultViewTextOnlineEBanking)}));
    EXPECT_EQ(clipboard.placed, QList<QByteArray>{QByteArray("87654321")});
    // The serial number comes from the token values and the code from the result. The host code is
    // shown on screen but goes neither into the address nor to the clipboard.
    EXPECT_EQ(opener.requested,
              QStringList{QStringLiteral("https://bank.example:443/b?otp=87654321&sn=KVX1234567")});
    // A step that never ran is reported by the driver as a failure, so this also catches a
    // presentation that showed no screen.
    EXPECT_TRUE(driver.failures().isEmpty()) << driver.failures().join(u'\n').toStdString();
}

} // namespace
} // namespace velotrix
