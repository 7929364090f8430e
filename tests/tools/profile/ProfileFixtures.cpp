/*
 * Builds the documents the profile tests feed to the programs and starts those programs through
 * runProgram. Program paths and the resources directory come in as macros. A test usually joins
 * identifierElementFor and documentWith into a text, stores it with ScratchDirectory::write and
 * hands the returned path to one of the run functions. Helpers that cannot create, write or read a
 * file record a GoogleTest failure and still return, so the test carries on.
 */
#include "ProfileFixtures.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace velotrix::test {

std::filesystem::path shippedDtd() {
    return std::filesystem::path(VELOTRIX_RESOURCES_DIR) / "velotrix.dtd";
}

std::filesystem::path demoProfile() {
    return std::filesystem::path(VELOTRIX_RESOURCES_DIR) / "VELOTRIX.xml";
}

std::filesystem::path minimalProfile() {
    return std::filesystem::path(VELOTRIX_RESOURCES_DIR) / "minimal" / "VELOTRIX.xml";
}

ProgramRun runProfileTool(const std::vector<std::string>& arguments) {
    return runProgram(VELOTRIX_PROFILE_TOOL, arguments);
}

ProgramRun runPreviewTool(const std::vector<std::string>& arguments) {
    return runProgram(VELOTRIX_PREVIEW_TOOL, arguments);
}

ProgramRun runProviderTool(const std::vector<std::string>& arguments) {
    return runProgram(VELOTRIX_PROVIDER_TOOL, arguments);
}

ProgramRun runXmllint(const std::filesystem::path& dtd, const std::filesystem::path& file) {
    // --dtdvalid checks against the given DTD even if the document names another one, and --nonet
    // keeps xmllint from fetching that one over the network.
    return runProgram(XMLLINT_PROGRAM, {"--noout", "--nonet", "--dtdvalid", dtd, file});
}

ScratchDirectory::ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velotrix-profile-test-XXXXXX");
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and pattern
    // holds the real name afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot create a scratch directory from " << pattern;
    }
    m_path = pattern;
}

ScratchDirectory::~ScratchDirectory() {
    std::error_code ignored;
    // The overload with an error code does not throw, which matters in a destructor; a directory
    // that cannot be removed is simply left.
    std::filesystem::remove_all(m_path, ignored);
}

std::filesystem::path ScratchDirectory::write(const std::string& name,
                                              const std::string& text) const {
    // The stream is closed when the function returns, so the content is in the file before a
    // program is given the path.
    const std::filesystem::path file = m_path / name;
    std::ofstream stream(file, std::ios::binary);
    stream << text;
    EXPECT_TRUE(stream.good()) << "cannot write " << file;
    return file;
}

std::string readText(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    EXPECT_TRUE(stream.good()) << "cannot read " << file;
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

// Plain text search, so a start tag with attributes is not found. For tag A in "x<A>12</A>", start
// is 1 and end is 6; the result begins at 1 + 3 and is 6 - 1 - 3 = 2 characters long.
std::string elementText(const std::string& text, const std::string& tag) {
    const std::string open = "<" + tag + ">";
    const size_t start = text.find(open);
    if (start == std::string::npos) {
        return {};
    }
    const size_t end = text.find("</" + tag + ">", start);
    if (end == std::string::npos) {
        return {};
    }
    return text.substr(start + open.size(), end - start - open.size());
}

std::string documentWith(const std::string& body, const std::string& rootAttributes,
                         const std::string& doctype) {
    std::string root = "VelotrixCustomization";
    if (!rootAttributes.empty()) {
        root += " " + rootAttributes;
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + doctype + "\n<" + root +
           ">\n<VELOTRIX>" + body + "</VELOTRIX>\n</VelotrixCustomization>\n";
}

std::string identifierElementFor(const std::string& host) {
    const ProgramRun run = runProfileTool({"identifier", host});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return "<VELOTRIXID>" + run.value("identifier") + "</VELOTRIXID>";
}

} // namespace velotrix::test
