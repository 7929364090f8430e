/*
 * Checks how the key and the default profile address are taken from the settings text, first on
 * bytes in memory and then on a real file in a temporary directory. The in-memory cases fix the
 * rules for line ends, missing entries and repeated keys. The tests on disk add what depends on
 * the file: creating a missing one, the limit of 1024 bytes, and empty values when it can't be
 * read.
 */
#include "platform/SettingsFile.h"

#include "../custom/QStringPrinter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

namespace velotrix {

// Found by argument-dependent lookup, so it lives in the namespace of AppSettings.
void PrintTo(const AppSettings& settings, std::ostream* out);
// GoogleTest calls this when a comparison of settings fails, so the message shows both texts
// instead of raw bytes.
void PrintTo(const AppSettings& settings, std::ostream* out) {
    *out << "{key=\"" << settings.providerKey.toStdString() << "\", path=\""
         << settings.defaultProfileAddress.toStdString() << "\"}";
}

namespace {

struct TextCase {
    const char* name;
    // Raw bytes rather than text, as the cases depend on exact carriage returns and line feeds.
    QByteArray bytes;
    const char* providerKey;
    const char* defaultPath;
};

class SettingsText : public testing::TestWithParam<TextCase> {};

TEST_P(SettingsText, GivesKeyAndAddress) {
    const TextCase& c = GetParam();
    // The initializer order is key first, then address, whatever the order of the two entries in
    // the file.
    const AppSettings expected{QString::fromUtf8(c.providerKey), QString::fromUtf8(c.defaultPath)};
    EXPECT_EQ(parseSettingsText(c.bytes), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, SettingsText,
    testing::Values(TextCase{"CrLfLinesAndNoFinalLineFeed",
                             "defaultKey=BANK1\r\ndefaultPath=http://profiles.example/p.xml",
                             "BANK1", "http://profiles.example/p.xml"},
                    // An LF-only file keeps the whole key; only a carriage return is a line end.
                    TextCase{"LfOnlyLines", "defaultKey=BANK1\ndefaultPath=http://h/p\n", "BANK1",
                             "http://h/p"},
                    // The address keeps a carriage return before its line feed.
                    TextCase{"CrLfAddressKeepsCarriageReturn",
                             "defaultPath=http://h/p\r\ndefaultKey=B\r\n", "B", "http://h/p\r"},
                    TextCase{"KeyWithoutLineFeedRunsToTheEnd", "defaultPath=x\ndefaultKey=BANK1",
                             "BANK1", "x"},
                    TextCase{"EmptyValues", "defaultKey=\r\ndefaultPath=\n", "", ""},
                    TextCase{"EmptyKeyValueOnLfLine", "defaultKey=\ndefaultPath=a", "", "a"},
                    TextCase{"MissingKeys", "something=else\n", "", ""},
                    TextCase{"EmptyFile", "", "", ""},
                    TextCase{"KeysFoundAnywhereFirstOneWins",
                             "# notes defaultKey=FIRST\r\ndefaultKey=SECOND\r\n", "FIRST", ""},
                    TextCase{"ValueWithSpacesKept", "defaultKey= BANK 1 \r\n", " BANK 1 ", ""}),
    [](const testing::TestParamInfo<TextCase>& entry) { return std::string(entry.param.name); });

class SettingsFileOnDisk : public testing::Test {
protected:
    // The file name readSettingsFile is expected to use inside the directory it is given; the
    // tests pass it the directory, never this path.
    QString path() const { return m_dir.filePath(QStringLiteral("Velotrix.ini")); }
    void write(const QByteArray& bytes) const {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QTemporaryDir m_dir;
};

// Reading has a side effect here: besides returning empty settings it must leave an empty file
// behind.
TEST_F(SettingsFileOnDisk, MissingFileIsCreatedEmpty) {
    ASSERT_TRUE(m_dir.isValid());
    EXPECT_EQ(readSettingsFile(m_dir.path()), AppSettings{});
    const QFileInfo created(path());
    EXPECT_TRUE(created.isFile());
    EXPECT_EQ(created.size(), 0);
}

TEST_F(SettingsFileOnDisk, ReadsTheFileOfTheDirectory) {
    write("defaultKey=BANK1\r\ndefaultPath=http://h/p.xml");
    EXPECT_EQ(readSettingsFile(m_dir.path()),
              (AppSettings{QStringLiteral("BANK1"), QStringLiteral("http://h/p.xml")}));
}

TEST_F(SettingsFileOnDisk, OnlyTheFirst1024BytesAreRead) {
    // The address starts before the limit and is cut at it; a key after it is never seen.
    const QByteArray head = "defaultPath=";
    // The prefix has 12 bytes, so this address has 1022, which is 10 more than fit. The expected
    // value is the 1012 bytes up to the limit.
    const QByteArray address(1024 - head.size() + 10, 'a');
    write(head + address + "\ndefaultKey=LATE\n");
    const AppSettings settings = readSettingsFile(m_dir.path());
    EXPECT_EQ(settings.defaultProfileAddress, QString(1024 - head.size(), QLatin1Char('a')));
    // The second entry lies wholly beyond the limit, so it must look as if it were missing.
    EXPECT_EQ(settings.providerKey, QString());
}

TEST_F(SettingsFileOnDisk, KeyEndingExactlyAtTheLimitIsKept) {
    const QByteArray head = "defaultKey=";
    // With a prefix of 11 bytes the key has 1013 and ends at byte 1024. The line end falls outside
    // the part that is read, so the key has to be accepted without one.
    const QByteArray key(1024 - head.size(), 'K');
    write(head + key + "\r\n");
    EXPECT_EQ(readSettingsFile(m_dir.path()).providerKey, QString::fromLatin1(key));
}

TEST_F(SettingsFileOnDisk, UnreadableSettingsGiveEmptyValues) {
    // A directory in the place of the file can be neither read nor replaced.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("Velotrix.ini")));
    // The failure shows up as empty settings alone, and the next check makes sure that the
    // directory was not removed to make room for a file.
    EXPECT_EQ(readSettingsFile(m_dir.path()), AppSettings{});
    EXPECT_TRUE(QFileInfo(path()).isDir());
}

} // namespace
} // namespace velotrix
