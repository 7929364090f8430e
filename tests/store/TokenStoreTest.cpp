/*
 * Checks the settings store on real files: what it loads, what it writes, and when it refuses to
 * do either. The usual path is to take the lock, fill the store through its setters, save it, and
 * load the file into a second store that knows only what reached the disk. Loading needs no lock,
 * but saving does, and taking the lock also makes the file private and clears away leftovers of
 * interrupted saves. A file that fails to load must survive a later save attempt unchanged. The
 * last tests leave out the directory and redirect the default location of QSettings instead.
 */
#include "store/TokenStore.h"

#include "../custom/QStringPrinter.h"
#include "FailingFileCalls.h"
#include "StoreTestSupport.h"
#include "store/StoreFileText.h"

#include <QElapsedTimer>
#include <QSettings>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace velotrix {
namespace {

using namespace Qt::StringLiterals;

using test::providerKey;
using test::readFile;
using test::storedDynamicVector;
using test::storedStaticVector;
using test::storeFilePath;
using test::writeFile;

// 112 digits, or 56 bytes. Its second byte, 05, is a state that counts as activated, so a store
// holding it loads only together with a static vector that passes the check; fill therefore sets
// both.
const QString dv112 = QStringLiteral("0105123456789AFE"
                                     "00112233445566778899AABBCCDDEEFF"
                                     "0123456789ABCDEF0123456789ABCDEF"
                                     "FEDCBA9876543210FEDCBA9876543210");

// The mask drops the file type and keeps the permission bits with set-user, set-group and sticky,
// so an unexpected special bit fails the comparison too. If stat fails, the zeroed structure gives
// mode 0.
mode_t modeOf(const QString& path) {
    struct stat status {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status.st_mode & 07777;
}

// Each test, and each case of the parameterised suites derived from this class, gets a new empty
// directory. The fixture takes no lock and loads nothing, because several tests are about exactly
// those steps.
class TokenStoreTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString storePath() const { return storeFilePath(m_dir); }
    // Each call gives a separate store on the same file, with no values and no lock.
    std::unique_ptr<TokenStore> makeStore() const {
        return std::make_unique<TokenStore>(providerKey, m_dir.path());
    }
    // A store file with the given lines in the rsHttp group.
    void writeGroup(const QByteArray& lines) const {
        // A failed ASSERT leaves only this helper. The calling test is marked as failed but
        // continues.
        ASSERT_TRUE(writeFile(storePath(), "[rsHttp]\n" + lines));
    }
    // Sets the values in memory only. The user ID contains the characters with a meaning in an INI
    // file, so a save has to quote and escape them correctly.
    void fill(TokenStore& store) const {
        store.setStaticVector(storedStaticVector);
        store.setDynamicVector(dv112);
        store.setUserId(QStringLiteral("user, with \"quotes\" = and ; chars"));
        store.setIdentifier(QStringLiteral("ID-42"));
        store.setTimeShift(-3600);
    }

    QTemporaryDir m_dir;
};

TEST_F(TokenStoreTest, NoStoreLoadsEmptyAndCreatesNothing) {
    auto store = makeStore();
    EXPECT_TRUE(store->load());
    EXPECT_EQ(store->staticVector(), QString());
    EXPECT_EQ(store->dynamicVector(), QString());
    EXPECT_EQ(store->userId(), QString());
    EXPECT_EQ(store->identifier(), QString());
    EXPECT_EQ(store->timeShift(), 0);
    EXPECT_TRUE(store->settings().needsActivation());
    // Loading must not leave an empty folder behind; it is taking the lock that creates the
    // folder.
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("Karvo"))));
}

TEST_F(TokenStoreTest, StoreWithoutTheGroupChangesNothing) {
    ASSERT_TRUE(writeFile(storePath(), "[other]\nSV=ABCD\nCSSHIFT=5\n"));
    auto store = makeStore();
    // Without the group the load succeeds and leaves the value set before, so 17 stays. That
    // differs from a group that exists but lacks CSSHIFT, which gives 0. The 5 in the other group
    // must not be picked up.
    store->setTimeShift(17);
    EXPECT_TRUE(store->load());
    EXPECT_EQ(store->staticVector(), QString());
    EXPECT_EQ(store->timeShift(), 17);
}

