// The fixture of the velotrix-token tests: a scratch application directory and a scratch
// HOME and XDG_CONFIG_HOME for every child process, so the user's own token stores are never
// touched; tokens minted by velotrix-provider and installed as the profile's offline token.
#pragma once

#include "ProgramRun.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace velotrix::test {

using ToolRun = velotrix::test::ProgramRun;

inline const QByteArray password = "1234\n";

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
                               {"XDG_CONFIG_HOME", configHome().toStdString()}};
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

    // The configuration directory of the child processes; the token store lies below it.
    QString configHome() const {
        return m_configHome.isEmpty() ? m_home.filePath(".config") : m_configHome;
    }
    QString storeFile() const { return configHome() + QStringLiteral("/Karvo/E2EBANK.conf"); }

    // Activates the minted token offline with the password of these tests.
    ToolRun activate(const ToolRun& minted) {
        return token(QStringLiteral("activate-offline"),
                     {QStringLiteral("--serial"), QStringLiteral("1234567"),
                      QStringLiteral("--code"), QString::fromStdString(minted.value("code1"))},
                     password);
    }

    QTemporaryDir m_home;
    QTemporaryDir m_appDir;
    QString m_configHome;
};

} // namespace velotrix::test
