/*
 * Pins down the choice between offline, confirmed online and immediate online results, and where
 * its inputs come from. One test runs the chooser over a full table of option bits for the four
 * modes. The other fills a token store with hand-built vectors and reads the values back per mode,
 * since the one-time password modes and the signature modes take their options from different
 * bytes. The two text builders produce the hexadecimal form the store is given.
 */
#include "online/ResultPath.h"

#include "online/ResultLinks.h"
#include "store/TokenSettings.h"
#include "store/TokenStore.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velotrix {
namespace {

constexpr ResultMode O = ResultMode::Otp;
constexpr ResultMode EB = ResultMode::EBanking;
constexpr ResultMode S = ResultMode::Signature;
constexpr ResultMode ES = ResultMode::ESignature;
constexpr ResultPath Off = ResultPath::Offline;
constexpr ResultPath Confirm = ResultPath::OnlineAfterConfirm;
constexpr ResultPath AtOnce = ResultPath::OnlineAtOnce;

// One row per combination of the four option bits that matter; the expected path per mode.
struct PathRow {
    uint8_t options;
    ResultPath plain;  // One-Time Password and Signature
    ResultPath linked; // E-Banking and E-Signature
};

// Reading the rows: 0x01 lets the plain modes go online unless 0x10 is set too, 0x20 turns AtOnce
// into Confirm, and 0x02 changes neither column. So 0x21 gives Confirm twice, while 0x31 gives Off
// for plain and still Confirm for linked.
constexpr PathRow pathRows[] = {
    {0x00, Off, AtOnce},  {0x01, AtOnce, AtOnce},   {0x02, Off, AtOnce},  {0x03, AtOnce, AtOnce},
    {0x10, Off, AtOnce},  {0x11, Off, AtOnce},      {0x12, Off, AtOnce},  {0x13, Off, AtOnce},
    {0x20, Off, Confirm}, {0x21, Confirm, Confirm}, {0x22, Off, Confirm}, {0x23, Confirm, Confirm},
    {0x30, Off, Confirm}, {0x31, Off, Confirm},     {0x32, Off, Confirm}, {0x33, Off, Confirm},
};

TEST(ResultPathTest, EveryOptionCombinationForEveryMode) {
    for (const PathRow& row : pathRows) {
        // Bits outside the four named ones change nothing.
        for (const uint8_t extra : {uint8_t{0x00}, uint8_t{0xCC}}) {
            // 0xCC is the complement of 0x33, so row 0x21 is also tried as 0xED and must give the
            // same paths.
            const auto options = static_cast<uint8_t>(row.options | extra);
            SCOPED_TRACE(testing::Message() << "options 0x" << std::hex << int{options});
            EXPECT_EQ(chooseResultPath(O, options), row.plain);
            EXPECT_EQ(chooseResultPath(S, options), row.plain);
            EXPECT_EQ(chooseResultPath(EB, options), row.linked);
            EXPECT_EQ(chooseResultPath(ES, options), row.linked);
        }
    }
}

// An SV text with the two options bytes and the serial number's characters set.
QString staticVectorText(uint8_t otpOptions, uint8_t signatureOptions) {
    VectorBytes sv{};
    sv[0] = 56;
    sv[2] = 'K';
    sv[3] = 'V';
    sv[4] = 'X';
    sv[51] = otpOptions;
    sv[52] = signatureOptions;
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(sv.data()), static_cast<qsizetype>(sv.size()))
            .toHex()
            .toUpper());
}

QString dynamicVectorText() {
    VectorBytes dv{};
    dv[1] = StateActive;
    const char digits[] = "1234567";
    for (size_t i = 0; i < 7; ++i) {
        // Fills bytes 2 to 8. The loop stops at 7 because the array also holds a terminating zero.
        dv[2 + i] = static_cast<uint8_t>(digits[i]);
    }
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(dv.data()), static_cast<qsizetype>(dv.size()))
            .toHex()
            .toUpper());
}

TEST(ResultTokenValuesTest, OptionsByteOfTheModesApplication) {
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    TokenStore store(QStringLiteral("links"), directory.path());
    // Two different bytes, so a mix-up of the two applications would show.
    store.setStaticVector(staticVectorText(0x21, 0x12));
    store.setDynamicVector(dynamicVectorText());
    store.setUserId(QStringLiteral("alice"));

    for (const ResultMode mode : {O, EB}) {
        const ResultTokenValues values = resultTokenValues(mode, store);
        EXPECT_EQ(values.options, 0x21);
        // The serial number joins three characters of the static vector with seven digits of the
        // dynamic one.
        EXPECT_EQ(values.serialNumber, QStringLiteral("KVX1234567"));
        EXPECT_EQ(values.userId, QStringLiteral("alice"));
    }
    for (const ResultMode mode : {S, ES}) {
        EXPECT_EQ(resultTokenValues(mode, store).options, 0x12);
    }
}

} // namespace
} // namespace velotrix