TEST_F(TokenStoreTest, SaveCreatesThePathAndRoundTripsAllValues) {
    auto store = makeStore();
    ASSERT_EQ(store->lock(), LockStatus::Acquired);
    fill(*store);
    ASSERT_TRUE(store->save());
    ASSERT_TRUE(QFileInfo(storePath()).isFile());

    // The time shift reaches the file as decimal text.
    QSettings raw(storePath(), QSettings::IniFormat);
    EXPECT_EQ(raw.value(QStringLiteral("rsHttp/CSSHIFT")).toString(), QStringLiteral("-3600"));
    EXPECT_EQ(raw.value(QStringLiteral("rsHttp/DV")).toString(), dv112);

    auto reloaded = makeStore();
    // The first store still holds its lock here, so this also shows that a load does not wait for
    // it.
    ASSERT_TRUE(reloaded->load());
    EXPECT_EQ(reloaded->staticVector(), storedStaticVector);
    EXPECT_EQ(reloaded->dynamicVector(), dv112);
    EXPECT_EQ(reloaded->dynamicVector().size(), 112);
    EXPECT_EQ(reloaded->userId(), store->userId());
    EXPECT_EQ(reloaded->identifier(), QStringLiteral("ID-42"));
    EXPECT_EQ(reloaded->timeShift(), -3600);
}

TEST_F(TokenStoreTest, SaveReplacesEarlierValues) {
    auto store = makeStore();
    ASSERT_EQ(store->lock(), LockStatus::Acquired);
    fill(*store);
    ASSERT_TRUE(store->save());
    store->setUserId(QString());
    store->setTimeShift(0);
    ASSERT_TRUE(store->save());

    auto reloaded = makeStore();
    // Values that differ from the saved ones, so the empty user ID and the 0 below must come from
    // the file and not from a new store's defaults.
    reloaded->setUserId(QStringLiteral("stale"));
    reloaded->setTimeShift(99);
    ASSERT_TRUE(reloaded->load());
    EXPECT_EQ(reloaded->userId(), QString());
    EXPECT_EQ(reloaded->timeShift(), 0);
}

TEST_F(TokenStoreTest, EmptyProviderKeyUsesTheOrganisationFile) {
    TokenStore store(QString(), m_dir.path());
    ASSERT_EQ(store.lock(), LockStatus::Acquired);
    store.setIdentifier(QStringLiteral("X"));
    ASSERT_TRUE(store.save());
    // Without a key the file lies directly in the settings directory, not in the Karvo folder.
    EXPECT_TRUE(QFileInfo(m_dir.filePath(QStringLiteral("Karvo.conf"))).isFile());
    TokenStore reloaded(QString(), m_dir.path());
    ASSERT_TRUE(reloaded.load());
    EXPECT_EQ(reloaded.identifier(), QStringLiteral("X"));
}

TEST_F(TokenStoreTest, StoresOfDifferentProvidersAreApart) {
    TokenStore first(QStringLiteral("BANK1"), m_dir.path());
    ASSERT_EQ(first.lock(), LockStatus::Acquired);
    first.setUserId(QStringLiteral("one"));
    ASSERT_TRUE(first.save());
    TokenStore second(QStringLiteral("BANK2"), m_dir.path());
    // Granted while the first store still holds its own lock: the lock belongs to one provider's
    // store, not to the directory.
    EXPECT_EQ(second.lock(), LockStatus::Acquired);
    ASSERT_TRUE(second.load());
    EXPECT_EQ(second.userId(), QString());
}

struct TimeShiftCase {
    const char* name;
    const char* line; // nullptr: no CSSHIFT value
    int32_t expected;
};

class TimeShiftText : public TokenStoreTest, public testing::WithParamInterface<TimeShiftCase> {};

