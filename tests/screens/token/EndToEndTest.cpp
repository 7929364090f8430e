// The code a user reads on the message screen after the token was minted and activated is the
// one the provider's verifier accepts.
#include "TokenScreenSupport.h"
#include "provider/ResponseVerifier.h"
#include "screens/ResultView.h"
#include "screens/token/EnterParametersView.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace velotrix {
namespace {

using test::ScreenDriver;
namespace id = enterparameterscontrol;

// Each test queues its screen handlers on driver before exec(), because exec() returns only once
// the screen has ended. The result handler copies the code into a local, and the provider check
// runs on that copy afterwards.
class EndToEndTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fixture.ready()) << fixture.problem().toStdString(); }

    // sv and the secret come from the same fixture token the screen uses. The clock is read at the
    // call, so build the request after the code was shown. Application 1 goes with the one-time
    // password, application 2 with the signature.
    provider::VerifyRequest request(int application, const QString& response) const {
        provider::VerifyRequest check;
        check.sv = fixture.token().sv;
        check.tokenSecret = fixture.token().secret;
        check.application = application;
        check.response = response.toStdString();
        check.now = static_cast<int32_t>(QDateTime::currentSecsSinceEpoch());
        check.timeWindow = 2;
        check.counterWindow = 3;
        return check;
    }

    test::AppFixture fixture{{.activatedToken = true}};
    ScreenDriver driver;
};

TEST_F(EndToEndTest, TheShownOneTimePasswordIsAcceptedByTheProvider) {
    QString shown;
    driver
        .expect(ScreenId::EnterParametersView,
                [&](ScreenBase& screen) {
                    test::typeAndNext(screen, id::passwordField, fixture.token().password);
                })
        .expect(ScreenId::ResultView, [&](ScreenBase& screen) {
            shown = ScreenDriver::textOf(screen, resultcontrol::value);
            ScreenDriver::pressSoftKey(screen, 0);
        });
    EnterParametersView view(fixture.app(), EnterMode::Otp);
    view.exec();
    // Stops the test if a scripted step failed, so that other[0] below is not reached with a code
    // that was never read.
    ASSERT_TRUE(driver.failures().isEmpty()) << driver.failures().join(u'\n').toStdString();

    const provider::VerifyResult accepted = provider::verifyResponse(request(1, shown));
    EXPECT_EQ(accepted.code, 0) << shown.toStdString();
    // A code the token did not show is refused by the same check.
    QString other = shown;
    // Changes only the first digit and guarantees a difference: 482913 becomes 082913, and 012345
    // becomes 112345.
    other[0] = other[0] == u'0' ? u'1' : u'0';
    EXPECT_NE(provider::verifyResponse(request(1, other)).code, 0);
}

TEST_F(EndToEndTest, TheShownSignatureIsAcceptedByTheProvider) {
    QString shown;
    driver
        .expect(ScreenId::EnterParametersView,
                [&](ScreenBase& screen) {
                    test::typeAndNext(screen, id::passwordField, fixture.token().password);
                    ScreenDriver::typeInto(screen, id::dataField(0), QStringLiteral("55501234"));
                    ScreenDriver::typeInto(screen, id::dataField(1), QStringLiteral("250"));
                    ScreenDriver::pressKey(screen, Qt::Key_F5);
                })
        .expect(ScreenId::ResultView, [&](ScreenBase& screen) {
            shown = ScreenDriver::textOf(screen, resultcontrol::value);
            ScreenDriver::pressSoftKey(screen, 0);
        });
    EnterParametersView view(fixture.app(), EnterMode::Signature);
    view.exec();
    ASSERT_TRUE(driver.failures().isEmpty()) << driver.failures().join(u'\n').toStdString();

    provider::VerifyRequest check = request(2, shown);
    // The values must equal what was typed, in field order. The third field was left blank on the
    // screen and is passed as an empty string.
    check.fields = {"55501234", "250", ""};
    EXPECT_EQ(provider::verifyResponse(check).code, 0) << shown.toStdString();
    // Only the second value differs, 251 instead of 250, so a refusal here shows that the
    // signature covers the data.
    check.fields = {"55501234", "251", ""};
    EXPECT_NE(provider::verifyResponse(check).code, 0);
}

} // namespace
} // namespace velotrix
