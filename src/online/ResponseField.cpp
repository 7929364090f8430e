/*
 * Walks through the answer field by field and returns the trimmed value of the first field with
 * the wanted key. It works on views into the body, so only the value found is copied.
 */
#include "online/ResponseField.h"

namespace velotrix {

namespace {

bool isFieldSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

QStringView trimmed(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isFieldSpace(text[begin])) {
        ++begin;
    }
    while (end > begin && isFieldSpace(text[end - 1])) {
        --end;
    }
    return text.sliced(begin, end - begin);
}

} // namespace

std::optional<QString> readResponseField(const QString& body, const QString& key) {
    if (key.isEmpty()) {
        return std::nullopt;
    }
    const QStringView text(body);
    qsizetype start = 0;
    // start may equal the size, for an empty body or after a final ";". That last field is empty,
    // has no "=" and matches nothing.
    while (start <= text.size()) {
        qsizetype end = text.indexOf(u';', start);
        if (end < 0) {
            end = text.size();
        }
        const QStringView field = text.sliced(start, end - start);
        const qsizetype equals = field.indexOf(u'=');
        if (equals >= 0 && trimmed(field.first(equals)) == key) {
            // Only the first "=" divides, so "a = b=c" gives "b=c" for the key "a".
            return trimmed(field.sliced(equals + 1)).toString();
        }
        start = end + 1;
    }
    return std::nullopt;
}

} // namespace velotrix