TEST_P(TimeShiftText, IsParsedOrKept) {
    const TimeShiftCase& c = GetParam();
    // USERID is written in each case, so the case without a CSSHIFT line tests a missing value in
    // a group that does exist.
    writeGroup(QByteArray("USERID=u\n") + (c.line ? QByteArray(c.line) + "\n" : QByteArray()));
    auto store = makeStore();
    store->setTimeShift(77); // what a value that is not read leaves
    // The load succeeds even when the shift cannot be read. Such a value is skipped and does not
    // make the store a damaged one.
    ASSERT_TRUE(store->load());
    EXPECT_EQ(store->timeShift(), c.expected);
}

// A missing or empty value gives 0, while one that is not read leaves the 77. Twenty characters
// are still read and twenty-one are not, even though both texts mean 42. For "--5" the reader has
// 5, then -5, then 5 again. An unquoted comma makes QSettings return a list, so "1, 2" is not a
// plain text and is skipped.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimeShiftText,
    testing::Values(TimeShiftCase{"Negative", "CSSHIFT=-3600", -3600},
                    TimeShiftCase{"Zero", "CSSHIFT=0", 0}, TimeShiftCase{"Absent", nullptr, 0},
                    TimeShiftCase{"Empty", "CSSHIFT=", 0},
                    TimeShiftCase{"Positive", "CSSHIFT=7200", 7200},
                    TimeShiftCase{"TwentyCharacters", "CSSHIFT=00000000000000000042", 42},
                    TimeShiftCase{"TwentyOneCharactersNotRead", "CSSHIFT=000000000000000000042",
                                  77},
                    // Parsed from the end: each '-' negates what was read after it.
                    TimeShiftCase{"DoubleMinus", "CSSHIFT=--5", 5},
                    TimeShiftCase{"NotAPlainText", "CSSHIFT=1, 2", 77}),
    [](const testing::TestParamInfo<TimeShiftCase>& entry) {
        // GoogleTest accepts only letters, digits and underscores in these names, and they must
        // differ within the suite.
        return std::string(entry.param.name);
    });

TEST_F(TokenStoreTest, TextsLongerThan511CharactersAreNotRead) {
    // The longest text that is read, and one character more. The text that is too long is skipped
    // and the value set before stays, while the load still succeeds; a record of the wrong length,
    // in contrast, makes the load fail.
    const QByteArray longest(511, 'A');
    const QByteArray tooLong(512, 'B');
    writeGroup("USERID=" + tooLong + "\nIDENTIFIER=" + longest + "\n");
    auto store = makeStore();
    store->setUserId(QStringLiteral("previous user"));
    ASSERT_TRUE(store->load());
    EXPECT_EQ(store->userId(), QStringLiteral("previous user"));
    EXPECT_EQ(store->identifier(), QString::fromLatin1(longest));
}

TEST_F(TokenStoreTest, SaveWithoutTheLockIsRefused) {
    auto store = makeStore();
    fill(*store);
    EXPECT_FALSE(store->save());
    // The refusal comes before anything is written, so not even an empty file appears.
    EXPECT_FALSE(QFileInfo::exists(storePath()));
}

