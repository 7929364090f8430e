// A throw-away certificate authority for the HTTPS download tests, made with the openssl
// command in a temporary directory, and a server certificate it signed for 127.0.0.1.
#pragma once

#include <QString>
#include <QTemporaryDir>

namespace velotrix::test {

class ThrowAwayAuthority {
public:
    ThrowAwayAuthority(); // makes everything; check ok()

    bool ok() const { return m_ok; }
    const QString& problem() const { return m_problem; }

    QString caFile() const { return m_dir.filePath(QStringLiteral("ca.pem")); }
    QString serverCertificate() const { return m_dir.filePath(QStringLiteral("server.pem")); }
    QString serverKey() const { return m_dir.filePath(QStringLiteral("server.key")); }

private:
    bool openssl(const QStringList& arguments);

    QTemporaryDir m_dir;
    bool m_ok = false;
    QString m_problem;
};

} // namespace velotrix::test
