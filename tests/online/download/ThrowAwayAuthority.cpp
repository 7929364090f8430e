/*
 * Runs the openssl command three times: for an authority key with its self-signed certificate, for
 * a server key with a signing request, and for the server certificate made from that request. The
 * later steps read what the earlier ones wrote to the temporary directory, so their order matters.
 * The first failure ends the chain, leaving m_ok false and a text in m_problem.
 */
#include "ThrowAwayAuthority.h"

#include <QFile>
#include <QProcess>

namespace velotrix::test {

ThrowAwayAuthority::ThrowAwayAuthority() {
    if (!m_dir.isValid()) {
        m_problem = QStringLiteral("no temporary directory");
        return;
    }
    const QString extensions = m_dir.filePath(QStringLiteral("server.ext"));
    QFile ext(extensions);
    // A TLS client that connects to an IP address looks for it among the IP alternative names. The
    // extensions travel in a file of their own because the signing request carries none.
    if (!ext.open(QIODevice::WriteOnly) ||
        ext.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n") < 0) {
        m_problem = QStringLiteral("extensions not written");
        return;
    }
    // Closing flushes the buffered text before openssl, another process, reads the file.
    ext.close();
    // With -nodes the private keys are written unencrypted, so openssl does not stop to ask for a
    // passphrase.
    const QStringList ecKey = {
        QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
        QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    m_ok = openssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ecKey +
                   QStringList{QStringLiteral("-keyout"), m_dir.filePath(QStringLiteral("ca.key")),
                               QStringLiteral("-out"), caFile(), QStringLiteral("-days"),
                               QStringLiteral("2"), QStringLiteral("-subj"),
                               QStringLiteral("/CN=Velotrix throw-away test authority"),
                               QStringLiteral("-addext"),
                               QStringLiteral("basicConstraints=critical,CA:TRUE"),
                               QStringLiteral("-addext"),
                               QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")}) &&
           openssl(QStringList{QStringLiteral("req")} + ecKey +
                   QStringList{QStringLiteral("-keyout"), serverKey(), QStringLiteral("-out"),
                               m_dir.filePath(QStringLiteral("server.csr")),
                               QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")}) &&
           openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                    m_dir.filePath(QStringLiteral("server.csr")), QStringLiteral("-CA"), caFile(),
                    QStringLiteral("-CAkey"), m_dir.filePath(QStringLiteral("ca.key")),
                    QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), serverCertificate(),
                    QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"),
                    extensions});
}

bool ThrowAwayAuthority::openssl(const QStringList& arguments) {
    QProcess process;
    // Puts openssl's error output into what readAll() returns below.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), arguments);
    // Also false when openssl could not be started; the limit is 30 seconds per command.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        m_problem = QStringLiteral("openssl %1: %2")
                        .arg(arguments.join(u' '), QString::fromLocal8Bit(process.readAll()));
        return false;
    }
    return true;
}

} // namespace velotrix::test
