/*
 * Runs two token screens in a small client area and checks how far they scroll and which code they
 * end with. A test first registers with the driver what to do on a screen, then calls exec, which
 * returns once that step has pressed a closing key. Positions are read inside the step, while the
 * screen is shown, and compared after exec has returned.
 */
#include "screens/token/VelotrixInfoView.h"

#include "TokenScreenSupport.h"
#include "screens/token/EnterParametersView.h"
#include "ui/StaticText.h"

#include <gtest/gtest.h>

namespace velotrix {
namespace {

using test::ScreenDriver;

// A small screen, so that the information is taller than the client area.
class VelotrixInfoViewTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fixture.ready()) << fixture.problem().toStdString(); }

    // Builds a new view for each call, so that a test can open the screen several times.
    int run() {
        VelotrixInfoView view(fixture.app());
        view.setTokenInformation(info);
        return view.exec();
    }

    test::AppFixture fixture{{.activatedToken = true, .clientSize = QSize(240, 90)}};
    ScreenDriver driver;
    TokenInformation info{QStringLiteral("VLX1234567"), QStringLiteral("12"), QString(),
                          QStringLiteral("Mon Dec 21 11:00:00 2026\n")};
};

TEST_F(VelotrixInfoViewTest, ATallTextScrollsWithTheScreenToSixPixelsBelowIt) {
    QString text;
    int textBottom = 0;
    // If the step never runs, the range stays -1 while the expected value is 0 + 6, so the
    // comparison fails instead of passing by accident.
    int range = -1;
    driver.expect(ScreenId::VelotrixInfoView, [&](ScreenBase& screen) {
        auto* area = ScreenDriver::control<StaticText>(screen, velotrixinfocontrol::text);
        text = area->text();
        // QRect::bottom() is the last row inside the rectangle: a text from 0 with height 120
        // gives 119, and adding 1 gives the edge 120.
        textBottom = area->geometry().bottom() + 1;
        range = screen.scrolling().range();
        ScreenDriver::pressSoftKey(screen, 0);
    });
    EXPECT_EQ(run(), endcode::left);
    EXPECT_TRUE(driver.failures().isEmpty()) << driver.failures().join(u'\n').toStdString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Serial Number: VLX1234567\n")));
    // Makes sure the text really is taller than the 90 pixel client area.
    EXPECT_GT(textBottom, 90);
    EXPECT_EQ(range, textBottom + 6);
}

TEST_F(VelotrixInfoViewTest, TheActionKeyAndEnterCloseLikeDone) {
    for (const int actionKey : {Qt::Key_F5, Qt::Key_Return}) {
        driver.expect(ScreenId::VelotrixInfoView, [actionKey](ScreenBase& screen) {
            ScreenDriver::pressKey(screen, actionKey);
        });
        EXPECT_EQ(run(), endcode::left) << actionKey;
    }
    EXPECT_TRUE(driver.failures().isEmpty()) << driver.failures().join(u'\n').toStdString();
}

TEST_F(VelotrixInfoViewTest, TheSignatureDataStageScrollsTo32PixelsBelowItsLastRow) {
    int lastRowBottom = 0;
    int range = -1;
    driver.expect(ScreenId::EnterParametersView, [&](ScreenBase& screen) {
        // The password has to be entered first, because the data fields measured next belong to
        // the following stage.
        test::typeAndNext(screen, enterparameterscontrol::passwordField, fixture.token().password);
        // The demo token has three data fields.
        lastRowBottom = ScreenDriver::control(screen, enterparameterscontrol::dataField(2))
                            ->geometry()
                            .bottom() +
                        1;
        range = screen.scrolling().range();
        ScreenDriver::pressSoftKey(screen, 0);
    });
    EnterParametersView view(fixture.app(), EnterMode::Signature);
    EXPECT_EQ(view.exec(), endcode::left);
    EXPECT_TRUE(driver.failures().isEmpty()) << driver.failures().join(u'\n').toStdString();
    EXPECT_EQ(range, lastRowBottom + 32);
}

} // namespace
} // namespace velotrix
