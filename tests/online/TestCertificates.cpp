/*
 * Builds a small certificate hierarchy by running the openssl command several times from the
 * constructor. The steps form one chain that stops at the first failure, because the later ones
 * read files the earlier ones wrote. When a command fails, its arguments and output are kept as
 * the error text. The accessors only put together file names in the temporary directory, so the
 * files last as long as the object does.
 */
#include "TestCertificates.h"

#include <QFile>
#include <QProcess>

namespace velotrix::test {

namespace {

QStringList arguments(std::initializer_list<const char*> fixed) {
    QStringList list;
    for (const char* argument : fixed) {
        list.append(QString::fromLatin1(argument));
    }
    return list;
}

// Elliptic-curve keys: made in milliseconds, unlike RSA ones.
const QStringList newKey =
    arguments({"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"});

} // namespace

TestCertificates::TestCertificates() {
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary directory");
        return;
    }
    // An extension file per leaf: the subject alternative names are what TLS checks.
    auto extensions = [this](const char* name, const QByteArray& names) {
        // The file closes when the lambda returns, which flushes the text to disk before openssl
        // reads it.
        QFile file(path(name));
        return file.open(QIODevice::WriteOnly) &&
               file.write("basicConstraints=CA:FALSE\nsubjectAltName=" + names + "\n") > 0;
    };
    // With -x509, req writes a self-signed certificate instead of a request. That serves both the
    // authority and the lone self-signed server certificate, which adds its alternative name
    // through extra.
    auto authority = [&](const QString& key, const QString& certificate, const char* subject,
                         const QStringList& extra) {
        return run(arguments({"req", "-x509"}) + newKey +
                   QStringList{QStringLiteral("-keyout"), key, QStringLiteral("-subj"),
                               QString::fromLatin1(subject), QStringLiteral("-days"),
                               QStringLiteral("2"), QStringLiteral("-out"), certificate} +
                   extra);
    };
    // Works in two steps: a new key with a signing request, then the authority's signature on it.
    // The stem "server" yields server.key, server.csr and server.crt. The names from the extension
    // file enter only in the second step.
    auto leaf = [&](const char* stem, const char* ext, const char* subject) {
        const QString key = path(stem) + QStringLiteral(".key");
        const QString request = path(stem) + QStringLiteral(".csr");
        return run(arguments({"req"}) + newKey +
                   QStringList{QStringLiteral("-keyout"), key, QStringLiteral("-subj"),
                               QString::fromLatin1(subject), QStringLiteral("-out"), request}) &&
               run(arguments({"x509", "-req", "-CAcreateserial", "-days", "2"}) +
                   QStringList{QStringLiteral("-in"), request, QStringLiteral("-CA"), caFile(),
                               QStringLiteral("-CAkey"), path("ca.key"), QStringLiteral("-extfile"),
                               path(ext), QStringLiteral("-out"),
                               path(stem) + QStringLiteral(".crt")});
    };
    // The extension files and the authority must come before the leaves, whose signing step reads
    // them.
    m_ok = extensions("local.ext", "IP:127.0.0.1,DNS:localhost") &&
           extensions("elsewhere.ext", "DNS:elsewhere.example") &&
           authority(path("ca.key"), caFile(), "/CN=Velotrix Test CA", {}) &&
           leaf("server", "local.ext", "/CN=127.0.0.1") &&
           leaf("elsewhere", "elsewhere.ext", "/CN=elsewhere.example") &&
           authority(selfSignedKey(), selfSignedCertificate(), "/CN=127.0.0.1",
                     arguments({"-addext", "subjectAltName=IP:127.0.0.1"}));
}

bool TestCertificates::run(const QStringList& arguments) {
    QProcess openssl;
    // Error output is merged in, so readAll() below also returns what openssl wrote there.
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"), arguments);
    // waitForFinished() is also false when the program cannot be started. The exit status comes
    // before the exit code because the code means nothing after a crash.
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0) {
        m_error = QStringLiteral("openssl ") + arguments.join(u' ') + u'\n' +
                  QString::fromLocal8Bit(openssl.readAll());
        return false;
    }
    return true;
}

QString TestCertificates::path(const char* name) const {
    // Joins the name to the directory without creating anything.
    return m_dir.filePath(QString::fromLatin1(name));
}

QString TestCertificates::caFile() const {
    return path("ca.crt");
}
// This name and those below must match the stems and paths used in the constructor.
QString TestCertificates::serverCertificate() const {
    return path("server.crt");
}
QString TestCertificates::serverKey() const {
    return path("server.key");
}
QString TestCertificates::elsewhereCertificate() const {
    return path("elsewhere.crt");
}
QString TestCertificates::elsewhereKey() const {
    return path("elsewhere.key");
}
QString TestCertificates::selfSignedCertificate() const {
    return path("self.crt");
}
QString TestCertificates::selfSignedKey() const {
    return path("self.key");
}

} // namespace velotrix::test
