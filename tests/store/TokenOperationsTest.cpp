// The token operations on the real settings store in a temporary directory: what reaches the
// engine, what reaches the disk after every call, and the message the user then sees.
#include "store/TokenOperations.h"

#include "../custom/QStringPrinter.h"
#include "FailingFileCalls.h"
#include "MintedToken.h"
#include "custom/CustomCatalog.h"
#include "store/ResultMessage.h"
#include "store/TokenResult.h"
#include "store/TokenStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vtkc/vtkc.h>

namespace velotrix {
namespace {

using testing::FixedEngineClock;
using testing::MintedToken;

// The fixture's store and storedCopy use this key with the same directory, so both name the same
// file.
constexpr char providerKey[] = "BANK1";
const QString password = QStringLiteral("1234");

// Each test gets its own temporary directory and one store that keeps the lock until the test
// ends. Members are destroyed in reverse order, so m_store goes before m_directory and its folder
// still exists at that moment. Operations work on m_store; the tests then load the file into a
// second store to compare memory with disk.
class TokenOperationsTest : public ::testing::Test {
protected:
    // The lock comes before the load: a save without it is refused, and values read before it was
    // held could be out of date by the time they are written back.
    void SetUp() override {
        ASSERT_TRUE(m_directory.isValid());
        m_store = std::make_unique<TokenStore>(providerKey, m_directory.path());
        ASSERT_EQ(m_store->lock(), LockStatus::Acquired);
        ASSERT_TRUE(m_store->load());
    }

    // Activates a token of type params with the local password.
    MintedToken activate(const provider::StaticVectorParams& params,
                         const QString& localPassword = password) {
        MintedToken token = testing::mintOfflineToken(params);
        // EXPECT rather than ASSERT, because the fatal macros return without a value and do not
        // compile in a function that returns one. A failed activation is reported, but the test
        // runs on.
        EXPECT_EQ(operations().activateOffline(token.svText, token.serial, token.code1, token.code2,
                                               localPassword),
                  VTKC_OK);
        return token;
    }

    // What another process would read from the disk now.
    std::unique_ptr<TokenStore> storedCopy() const {
        // Loads without the lock, which m_store still holds; only a save needs it. The copy knows
        // nothing but the file, so a change that stayed in memory shows up as a difference.
        auto copy = std::make_unique<TokenStore>(providerKey, m_directory.path());
        EXPECT_TRUE(copy->load());
        return copy;
    }

    // The number of tries in a text comes from the present state of m_store, so ask for the
    // message before the next operation changes it.
    QString message(int result) const { return resultMessage(result, m_catalog, *m_store); }

    // A new object for each call, so nothing kept in a TokenOperations can link two calls; what
    // carries over has to be in the store.
    TokenOperations operations() { return TokenOperations(*m_store); }

