// The real clipboard on an X server (run under xvfb-run), read and written by another X client,
// xclip, the way a user's other programs and clipboard managers see it.
#include "platform/SystemClipboard.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <gtest/gtest.h>
#include <memory>

namespace velotrix {
namespace {

using namespace std::chrono_literals;

// Our own process answers xclip's requests from its event loop, so it must keep running
// events while xclip works.
void runEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < limit.count())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void runEventsFor(std::chrono::milliseconds duration) {
    runEventsUntil([] { return false; }, duration);
}

struct XclipOutput {
    bool ok = false; // false when nobody offers the target
    QByteArray data;
};

XclipOutput readClipboard(const QString& target) {
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                          QStringLiteral("-o"), QStringLiteral("-t"), target});
    runEventsUntil([&] { return xclip.state() == QProcess::NotRunning; }, 10s);
    if (xclip.state() != QProcess::NotRunning) {
        xclip.kill();
        xclip.waitForFinished();
        ADD_FAILURE() << "xclip did not finish";
        return {};
    }
    return {xclip.exitStatus() == QProcess::NormalExit && xclip.exitCode() == 0,
            xclip.readAllStandardOutput()};
}

// Another program that copies text and owns the clipboard until the process is killed.
std::unique_ptr<QProcess> copyElsewhere(const QByteArray& text) {
    auto xclip = std::make_unique<QProcess>();
    xclip->start(QStringLiteral("xclip"), {QStringLiteral("-quiet"), QStringLiteral("-selection"),
                                           QStringLiteral("clipboard"), QStringLiteral("-i")});
    xclip->write(text);
    xclip->closeWriteChannel();
    // Owned once xclip reads it back to us.
    runEventsUntil([&] { return readClipboard(QStringLiteral("UTF8_STRING")).data == text; }, 10s);
    return xclip;
}

void stop(QProcess& process) {
    process.kill();
    process.waitForFinished();
}

constexpr std::chrono::milliseconds lifetime = 1500ms;

TEST(SystemClipboardOnX11, OthersSeeTheCodeMarkedSecretUntilItsLifetimeEnds) {
    SystemClipboard clipboard(lifetime);
    clipboard.copyCode(QStringLiteral("12345678"));

    const XclipOutput text = readClipboard(QStringLiteral("UTF8_STRING"));
    EXPECT_TRUE(text.ok);
    EXPECT_EQ(text.data, QByteArray("12345678"));
    EXPECT_TRUE(readClipboard(QStringLiteral("TARGETS")).data.contains(secretHintFormat));
    const XclipOutput hint = readClipboard(QString::fromLatin1(secretHintFormat));
    EXPECT_EQ(hint.data, QByteArray(secretHintValue));

    runEventsFor(lifetime + 1s);
    EXPECT_FALSE(readClipboard(QStringLiteral("UTF8_STRING")).ok);
}

TEST(SystemClipboardOnX11, TextCopiedLaterIsLeftAloneByTheLifetimeAndTheEnd) {
    std::unique_ptr<QProcess> other;
    {
        SystemClipboard clipboard(lifetime);
        clipboard.copyCode(QStringLiteral("12345678"));
        other = copyElsewhere("the user's text");
        runEventsFor(lifetime + 500ms);
        EXPECT_EQ(readClipboard(QStringLiteral("UTF8_STRING")).data, QByteArray("the user's text"));
    }
    EXPECT_EQ(readClipboard(QStringLiteral("UTF8_STRING")).data, QByteArray("the user's text"));
    stop(*other);
}

TEST(SystemClipboardOnX11, TheCodeGoesWhenTheApplicationEnds) {
    {
        SystemClipboard clipboard; // the real lifetime, far longer than this test
        clipboard.copyCode(QStringLiteral("87654321"));
        EXPECT_EQ(readClipboard(QStringLiteral("UTF8_STRING")).data, QByteArray("87654321"));
    }
    EXPECT_FALSE(readClipboard(QStringLiteral("UTF8_STRING")).ok);
}

} // namespace
} // namespace velotrix

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
