// The end-user agreement's text, read from eula.txt of the application directory.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <optional>

namespace velotrix {

inline constexpr char agreementFileName[] = "eula.txt";
inline constexpr qint64 agreementChunkBytes = 128;

// The bytes of the agreement: read in chunks of agreementChunkBytes, each kept up to its first
// zero byte, until the first chunk shorter than agreementChunkBytes (which is kept too). A
// file of exactly 256 bytes is two full chunks and a final empty one. nullopt when a read
// fails. device must be open for reading.
std::optional<QByteArray> readAgreementBytes(QIODevice& device);

// The text of <appDirectory>/eula.txt in the system's 8-bit encoding, decoded as a whole so
// that a character is never split at a chunk boundary. nullopt when the file is missing or
// cannot be read, and when it holds no text to show (empty, or a zero byte first): there is
// then no agreement the user could read.
std::optional<QString> readAgreementText(const QString& appDirectory);

// What the agreement screen shows when readAgreementText has nothing: the user is told why
// the agreement cannot be accepted.
inline constexpr char agreementMissingNotice[] =
    "The end-user agreement (eula.txt) is missing or cannot be read, so it cannot be "
    "accepted. Please contact the supplier of this application.";

} // namespace velotrix