    FixedEngineClock m_clock;
    QTemporaryDir m_directory;
    std::unique_ptr<TokenStore> m_store;
    CustomCatalog m_catalog;
};

// The marker text keeps a file that is gone or cannot be opened apart from one that is empty, so a
// comparison with earlier content fails in the first case too.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every file call of a save, failed in turn: the operation reports the failed save, shows no
// code, and the store on disk is the one before, byte for byte.
TEST_F(TokenOperationsTest, EachFailedFileCallOfTheSaveKeepsTheOldStoreAndShowsNoCode) {
    activate(testing::demoParams());
    // Declared outside the loop on purpose: it still holds the code of an earlier success when a
    // save fails, so the empty response expected below proves that the operation clears it.
    GeneratedCode code;
    ASSERT_EQ(operations().generateOtp(password, code), VTKC_OK);
    const QString path = m_store->storeLocation();
    int failures = 0;
    // n is the number of the file call that fails. The loop needs no upper bound: once n is larger
    // than the number of calls a save makes, nothing fails, the operation succeeds and the loop
    // ends. Odd calls fail with EIO and even ones with ENOSPC, so call 1 gets EIO and call 2 gets
    // ENOSPC.
    for (int n = 1;; ++n) {
        // Taken again in each round, because a round in which only the remove failed has completed
        // its save and moved the stored counter on.
        const QByteArray before = fileBytes(path);
        const QString dynamicBefore = storedCopy()->dynamicVector();
        ::velotrix::test::FailingFileCalls failing(n, n % 2 == 0 ? ENOSPC : EIO);
        m_store->setFileCalls(failing);
        const int result = operations().generateOtp(password, code);
        // Put back before the checks, so the failure covers this one operation and the store does
        // not go on using an object that ends with this round.
        m_store->setFileCalls(systemFileCalls());
        if (!failing.failed()) {
            EXPECT_EQ(result, VTKC_OK) << "nothing failed";
            break;
        }
        SCOPED_TRACE(::testing::Message() << "call " << n << " fails: " << failing.failedCall());
        // A failed remove is accepted only together with VTKC_OK. With another result it falls
        // through to the strict checks below, and an accepted one is not counted in failures.
        if (std::string(failing.failedCall()) == "remove" && result == VTKC_OK) {
            // Only the old content's extra name stayed; the save itself is complete.
            EXPECT_FALSE(code.response.isEmpty());
            continue;
        }
        ++failures;
        EXPECT_EQ(result, storageFailedResult);
        EXPECT_TRUE(code.response.isEmpty());
        EXPECT_EQ(message(result), m_catalog.text(TextKey::StorageCorruptedText));
        EXPECT_EQ(fileBytes(path), before);
        EXPECT_EQ(storedCopy()->dynamicVector(), dynamicBefore);
    }
    EXPECT_GE(failures, 9); // create, write, sync, close, link, rename and the folder's three
}

TEST_F(TokenOperationsTest, OfflineActivationStoresBothRecordsAndResetsTheTimeShift) {
    // A value other than 0, so that the 0 read from disk below can only come from the activation.
    m_store->setTimeShift(3600);
    const MintedToken token = activate(testing::demoParams());

    const std::unique_ptr<TokenStore> stored = storedCopy();
    // Two hexadecimal digits for each byte: 112 characters are 56 bytes.
    EXPECT_EQ(stored->staticVector().size(), 112);
    EXPECT_EQ(stored->dynamicVector().size(), 112);
    EXPECT_EQ(stored->staticVector(), m_store->staticVector());
    EXPECT_EQ(stored->dynamicVector(), m_store->dynamicVector());
    EXPECT_EQ(stored->timeShift(), 0);
    EXPECT_FALSE(stored->settings().needsActivation());
    EXPECT_EQ(stored->settings().serialNumber(), QStringLiteral("VLX") + token.serial);
}

TEST_F(TokenOperationsTest, CodesUseTheStoredTimeShiftAndPassTheProviderCheck) {
    const MintedToken token = activate(testing::demoParams());
    constexpr int32_t shift = 7 * 3600;
    // Set after the activation, which puts the shift back to 0. It is not saved here; the
    // operations read it from m_store.
    m_store->setTimeShift(shift);

    GeneratedCode otp;
    ASSERT_EQ(operations().generateOtp(password, otp), VTKC_OK);
    EXPECT_EQ(otp.response.size(), 6);
    // The same code is checked twice, with the shift and without it. The second check must fail,
    // otherwise a shift that the engine ignored would go unnoticed.
    EXPECT_EQ(testing::providerVerify(token.sv, token.secret, 1, otp.response, shift), 0);
    EXPECT_NE(testing::providerVerify(token.sv, token.secret, 1, otp.response, 0), 0)
        << "the time shift did not reach the engine";

    DataFields fields{QStringLiteral("1234"), QStringLiteral("ABCDEF"), QStringLiteral("99")};
    GeneratedCode signature;
    ASSERT_EQ(operations().generateSignature(password, fields, signature), VTKC_OK);
    EXPECT_EQ(signature.response.size(), 8);
    // The provider gets the three fields with the same text and in the same order as the signature
    // did, and application 2 instead of 1.
    EXPECT_EQ(testing::providerVerify(token.sv, token.secret, 2, signature.response, shift,
                                      {"1234", "ABCDEF", "99"}),
              0);
    EXPECT_EQ(storedCopy()->dynamicVector(), m_store->dynamicVector())
        << "the advanced event counter was not saved";
}

TEST_F(TokenOperationsTest, WrongPasswordsCountDownThenTheErrorActionErases) {
    activate(testing::demoParams()); // 3 tries, error action 0
    const QString wrong = QStringLiteral("9999");
    const QString tryText =
        QStringLiteral("The validation of the Password failed. Tries remaining before Error "
                       "Action: %1");

    // With 3 tries the wrong passwords leave 2, 1 and 0. The third one still counts as an ordinary
    // wrong password; only the fourth, after the loop, runs the error action.
    for (int left = 2; left >= 0; --left) {
        GeneratedCode otp;
        ASSERT_EQ(operations().generateOtp(wrong, otp), VTKC_ERR_WRONG_PASSWORD);
        EXPECT_TRUE(otp.response.isEmpty());
        EXPECT_EQ(message(VTKC_ERR_WRONG_PASSWORD), tryText.arg(left));
        // The count is read from disk after each try, so starting the program again does not give
        // the tries back.
        EXPECT_EQ(storedCopy()->settings().passwordTriesLeft(), left);
    }

    GeneratedCode otp;
    EXPECT_EQ(operations().generateOtp(wrong, otp), VTKC_ERR_NOT_ACTIVATED);
    EXPECT_TRUE(otp.response.isEmpty());
    EXPECT_EQ(message(VTKC_ERR_NOT_ACTIVATED),
              QStringLiteral("The application has reached a state where reactivation is "
                             "needed."));
    EXPECT_TRUE(storedCopy()->settings().needsActivation()) << "the erase was not saved";
    EXPECT_EQ(operations().verifyPassword(password), 0) << "the correct password after the erase";
}

TEST_F(TokenOperationsTest, OnlyTheFirst32PasswordCharactersReachTheEngine) {
    const QString thirtyTwo = QStringLiteral("abcdefghijklmnopqrstuvwxyz012345");
    ASSERT_EQ(thirtyTwo.size(), 32);
    activate(testing::demoParams(), thirtyTwo + QStringLiteral("IGNORED!"));

    GeneratedCode otp;
    // The first 32 characters match those of the activation and the last 8 differ, so this
    // succeeds only if the rest is cut off on both paths.
    EXPECT_EQ(operations().generateOtp(thirtyTwo + QStringLiteral("8 others"), otp), VTKC_OK);
    EXPECT_EQ(operations().verifyPassword(thirtyTwo), VTKC_STATUS_ACTIVE);
    // With 31 characters the check fails, which shows that the 32nd still counts.
    EXPECT_EQ(operations().verifyPassword(thirtyTwo.left(31)), VTKC_ERR_WRONG_PASSWORD);
}

TEST_F(TokenOperationsTest, ChangedPasswordReplacesTheOldOne) {
    activate(testing::demoParams());
    const QString newPassword = QStringLiteral("98765");

    EXPECT_EQ(operations().changePassword(QStringLiteral("0000"), newPassword),
              VTKC_ERR_WRONG_PASSWORD);
    EXPECT_EQ(operations().changePassword(password, newPassword), 1);
    EXPECT_EQ(operations().verifyPassword(newPassword), VTKC_STATUS_ACTIVE);
    EXPECT_EQ(operations().verifyPassword(password), VTKC_ERR_WRONG_PASSWORD);
    // Compared after the last wrong password, so both the new password's record and that counted
    // try must have reached the disk.
    EXPECT_EQ(storedCopy()->dynamicVector(), m_store->dynamicVector());
}

TEST_F(TokenOperationsTest, TokenInformationFollowsTheEventCounter) {
    const MintedToken token = activate(testing::demoParams());

    TokenInformation before;
    ASSERT_EQ(operations().getTokenInfo(password, before), 1);
    EXPECT_EQ(before.serialNumber, QStringLiteral("VLX") + token.serial);
    EXPECT_FALSE(before.clock.isEmpty()) << "application 1 uses the time";
    GeneratedCode otp;
    ASSERT_EQ(operations().generateOtp(password, otp), VTKC_OK);
    TokenInformation after;
    ASSERT_EQ(operations().getTokenInfo(password, after), 1);
    // Exactly one more: the code moved the counter, and neither of the two getTokenInfo calls did.
    EXPECT_EQ(after.counter1.toInt(), before.counter1.toInt() + 1);

    TokenInformation refused;
    EXPECT_EQ(operations().getTokenInfo(QStringLiteral("0000"), refused), VTKC_ERR_WRONG_PASSWORD);
    EXPECT_TRUE(refused.serialNumber.isEmpty());
}

TEST_F(TokenOperationsTest, WrongActivationCodesShowTheActivationTriesLeft) {
    const MintedToken token = activate(testing::demoParams()); // 3 activation tries
    QString wrongCode = token.code1;
    // Changes one digit and keeps the length, so the code is refused for its content: a 1 becomes
    // 2, and any other character becomes 1.
    wrongCode[5] = wrongCode[5] == u'1' ? u'2' : u'1';

    EXPECT_EQ(
        operations().activateOffline(token.svText, token.serial, wrongCode, QString(), password),
        VTKC_ERR_WRONG_CODE);
    // The second wrong code in a row takes the 3 activation tries from 2 to 1, the number that the
    // message and the stored record must both show.
    EXPECT_EQ(
        operations().activateOffline(token.svText, token.serial, wrongCode, QString(), password),
        VTKC_ERR_WRONG_CODE);
    EXPECT_EQ(message(VTKC_ERR_WRONG_CODE),
              QStringLiteral("Invalid activation password. Tries remaining before Error Action: "
                             "1"));
    EXPECT_EQ(storedCopy()->settings().activationTriesLeft(), 1);
}

TEST_F(TokenOperationsTest, OnlineActivationSetsTheTimeShiftWhateverTheResult) {
    activate(testing::demoParams());
    const QString svBefore = m_store->staticVector();
    const QString dvBefore = m_store->dynamicVector();

    // Empty activation data is refused for its length. The token's records must stay as they were,
    // while the time shift of 120 is saved all the same.
    EXPECT_EQ(operations().activateOnline(QString(), QStringLiteral("unlock"), password, 120),
              VTKC_ERR_ACTIVATION_LENGTH);
    std::unique_ptr<TokenStore> stored = storedCopy();
    EXPECT_EQ(stored->staticVector(), svBefore);
    EXPECT_EQ(stored->dynamicVector(), dvBefore);
    EXPECT_EQ(stored->timeShift(), 120);

    const testing::MintedOnlineToken online =
        testing::mintOnlineToken(testing::demoParams(), "7654321", "unlock");
    ASSERT_EQ(operations().activateOnline(online.activationData, QStringLiteral("unlock"), password,
                                          -300),
              VTKC_OK);
    EXPECT_EQ(storedCopy()->timeShift(), -300);
    GeneratedCode otp;
    ASSERT_EQ(operations().generateOtp(password, otp), VTKC_OK);
    // Checked against the online token's own vector and secret, so the code proves that the new
    // token replaced the offline one and that the shift of -300 is in use.
    EXPECT_EQ(testing::providerVerify(online.sv, online.secret, 1, otp.response, -300), 0);
}

// The store file is replaced by a directory, so the atomic rename of the next save fails
// (this works for any user, root included, unlike a read-only directory).
TEST_F(TokenOperationsTest, FailedSaveGivesTheStorageCodeAndHidesTheCode) {
    activate(testing::demoParams());
    const QString storeFile = m_store->storeLocation();
    ASSERT_TRUE(QFile::remove(storeFile));
    ASSERT_TRUE(QDir().mkpath(storeFile));

    GeneratedCode otp;
    EXPECT_EQ(operations().generateOtp(password, otp), storageFailedResult);
    EXPECT_TRUE(otp.response.isEmpty()) << "a code whose counter was not stored was shown";
    // The failed save takes precedence over the engine's own answer, both for the correct password
    // above and for the wrong one here.
    EXPECT_EQ(operations().generateOtp(QStringLiteral("9999"), otp), storageFailedResult)
        << "a try counted in memory only must not look like an ordinary wrong password";
    EXPECT_EQ(message(storageFailedResult),
              QStringLiteral("Storage corrupted. Please contact your administrator."));
}

} // namespace
} // namespace velotrix
