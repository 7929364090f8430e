// The name=value lines one command prints on standard output, in the order they are added.
#pragma once

#include "records.h"

#include <string>
#include <string_view>

namespace vtkc::cli {

class Output {
public:
    void add(std::string_view name, std::string_view value);
    void addResult(int engineResult);
    void addRecord(std::string_view name, const Record& record);

    // All lines, each ending in a line feed.
    const std::string& text() const { return m_text; }

private:
    std::string m_text;
};

} // namespace vtkc::cli