TEST_F(TokenStoreTest, SaveIntoAReadOnlyDirectoryIsReported) {
    auto store = makeStore();
    // The lock has to come first, as it creates the folder and the lock file, which is no longer
    // possible once the write permission is gone.
    ASSERT_EQ(store->lock(), LockStatus::Acquired);
    const QString karvo = m_dir.filePath(QStringLiteral("Karvo"));
    ASSERT_TRUE(QFile::setPermissions(karvo, QFile::ReadOwner | QFile::ExeOwner));
    // A process such as one run by root ignores the permission bits. The probe finds that out, as
    // the save would then succeed and the test would prove nothing.
    if (writeFile(karvo + QStringLiteral("/probe"), "x")) {
        QFile::setPermissions(karvo, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        GTEST_SKIP() << "this process may write into read-only directories";
    }
    fill(*store);
    EXPECT_FALSE(store->save());
    EXPECT_FALSE(QFileInfo::exists(storePath()));
    // QTemporaryDir can delete the folder's content only when the folder is writable again.
    QFile::setPermissions(karvo, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(TokenStoreTest, SaveOverADirectoryIsReported) {
    // Fails for every user, also one that may write into read-only directories.
    auto store = makeStore();
    ASSERT_EQ(store->lock(), LockStatus::Acquired);
    ASSERT_TRUE(QDir().mkpath(storePath()));
    fill(*store);
    EXPECT_FALSE(store->save());
    // The failed save must not remove what is in its way.
    EXPECT_TRUE(QFileInfo(storePath()).isDir());
}

struct GarbledCase {
    const char* name;
    // A QByteArray rather than a C string, because the content may include zero bytes.
    QByteArray bytes;
};

class GarbledStore : public TokenStoreTest, public testing::WithParamInterface<GarbledCase> {};

TEST_P(GarbledStore, FailsToLoadAndIsNeverOverwritten) {
    const QByteArray bytes = GetParam().bytes;
    ASSERT_TRUE(writeFile(storePath(), bytes));
    auto store = makeStore();
    EXPECT_FALSE(store->load());
    EXPECT_EQ(store->staticVector(), QString());
    EXPECT_EQ(store->timeShift(), 0);

    // The lock is granted and the values set next are valid, so the refused save can only be due
    // to the content of the file. Overwriting it would destroy a token that might still be
    // recovered.
    ASSERT_EQ(store->lock(), LockStatus::Acquired);
    fill(*store);
    EXPECT_FALSE(store->save());
    // The store is destroyed before the comparison, so whatever happens at its end is covered as
    // well.
    store.reset();
    EXPECT_EQ(readFile(storePath()), bytes);
}

// The cases go from text that is no INI file to well-formed files with impossible records. Some
// differ from a valid store in a single place: 111 digits and a 'G' have the right length but one
// wrong character, and in the list a comma takes the place of one digit, 50 + 1 + 61 = 112.
// Writing 39 over the first byte of the SV keeps its length and makes only its check fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, GarbledStore,
    testing::Values(
        GarbledCase{"BinaryWithNul", QByteArray("[rsHttp]\nSV=\0\x01\x02", 15)},
        GarbledCase{"NotUtf8", "[rsHttp]\nSV=\xff\xfe\xc3\n"},
        GarbledCase{"UnclosedSection", "[rsHttp\nSV=ABCD\n"},
        GarbledCase{"LineWithoutEquals", "[rsHttp]\nUSERID=AB\nDVgarbage\nCSSHIFT=1\n"},
        // Cut short in the middle of a multi-byte character.
        GarbledCase{"TruncatedUtf8", "[rsHttp]\nUSERID=caf\xc3"},
        // Records of the wrong length: a store cut short, or one value too long.
        GarbledCase{"CutInTheFirstRecord", "[rsHttp]\nCSSHIFT=0\nDV=380131323334353637"},
        GarbledCase{"CutInTheSecondRecord",
                    "[rsHttp]\nDV=" + storedDynamicVector.toLatin1() + "\nSV=3803564C"},
        GarbledCase{"DynamicVectorOneDigitLonger",
                    "[rsHttp]\nDV=" + storedDynamicVector.toLatin1() +
                        "0\nSV=" + storedStaticVector.toLatin1() + "\n"},
        GarbledCase{"StaticVectorOf600Characters",
                    "[rsHttp]\nSV=" + QByteArray(600, 'A') + "\nDV=\n"},
        GarbledCase{"RecordWithOtherCharacters",
                    "[rsHttp]\nDV=" + storedDynamicVector.left(111).toLatin1() + "G\n"},
        GarbledCase{"RecordAsAList", "[rsHttp]\nDV=" + storedDynamicVector.left(50).toLatin1() +
                                         "," + storedDynamicVector.mid(51).toLatin1() + "\n"},
        // An activated token needs a static vector that passes the SV check.
        GarbledCase{"ActivatedWithoutStaticVector",
                    "[rsHttp]\nDV=" + storedDynamicVector.toLatin1() + "\n"},
        GarbledCase{"ActivatedWithAStaticVectorThatFailsTheCheck",
                    "[rsHttp]\nDV=" + storedDynamicVector.toLatin1() + "\nSV=39" +
                        storedStaticVector.mid(2).toLatin1() + "\n"}),
    [](const testing::TestParamInfo<GarbledCase>& entry) { return std::string(entry.param.name); });

struct UnactivatedCase {
    const char* name;
    // Ignored when missingFile is set. Empty bytes without that flag create a file of length 0,
    // which is a different case.
    QByteArray bytes;
    bool missingFile; // no store file at all
};

class UnactivatedStore : public TokenStoreTest,
                         public testing::WithParamInterface<UnactivatedCase> {};

// Stores that hold no token load as one that needs activation; the activation may write them.
TEST_P(UnactivatedStore, LoadsAsNotActivated) {
    if (!GetParam().missingFile) {
        ASSERT_TRUE(writeFile(storePath(), GetParam().bytes));
    }
    auto store = makeStore();
    ASSERT_TRUE(store->load());
    EXPECT_TRUE(store->settings().needsActivation());
    ASSERT_EQ(store->lock(), LockStatus::Acquired);
    // Nothing was set before this save. It must be allowed, as otherwise a first activation could
    // not store its result.
    EXPECT_TRUE(store->save());
}

// 56 zero bytes. The state byte is 0 as well, so the token counts as not activated and its static
// vector need not pass the check.
const QByteArray zeroRecord(112, '0');

// ErasedToken has the same altered static vector that makes an activated store fail to load. Here
// the DV begins with 3800, so its state is 0 and the SV is not held against it. LowerCaseDigits
// shows that a record is judged by its digits, whatever their case.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnactivatedStore,
    testing::Values(UnactivatedCase{"NoStoreFile", {}, true},
                    UnactivatedCase{"EmptyFile", {}, false},
                    UnactivatedCase{"EmptyGroup", "[rsHttp]\n", false},
                    // What a failed first activation stores: both records all zeros.
                    UnactivatedCase{"ZeroRecords",
                                    "[rsHttp]\nDV=" + zeroRecord + "\nSV=" + zeroRecord + "\n",
                                    false},
                    UnactivatedCase{"StaticVectorOnly",
                                    "[rsHttp]\nSV=" + storedStaticVector.toLatin1() + "\n", false},
                    // An erased token: its state byte is 0, whatever its SV holds.
                    UnactivatedCase{"ErasedToken",
                                    "[rsHttp]\nDV=3800" + storedDynamicVector.mid(4).toLatin1() +
                                        "\nSV=39" + storedStaticVector.mid(2).toLatin1() + "\n",
                                    false},
                    UnactivatedCase{"LowerCaseDigits",
                                    "[rsHttp]\nDV=" + zeroRecord +
                                        "\nSV=" + storedStaticVector.toLower().toLatin1() + "\n",
                                    false}),
    [](const testing::TestParamInfo<UnactivatedCase>& entry) {
        return std::string(entry.param.name);
    });

// The counterpart of the garbled cases: the same two records, both unaltered, load as an active
// token.
TEST_F(TokenStoreTest, ActivatedTokenLoads) {
    writeGroup("DV=" + storedDynamicVector.toLatin1() + "\nSV=" + storedStaticVector.toLatin1() +
               "\n");
    auto store = makeStore();
    ASSERT_TRUE(store->load());
    EXPECT_FALSE(store->settings().needsActivation());
    EXPECT_EQ(store->dynamicVector(), storedDynamicVector);
}

TEST_F(TokenStoreTest, AStoreLargerThanTheLimitIsRefusedUnreadAndNeverOverwritten) {
    // Valid content padded with a comment line up to one byte over the limit.
    QByteArray bytes = "[rsHttp]\nDV=\n;";
    // The text so far has 14 bytes, so limit - 14 padding bytes bring it to the limit and the line
    // break takes it one over. The content is valid INI, which leaves the size as the only reason
    // to refuse it.
    bytes += QByteArray(storeFileLimit - bytes.size(), 'x') + "\n";
    ASSERT_EQ(bytes.size(), storeFileLimit + 1);
    ASSERT_TRUE(writeFile(storePath(), bytes));
    {
        // The inner block ends this store and releases its lock, which the second store below has
        // to acquire.
        auto store = makeStore();
        EXPECT_FALSE(store->load());
        ASSERT_EQ(store->lock(), LockStatus::Acquired);
        EXPECT_FALSE(store->save());
    }
    EXPECT_EQ(readFile(storePath()), bytes);

    // A sparse file of 2 GiB is refused as quickly: its size is known before any read.
    QFile sparse(storePath());
    // The shift is done in qint64 because 2 << 30 is 2147483648, one more than a 32-bit int can
    // hold.
    ASSERT_TRUE(sparse.resize(qint64{2} << 30));
    QElapsedTimer timer;
    timer.start();
    auto store = makeStore();
    EXPECT_FALSE(store->load());
    EXPECT_LT(timer.elapsed(), 1000);
    ASSERT_EQ(store->lock(), LockStatus::Acquired);
    EXPECT_FALSE(store->save());
    // Compares the size only, since reading the content would mean reading 2 GiB.
    EXPECT_EQ(QFileInfo(storePath()).size(), qint64{2} << 30);
}

TEST_F(TokenStoreTest, StoreFileIsPrivateAndSoIsTheFolderItCreates) {
    // With this mask, files and folders created with the usual modes would be readable by others,
    // so the private modes below have to come from the store itself. The mask belongs to the whole
    // process; the results are therefore kept in variables and asserted only after it is restored,
    // as an ASSERT in between would leave it changed for later tests.
    const mode_t saved = ::umask(022);
    auto store = makeStore();
    const bool locked = store->lock() == LockStatus::Acquired;
    fill(*store);
    const bool stored = locked && store->save();
    ::umask(saved);
    ASSERT_TRUE(stored);
    EXPECT_EQ(modeOf(storePath()), mode_t{0600});
    EXPECT_EQ(modeOf(m_dir.filePath(QStringLiteral("Karvo"))), mode_t{0700});
    EXPECT_EQ(modeOf(store->lockFilePath()), mode_t{0600});
}

TEST_F(TokenStoreTest, AStoreThatOthersCouldReadIsMadePrivateWhenItIsOpened) {
    writeGroup("USERID=u\n");
    ASSERT_EQ(::chmod(QFile::encodeName(storePath()).constData(), 0644), 0);
    auto store = makeStore();
    // No load and no save here: taking the lock alone has to tighten the mode, and it must leave
    // the content as it is.
    ASSERT_EQ(store->lock(), LockStatus::Acquired);
    EXPECT_EQ(modeOf(storePath()), mode_t{0600});
    EXPECT_EQ(readFile(storePath()), "[rsHttp]\nUSERID=u\n");
}

TEST_F(TokenStoreTest, LeftoversOfInterruptedSavesGoWhenTheStoreIsOpened) {
    writeGroup("USERID=u\n");
    // The names that count as leftovers are the store's own name with ".save-" and further
    // characters, with or without "-old" at the end. A name that merely starts like the store
    // file, such as the ".backup" one, must stay.
    const QString leftover = storePath() + QStringLiteral(".save-Ab12Cd");
    const QString keptOld = storePath() + QStringLiteral(".save-Ab12Cd-old");
    const QString notOurs = storePath() + QStringLiteral(".backup");
    for (const QString& path : {leftover, keptOld, notOurs})
        ASSERT_TRUE(writeFile(path, "[rsHttp]\nUSERID=u\n"));
    auto store = makeStore();
    ASSERT_TRUE(store->load());
    // Only the holder of the lock may decide that no save is running.
    EXPECT_TRUE(QFileInfo::exists(leftover));
    ASSERT_EQ(store->lock(), LockStatus::Acquired);
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_FALSE(QFileInfo::exists(keptOld));
    EXPECT_TRUE(QFileInfo::exists(notOurs));
    EXPECT_EQ(readFile(storePath()), "[rsHttp]\nUSERID=u\n");
}

TEST_F(TokenStoreTest, AFailedSaveKeepsTheOldFileAndSaysWhy) {
    auto store = makeStore();
    ASSERT_EQ(store->lock(), LockStatus::Acquired);
    fill(*store);
    ASSERT_TRUE(store->save());
    const QByteArray before = readFile(storePath());
    test::FailingFileCalls failing(2, ENOSPC); // the write
    store->setFileCalls(failing);
    // Changes a value, so that a save which got through despite the failure would alter the bytes
    // compared below.
    store->setTimeShift(99);
    EXPECT_FALSE(store->save());
    // The error names the step that failed, so a message to the user or a log can tell a full disk
    // from a failed rename.
    EXPECT_TRUE(store->saveError().contains(QStringLiteral("write")))
        << store->saveError().toStdString();
    EXPECT_EQ(readFile(storePath()), before);
}

struct TextValueCase {
    const char* name;
    QString value;
};

class TextValue : public TokenStoreTest, public testing::WithParamInterface<TextValueCase> {};

// The store writes its file itself; QSettings must read it back exactly, and stores written
// by QSettings before must look the same.
TEST_P(TextValue, IsWrittenAsQSettingsWritesItAndReadsBack) {
    const QString& value = GetParam().value;
    const QString qtFile = m_dir.filePath(QStringLiteral("qt.conf"));
    {
        // The block ends this QSettings object, after an explicit sync, before its file is read
        // for the comparison.
        QSettings settings(qtFile, QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("rsHttp"));
        settings.setValue(QStringLiteral("SV"), storedStaticVector);
        settings.setValue(QStringLiteral("DV"), storedDynamicVector);
        settings.setValue(QStringLiteral("USERID"), value);
        settings.setValue(QStringLiteral("IDENTIFIER"), value);
        // Given as text, not as a number, because that is how the store writes the shift.
        settings.setValue(QStringLiteral("CSSHIFT"), QStringLiteral("-3600"));
        settings.endGroup();
        settings.sync();
        ASSERT_EQ(settings.status(), QSettings::NoError);
    }
    const StoredValues values{storedStaticVector, storedDynamicVector, value, value, -3600};
    // Compares whole files byte for byte, so group, order of the keys, quoting and escapes must
    // all agree with what QSettings writes.
    EXPECT_EQ(storeFileText(values), readFile(qtFile));

    // The second half takes the same value through the store's own save and load, where the
    // comparison above only covered the text.
    auto store = makeStore();
    ASSERT_EQ(store->lock(), LockStatus::Acquired);
    store->setStaticVector(storedStaticVector);
    store->setDynamicVector(storedDynamicVector);
    store->setUserId(value);
    store->setIdentifier(value);
    ASSERT_TRUE(store->save());
    auto reloaded = makeStore();
    ASSERT_TRUE(reloaded->load());
    EXPECT_EQ(reloaded->userId(), value);
    EXPECT_EQ(reloaded->identifier(), value);
}

// Each value needs a different rule of the INI format. QSettings uses a leading '@' for its own
// encoded types, so a plain text that begins with one must be escaped. Literals are split after
// some escapes so that the compiler does not take the next character as part of them. The value
// with the zero character passes its length, 4, because fromUtf16 would otherwise stop at the
// zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextValue,
    testing::Values(TextValueCase{"Empty", QString()}, TextValueCase{"Plain", u"user42"_s},
                    TextValueCase{"Separators", u"a, b = c; d"_s},
                    TextValueCase{"QuotesAndBackslashes", u"say \"hi\" \\ there"_s},
                    TextValueCase{"LeadingAndTrailingSpaces", u"  padded "_s},
                    TextValueCase{"InnerSpaces", u"two words"_s},
                    TextValueCase{"LeadingAt", u"@Variant(x)"_s},
                    TextValueCase{"AtInside", u"me@example.com"_s},
                    TextValueCase{"ControlCharacters", u"a\tb\nc\rd\x01"
                                                       "e\x1f"
                                                       "F"_s},
                    TextValueCase{"NulBeforeADigit", QString::fromUtf16(u"a\0"
                                                                        "7b",
                                                                        4)},
                    TextValueCase{"Latin1AndBeyond", u"Zürich Ωmega €"_s},
                    TextValueCase{"OutsideTheBasicPlane", u"key \U0001F511"_s},
                    TextValueCase{"Delete", u"x\x7f"
                                            "y"_s}),
    [](const testing::TestParamInfo<TextValueCase>& entry) {
        return std::string(entry.param.name);
    });

