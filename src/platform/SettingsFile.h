// The settings file Velotrix.ini of the application directory: the provider key (the name
// under which the token store lives) and the default profile address.
#pragma once

#include <QByteArray>
#include <QString>

namespace velotrix {

inline constexpr char settingsFileName[] = "Velotrix.ini";
inline constexpr qint64 settingsFileReadLimit = 1024; // bytes; the rest is ignored

struct AppSettings {
    QString providerKey;           // value of "defaultKey="; empty when absent
    QString defaultProfileAddress; // value of "defaultPath="; empty when absent

    bool operator==(const AppSettings&) const = default;
};

// The rules on the bytes of the file (8-bit text in the system code page):
// - "defaultKey=": the value runs to the first line feed after it, less a carriage return
//   just before that line feed; with no line feed after it, to the end of the text.
// - "defaultPath=": the value runs to the first line feed after it, or the end of the text;
//   a carriage return before the line feed stays part of the value.
// Each key is found at its first occurrence anywhere in the text.
AppSettings parseSettingsText(const QByteArray& bytes);

// Reads the first settingsFileReadLimit bytes of <appDirectory>/Velotrix.ini and parses
// them. A missing file is created empty; a file that cannot be read or created gives empty
// values.
AppSettings readSettingsFile(const QString& appDirectory);

} // namespace velotrix
