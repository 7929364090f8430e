// What the velotrix-profile tests share: the programs and shipped files under test, a scratch
// directory for documents written by a test, and documents built around a VELOTRIX body.
#pragma once

#include "ProgramRun.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace velotrix::test {

// Names the cases of a TEST_P table after their name field.
struct CaseName {
    template <class Case>
    std::string operator()(const testing::TestParamInfo<Case>& tested) const {
        return tested.param.name;
    }
};

// The shipped files, in the source tree.
std::filesystem::path shippedDtd();     // resources/velotrix.dtd
std::filesystem::path demoProfile();    // resources/VELOTRIX.xml
std::filesystem::path minimalProfile(); // resources/minimal/VELOTRIX.xml

ProgramRun runProfileTool(const std::vector<std::string>& arguments);
ProgramRun runPreviewTool(const std::vector<std::string>& arguments);
ProgramRun runProviderTool(const std::vector<std::string>& arguments);
// xmllint --noout --dtdvalid DTD FILE: exit 0 valid, 3 not valid, 1 not well-formed.
ProgramRun runXmllint(const std::filesystem::path& dtd, const std::filesystem::path& file);

// A fresh directory, removed with its content at the end of the test.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    // Writes text to name inside the directory and returns its path.
    std::filesystem::path write(const std::string& name, const std::string& text) const;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

std::string readText(const std::filesystem::path& file);

// The element text of the first <tag> in text; empty when there is none.
std::string elementText(const std::string& text, const std::string& tag);

// A whole document: the XML declaration, doctype (a DOCTYPE declaration, or empty), the
// document element with the given attributes (may be empty) and a VELOTRIX element holding
// body.
std::string documentWith(const std::string& body, const std::string& rootAttributes = "",
                         const std::string& doctype = "");

// The identifier velotrix-profile makes for host, as an element ready for a body.
std::string identifierElementFor(const std::string& host);

} // namespace velotrix::test
