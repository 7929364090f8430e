#include "store/StoreFileText.h"

namespace velotrix {
namespace {

bool isHexDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The letter of a control character that has a one-letter escape, or 0.
char letterEscape(char16_t c) {
    switch (c) {
    case u'\a':
        return 'a';
    case u'\b':
        return 'b';
    case u'\f':
        return 'f';
    case u'\n':
        return 'n';
    case u'\r':
        return 'r';
    case u'\t':
        return 't';
    case u'\v':
        return 'v';
    default:
        return 0;
    }
}

void appendLine(QByteArray& text, const char* key, const QString& value) {
    text += key;
    text += '=';
    text += settingsTextValue(value);
    text += '\n';
}

} // namespace

QByteArray settingsTextValue(const QString& text) {
    // A text with a NUL, or one that starts with '@', is marked so that it is not read as a
    // value of another type.
    QString value = text;
    if (text.contains(QChar(u'\0')))
        value = QStringLiteral("@String(") + text + QLatin1Char(')');
    else if (text.startsWith(u'@'))
        value = QLatin1Char('@') + text;
    QByteArray out;
    out.reserve(value.size() + 8);
    bool needsQuotes = false;
    // After a numeric escape the reader would take a following hex digit as part of it.
    bool numericEscapeOpen = false;
    qsizetype plainStart = -1; // start of the run of characters written as UTF-8
    const auto flushPlain = [&](qsizetype end) {
        if (plainStart >= 0)
            out += QStringView(value).sliced(plainStart, end - plainStart).toUtf8();
        plainStart = -1;
    };
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t c = value.at(i).unicode();
        if (c == u';' || c == u',' || c == u'=')
            needsQuotes = true;
        if (numericEscapeOpen && isHexDigit(c)) {
            out += "\\x" + QByteArray::number(c, 16);
            continue;
        }
        numericEscapeOpen = false;
        if (c == u'"' || c == u'\\') {
            flushPlain(i);
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == 0) {
            flushPlain(i);
            out += "\\0";
            numericEscapeOpen = true;
        } else if (const char letter = letterEscape(c)) {
            flushPlain(i);
            out += '\\';
            out += letter;
        } else if (c < 0x20) {
            flushPlain(i);
            out += "\\x" + QByteArray::number(c, 16);
            numericEscapeOpen = true;
        } else if (plainStart < 0) {
            plainStart = i;
        }
    }
    flushPlain(value.size());
    if (needsQuotes || out.startsWith(' ') || out.endsWith(' '))
        out = '"' + out + '"';
    return out;
}

QByteArray storeFileText(const StoredValues& values) {
    QByteArray text("[rsHttp]\n");
    appendLine(text, "CSSHIFT", QString::number(values.timeShift));
    appendLine(text, "DV", values.dynamicVector);
    appendLine(text, "IDENTIFIER", values.identifier);
    appendLine(text, "SV", values.staticVector);
    appendLine(text, "USERID", values.userId);
    return text;
}

} // namespace velotrix
