// velotrix-token end to end: a token minted with velotrix-provider is activated offline on a
// scratch application directory, computes one-time passwords and signatures that
// velotrix-provider verify accepts, and counts wrong passwords down to its error action.
// Every child process gets a scratch HOME and XDG_CONFIG_HOME, so the user's own token
// stores are never touched.
#include "ProgramRun.h"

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

using ToolRun = velotrix::test::ProgramRun;

// The token tool on the scratch application directory of one test.
class TokenToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(m_appDir.isValid());
        ASSERT_TRUE(QDir(m_appDir.path()).mkpath(QStringLiteral("xml")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(VELOTRIX_DTD_FILE),
                                m_appDir.filePath(QStringLiteral("xml/velotrix.dtd"))));
        writeFile(QStringLiteral("Velotrix.ini"), "defaultKey=E2EBANK\r\ndefaultPath=\r\n");
    }

    ToolRun run(const char* program, const QStringList& arguments, const QByteArray& input = {}) {
        std::vector<std::string> words;
        for (const QString& argument : arguments) {
            words.push_back(argument.toStdString());
        }
        velotrix::test::RunOptions options;
        options.input = input.toStdString();
        options.environment = {{"HOME", m_home.path().toStdString()},
                               {"XDG_CONFIG_HOME", m_home.filePath(".config").toStdString()}};
        return velotrix::test::runProgram(program, words, options);
    }

    ToolRun provider(const QStringList& arguments) {
        ToolRun result = run(VELOTRIX_PROVIDER_TOOL, arguments);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return result;
    }

    // velotrix-token COMMAND --app-dir <scratch> ARGUMENTS, passwords on standard input.
    ToolRun token(const QString& command, QStringList arguments = {},
                  const QByteArray& passwords = {}) {
        arguments.prepend(m_appDir.path());
        arguments.prepend(QStringLiteral("--app-dir"));
        arguments.prepend(command);
        if (!passwords.isEmpty()) {
            arguments.append(QStringLiteral("--password-stdin"));
        }
        return run(VELOTRIX_TOKEN_TOOL, arguments, passwords);
    }

    void writeFile(const QString& relative, const QByteArray& content) {
        QFile file(m_appDir.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(content), content.size());
    }

    // A customization that offers offline activation of the token type svText.
    void installProfile(const std::string& svText) {
        writeFile(QStringLiteral("xml/VELOTRIX.xml"),
                  QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<VelotrixCustomization>\n"
                             "  <VELOTRIX>\n"
                             "    <ActivationData>\n"
                             "      <OfflineActivation enabled=\"yes\">\n"
                             "        <StaticVector>") +
                      QByteArray::fromStdString(svText) +
                      QByteArray("</StaticVector>\n"
                                 "      </OfflineActivation>\n"
                                 "    </ActivationData>\n"
                                 "  </VELOTRIX>\n"
                                 "</VelotrixCustomization>\n"));
    }

    // Mints a token of type makeSvOptions with serial 1234567 and installs its profile.
    ToolRun mintAndInstall(const QStringList& makeSvOptions) {
        const ToolRun sv = provider(QStringList{QStringLiteral("make-sv")} + makeSvOptions);
        EXPECT_EQ(sv.value("result"), "0");
        const ToolRun minted =
            provider({QStringLiteral("mint-offline"), QString::fromStdString(sv.value("sv")),
                      QStringLiteral("1234567"), QStringLiteral("--seed"),
                      QStringLiteral("00112233445566778899AABBCCDDEEFF")});
        EXPECT_EQ(minted.value("result"), "0");
        installProfile(minted.value("svtext"));
        return minted;
    }

    // velotrix-provider verify for application 1 (no fields) or 2.
    ToolRun verify(const ToolRun& minted, int application, const std::string& code,
                   const QStringList& fields = {}) {
        QStringList arguments{QStringLiteral("verify"),
                              QString::fromStdString(minted.value("svtext")),
                              QString::fromStdString(minted.value("secret")),
                              QString::number(application), QString::fromStdString(code)};
        return provider(arguments + fields);
    }

    QTemporaryDir m_home;
    QTemporaryDir m_appDir;
};

const QByteArray password = "1234\n";

