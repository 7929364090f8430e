/*
 * Checks when a copied code leaves the clipboard: after its lifetime, on withdrawal, or not at all
 * once other text has taken its place. The tests copy through a RecordingClipboard, run an event
 * loop for real time, then compare the content it holds and the number of times it was cleared.
 */
#include "platform/Clipboard.h"

#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

namespace velotrix {
namespace {

using namespace std::chrono_literals;

// Runs the event loop, so that the clipboard's timer can fire, for a while.
void runEventsFor(std::chrono::milliseconds duration) {
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

constexpr std::chrono::milliseconds shortLifetime = 100ms;
// Leaves 300 ms beyond the lifetime, so that a timer firing late on a busy machine does not fail
// the tests.
constexpr std::chrono::milliseconds pastLifetime = 400ms;

TEST(ClipboardLifetime, CodeIsTheOnlyContentAndMarkedSecret) {
    RecordingClipboard clipboard(shortLifetime);
    clipboard.copiedElsewhere("former");
    clipboard.copyCode(QStringLiteral("12345678"));
    EXPECT_EQ(clipboard.content, QByteArray("12345678"));
    EXPECT_TRUE(clipboard.contentSecret);
}

struct LifetimeCase {
    const char* name;
    const char* copiedElsewhereMeanwhile; // nullptr: nothing
    // std::nullopt stands for a cleared clipboard, which differs from one holding an empty text.
    std::optional<QByteArray> contentAfter;
    int clears;
};

const LifetimeCase lifetimeCases[] = {
    {"untouched_code_is_taken_off", nullptr, std::nullopt, 1},
    {"text_copied_later_stays", "the user's text", QByteArray("the user's text"), 0},
    // The same text copied by someone else cannot be told apart: it goes too.
    {"same_text_copied_again_goes", "12345678", std::nullopt, 1},
};

class ClipboardLifetimeCases : public testing::TestWithParam<LifetimeCase> {};

TEST_P(ClipboardLifetimeCases, AfterTheLifetime) {
    const LifetimeCase& c = GetParam();
    RecordingClipboard clipboard(shortLifetime);
    clipboard.copyCode(QStringLiteral("12345678"));
    // The other copy has to fall between copyCode() and the wait, while the code's timer is still
    // pending.
    if (c.copiedElsewhereMeanwhile != nullptr)
        clipboard.copiedElsewhere(c.copiedElsewhereMeanwhile);

    runEventsFor(pastLifetime);

    EXPECT_EQ(clipboard.content, c.contentAfter);
    EXPECT_EQ(clipboard.clears, c.clears);
}

INSTANTIATE_TEST_SUITE_P(Clipboard, ClipboardLifetimeCases, testing::ValuesIn(lifetimeCases),
                         [](const testing::TestParamInfo<LifetimeCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(ClipboardLifetime, ANewCodeStartsItsOwnLifetime) {
    // Timeline: the first code would go at 600 ms. The second is copied at 300 ms and so goes at
    // 900 ms. The check at about 650 ms lies between the two, and the last wait ends at about 1250
    // ms. A timer left running from the first code would show up as a clear at the first check.
    const std::chrono::milliseconds lifetime = 600ms;
    RecordingClipboard clipboard(lifetime);
    clipboard.copyCode(QStringLiteral("11111111"));
    runEventsFor(300ms);
    clipboard.copyCode(QStringLiteral("22222222"));
    runEventsFor(350ms); // past the first code's lifetime, within the second's

    EXPECT_EQ(clipboard.content, QByteArray("22222222"));
    EXPECT_EQ(clipboard.clears, 0);

    runEventsFor(600ms);
    EXPECT_EQ(clipboard.content, std::nullopt);
    EXPECT_EQ(clipboard.clears, 1);
}

TEST(ClipboardLifetime, WithdrawnAtTheEndAndThenNeverTouchedAgain) {
    RecordingClipboard clipboard(shortLifetime);
    clipboard.copyCode(QStringLiteral("12345678"));
    clipboard.withdrawCode();
    EXPECT_EQ(clipboard.content, std::nullopt);

    // Copied afterwards, and then the first code's lifetime passes: it stays.
    clipboard.copiedElsewhere("later");
    runEventsFor(pastLifetime);
    EXPECT_EQ(clipboard.content, QByteArray("later"));
    // The one clear is the withdrawal's; the timer of the withdrawn code must not add a second.
    EXPECT_EQ(clipboard.clears, 1);
}

TEST(ClipboardLifetime, WithdrawingWithoutACodeLeavesTheClipboardAlone) {
    RecordingClipboard clipboard(shortLifetime);
    // An empty text is content too, so the check below expects QByteArray("") and not
    // std::nullopt.
    clipboard.copiedElsewhere("");
    clipboard.withdrawCode();
    EXPECT_EQ(clipboard.content, QByteArray(""));
    EXPECT_EQ(clipboard.clears, 0);
}

} // namespace
} // namespace velotrix