TEST_F(TokenStoreTest, UnreadableStoreFailsToLoad) {
    // A directory in the place of the store file cannot be read by anyone.
    ASSERT_TRUE(QDir().mkpath(storePath()));
    auto store = makeStore();
    EXPECT_FALSE(store->load());
}

TEST_F(TokenStoreTest, StoreWithoutReadPermissionFailsToLoad) {
    writeGroup("SV=AB\n");
    ASSERT_TRUE(QFile::setPermissions(storePath(), QFile::WriteOwner));
    // Tries the read directly, because a process with enough rights opens the file despite its
    // mode and the load below would then succeed.
    if (QFile file(storePath()); file.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "this process may read files without read permission";
    auto store = makeStore();
    EXPECT_FALSE(store->load());
    EXPECT_EQ(store->staticVector(), QString());
}

// Without a settings directory the store is QSettings' own user-scope location; here it is
// pointed at a temporary directory, never at the user's real one.
TEST(TokenStoreDefaultLocation, IsTheUserScopeFileOfTheProviderKey) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // setPath applies to the whole process and does not affect QSettings objects that already
    // exist. It therefore comes before the store is created, and each test of this group sets it
    // again to its own directory.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());

    TokenStore store(providerKey);
    // Asked before the lock and the save, so the test cannot write to a real settings folder
    // unless this already differs.
    EXPECT_EQ(store.storeLocation(), storeFilePath(dir));
    ASSERT_EQ(store.lock(), LockStatus::Acquired);
    store.setStaticVector(storedStaticVector);
    store.setDynamicVector(dv112);
    store.setTimeShift(120);
    ASSERT_TRUE(store.save());

    // The same file as a store given that directory explicitly.
    TokenStore explicitStore(providerKey, dir.path());
    ASSERT_TRUE(explicitStore.load());
    EXPECT_EQ(explicitStore.dynamicVector(), dv112);
    EXPECT_EQ(explicitStore.timeShift(), 120);
}

