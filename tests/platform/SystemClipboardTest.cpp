/*
 * Copies codes to the application's clipboard and reads them back through Qt, checking the format,
 * length and character set of what arrives.
 */
#include "platform/SystemClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <gtest/gtest.h>

namespace velotrix {
namespace {

TEST(SystemClipboardTest, CodeReplacesEveryFormerFormat) {
    QClipboard* system = QGuiApplication::clipboard();
    auto* former = new QMimeData;
    former->setHtml(QStringLiteral("<b>old</b>"));
    former->setData(QStringLiteral("application/x-other"), QByteArray("x"));
    // The clipboard takes ownership of the data object, so it must not be deleted here.
    system->setMimeData(former);

    SystemClipboard clipboard;
    clipboard.copyCode(QStringLiteral("0123456789ABCDEFG\u00e9"));

    const QMimeData* now = system->mimeData();
    ASSERT_NE(now, nullptr);
    // The text copied has 18 characters and just the first 16 are kept, which drops the G and the
    // accented letter.
    EXPECT_EQ(now->text(), QStringLiteral("0123456789ABCDEF"));
    EXPECT_FALSE(now->hasHtml());
    EXPECT_FALSE(now->hasFormat(QStringLiteral("application/x-other")));
    EXPECT_EQ(now->data(QString::fromLatin1(secretHintFormat)), QByteArray("secret"));
}

TEST(SystemClipboardTest, LatinOneCharactersSurvive) {
    SystemClipboard clipboard;
    clipboard.copyCode(QStringLiteral("\u00e9\u20ac1"));
    // The euro sign lies outside Latin-1 and becomes a question mark, while the accented letter is
    // kept.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("\u00e9?1"));
}

} // namespace
} // namespace velotrix