TEST_F(TokenToolTest, ActivatedTokenComputesCodesTheProviderAccepts) {
    const ToolRun minted = mintAndInstall({}); // the demonstration token type

    const ToolRun before = token(QStringLiteral("status"));
    EXPECT_EQ(before.exitCode, 0) << before.err;
    EXPECT_EQ(before.value("activated"), "no");
    EXPECT_EQ(before.value("provider-key"), "E2EBANK");
    EXPECT_EQ(before.value("store").rfind(m_home.path().toStdString(), 0), 0u)
        << "the store is not below the scratch home: " << before.value("store");

    const ToolRun activation =
        token(QStringLiteral("activate-offline"),
              {QStringLiteral("--serial"), QStringLiteral("1234567"), QStringLiteral("--code"),
               QString::fromStdString(minted.value("code1"))},
              password);
    ASSERT_EQ(activation.exitCode, 0) << activation.err;
    ASSERT_EQ(activation.value("result"), "0") << activation.value("message");
    EXPECT_EQ(activation.value("serial"), "VLX1234567");

    const ToolRun otp = token(QStringLiteral("otp"), {}, password);
    ASSERT_EQ(otp.value("result"), "0") << otp.value("message") << otp.err;
    EXPECT_EQ(otp.value("code").size(), 6u);
    EXPECT_EQ(verify(minted, 1, otp.value("code")).value("result"), "0");

    const ToolRun signature =
        token(QStringLiteral("sign"), {QStringLiteral("1234"), QStringLiteral("ABCDEF")}, password);
    ASSERT_EQ(signature.value("result"), "0") << signature.value("message") << signature.err;
    EXPECT_EQ(verify(minted, 2, signature.value("code"),
                     {QStringLiteral("1234"), QStringLiteral("ABCDEF")})
                  .value("result"),
              "0");
    EXPECT_NE(verify(minted, 2, signature.value("code"),
                     {QStringLiteral("1234"), QStringLiteral("ABCDEE")})
                  .value("result"),
              "0");

    const ToolRun info = token(QStringLiteral("info"), {}, password);
    EXPECT_EQ(info.value("result"), "1");
    EXPECT_EQ(info.value("serial"), "VLX1234567");

    const ToolRun status = token(QStringLiteral("status"));
    EXPECT_EQ(status.value("activated"), "yes");
    EXPECT_EQ(status.value("serial"), "VLX1234567");
    EXPECT_EQ(status.value("password-tries-left"), "3");
}

TEST_F(TokenToolTest, WrongPasswordsCountDownToTheErrorAction) {
    const ToolRun minted = mintAndInstall({QStringLiteral("--tries"), QStringLiteral("2")});
    ASSERT_EQ(token(QStringLiteral("activate-offline"),
                    {QStringLiteral("--serial"), QStringLiteral("1234567"),
                     QStringLiteral("--code"), QString::fromStdString(minted.value("code1"))},
                    password)
                  .value("result"),
              "0");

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

    const ToolRun erased = token(QStringLiteral("verify"), {}, "9999\n");
    EXPECT_EQ(erased.value("result"), "0");
    EXPECT_EQ(erased.value("message"),
              "The application has reached a state where reactivation is needed.");
    EXPECT_EQ(token(QStringLiteral("status")).value("activated"), "no");
    EXPECT_EQ(token(QStringLiteral("otp"), {}, password).value("result"), "-5007");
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
    ASSERT_EQ(activation.exitCode, 0) << activation.err;
    // The code was minted for serial 1234567: the engine refuses it for another serial.
    EXPECT_NE(activation.value("result"), "0");

    const ToolRun retry =
        token(QStringLiteral("activate-offline"),
              {QStringLiteral("--serial"), QStringLiteral("1234567"), QStringLiteral("--code"),
               QString::fromStdString(minted.value("code1"))});
    ASSERT_EQ(retry.value("result"), "0") << retry.value("message") << retry.err;
    const ToolRun otp = token(QStringLiteral("otp"));
    ASSERT_EQ(otp.value("result"), "0") << otp.value("message") << otp.err;
    EXPECT_EQ(verify(minted, 1, otp.value("code")).value("result"), "0");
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

    EXPECT_EQ(token(QStringLiteral("change-password"), {}, "1234\n56789\n").value("result"), "1");
    EXPECT_EQ(token(QStringLiteral("verify"), {}, "56789\n").value("result"), "1");
    EXPECT_EQ(token(QStringLiteral("verify"), {}, password).value("result"), "-5101");
}

TEST_F(TokenToolTest, RefusesWhatTheApplicationWouldRefuse) {
    mintAndInstall({});
    struct Case {
        const char* name;
        QStringList arguments;
        QByteArray input;
        int exitCode;
    };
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
    for (const Case& c : cases) {
        QStringList arguments = c.arguments;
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

TEST_F(TokenToolTest, SecondProcessIsRefusedWhileTheFirstHoldsTheStore) {
    mintAndInstall({});
    // The first process holds the store while it waits for its password on standard input.
    QProcess first;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(".config"));
    first.setProcessEnvironment(environment);
    first.start(QStringLiteral(VELOTRIX_TOKEN_TOOL),
                {QStringLiteral("verify"), QStringLiteral("--app-dir"), m_appDir.path(),
                 QStringLiteral("--password-stdin")});
    ASSERT_TRUE(first.waitForStarted());
    // Start the second one only once the first holds the lock: started earlier, the second
    // could take the lock first and make the first one fail instead.
    const QString lockFile = m_home.filePath(".config/Karvo/E2EBANK.conf.process.lock");
    for (int attempt = 0; attempt < 300 && !QFileInfo::exists(lockFile); ++attempt) {
        QThread::msleep(20);
    }
    ASSERT_TRUE(QFileInfo::exists(lockFile)) << "the first process never took the lock";
    const ToolRun second = token(QStringLiteral("status"));
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_NE(second.err.find("in use"), std::string::npos) << second.err;

    first.write(password);
    first.closeWriteChannel();
    ASSERT_TRUE(first.waitForFinished(30000));
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_EQ(token(QStringLiteral("status")).exitCode, 0) << "the lock was not released";
}

} // namespace
