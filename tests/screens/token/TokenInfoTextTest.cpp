/*
 * Checks the text that tokenInfoText builds by comparing whole strings, so that a missing, extra
 * or misplaced line fails. Each table row sets a few static vector bytes, an identifier and a time
 * shift; the parameterized test loads them into a TokenStore in a temporary folder and passes that
 * store with one fixed TokenInformation. A separate test changes a label in the catalogue and
 * expects the new text in the result.
 */
#include "screens/token/TokenInfoText.h"

#include "store/TokenSettings.h"
#include "store/TokenStore.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velotrix {
namespace {

// SV bytes read by the information text.
constexpr int otpOptionsByte = 51;
constexpr int signatureOptionsByte = 52;
constexpr int application1Byte = 38;
constexpr int application2Byte = 47;
constexpr int timeSyncByte1 = 33;
constexpr int timeSyncByte2 = 42;

struct InfoCase {
    const char* name;
    // Pairs of index and value. Bytes not listed stay zero, so a case names only what it switches
    // on.
    std::vector<std::pair<int, int>> svBytes;
    const char* identifier;
    int32_t timeShift;
    const char* expected;
};

class TokenInfoTextTest : public testing::TestWithParam<InfoCase> {
protected:
    QTemporaryDir settingsDir;
};

TEST_P(TokenInfoTextTest, Lines) {
    const InfoCase& c = GetParam();
    VectorBytes sv{};
    for (const auto& [index, value] : c.svBytes) {
        sv[static_cast<size_t>(index)] = static_cast<uint8_t>(value);
    }
    TokenStore store(QStringLiteral("INFO"), settingsDir.path());
    store.setStaticVector(
        QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(sv.data()), 56).toHex()));
    // The user id is stored in every case, so when the User line is missing, that comes from the
    // option bytes and not from an empty id.
    store.setUserId(QStringLiteral("alice"));
    store.setIdentifier(QString::fromLatin1(c.identifier));
    store.setTimeShift(c.timeShift);
    const TokenInformation info{QStringLiteral("VLX1234567"), QStringLiteral("7"),
                                QStringLiteral("3"), QStringLiteral("2026-12-21 11:00:00")};
    EXPECT_EQ(tokenInfoText(info, store, CustomCatalog()), QString::fromLatin1(c.expected));
}

// The User line needs bits 0x01 and 0x02 in the same option byte: 0x02 in one byte and 0x01 in the
// other print nothing, while 0x23 in the signature byte alone is enough. The time lines need bit
// 0x80, so 0x7F hides even a time shift of 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, TokenInfoTextTest,
    testing::Values(
        InfoCase{"SerialOnly", {}, "", 0, "Serial Number: VLX1234567\n"},
        InfoCase{"EverythingInOrder",
                 {{otpOptionsByte, 0x03},
                  {application1Byte, 1},
                  {application2Byte, 1},
                  {timeSyncByte1, 0x80}},
                 "ID-9",
                 -3600,
                 "Serial Number: VLX1234567\nUser: alice\nIdentifier: ID-9\n"
                 "Application 1 Count: 7\nApplication 2 Count: 3\n"
                 "Phone GMT Time:2026-12-21 11:00:00\nClient/Server Time Shift:-3600\n"},
        InfoCase{"UserIdNeedsBothBits",
                 {{otpOptionsByte, 0x02}, {signatureOptionsByte, 0x01}},
                 "",
                 0,
                 "Serial Number: VLX1234567\n"},
        InfoCase{"SignatureUserId",
                 {{signatureOptionsByte, 0x23}},
                 "",
                 0,
                 "Serial Number: VLX1234567\nUser: alice\n"},
        InfoCase{"ApplicationEnabledOnlyAtOne",
                 {{application1Byte, 2}, {application2Byte, 1}},
                 "",
                 0,
                 "Serial Number: VLX1234567\nApplication 2 Count: 3\n"},
        InfoCase{"TimeSyncFromTheSecondApplication",
                 {{timeSyncByte2, 0x81}},
                 "",
                 120,
                 "Serial Number: VLX1234567\nPhone GMT Time:2026-12-21 11:00:00\n"
                 "Client/Server Time Shift:120\n"},
        InfoCase{
            "TimeSyncNeedsBit80", {{timeSyncByte1, 0x7F}}, "", 5, "Serial Number: VLX1234567\n"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The label is followed directly by the value with no separator added, so "S/N=" and "X" give
// "S/N=X".
TEST(TokenInfoTextCustomTest, CustomizedLabelsAreUsedAsTheyAre) {
    QTemporaryDir settingsDir;
    TokenStore store(QStringLiteral("INFO"), settingsDir.path());
    CustomCatalog catalogue;
    catalogue.labelForKey("VelotrixInfoViewLabelSerial")->text = QStringLiteral("S/N=");
    TokenInformation info;
    info.serialNumber = QStringLiteral("X");
    EXPECT_EQ(tokenInfoText(info, store, catalogue), QStringLiteral("S/N=X\n"));
}

} // namespace
} // namespace velotrix
