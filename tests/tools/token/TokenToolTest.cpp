// velotrix-token end to end: a token minted with velotrix-provider is activated offline on a
// scratch application directory, computes one-time passwords and signatures that
// velotrix-provider verify accepts, and counts wrong passwords down to its error action.
// Every child process gets a scratch HOME and XDG_CONFIG_HOME, so the user's own token
// stores are never touched.
#include "TokenToolFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <string>

namespace {

using velotrix::test::password;
using velotrix::test::TokenToolTest;
using velotrix::test::ToolRun;

// Follows one token from installed profile to activation, code and signature. The provider checks
// the codes with the secret from minting, so agreement does not rest on the tool's own word.
TEST_F(TokenToolTest, ActivatedTokenComputesCodesTheProviderAccepts) {
    const ToolRun minted = mintAndInstall({}); // the demonstration token type

    const ToolRun before = token(QStringLiteral("status"));
    EXPECT_EQ(before.exitCode, 0) << before.err;
    EXPECT_EQ(before.value("activated"), "no");
    EXPECT_EQ(before.value("provider-key"), "E2EBANK");
    // rfind with position 0 can match only at the start, so this is a prefix test: the store path
    // must begin with the scratch home.
    EXPECT_EQ(before.value("store").rfind(m_home.path().toStdString(), 0), 0u)
        << "the store is not below the scratch home: " << before.value("store");

    const ToolRun activation =
        token(QStringLiteral("activate-offline"),
              {QStringLiteral("--serial"), QStringLiteral("1234567"), QStringLiteral("--code"),
               QString::fromStdString(minted.value("code1"))},
              password);
    ASSERT_EQ(activation.exitCode, 0) << activation.err;
    ASSERT_EQ(activation.value("result"), "0") << activation.value("message");
    // The serial is given as seven digits and comes back with the three-letter prefix of the token
    // type.
    EXPECT_EQ(activation.value("serial"), "VLX1234567");

    const ToolRun otp = token(QStringLiteral("otp"), {}, password);
    ASSERT_EQ(otp.value("result"), "0") << otp.value("message") << otp.err;
    EXPECT_EQ(otp.value("code").size(), 6u);
    EXPECT_EQ(verify(minted, 1, otp.value("code")).value("result"), "0");

    const ToolRun signature =
        token(QStringLiteral("sign"), {QStringLiteral("1234"), QStringLiteral("ABCDEF")}, password);
    ASSERT_EQ(signature.value("result"), "0") << signature.value("message") << signature.err;
    // The provider needs the same fields in the same order as the sign command.
    EXPECT_EQ(verify(minted, 2, signature.value("code"),
                     {QStringLiteral("1234"), QStringLiteral("ABCDEF")})
                  .value("result"),
              "0");
    // Changing just the last letter must make the same code fail, which shows that the signature
    // depends on the data and that the provider does not accept everything.
    EXPECT_NE(verify(minted, 2, signature.value("code"),
                     {QStringLiteral("1234"), QStringLiteral("ABCDEE")})
                  .value("result"),
              "0");

    const ToolRun info = token(QStringLiteral("info"), {}, password);
    // Success is 1 for info, verify and change-password, but 0 for otp, sign and the activation.
    EXPECT_EQ(info.value("result"), "1");
    EXPECT_EQ(info.value("serial"), "VLX1234567");

    const ToolRun status = token(QStringLiteral("status"));
    EXPECT_EQ(status.value("activated"), "yes");
    EXPECT_EQ(status.value("serial"), "VLX1234567");
    // No wrong password has been entered yet, so this is the full allowance of the demonstration
    // type.
    EXPECT_EQ(status.value("password-tries-left"), "3");
}

// With two tries, the first wrong password leaves 1, the second leaves 0, and the third sets off
// the error action that erases the token.
TEST_F(TokenToolTest, WrongPasswordsCountDownToTheErrorAction) {
    const ToolRun minted = mintAndInstall({QStringLiteral("--tries"), QStringLiteral("2")});
    ASSERT_EQ(token(QStringLiteral("activate-offline"),
                    {QStringLiteral("--serial"), QStringLiteral("1234567"),
                     QStringLiteral("--code"), QString::fromStdString(minted.value("code1"))},
                    password)
                  .value("result"),
              "0");

    // A wrong password is an engine result, so the exit code stays 0. Each round asks status in a
    // new process, which shows that the lowered count was saved and not just printed.
    for (const char* left : {"1", "0"}) {
        const ToolRun wrong = token(QStringLiteral("otp"), {}, "9999\n");
        EXPECT_EQ(wrong.exitCode, 0);
        EXPECT_EQ(wrong.value("result"), "-5101");
        EXPECT_EQ(wrong.value("message"),
                  std::string("The validation of the Password failed. Tries remaining before "
                              "Error Action: ") +
                      left);
        EXPECT_FALSE(wrong.has("code"));
        EXPECT_EQ(token(QStringLiteral("status")).value("password-tries-left"), left);
    }

    // The count is already 0, so this third wrong password is the one that erases.
    const ToolRun erased = token(QStringLiteral("verify"), {}, "9999\n");
    // For verify, 0 is not success, which would be 1; it comes with the message that the token has
    // to be activated again.
    EXPECT_EQ(erased.value("result"), "0");
    EXPECT_EQ(erased.value("message"),
              "The application has reached a state where reactivation is needed.");
    EXPECT_EQ(token(QStringLiteral("status")).value("activated"), "no");
    // The erased token is used no more: it needs activation first.
    const ToolRun afterwards = token(QStringLiteral("otp"), {}, password);
    // The refusal now comes before a result is produced, even though the password is the right
    // one.
    EXPECT_EQ(afterwards.exitCode, 1);
    EXPECT_FALSE(afterwards.has("result"));
    EXPECT_NE(afterwards.err.find("reactivation is needed"), std::string::npos) << afterwards.err;
}

TEST_F(TokenToolTest, TokenWithoutPasswordUsesTheDefaultPasswordAndAsksForNone) {
    const ToolRun minted = mintAndInstall({QStringLiteral("--check-method"), QStringLiteral("15"),
                                           QStringLiteral("--min-password"), QStringLiteral("0"),
                                           QStringLiteral("--change-policy"), QStringLiteral("0")});
    // No terminal and no --password-stdin: asking for a password would fail.
    const ToolRun activation =
        token(QStringLiteral("activate-offline"),
              {QStringLiteral("--serial"), QStringLiteral("7654321"), QStringLiteral("--code"),
               QString::fromStdString(minted.value("code1"))});
    // The tool ran without needing a password; the wrong serial shows in the result, not in the
    // exit code.
    ASSERT_EQ(activation.exitCode, 0) << activation.err;
    // The code was minted for serial 1234567: the engine refuses it for another serial.
    EXPECT_NE(activation.value("result"), "0");

    // The refused attempt must not have used up or damaged anything: the same code works with the
    // serial it was minted for.
    const ToolRun retry =
        token(QStringLiteral("activate-offline"),
              {QStringLiteral("--serial"), QStringLiteral("1234567"), QStringLiteral("--code"),
               QString::fromStdString(minted.value("code1"))});
    ASSERT_EQ(retry.value("result"), "0") << retry.value("message") << retry.err;
    const ToolRun otp = token(QStringLiteral("otp"));
    ASSERT_EQ(otp.value("result"), "0") << otp.value("message") << otp.err;
    EXPECT_EQ(verify(minted, 1, otp.value("code")).value("result"), "0");
    // Both password lines are supplied, so the refusal cannot come from missing input. Exit code 2
    // is the one this suite expects for a command or arguments the tool does not accept.
    EXPECT_EQ(token(QStringLiteral("change-password"), {}, "a\nb\n").exitCode, 2)
        << "a token without a password offers no change";
}

TEST_F(TokenToolTest, ChangedPasswordOpensTheToken) {
    const ToolRun minted = mintAndInstall({});
    ASSERT_EQ(token(QStringLiteral("activate-offline"),
                    {QStringLiteral("--serial"), QStringLiteral("1234567"),
                     QStringLiteral("--code"), QString::fromStdString(minted.value("code1"))},
                    password)
                  .value("result"),
              "0");

    // The first line is the current password and the second the new one.
    EXPECT_EQ(token(QStringLiteral("change-password"), {}, "1234\n56789\n").value("result"), "1");
    EXPECT_EQ(token(QStringLiteral("verify"), {}, "56789\n").value("result"), "1");
    // The old password must stop working; otherwise the change would merely have added a second
    // one.
    EXPECT_EQ(token(QStringLiteral("verify"), {}, password).value("result"), "-5101");
}

// Each case must end with exit code 2 and a message on the error output. The final status check
// then confirms that none of them activated the token.
TEST_F(TokenToolTest, RefusesWhatTheApplicationWouldRefuse) {
    mintAndInstall({});
    struct Case {
        const char* name;
        QStringList arguments;
        QByteArray input;
        int exitCode;
    };
    // Apart from the case without a command, the inputs are valid except for the one thing the
    // name mentions, so a refusal points to that check. A new case should keep to this.
    const Case cases[] = {
        {"no command", {}, {}, 2},
        {"unknown command", {QStringLiteral("erase")}, {}, 2},
        {"password on the command line",
         {QStringLiteral("otp"), QStringLiteral("--password"), QStringLiteral("1234")},
         {},
         2},
        {"serial too short",
         {QStringLiteral("activate-offline"), QStringLiteral("--serial"), QStringLiteral("123"),
          QStringLiteral("--code"), QStringLiteral("1")},
         password,
         2},
        {"no activation code",
         {QStringLiteral("activate-offline"), QStringLiteral("--serial"),
          QStringLiteral("1234567")},
         password,
         2},
        {"password too short",
         {QStringLiteral("activate-offline"), QStringLiteral("--serial"), QStringLiteral("1234567"),
          QStringLiteral("--code"), QStringLiteral("1")},
         "12\n",
         2},
        {"nine data fields",
         {QStringLiteral("sign"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
          QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"),
          QStringLiteral("8"), QStringLiteral("9")},
         password,
         2},
    };
    // The arguments are completed here and passed to run() directly, because token() puts a
    // command in front and adds --password-stdin only when there is input.
    for (const Case& c : cases) {
        QStringList arguments = c.arguments;
        // The options go in after the command, so erase becomes erase --app-dir <directory>
        // --password-stdin. An empty list has no position 1 to insert at, and the case without a
        // command is meant to run bare.
        if (!arguments.isEmpty()) {
            arguments.insert(1, QStringLiteral("--app-dir"));
            arguments.insert(2, m_appDir.path());
            arguments.append(QStringLiteral("--password-stdin"));
        }
        const ToolRun result = run(VELOTRIX_TOKEN_TOOL, arguments, c.input);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.name;
        EXPECT_FALSE(result.err.empty()) << c.name;
    }
    EXPECT_EQ(token(QStringLiteral("status")).value("activated"), "no")
        << "a refused command reached the token";
}

// The password is held back to keep the first process waiting with the store open, and is written
// only after the second process has been turned away.
TEST_F(TokenToolTest, SecondProcessIsRefusedWhileTheFirstHoldsTheStore) {
    ASSERT_EQ(activate(mintAndInstall({})).value("result"), "0");
    // The first process holds the store while it waits for its password on standard input.
    QProcess first;
    // QProcess is used because token() would block until the first process ended. Both variables
    // must match what run() sets, or the two processes would open different stores and never meet.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(".config"));
    first.setProcessEnvironment(environment);
    first.start(QStringLiteral(VELOTRIX_TOKEN_TOOL),
                {QStringLiteral("verify"), QStringLiteral("--app-dir"), m_appDir.path(),
                 QStringLiteral("--password-stdin")});
    ASSERT_TRUE(first.waitForStarted());
    // Start the second one only once the first holds the lock (the lock file then holds its
    // process id): started earlier, the second could take the lock first and make the first
    // one fail instead.
    const QString lockFile = storeFile() + QStringLiteral(".process.lock");
    // The whole content is compared, newline included, so a lock file that is still being written
    // does not count as held.
    const QByteArray firstPid = QByteArray::number(first.processId()) + '\n';
    // A lock file that does not exist yet reads as empty, which never equals a process id, so the
    // polling goes on.
    const auto lockHolder = [&lockFile] {
        QFile file(lockFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // Waits at most 300 times 20 ms, about 6 seconds, and stops as soon as the lock names the
    // first process.
    for (int attempt = 0; attempt < 300 && lockHolder() != firstPid; ++attempt) {
        QThread::msleep(20);
    }
    ASSERT_EQ(lockHolder(), firstPid) << "the first process never took the lock";
    // status asks for no password, yet it is refused as well, because it opens the same store.
    const ToolRun second = token(QStringLiteral("status"));
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_NE(second.err.find("in use"), std::string::npos) << second.err;

    // The password and the end of input let the first process finish normally, which is what gives
    // the lock back.
    first.write(password);
    first.closeWriteChannel();
    ASSERT_TRUE(first.waitForFinished(30000));
    EXPECT_EQ(first.exitCode(), 0);
    // Repeats the command that was refused above; the ended first process is what makes the
    // difference.
    EXPECT_EQ(token(QStringLiteral("status")).exitCode, 0) << "the lock was not released";
}

} // namespace
