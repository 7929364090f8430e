// Throw-away certificates for the HTTPS tests, made with the openssl command in a temporary
// directory: a certificate authority, a server certificate it signed, and one that no trusted
// authority signed.
#pragma once

#include <QString>
#include <QTemporaryDir>

namespace velotrix::test {

class TestCertificates {
public:
    // Makes everything at once; check ok() before use.
    TestCertificates();

    bool ok() const { return m_ok; }
    QString errorText() const { return m_error; }

    QString caFile() const;            // the authority's certificate
    QString serverCertificate() const; // for 127.0.0.1 and localhost, signed by it
    QString serverKey() const;
    QString elsewhereCertificate() const; // for elsewhere.example only, signed by it
    QString elsewhereKey() const;
    QString selfSignedCertificate() const; // for 127.0.0.1, signed by nobody trusted
    QString selfSignedKey() const;

private:
    bool run(const QStringList& arguments);
    QString path(const char* name) const;

    QTemporaryDir m_dir;
    bool m_ok = false;
    QString m_error;
};

} // namespace velotrix::test
