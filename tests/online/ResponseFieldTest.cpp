/*
 * Checks the lookup of one value in a text of key=value fields separated by semicolons. A table
 * pairs each body and key with the expected value, where std::nullopt means not found and an empty
 * string means found but empty.
 */
#include "online/ResponseField.h"

#include <gtest/gtest.h>

namespace velotrix {
namespace {

TEST(ResponseFieldTest, FindsTheFieldWhoseKeyMatchesExactly) {
    struct Case {
        const char* name;
        const char* body;
        const char* key;
        std::optional<QString> value;
    };
    // The first equals sign ends the key, so "MSG=set B=9 first" is a field named MSG and B is
    // found only in the next field. Spaces and line ends around key and value are dropped: "\r\n B
    // = 2 \r\n" gives 2. The first of two equal keys wins, and an empty key matches nothing.
    const Case cases[] = {
        {"second_field", "A=1;B=2", "B", QStringLiteral("2")},
        {"first_field", "A=1;B=2", "A", QStringLiteral("1")},
        {"absent_key", "A=1;B=2", "C", std::nullopt},
        {"no_semicolon", "B=2", "B", QStringLiteral("2")},
        {"trailing_semicolon", "A=1;B=2;", "B", QStringLiteral("2")},
        {"key_inside_another_key", "XB=5;B=7", "B", QStringLiteral("7")},
        {"only_inside_another_key", "XB=5", "B", std::nullopt},
        {"key_inside_a_value", "MSG=set B=9 first;B=3", "B", QStringLiteral("3")},
        {"field_without_equals", "B;x=1", "B", std::nullopt},
        {"whole_text_without_equals", "B", "B", std::nullopt},
        {"spaces_and_line_ends", " A = 1 ;\r\n B = 2 \r\n", "B", QStringLiteral("2")},
        {"inner_spaces_kept", "MSG=  try  again ;", "MSG", QStringLiteral("try  again")},
        {"empty_value", "B=;A=1", "B", QString()},
        {"equals_inside_value", "URL=http://h/?a=1;", "URL", QStringLiteral("http://h/?a=1")},
        {"first_of_two", "B=1;B=2", "B", QStringLiteral("1")},
        {"case_sensitive", "b=1;B=2", "B", QStringLiteral("2")},
        {"empty_fields_skipped", ";;A=1;;B=2", "B", QStringLiteral("2")},
        {"empty_body", "", "B", std::nullopt},
        {"empty_key", "=1;B=2", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readResponseField(QString::fromLatin1(c.body), QString::fromLatin1(c.key)),
                  c.value);
    }
}

} // namespace
} // namespace velotrix
