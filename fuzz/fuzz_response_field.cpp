// Feeds random answers and keys to the answer-field reader, the way a server's answer and a
// customization's key names reach it. Besides memory errors it traps when a found value breaks
// the field rules: a value never runs past its field's ";", and an empty key finds nothing.
#include "online/ResponseField.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>

namespace {

void check(bool holds) {
    if (!holds) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string keyBytes = input.ConsumeRandomLengthString(64);
    const std::string bodyBytes = input.ConsumeRemainingBytesAsString();
    // Answers are read as 8-bit text, keys come from the document's ISO-8859-1 text.
    const QString body =
        QString::fromLatin1(bodyBytes.data(), static_cast<qsizetype>(bodyBytes.size()));
    const QString key =
        QString::fromLatin1(keyBytes.data(), static_cast<qsizetype>(keyBytes.size()));

    const std::optional<QString> value = velotrix::readResponseField(body, key);
    if (key.isEmpty()) {
        check(!value.has_value());
    }
    if (value) {
        check(!value->contains(u';'));
        check(body.contains(key));
        check(body.contains(*value));
    }
    return 0;
}