TEST(TokenStoreDefaultLocation, AHugeStoreIsRefusedWithoutReadingIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    // Written first to create the folder and a valid small file; the resize then extends it with a
    // hole that takes up no disk space.
    ASSERT_TRUE(writeFile(storeFilePath(dir), "[rsHttp]\n"));
    QFile sparse(storeFilePath(dir));
    ASSERT_TRUE(sparse.resize(qint64{2} << 30));
    QElapsedTimer timer;
    // Started before the store is constructed, so the time for finding the file counts as well.
    timer.start();
    // Finding, locking and loading the store: none of it may read the 2 GiB.
    TokenStore store(providerKey);
    ASSERT_EQ(store.storeLocation(), storeFilePath(dir));
    ASSERT_EQ(store.lock(), LockStatus::Acquired);
    EXPECT_FALSE(store.load());
    EXPECT_LT(timer.elapsed(), 1000);
}

TEST(TokenStoreDefaultLocation, ReadsNothingFromTheOrganisationsOwnFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    {
        // The store of a token whose settings file names no key.
        QSettings organisationFile(QSettings::NativeFormat, QSettings::UserScope, "Karvo");
        organisationFile.setValue("rsHttp/DV", dv112);
        organisationFile.setValue("rsHttp/USERID", "someone else");
        organisationFile.setValue("rsHttp/CSSHIFT", "-3600");
        organisationFile.sync();
        ASSERT_EQ(organisationFile.status(), QSettings::NoError);
    }

    TokenStore store(providerKey);
    // The provider has no file of its own, so the load succeeds and everything stays empty.
    ASSERT_TRUE(store.load());
    EXPECT_TRUE(store.dynamicVector().isEmpty());
    EXPECT_TRUE(store.userId().isEmpty());
    EXPECT_EQ(store.timeShift(), 0);
}

} // namespace
} // namespace velotrix
