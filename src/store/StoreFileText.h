// The bytes of the token store file: the five values in the "rsHttp" group of the settings
// text format that QSettings reads (IniFormat, UTF-8), laid out as QSettings itself writes
// them, so that stores written before and after read the same.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace velotrix {

struct StoredValues {
    QString staticVector;
    QString dynamicVector;
    QString userId;
    QString identifier;
    int32_t timeShift = 0;
};

// "[rsHttp]" and one "KEY=value" line per value, keys in QSettings' order (CSSHIFT, DV,
// IDENTIFIER, SV, USERID), the time shift as decimal text.
QByteArray storeFileText(const StoredValues& values);

// One value as the settings format writes a text: quoted when it holds ';', ',' or '=' or
// begins or ends with a space; backslash escapes for '"', '\\' and control characters; a
// leading '@' doubled, a text with a NUL wrapped in "@String(...)"; anything else as UTF-8.
QByteArray settingsTextValue(const QString& text);

} // namespace velotrix
