/*
 * Checks that AppDirectory drops a trailing slash from its root and puts a single one before a
 * relative file name.
 */
#include "platform/AppDirectory.h"

#include "../custom/QStringPrinter.h"

#include <gtest/gtest.h>

namespace velotrix {
namespace {

TEST(AppDirectory, JoinsWithOneSlashWhateverTheRootEndsWith) {
    struct Case {
        const char* root;
        const char* expectedRoot;
        const char* expectedFile;
    };
    // The root "/" is the exception: it keeps its slash, and the joined path must still be
    // "/xml/VELOTRIX.xml", not "//xml/VELOTRIX.xml".
    const Case cases[] = {
        {"/opt/velotrix", "/opt/velotrix", "/opt/velotrix/xml/VELOTRIX.xml"},
        {"/opt/velotrix/", "/opt/velotrix", "/opt/velotrix/xml/VELOTRIX.xml"},
        {"/", "/", "/xml/VELOTRIX.xml"},
        {"relative", "relative", "relative/xml/VELOTRIX.xml"},
    };
    for (const Case& c : cases) {
        // Names the root in a failure, as the cases share one test.
        SCOPED_TRACE(c.root);
        const AppDirectory directory(QString::fromUtf8(c.root));
        EXPECT_EQ(directory.root(), QString::fromUtf8(c.expectedRoot));
        EXPECT_EQ(directory.filePath(QStringLiteral("xml/VELOTRIX.xml")),
                  QString::fromUtf8(c.expectedFile));
    }
}

} // namespace
} // namespace velotrix
