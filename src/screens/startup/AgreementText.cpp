/*
 * Reads the agreement in fixed chunks, then decodes the collected bytes in one go.
 */
#include "screens/startup/AgreementText.h"

#include "platform/AppDirectory.h"

#include <QFile>
#include <array>
#include <cstring>

namespace velotrix {

std::optional<QByteArray> readAgreementBytes(QIODevice& device) {
    QByteArray text;
    std::array<char, agreementChunkBytes> chunk{};
    for (;;) {
        const qint64 got = device.read(chunk.data(), agreementChunkBytes);
        if (got < 0)
            return std::nullopt;
        // The search covers only the bytes just read, since the buffer may still hold older ones
        // behind them. A zero at index 40 of a full chunk keeps 40 bytes, and reading goes on
        // because the end test uses got.
        const auto* zero =
            static_cast<const char*>(std::memchr(chunk.data(), 0, static_cast<std::size_t>(got)));
        text.append(chunk.data(), zero == nullptr ? got : zero - chunk.data());
        if (got < agreementChunkBytes)
            return text;
    }
}

std::optional<QString> readAgreementText(const QString& appDirectory) {
    QFile file(AppDirectory(appDirectory).filePath(QString::fromLatin1(agreementFileName)));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const std::optional<QByteArray> bytes = readAgreementBytes(file);
    if (!bytes || bytes->isEmpty())
        return std::nullopt;
    return QString::fromLocal8Bit(*bytes);
}

} // namespace velotrix
