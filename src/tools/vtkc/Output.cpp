/*
 * Appends name=value lines to one string; values go in unescaped, so callers must pass text
 * without line feeds.
 */
#include "Output.h"

namespace vtkc::cli {

void Output::add(std::string_view name, std::string_view value) {
    m_text.append(name);
    m_text += '=';
    m_text.append(value);
    m_text += '\n';
}

void Output::addResult(int engineResult) {
    add("result", std::to_string(engineResult));
}

void Output::addRecord(std::string_view name, const Record& record) {
    add(name, recordText(record));
}

} // namespace vtkc::cli
